#include "engine/image_ref.h"

#include <algorithm>
#include <cmath>

namespace {

int BytesPerPixel(const ImageRecord& r) {
  if (!IsIndexedImage(r)) return 4;
  return (r.flags & IMAGE_ALPHA) ? 2 : 1;
}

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
  if (offset + bpp > int64_t{r->byteCount}) return -1;
  return offset;
}

int ImageRef::HitTestPixel(int x, int y) {
  const ImageRecord* r = info_.record;
  if (r == nullptr || x < 0 || y < 0 || x >= info_.width || y >= info_.height) return 0;
  const int64_t at = PixelOffset(x, y, info_.frame, true);
  if (at < 0) return 0;
  const uint8_t* p = r->pixels + at;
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

void ImageRef::AdvanceByTime(uint32_t elapsed, int startFrame) {
  const ImageRecord* r = info_.record;
  if (r == nullptr || r->frameCount <= 1 || !(r->flags & IMAGE_DURATIONS) || r->durations == nullptr) return;
  const uint32_t total = GetTotalDuration();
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

ViewRect* GetObjectBounds(ViewRect* out, const ObjectGeometry* g) {
  if (out == nullptr || g == nullptr) return out;
  if (g->angle == 0) {
    const int hw = (static_cast<int>(g->width) + 1) / 2;
    const int hh = (static_cast<int>(g->height) + 1) / 2;
    out->left = static_cast<int32_t>(g->x - hw);
    out->top = static_cast<int32_t>(g->y - hh);
    out->right = static_cast<int32_t>(out->left + g->width);
    out->bottom = static_cast<int32_t>(out->top + g->height);
  } else {
    const double r = (g->width > 0 && g->height > 0)
                         ? std::sqrt((g->width / 2) * (g->width / 2) + (g->height / 2) * (g->height / 2))
                         : 0.0;
    out->left = static_cast<int32_t>(g->x - r);
    out->top = static_cast<int32_t>(g->y - r);
    out->right = static_cast<int32_t>(g->x + r);
    out->bottom = static_cast<int32_t>(g->y + r);
  }
  return out;
}

ViewRect GetObjectBounds(const ObjectGeometry& g) {
  ViewRect r;
  GetObjectBounds(&r, &g);
  return r;
}

int IsSameGeometry(const ObjectGeometry* a, const ObjectGeometry* b) {
  if (a == nullptr || b == nullptr) return 0;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height &&
         a->angle == b->angle;
}

namespace {

int RoundAway(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

struct DPoint {
  double x, y;
};

int Orientation(const DPoint& a, const DPoint& b, const DPoint& c) {
  const double v = CrossProduct2(a.x, a.y, b.x, b.y, c.x, c.y);
  if (std::fabs(v) < 0.0000001) return 0;
  return v > 0 ? 1 : -1;
}

// p lies on the segment a-b (p is known to be collinear with it).
bool OnSegment(const DPoint& p, const DPoint& a, const DPoint& b) {
  const double d = DotProduct2(p.x, p.y, a.x, a.y, b.x, b.y);
  return d <= 0 || std::fabs(d) < 0.0000001;
}

bool SegmentsMeet(const DPoint& p1, const DPoint& p2, const DPoint& q1, const DPoint& q2) {
  const int o1 = Orientation(p1, p2, q1), o2 = Orientation(p1, p2, q2);
  const int o3 = Orientation(q1, q2, p1), o4 = Orientation(q1, q2, p2);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  if (o1 == 0 && OnSegment(q1, p1, p2)) return true;
  if (o2 == 0 && OnSegment(q2, p1, p2)) return true;
  if (o3 == 0 && OnSegment(p1, q1, q2)) return true;
  if (o4 == 0 && OnSegment(p2, q1, q2)) return true;
  return false;
}

}  // namespace

ViewPoint RotatePoint(int px, int py, int cx, int cy, double angle, bool forward) {
  if (angle == 0) return {px, py};
  const double r = angle * kEngineDegToRad;
  const double c = std::cos(r), s = std::sin(r);
  const double dx = px - cx, du = cy - py;
  const double a = forward ? c * dx - s * du : c * dx + s * du;
  const double b = forward ? c * du + s * dx : c * du - s * dx;
  return {cx + RoundAway(a), cy - RoundAway(b)};
}

double CrossProduct2(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}

double DotProduct2(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cx - ax) + (by - ay) * (cy - ay);
}

int RectHitsObject(const ViewRect* rect, const ObjectGeometry* g) {
  if (rect == nullptr || g == nullptr) return 0;
  const ViewRect b = GetObjectBounds(*g);
  if (g->angle == 0) {
    return std::max(rect->left, b.left) < std::min(rect->right, b.right) &&
           std::max(rect->top, b.top) < std::min(rect->bottom, b.bottom);
  }
  const int cx = static_cast<int>(g->x), cy = static_cast<int>(g->y);
  const int bc[4][2] = {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
  const int rc[4][2] = {{rect->left, rect->top}, {rect->left, rect->bottom},
                        {rect->right, rect->bottom}, {rect->right, rect->top}};
  DPoint p[4], q[4];
  for (int i = 0; i < 4; ++i) {
    const ViewPoint t = RotatePoint(bc[i][0], bc[i][1], cx, cy, g->angle, true);
    p[i] = {double(t.x), double(t.y)};
    q[i] = {double(rc[i][0]), double(rc[i][1])};
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (SegmentsMeet(p[i], p[(i + 1) % 4], q[j], q[(j + 1) % 4])) return 1;
  if (rect->Contains(cx, cy)) return 1;
  const ViewPoint c = RotatePoint((rect->left + rect->right + 1) / 2, (rect->top + rect->bottom + 1) / 2, cx, cy,
                                  g->angle, false);
  return b.Contains(c.x, c.y) ? 1 : 0;
}
