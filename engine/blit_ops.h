// Internal to the blitter: the per-pixel composing operators, the source
// fetchers and the bilinear mix. Each operator is a small value type whose
// call is inlined into the walker that runs it, so a draw picks its operator
// once and the inner loop only composes.
#pragma once

#include <cstdint>
#include <cstring>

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

inline void Blend(uint32_t& d, uint32_t s, uint32_t k) {
  const uint32_t da = AlphaOf(d);
  if (da != 0) {
    d = Lerp(s, d, k) | ((k > da ? k : da) << 24);
  } else {
    d = (s & 0x00ffffffu) | (k << 24);
  }
}

inline void Smooth(uint32_t& d, uint32_t s, uint32_t k) {
  if (AlphaOf(d) != 0) {
    const uint32_t ik = 255 - k;
    d = Lerp(s, d, k) | ((k > ik ? k : ik) << 24);
  } else {
    d = (s & 0x00ffffffu) | (k << 24);
  }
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
    if (a == 0 || s.keyed) return;
    Blend(d, s.argb, Weight<Scaled>(a, st.v));
  }
};

// Per-pixel alpha against the matte colour; indexed images draw a == T too.
template <bool Scaled, bool AtThreshold>
struct OpMatte {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    if (a == 0 || s.keyed) return;
    if (AtThreshold ? a < st.t : a <= st.t) return;
    d = Lerp(s.argb, st.matte, Weight<Scaled>(a, st.v)) | 0xff000000u;
  }
};

// Only onto opaque destination pixels; their alpha stays.
template <bool Scaled>
struct OpMaskBlend {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    if (a == 0 || s.keyed || AlphaOf(d) != 255) return;
    d = Lerp(s.argb, d, Weight<Scaled>(a, st.v)) | 0xff000000u;
  }
};

template <bool Scaled, bool AtThreshold>
struct OpMaskMatte {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    if (a == 0 || s.keyed || AlphaOf(d) != 255) return;
    if (AtThreshold ? a < st.t : a <= st.t) return;
    d = Lerp(s.argb, st.matte, Weight<Scaled>(a, st.v)) | 0xff000000u;
  }
};

// Images without per-pixel alpha at full object alpha: the pixel whole.
struct OpCopy {
  void operator()(uint32_t& d, Px s) const {
    if (AlphaOf(s.argb) == 0 || s.keyed) return;
    d = s.argb;
  }
};

// Without per-pixel alpha at partial object alpha: Mix(v).
struct OpMix {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    if (AlphaOf(s.argb) == 0 || s.keyed) return;
    d = Lerp(s.argb, d, st.v) | 0xff000000u;
  }
};

// Without per-pixel alpha at partial object alpha against the matte colour;
// 32-bit images test the threshold, indexed ones do not.
template <bool Threshold>
struct OpMatteMix {
  OpState st;
  void operator()(uint32_t& d, Px s) const {
    const uint32_t a = AlphaOf(s.argb);
    if (a == 0 || s.keyed) return;
    if (Threshold && a <= st.t) return;
    d = Lerp(s.argb, st.matte, st.v) | 0xff000000u;
  }
};

struct OpInvert {
  void operator()(uint32_t& d, Px s) const {
    if (AlphaOf(s.argb) == 0 || s.keyed) return;
    d = ~d | 0xff000000u;
  }
};

}  // namespace blit_detail
