// Where a dragged own tile lands: the row runs from right to left, slot 0
// (the drawn tile, 12 pixels apart) or slot 1 is the rightmost tile.
#include <gtest/gtest.h>

#include "mahjong/own_hand_hit.h"

namespace {

// Checks which slot a point on the own row belongs to while a tile is dragged, and where the
// rectangle of the whole hand lies. Row lays out 50-pixel tiles by their left edges, and each case
// names the dragged slot, a point and the slot expected back.
constexpr int kW = 50, kDepth = 70;

// 13 hand tiles and, with drawn, the drawn tile in slot 0 at the right.
OwnRowEdges Row(bool drawn) {
  // With a drawn tile, slot 0 covers x 700 to 749 and 688 to 699 is the gap. Slot s starts at 688
  // - 50 * s, so slot 1 is at 638 and slot 13 at 38. Without a drawn tile, slot 0 stays
  // value-initialised.
  OwnRowEdges row{};
  if (drawn) row[0] = {true, 700};
  for (int s = 1; s <= 13; ++s) row[static_cast<size_t>(s)] = {true, 700 - 12 - kW * s};
  return row;
}

TEST(OwnRowHit, PointsOnTheRowGiveTheirSlot) {
  // A point left of the row gives -1, but one right of it gives the rightmost tile present. The
  // gap and points above or below give back the dragged slot. Slot 8 spans 288 to 337, so 337
  // still counts as a hit.
  struct Case {
    const char* what;
    bool drawn;
    int dragged, x, y, want;
  } cases[] = {
      {"on another tile", true, 3, 700 - 12 - kW * 8 + 5, 4, 8},
      {"on its right edge's last pixel", true, 3, 700 - 12 - kW * 8 + kW - 1, 0, 8},
      {"on the drawn tile", true, 5, 705, 10, 0},
      {"on the dragged tile's own box", true, 3, 700 - 12 - kW * 3 + 5, 4, 3},
      {"left of the last tile", true, 3, 700 - 12 - kW * 13 - 1, 4, -1},
      {"right of the drawn tile", true, 3, 700 + kW, 4, 0},
      {"right of slot 1 without a drawn tile", false, 6, 700 - 12 - kW + kW + 3, 4, 1},
      {"in the drawn tile's gap", true, 3, 700 - 6, 4, 3},
      {"above the boxes", true, 3, 700 - 12 - kW * 8 + 5, -1, 3},
      {"below the boxes", true, 3, 700 - 12 - kW * 8 + 5, kDepth + 10, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestOwnRow(Row(c.drawn), c.dragged, c.x, c.y, kW, kDepth), c.want) << c.what;
}

TEST(OwnRowHit, AnEmptyRowKeepsTheDraggedSlot) {
  EXPECT_EQ(HitTestOwnRow(OwnRowEdges{}, 4, 100, 5, kW, kDepth), 4);
}

TEST(OwnRowHit, TheHandRectangleSitsOnTheBottomMargin) {
  struct Case {
    int viewHeight, margin;
  } cases[] = {{700, 5}, {768, 7}, {899, 7}, {900, 9}};
  // The bottom margin is 7 at 768 and turns to 9 exactly at 900, which the 899 case pins.
  for (const Case& c : cases) {
    const TableGeometry g = TableGeometry::For(1024, c.viewHeight, 0, 0, 760, c.viewHeight);
    const PageRect r = OwnHandRect(g);
    // Room for thirteen hand tiles, the drawn tile and its 12-pixel gap, kept even when no tile is
    // drawn.
    const int w = 14 * g.V(OwnTileWidth) + 12;
    EXPECT_EQ(r.right - r.left, w) << c.viewHeight;
    EXPECT_EQ(r.left, (760 - w) / 2) << c.viewHeight;
    EXPECT_EQ(r.bottom, c.viewHeight - c.margin - 35) << c.viewHeight;
    EXPECT_EQ(r.top, c.viewHeight - c.margin - g.V(OwnHandDepth) - 45) << c.viewHeight;
  }
}

}  // namespace
