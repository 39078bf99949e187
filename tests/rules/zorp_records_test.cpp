// This game's play records: sizes and field offsets of the start, table and
// result records filled from a table where a hand has just won.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/support/zorp_test_table.h"
#include "rules/zorp_records.h"
#include "rules/zorp_table.h"

namespace {

int32_t Word(const std::vector<uint8_t>& r, size_t at) {
  return GetRecordWord(r, at);
}

// A table where chair 0 holds 123m456m789m123p5p, chair 1 a peng of 9s and
// a flower, and chair 2 has thrown a 5p.
class WonTable : public ZorpTestTable {
 public:
  WonTable() {
    PlainWall();
    SetBanker(0);
    Give(0, "123m456m789m123p5p");
    Give(1, "99s1234567z");
    Give(2, "5p");
    // Chair 1 exposes a flower (id 136).
    SetTileStatus(136, WALL_HELD);
    SetTileOwner(136, 1);
    IncCountOfId(1, 136);
    FlowerRequest f;
    f.chair = 1;
    f.tile = 136;
    OnHua(f);
    thrown = IdHeldBy(2);
    ThrowOne(2, thrown);
    status_ |= kMjThrown;
  }
  int thrown = -1;
};

TEST(ZorpRecords, ResultCarriesHandsFansAndHuRecords) {
  WonTable t;
  HuRequest hu;
  hu.chair = 0;
  hu.source = 2;
  hu.tile = t.thrown;
  hu.huKind = HU_KIND_THROW;
  ASSERT_EQ(t.OnHu(hu), 1);
  t.CalcWinFlags(0);
  const int score = t.HuScore(0);
  ASSERT_EQ(score, 8 + 16 + 2 + 2 + 1 + 1 + 1 + 1);  // 清龙 门前清 平胡 喜相逢 缺一门 无字 单钓将

  ASSERT_EQ(t.GetResultDataSize(), 3028);
  std::unique_ptr<GameResult> result = t.NewResultRecord();
  ASSERT_EQ(t.FillResultData(*result, 0, 0), 1);
  ASSERT_EQ(result->ByteSize(), 3028u);
  std::vector<uint8_t> r(3028);
  ASSERT_TRUE(result->WriteTo(r));
  EXPECT_FALSE(result->WriteTo(std::span<uint8_t>(r.data(), 3027)));

  EXPECT_EQ(Word(r, 0), 0x1000000);  // won on a throw
  EXPECT_EQ(Word(r, 8), 4);
  EXPECT_EQ(Word(r, 56 + 0), score);  // points: winner and thrower
  EXPECT_EQ(Word(r, 56 + 8), -score);
  EXPECT_EQ(Word(r, 56 + 4), 0);
  EXPECT_EQ(Word(r, 484 + 4), 1);    // chair 1's flower
  EXPECT_EQ(Word(r, 500), score);    // hu score of chair 0
  EXPECT_EQ(Word(r, 516), 1);
  EXPECT_EQ(Word(r, 532), 2);        // losing chair
  EXPECT_EQ(Word(r, 536), 0);        // winner chair
  EXPECT_EQ(Word(r, 540), t.thrown);
  EXPECT_EQ(Word(r, 556), 1);
  EXPECT_EQ(Word(r, 580), 4);
  EXPECT_EQ(Word(r, 688), 13);       // tiles held
  EXPECT_EQ(Word(r, 688 + 4), 9);
  EXPECT_EQ(Word(r, 688 + 8), 0);
  EXPECT_EQ(Word(r, 704), 0);        // chair 0's first id: 1m (id 0)
  EXPECT_EQ(Word(r, 704 + 4 * 13), -1);
  EXPECT_EQ(Word(r, 704 + 128 * 2), -1);  // chair 2 threw its only tile
  const std::string names(reinterpret_cast<const char*>(&r[1216]));
  EXPECT_EQ(names, JoinFanNames());
  EXPECT_EQ(names.size(), 605u);
  EXPECT_EQ(r[1216 + 605], 0);
  EXPECT_EQ(Word(r, 2240), 8);            // base fan
  EXPECT_EQ(Word(r, 2240 + 4 * 28), 16);  // 清龙
  EXPECT_EQ(Word(r, 2240 + 4 * 60), 0);
  EXPECT_EQ(Word(r, 2640), 0);
  // Hu records: chair, words 0 and 1, the class totals.
  EXPECT_EQ(Word(r, 2676), 0);
  EXPECT_TRUE(Word(r, 2676 + 4) & HU_KIND_THROW);
  EXPECT_EQ(Word(r, 2676 + 12), 8);       // base class
  EXPECT_EQ(Word(r, 2676 + 12 + 4 * 7), 16);
  int sum = 0;
  for (int i = 0; i < FAN_CLASS_COUNT; ++i) sum += Word(r, 2676 + 12 + 4 * i);
  EXPECT_EQ(sum, score);
  for (int c = 1; c < 4; ++c) {
    EXPECT_EQ(Word(r, 2676 + 88 * c), c);
    EXPECT_EQ(Word(r, 2676 + 88 * c + 12), 0);
  }
  EXPECT_EQ(Word(r, 2676 + 88 * 3 + 84), 0);
}

TEST(ZorpRecords, DrawnBoutClearsTheFans) {
  WonTable t;
  HuResult hu;
  ASSERT_GT(t.FindBestHu(0, t.thrown, hu, HU_KIND_THROW), 0);  // fans of a test call
  t.SetBoutModeDraw();
  std::unique_ptr<GameResult> result = t.NewResultRecord();
  t.FillResultData(*result, 0, 0);
  std::vector<uint8_t> r(3028);
  ASSERT_TRUE(result->WriteTo(r));
  EXPECT_EQ(Word(r, 0) & 2, 2);
  for (int i = 0; i < FAN_SLOTS; ++i) EXPECT_EQ(Word(r, 2240 + 4 * i), 0) << i;
  EXPECT_EQ(Word(r, 536), -1);
  EXPECT_EQ(Word(r, 540), -1);
  EXPECT_EQ(t.Fans(0), FanTable{});
}

// Two chairs win on one throw (a table that allows several winners): both
// winner flags, the count, the lower chair as the winner and its fans, and a
// hu record with its own class totals for each.
TEST(ZorpRecords, TwoWinnersOnOneThrow) {
  TableRuleParams p = CZorpTable::GameParams();
  p.options |= kOptMultiWin;
  ZorpTestTable t(p);
  t.PlainWall();
  t.SetBanker(0);
  t.Give(1, "123m456m789m123p5p");
  t.Give(3, "123s456s789s789p5p");
  t.Give(2, "5p");
  const int thrown = t.IdHeldBy(2);
  t.ThrowOne(2, thrown);
  t.status_ |= kMjThrown;
  HuRequest hu;
  hu.chair = 1;
  hu.source = 2;
  hu.tile = thrown;
  hu.huKind = HU_KIND_THROW;
  ASSERT_EQ(t.OnHu(hu), 2);
  t.CalcWinFlags(0);
  const int first = t.HuScore(1), second = t.HuScore(3);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);

  std::unique_ptr<GameResult> result = t.NewResultRecord();
  ASSERT_EQ(t.FillResultData(*result, 0, 0), 1);
  std::vector<uint8_t> r(3028);
  ASSERT_TRUE(result->WriteTo(r));
  EXPECT_EQ(Word(r, 0), 0x1000000 | 0x10000000);
  EXPECT_EQ(Word(r, 500 + 4), first);
  EXPECT_EQ(Word(r, 500 + 12), second);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Word(r, 516 + 4 * c), c == 1 || c == 3 ? 1 : 0) << c;
  EXPECT_EQ(Word(r, 532), 2);
  EXPECT_EQ(Word(r, 536), 1);
  EXPECT_EQ(Word(r, 540), thrown);
  EXPECT_EQ(Word(r, 556), 2);
  for (int i = 0; i < FAN_SLOTS; ++i) EXPECT_EQ(Word(r, 2240 + 4 * i), t.Fans(1)[i]) << i;
  for (int c : {1, 3}) {
    int sum = 0;
    for (int i = 0; i < FAN_CLASS_COUNT; ++i) sum += Word(r, 2676 + 88 * c + 12 + 4 * i);
    EXPECT_EQ(sum, t.HuScore(c)) << c;
  }
}

TEST(ZorpRecords, StartAndTableRecordsOfAPlayerAndALookerOn) {
  WonTable t;
  ASSERT_EQ(t.GetStartDataSize(), 948);
  ASSERT_EQ(t.GetTableDataSize(), 6072);
  for (int lookOn : {0, 1}) {
    std::vector<uint8_t> s(948, 0xAB), d(6072, 0xAB);
    ASSERT_EQ(t.FillStartData(s, 1, lookOn), 1);
    ASSERT_EQ(t.FillTableData(d, 1, lookOn), 1);
    // Start data: tiles per chair, own hand, flowers.
    EXPECT_EQ(Word(s, 196), 13);
    EXPECT_EQ(Word(s, 196 + 4), 9);
    // 9s is chair 1's first held tile in wall order.
    EXPECT_EQ(lookOn ? Word(s, 212) : GetTileValue(Word(s, 212), 0), lookOn ? -1 : 19);
    EXPECT_EQ(Word(s, 212 + 4 * 9), -1);
    EXPECT_EQ(Word(s, 340 + 4 * 36), 136);  // chair 1's flower list
    EXPECT_EQ(Word(s, 340 + 4 * 37), -1);
    EXPECT_EQ(Word(s, 340), -1);
    EXPECT_EQ(Word(s, 916 + 4), 1);
    EXPECT_EQ(Word(s, 932), 0);
    EXPECT_EQ(Word(s, 944), 0);
    // Table data: start part, hand part, tiles, own hand, streak, history.
    EXPECT_EQ(Word(d, 128), Word(s, 128));  // wall start in both start parts
    EXPECT_EQ(Word(d, 196 + 4032 + 4 * 36), 136);  // hand part's flower list of chair 1
    EXPECT_EQ(Word(d, 196 + 4608 + 4), 1);
    EXPECT_EQ(Word(d, 196 + 3440 + 4 * 36 * 2), t.thrown);  // chair 2's discard
    EXPECT_EQ(Word(d, 4852), 13);
    EXPECT_EQ(Word(d, 4868), Word(s, 212));
    EXPECT_EQ(Word(d, 4868 + 4 * 31), -1);
    EXPECT_EQ(Word(d, 5012), 0);
    EXPECT_EQ(Word(d, 6056), 0);
    EXPECT_EQ(Word(d, 6068), 0);
  }
  std::vector<uint8_t> small(947);
  EXPECT_EQ(t.FillStartData(small, 0, 0), 0);
  std::vector<uint8_t> smallTable(6071);
  EXPECT_EQ(t.FillTableData(smallTable, 0, 0), 0);
}

}  // namespace
