/*
 * Draws one image record onto a 32-bit surface with the plainest arithmetic. ReferenceBlitImage
 * clips the source rectangle, picks one Kind from the pixel format, flags, angle and opacity, and
 * returns early where that Kind would write nothing. It then resamples into a temporary buffer if
 * the sizes differ, wraps the pixels in a View and walks the destination along one of three paths:
 * smooth rotation, nearest rotation or straight. All three hand their samples to the compose
 * lambda, the one place that writes surface pixels.
 */
#include "engine/support/blit_reference.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Channels are ints so that weighted sums do not wrap. The order b, g, r, a is the byte order of a
// pixel, and the brace initialisers rely on it.
struct Chan {
  int b, g, r, a;
};

Chan Unpack(uint32_t p) {
  return {static_cast<int>(p & 255), static_cast<int>((p >> 8) & 255),
          static_cast<int>((p >> 16) & 255), static_cast<int>(p >> 24)};
}

// Nothing is masked here: a channel outside 0 to 255 would spill into its neighbours.
uint32_t Pack(Chan c) {
  return static_cast<uint32_t>(c.b) | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.a) << 24;
}

// Source pixel (u, v): row baseY + v, column baseX + u of data.
struct View {
  const uint8_t* data;
  // Counted in pixels; Fetch multiplies by bpp last.
  long stride;
  long baseX, baseY;
  int bpp;
  bool indexed;
  const uint32_t* palette;  // 256 opaque colours
  int key;                  // transparent index, 256 none
};

struct Sample {
  Chan c;
  // Kept apart from alpha because a transparent palette index can still have an opaque colour.
  bool keyed;
};

Sample Fetch(const View& v, long u, long row) {
  const uint8_t* p = v.data + ((v.baseY + row) * v.stride + v.baseX + u) * v.bpp;
  if (!v.indexed) {
    return {{p[0], p[1], p[2], p[3]}, false};
  }
  Chan c = Unpack(v.palette[p[0]]);
  // Two-byte pixels hold the index first and then their own alpha, which replaces the palette's
  // 255.
  if (v.bpp == 2) c.a = p[1];
  return {c, p[0] == v.key};
}

// The weights add up to 255 but the shift divides by 256, so k = 255 turns a source of 255 into
// 254, and k = 0 turns a destination of 200 into 199.
int Mixc(int s, int d, int k) { return (s * k + d * (255 - k)) >> 8; }

// Half the diagonal, truncated: 8 x 6 gives 5. The rotated paths walk a square of twice this side,
// so an empty size walks no pixels.
int RotRadius(long w, long h) {
  if (w <= 0 || h <= 0) return 0;
  return static_cast<int>(std::sqrt((h / 2.0) * (h / 2.0) + (w / 2.0) * (w / 2.0)));
}

// Right angles are set exactly because the cast truncates: at 90 degrees with one = 1024 the
// general branch would give a sine of 1023.
void Factors(double angle, long one, long& c, long& s) {
  if (angle == 0) {
    c = one, s = 0;
  } else if (angle == 90) {
    c = 0, s = one;
  } else if (angle == 180) {
    c = -one, s = 0;
  } else if (angle == 270) {
    c = 0, s = -one;
  } else {
    c = static_cast<long>(std::cos(angle * (3.14159 / 180)) * one);
    s = static_cast<long>(std::sin(angle * (3.14159 / 180)) * one);
  }
}

// fx and fy are fractions in 256ths. The other weights are derived from the truncated w11, so the
// four still add up to 256 and a flat area keeps its colour; fx = fy = 128 gives 64 each.
uint32_t BilinearRef(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int fx, int fy) {
  const int w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
  const Chan a = Unpack(p00), b = Unpack(p10), c = Unpack(p01), d = Unpack(p11);
  auto m = [&](int Chan::*f) { return (w00 * (a.*f) + w10 * (b.*f) + w01 * (c.*f) + w11 * (d.*f)) >> 8; };
  return Pack({m(&Chan::b), m(&Chan::g), m(&Chan::r), m(&Chan::a)});
}

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum class Kind { Nothing, Alpha, AlphaMasked, AlphaRot, Opaque, OpaqueRot, RowCopy, IdxAlpha,
                  IdxAlphaMasked, IdxAlphaRot, Idx, IdxRot, Smooth, Invert };

}  // namespace

// Destination rows are taken to be surface.width pixels apart, with no padding. params is written
// as well as read: the rotated paths may fill in its radius, while the early returns leave it as
// it came.
BlitResult ReferenceBlitImage(const SurfaceInfo& surface, BlitParams& params,
                              const ImageRecord& record, int32_t sourceX, int32_t sourceY,
                              int32_t sourceWidth, int32_t sourceHeight, double g, uint32_t key) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return BlitResult::Nothing;
  if (!record.pixels || record.width == 0 || record.height == 0) return BlitResult::Nothing;
  const bool indexed = (record.flags & (IMAGE_PALETTE | IMAGE_COLOR_TABLE)) != 0;
  const bool perPixel = (record.flags & IMAGE_ALPHA) != 0;
  const int bpp = indexed ? (perPixel ? 2 : 1) : 4;
  // Stacked frames form one tall picture whose height is kept to 16 bits: 300 rows by 300 frames
  // is 90000, which wraps to 24464.
  long rows = record.frameCount > 1 ? static_cast<uint16_t>(record.height * record.frameCount)
                                    : record.height;
  // Limits the rows to those the buffer really holds, so a fetch cannot run past its end.
  rows = std::min<long>(rows, record.byteCount / (record.width * bpp));

  long sx = sourceX, sy = sourceY, cw = sourceWidth, ch = sourceHeight;
  // A negative start shortens the rectangle before it is moved to 0: sx = -3 with cw = 10 leaves 7
  // columns from column 0. The far edges are cut afterwards, against the corrected start.
  if (sx < 0) cw += sx, sx = 0;
  if (sy < 0) ch += sy, sy = 0;
  ch = std::min(ch, rows - sy);
  cw = std::min(cw, static_cast<long>(record.width) - sx);
  if (cw <= 0 || ch <= 0) return BlitResult::Nothing;
  // Tested after clipping, so an empty rectangle gives Nothing even when the palette is absent.
  if (indexed && !record.palette) return BlitResult::NoPalette;

  // The routine table.
  const bool rot = params.angle != 0;
  const bool smooth = rot && (params.flags & 0x20);
  const bool invert = (params.flags & 0x800) && (record.flags & IMAGE_TRANSPARENT);
  Kind kind;
  // The order of the tests sets the priority: inversion beats smoothing, which beats per-pixel
  // alpha. The form !(g >= 1) also sends NaN to Opaque, which then draws nothing.
  if (!indexed) {
    if (invert) kind = Kind::Invert;
    else if (smooth) kind = Kind::Smooth;
    else if (perPixel) kind = rot ? Kind::AlphaRot : (params.flags & 0x8) ? Kind::AlphaMasked : Kind::Alpha;
    else if (rot) kind = Kind::OpaqueRot;
    else if ((record.flags & IMAGE_TRANSPARENT) || !(g >= 1)) kind = Kind::Opaque;
    else kind = Kind::RowCopy;
  } else {
    if (invert) kind = Kind::Invert;
    else if (smooth) kind = Kind::Smooth;
    else if (perPixel) kind = rot ? Kind::IdxAlphaRot : (params.flags & 0x8) ? Kind::IdxAlphaMasked : Kind::IdxAlpha;
    else kind = rot ? Kind::IdxRot : Kind::Idx;
  }

  // Any other key is a matte colour that replaces the destination in the mix. Its red is in the
  // low byte, and its top byte is the alpha threshold T.
  const bool matte = key != 0xff00ff;
  const int mr = key & 0xff, mg = (key >> 8) & 0xff, mb = (key >> 16) & 0xff;
  const int T = static_cast<int>(key >> 24);
  // A negative opacity is neither zero, partial nor full, so the three flags do not cover every
  // value of g.
  const bool zero = !(g > 0) && !(g < 0);  // 0 and NaN
  const bool partial = g > 0 && g < 1;
  const bool full = g >= 1;
  // Truncated, not rounded: 0.5 gives 127. NaN fails g > 0 and becomes 0.
  const int v = !(g > 0) ? 0 : g >= 1 ? 255 : static_cast<int>(g * 255);

  // Draws nothing at all?
  switch (kind) {
    case Kind::Alpha: case Kind::AlphaMasked: case Kind::IdxAlpha: case Kind::IdxAlphaMasked:
      if (zero && !matte) return BlitResult::Nothing;
      break;
    case Kind::Opaque: case Kind::OpaqueRot: case Kind::Idx: case Kind::IdxRot:
      if (!full && !partial) return BlitResult::Nothing;
      break;
    case Kind::Invert:
      if (!indexed && zero) return BlitResult::Nothing;
      break;
    default:
      break;
  }

  BlitRect clip{0, 0, surface.width, surface.height};
  if (params.flags & 0x2) {
    // The clip edges are given in the space of params.x and params.y; adding the offset to the
    // centre moves them into surface pixels. Cutting them to the surface here is what keeps every
    // later write inside it.
    const long d = params.x - params.centreX, e = params.y - params.centreY;
    clip = {static_cast<int32_t>(std::max<long>(0, params.clipLeft + d)),
            static_cast<int32_t>(std::max<long>(0, params.clipTop + e)),
            static_cast<int32_t>(std::min<long>(surface.width, params.clipRight + d)),
            static_cast<int32_t>(std::min<long>(surface.height, params.clipBottom + e))};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return BlitResult::Nothing;
  }

  // Resampling to the object's size, the whole of it.
  const bool resample = (sourceWidth != params.width || sourceHeight != params.height) &&
                        !(cw == params.width && ch == params.height);
  if (resample && (params.width <= 0 || params.height <= 0)) return BlitResult::Nothing;
  // Without resampling the clipped source is drawn 1:1. A 10-column source cut to 7 for an object
  // 10 wide stays 7 columns when the heights agree too; it is not stretched.
  const long w = resample ? params.width : cw, h = resample ? params.height : ch;
  std::vector<uint8_t> buf;
  const uint8_t* pix = record.pixels;
  auto at = [&](long x, long y) { return pix + (y * record.width + x) * bpp; };
  if (resample) {
    buf.resize(static_cast<size_t>(w * h * bpp));
    for (long j = 0; j < h; ++j) {
      for (long i = 0; i < w; ++i) {
        uint8_t* out = &buf[static_cast<size_t>((j * w + i) * bpp)];
        if (indexed) {
          // Indices cannot be averaged, so indexed pictures always take the nearest pixel, along
          // with its alpha byte if it has one. Going from 4 to 8 columns the step is 512, and each
          // column appears twice.
          const long stepX = cw * 1024 / w, stepY = ch * 1024 / h;
          const long x = sx + std::min((i * stepX) >> 10, cw - 1);
          const long y = sy + std::min((j * stepY) >> 10, ch - 1);
          for (int b = 0; b < bpp; ++b) out[b] = at(x, y)[b];
        } else if (params.flags & 0x4000) {
          // 16.16 steps that put the last output pixel on the last source pixel: 4 columns to 7
          // gives 32768, half a pixel, and 6 steps reach column 3. A single column or row on
          // either side gives step 0 and avoids dividing by zero.
          const long stepX = cw >= 2 && w >= 2 ? ((cw << 16) - 65536) / (w - 1) : 0;
          const long stepY = ch >= 2 && h >= 2 ? ((ch << 16) - 65536) / (h - 1) : 0;
          const long X = i * stepX, Y = j * stepY;
          const long cx = std::min(std::max(0L, X >> 16), cw - 1);
          const long cy = std::min(std::max(0L, Y >> 16), ch - 1);
          const long px = (sx << 16) + X, py = (sy << 16) + Y;
          uint32_t p;
          // Only inner pixels are interpolated, so x + 1 and y + 1 stay within the source
          // rectangle; its border is copied.
          if (cx > 0 && cx < cw - 1 && cy > 0 && cy < ch - 1) {
            const long x = px >> 16, y = py >> 16;
            p = BilinearRef(Word(at(x, y)), Word(at(x + 1, y)), Word(at(x, y + 1)),
                            Word(at(x + 1, y + 1)), static_cast<int>((px >> 8) & 255),
                            static_cast<int>((py >> 8) & 255));
          } else {
            long x = px >> 16, y = py >> 16;
            bool out_of = false;
            if (x < 0) x = 0, out_of = true;
            if (x >= record.width) x = record.width - 1, out_of = true;
            if (y < 0) y = 0, out_of = true;
            if (y >= rows) y = rows - 1, out_of = true;
            p = Word(at(x, y));
            if (out_of) p &= 0xffffff;
          }
          for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(p >> (8 * b));
        } else {
          // The same end-to-end mapping in 1024ths, where the starting 512 rounds to the nearest
          // pixel: from 4 to 8 columns the step is 438, so i = 1 reads column 0 and i = 2 column
          // 1.
          const long stepX = cw >= 2 && w >= 2 ? (cw * 1024 - 1024) / (w - 1) : 0;
          const long stepY = ch >= 2 && h >= 2 ? (ch * 1024 - 1024) / (h - 1) : 0;
          const long x = sx + std::min((512 + i * stepX) >> 10, cw - 1);
          const long y = sy + std::min((512 + j * stepY) >> 10, ch - 1);
          for (int b = 0; b < 4; ++b) out[b] = at(x, y)[b];
        }
      }
    }
  }

  uint32_t palette[256];
  // Indices beyond the stored colours draw as opaque black.
  for (uint32_t& p : palette) p = 0xff000000u;
  if (indexed) {
    int count = record.paletteCount;
    // A colour table without IMAGE_PALETTE supplies at most 10 entries.
    if (!(record.flags & IMAGE_PALETTE)) count = std::min(count, 10);
    for (int i = 0; i < std::min(count, 256); ++i) {
      palette[i] = Pack({record.palette[i * 3 + 2], record.palette[i * 3 + 1], record.palette[i * 3], 255});
    }
  }
  // A resampled buffer already starts at the source rectangle, so its base is 0 and its stride is
  // w. A colorKey above 255 matches no index.
  View view{resample ? buf.data() : record.pixels, resample ? w : record.width,
            resample ? 0 : sx, resample ? 0 : sy, bpp, indexed, palette,
            record.colorKey <= 255 ? static_cast<int>(record.colorKey) : 256};

  auto inClip = [&](long x, long y) {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
  };
  auto dest = [&](long x, long y) -> uint32_t& { return surface.pixels[y * surface.width + x]; };

  // Composes one source pixel onto one destination pixel.
  auto compose = [&](uint32_t& dp, Sample s) {
    // The operations below change this copy only; a return before the final Pack leaves the
    // destination as it was.
    Chan d = Unpack(dp);
    const Chan c = s.c;
    const int a = c.a;
    auto blend = [&](int k) {
      // An empty destination has no colour worth mixing, so it takes the source colour whole with
      // k as its alpha.
      if (d.a != 0) {
        d = {Mixc(c.b, d.b, k), Mixc(c.g, d.g, k), Mixc(c.r, d.r, k), std::max(k, d.a)};
      } else {
        d = {c.b, c.g, c.r, k};
      }
    };
    auto matteOp = [&](int k) { d = {Mixc(c.b, mb, k), Mixc(c.g, mg, k), Mixc(c.r, mr, k), 255}; };
    auto mixOp = [&](int k) { d = {Mixc(c.b, d.b, k), Mixc(c.g, d.g, k), Mixc(c.r, d.r, k), 255}; };
    switch (kind) {
      case Kind::Alpha: case Kind::IdxAlpha: case Kind::AlphaRot: case Kind::IdxAlphaRot: {
        if (a == 0 || s.keyed) return;
        const bool rotated = kind == Kind::AlphaRot || kind == Kind::IdxAlphaRot;
        const bool scaled = partial || (rotated && g == 0);
        // Pixel alpha times opacity: a = 200 at 0.5 gives 200 * 127 >> 8 = 99.
        const int k = scaled ? (a * v) >> 8 : a;
        if (!matte) {
          blend(k);
        } else {
          // A pixel whose alpha equals the threshold is drawn from an indexed picture but not from
          // a 32-bit one.
          const bool drawn = indexed ? a >= T : a > T;
          if (!drawn) return;
          matteOp(k);
        }
        break;
      }
      case Kind::AlphaMasked: case Kind::IdxAlphaMasked: {
        // Masked drawing touches only destination pixels that are fully opaque, and leaves them
        // so.
        if (a == 0 || s.keyed || d.a != 255) return;
        const int k = partial ? (a * v) >> 8 : a;
        if (!matte) {
          mixOp(k);
        } else {
          const bool drawn = indexed ? a >= T : a > T;
          if (!drawn) return;
          matteOp(k);
        }
        break;
      }
      case Kind::Opaque: case Kind::OpaqueRot: case Kind::Idx: case Kind::IdxRot:
        if (a == 0 || s.keyed) return;
        if (full) {
          d = c;
        } else if (!matte) {
          mixOp(v);
        } else {
          if (!indexed && a <= T) return;
          matteOp(v);
        }
        break;
      case Kind::RowCopy:
        // No alpha test: fully transparent source pixels are copied too.
        d = c;
        break;
      case Kind::Invert:
        if (a == 0 || s.keyed) return;
        // The source serves only as a stencil; its colour is not used.
        d = {255 - d.b, 255 - d.g, 255 - d.r, 255};
        break;
      case Kind::Smooth: {
        const int k = (a * v) >> 8;
        if (d.a != 0) {
          // The resulting alpha comes from k alone, not from the old alpha: k = 99 gives 156.
          d = {Mixc(c.b, d.b, k), Mixc(c.g, d.g, k), Mixc(c.r, d.r, k), std::max(k, 255 - k)};
        } else {
          d = {c.b, c.g, c.r, k};
        }
        break;
      }
      case Kind::Nothing:
        return;
    }
    dp = Pack(d);
  };

  if (kind == Kind::Smooth) {
    GetSpriteBounds(params);
    const long X0 = params.centreX - params.radius, Y0 = params.centreY - params.radius;
    const long R = RotRadius(w, h);
    long c, s;
    Factors(params.angle, 65536, c, s);
    for (long j = 0; j < 2 * R; ++j) {
      for (long i = 0; i < 2 * R; ++i) {
        const long dx = i - R, dy = j - R;
        // Each destination pixel is mapped back into the source, which leaves no holes. The start
        // is half of w + 1 in 16.16, so w = 9 puts the square's centre at column 5.
        const long U = (w + 1) * 32768 + c * dx - s * dy;
        const long V = (h + 1) * 32768 + s * dx + c * dy;
        if (U < 0 || V < 0 || (U >> 16) >= w || (V >> 16) >= h || !inClip(X0 + i, Y0 + j)) continue;
        const long x = U >> 16, y = V >> 16;
        Sample smp;
        // The first and last columns and rows are taken unblended, so the neighbours at x + 1 and
        // y + 1 exist.
        if (U < 65536 || V < 65536 || x == w - 1 || y == h - 1) {
          smp = Fetch(view, x, y);
        } else {
          smp.c = Unpack(BilinearRef(Pack(Fetch(view, x, y).c), Pack(Fetch(view, x + 1, y).c),
                                     Pack(Fetch(view, x, y + 1).c), Pack(Fetch(view, x + 1, y + 1).c),
                                     static_cast<int>((U >> 8) & 255), static_cast<int>((V >> 8) & 255)));
        }
        smp.keyed = false;
        compose(dest(X0 + i, Y0 + j), smp);
      }
    }
    return BlitResult::Drawn;
  }

  // Inversion takes this path even at angle 0, where the mapping is a plain 1:1 copy.
  const bool nearestRot = rot || kind == Kind::Invert;
  if (nearestRot) {
    if (kind == Kind::Invert) {
      if (params.radius <= 0) params.radius = RotRadius(params.width, params.height);
    } else {
      GetSpriteBounds(params);
    }
    const long X0 = params.centreX - params.radius, Y0 = params.centreY - params.radius;
    const long R = RotRadius(w, h), F = (w + 1) / 2, G = (h + 1) / 2;
    long c, s;
    Factors(params.angle, 1024, c, s);
    for (long j = 0; j < 2 * R; ++j) {
      for (long i = 0; i < 2 * R; ++i) {
        const long dx = i - R, dy = j - R;
        // The shifts round towards minus infinity. t points upwards and is subtracted from G after
        // its shift, so folding it into one sum would round the rows the other way.
        const long u = F + ((c * dx - s * dy) >> 10);
        const long t = (-c * dy - s * dx) >> 10;
        if (u < 0 || u >= w || G - t < 0 || G - t >= h || !inClip(X0 + i, Y0 + j)) continue;
        compose(dest(X0 + i, Y0 + j), Fetch(view, u, G - t));
      }
    }
    return BlitResult::Drawn;
  }

  // Straight: clip the destination rectangle, then walk it.
  long x = params.centreX - (params.width + 1L) / 2, y = params.centreY - (params.height + 1L) / 2;
  long u0 = 0, v0 = 0, ww = w, hh = h;
  // What is cut off at the left or top also moves the source start: x = -3 with 8 columns leaves
  // 5, read from column 3. A picture wholly outside ends with no columns or rows, yet still
  // returns Drawn.
  if (x < clip.left) ww -= clip.left - x, u0 += clip.left - x, x = clip.left;
  if (x + ww > clip.right) ww = clip.right - x;
  if (y < clip.top) hh -= clip.top - y, v0 += clip.top - y, y = clip.top;
  if (y + hh > clip.bottom) hh = clip.bottom - y;
  for (long j = 0; j < hh; ++j) {
    for (long i = 0; i < ww; ++i) compose(dest(x + i, y + j), Fetch(view, u0 + i, v0 + j));
  }
  return BlitResult::Drawn;
}
