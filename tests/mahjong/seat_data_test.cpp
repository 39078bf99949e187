// Seat geometry between chairs and screen positions, with four and three chairs.
#include <gtest/gtest.h>

#include "mahjong/mahjong_data.h"

namespace {

struct Table : CMahjongData {
  Table(int chairs, int own) {
    chairCount = chairs;
    SetOwnChairSource([own] { return own; });
  }
};

TEST(SeatData, FourChairsMapPositionsToChairsAndBack) {
  for (int own = 0; own < 4; ++own) {
    Table t(4, own);
    EXPECT_EQ(t.PositionToSeat(0), (own + 1) % 4);
    EXPECT_EQ(t.PositionToSeat(1), (own + 2) % 4);
    EXPECT_EQ(t.PositionToSeat(2), (own + 3) % 4);
    EXPECT_EQ(t.PositionToSeat(3), own);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.SeatToPosition(t.PositionToSeat(p)), p) << own << " " << p;
    EXPECT_EQ(t.PositionToSeat(4), -1);
  }
  Table t(4, 0);
  EXPECT_EQ(t.SeatToPosition(3), 2);
  EXPECT_EQ(t.SeatToPosition(7), -1);
}

TEST(SeatData, ThreeChairsSkipTheOppositeSeat) {
  Table t(3, 0);
  EXPECT_EQ(t.SeatToPosition(1), 0);
  EXPECT_EQ(t.SeatToPosition(2), 2);
  EXPECT_EQ(t.SeatToPosition(5), -1);
  EXPECT_EQ(t.NextSeat4(0), 2);
  EXPECT_EQ(t.PrevSeat4(2), 0);
  EXPECT_EQ(t.NextSeat4(2), 3);
  EXPECT_EQ(t.NextSeat4(3), 0);
}

TEST(SeatData, SideAndOtherPositions) {
  struct Case {
    int chairs, position, a, b, otherA, otherB;
  };
  const Case cases[] = {
      {4, 0, 1, 3, 2, 1}, {4, 1, 0, 2, 0, 2}, {4, 2, 1, 3, 0, 1}, {4, 3, 0, 2, 9, 9},
      {3, 0, 2, 3, 2, 1}, {3, 1, 0, 2, 0, 2}, {3, 2, 0, 3, 0, 1}, {5, 0, -1, -1, 2, 1},
  };
  for (const Case& c : cases) {
    Table t(c.chairs, 0);
    int a = 0, b = 0;
    t.GetSidePositions(c.position, &a, &b);
    EXPECT_EQ(a, c.a) << c.chairs << "/" << c.position;
    EXPECT_EQ(b, c.b) << c.chairs << "/" << c.position;
    int x = 9, y = 9;
    t.GetOtherPositions(c.position, &x, &y);
    EXPECT_EQ(x, c.otherA) << c.chairs << "/" << c.position;
    EXPECT_EQ(y, c.otherB) << c.chairs << "/" << c.position;
  }
}

TEST(SeatData, TemplateWithoutRecordsReadsZeros) {
  Table t(4, 0);
  int32_t dice[4] = {9, 9, 9, 9};
  t.GetDice(dice);
  EXPECT_EQ(dice[0] + dice[1] + dice[2] + dice[3], 0);
  EXPECT_FALSE(t.IsBoutRunning());
  EXPECT_EQ(t.GetJokerIndicator(), -1);
  EXPECT_EQ(t.GetWinnerChair(), -1);
  t.SetTableStatus(1);  // nowhere to store it: no crash
  EXPECT_EQ(t.GetTableStatus(), 0);
}

}  // namespace
