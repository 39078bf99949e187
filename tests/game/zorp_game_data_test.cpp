// The game's record buffers: where the hand start lands in the table
// record, the result with its player parts, the hands and the ready marks.
#include <gtest/gtest.h>

#include <vector>

#include "game/zorp_game_data.h"
#include "platform/bytes.h"

namespace {

// A hand start whose every word tells where it came from: word at byte b
// holds b.
std::vector<uint8_t> HandStart(size_t n = 948) {
  std::vector<uint8_t> r(n, 0);
  // The loop writes whole words only: with 931 bytes the last word starts at 924 and the final
  // three bytes stay zero.
  for (size_t b = 0; b + 4 <= n; b += 4) platform::PutLeI32(r.data() + b, static_cast<int32_t>(b));
  return r;
}

int32_t At(const uint8_t* p, size_t offset) { return platform::GetLeI32(p + offset); }

TEST(ZorpGameData, HandStartLandsAtTheTableRecordsPlaces) {
  CZorpGameData d;
  const std::vector<uint8_t> start = HandStart();
  ASSERT_TRUE(d.SetTableInfo(start.data(), start.size()));
  const uint8_t* t = d.GetTableRecord();
  struct Copy {
    size_t from, to, bytes;
  };
  // The source ranges follow each other without a gap and end at 916 + 16 = 932, so a hand start
  // needs at least 932 bytes. At the target they are spread out: the word from byte 196, for
  // example, is found at 4852.
  const Copy copies[] = {{0, 0, 196}, {196, 4852, 16}, {212, 4868, 128}, {340, 4228, 576}, {916, 4804, 16}};
  for (const Copy& c : copies) {
    for (size_t i = 0; i < c.bytes; i += 4) ASSERT_EQ(At(t, c.to + i), static_cast<int32_t>(c.from + i)) << c.from + i;
  }
  EXPECT_EQ(d.GetRoundNo(), 32);
  EXPECT_EQ(d.GetWallStart(), 128);
  // Chair values are the four words from 4852; chair 2 reads 4860, which was filled from byte 196
  // + 8 = 204. Chair 4 is past the end and gives 0 instead of the neighbouring word.
  EXPECT_EQ(d.GetChairValue(2), 204);
  EXPECT_EQ(d.GetChairValue(4), 0);
  EXPECT_EQ(d.GetPlayState(), t + 196);
  // Nothing between the copies is touched.
  EXPECT_EQ(At(t, 200), 0);
  EXPECT_EQ(At(t, 4224), 0);
}

TEST(ZorpGameData, ShortHandStartChangesNothing) {
  CZorpGameData d;
  // Marks chair 0 as ready beforehand, so a refused hand start that still cleared the marks would
  // be noticed.
  platform::PutLeI32(d.tableInfo.data() + 20, 2);
  // One byte less than the 932 that the copies need.
  const std::vector<uint8_t> start = HandStart(931);
  EXPECT_FALSE(d.SetTableInfo(start.data(), start.size()));
  EXPECT_FALSE(d.SetTableInfo(nullptr, 948));
  EXPECT_EQ(d.GetRoundNo(), 0);
  EXPECT_TRUE(d.IsPlayerReady(0));
}

TEST(ZorpGameData, HandStartClearsEveryReadyMarkFirst) {
  CZorpGameData d;
  for (int chair = 0; chair < 8; ++chair) {
    uint8_t ready[16] = {};
    // The chair number is the fourth word of the message, so the 12-byte message further down ends
    // just before it and is ignored.
    platform::PutLeI32(ready + 12, chair);
    d.SetPlayerReady(ready, sizeof ready);
    EXPECT_TRUE(d.IsPlayerReady(chair));
  }
  uint8_t bad[16] = {};
  platform::PutLeI32(bad + 12, 8);
  d.SetPlayerReady(bad, sizeof bad);  // outside the eight words: ignored
  d.SetPlayerReady(bad, 12);
  const std::vector<uint8_t> start = HandStart();
  d.SetTableInfo(start.data(), start.size());
  for (int chair = 0; chair < 8; ++chair) EXPECT_FALSE(d.IsPlayerReady(chair));
  EXPECT_FALSE(d.IsPlayerReady(-1));
}

TEST(ZorpGameData, ResultStoresOnlyThePlayerPartsItHolds) {
  struct Case {
    int32_t players;
    size_t extra;  // bytes after the 2676
    int stored;
  };
  // The count in the record is limited to 0 to 4 and then to the whole parts of 88 bytes that
  // follow: 9 becomes 4, -3 becomes 0, and 186 extra bytes hold two parts with 10 bytes left over.
  const Case cases[] = {{4, 4 * 88, 4}, {9, 4 * 88, 4}, {-3, 4 * 88, 0}, {4, 2 * 88 + 10, 2}, {2, 0, 0}};
  for (const Case& c : cases) {
    CZorpGameData d;
    const std::vector<uint8_t> start = HandStart();
    d.SetTableInfo(start.data(), start.size());
    // The bout is set running first, so that the check after SetResult shows the result ending it.
    d.SetTableStatus(kStatusBoutRuns);
    // The filler marks the first byte of every stored part; parts that were not stored keep their
    // zero.
    std::vector<uint8_t> r(2676 + c.extra, 0x5A);
    platform::PutLeI32(r.data() + 580, c.players);
    ASSERT_TRUE(d.SetResult(r.data(), r.size()));
    EXPECT_FALSE(d.IsBoutRunning());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.playerResults[i][0], i < c.stored ? 0x5A : 0) << c.players << " " << i;
  }
  CZorpGameData d;
  std::vector<uint8_t> shortResult(2675, 0);
  EXPECT_FALSE(d.SetResult(shortResult.data(), shortResult.size()));
}

TEST(ZorpGameData, HandsCountUpToTheirEnd) {
  CZorpGameData d;
  int32_t out[32];
  // All 32 words are tiles without an end mark, so the count must stop at the size of the hand,
  // which is also the size of out.
  for (size_t i = 0; i < 32; ++i) platform::PutLeI32(d.tableRecord.data() + 4868 + 4 * i, static_cast<int32_t>(i));
  EXPECT_EQ(d.GetOwnTiles(out), 32);
  // A -1 ends the hand: the words after it are still there but no longer count.
  platform::PutLeI32(d.tableRecord.data() + 4868 + 4 * 13, -1);
  EXPECT_EQ(d.GetOwnTiles(out), 13);
  EXPECT_EQ(out[12], 12);
  // The result holds one hand of 128 bytes per chair from byte 704 on, so chair 3 starts at 1088.
  platform::PutLeI32(d.resultRecord.data() + 704 + 128 * 3, -1);
  EXPECT_EQ(d.GetChairTiles(3, out), 0);
  EXPECT_EQ(d.GetChairTiles(4, out), 0);
  // out[0] was 0 after the own hand, so the buffer is written to even where the count returned is
  // 0; callers must go by the count.
  EXPECT_EQ(out[0], -1);
}

TEST(ZorpGameData, RoundResultNamesTheWinnersCutOnWholeCharacters) {
  CZorpGameData d;
  std::string longName;
  for (int i = 0; i < 20; ++i) longName += "龙";
  d.SetNameSource([&](int chair) { return chair == 1 ? std::string("甲") : chair == 3 ? longName : std::string("x"); });
  platform::PutLeI32(d.tableRecord.data() + 32, 7);
  // Of the four words from byte 516, those of chairs 1 and 3 are set and the others stay zero, so
  // just these two names appear.
  platform::PutLeI32(d.resultRecord.data() + 516 + 4, 1);
  platform::PutLeI32(d.resultRecord.data() + 516 + 12, 3);
  // Fifteen of the twenty characters remain. In UTF-8 the names then take 4 + 45 = 49 bytes, and a
  // sixteenth character would make 52.
  std::string names = "甲,";
  for (int i = 0; i < 15; ++i) names += "龙";
  EXPECT_EQ(d.FormatRoundResult(), "【第7局】胡：<c=255>" + names + " <>\r\n");
  // The winners' words are still set, but the draw in the first word goes before them and no name
  // is printed.
  platform::PutLeI32(d.resultRecord.data(), 0x2);
  EXPECT_EQ(d.FormatRoundResult(), "【第7局】流局！<>\r\n");
}

TEST(ZorpGameData, BankerLineFollowsTheGameKind) {
  CZorpGameData d;
  d.SetNameSource([](int) { return std::string("庄家"); });
  platform::PutLeI32(d.tableRecord.data() + 32, 3);
  // Both amounts are filled in, 500 at byte 36 and 20 at byte 40, so the text tells which one was
  // picked; the word at 84 switches from the score to the silver.
  platform::PutLeI32(d.tableRecord.data() + 36, 500);
  platform::PutLeI32(d.tableRecord.data() + 40, 20);
  EXPECT_EQ(d.FormatBankerLine(), "【第3局】庄：<c=255>庄家 <>\r\n     基础分：<c=255>20<> 分\r\n");
  platform::PutLeI32(d.tableRecord.data() + 84, 1);
  EXPECT_EQ(d.FormatBankerLine(), "【第3局】庄：<c=255>庄家 <>\r\n     基础银：<c=255>500<> 两\r\n");
  EXPECT_EQ(d.FormatRoundLine(), "【第3局】庄：<c=255>庄家 <>\r\n         基础银：<c=255>500<> 两\r\n");
}

}  // namespace
