// Internal to the blitter: the per-pixel composing operators, the source
// fetchers and the bilinear mix. Each operator is a small value type whose
// call is inlined into the walker that runs it, so a draw picks its operator
// once and the inner loop only composes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ZORP_BLIT_SSE2 1
#endif
// Eight pixels at a time on processors that have AVX2, chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORP_BLIT_AVX2 1
#define ZORP_AVX2 __attribute__((target("avx2")))
#endif

namespace blit_detail {

inline uint32_t AlphaOf(uint32_t p) { return p >> 24; }

// Per colour channel (S.c * k + D.c * (255 - k)) >> 8 for blue, green and red;
// red and blue share one multiply (each lane stays below 65536).
inline uint32_t Lerp(uint32_t s, uint32_t d, uint32_t k) {
  const uint32_t ik = 255 - k;
  const uint32_t rb = (((s & 0x00ff00ffu) * k + (d & 0x00ff00ffu) * ik) >> 8) & 0x00ff00ffu;
  const uint32_t g = (((s & 0x0000ff00u) * k + (d & 0x0000ff00u) * ik) >> 8) & 0x0000ff00u;
  return rb | g;
}

// Written as selects rather than branches so that row loops vectorise.
inline uint32_t Blended(uint32_t d, uint32_t s, uint32_t k) {
  const uint32_t da = AlphaOf(d);
  const uint32_t mixed = Lerp(s, d, k) | ((k > da ? k : da) << 24);
  const uint32_t onto = (s & 0x00ffffffu) | (k << 24);
  return da != 0 ? mixed : onto;
}

inline void Blend(uint32_t& d, uint32_t s, uint32_t k) { d = Blended(d, s, k); }

inline void Smooth(uint32_t& d, uint32_t s, uint32_t k) {
  const uint32_t ik = 255 - k;
  const uint32_t mixed = Lerp(s, d, k) | ((k > ik ? k : ik) << 24);
  const uint32_t onto = (s & 0x00ffffffu) | (k << 24);
  d = AlphaOf(d) != 0 ? mixed : onto;
}

// Two channels per multiply: alpha with green, red with blue. The weights sum
// to 256, so no lane carries into the next.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  const uint32_t w11 = (fx * fy) >> 8;
  const uint32_t w10 = fx - w11;
  const uint32_t w01 = fy - w11;
  const uint32_t w00 = 256 - fx - fy + w11;
  const uint32_t ag = w00 * ((p00 >> 8) & 0x00ff00ffu) + w10 * ((p10 >> 8) & 0x00ff00ffu) +
                      w01 * ((p01 >> 8) & 0x00ff00ffu) + w11 * ((p11 >> 8) & 0x00ff00ffu);
  const uint32_t rb = w00 * (p00 & 0x00ff00ffu) + w10 * (p10 & 0x00ff00ffu) +
                      w01 * (p01 & 0x00ff00ffu) + w11 * (p11 & 0x00ff00ffu);
  return (ag & 0xff00ff00u) | ((rb >> 8) & 0x00ff00ffu);
}

// A source pixel as the operators see it: 0xAARRGGBB, and whether it is the
// transparent palette index.
struct Px {
  uint32_t argb;
  bool keyed;
};

// A source of `Bpp`-byte pixels; pixel (u, v) of the drawn rectangle is at
// row baseY + v, column baseX + u of a buffer with rows of `stride` pixels.
struct SourceView {
  const uint8_t* data = nullptr;
  int64_t stride = 0;
  int64_t baseX = 0;
  int64_t baseY = 0;
};

struct Fetch32 {
  static constexpr int kBpp = 4;
  SourceView view;
  const uint8_t* Row(int64_t v) const { return view.data + (view.baseY + v) * view.stride * 4; }
  uint32_t Argb(const uint8_t* row, int64_t u) const {
    uint32_t p;
    std::memcpy(&p, row + (view.baseX + u) * 4, 4);
    return p;
  }
  Px At(const uint8_t* row, int64_t u) const { return {Argb(row, u), false}; }
};

// One byte per pixel: a palette index; the palette table holds opaque colours.
struct FetchIndexed8 {
  static constexpr int kBpp = 1;
  SourceView view;
  const uint32_t* lut = nullptr;
  int key = 256;
  const uint8_t* Row(int64_t v) const { return view.data + (view.baseY + v) * view.stride; }
  uint32_t Argb(const uint8_t* row, int64_t u) const { return lut[row[view.baseX + u]]; }
  Px At(const uint8_t* row, int64_t u) const {
    const uint8_t i = row[view.baseX + u];
    return {lut[i], i == key};
  }
};

// Two bytes per pixel: palette index, then alpha.
struct FetchIndexed16 {
  static constexpr int kBpp = 2;
  SourceView view;
  const uint32_t* lut = nullptr;
  int key = 256;
  const uint8_t* Row(int64_t v) const { return view.data + (view.baseY + v) * view.stride * 2; }
  uint32_t Argb(const uint8_t* row, int64_t u) const {
    const uint8_t* p = row + (view.baseX + u) * 2;
    return (lut[p[0]] & 0x00ffffffu) | (uint32_t{p[1]} << 24);
  }
  Px At(const uint8_t* row, int64_t u) const {
    const uint8_t* p = row + (view.baseX + u) * 2;
    return {(lut[p[0]] & 0x00ffffffu) | (uint32_t{p[1]} << 24), p[0] == key};
  }
};

#if ZORP_BLIT_SSE2
// Four pixels at a time, the same integer operators as the scalar forms above.
namespace simd {

inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xff000000u)); }

// Lerp of the colour bytes of four pixels with per-pixel weights k (0..255 in
// each 32-bit lane); the alpha bytes of the result are meaningless. Two
// channels to a 32-bit lane as in the scalar form: each sum S.c k + D.c (255 -
// k) stays below 65536, so the 16-bit halves never carry.
inline __m128i Lerp4(__m128i s, __m128i d, __m128i k) {
  const __m128i m = _mm_set1_epi32(0x00ff00ff);
  const __m128i k2 = _mm_or_si128(k, _mm_slli_epi32(k, 16));  // k in both halves
  const __m128i ik2 = _mm_sub_epi16(m, k2);                    // 255 - k
  const __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, m), k2),
                                   _mm_mullo_epi16(_mm_and_si128(d, m), ik2));
  const __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), k2),
                                   _mm_mullo_epi16(_mm_srli_epi16(d, 8), ik2));
  return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_andnot_si128(m, ag));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Blend(k) of four pixels.
inline __m128i Blended4(__m128i d, __m128i s, __m128i k) {
  const __m128i am = AlphaMask();
  const __m128i da = _mm_and_si128(d, am);
  const __m128i ka = _mm_slli_epi32(k, 24);
  const __m128i mixed = _mm_or_si128(_mm_andnot_si128(am, Lerp4(s, d, k)), _mm_max_epu8(ka, da));
  const __m128i onto = _mm_or_si128(_mm_andnot_si128(am, s), ka);
  return Select(_mm_cmpeq_epi32(da, _mm_setzero_si128()), onto, mixed);
}

inline __m128i Weight4(__m128i a, uint32_t v, bool scaled) {
  if (!scaled) return a;
  return _mm_srli_epi32(_mm_mullo_epi16(a, _mm_set1_epi32(static_cast<int>(v))), 8);
}

}  // namespace simd
#endif

#if ZORP_BLIT_AVX2
namespace simd8 {

ZORP_AVX2 inline __m256i AlphaMask() { return _mm256_set1_epi32(static_cast<int>(0xff000000u)); }

// As simd::Lerp4.
ZORP_AVX2 inline __m256i Lerp8(__m256i s, __m256i d, __m256i k) {
  const __m256i m = _mm256_set1_epi32(0x00ff00ff);
  const __m256i k2 = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
  const __m256i ik2 = _mm256_sub_epi16(m, k2);
  const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, m), k2),
                                      _mm256_mullo_epi16(_mm256_and_si256(d, m), ik2));
  const __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), k2),
                                      _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ik2));
  return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(m, ag));
}

ZORP_AVX2 inline __m256i Blended8(__m256i d, __m256i s, __m256i k) {
  const __m256i am = AlphaMask();
  const __m256i da = _mm256_and_si256(d, am);
  const __m256i ka = _mm256_slli_epi32(k, 24);
  const __m256i mixed = _mm256_or_si256(_mm256_andnot_si256(am, Lerp8(s, d, k)), _mm256_max_epu8(ka, da));
  const __m256i onto = _mm256_or_si256(_mm256_andnot_si256(am, s), ka);
  return _mm256_blendv_epi8(mixed, onto, _mm256_cmpeq_epi32(da, _mm256_setzero_si256()));
}

ZORP_AVX2 inline __m256i ClearMask(__m256i s) {
  return _mm256_cmpeq_epi32(_mm256_and_si256(s, AlphaMask()), _mm256_setzero_si256());
}

}  // namespace simd8
#endif

// Settings shared by the operators of one draw.
struct OpState {
  uint32_t v = 0;       // object alpha as a byte
  uint32_t t = 0;       // matte threshold
  uint32_t matte = 0;   // matte colour as 0x00RRGGBB
};

template <bool Scaled>
inline uint32_t Weight(uint32_t a, uint32_t v) {
  if constexpr (Scaled) {
    return (a * v) >> 8;
  } else {
    (void)v;
    return a;
  }
}

// Per-pixel alpha: Blend(k).
template <bool Scaled>
struct OpBlend {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    const uint32_t out = Blended(d, s.argb, Weight<Scaled>(a, st.v));
    d = (a == 0 || s.keyed) ? d : out;
  }
#if ZORP_BLIT_SSE2
  __m128i Four(__m128i d, __m128i s) const {
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i out = simd::Blended4(d, s, simd::Weight4(a, st.v, Scaled));
    return simd::Select(_mm_cmpeq_epi32(a, _mm_setzero_si128()), d, out);
  }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 __m256i Eight(__m256i d, __m256i s) const {
    __m256i k = _mm256_srli_epi32(s, 24);
    if constexpr (Scaled) {
      k = _mm256_srli_epi32(_mm256_mullo_epi16(k, _mm256_set1_epi32(static_cast<int>(st.v))), 8);
    }
    const __m256i out = simd8::Blended8(d, s, k);
    return _mm256_blendv_epi8(out, d, simd8::ClearMask(s));
  }
#endif
  // Eight or four opaque source pixels at full alpha: Blend(255) takes each
  // colour byte one step down (S x 255 >> 8) onto a destination pixel that has
  // alpha, and the pixel unchanged onto one that has none.
#if ZORP_BLIT_SSE2
  __m128i OpaqueFour(__m128i d, __m128i s) const
    requires(!Scaled)
  {
    const __m128i down = _mm_subs_epu8(s, _mm_set1_epi32(0x00010101));
    const __m128i bare = _mm_cmpeq_epi32(_mm_and_si128(d, simd::AlphaMask()), _mm_setzero_si128());
    return simd::Select(bare, s, down);
  }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 __m256i OpaqueEight(__m256i d, __m256i s) const
    requires(!Scaled)
  {
    const __m256i down = _mm256_subs_epu8(s, _mm256_set1_epi32(0x00010101));
    return _mm256_blendv_epi8(down, s, simd8::ClearMask(d));
  }
#endif
};

// Per-pixel alpha against the matte colour; indexed images draw a == T too.
template <bool Scaled, bool AtThreshold>
struct OpMatte {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    const bool below = AtThreshold ? a < st.t : a <= st.t;
    const uint32_t out = Lerp(s.argb, st.matte, Weight<Scaled>(a, st.v)) | 0xff000000u;
    d = (a == 0 || s.keyed || below) ? d : out;
  }
};

// Only onto opaque destination pixels; their alpha stays.
template <bool Scaled>
struct OpMaskBlend {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    const uint32_t out = Lerp(s.argb, d, Weight<Scaled>(a, st.v)) | 0xff000000u;
    d = (a == 0 || s.keyed || AlphaOf(d) != 255) ? d : out;
  }
};

template <bool Scaled, bool AtThreshold>
struct OpMaskMatte {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    const bool below = AtThreshold ? a < st.t : a <= st.t;
    const uint32_t out = Lerp(s.argb, st.matte, Weight<Scaled>(a, st.v)) | 0xff000000u;
    d = (a == 0 || s.keyed || AlphaOf(d) != 255 || below) ? d : out;
  }
};

// Images without per-pixel alpha at full object alpha: the pixel whole.
struct OpCopy {
  void operator()(uint32_t& d, Px s) const { d = (AlphaOf(s.argb) == 0 || s.keyed) ? d : s.argb; }
#if ZORP_BLIT_SSE2
  __m128i Four(__m128i d, __m128i s) const {
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(s, simd::AlphaMask()), _mm_setzero_si128());
    return simd::Select(clear, d, s);
  }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 __m256i Eight(__m256i d, __m256i s) const {
    return _mm256_blendv_epi8(s, d, simd8::ClearMask(s));
  }
#endif
  // Opaque source pixels replace the destination whole.
  static constexpr bool kOpaqueStores = true;
};

// The straight row copy of a resampled image: every pixel whole, clear ones too.
struct OpRowCopy {
  static constexpr bool kKeepsClear = false;
  void operator()(uint32_t& d, Px s) const { d = s.argb; }
#if ZORP_BLIT_SSE2
  __m128i Four(__m128i, __m128i s) const { return s; }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 __m256i Eight(__m256i, __m256i s) const { return s; }
#endif
  static constexpr bool kOpaqueStores = true;
};

// Without per-pixel alpha at partial object alpha: Mix(v).
struct OpMix {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t out = Lerp(s.argb, d, st.v) | 0xff000000u;
    d = (AlphaOf(s.argb) == 0 || s.keyed) ? d : out;
  }
#if ZORP_BLIT_SSE2
  __m128i Four(__m128i d, __m128i s) const {
    const __m128i out = _mm_or_si128(simd::Lerp4(s, d, _mm_set1_epi32(static_cast<int>(st.v))),
                                     simd::AlphaMask());
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(s, simd::AlphaMask()), _mm_setzero_si128());
    return simd::Select(clear, d, out);
  }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 __m256i Eight(__m256i d, __m256i s) const {
    const __m256i out = _mm256_or_si256(simd8::Lerp8(s, d, _mm256_set1_epi32(static_cast<int>(st.v))),
                                        simd8::AlphaMask());
    return _mm256_blendv_epi8(out, d, simd8::ClearMask(s));
  }
#endif
};

// Without per-pixel alpha at partial object alpha against the matte colour;
// 32-bit images test the threshold, indexed ones do not.
template <bool Threshold>
struct OpMatteMix {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    const uint32_t out = Lerp(s.argb, st.matte, st.v) | 0xff000000u;
    d = (a == 0 || s.keyed || (Threshold && a <= st.t)) ? d : out;
  }
};

struct OpInvert {
  void operator()(uint32_t& d, Px s) const {
    d = (AlphaOf(s.argb) == 0 || s.keyed) ? d : (~d | 0xff000000u);
  }
};

}  // namespace blit_detail
