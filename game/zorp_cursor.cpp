#include "game/zorp_cursor.h"

#include <functional>

namespace {

constexpr uint32_t kFill = 0xFFF4ECD2;     // the ivory of the tiles' faces
constexpr uint32_t kOutline = 0xFF2E1A0C;  // dark lacquer
constexpr uint32_t kAccent = 0xFFC8322A;   // the red of the dragon tile

using Shape = std::function<bool(int x, int y)>;

// A point inside the polygon (even-odd rule, pixel centres).
bool InPolygon(const int (*pts)[2], int n, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The shape filled, with a one-pixel outline round it.
std::vector<uint32_t> Draw(const Shape& inside, const Shape& accent) {
  const int n = CZorpCursor::kCursorSize;
  std::vector<uint32_t> px(static_cast<size_t>(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      uint32_t& p = px[static_cast<size_t>(y) * n + x];
      if (inside(x, y)) {
        p = accent(x, y) ? kAccent : kFill;
        continue;
      }
      for (int dy = -1; dy <= 1 && !p; ++dy)
        for (int dx = -1; dx <= 1 && !p; ++dx)
          if (inside(x + dx, y + dy)) p = kOutline;
    }
  return px;
}

bool Arrow(int x, int y) {
  static const int pts[][2] = {{1, 1}, {1, 19}, {6, 15}, {9, 22}, {12, 21}, {9, 14}, {15, 14}};
  return InPolygon(pts, 7, x, y);
}

// A hand with the forefinger raised: finger, palm with three folded
// fingers, and the thumb on its left.
bool Hand(int x, int y) {
  const auto box = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  return box(7, 1, 11, 13) || box(10, 9, 13, 14) || box(13, 10, 16, 15) || box(16, 11, 19, 16) ||
         box(7, 13, 19, 23) || box(3, 14, 7, 19) || box(5, 18, 8, 22) || box(9, 23, 18, 26);
}

}  // namespace

std::vector<uint32_t> CZorpCursor::ResourcePixels(int resource, int* hotX, int* hotY) {
  if (resource == kArrowResource) {
    if (hotX) *hotX = 1;
    if (hotY) *hotY = 1;
    // A red band across the arrow's tail marks the table's own pointer.
    return Draw(Arrow, [](int x, int y) { return y >= 11 && y <= 12 && x >= 2; });
  }
  if (resource == kHandResource) {
    if (hotX) *hotX = 9;
    if (hotY) *hotY = 1;
    return Draw(Hand, [](int x, int y) { return y >= 23 && y < 26 && x >= 9 && x < 18; });
  }
  return {};
}

std::intptr_t CZorpCursor::AddFromResource(int resource, int id) {
  int hx = 0, hy = 0;
  const std::vector<uint32_t> px = ResourcePixels(resource, &hx, &hy);
  if (px.empty()) return 0;
  return AddFromPixels(px.data(), kCursorSize, kCursorSize, hx, hy, id);
}

int CZorpCursor::UseResource(int resource) {
  if (resource == kArrowResource) return Use(kArrowId);
  if (resource == kHandResource) return Use(kHandId);
  return 0;
}
