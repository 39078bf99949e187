// The tile object's pictures and places: strips by width class, frames of
// the tile kinds, margins by view height, rows of discards and melds.
#include <gtest/gtest.h>

#include "mahjong/card_geometry.h"

namespace {

// FaceUp and Shown are set here, so a case that needs a face-down tile has to clear FaceUp itself.
CardFields Card(int state, int position, int tile, int slot = 0, int group = 0) {
  CardFields c;
  c.State = state, c.Position = position, c.CardTileId = tile, c.SlotIndex = slot, c.GroupIndex = group;
  c.FaceUp = 1, c.Shown = 1;
  return c;
}

TEST(CardGeometry, StripsFollowTheWidthClass) {
  struct Case {
    int width;
    CardFields card;
    const char* name;
    int frame;
  };
  // The three melds differ only in ImageFacing. At position 3, facing 1 takes the strip middle3, 0
  // takes middle2 and 2 takes middle0.
  CardFields meld = Card(kCardHand, 3, 0);
  meld.MeldKind = 1;
  CardFields meld0 = meld, meld2 = meld;
  meld.ImageFacing = 1;
  meld0.ImageFacing = 0;
  meld2.ImageFacing = 2;
  // Tile 200 stands for no known tile. GetImageFrame(200) gives 0, so the expected frame 47 has to
  // be chosen by ChooseCardImage itself.
  CardFields back = Card(kCardHand, 3, 200);
  CardFields wallDown = Card(kCardWall, 2, 5);
  wallDown.FaceUp = 0;
  const Case cases[] = {
      {1600, Card(kCardWall, 1, 8), "1366_middle1", 8},
      {1599, Card(kCardWall, 1, 8), "800_middle1", 8},
      {1366, Card(kCardWall, 3, 17), "800_middle3", 8},
      {1366, wallDown, "1366_deal02", 0},
      {1600, wallDown, "1366_back02", 0},
      {1024, back, "1024_largecard", 47},
      {1366, back, "1366_largecard", 47},
      {1366, meld, "1366_middle3", 0},
      {1366, meld0, "1366_middle2", 0},
      {1366, meld2, "1366_middle0", 0},
      {1024, Card(kCardHand, 0, 7), "1024_side0", 0},
      {1366, Card(kCardDiscard, 2, 40), "1366_middle2", 13},
      {1700, Card(kCardThrown, 1, 108), "1600_largecard", 27},
      {1024, Card(kCardThrown, 1, 200), "1024_largecard", 47},
  };
  for (const Case& c : cases) {
    // The table's right edge follows the view at a distance of 200, so each width reaches its own
    // class. The last check below breaks this link with a table only 700 wide.
    const TableGeometry g = TableGeometry::For(c.width, 900, 0, 0, c.width - 200, 860);
    const CardImage img = ChooseCardImage(c.card, g);
    EXPECT_EQ(img.name, c.name) << c.width << " " << c.card.State << "/" << c.card.Position;
    EXPECT_EQ(img.frame, c.frame) << c.name;
  }
  // A discard without a tile keeps what it showed.
  EXPECT_TRUE(ChooseCardImage(Card(kCardDiscard, 1, 200), TableGeometry::For(1366, 900, 0, 0, 1166, 860)).name.empty());
  // A narrow table area puts even a wide view in the small class.
  EXPECT_EQ(ChooseCardImage(back, TableGeometry::For(1366, 900, 0, 0, 700, 860)).name, "800_largecard");
}

// Ids below 108 form three blocks of 36, each with four copies of nine tiles, so id 40 is (40 -
// 36) % 9 = 4 in the second block and gets frame 9 + 4 = 13. Ids 108 to 114 run on through frames
// 27 to 33, and ids 136 to 143 have a frame each, 34 to 41.
TEST(CardGeometry, FramesOfTheKinds) {
  EXPECT_EQ(GetImageFrame(0), 0);
  EXPECT_EQ(GetImageFrame(8), 8);
  EXPECT_EQ(GetImageFrame(9), 0);  // the second copy of 1 character
  EXPECT_EQ(GetImageFrame(36), 9);
  EXPECT_EQ(GetImageFrame(72), 18);
  EXPECT_EQ(GetImageFrame(108), 27);
  EXPECT_EQ(GetImageFrame(114), 33);
  EXPECT_EQ(GetImageFrame(136), 34);
  EXPECT_EQ(GetImageFrame(143), 41);
  // Ids outside the set fall back to frame 0 instead of indexing past the strip.
  EXPECT_EQ(GetImageFrame(200), 0);
  EXPECT_EQ(GetImageFrame(-1), 0);
}

TEST(CardGeometry, MarginsByViewHeightAndScaleBySideBar) {
  struct Case {
    int h, screen, bottom;
  };
  // Height 600 still belongs to the small layout; 601 is the first with the larger bottom inset.
  for (const Case c : {Case{600, 0, 50}, Case{601, 5, 65}, Case{768, 7, 65}, Case{900, 9, 65}}) {
    EXPECT_EQ(MarginsFor(c.h).ScreenMargin, c.screen) << c.h;
    EXPECT_EQ(MarginsFor(c.h).BottomInset, c.bottom) << c.h;
  }
  TableGeometry g = TableGeometry::For(800, 600, 0, 0, 600, 560);
  g.sideBarUnfolded = true;
  EXPECT_EQ(CardScale(g), 0.75);
  // Only the field changes, without another call of For, so CardScale must read viewWidth at the
  // time of the call.
  g.viewWidth = 900;
  EXPECT_EQ(CardScale(g), 0.83);
  g.sideBarUnfolded = false;
  EXPECT_EQ(CardScale(g), 1.0);
}

TEST(CardGeometry, DiscardRowsOfTwelveTenAndNine) {
  const TableGeometry g = TableGeometry::For(1024, 768, 1, 25, 824, 764);
  const int w = 30, h = 40;
  // Slots count on through the rows: 0 to 11 are the first, 12 to 21 the second, and 22 opens the
  // third.
  CardFields a = Card(kCardDiscard, 3, 1, 11), b = Card(kCardDiscard, 3, 1, 12), c = Card(kCardDiscard, 3, 1, 22);
  // CalcDiscardPos also writes Depth into the card it is given, so the depth checks must come
  // after these calls.
  const CardPoint pa = CalcDiscardPos(a, g, w, h), pb = CalcDiscardPos(b, g, w, h), pc = CalcDiscardPos(c, g, w, h);
  EXPECT_EQ(a.Depth, 200);
  EXPECT_EQ(b.Depth, 100);
  EXPECT_EQ(c.Depth, 300);
  // Row two starts a row higher and one tile further in.
  EXPECT_EQ(pb.x, 1 + (823 - 10 * w) / 2 + w / 2);
  EXPECT_LT(pb.y, pa.y);
  // Integer division counts here: (823 - 270) / 2 is 276, so x is 1 + 276 + 15 = 292. The half
  // tile at the end makes x the tile's centre.
  EXPECT_EQ(pc.x, 1 + (823 - 9 * w) / 2 + w / 2);
  // The first own discard: the table bottom less the hand, the gap and the insets.
  CardFields first = Card(kCardDiscard, 3, 1, 0);
  const CardPoint p0 = CalcDiscardPos(first, g, w, h);
  // The insets add up to 226, which leaves 538, and half a tile height brings the centre to 518.
  EXPECT_EQ(p0.y, 764 - (65 + 7 + 78 + (28 + 10 + 3) + 35) - h / 2);
}

TEST(CardGeometry, OwnHandRunsRightToLeftWithTheDrawnTileApart) {
  const TableGeometry g = TableGeometry::For(1024, 768, 1, 25, 824, 764);
  const int w = 54, h = 78;
  CardFields drawn = Card(kCardHand, 3, 1, 0, 14), first = Card(kCardHand, 3, 1, 1, 14);
  const CardPoint p0 = CalcHandPos(drawn, g, w, h), p1 = CalcHandPos(first, g, w, h);
  // Slot 0 is the drawn tile. It stands one tile width plus a gap of 12 to the right of slot 1, 66
  // in all.
  EXPECT_EQ(p0.x - p1.x, w + 12);
  EXPECT_EQ(drawn.Depth, 2800);
  EXPECT_EQ(first.Depth, 2799);
  first.Hovered = 1;
  EXPECT_EQ(CalcHandPos(first, g, w, h).y, p1.y - 10);
  // Hovered is still set, so this shows that Disabled wins over it. The position comes from the
  // fields on each call, and the lift of 10 does not add up.
  first.Disabled = 1;
  EXPECT_EQ(CalcHandPos(first, g, w, h).y, p1.y);
}

TEST(CardGeometry, KongTileLiesOverTheMiddleOneLifted) {
  const TableGeometry g = TableGeometry::For(1024, 768, 1, 25, 824, 764);
  CardFields second = Card(kCardHand, 3, 1, 1), fourth = Card(kCardHand, 3, 1, 3);
  second.MeldKind = fourth.MeldKind = 2;
  const CardPoint a = CalcHandPos(second, g, 44, 60), b = CalcHandPos(fourth, g, 44, 60);
  // Slot 3 shares the x of slot 1 and differs only by the lift, a smaller y being higher on the
  // screen.
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y - b.y, g.V(KongLift3));
  EXPECT_EQ(fourth.Depth, 2800);
  // The next meld begins one step (sideways + two upright) further.
  CardFields next = Card(kCardHand, 3, 1, 0, 1);
  next.MeldKind = 1;
  CardFields firstOfFirst = Card(kCardHand, 3, 1, 0, 0);
  firstOfFirst.MeldKind = 1;
  // Both cards have slot 0, so the difference is purely the step from one group to the next.
  EXPECT_EQ(CalcHandPos(next, g, 44, 60).x - CalcHandPos(firstOfFirst, g, 44, 60).x,
            g.V(MeldSideways3) + 2 * g.V(MeldUpright3));
}

TEST(CardGeometry, ThrownTileOfEachSeat) {
  const TableGeometry g = TableGeometry::For(1024, 768, 1, 25, 824, 764);
  EXPECT_EQ(CalcThrownPos(3, g, 54, 78).x, 1 + 823 / 2);
  EXPECT_EQ(CalcThrownPos(3, g, 54, 78).y, 764 - 78 - 35 - 78);
  // The product is taken before the division: 54 * 4 / 3 is 72, which gives x = 126.
  EXPECT_EQ(CalcThrownPos(0, g, 54, 78).x, 1 + 18 + 35 + 54 * 4 / 3);
  // A position that is no seat yields x = 0.
  EXPECT_EQ(CalcThrownPos(9, g, 54, 78).x, 0);
}

}  // namespace
