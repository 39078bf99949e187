// Seat boards: where each seat's board and ready animation go, and the
// shortened nickname, which never halves a GBK character.
#include <gtest/gtest.h>

#include "mahjong/seat_board_layout.h"

namespace {

TEST(SeatBoardLayout, BoardsSitOnTheTableEdges) {
  // Table area 1..1023 x 25..764, board image 40 high.
  struct Case {
    int seat;
    bool game;
    int chairs, x, y;
    double angle;
  };
  const Case cases[] = {
      {0, true, 4, 1 + 20 + 1, 25 + 739 / 2 - 35, 270}, {1, true, 4, 1 + 511, 25 + 21, 0},
      {2, true, 4, 1 + 1022 - 21, 25 + 369 - 35, 90},   {3, true, 4, 1 + 511, 764 - 21, 0},
      {0, false, 4, 22, 25 + 369, 270},                  {0, false, 3, 1, 25, 0},
      {2, false, 3, 1002, 25 + 369, 90},                 {7, true, 4, 1, 25, 0},
  };
  for (const Case& c : cases) {
    const BoardPlace p = PlaceBoardBySeat(c.seat, 1, 25, 1023, 764, 40, c.game, c.chairs);
    EXPECT_EQ(p.x, c.x) << c.seat << c.game << c.chairs;
    EXPECT_EQ(p.y, c.y) << c.seat << c.game << c.chairs;
    EXPECT_EQ(p.angle, c.angle) << c.seat;
  }
}

TEST(SeatBoardLayout, ReadyAnimationByScreenClass) {
  // 1024 class: MeldSideways1 44, inset 36; small class: 36, 36.
  EXPECT_EQ(PlaceReadyAnimation(0, 1024, 1, 25, 1023, 764, 64, 28).x, 1 + 44 + 36 + 56 + 32);
  EXPECT_EQ(PlaceReadyAnimation(0, 800, 1, 25, 799, 596, 64, 28).x, 1 + 36 + 36 + 56 + 32);
  EXPECT_EQ(PlaceReadyAnimation(1, 1024, 1, 25, 1023, 764, 64, 28).y, 25 + 11 + 20 + 35 + 28 + 55 + 14);
  EXPECT_EQ(PlaceReadyAnimation(3, 1600, 0, 25, 1400, 1000, 64, 28).y, 25 + 975 - 34 - 24 - 94 - 95 - 14);
  EXPECT_EQ(PlaceReadyAnimation(2, 1024, 1, 25, 1023, 764, 64, 28).x, 1 + 1022 - 26 - 44 - 66 - 32);
}

TEST(SeatBoardLayout, NamesAreShortenedOnWholeCharacters) {
  EXPECT_EQ(ShortenName("abcdefghi"), "abcdefghi");          // 9 bytes: whole
  EXPECT_EQ(ShortenName("abcdefghijkl"), "abcdefgh..");      // 12 bytes
  EXPECT_EQ(ShortenName("一二三四五六"), "一二三四..");      // 12 bytes of GBK
  EXPECT_EQ(ShortenName("a一二三四五"), "a一二三..");        // the 8th byte would halve 四
}

}  // namespace
