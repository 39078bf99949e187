// The rich-text view: laying out a 200-line chat with pictures and links
// against laying the same nodes out again, and appending one line to a
// 1,000-line view against a 10-line view in alternating rounds in the same
// process. The append ratio must stay near 1: an append lays out its own
// line, never the view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/painter.h"
#include "engine/resource_module.h"
#include "ui/rich_text_model.h"
#include "ui/rich_text_object.h"

namespace {

// One chat line: a coloured name, Chinese and ASCII text, a picture, a link.
std::string ChatLine(int i) {
  return "<c=255>玩家" + std::to_string(i) + "<>: 你好, good game <z=face,0,20,20> see <url=http://x.example/" +
         std::to_string(i) + "> 胡了!\n";
}

class Model : public RichTextModel {
 public:
  Model() {
    AddFace("宋体");
    AddFace("黑体");
    SetStyleWord(kDefaultRichTextStyle | RTS_LINKS);
    SetTextArea(400, 300);
    SetFontSize(12);
  }
};

void BM_LayoutChat200(benchmark::State& state) {
  double parse = 0, relayout = 0;
  for (auto _ : state) {
    Model m;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) m.ParseMarkup(ChatLine(i));
    const auto t1 = std::chrono::steady_clock::now();
    m.RelayoutAll();
    const auto t2 = std::chrono::steady_clock::now();
    parse += std::chrono::duration<double, std::micro>(t1 - t0).count();
    relayout += std::chrono::duration<double, std::micro>(t2 - t1).count();
    benchmark::DoNotOptimize(m.GetContentHeight());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_us"] = parse / n;
  state.counters["relayout_us"] = relayout / n;
  state.counters["parse/relayout"] = relayout > 0 ? parse / relayout : 0;
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_LayoutChat200);

// A headless engine holding two views: one of 1,000 lines, one of 10, both
// taller than their text area, so each redraw draws the same rows.
struct Engine {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("bench_rich_" + std::to_string(::getpid()));
  HeadlessPresenter screen;
  GameCore core;
  ObjectModule* objects = nullptr;
  GameObject* root = nullptr;
  Engine() {
    std::filesystem::create_directories(home);
    setenv("ZORP_HOME", home.c_str(), 1);
    core.Init(nullptr);
    core.LoadModule(new ResourceModule, true, false);
    auto* paint = new GdiPaintModule(&screen);
    core.LoadModule(paint, true, true);
    paint->SetSize(640, 480);
    objects = new ObjectModule;
    core.LoadModule(objects, true, false);
    objects->SetViewSize(640, 480);
    root = new GameObject;
    objects->AddObject(root, nullptr);
  }
  ~Engine() {
    core.UnloadAllModules();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  CRichTextObject* View(int lines) {
    auto* v = new CRichTextObject;
    root->AddObject(v);
    v->Create(400, 100, kDefaultRichTextStyle | RTS_LINKS | RTS_KEEP_IN_VIEW | RTS_REDRAW_NOW, 0);
    v->MoveTo(320, 240);
    v->Show();
    v->SetMaxLines(lines);
    for (int i = 0; i < lines + 5; ++i) v->AppendText(ChatLine(i).c_str());
    return v;
  }
};

void BM_AppendLine1000Vs10(benchmark::State& state) {
  Engine e;
  CRichTextObject* big = e.View(1000);
  CRichTextObject* small = e.View(10);
  double tBig = 0, tSmall = 0;
  int i = 0;
  for (auto _ : state) {
    // Alternating rounds: both views see the same machine state.
    for (CRichTextObject* v : {big, small}) {
      const std::string line = ChatLine(i++);
      const auto t0 = std::chrono::steady_clock::now();
      v->AppendText(line.c_str());
      const auto t1 = std::chrono::steady_clock::now();
      (v == big ? tBig : tSmall) += std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_1000_lines"] = tBig / n;
  state.counters["us_10_lines"] = tSmall / n;
  state.counters["ratio"] = tSmall > 0 ? tBig / tSmall : 0;
  std::printf("append one line: 1000-line view / 10-line view = %.2f\n", tSmall > 0 ? tBig / tSmall : 0.0);
}
BENCHMARK(BM_AppendLine1000Vs10)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
