// The blitter against pixman doing the same work on the same pictures, each
// case timed in alternating rounds in this run: "ratio" is the median of the
// per-round ratios (time of ours / time of pixman's), "maxdiff" the largest
// channel difference between the two outputs of one fresh draw, "MP/s" our
// destination pixels per second, "far%" the share of pixels that differ by
// more than 2. A frame of sprites and memcpy of a frame (the limit) are
// measured on their own.
//
// Copies, blends and nearest mappings agree with pixman to within rounding.
// Bilinear ones differ by design in two places: ours takes the outer ring of
// the source as single pixels where pixman mixes, and ours mixes the colours
// as stored where pixman mixes premultiplied ones (so clear and translucent
// neighbours weigh differently).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/painter.h"

namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{256, 256}, {1366, 768}};

uint32_t NextSeed(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

// A picture with every kind of pixel: opaque, clear (the colour key's pixels)
// and translucent, in diagonal bands of 16 pixels.
std::vector<uint32_t> MakePixels(int w, int h, bool alpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      NextSeed(seed);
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

// A picture as sprites are drawn: an opaque rounded body filling most of the
// rectangle, a soft rim three pixels wide, clear outside it. Keyed pictures
// (alpha false) have no rim: every pixel is opaque or clear.
std::vector<uint32_t> MakeSprite(int w, int h, bool alpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  uint32_t seed = 11;
  const double rx = w / 2.0, ry = h / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      NextSeed(seed);
      // Distance outside a superellipse in pixels, roughly.
      const double nx = std::abs(x + 0.5 - rx) / rx, ny = std::abs(y + 0.5 - ry) / ry;
      const double r = std::pow(std::pow(nx, 4) + std::pow(ny, 4), 0.25);
      const double outside = (r - 1) * std::min(rx, ry) + 3;  // > 0: past the body
      uint32_t a = 255;
      if (outside >= 3) {
        a = 0;
      } else if (outside > 0) {
        a = alpha ? static_cast<uint32_t>(255 * (1 - outside / 3)) : 255;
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
      : Fixture(MakePixels(sw, sh, alpha), sw, sh, dw, dh, flags) {}
  Fixture(std::vector<uint32_t> pixels, int sw, int sh, int dw, int dh, uint32_t flags)
      : src(std::move(pixels)), dst(static_cast<size_t>(dw) * dh, 0xff204060u) {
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

// What a case draws and what pixman does for it.
enum class Work {
  Copy,           // no per-pixel alpha at full alpha: rows copied; pixman SRC
  Blend,          // per-pixel alpha; pixman OVER of the premultiplied picture
  Keyed,          // opaque or clear pixels: a masked copy; pixman OVER of the same
                  // picture, which for such pixels is a masked copy as well
  Nearest,        // resampled to the surface's size, nearest; pixman OVER, same mapping
  Bilinear,       // the same, bilinear
  Rotated,        // 30 degrees about the centre, nearest; pixman OVER, same mapping
  RotatedSmooth,  // the same, bilinear
};

enum class Picture { Banded, Sprite };

struct BlitCase {
  Work work;
  Picture picture;
  int sw, sh;  // the picture
  int dw, dh;  // the surface, which the draw covers (rotated: its middle)
};

constexpr double kAngle = 30;
constexpr double kDegreesToRadians = 0.01745327777777778;

const char* WorkName(Work w) {
  static const char* const kNames[] = {"copy",   "alpha",   "keyed",         "nearest",
                                       "bilinear", "rotated", "rotated_smooth"};
  return kNames[static_cast<int>(w)];
}

pixman_fixed_t Fixed(int64_t v) { return static_cast<pixman_fixed_t>(v); }

// The pixman transform that samples the pixels ours does: pixman maps the
// centre of a destination pixel, nearest takes floor(x - 1/65536), bilinear
// mixes from x - 1/2; ours steps 10-bit (nearest) or 16.16 (bilinear)
// accumulators. Rotations use our truncated sine and cosine.
pixman_transform_t PeerTransform(const BlitCase& c) {
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  auto set = [&](int64_t m00, int64_t m01, int64_t m02, int64_t m10, int64_t m11, int64_t m12) {
    t.matrix[0][0] = Fixed(m00), t.matrix[0][1] = Fixed(m01), t.matrix[0][2] = Fixed(m02);
    t.matrix[1][0] = Fixed(m10), t.matrix[1][1] = Fixed(m11), t.matrix[1][2] = Fixed(m12);
  };
  const int64_t cx = c.dw / 2, cy = c.dh / 2;
  if (c.work == Work::Nearest) {
    const int64_t sx = (c.sw * 1024 - 1024) / (c.dw - 1), sy = (c.sh * 1024 - 1024) / (c.dh - 1);
    set(sx * 64, 0, 32768 - sx * 32 + 1, 0, sy * 64, 32768 - sy * 32 + 1);
  } else if (c.work == Work::Bilinear) {
    const int64_t sx = ((int64_t{c.sw} << 16) - 65536) / (c.dw - 1);
    const int64_t sy = ((int64_t{c.sh} << 16) - 65536) / (c.dh - 1);
    set(sx, 0, 32768 - sx / 2, 0, sy, 32768 - sy / 2);
  } else if (c.work == Work::Rotated) {
    // u = F + floor((c dx - s dy) / 1024), row = G + ceil((c dy + s dx) / 1024).
    const int64_t co = static_cast<int64_t>(std::cos(kAngle * kDegreesToRadians) * 1024);
    const int64_t si = static_cast<int64_t>(std::sin(kAngle * kDegreesToRadians) * 1024);
    const int64_t f = (c.sw + 1) / 2, g = (c.sh + 1) / 2;
    set(co * 64, -si * 64, f * 65536 - (co * (2 * cx + 1) - si * (2 * cy + 1)) * 32 + 1, si * 64, co * 64,
        g * 65536 + 1023 * 64 + 1 - (si * (2 * cx + 1) + co * (2 * cy + 1)) * 32);
  } else if (c.work == Work::RotatedSmooth) {
    const int64_t co = static_cast<int64_t>(std::cos(kAngle * kDegreesToRadians) * 65536);
    const int64_t si = static_cast<int64_t>(std::sin(kAngle * kDegreesToRadians) * 65536);
    set(co, -si, (c.sw + 2) * int64_t{32768} - co * cx + si * cy - co / 2 + si / 2, si, co,
        (c.sh + 2) * int64_t{32768} - si * cx - co * cy - si / 2 - co / 2);
  }
  return t;
}

bool Rotates(Work w) { return w == Work::Rotated || w == Work::RotatedSmooth; }

// One case: our draw and pixman's on their own surfaces, each from the same
// starting picture.
class BlitPair {
 public:
  explicit BlitPair(const BlitCase& c)
      : c_(c),
        ours_(c.picture == Picture::Sprite ? MakeSprite(c.sw, c.sh, c.work != Work::Keyed)
                                           : MakePixels(c.sw, c.sh, c.work != Work::Keyed),
              c.sw, c.sh, c.dw, c.dh, ImageFlags(c.work)),
        peerSrc_(ours_.src),
        peerDst_(ours_.dst) {
    if (c.work != Work::Copy) {  // pixman composes premultiplied pixels
      for (uint32_t& p : peerSrc_) {
        const uint32_t a = p >> 24;
        uint32_t q = a << 24;
        for (int shift = 0; shift < 24; shift += 8) q |= (((p >> shift) & 255) * a / 255) << shift;
        p = q;
      }
    }
    src_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.sw, c.sh, peerSrc_.data(), c.sw * 4);
    dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.dw, c.dh, peerDst_.data(), c.dw * 4);
    const pixman_transform_t t = PeerTransform(c);
    pixman_image_set_transform(src_, &t);
    const bool bilinear = c.work == Work::Bilinear || c.work == Work::RotatedSmooth;
    pixman_image_set_filter(src_, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // The region our draw walks: the placed rectangle, or the rotation's square.
    x0_ = 0, y0_ = 0, x1_ = c.dw, y1_ = c.dh;
    if (Rotates(c.work)) {
      const int r = BlitRadius(c.sw, c.sh);
      x0_ = std::max(0, c.dw / 2 - r), y0_ = std::max(0, c.dh / 2 - r);
      x1_ = std::min(c.dw, c.dw / 2 + r), y1_ = std::min(c.dh, c.dh / 2 + r);
    }
  }
  ~BlitPair() {
    pixman_image_unref(src_);
    pixman_image_unref(dst_);
  }
  BlitPair(const BlitPair&) = delete;
  BlitPair& operator=(const BlitPair&) = delete;

  void Ours() {
    BlitParams p;
    p.angle = Rotates(c_.work) ? kAngle : 0;
    p.centreX = c_.dw / 2, p.centreY = c_.dh / 2;
    p.width = Rotates(c_.work) ? c_.sw : c_.dw;
    p.height = Rotates(c_.work) ? c_.sh : c_.dh;
    if (c_.work == Work::Bilinear) p.flags = OBJ_SMOOTH_SCALE;
    if (c_.work == Work::RotatedSmooth) p.flags = OBJ_SMOOTH_ROTATE;
    BlitImage(ours_.surface, p, ours_.record, 0, 0, c_.sw, c_.sh, 1.0, IMAGE_BLEND_KEY);
  }
  void Peer() {
    const pixman_op_t op = c_.work == Work::Copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    // Straight: source point = destination point; rotated: the transform is
    // written in surface coordinates, so the source origin follows the region.
    pixman_image_composite32(op, src_, nullptr, dst_, x0_, y0_, 0, 0, x0_, y0_, x1_ - x0_, y1_ - y0_);
  }

  // Both drawn once onto the starting surface: the largest channel difference
  // and the share of pixels that differ by more than 2 in some channel.
  void Compare(int& maxDiff, double& far) {
    const std::vector<uint32_t> start(ours_.dst.size(), 0xff204060u);
    ours_.dst = start, peerDst_ = start;
    ours_.surface.pixels = ours_.dst.data();
    pixman_image_unref(dst_);
    dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, c_.dw, c_.dh, peerDst_.data(), c_.dw * 4);
    Ours();
    Peer();
    maxDiff = 0;
    size_t farCount = 0;
    for (size_t i = 0; i < start.size(); ++i) {
      int worst = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((ours_.dst[i] >> shift) & 255);
        const int b = static_cast<int>((peerDst_[i] >> shift) & 255);
        worst = std::max(worst, std::abs(a - b));
      }
      maxDiff = std::max(maxDiff, worst);
      if (worst > 2) ++farCount;
    }
    far = static_cast<double>(farCount) / static_cast<double>(start.size());
  }

  int64_t Pixels() const { return int64_t{x1_ - x0_} * (y1_ - y0_); }

 private:
  static uint32_t ImageFlags(Work w) {
    if (w == Work::Copy) return 0;
    if (w == Work::Keyed) return IMAGE_TRANSPARENT;
    return IMAGE_ALPHA;
  }

  BlitCase c_;
  Fixture ours_;
  std::vector<uint32_t> peerSrc_, peerDst_;
  pixman_image_t* src_ = nullptr;
  pixman_image_t* dst_ = nullptr;
  int x0_, y0_, x1_, y1_;
};

using Clock = std::chrono::steady_clock;

template <class F>
double Seconds(int reps, F&& draw) {
  const auto start = Clock::now();
  for (int i = 0; i < reps; ++i) draw();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration is a round: ours and pixman's, in turns first, each drawing
// `reps` times; the iteration's time is one of our draws.
void RunPair(benchmark::State& state, const BlitCase& c) {
  BlitPair pair(c);
  int maxDiff = 0;
  double far = 0;
  pair.Compare(maxDiff, far);
  const int reps = static_cast<int>(std::clamp<int64_t>((int64_t{1} << 21) / pair.Pixels(), 1, 64));
  std::vector<double> ratios;
  double ours = 0, peer = 0;
  for (auto _ : state) {
    double a, b;
    if (ratios.size() % 2 == 0) {
      a = Seconds(reps, [&] { pair.Ours(); });
      b = Seconds(reps, [&] { pair.Peer(); });
    } else {
      b = Seconds(reps, [&] { pair.Peer(); });
      a = Seconds(reps, [&] { pair.Ours(); });
    }
    ratios.push_back(a / b);
    ours += a, peer += b;
    state.SetIterationTime(a / reps);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  const double drawn = static_cast<double>(pair.Pixels()) * reps * static_cast<double>(state.iterations());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["maxdiff"] = maxDiff;
  state.counters["far%"] = far * 100;
  state.counters["MP/s"] = drawn / ours / 1e6;
  state.counters["peer MP/s"] = drawn / peer / 1e6;
}

void RegisterPairs() {
  std::vector<BlitCase> cases;
  for (const Size& s : kSizes) {
    cases.push_back({Work::Copy, Picture::Banded, s.w, s.h, s.w, s.h});
    for (Picture pic : {Picture::Banded, Picture::Sprite}) {
      cases.push_back({Work::Blend, pic, s.w, s.h, s.w, s.h});
      cases.push_back({Work::Keyed, pic, s.w, s.h, s.w, s.h});
    }
  }
  // Enlarged and reduced, by whole and by uneven factors.
  const Size small[] = {{128, 128}, {200, 200}, {320, 320}, {512, 512}};
  const Size large[] = {{683, 384}, {1024, 576}, {2048, 1152}};
  for (Work w : {Work::Nearest, Work::Bilinear}) {
    for (Picture pic : {Picture::Banded, Picture::Sprite}) {
      for (const Size& s : small) cases.push_back({w, pic, s.w, s.h, 256, 256});
      for (const Size& s : large) cases.push_back({w, pic, s.w, s.h, 1366, 768});
    }
  }
  for (Work w : {Work::Rotated, Work::RotatedSmooth}) {
    for (Picture pic : {Picture::Banded, Picture::Sprite}) {
      for (const Size& s : kSizes) cases.push_back({w, pic, s.w, s.h, s.w, s.h});
    }
  }
  for (const BlitCase& c : cases) {
    std::string name = std::string("BM_Blit/") + WorkName(c.work) + "/" +
                       (c.picture == Picture::Sprite ? "sprite/" : "banded/") + std::to_string(c.sw) + "x" +
                       std::to_string(c.sh);
    if (c.sw != c.dw || c.sh != c.dh) name += "->" + std::to_string(c.dw) + "x" + std::to_string(c.dh);
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { RunPair(state, c); })
        ->Iterations(31)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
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

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
BENCHMARK(BM_Frame)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  RegisterPairs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
