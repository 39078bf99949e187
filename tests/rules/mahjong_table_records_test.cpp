// The mahjong table's records and the banker rotation at the end of a bout.
#include <gtest/gtest.h>

#include "rules/mahjong_table_fixture.h"
#include "rules/random.h"

namespace {

TEST(MahjongRecords, TableDataShowsOnlyTheReceiversHand) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("123m"), pool.Take("456m"), pool.Take("789m"), pool.Take("11z")};
  TestMahjongTable t;
  t.Lay(hands, 1, kTableStatusPlaying | kMjMustThrow);
  t.AddPengUnit(2, MeldUnit{{40, 41, 42, -1}, 3, {}});
  // The 0xCD filler makes a word that FillTableData leaves unwritten read as neither 0 nor -1, so
  // it cannot pass the checks below.
  std::vector<uint8_t> data(static_cast<size_t>(t.GetTableDataSize()), 0xCD);
  ASSERT_EQ(t.FillTableData(data, 1, 0), 1);
  EXPECT_EQ(GetRecordWord(data, 8), 4);
  EXPECT_EQ(GetRecordWord(data, 180), 1);  // turn chair
  // Each chair has 64 words in the hand block, so chair 1 starts at 524 + 256 = 780. Its three
  // tiles fill slots 0 to 2, and slot 3, twelve bytes on, holds the -1 of an empty slot.
  EXPECT_EQ(GetRecordWord(data, 524 + 4 * 64), hands[1][0]);
  EXPECT_EQ(GetRecordWord(data, 524 + 4 * 64 + 12), -1);
  EXPECT_EQ(GetRecordWord(data, 524), -1);  // chair 0's hand stays hidden
  EXPECT_EQ(GetRecordWord(data, 336), 144);
  // The peng of chair 2 in the hand part: slot 0 of chair 2, count 1.
  EXPECT_EQ(GetRecordWord(data, 3804 + 28 * 12), 40);
  EXPECT_EQ(GetRecordWord(data, 3804 + 28 * 12 + 16), 3);
  // Six 28-byte melds per chair put chair 2 at record 12. The 4 * 6 records take 672 bytes and the
  // meld counts follow, chair 2's at byte 8.
  EXPECT_EQ(GetRecordWord(data, 3804 + 672 + 8), 1);
  // The same buffer is used again, so chair 1's ids from the first call must be overwritten with
  // -1, not just skipped.
  ASSERT_EQ(t.FillTableData(data, 1, 1), 1);  // a looker-on sees no hand
  for (int i = 0; i < 64; ++i) ASSERT_EQ(GetRecordWord(data, 524 + 4 * (64 + i)), -1);
  std::vector<uint8_t> tooShort(100);
  EXPECT_EQ(t.FillTableData(tooShort, 1, 0), 0);
}

TEST(MahjongRecords, ResultPartCarriesTheHuState) {
  TestMahjongTable t;
  t.Lay({}, 0, kTableStatusPlaying);
  t.SetBankerRaw(2);
  t.SetHuScore(2, 12);
  t.SetWinner(2);
  MahjongResult r;
  ASSERT_EQ(t.FillResultData(r, 0, 0), 1);
  EXPECT_EQ(r.winnerFlag[2], 1);
  EXPECT_EQ(r.nextBanker, 2);  // the banker won
  EXPECT_EQ(r.chairCount, 4);
  std::vector<uint8_t> bytes(r.ByteSize());
  ASSERT_TRUE(r.WriteTo(bytes));
  EXPECT_EQ(GetRecordWord(bytes, 508), 12);
  EXPECT_EQ(GetRecordWord(bytes, 536), 2);
  EXPECT_EQ(GetRecordWord(bytes, 548), 2);
  EXPECT_EQ(GetRecordWord(bytes, 8), 4);
  EXPECT_FALSE(r.WriteTo(std::span<uint8_t>(bytes.data(), 600)));
}

// The banker is chair 1 in each case, so a next banker of 1 means the seat was kept.
struct RotationCase {
  const char* name;
  int boutMode;
  int winners;
  int bankerScore;
  int nextBanker;
  int streak;
};

TEST(MahjongBanker, RotationAtTheEndOfABout) {
  const RotationCase cases[] = {
      {"drawn bout", 2, 0, 0, 0, 1},        // the chair after banker 1
      {"no winner", 0, 0, 0, 0, 1},         // chair 0
      {"banker won", 0, 1, 10, 1, 2},       // banker kept, streak grows
      {"another chair won", 0, 1, 0, 0, 1}, // the chair after the banker
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TestMahjongTable t;
    t.Lay({}, 0, kTableStatusPlaying);
    t.SetBankerRaw(1);
    t.SetBoutModeRaw(k.boutMode);
    t.SetWinnerCount(k.winners);
    t.SetHuScore(1, k.bankerScore);
    MahjongResult r;
    t.FillResultData(r, 0, 0);
    EXPECT_EQ(r.nextBanker, k.nextBanker);
    // EndBout takes the result filled above and clears the status and the wall, so the result has
    // to be filled while the bout still stands. The chair after banker 1 is 0, because seats go
    // round downwards.
    EXPECT_EQ(t.EndBout(r, 0), 1);
    EXPECT_EQ(t.Banker(), k.nextBanker);
    EXPECT_EQ(t.BankerStreak(), k.streak);
    EXPECT_EQ(t.Status(), 0);
    EXPECT_TRUE(t.Wall().empty());
  }
}

TEST(GameTablePeers, PeerRecordsStayInTheirRanges) {
  SeedRandom(3);
  CGameTable t(1, 0, 1, 4, 0, 0);
  PeerRecord peers;
  peers.chairCount = 4;
  peers.present = {1, 1, 0, 1};
  for (int round = 0; round < 50; ++round) {
    t.ForwardChairResults(0, peers);
    for (int c : {1, 3}) {
      const PeerEntry& e = peers.entries[c];
      EXPECT_GE(e.word24, 0);
      EXPECT_LT(e.word24, 107);
      EXPECT_GE(e.word28, 10);
      EXPECT_LE(e.word28, 100);
      EXPECT_EQ(e.word84, 1000);
      EXPECT_STREQ(e.name.data(), t.GetChairLabel(c));
      // Chair is the one field set before the call. The pair result must repeat the words the peer
      // record holds for that chair, so both views of a peer agree.
      PeerEntry back;
      back.chair = c;
      t.FillPairResult(0, back);
      EXPECT_EQ(back.word20, e.word20);
      EXPECT_EQ(back.word32, e.word32);
    }
  }
}

}  // namespace
