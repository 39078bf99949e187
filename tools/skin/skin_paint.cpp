/*
 * Paints anti-aliased shapes and text into a frame's canvas and packs finished pictures into
 * compressed containers. Each shape counts the sub-pixel samples inside its outline, turns the
 * count into coverage and hands it to Blend, which composites onto the pixels already there. Text
 * is drawn by the canvas itself, on the same surface, so later calls land on top of earlier ones.
 * EncodePicture works apart from Frame, on the pixels already gathered in a Picture.
 */
#include "tools/skin/skin_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/image_record.h"
#include "engine/pps_codec.h"

namespace skin {

namespace {

constexpr int kSamples = 4;  // per axis, for shape edges

// Swaps red and blue, since a COLORREF keeps red in the low byte: 0xF2D27A becomes 0x7AD2F2.
uint32_t ToColorref(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Distance-based coverage of a point inside a rounded rectangle.
bool InsideRound(double px, double py, double x0, double y0, double x1, double y1, double r) {
  if (px < x0 || px >= x1 || py < y0 || py >= y1) return false;
  // The nearest point of the rectangle shrunk by r: along the straight edges the distance is at
  // most r, so only the corners get cut. r must not exceed half the shorter side, because
  // std::clamp needs its low bound at or below the high one.
  const double cx = std::clamp(px, x0 + r, x1 - r);
  const double cy = std::clamp(py, y0 + r, y1 - r);
  const double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

// Each channel is interpolated and rounded by itself: Mix(0x0F4526, 0, 0.25) gives 0x0B341D. The
// top byte of the result is zero, so alpha has to be added by the caller.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

Frame::Frame(int w, int h, FontRender* renderer) : renderer_(renderer), w_(std::max(w, 1)), h_(std::max(h, 1)) {
  canvas_.Create(w_, h_, CanvasObject::kDefaultKey, renderer);
  canvas_.Clear();
}

// Source-over on pixels whose colour is not premultiplied by alpha. Points off the canvas are
// dropped, so shapes may overhang it.
void Frame::Blend(int x, int y, uint32_t rgb, double coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
  coverage = std::min(coverage, 1.0);
  uint32_t& p = Pixels()[static_cast<size_t>(y) * w_ + x];
  const double a = (p >> 24) / 255.0;
  const double outA = coverage + a * (1 - coverage);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double src = (rgb >> shift) & 0xFF, dst = (p >> shift) & 0xFF;
    // Dividing by the resulting alpha keeps edge colours undimmed: half coverage on a clear pixel
    // stores the full rgb with alpha 128, while on an opaque pixel it averages the two colours.
    const double c = outA > 0 ? (src * coverage + dst * a * (1 - coverage)) / outA : 0;
    out |= static_cast<uint32_t>(std::lround(c)) << shift;
  }
  p = (static_cast<uint32_t>(std::lround(outA * 255)) << 24) | out;
}

double Frame::RoundCoverage(int x, int y, double x0, double y0, double x1, double y1, double r) const {
  int in = 0;
  for (int sy = 0; sy < kSamples; ++sy)
    for (int sx = 0; sx < kSamples; ++sx)
      in += InsideRound(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, x0, y0, x1, y1, r);
  return in / double(kSamples * kSamples);
}

void Frame::RoundRect(double x0, double y0, double x1, double y1, double r, uint32_t top, uint32_t bottom) {
  // Limits the radius to half the shorter side, as InsideRound requires; a larger r gives a pill
  // shape.
  r = std::max(0.0, std::min(r, std::min(x1 - x0, y1 - y0) / 2));
  for (int y = std::max(0, int(std::floor(y0))); y < std::min(h_, int(std::ceil(y1))); ++y) {
    // The gradient is taken at the row's centre, so a plate 10 high runs from 0.05 to 0.95. A
    // height of 1 or less uses the top colour alone.
    const uint32_t c = Mix(top, bottom, y1 - y0 > 1 ? (y + 0.5 - y0) / (y1 - y0) : 0);
    for (int x = std::max(0, int(std::floor(x0))); x < std::min(w_, int(std::ceil(x1))); ++x)
      Blend(x, y, c, RoundCoverage(x, y, x0, y0, x1, y1, r));
  }
}

void Frame::RoundFrame(double x0, double y0, double x1, double y1, double r, uint32_t rgb) {
  for (int y = std::max(0, int(std::floor(y0))); y < std::min(h_, int(std::ceil(y1))); ++y)
    for (int x = std::max(0, int(std::floor(x0))); x < std::min(w_, int(std::ceil(x1))); ++x) {
      const double outer = RoundCoverage(x, y, x0, y0, x1, y1, r);
      // Radius and edges shrink together, so both corner arcs share a centre and the line keeps
      // its width round the bend. Inside the line the two coverages cancel and Blend leaves the
      // pixel untouched.
      const double inner = RoundCoverage(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0, r - 1));
      Blend(x, y, rgb, outer - inner);
    }
}

void Frame::Disc(double cx, double cy, double r, uint32_t inner, uint32_t outer) {
  for (int y = std::max(0, int(cy - r - 1)); y < std::min(h_, int(cy + r + 2)); ++y)
    for (int x = std::max(0, int(cx - r - 1)); x < std::min(w_, int(cx + r + 2)); ++x) {
      int in = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double dx = x + (sx + 0.5) / kSamples - cx, dy = y + (sy + 0.5) / kSamples - cy;
          in += dx * dx + dy * dy <= r * r;
        }
      // The gradient starts up and to the right of the centre, by 0.3 r each way, which makes the
      // disc look lit from there. The farthest rim point lies about 1.42 r away, so the mix
      // reaches roughly 0.89 of outer.
      const double d = std::hypot(x + 0.5 - cx - r * 0.3, y + 0.5 - cy + r * 0.3) / (r * 1.6);
      Blend(x, y, Mix(inner, outer, d), in / double(kSamples * kSamples));
    }
}

void Frame::Triangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t rgb) {
  const auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
    return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  };
  const int left = std::max(0, int(std::min({ax, bx, cx}))), right = std::min(w_ - 1, int(std::max({ax, bx, cx})));
  const int top = std::max(0, int(std::min({ay, by, cy}))), bottom = std::min(h_ - 1, int(std::max({ay, by, cy})));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      int in = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          // A sample is inside when it lies on the same side of all three edges; accepting either
          // sign lets callers list the corners in either direction.
          const double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy),
                       d3 = side(px, py, cx, cy, ax, ay);
          in += (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        }
      Blend(x, y, rgb, in / double(kSamples * kSamples));
    }
}

void Frame::Line(double x0, double y0, double x1, double y1, double width, uint32_t rgb) {
  const double len2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      int in = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          // Position of the nearest point on the segment, held to its ends, which gives round
          // caps. A zero-length line becomes a dot of diameter width.
          const double t = len2 > 0 ? std::clamp(((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / len2, 0.0, 1.0) : 0;
          in += std::hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0))) <= width / 2;
        }
      Blend(x, y, rgb, in / double(kSamples * kSamples));
    }
}

void Frame::Text(int cx, int cy, const char* text, int size, int weight, uint32_t rgb, int64_t shadow) {
  canvas_.SetFont(size, weight, "黑体");
  // The shadow goes first so the text covers it. Zero is a valid black shadow, so only a negative
  // value means none.
  if (shadow >= 0) {
    canvas_.SetTextColor(ToColorref(static_cast<uint32_t>(shadow)), 0.8);
    canvas_.DrawTextCentred(cx + 1, cy + 1, text);
  }
  canvas_.SetTextColor(ToColorref(rgb), 1.0);
  canvas_.DrawTextCentred(cx, cy, text);
}

// The record only points at the local byte and duration buffers, so both must live until the
// encoder returns. Dimensions and frame count are stored in 16 bits.
std::vector<uint8_t> EncodePicture(const Picture& p) {
  ImageRecord r;
  r.width = static_cast<uint16_t>(p.width);
  r.height = static_cast<uint16_t>(p.height);
  r.frameCount = static_cast<uint16_t>(p.frames);
  r.colorKey = IMAGE_BLEND_KEY;
  r.flags = IMAGE_ALPHA | IMAGE_TRANSPARENT;
  r.byteCount = static_cast<uint32_t>(p.pixels.size() * 4);
  // The codec reads the record's pixels as bytes: B, G, R, A in memory order.
  std::vector<uint8_t> bytes(r.byteCount);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint32_t v = p.pixels[i];
    // Shifts fix the byte order whatever the host's: 0xFFF2D27A is written as 7A D2 F2 FF.
    bytes[i * 4] = v & 0xFF;
    bytes[i * 4 + 1] = (v >> 8) & 0xFF;
    bytes[i * 4 + 2] = (v >> 16) & 0xFF;
    bytes[i * 4 + 3] = v >> 24;
  }
  r.pixels = bytes.data();
  std::vector<uint32_t> durations(p.frames, 100);
  if (p.frames > 1) {
    r.flags |= IMAGE_DURATIONS;
    r.durations = durations.data();
  }
  if (p.hotX != 0 || p.hotY != 0) {
    r.flags |= IMAGE_HOTSPOT;
    r.hotSpotX = static_cast<int16_t>(p.hotX);
    r.hotSpotY = static_cast<int16_t>(p.hotY);
  }
  uint32_t size = 0;
  uint8_t* data = EncodePpsImage(&r, nullptr, PPS_BEST, &size);
  // The encoder's buffer is copied and then freed here; a null result yields an empty vector,
  // which callers can take as failure.
  std::vector<uint8_t> out;
  if (data != nullptr) out.assign(data, data + size);
  std::free(data);
  return out;
}

}  // namespace skin
