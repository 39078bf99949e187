// Blitter throughput in megapixels per second (counter "MP/s", destination
// pixels written per second) for the draws that every frame is made of, next
// to memcpy of the same bytes (the limit) and pixman compositing the same images.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "engine/blit.h"
#include "engine/painter.h"

namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{256, 256}, {1366, 768}};

// A picture with every kind of pixel: opaque, clear (the colour key's pixels)
// and translucent, in runs as real sprites have them.
std::vector<uint32_t> MakePixels(int w, int h, bool alpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t a = 255;
      if (alpha) {
        const int band = (x / 16 + y / 16) % 4;
        a = band == 0 ? 0 : band == 1 ? 255 : 64 + (seed >> 26);
      } else if (((x / 16 + y / 16) % 4) == 0) {
        a = 0;
      }
      px[static_cast<size_t>(y) * w + x] = a << 24 | ((seed >> 8) & 0xffffff);
    }
  }
  return px;
}

struct Fixture {
  std::vector<uint32_t> src, dst;
  ImageRecord record{};
  SurfaceInfo surface;
  Fixture(int sw, int sh, int dw, int dh, uint32_t flags, bool alpha)
      : src(MakePixels(sw, sh, alpha)), dst(static_cast<size_t>(dw) * dh, 0xff204060u) {
    record.width = static_cast<uint16_t>(sw);
    record.height = static_cast<uint16_t>(sh);
    record.pixels = reinterpret_cast<uint8_t*>(src.data());
    record.byteCount = static_cast<uint32_t>(src.size() * 4);
    record.frameCount = 1;
    record.flags = flags;
    record.framesPerRow = 1;
    surface.pixels = dst.data();
    surface.width = dw;
    surface.height = dh;
  }
};

void SetRate(benchmark::State& state, int w, int h) {
  state.counters["MP/s"] =
      benchmark::Counter(w * static_cast<double>(h) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// kind: 0 opaque copy, 1 alpha blend, 2 keyed, 3 scaled (nearest, from half
// size), 4 scaled bilinear, 5 rotated 30 degrees, 6 rotated smooth.
void BM_Blit(benchmark::State& state) {
  const Size sz = kSizes[state.range(0)];
  const int kind = static_cast<int>(state.range(1));
  const bool scaled = kind == 3 || kind == 4;
  const int sw = scaled ? sz.w / 2 : sz.w, sh = scaled ? sz.h / 2 : sz.h;
  uint32_t imageFlags = 0;
  if (kind == 1 || kind >= 3) imageFlags = IMAGE_ALPHA;
  if (kind == 2) imageFlags = IMAGE_TRANSPARENT;
  uint32_t flags = 0;
  if (kind == 4) flags = OBJ_SMOOTH_SCALE;
  if (kind == 6) flags = OBJ_SMOOTH_ROTATE;
  const double angle = kind >= 5 ? 30 : 0;
  Fixture f(sw, sh, sz.w, sz.h, imageFlags, kind != 0 && kind != 2 ? true : kind == 2);
  for (auto _ : state) {
    BlitParams p;
    p.angle = angle;
    p.centreX = sz.w / 2, p.centreY = sz.h / 2;
    p.width = sz.w, p.height = sz.h;
    p.flags = flags;
    BlitImage(f.surface, p, f.record, 0, 0, sw, sh, 1.0, IMAGE_BLEND_KEY);
    benchmark::DoNotOptimize(f.dst.data());
    benchmark::ClobberMemory();
  }
  SetRate(state, sz.w, sz.h);
  static const char* const kNames[] = {"opaque", "alpha", "keyed", "scaled", "scaled_smooth",
                                       "rotated", "rotated_smooth"};
  state.SetLabel(kNames[kind]);
}

void BM_Memcpy(benchmark::State& state) {
  const Size sz = kSizes[state.range(0)];
  std::vector<uint32_t> a(static_cast<size_t>(sz.w) * sz.h, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  SetRate(state, sz.w, sz.h);
}

// pixman with the same pictures: SRC for the copy, OVER on premultiplied
// pixels for blend and key, a scale or rotation transform with nearest or
// bilinear filtering for the others.
void BM_Pixman(benchmark::State& state) {
  const Size sz = kSizes[state.range(0)];
  const int kind = static_cast<int>(state.range(1));
  const bool scaled = kind == 3 || kind == 4;
  const int sw = scaled ? sz.w / 2 : sz.w, sh = scaled ? sz.h / 2 : sz.h;
  std::vector<uint32_t> src = MakePixels(sw, sh, kind != 0);
  for (uint32_t& p : src) {  // premultiply
    const uint32_t a = p >> 24;
    const uint32_t rb = ((p & 0xff00ff) * a / 255) & 0xff00ff, g = ((p & 0xff00) * a / 255) & 0xff00;
    p = a << 24 | rb | g;
  }
  std::vector<uint32_t> dst(static_cast<size_t>(sz.w) * sz.h, 0xff204060u);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, sz.w, sz.h, dst.data(), sz.w * 4);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  if (scaled) {
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  } else if (kind >= 5) {
    pixman_f_transform_t ft;
    pixman_f_transform_init_translate(&ft, -sz.w / 2.0, -sz.h / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, 0.8660254, 0.5);
    pixman_f_transform_translate(&ft, nullptr, sz.w / 2.0, sz.h / 2.0);
    pixman_transform_from_pixman_f_transform(&t, &ft);
  }
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, kind == 4 || kind == 6 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                          nullptr, 0);
  const pixman_op_t op = kind == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
  for (auto _ : state) {
    pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, sz.w, sz.h);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetRate(state, sz.w, sz.h);
  static const char* const kNames[] = {"opaque", "alpha", "keyed", "scaled", "scaled_smooth",
                                       "rotated", "rotated_smooth"};
  state.SetLabel(kNames[kind]);
}

// Takes the picture as the window's presenter does: by pointer, no copy.
class PointerPresenter : public Presenter {
 public:
  int GetDepth() const override { return 32; }
  void SetBits(const uint8_t* bits, int, int) override { benchmark::DoNotOptimize(bits); }
  void Invalidate(const BlitRect&) override {}
  int Show() override { return 1; }
};

// A full frame: 1366 x 768, 200 sprites (64 x 64 with alpha, a quarter of
// them rotated and a quarter scaled), 50 dirty rectangles of up to 64 x 64.
// Arg 0 draws every item whole, arg 1 only inside the dirty rectangles.
void BM_Frame(benchmark::State& state) {
  constexpr int kW = 1366, kH = 768;
  PointerPresenter screen;
  Painter painter(&screen);
  painter.SetSize(kW, kH);
  painter.Fill(0x00406080);
  painter.SetClipToDirty(state.range(0) != 0);
  Fixture sprite(64, 64, 64, 64, IMAGE_ALPHA, true);
  ImageInfo info;
  info.record = &sprite.record;
  info.width = 64, info.height = 64, info.colorKey = IMAGE_BLEND_KEY;
  uint32_t seed = 1;
  auto next = [&](int n) { seed = seed * 1664525u + 1013904223u; return static_cast<int>((seed >> 8) % n); };
  std::vector<BlitParams> items(200);
  for (size_t i = 0; i < items.size(); ++i) {
    BlitParams& p = items[i];
    p.centreX = next(kW), p.centreY = next(kH);
    p.width = i % 4 == 1 ? 96 : 64, p.height = i % 4 == 1 ? 80 : 64;
    p.angle = i % 4 == 2 ? 25 : 0;
  }
  std::vector<BlitRect> dirty(50);
  for (BlitRect& r : dirty) {
    r.left = next(kW), r.top = next(kH);
    r.right = r.left + 8 + next(56), r.bottom = r.top + 8 + next(56);
  }
  for (auto _ : state) {
    std::vector<BlitRect> rects = dirty;
    painter.BeginPresent(rects.data(), static_cast<int>(rects.size()));
    for (const BlitParams& p : items) painter.DrawSprite(p, info, 1.0);
    painter.EndPresent();
    benchmark::DoNotOptimize(painter.Display());
  }
  state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(state.range(0) ? "clipped to dirty" : "items whole");
}

void Cases(benchmark::internal::Benchmark* b) {
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < 7; ++k) b->Args({s, k});
  }
}

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
BENCHMARK(BM_Frame)->Arg(0)->Arg(1);
BENCHMARK(BM_Blit)->Apply(Cases);
BENCHMARK(BM_Pixman)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
