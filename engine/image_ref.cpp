/*
 * Answers questions about one frame of a shared ImageRecord, steps through its animation, and does
 * the pixel geometry of turned scene objects. Pixel queries go through PixelOffset, which finds
 * the byte position or gives -1, and then read it according to the record's format. Frame changes
 * are kept in the handle's own ImageInfo, while the changed flag lives in the record and is seen
 * by every handle on it. The geometry half turns an ObjectGeometry into blit parameters, from
 * which bounds and hit tests are taken.
 */
#include "engine/image_ref.h"

#include <algorithm>
#include <cmath>

namespace {

int BytesPerPixel(const ImageRecord& r) {
  if (!IsIndexedImage(r)) return 4;
  return (r.flags & IMAGE_ALPHA) ? 2 : 1;
}

// Brings n into 0..count-1 for negative n too: Mod(-1, 4) gives -1 % 4 = -1, then -1 + 4 = 3. The
// count must not be zero, so callers check frameCount first.
uint32_t Mod(int n, uint32_t count) {
  const int64_t c = count;
  return static_cast<uint32_t>(((int64_t{n} % c) + c) % c);
}

}  // namespace

int64_t ImageRef::PixelOffset(int x, int y, int frame, bool fromSource) const {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->pixels == nullptr || frame < 0) return -1;
  if (fromSource) {
    x += info_.sourceX;
    y += info_.sourceY;
  }
  const int64_t w = r->width, h = r->height;
  if (x < 0 || y < 0 || x >= w || y >= h) return -1;
  int64_t index;
  // Frames lie side by side, framesPerRow to a row. With 10 x 5 frames, 4 to a row, pixel (2, 1)
  // of frame 6 is in row 1 + 1 * 5 = 6 and column 2 + 2 * 10 = 22, so its index is 6 * 40 + 22 =
  // 262.
  if (r->framesPerRow > 1) {
    const int64_t n = r->framesPerRow;
    const int64_t row = y + (frame / n) * h;
    const int64_t col = x + (frame % n) * w;
    index = row * n * w + col;
  } else {
    index = x + (y + h * frame) * w;
  }
  const int64_t bpp = BytesPerPixel(*r);
  const int64_t offset = index * bpp;
  // The frame number is not compared with frameCount; a frame past the end of the buffer is caught
  // here instead.
  if (offset + bpp > int64_t{r->byteCount}) return -1;
  return offset;
}

int ImageRef::HitTestPixel(int x, int y) {
  const ImageRecord* r = info_.record;
  if (r == nullptr || x < 0 || y < 0 || x >= info_.width || y >= info_.height) return 0;
  const int64_t at = PixelOffset(x, y, info_.frame, true);
  if (at < 0) return 0;
  const uint8_t* p = r->pixels + at;
  // A 32-bit pixel is judged by alpha alone. That covers the colour key as well, because
  // ImageRecordFromDecoded writes alpha 0 into matching pixels when the picture has no real alpha.
  if (!IsIndexedImage(*r)) return p[3] != 0;
  if (!(r->flags & IMAGE_ALPHA)) return p[0] != r->colorKey;
  return p[0] != r->colorKey && p[1] != 0;
}

int ImageRef::IsCurrent() {
  return info_.record != nullptr && info_.serial == info_.record->serial;
}

void ImageRef::SetImageInfo(const ImageInfo* info) {
  if (info != nullptr) info_ = *info;
}

void ImageRef::MarkChanged() {
  if (info_.record != nullptr) info_.record->flags |= IMAGE_CHANGED;
}

void ImageRef::ClearChanged() {
  if (info_.record != nullptr) info_.record->flags &= ~static_cast<uint32_t>(IMAGE_CHANGED);
}

uint32_t ImageRef::GetImageColorKey() const {
  // This is the record's key; GetColorKey returns the handle's own, which SetColorKey can change
  // separately.
  return info_.record != nullptr ? info_.record->colorKey : IMAGE_BLEND_KEY;
}

ImageInfo* ImageRef::GetImageInfo(ImageInfo* out) const {
  if (out != nullptr) *out = info_;
  return out;
}

uint32_t ImageRef::GetFrameDuration(int frame) const {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->frameCount == 0 || !(r->flags & IMAGE_DURATIONS) || r->durations == nullptr) return 0;
  return r->durations[Mod(frame, r->frameCount)];
}

uint32_t ImageRef::GetTotalDuration() const {
  const ImageRecord* r = info_.record;
  if (r == nullptr || !(r->flags & IMAGE_DURATIONS) || r->durations == nullptr) return 0;
  uint32_t total = 0;
  for (int i = 0; i < r->frameCount; ++i) total += r->durations[i];
  return total;
}

int ImageRef::GetHotSpotX() const { return info_.record != nullptr ? info_.record->hotSpotX : 0; }
int ImageRef::GetHotSpotY() const { return info_.record != nullptr ? info_.record->hotSpotY : 0; }

uint32_t ImageRef::GetPixelColor(int x, int y) const {
  const int64_t at = PixelOffset(x, y, info_.frame, false);
  if (at < 0) return 0;
  const ImageRecord* r = info_.record;
  const uint8_t* p = r->pixels + at;
  // Pixels are stored blue, green, red, while the result has red in the low byte: bytes 0x10,
  // 0x20, 0x30 give 0x00102030.
  if (!IsIndexedImage(*r)) return uint32_t{p[2]} | (uint32_t{p[1]} << 8) | (uint32_t{p[0]} << 16);
  if (!(r->flags & IMAGE_PALETTE) || r->palette == nullptr || p[0] >= r->paletteCount) return 0;
  const uint8_t* e = r->palette + size_t{p[0]} * 3;  // red, green, blue
  return uint32_t{e[0]} | (uint32_t{e[1]} << 8) | (uint32_t{e[2]} << 16);
}

int ImageRef::GetPixelAlpha(int x, int y) const {
  const int64_t at = PixelOffset(x, y, info_.frame, false);
  if (at < 0) return 0;
  const ImageRecord* r = info_.record;
  const uint8_t* p = r->pixels + at;
  if (!IsIndexedImage(*r)) return p[3];
  if (r->flags & IMAGE_ALPHA) return p[1];
  return p[0] == r->colorKey ? 0 : 255;
}

int ImageRef::GetFrameCount() const { return info_.record != nullptr ? info_.record->frameCount : 0; }

ResourceKey* ImageRef::GetKey(ResourceKey* out) const {
  if (out != nullptr) *out = info_.key;
  return out;
}

void ImageRef::SetSize(int w, int h) {
  info_.width = w;
  info_.height = h;
}

uint32_t ImageRef::SetFrame(int n) {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->frameCount <= 1) return 0;
  const int frame = static_cast<int>(Mod(n, r->frameCount));
  // Setting the frame already shown does not mark the record as changed, but its duration is still
  // returned.
  if (frame != info_.frame) {
    info_.frame = frame;
    MarkChanged();
  }
  return GetFrameDuration(frame);
}

uint32_t ImageRef::NextFrame() {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->frameCount <= 1) return 0;
  info_.frame = static_cast<int>(Mod(info_.frame + 1, r->frameCount));
  return GetFrameDuration(info_.frame);
}

// Walks forward from startFrame, adding durations until the sum passes elapsed. With durations
// 100, 50 and 200, startFrame 1 and elapsed 400, the remainder is 400 % 350 = 50. Frame 1 ends at
// 50, which is not above 50, so frame 2, ending at 250, is chosen.
void ImageRef::AdvanceByTime(uint32_t elapsed, int startFrame) {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->frameCount <= 1 || !(r->flags & IMAGE_DURATIONS) || r->durations == nullptr) return;
  const uint32_t total = GetTotalDuration();
  // With a total of zero the division is skipped, the sum stays 0 and the loop ends with the frame
  // unchanged.
  if (total != 0) elapsed %= total;
  uint64_t sum = 0;
  for (int i = 0; i < r->frameCount; ++i) {
    const int index = static_cast<int>(Mod(startFrame + i, r->frameCount));
    sum += r->durations[index];
    if (elapsed < sum) {
      if (index != info_.frame) SetFrame(index);
      return;
    }
  }
}

// ---- geometry ----------------------------------------------------------------

BlitParams GetObjectBlitParams(const ObjectGeometry& g, int32_t offsetX, int32_t offsetY) {
  BlitParams p;
  p.angle = g.angle;
  p.x = FloorToPixel(g.x);
  p.y = FloorToPixel(g.y);
  const auto shifted = [](int32_t v, int32_t by) {
    // The sum is made in 64 bits and held to the int32_t range, so a far-off object stays at the
    // edge instead of wrapping to the other side.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
  };
  p.centreX = shifted(p.x, offsetX);
  p.centreY = shifted(p.y, offsetY);
  p.width = TruncateToPixel(g.width);
  p.height = TruncateToPixel(g.height);
  p.radius = BlitRadius(p.width, p.height);
  p.flags = g.flags;
  p.clipLeft = g.clip.left;
  p.clipTop = g.clip.top;
  p.clipRight = g.clip.right;
  p.clipBottom = g.clip.bottom;
  return p;
}

ViewRect* GetObjectBounds(ViewRect* out, const ObjectGeometry* g) {
  if (out == nullptr || g == nullptr) return out;
  const BlitRect b = GetBlitBounds(GetObjectBlitParams(*g));
  *out = ViewRect{b.left, b.top, b.right, b.bottom};
  return out;
}

ViewRect GetObjectBounds(const ObjectGeometry& g) {
  ViewRect r;
  GetObjectBounds(&r, &g);
  return r;
}

// Flags and clip rectangle are not compared, so objects that differ in those alone count as the
// same.
int IsSameGeometry(const ObjectGeometry* a, const ObjectGeometry* b) {
  if (a == nullptr || b == nullptr) return 0;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height &&
         a->angle == b->angle;
}

namespace {

// The cast drops the fraction, so half is added away from zero first: 2.5 gives 3 and -2.5 gives
// -3.
int RoundAway(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

}  // namespace

// Screen y grows downwards, so the height du is taken as cy - py and turned back at the end.
// Turning (10, 0) about (0, 0) by 90 degrees forward gives a = 0 and b = 10, hence (0, -10),
// straight up on the screen.
ViewPoint RotatePoint(int px, int py, int cx, int cy, double angle, bool forward) {
  if (angle == 0) return {px, py};
  const double r = angle * kEngineDegToRad;
  const double c = std::cos(r), s = std::sin(r);
  const double dx = px - cx, du = cy - py;
  const double a = forward ? c * dx - s * du : c * dx + s * du;
  const double b = forward ? c * du + s * dx : c * du - s * dx;
  return {cx + RoundAway(a), cy - RoundAway(b)};
}

// Twice the signed area of the triangle a, b, c: the sign tells on which side of the line a-b the
// point c lies, and 0 means all three are in line.
double CrossProduct2(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}

// Taken between the vectors from a to b and from a to c; it is 0 at a right angle and negative
// when the angle at a is wider.
double DotProduct2(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cx - ax) + (by - ay) * (cy - ay);
}

int RectHitsObject(const ViewRect* rect, const ObjectGeometry* g) {
  if (rect == nullptr || g == nullptr) return 0;
  const BlitParams p = GetObjectBlitParams(*g);
  const BlitRect b = GetBlitBounds(p);
  // Strict comparisons: rectangles that merely share an edge do not overlap, and an empty one
  // overlaps nothing.
  const bool overlap = std::max(rect->left, b.left) < std::min(rect->right, b.right) &&
                       std::max(rect->top, b.top) < std::min(rect->bottom, b.bottom);
  if (!overlap || g->angle == 0) return overlap ? 1 : 0;
  // A turned object's pixels lie in a disc about its centre pixel: its half
  // diagonal, plus the blitter's rounding (a pixel and a half at the edges,
  // a bilinear fringe, and the fixed-point sine over the radius) with room
  // to spare. Any pixel of the rectangle inside the disc may be drawn.
  const double hw = p.width / 2.0 + 3, hh = p.height / 2.0 + 3;
  const double reach = std::sqrt(hw * hw + hh * hh) + p.radius / 256.0 + 1;
  // Finds the pixel of the rectangle nearest the centre. Right and bottom are exclusive, hence the
  // - 1. The overlap test above has shown the rectangle to be at least one pixel wide and high, so
  // the clamp limits are in order.
  const double nx = std::clamp<double>(p.centreX, rect->left, rect->right - 1.0);
  const double ny = std::clamp<double>(p.centreY, rect->top, rect->bottom - 1.0);
  const double ex = nx - p.centreX, ey = ny - p.centreY;
  return ex * ex + ey * ey <= reach * reach ? 1 : 0;
}
