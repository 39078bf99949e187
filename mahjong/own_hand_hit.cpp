#include "mahjong/own_hand_hit.h"

namespace {

// The hand's bottom margin by the view height.
int HandMargin(int viewHeight) { return viewHeight < 768 ? 5 : viewHeight < 900 ? 7 : 9; }
// The gap between the drawn tile and the hand, and the lift of a hovered tile.
constexpr int kDrawnGap = 12, kLift = 10;

}  // namespace

PageRect OwnHandRect(const TableGeometry& g) {
  const int m = HandMargin(g.viewHeight);
  const int w = kFullHandSize * g.V(OwnTileWidth) + kDrawnGap;
  PageRect r;
  r.left = g.left + (g.Width() - w) / 2;
  r.right = r.left + w;
  r.bottom = g.bottom - m - 35;
  r.top = g.bottom - m - g.V(OwnHandDepth) - 45;
  return r;
}

int HitTestOwnRow(const OwnRowEdges& row, int dragged, int x, int y, int tileWidth, int handDepth) {
  int last = -1;
  for (int s = 0; s < kOwnRowSlots; ++s) {
    const OwnSlotEdge& e = row[static_cast<size_t>(s)];
    if (!e.used) continue;
    last = s;
    if (s == dragged) continue;
    if (x >= e.left && x < e.left + tileWidth && y >= 0 && y < handDepth + kLift) return s;
  }
  if (last < 0) return dragged;
  if (x < row[static_cast<size_t>(last)].left) return -1;
  const int first = row[0].used ? 0 : 1;
  if (row[static_cast<size_t>(first)].used && x >= row[static_cast<size_t>(first)].left + tileWidth) return first;
  return dragged;
}
