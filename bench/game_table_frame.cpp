// The table's frames in a headless engine with the real table skin (1024 x
// 768, the own seat dealt 14 tiles, the others 13 backs, 91 in the wall):
//  - a throw notification handed to the game's dispatcher until the frame
//    that shows it is composed and presented (the table's redraw after the
//    throw), against two peers run in alternating rounds in this process: a
//    memcpy of the whole frame and an engine tick with nothing to redraw;
//  - the frames of the deal (the hand-start notification and the redraw of
//    every tile), against the same memcpy and against the 5 ms engine tick.
// The counter "ratio" is the median of the per-round ratios; the figures
// are printed at the end. Nothing here is an assertion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/painter.h"
#include "engine/resource_module.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/play_notifications.h"
#include "platform/bytes.h"

namespace {

constexpr int kW = 1024, kH = 768, kOwn = 1;
constexpr double kTickSeconds = 0.005;

class StepClock : public CoreClockSource {
 public:
  int64_t Counter() override { return ms; }
  int64_t Frequency() override { return 1000; }
  uint32_t Ticks() override { return static_cast<uint32_t>(ms); }
  int64_t ms = 0;
};

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  MahjongViewLink* view = nullptr;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  MahjongViewLink* GetMainGameView() override { return view; }
};

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 44, kOwn);
  Put(r, 52, kOwn);
  Put(r, 56, 0x101);
  Put(r, 128, 40);
  Put(r, 144, -1);
  Put(r, 152, 40 + 53);
  for (size_t chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * chair, chair == kOwn ? 14 : 13);
  for (size_t i = 0; i < 32; ++i) Put(r, 212 + 4 * i, i < 14 ? static_cast<int32_t>(4 * i % 136) : -1);
  for (size_t i = 0; i < 144; ++i) Put(r, 340 + 4 * i, -1);
  return r;
}

struct Table {
  StepClock clock;
  GameCore core{&clock};
  HeadlessPresenter screen;
  GdiPaintModule* paint = nullptr;
  ObjectModule* objects = nullptr;
  Host host;
  CZorpNotify notify{&host};
  CMahjongView* view = nullptr;
  std::vector<uint8_t> start = HandStart();
  int wallIndex = 93;

  Table() {
    core.Init(nullptr);
    auto* resources = new ResourceModule;
    core.LoadModule(resources, true, false);
    const std::string pack = std::string(ZORP_BINARY_DIR) + "/app/skins/mjtable.obr";
    if (resources->LoadPack(pack.c_str()) == 0) std::fprintf(stderr, "no table skin at %s\n", pack.c_str());
    paint = new GdiPaintModule(&screen);
    core.LoadModule(paint, true, true);
    paint->SetSize(kW, kH);
    objects = new ObjectModule;
    core.LoadModule(objects, true, false);
    objects->SetViewSize(kW, kH);
    view = new CMahjongView(&host.data);
    view->SetOwnChair(kOwn);
    view->SetFixedGeometry(TableGeometry::For(kW, kH, 0, 0, kW, kH));
    objects->AddObject(view, nullptr);
    host.view = view;
    Frame();
  }
  ~Table() { core.UnloadAllModules(); }
  // One engine frame: the modules whose interval passed run, the object
  // module hands its dirty rectangles to the painter, which presents them.
  void Frame() {
    clock.ms += 10;
    core.Run();
    benchmark::DoNotOptimize(screen.Bits().data());
  }
  void Deal() {
    notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size()));
    wallIndex = 93;
    Frame();
  }
  void Throw(int chair, int32_t tile) {
    std::vector<uint8_t> r(128, 0);
    Put(r, 4, chair);
    Put(r, 84, tile);
    notify.DispatchMessage(play::kNtfThrown, r.data(), static_cast<int32_t>(r.size()));
    Frame();
  }
  void Draw(int chair) {
    std::vector<uint8_t> r(64, 0);
    Put(r, 0, chair);
    Put(r, 4, 200);
    Put(r, 8, wallIndex++);
    notify.DispatchMessage(play::kNtfDrawn, r.data(), static_cast<int32_t>(r.size()));
    Frame();
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Peers {
  std::vector<uint32_t> a = std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 1), b = a;
  double Copy() {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    return Since(t0);
  }
};

struct Figures {
  double throwVsCopy = 0, throwVsTick = 0, throwSeconds = 0;
  double dealVsCopy = 0, dealVsBudget = 0, dealSeconds = 0;
};
Figures g_figures;

// Others throw in turn (chairs 2, 3, 0 around the own chair 1) and the next
// draws; only the throw and its frame are timed. A new deal every round.
void BM_ThrowToFrame(benchmark::State& state) {
  Table t;
  Peers peers;
  std::vector<double> vsCopy, vsTick, seconds;
  const int chairs[3] = {2, 3, 0};
  for (auto _ : state) {
    t.Deal();
    double ours = 0, copy = 0, tick = 0;
    for (int k = 0; k < 12; ++k) {
      const int chair = chairs[k % 3];
      const auto t0 = std::chrono::steady_clock::now();
      t.Throw(chair, 108 + 4 * (k % 7));
      ours += Since(t0);
      copy += peers.Copy();
      const auto t1 = std::chrono::steady_clock::now();
      t.Frame();  // nothing changed: the empty tick
      tick += Since(t1);
      t.Draw(chairs[(k + 1) % 3]);
    }
    vsCopy.push_back(ours / copy);
    vsTick.push_back(ours / tick);
    seconds.push_back(ours / 12);
  }
  g_figures.throwVsCopy = Median(vsCopy);
  g_figures.throwVsTick = Median(vsTick);
  g_figures.throwSeconds = Median(seconds);
  state.counters["ratio"] = g_figures.throwVsCopy;
  state.counters["vs_empty_tick"] = g_figures.throwVsTick;
  state.counters["us"] = g_figures.throwSeconds * 1e6;
}

// The deal: the hand-start notification and the frame that draws the table.
void BM_DealFrame(benchmark::State& state) {
  Table t;
  Peers peers;
  std::vector<double> vsCopy, seconds;
  for (auto _ : state) {
    t.view->ResetTable();
    t.Frame();
    const auto t0 = std::chrono::steady_clock::now();
    t.Deal();
    const double ours = Since(t0);
    const double copy = peers.Copy();
    vsCopy.push_back(ours / copy);
    seconds.push_back(ours);
  }
  g_figures.dealVsCopy = Median(vsCopy);
  g_figures.dealSeconds = Median(seconds);
  g_figures.dealVsBudget = g_figures.dealSeconds / kTickSeconds;
  state.counters["ratio"] = g_figures.dealVsCopy;
  state.counters["of_5ms_tick"] = g_figures.dealVsBudget;
}

BENCHMARK(BM_ThrowToFrame)->MinTime(0.5);
BENCHMARK(BM_DealFrame)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = g_figures;
  std::printf("throw notification to its frame on screen: %.1f us, %.2f x a memcpy of the frame, %.2f x an empty engine tick\n",
              f.throwSeconds * 1e6, f.throwVsCopy, f.throwVsTick);
  std::printf("deal frame of the table: %.2f ms, %.2f x a memcpy of the frame, %.2f of the 5 ms engine tick\n",
              f.dealSeconds * 1e3, f.dealVsCopy, f.dealVsBudget);
  return 0;
}
