// One frame painted by dirty rectangles against the floor of any frame: a
// memcpy of the whole 1366 x 768 picture. 200 sprites (64 x 64 with alpha, a
// quarter of them rotated and a quarter scaled) over 50, 100 or 400 dirty
// rectangles of up to 64 x 64, the same every frame (as where things change in
// place) or moving (two sets taking turns, so no frame's rectangles are the
// last one's). Ours and the peer run in alternating rounds in this process;
// the counter "ratio" is the median of the per-round ratios (time of our
// frame / time of the memcpy), also printed at the end.
//
// The sprites' picture is one of the picture cache's (which never changes
// under its serial), as a scene's pictures are: the painter draws its turned
// and resized copies from what it baked of them. The same frame with a
// canvas's own picture, drawn afresh every time, is timed as well.
//
// Two parts of that frame are timed the same way, as the floor under it:
// the same presents without sprites (restoring the rectangles from the
// background and handing the picture over), and the 200 sprites drawn
// whole into a full-screen buffer with no rectangles at all (every pixel of
// their bounds once, the blitter's own pace).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/blit.h"
#include "engine/painter.h"

namespace {

constexpr int kW = 1366, kH = 768;

class NullPresenter : public Presenter {
 public:
  int GetDepth() const override { return 32; }
  void SetBits(const uint8_t* bits, int, int) override { benchmark::DoNotOptimize(bits); }
  void Invalidate(const BlitRect&) override {}
  int Show() override { return 1; }
};

// A sprite-like picture: clear corners, an opaque middle, translucent edges.
std::vector<uint32_t> SpritePixels(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y), d = std::min(dx, dy);
      const uint32_t a = dx + dy < 12 ? 0 : d < 4 ? 64 + (seed >> 26) : 255;
      px[static_cast<size_t>(y) * w + x] = a << 24 | ((seed >> 8) & 0xffffff);
    }
  }
  return px;
}

struct Scene {
  NullPresenter screen;
  Painter painter{&screen};
  std::vector<uint32_t> pixels = SpritePixels(64, 64);
  ImageRecord record{};
  ImageInfo info;
  std::vector<BlitParams> items;
  std::vector<BlitRect> dirty[2];
  bool moving = false;
  int frame = 0;

  Scene(int rects, bool moves, uint32_t serial = 2) : moving(moves) {
    painter.SetSize(kW, kH);
    painter.Fill(0x00406080);
    record.width = 64, record.height = 64;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.byteCount = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = 1, record.framesPerRow = 1, record.flags = IMAGE_ALPHA;
    record.serial = serial;
    info.record = &record;
    info.width = 64, info.height = 64, info.colorKey = IMAGE_BLEND_KEY;
    uint32_t seed = 1;
    auto next = [&](int n) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    items.resize(200);
    for (size_t i = 0; i < items.size(); ++i) {
      BlitParams& p = items[i];
      p.centreX = next(kW), p.centreY = next(kH);
      p.width = i % 4 == 1 ? 96 : 64, p.height = i % 4 == 1 ? 80 : 64;
      p.angle = i % 4 == 2 ? 25 : 0;
    }
    for (std::vector<BlitRect>& set : dirty) {
      set.resize(static_cast<size_t>(rects));
      for (BlitRect& r : set) {
        r.left = next(kW), r.top = next(kH);
        r.right = r.left + 8 + next(56), r.bottom = r.top + 8 + next(56);
      }
    }
  }
  void Frame(bool sprites = true) {
    std::vector<BlitRect> rects = dirty[moving ? (frame++ & 1) : 0];
    painter.BeginPresent(rects.data(), static_cast<int>(rects.size()));
    if (sprites) {
      for (const BlitParams& p : items) painter.DrawSprite(p, info, 1.0);
    }
    painter.EndPresent();
    benchmark::DoNotOptimize(painter.Display());
  }
};

// What is timed: the whole frame, its presents without sprites, the frame
// with a canvas's picture, or the sprites drawn whole.
enum Part { kFrame, kRestore, kCanvas, kWhole };

// Median ratios by part, moving or not, and rectangle count.
std::map<std::tuple<int, int, int>, double>& Ratios() {
  static std::map<std::tuple<int, int, int>, double> ratios;
  return ratios;
}

template <class F>
double Seconds(F&& f, int times) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Rounds of a few of ours, then as many copies of the frame; the median of
// the per-round ratios.
template <class F>
double MedianRatio(benchmark::State& state, F&& ours) {
  std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(a.size());
  auto copy = [&] {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    const double mine = Seconds(ours, 4);
    const double peer = Seconds(copy, 4);
    ratios.push_back(mine / peer);
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["ratio"] = median;
  return median;
}

void BM_DirtyFrameVsMemcpy(benchmark::State& state) {
  const int rects = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  const Part part = static_cast<Part>(state.range(2));
  Scene scene(rects, moving, part == kCanvas ? 1 : 2);
  const double median = MedianRatio(state, [&] { scene.Frame(part != kRestore); });
  state.counters["pieces"] = static_cast<double>(scene.painter.CoverSize());
  state.SetLabel(std::to_string(rects) + (moving ? " rects, moving" : " rects") +
                 (part == kRestore ? ", no sprites" : part == kCanvas ? ", a canvas's picture" : ""));
  Ratios()[{part, moving ? 1 : 0, rects}] = median;
}

void BM_WholeSpritesVsMemcpy(benchmark::State& state) {
  Scene scene(0, false);
  std::vector<uint32_t> screen(static_cast<size_t>(kW) * kH, 0xff406080u);
  SurfaceInfo s;
  s.pixels = screen.data(), s.width = kW, s.height = kH;
  const double median = MedianRatio(state, [&] {
    for (BlitParams p : scene.items) BlitImage(s, p, scene.record, 0, 0, 64, 64, 1.0, IMAGE_BLEND_KEY);
    benchmark::DoNotOptimize(screen.data());
  });
  state.SetLabel("200 sprites whole");
  Ratios()[{kWhole, 0, 0}] = median;
}

BENCHMARK(BM_DirtyFrameVsMemcpy)->ArgsProduct({{50, 100, 400}, {0, 1}, {kFrame, kRestore}})->MinTime(0.5);
BENCHMARK(BM_DirtyFrameVsMemcpy)->ArgsProduct({{400}, {0, 1}, {kCanvas}})->MinTime(0.5);
BENCHMARK(BM_WholeSpritesVsMemcpy)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [key, ratio] : Ratios()) {
    const auto [part, moving, rects] = key;
    if (part == kWhole) {
      std::printf("200 sprites drawn whole, no rectangles: %.2f x a memcpy of the frame\n", ratio);
    } else {
      const char* what = part == kFrame    ? "dirty frame of 200 sprites"
                         : part == kCanvas ? "  the same with a canvas's picture"
                                           : "  its presents without sprites";
      std::printf("%s, %d rects%s: %.2f x a memcpy of the frame\n", what, rects, moving ? " moving" : "", ratio);
    }
  }
  return 0;
}
