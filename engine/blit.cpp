// The blitter's driver: clips the source, chooses the routine and runs one
// straight or rotated walker with one operator. Straight draws of 32-bit images
// resample as they compose; rotated and indexed ones resample the visible
// window into a buffer first.
#include "engine/blit.h"
#include "engine/blit_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/blit_ops.h"
#include "engine/blit_rows.h"
#include "engine/engine_log.h"

using namespace blit_detail;

namespace {

BlitErrorSink g_errorSink = nullptr;

constexpr double kDegreesToRadians = 0.01745327777777778;  // 3.14159 / 180

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Narrows [lo, hi] to the integers n with low <= base + slope * n <= high.
void Narrow(int64_t base, int64_t slope, int64_t low, int64_t high, int64_t& lo, int64_t& hi) {
  if (slope == 0) {
    if (base < low || base > high) hi = lo - 1;
    return;
  }
  if (slope > 0) {
    lo = std::max(lo, CeilDiv(low - base, slope));
    hi = std::min(hi, FloorDiv(high - base, slope));
  } else {
    lo = std::max(lo, CeilDiv(base - high, -slope));
    hi = std::min(hi, FloorDiv(base - low, -slope));
  }
}

// cos and sin of the angle scaled by `one`, exact at the four right angles.
void RotationFactors(double angle, int64_t one, int64_t& c, int64_t& s) {
  if (angle == 0) {
    c = one, s = 0;
  } else if (angle == 90) {
    c = 0, s = one;
  } else if (angle == 180) {
    c = -one, s = 0;
  } else if (angle == 270) {
    c = 0, s = -one;
  } else if (!std::isfinite(angle)) {
    c = one, s = 0;  // no meaningful turn: drawn upright
  } else {
    const double theta = angle * kDegreesToRadians;
    c = static_cast<int64_t>(std::cos(theta) * static_cast<double>(one));
    s = static_cast<int64_t>(std::sin(theta) * static_cast<double>(one));
  }
}

// Object alpha classes that decide the operator.
enum class AlphaRange { Zero, Partial, Full, Negative };

AlphaRange RangeOf(double g) {
  if (g >= 1) return AlphaRange::Full;
  if (g > 0) return AlphaRange::Partial;
  if (g < 0) return AlphaRange::Negative;
  return AlphaRange::Zero;  // zero, and NaN
}

// g x 255 truncated, held to a byte.
uint32_t AlphaByte(double g) {
  if (!(g > 0)) return 0;
  if (g >= 1) return 255;
  return static_cast<uint32_t>(g * 255);
}

constexpr int64_t kRowUnknown = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxCachedRadius = 4096;

// Straight placement: the rectangle (originX, originY, w, h) against the clip.
bool ClipStraight(Geometry& g) {
  const int64_t x0 = std::max<int64_t>(g.originX, g.clip.left);
  const int64_t y0 = std::max<int64_t>(g.originY, g.clip.top);
  const int64_t x1 = std::min<int64_t>(g.originX + g.w, g.clip.right);
  const int64_t y1 = std::min<int64_t>(g.originY + g.h, g.clip.bottom);
  if (x0 >= x1 || y0 >= y1) return false;
  g.u0 = x0 - g.originX, g.u1 = x1 - g.originX;
  g.v0 = y0 - g.originY, g.v1 = y1 - g.originY;
  return true;
}

// Rotated placement: the 2R square against the clip.
bool ClipSquare(Geometry& g) {
  const int64_t side = 2 * g.radius;
  g.i0 = std::max<int64_t>(0, g.clip.left - g.originX);
  g.i1 = std::min<int64_t>(side, g.clip.right - g.originX) - 1;
  g.j0 = std::max<int64_t>(0, g.clip.top - g.originY);
  g.j1 = std::min<int64_t>(side, g.clip.bottom - g.originY) - 1;
  return g.i0 <= g.i1 && g.j0 <= g.j1;
}

#if ZORP_BLIT_SSE2
// Operators that also compose four pixels at once.
template <class Op>
concept HasFour = requires(const Op& op) { op.Four(__m128i{}, __m128i{}); };
#endif
#if ZORP_BLIT_AVX2
template <class Op>
concept HasEight = requires(const Op& op) { op.Eight(__m256i{}, __m256i{}); };

#endif

int BestSimdLevel() {
#if ZORP_BLIT_AVX2
  if (__builtin_cpu_supports("avx2")) return 2;
#endif
#if ZORP_BLIT_SSE2
  return 1;
#else
  return 0;
#endif
}

int g_simdLevel = -1;  // -1: not chosen yet

int SimdLevel() {
  if (g_simdLevel < 0) g_simdLevel = BestSimdLevel();
  return g_simdLevel;
}

// Composes output columns [u0, u1) of one row; d is the destination of column u0.
template <class Op, class Row>
void RunRow(uint32_t* d, int64_t u0, int64_t u1, const Op& op, const Row& row) {
  const int64_t n = u1 - u0;
  int64_t i = 0;
  [[maybe_unused]] const int level = SimdLevel();
#if ZORP_BLIT_AVX2
  if constexpr (HasEight<Op>) {
    if (level >= 2) i = RunRow8(d, u0, n, op, row);
  }
#endif
#if ZORP_BLIT_SSE2
  if constexpr (HasFour<Op>) {
    if (level >= 1) i += RunRow4(d + i, u0 + i, n - i, op, row);
  }
#endif
  for (; i < n; ++i) op(d[i], Px{row.At(u0 + i), false});
}

#if ZORP_BLIT_AVX2
// The AVX2 rows of a straight or resampling walk, chosen once per draw: the
// row loop and the eight-pixel steps in one function. Rows below eight
// pixels end as RunRow ends them.
template <class Op, class Row>
ZORP_AVX2 [[gnu::always_inline]] inline void RunRowAvx2(uint32_t* d, int64_t u0, int64_t u1, const Op& op,
                                                        const Row& row) {
  const int64_t n = u1 - u0;
  int64_t i = RunRow8Inline(d, u0, n, op, row);
  if (i < n) {
#if ZORP_BLIT_SSE2
    if constexpr (HasFour<Op>) i += RunRow4(d + i, u0 + i, n - i, op, row);
#endif
    for (; i < n; ++i) op(d[i], Px{row.At(u0 + i), false});
  }
}

template <class Op>
ZORP_AVX2 void WalkStraight8(const Geometry& g, const Fetch32& f, const Op& op) {
  const int64_t n = g.u1 - g.u0;
  if (n < 8) {
    // Rows narrower than eight: the lanes past their end neither read nor write.
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int64_t v = g.v0; v < g.v1; ++v) {
      const __m256i s = _mm256_maskload_epi32(
          reinterpret_cast<const int*>(f.Row(v) + (f.view.baseX + g.u0) * 4), live);
      if constexpr (KeepsClear<Op>()) {
        if (_mm256_testz_si256(s, simd8::AlphaMask())) continue;
      }
      int* d = reinterpret_cast<int*>(g.dst + (g.originY + v) * g.dstStride + g.originX + g.u0);
      if constexpr (CopiesAll<Op>()) {
        _mm256_maskstore_epi32(d, live, s);
      } else {
        _mm256_maskstore_epi32(d, live, op.Eight(_mm256_maskload_epi32(d, live), s));
      }
    }
    return;
  }
  for (int64_t v = g.v0; v < g.v1; ++v) {
    uint32_t* d = g.dst + (g.originY + v) * g.dstStride + g.originX + g.u0;
    RunRowAvx2(d, g.u0, g.u1, op, StoredRow{f.Row(v), f.view.baseX});
  }
}
#endif

template <class Fetch, class Op>
void WalkStraight(const Geometry& g, const Fetch& f, const Op& op) {
#if ZORP_BLIT_AVX2
  if constexpr (std::is_same_v<Fetch, Fetch32> && HasEight<Op>) {
    if (SimdLevel() >= 2) return WalkStraight8(g, f, op);
  }
#endif
  for (int64_t v = g.v0; v < g.v1; ++v) {
    const uint8_t* src = f.Row(v);
    uint32_t* d = g.dst + (g.originY + v) * g.dstStride + g.originX + g.u0;
    if constexpr (std::is_same_v<Fetch, Fetch32>) {
      RunRow(d, g.u0, g.u1, op, StoredRow{src, f.view.baseX});
    } else {
      for (int64_t u = g.u0; u < g.u1; ++u) op(d[u - g.u0], f.At(src, u));
    }
  }
}

void CopyRows(const Geometry& g, const Fetch32& f) {
  const size_t bytes = static_cast<size_t>(g.u1 - g.u0) * 4;
  for (int64_t v = g.v0; v < g.v1; ++v) {
    std::memcpy(g.dst + (g.originY + v) * g.dstStride + g.originX + g.u0,
                f.Row(v) + (f.view.baseX + g.u0) * 4, bytes);
  }
}

// Nearest rotation, 10-bit: u = F + ((c dx - s dy) >> 10), row = G - ((-c dy - s dx) >> 10).
// The columns of a row whose source lies inside the image form one interval,
// found by division so the loops themselves test nothing.
struct RotatedRows {
  const Geometry& g;
  int64_t fx, gy, r;
  explicit RotatedRows(const Geometry& geo) : g(geo), fx((g.w + 1) / 2), gy((g.h + 1) / 2), r(g.radius) {}

  // The columns dx in [lo, hi] of square row j that the walk composes;
  // false when there are none.
  [[gnu::always_inline]] bool Columns(int64_t j, int64_t& lo, int64_t& hi) const {
    const int64_t dy = j - r;
    auto inside = [&](int64_t& l, int64_t& h) {
      Narrow(-g.s * dy, g.c, -fx * 1024, (g.w - fx) * 1024 - 1, l, h);
      Narrow(-g.c * dy, -g.s, (gy - g.h + 1) * 1024, gy * 1024 + 1023, l, h);
    };
    lo = g.i0 - r, hi = g.i1 - r;
    if (g.rowColumns) {
      // The whole square's row narrowed once; a piece's columns lie inside
      // the square, so cutting that to them narrows alike.
      int64_t* known = g.rowColumns + 2 * j;
      if (known[0] == kRowUnknown) {
        known[0] = -r, known[1] = r - 1;
        inside(known[0], known[1]);
      }
      lo = std::max(lo, known[0]), hi = std::min(hi, known[1]);
    } else {
      inside(lo, hi);
    }
    return lo <= hi;
  }
  // Numerators of u and t at column dx of row j.
  int64_t Nu(int64_t j, int64_t dx) const { return -g.s * (j - r) + g.c * dx; }
  int64_t Nt(int64_t j, int64_t dx) const { return -g.c * (j - r) - g.s * dx; }
};

#if ZORP_BLIT_AVX2
// The source offsets of eight rotated columns from their numerators.
ZORP_AVX2 inline __m256i SourceOffsets8(__m256i stride, __m256i colBase, __m256i rowBase, __m256i u, __m256i t) {
  const __m256i col = _mm256_add_epi32(colBase, _mm256_srai_epi32(u, 10));
  const __m256i row = _mm256_sub_epi32(rowBase, _mm256_srai_epi32(t, 10));
  return _mm256_add_epi32(_mm256_mullo_epi32(row, stride), col);
}

// Eight destination pixels at a time, their source pixels gathered; the
// numerators stay within 32 bits for images below 2^21 pixels a side. What
// holds for the whole walk is set up once, before its rows.
template <class Op>
ZORP_AVX2 void WalkRotated8(const Geometry& g, const Fetch32& f, const Op& op) {
  const RotatedRows rows(g);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(g.c)));
  const __m256i laneT = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(g.s)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(g.c * 8));
  const __m256i stepT = _mm256_set1_epi32(static_cast<int32_t>(g.s * 8));
  const __m256i colBase = _mm256_set1_epi32(static_cast<int32_t>(rows.fx + f.view.baseX));
  const __m256i rowBase = _mm256_set1_epi32(static_cast<int32_t>(rows.gy + f.view.baseY));
  const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(f.view.stride));
  const int* base = reinterpret_cast<const int*>(f.view.data);
  const __m256i am = simd8::AlphaMask();
  auto at = [&](__m256i u, __m256i t) ZORP_AVX2 { return SourceOffsets8(stride, colBase, rowBase, u, t); };
  const int64_t x0 = g.originX + g.radius;  // destination column of dx = 0
  for (int64_t j = g.j0; j <= g.j1; ++j) {
    int64_t lo, hi;
    if (!rows.Columns(j, lo, hi)) continue;
    uint32_t* d = g.dst + (g.originY + j) * g.dstStride + x0 + lo;
    const int64_t nu = rows.Nu(j, lo), nt = rows.Nt(j, lo), n0 = hi - lo + 1;
    __m256i vnu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(nu)), laneU);
    __m256i vnt = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(nt)), laneT);
    if (n0 < 8) {
      // A short row: the lanes past its end neither read nor write.
      const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n0)), lane);
      const __m256i src = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at(vnu, vnt), live, 4);
      if constexpr (KeepsClear<Op>()) {
        if (_mm256_testz_si256(src, am)) continue;
      }
      int* dp = reinterpret_cast<int*>(d);
      _mm256_maskstore_epi32(dp, live, op.Eight(_mm256_maskload_epi32(dp, live), src));
      continue;
    }
    const int64_t n = n0 - n0 % 8, k = n0 - 8;
    const __m256i tailU = _mm256_add_epi32(vnu, _mm256_set1_epi32(static_cast<int32_t>(g.c * k)));
    const __m256i tailT = _mm256_sub_epi32(vnt, _mm256_set1_epi32(static_cast<int32_t>(g.s * k)));
    auto* tp = reinterpret_cast<__m256i*>(d + k);
    TailEight<Op> tail;
    const bool early = n < n0 && n0 <= kEarlyTailRow;
    if (early) tail.Compose(tp, _mm256_i32gather_epi32(base, at(tailU, tailT), 4), op);
    for (int64_t i = 0; i < n; i += 8) {
      ComposeEight(reinterpret_cast<__m256i*>(d + i), _mm256_i32gather_epi32(base, at(vnu, vnt), 4), op, am);
      vnu = _mm256_add_epi32(vnu, stepU);
      vnt = _mm256_sub_epi32(vnt, stepT);
    }
    if (early) {
      tail.Store();
    } else if (n < n0) {
      // A long row: its last few again only in the lanes not yet done.
      const __m256i dv = _mm256_loadu_si256(tp);
      const __m256i fresh = _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(static_cast<int>(n - k - 1)));
      const __m256i out = op.Eight(dv, _mm256_i32gather_epi32(base, at(tailU, tailT), 4));
      _mm256_storeu_si256(tp, _mm256_blendv_epi8(dv, out, fresh));
    }
  }
}
#endif

template <class Fetch, class Op>
void WalkRotated(const Geometry& g, const Fetch& f, const Op& op) {
#if ZORP_BLIT_AVX2
  if constexpr (std::is_same_v<Fetch, Fetch32> && HasEight<Op>) {
    if (SimdLevel() >= 2 && g.w < (1 << 21) && g.h < (1 << 21)) return WalkRotated8(g, f, op);
  }
#endif
  const RotatedRows rows(g);
  const int64_t x0 = g.originX + g.radius;  // destination column of dx = 0
  for (int64_t j = g.j0; j <= g.j1; ++j) {
    int64_t lo, hi;
    if (!rows.Columns(j, lo, hi)) continue;
    uint32_t* d = g.dst + (g.originY + j) * g.dstStride;
    int64_t nu = rows.Nu(j, lo), nt = rows.Nt(j, lo);
    for (int64_t dx = lo; dx <= hi; ++dx, nu += g.c, nt -= g.s) {
      const int64_t u = rows.fx + (nu >> 10);
      const int64_t row = rows.gy - (nt >> 10);
      op(d[x0 + dx], f.At(f.Row(row), u));
    }
  }
}

// Smooth rotation, 16.16: U = (w+1) 32768 + c dx - s dy, V = (h+1) 32768 + s dx + c dy.
// Per row three column intervals: edge pixels sampled singly, the interior
// mixed bilinearly, the other edge singly.
template <class Fetch>
void WalkRotatedSmooth(const Geometry& g, const Fetch& f, uint32_t v) {
  const int64_t r = g.radius;
  const int64_t uBase = (g.w + 1) * 32768, vBase = (g.h + 1) * 32768;
  auto single = [&](uint32_t& d, int64_t uu, int64_t vv) {
    const uint32_t p = f.Argb(f.Row(vv >> 16), uu >> 16);
    Smooth(d, p, (AlphaOf(p) * v) >> 8);
  };
  auto mixed = [&](uint32_t& d, int64_t uu, int64_t vv) {
    const int64_t x = uu >> 16, y = vv >> 16;
    const uint8_t* r0 = f.Row(y);
    const uint8_t* r1 = f.Row(y + 1);
    const uint32_t p = Bilinear(f.Argb(r0, x), f.Argb(r0, x + 1), f.Argb(r1, x), f.Argb(r1, x + 1),
                                static_cast<uint32_t>((uu >> 8) & 0xff),
                                static_cast<uint32_t>((vv >> 8) & 0xff));
    Smooth(d, p, (AlphaOf(p) * v) >> 8);
  };
  for (int64_t j = g.j0; j <= g.j1; ++j) {
    const int64_t dy = j - r;
    const int64_t ub = uBase - g.s * dy, vb = vBase + g.c * dy;
    int64_t lo = g.i0 - r, hi = g.i1 - r;
    Narrow(ub, g.c, 0, g.w * 65536 - 1, lo, hi);
    Narrow(vb, g.s, 0, g.h * 65536 - 1, lo, hi);
    if (lo > hi) continue;
    int64_t ilo = lo, ihi = hi;
    Narrow(ub, g.c, 65536, (g.w - 1) * 65536 - 1, ilo, ihi);
    Narrow(vb, g.s, 65536, (g.h - 1) * 65536 - 1, ilo, ihi);
    uint32_t* d = g.dst + (g.originY + j) * g.dstStride + g.originX + r + lo;  // d[0] is dx = lo
    const int64_t edgeEnd = ilo <= ihi ? ilo - 1 : hi;
    for (int64_t dx = lo; dx <= edgeEnd; ++dx) single(d[dx - lo], ub + g.c * dx, vb + g.s * dx);
    if (ilo > ihi) continue;
    for (int64_t dx = ilo; dx <= ihi; ++dx) mixed(d[dx - lo], ub + g.c * dx, vb + g.s * dx);
    for (int64_t dx = ihi + 1; dx <= hi; ++dx) single(d[dx - lo], ub + g.c * dx, vb + g.s * dx);
  }
}

// The steps of a 32-bit resampling of the clipped source (sx, sy, cw, ch) to
// the drawn size: 10-bit nearest from accumulators at 512 keeping the first
// and last pixels, or 16.16 bilinear from 0.
struct ScaleMap {
  int64_t sx, sy, cw, ch;
  int64_t stepX, stepY;
  bool smooth;
};

ScaleMap MakeScaleMap(const Resample& rs) {
  ScaleMap m{rs.sx, rs.sy, rs.cw, rs.ch, 0, 0, rs.smooth};
  const int64_t one = rs.smooth ? 65536 : 1024;
  if (rs.cw >= 2 && rs.pw >= 2) m.stepX = (rs.cw * one - one) / (rs.pw - 1);
  if (rs.ch >= 2 && rs.ph >= 2) m.stepY = (rs.ch * one - one) / (rs.ph - 1);
  return m;
}

// Rows [v0, v1), columns [u0, u1) of the resampled source composed by op in
// one pass; dest(v) is the destination of column u0 of output row v.
#if ZORP_BLIT_AVX2
template <class Op, class Dest>
ZORP_AVX2 void WalkNearest8(const Source& src, const ScaleMap& m, int64_t u0, int64_t u1, int64_t v0, int64_t v1,
                            const Dest& dest, const Op& op) {
  auto rowAt = [&](int64_t v) {
    const int64_t row = m.sy + std::min((512 + v * m.stepY) >> 10, m.ch - 1);
    return NearestRow{src.pixels + (row * src.width + m.sx) * 4, m.stepX, 512, 10, src.width - m.sx};
  };
  const int64_t n = u1 - u0;
  if (n >= 8 && n <= 8 * NearestColumns::kMaxEights) {
    // Every row picks its columns alike: where they lie is found once.
    NearestColumns map;
    if (map.Map(rowAt(v0), u0, n)) {
      for (int64_t v = v0; v < v1; ++v) RunMappedRow8(dest(v), u0, n, op, MappedRow{map, rowAt(v)});
      return;
    }
  }
  for (int64_t v = v0; v < v1; ++v) RunRowAvx2(dest(v), u0, u1, op, rowAt(v));
}
#endif

template <class Op, class Dest>
void WalkNearest(const Source& src, const ScaleMap& m, int64_t u0, int64_t u1, int64_t v0, int64_t v1,
                 const Dest& dest, const Op& op) {
#if ZORP_BLIT_AVX2
  if constexpr (HasEight<Op>) {
    if (SimdLevel() >= 2) return WalkNearest8(src, m, u0, u1, v0, v1, dest, op);
  }
#endif
  for (int64_t v = v0; v < v1; ++v) {
    const int64_t row = m.sy + std::min((512 + v * m.stepY) >> 10, m.ch - 1);
    const uint8_t* p = src.pixels + (row * src.width + m.sx) * 4;
    RunRow(dest(v), u0, u1, op, NearestRow{p, m.stepX, 512, 10, src.width - m.sx});
  }
}

// Bilinear: samples whose column or row index is the first or the last of the
// clipped source are taken singly, the others mix a 2 x 2 block. A single
// sample falls outside the stored image (and would be taken from its edge,
// made clear) only past the drawn size, so here it is the pixel itself.
template <class Op, class Dest>
void WalkBilinear(const Source& src, const ScaleMap& m, int64_t u0, int64_t u1, int64_t v0, int64_t v1,
                  const Dest& dest, const Op& op) {
  auto inside = [](int64_t acc, int64_t n) {
    const int64_t idx = std::min(std::max<int64_t>(0, acc >> 16), n - 1);
    return idx > 0 && idx < n - 1;
  };
  // Output columns whose sample is interior form one run (the accumulator grows).
  int64_t in0 = u1, in1 = u0 - 1;
  for (int64_t u = u0; u < u1; ++u) {
    if (inside(u * m.stepX, m.cw)) in0 = std::min(in0, u), in1 = u;
  }
  for (int64_t v = v0; v < v1; ++v) {
    const int64_t y = v * m.stepY;
    const int64_t py = (m.sy << 16) + y;
    uint32_t* d = dest(v);
    const uint8_t* r0 = src.pixels + ((py >> 16) * src.width + m.sx) * 4;
    const NearestRow single{r0, m.stepX, 0, 16, src.width - m.sx};
    if (!inside(y, m.ch) || in0 > in1) {
      RunRow(d, u0, u1, op, single);
      continue;
    }
    for (int64_t u = u0; u < in0; ++u) op(d[u - u0], Px{single.At(u), false});
    const uint32_t fy = static_cast<uint32_t>((py >> 8) & 0xff);
    RunRow(d + (in0 - u0), in0, in1 + 1, op,
           BilinearRow<KeepsClear<Op>()>{r0, r0 + src.width * 4, m.stepX, fy, src.width - m.sx});
    for (int64_t u = in1 + 1; u < u1; ++u) op(d[u - u0], Px{single.At(u), false});
  }
}

// The window [wx0, wx0 + ww) x [wy0, wy0 + wh) of the resampled source, for
// the rotated walks, which read it in any order.
std::unique_ptr<uint32_t[]> ResampleWindow(const Source& src, const Resample& rs, int64_t wx0,
                                           int64_t wy0, int64_t ww, int64_t wh) {
  const size_t bytes = static_cast<size_t>(ww * wh * src.bpp);
  auto buf = std::make_unique_for_overwrite<uint32_t[]>((bytes + 3) / 4);
  if (rs.indexed) {
    // ResizeIndexedPixels: step = clipped x 1024 div size, accumulators from 0.
    const int64_t stepX = rs.cw * 1024 / rs.pw, stepY = rs.ch * 1024 / rs.ph;
    const int bpp = src.bpp;
    auto cols = std::make_unique_for_overwrite<int64_t[]>(static_cast<size_t>(ww));
    for (int64_t i = 0; i < ww; ++i) cols[i] = rs.sx + std::min(((wx0 + i) * stepX) >> 10, rs.cw - 1);
    auto* out = reinterpret_cast<uint8_t*>(buf.get());
    for (int64_t j = 0; j < wh; ++j) {
      const int64_t row = rs.sy + std::min(((wy0 + j) * stepY) >> 10, rs.ch - 1);
      const uint8_t* s = src.pixels + row * src.width * bpp;
      uint8_t* d = out + j * ww * bpp;
      if (bpp == 1) {
        for (int64_t i = 0; i < ww; ++i) d[i] = s[cols[i]];
      } else {
        for (int64_t i = 0; i < ww; ++i) d[2 * i] = s[2 * cols[i]], d[2 * i + 1] = s[2 * cols[i] + 1];
      }
    }
    return buf;
  }
  const ScaleMap m = MakeScaleMap(rs);
  auto rowOf = [&](int64_t v) { return buf.get() + (v - wy0) * ww; };
  if (m.smooth) {
    WalkBilinear(src, m, wx0, wx0 + ww, wy0, wy0 + wh, rowOf, OpRowCopy{});
  } else {
    WalkNearest(src, m, wx0, wx0 + ww, wy0, wy0 + wh, rowOf, OpRowCopy{});
  }
  return buf;
}

// The 0xAARRGGBB colours of a palette of red, green, blue triples; indices
// past its end are opaque black.
void BuildPalette(const ImageRecord& record, uint32_t (&lut)[256]) {
  int count = record.paletteCount;
  if (!(record.flags & IMAGE_PALETTE)) count = std::min(count, 32 / 3);  // colour table
  count = std::min(count, 256);
  for (int i = 0; i < 256; ++i) lut[i] = 0xff000000u;
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = record.palette + i * 3;
    lut[i] = 0xff000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
}

}  // namespace

void SetBlitErrorSink(BlitErrorSink sink) { g_errorSink = sink; }

int SetBlitSimdLevel(int level) {
  const int best = BestSimdLevel();
  g_simdLevel = level < 0 ? best : std::min(level, best);
  return g_simdLevel;
}

const char* BlitRoutineName(BlitRoutine routine) {
  switch (routine) {
    case BlitRoutine::None: return "None";
    case BlitRoutine::RowCopy: return "RowCopy";
    case BlitRoutine::Alpha: return "BlitAlpha";
    case BlitRoutine::AlphaMasked: return "BlitAlphaMasked";
    case BlitRoutine::AlphaRotated: return "BlitAlphaRotated";
    case BlitRoutine::Opaque: return "BlitOpaque";
    case BlitRoutine::OpaqueRotated: return "BlitOpaqueRotated";
    case BlitRoutine::IndexedAlpha: return "BlitIndexedAlpha";
    case BlitRoutine::IndexedAlphaMasked: return "BlitIndexedAlphaMasked";
    case BlitRoutine::IndexedAlphaRotated: return "BlitIndexedAlphaRotated";
    case BlitRoutine::Indexed: return "BlitIndexed";
    case BlitRoutine::IndexedRotated: return "BlitIndexedRotated";
    case BlitRoutine::RotatedSmooth: return "BlitRotatedSmooth";
    case BlitRoutine::IndexedAlphaRotatedSmooth: return "BlitIndexedAlphaRotatedSmooth";
    case BlitRoutine::IndexedRotatedSmooth: return "BlitIndexedRotatedSmooth";
    case BlitRoutine::InvertRotated: return "InvertRotated";
    case BlitRoutine::InvertIndexedRotated: return "InvertIndexedRotated";
  }
  return "?";
}

int32_t BlitRadius(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  const double hw = width / 2.0, hh = height / 2.0;
  return static_cast<int32_t>(std::sqrt(hh * hh + hw * hw));
}

BlitRect GetSpriteBounds(BlitParams& params) {
  if (params.angle != 0) {
    if (params.radius <= 0) params.radius = BlitRadius(params.width, params.height);
    const int64_t r = params.radius;
    return {ClampToInt32(params.centreX - r), ClampToInt32(params.centreY - r),
            ClampToInt32(params.centreX + r), ClampToInt32(params.centreY + r)};
  }
  const int64_t left = params.centreX - (int64_t{params.width} + 1) / 2;
  const int64_t top = params.centreY - (int64_t{params.height} + 1) / 2;
  return {ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + params.width),
          ClampToInt32(top + params.height)};
}

BlitRect GetBlitBounds(const BlitParams& params) {
  BlitParams straight = params;
  straight.angle = 0;
  BlitRect bounds = GetSpriteBounds(straight);
  if (params.angle != 0 || (params.flags & OBJ_INVERT)) {
    // The walked square starts at centre - radius and is at most 2R wide.
    const int64_t full = BlitRadius(params.width, params.height);
    const int64_t r = params.radius > 0 ? params.radius : full;
    const BlitRect square{ClampToInt32(params.centreX - r), ClampToInt32(params.centreY - r),
                          ClampToInt32(params.centreX - r + 2 * full),
                          ClampToInt32(params.centreY - r + 2 * full)};
    if (params.angle != 0) {
      bounds = square;
    } else {
      bounds = {std::min(bounds.left, square.left), std::min(bounds.top, square.top),
                std::max(bounds.right, square.right), std::max(bounds.bottom, square.bottom)};
    }
  }
  return bounds;
}

BlitRect GetBlitClipRect(const BlitParams& params, const SurfaceInfo& surface) {
  const int64_t d = int64_t{params.x} - params.centreX;
  const int64_t e = int64_t{params.y} - params.centreY;
  const int64_t left = std::max<int64_t>(0, params.clipLeft + d);
  const int64_t top = std::max<int64_t>(0, params.clipTop + e);
  const int64_t right = std::min<int64_t>(surface.width, params.clipRight + d);
  const int64_t bottom = std::min<int64_t>(surface.height, params.clipBottom + e);
  if (left >= right || top >= bottom) return {};
  return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
          static_cast<int32_t>(bottom)};
}

BlitRoutine SelectBlitRoutine(const ImageRecord& record, uint32_t flags, double angle,
                              double alpha) {
  const bool rotated = angle != 0;
  const bool smooth = rotated && (flags & OBJ_SMOOTH_ROTATE);
  const bool perPixel = (record.flags & IMAGE_ALPHA) != 0;
  const bool invert = (flags & OBJ_INVERT) && (record.flags & IMAGE_TRANSPARENT);
  if (!IsIndexedImage(record)) {
    if (invert) return BlitRoutine::InvertRotated;
    if (smooth) return BlitRoutine::RotatedSmooth;
    if (perPixel) {
      if (rotated) return BlitRoutine::AlphaRotated;
      return (flags & OBJ_MASK_MODE) ? BlitRoutine::AlphaMasked : BlitRoutine::Alpha;
    }
    if (rotated) return BlitRoutine::OpaqueRotated;
    if ((record.flags & IMAGE_TRANSPARENT) || !(alpha >= 1)) return BlitRoutine::Opaque;
    return BlitRoutine::RowCopy;
  }
  if (invert) return BlitRoutine::InvertIndexedRotated;
  if (perPixel) {
    if (smooth) return BlitRoutine::IndexedAlphaRotatedSmooth;
    if (rotated) return BlitRoutine::IndexedAlphaRotated;
    return (flags & OBJ_MASK_MODE) ? BlitRoutine::IndexedAlphaMasked : BlitRoutine::IndexedAlpha;
  }
  if (smooth) return BlitRoutine::IndexedRotatedSmooth;
  if (rotated) return BlitRoutine::IndexedRotated;
  return BlitRoutine::Indexed;
}

namespace {

Walk WalkOf(BlitRoutine r) {
  switch (r) {
    case BlitRoutine::AlphaRotated:
    case BlitRoutine::OpaqueRotated:
    case BlitRoutine::IndexedAlphaRotated:
    case BlitRoutine::IndexedRotated:
    case BlitRoutine::InvertRotated:
    case BlitRoutine::InvertIndexedRotated:
      return Walk::Rotated;
    case BlitRoutine::RotatedSmooth:
    case BlitRoutine::IndexedAlphaRotatedSmooth:
    case BlitRoutine::IndexedRotatedSmooth:
      return Walk::Smooth;
    default:
      return Walk::Straight;
  }
}

// Whether the routine composes anything at this object alpha and mode.
bool RoutineDraws(BlitRoutine routine, double alpha, uint32_t key) {
  const AlphaRange range = RangeOf(alpha);
  switch (routine) {
    case BlitRoutine::Alpha:
    case BlitRoutine::IndexedAlpha:
    case BlitRoutine::AlphaMasked:
    case BlitRoutine::IndexedAlphaMasked:
      return range != AlphaRange::Zero || key != IMAGE_BLEND_KEY;
    case BlitRoutine::Opaque:
    case BlitRoutine::OpaqueRotated:
    case BlitRoutine::Indexed:
    case BlitRoutine::IndexedRotated:
      return range == AlphaRange::Full || range == AlphaRange::Partial;
    case BlitRoutine::InvertRotated:
      return range != AlphaRange::Zero;
    case BlitRoutine::None:
      return false;
    default:
      return true;
  }
}

// A draw from a source as stored (or resampled into a window first): the
// straight or rotated walker with an operator, the smooth rotation, or the
// row copy.
template <class Fetch>
struct FetchDraw {
  const Geometry& g;
  Fetch f;
  bool rotated;
  template <class Op>
  void operator()(const Op& op) const {
    if (rotated) {
      WalkRotated(g, f, op);
    } else {
      WalkStraight(g, f, op);
    }
  }
  void Smooth(uint32_t v) const { WalkRotatedSmooth(g, f, v); }
  void Copy() const {
    if constexpr (std::is_same_v<Fetch, Fetch32>) CopyRows(g, f);
  }
};

// A straight draw of a resampled 32-bit source, resampling as it composes.
struct ScaledDraw {
  const Geometry& g;
  const Source& src;
  ScaleMap m;
  template <class Op>
  void operator()(const Op& op) const {
    auto rowOf = [this](int64_t v) { return g.dst + (g.originY + v) * g.dstStride + g.originX + g.u0; };
    if (m.smooth) {
      WalkBilinear(src, m, g.u0, g.u1, g.v0, g.v1, rowOf, op);
    } else {
      WalkNearest(src, m, g.u0, g.u1, g.v0, g.v1, rowOf, op);
    }
  }
  void Smooth(uint32_t) const {}  // a rotation: never straight
  void Copy() const { (*this)(OpRowCopy{}); }
};

// Runs the draw with the operator that the routine, mode and object alpha
// select (RoutineDraws has said that it draws).
template <bool kIndexed, class Draw>
void RunRoutine(BlitRoutine routine, const Draw& run, double alpha, uint32_t key) {
  const AlphaRange range = RangeOf(alpha);
  OpState st;
  st.v = AlphaByte(alpha);
  const bool matte = key != IMAGE_BLEND_KEY;
  st.t = key >> 24;
  st.matte = (key & 0xff) << 16 | (key & 0xff00) | ((key >> 16) & 0xff);
  const bool rotated = WalkOf(routine) == Walk::Rotated;
  switch (routine) {
    case BlitRoutine::Alpha:
    case BlitRoutine::IndexedAlpha:
    case BlitRoutine::AlphaRotated:
    case BlitRoutine::IndexedAlphaRotated: {
      // Straight routines draw nothing at zero alpha when blending; rotated
      // ones treat zero as a partial alpha.
      const bool scaled = range == AlphaRange::Partial || (rotated && range == AlphaRange::Zero);
      if (!matte) {
        scaled ? run(OpBlend<true>{st}) : run(OpBlend<false>{st});
      } else {
        scaled ? run(OpMatte<true, kIndexed>{st}) : run(OpMatte<false, kIndexed>{st});
      }
      return;
    }
    case BlitRoutine::AlphaMasked:
    case BlitRoutine::IndexedAlphaMasked: {
      const bool scaled = range == AlphaRange::Partial;
      if (!matte) {
        scaled ? run(OpMaskBlend<true>{st}) : run(OpMaskBlend<false>{st});
      } else {
        scaled ? run(OpMaskMatte<true, kIndexed>{st}) : run(OpMaskMatte<false, kIndexed>{st});
      }
      return;
    }
    case BlitRoutine::Opaque:
    case BlitRoutine::OpaqueRotated:
    case BlitRoutine::Indexed:
    case BlitRoutine::IndexedRotated:
      if (range == AlphaRange::Full) {
        run(OpCopy{});
      } else if (!matte) {
        run(OpMix{st});
      } else {
        run(OpMatteMix<!kIndexed>{st});
      }
      return;
    case BlitRoutine::InvertRotated:
    case BlitRoutine::InvertIndexedRotated:
      run(OpInvert{});
      return;
    case BlitRoutine::RotatedSmooth:
    case BlitRoutine::IndexedAlphaRotatedSmooth:
    case BlitRoutine::IndexedRotatedSmooth:
      run.Smooth(st.v);
      return;
    case BlitRoutine::RowCopy:
      run.Copy();
      return;
    case BlitRoutine::None:
      return;
  }
}

void DrawClipped(Geometry& g, Walk walk, BlitRoutine routine, const Source& src, const Resample& rs,
                 bool resample, bool indexed, const uint32_t (&lut)[256], double alpha, uint32_t key);

}  // namespace

BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key) {
  return BlitImage(surface, params, record, sourceX, sourceY, sourceWidth, sourceHeight, alpha, key,
                   BlitRect{0, 0, surface.width, surface.height});
}

BlitResult PlanBlit(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double alpha, uint32_t key,
                    BlitPlan& plan) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return BlitResult::Nothing;
  if (!record.pixels || record.width == 0 || record.height == 0) return BlitResult::Nothing;
  const bool indexed = IsIndexedImage(record);

  // Rows in the buffer (frames stacked), never more than the buffer holds.
  Source& src = plan.src;
  src = Source{};
  src.pixels = record.pixels;
  src.width = record.width;
  src.bpp = indexed ? ((record.flags & IMAGE_ALPHA) ? 2 : 1) : 4;
  src.rows = record.frameCount > 1 ? static_cast<uint16_t>(record.height * record.frameCount)
                                   : record.height;
  src.rows = std::min<int64_t>(src.rows, record.byteCount / (src.width * src.bpp));
  src.transparent = record.colorKey <= 255 ? static_cast<int>(record.colorKey) : 256;

  // Clip the source rectangle to the image; a negative origin cuts it.
  int64_t sx = sourceX, sy = sourceY, cw = sourceWidth, ch = sourceHeight;
  if (sx < 0) cw += sx, sx = 0;
  if (sy < 0) ch += sy, sy = 0;
  ch = std::min(ch, src.rows - sy);
  cw = std::min(cw, src.width - sx);
  if (cw <= 0 || ch <= 0) return BlitResult::Nothing;
  if (indexed && !record.palette) {
    if (g_errorSink) {
      g_errorSink("256color pic without rgbquad!");
    } else {
      WriteErrorLog("%s", "256color pic without rgbquad!");
    }
    return BlitResult::NoPalette;
  }

  const BlitRoutine routine = SelectBlitRoutine(record, params.flags, params.angle, alpha);
  if (!RoutineDraws(routine, alpha, key)) return BlitResult::Nothing;
  const Walk walk = WalkOf(routine);

  Geometry& g = plan.g;
  g = Geometry{};
  const BlitRect clip = (params.flags & OBJ_CLIP) ? GetBlitClipRect(params, surface)
                                                  : BlitRect{0, 0, surface.width, surface.height};
  if (clip.Empty()) return BlitResult::Nothing;
  g.dst = surface.pixels;
  g.dstStride = surface.width;

  // Resampling to the object's size, unless the clipped part already has it.
  const bool resample = (sourceWidth != params.width || sourceHeight != params.height) &&
                        !(cw == params.width && ch == params.height);
  if (resample && (params.width <= 0 || params.height <= 0)) return BlitResult::Nothing;
  g.w = resample ? params.width : cw;
  g.h = resample ? params.height : ch;

  const bool inverting =
      routine == BlitRoutine::InvertRotated || routine == BlitRoutine::InvertIndexedRotated;
  if (walk == Walk::Straight) {
    const BlitRect bounds = GetSpriteBounds(params);
    g.originX = bounds.left, g.originY = bounds.top;
  } else {
    if (inverting) {
      if (params.radius <= 0) params.radius = BlitRadius(params.width, params.height);
    } else {
      GetSpriteBounds(params);
    }
    g.originX = int64_t{params.centreX} - params.radius;
    g.originY = int64_t{params.centreY} - params.radius;
    g.radius = BlitRadius(ClampToInt32(g.w), ClampToInt32(g.h));
    RotationFactors(params.angle, walk == Walk::Smooth ? 65536 : 1024, g.c, g.s);
  }
  plan.rs = Resample{sx, sy, cw, ch, g.w, g.h, !indexed && (params.flags & OBJ_SMOOTH_SCALE) != 0, indexed};
  plan.walk = walk;
  plan.routine = routine;
  plan.clip = clip;
  plan.record = &record;
  plan.resample = resample;
  plan.indexed = indexed;
  plan.alpha = alpha;
  plan.key = key;
  return BlitResult::Drawn;
}

void DrawBlitPlan(BlitPlan& plan, const BlitRect* limits, size_t count) {
  // Each limit narrows the clip only: everything else holds for the whole draw.
  uint32_t lut[256];
  if (plan.indexed) BuildPalette(*plan.record, lut);
  Geometry& g = plan.g;  // each limit's clip and visible part are worked out in it
  g.rowColumns = nullptr;
  // Kept from draw to draw: a frame draws many rotated items in pieces, and
  // items of one size at one angle (wherever they stand) have the same
  // columns in every row.
  struct RowColumns {
    int64_t w = -1, h = -1, c = 0, s = 0, radius = 0;
    std::vector<int64_t> known;
  };
  thread_local RowColumns rowColumns;
  if (plan.walk == Walk::Rotated && g.radius > 0 && g.radius <= kMaxCachedRadius) {
    RowColumns& rc = rowColumns;
    if (rc.w != g.w || rc.h != g.h || rc.c != g.c || rc.s != g.s || rc.radius != g.radius) {
      rc.w = g.w, rc.h = g.h, rc.c = g.c, rc.s = g.s, rc.radius = g.radius;
      rc.known.assign(static_cast<size_t>(4 * g.radius), kRowUnknown);
    }
    g.rowColumns = rc.known.data();
  }
  const BlitRect& clip = plan.clip;
  for (size_t li = 0; li < count; ++li) {
    const BlitRect& limit = limits[li];
    g.clip = {std::max(clip.left, limit.left), std::max(clip.top, limit.top), std::min(clip.right, limit.right),
              std::min(clip.bottom, limit.bottom)};
    if (g.clip.Empty()) continue;
    DrawClipped(g, plan.walk, plan.routine, plan.src, plan.rs, plan.resample, plan.indexed, lut, plan.alpha,
                plan.key);
  }
}

bool CanBakeBlitPlan(const BlitPlan& plan) {
  // Zero alpha draws nothing straight but blends at zero turned; other
  // operators or keyed sources are not worth the bookkeeping.
  if (plan.indexed || plan.key != IMAGE_BLEND_KEY || !(plan.alpha > 0)) return false;
  if (plan.walk == Walk::Rotated) return plan.routine == BlitRoutine::AlphaRotated && !plan.resample;
  return plan.walk == Walk::Straight && plan.routine == BlitRoutine::Alpha && plan.resample;
}

void BakedSize(const BlitPlan& plan, int64_t& width, int64_t& height) {
  if (plan.walk == Walk::Rotated) {
    width = height = 2 * plan.g.radius;
  } else {
    width = plan.g.w, height = plan.g.h;
  }
}

void BakeBlitPlan(const BlitPlan& plan, uint32_t* out) {
  Geometry g = plan.g;
  int64_t width = 0, height = 0;
  BakedSize(plan, width, height);
  g.dst = out;
  g.dstStride = width;
  g.originX = g.originY = 0;
  g.rowColumns = nullptr;
  g.clip = {0, 0, ClampToInt32(width), ClampToInt32(height)};
  if (plan.walk == Walk::Rotated) {
    if (!ClipSquare(g)) return;
    const SourceView view{plan.src.pixels, plan.src.width, plan.rs.sx, plan.rs.sy};
    FetchDraw<Fetch32>{g, {view}, true}(OpRowCopy{});
  } else {
    if (!ClipStraight(g)) return;
    ScaledDraw{g, plan.src, MakeScaleMap(plan.rs)}(OpRowCopy{});
  }
}

void UseBakedPixels(BlitPlan& plan, const uint32_t* pixels) {
  int64_t width = 0, height = 0;
  BakedSize(plan, width, height);
  plan.src = Source{reinterpret_cast<const uint8_t*>(pixels), width, height, 4, 256};
  plan.rs = Resample{0, 0, width, height, width, height, false, false};
  plan.g.w = width, plan.g.h = height;
  plan.walk = Walk::Straight;
  plan.routine = BlitRoutine::Alpha;
  plan.resample = false;
}

BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key, const BlitRect* limits, size_t count) {
  // A limited draw still reports what the whole one would, even with no
  // limit or only empty ones.
  BlitPlan plan;
  const BlitResult result =
      PlanBlit(surface, params, record, sourceX, sourceY, sourceWidth, sourceHeight, alpha, key, plan);
  if (result == BlitResult::Drawn) DrawBlitPlan(plan, limits, count);
  return result;
}

namespace {

// One draw inside g.clip, its geometry set up.
void DrawClipped(Geometry& g, Walk walk, BlitRoutine routine, const Source& src, const Resample& rs,
                 bool resample, bool indexed, const uint32_t (&lut)[256], double alpha, uint32_t key) {
  const bool visible = walk == Walk::Straight ? ClipStraight(g) : ClipSquare(g);

  // The window of the source that the visible part reads.
  int64_t wx0 = 0, wy0 = 0, wx1 = g.w - 1, wy1 = g.h - 1;
  if (visible && walk == Walk::Straight) {
    wx0 = g.u0, wx1 = g.u1 - 1, wy0 = g.v0, wy1 = g.v1 - 1;
  } else if (visible) {
    int64_t minU = std::numeric_limits<int64_t>::max(), maxU = std::numeric_limits<int64_t>::min();
    int64_t minV = minU, maxV = maxU;
    for (int64_t i : {g.i0, g.i1}) {
      for (int64_t j : {g.j0, g.j1}) {
        const int64_t dx = i - g.radius, dy = j - g.radius;
        int64_t u, v;
        if (walk == Walk::Smooth) {
          u = ((g.w + 1) * 32768 + g.c * dx - g.s * dy) >> 16;
          v = ((g.h + 1) * 32768 + g.s * dx + g.c * dy) >> 16;
        } else {
          u = (g.w + 1) / 2 + ((g.c * dx - g.s * dy) >> 10);
          v = (g.h + 1) / 2 - ((-g.c * dy - g.s * dx) >> 10);
        }
        minU = std::min(minU, u), maxU = std::max(maxU, u);
        minV = std::min(minV, v), maxV = std::max(maxV, v);
      }
    }
    wx0 = std::max<int64_t>(0, minU - 1), wx1 = std::min(g.w - 1, maxU + 1);
    wy0 = std::max<int64_t>(0, minV - 1), wy1 = std::min(g.h - 1, maxV + 1);
  }
  // Nothing of it may land inside the clip; the draw still counts as made.
  if (!visible || wx0 > wx1 || wy0 > wy1) return;

  if (resample && !indexed && walk == Walk::Straight) {
    RunRoutine<false>(routine, ScaledDraw{g, src, MakeScaleMap(rs)}, alpha, key);
    return;
  }
  std::unique_ptr<uint32_t[]> buffer;
  SourceView view;
  if (resample) {
    const int64_t ww = wx1 - wx0 + 1, wh = wy1 - wy0 + 1;
    buffer = ResampleWindow(src, rs, wx0, wy0, ww, wh);
    view = {reinterpret_cast<const uint8_t*>(buffer.get()), ww, -wx0, -wy0};
  } else {
    view = {src.pixels, src.width, rs.sx, rs.sy};
  }

  const bool rotated = walk == Walk::Rotated;
  if (!indexed) {
    RunRoutine<false>(routine, FetchDraw<Fetch32>{g, {view}, rotated}, alpha, key);
  } else {
    if (src.bpp == 2) {
      RunRoutine<true>(routine, FetchDraw<FetchIndexed16>{g, {view, lut, src.transparent}, rotated}, alpha, key);
    } else {
      RunRoutine<true>(routine, FetchDraw<FetchIndexed8>{g, {view, lut, src.transparent}, rotated}, alpha, key);
    }
  }
}

}  // namespace

BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key, const BlitRect& limit) {
  return BlitImage(surface, params, record, sourceX, sourceY, sourceWidth, sourceHeight, alpha, key, &limit, 1);
}
