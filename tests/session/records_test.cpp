// Record operations: lookups, player blocks both ways, the table header,
// bout results, score history and the ranking order.
#include <gtest/gtest.h>

#include <vector>

#include "session/support/session_fixture.h"
#include "engine/support/test_home.h"

namespace {

// SetUp gives the application its own user id, 1001, through the command line; tests that place
// 1001 in a record rely on it when they check the own chair. home is declared before app, so it is
// built first and destroyed last.
class Records : public testing::Test {
 protected:
  void SetUp() override {
    app.SetCommandLine(MakeCommandLine(77, 1001, 7, 1, 0));
    ASSERT_TRUE(app.ParseCommandLine());
  }
  TestHome home{"records_"};
  TestGameApp app;
};

// The same user is put both in seat 2 and among the lookers, with different flags. The privilege
// answer is false, so it came from the looker record, while the other lookups settle on the seat.
TEST_F(Records, PrivilegedAnswersFromTheLookerRecordFirst) {
  UserRecord seat = MakeUser(1005, 2, 0, "s");
  seat.SetWord(UserRecord::kFlags, kUserFlagPrivileged);
  UserRecord looker = MakeUser(1005, 2, 1, "s");
  looker.SetWord(UserRecord::kFlags, 0);
  app.Seat(2) = seat;
  app.Looker(0) = looker;
  EXPECT_FALSE(app.IsPrivilegedUser(1005));
  EXPECT_TRUE(app.IsPlayerUser(1005));
  EXPECT_FALSE(app.IsLookOnUser(1005));
  EXPECT_EQ(app.FindUserRecord(1005), &app.Seat(2));
  EXPECT_EQ(app.GetUserChair(9999), -1);
  EXPECT_EQ(app.GetUserName(9999), "");
  EXPECT_EQ(app.GetPlayerName(-1), "");
  EXPECT_EQ(app.GetChairUserID(8), 0);
}

TEST_F(Records, PlayerBlockRoundTripAndTitleFromTheMap) {
  const UserRecord in = MakeUser(1002, 3, 0, "nick");
  PlayerBlock block;
  app.MakePlayerBlock(block, in);
  EXPECT_EQ(block.Word(PlayerBlock::kSilver), in.Silver());
  EXPECT_EQ(block.Word(PlayerBlock::kValue116), in.Word(UserRecord::kValue116));
  EXPECT_EQ(block.Text(PlayerBlock::kNickname, 32), "nick");
  UserRecord out;
  app.ApplyPlayerBlock(out, block);
  for (size_t o : {UserRecord::kUserId, UserRecord::kFlags, UserRecord::kState, UserRecord::kValue68,
                   UserRecord::kValue72, UserRecord::kValue76, UserRecord::kSilver, UserRecord::kTitleId,
                   UserRecord::kScore, UserRecord::kValue112, UserRecord::kValue116, UserRecord::kWon,
                   UserRecord::kLost, UserRecord::kDrawn, UserRecord::kPlayed, UserRecord::kSeconds,
                   UserRecord::kTable, UserRecord::kChair}) {
    EXPECT_EQ(out.Word(o), in.Word(o)) << "offset " << o;
  }
  // Minutes is worked out from the seconds by whole division, so 125 seconds would give 2.
  EXPECT_EQ(out.Word(UserRecord::kMinutes), in.Word(UserRecord::kSeconds) / 60);
  EXPECT_EQ(out.Nickname(), "nick");
  EXPECT_EQ(out.SecondName(), "n1002");
  EXPECT_EQ(out.TitleText(), "");  // no title of that id in the map
}

TEST_F(Records, TableHeaderTakesAtMostEightAndWhatTheBytesHold) {
  std::vector<uint8_t> data(244 + 3 * 288, 0);
  platform::PutLeI32(data.data() + 0, 55);
  platform::PutLeI32(data.data() + 4, 0x1234);
  platform::PutLeI32(data.data() + 8, 9);
  platform::PutLeI32(data.data() + 12, 200);  // claims 200 records, holds 3
  for (int i = 0; i < 3; ++i) {
    platform::PutLeI32(data.data() + 244 + 288 * i, i == 1 ? 1001 : 500 + i);
    platform::PutLeI32(data.data() + 244 + 288 * i + 192, 1000 * i);
  }
  EXPECT_EQ(app.OnTableInfo(data.data(), data.size()), 1);
  EXPECT_EQ(app.GetRoomID(), 55);
  EXPECT_EQ(app.GetTableInfoWord(), 0x1234);
  // The claimed 200 is cut to what the bytes hold: (1108 - 244) / 288 = 3. The notification
  // dispatcher, in contrast, drops a table record with such a count whole.
  EXPECT_EQ(app.GetPlayerCount(), 3);
  EXPECT_EQ(app.Seat(2).Silver(), 2000);
  // The chair comes from the record's position in the list, and the table number from the header
  // word at byte 8.
  EXPECT_EQ(app.Seat(2).Chair(), 2);
  EXPECT_EQ(app.Seat(2).Table(), 9);
  EXPECT_EQ(app.GetChairNO(), 1);
  EXPECT_EQ(app.GetTableNO(), 9);
}

TEST_F(Records, BoutResultUpdatesOccupiedChairsAndHistory) {
  app.Seat(0) = MakeUser(1000, 0, 0, "a");
  app.Seat(1) = MakeUser(1001, 1, 0, "b");
  app.Seat(2) = MakeUser(1002, 2, 0, "c");
  std::vector<uint8_t> r(432, 0);
  const int32_t change[4] = {30, -10, 0, -20};
  // Each chair has one word in each group: score before at 96, silver before at 128, score change
  // at 160, silver change at 192. Chair 0 ends at 100 + 30 = 130 and 500 + 60 = 560, whatever its
  // seat held earlier.
  for (int c = 0; c < 4; ++c) {
    platform::PutLeI32(r.data() + 96 + 4 * c, 100);
    platform::PutLeI32(r.data() + 128 + 4 * c, 500);
    platform::PutLeI32(r.data() + 160 + 4 * c, change[c]);
    platform::PutLeI32(r.data() + 192 + 4 * c, change[c] * 2);
  }
  platform::PutLeI32(r.data() + 420, 0x4);  // chair 2 is not updated
  const int playedBefore = app.Seat(0).Word(UserRecord::kPlayed);
  app.OnGameResult(r.data(), r.size());
  EXPECT_EQ(app.Seat(0).Score(), 130);
  EXPECT_EQ(app.Seat(0).Silver(), 560);
  EXPECT_EQ(app.Seat(0).Word(UserRecord::kPlayed), playedBefore + 1);
  EXPECT_EQ(app.Seat(1).Score(), 90);
  EXPECT_EQ(app.Seat(2).Score(), MakeUser(1002, 2, 0, "c").Score());
  EXPECT_EQ(app.GetBoutCount(), 1);
  // Chair 3 has no player, yet its change enters the history, so the history follows chairs and
  // not occupied seats.
  EXPECT_EQ(app.GetScoreHistory(3, 0), -20);
}

TEST_F(Records, MatchResultSetsScoreAndSilverFromTheirOwnBeforeValues) {
  // With match_ set, the results are looked for in the server player records, so this test fills
  // no seat.
  app.match_ = 1;
  std::vector<uint8_t> r(432, 0);
  platform::PutLeI32(r.data() + 8, 2);
  platform::PutLeI32(r.data() + 96 + 4, 100);   // chair 1 score before
  platform::PutLeI32(r.data() + 128 + 4, 900);  // chair 1 silver before
  platform::PutLeI32(r.data() + 160 + 4, -7);
  platform::PutLeI32(r.data() + 192 + 4, 50);
  app.OnGameResult(r.data(), r.size());
  EXPECT_EQ(app.ServerPlayer(1).Word(ServerPlayerRecord::kScore), 93);
  EXPECT_EQ(app.ServerPlayer(1).Word(ServerPlayerRecord::kSilver), 950);
  EXPECT_EQ(app.ServerPlayer(2).Word(ServerPlayerRecord::kScore), 0);  // beyond the chair count
}

TEST_F(Records, HostileValuesWrapInsteadOfOverflowing) {
  app.Seat(0) = MakeUser(1000, 0, 0, "a");
  app.Seat(0).SetWord(UserRecord::kPlayed, 0x7FFFFFFF);
  std::vector<uint8_t> r(432, 0x49);
  // The mask word must be cleared: 0x49494949 has bit 0 set, and that would leave chair 0 out of
  // the update.
  platform::PutLeI32(r.data() + 420, 0);
  app.OnGameResult(r.data(), r.size());
  // 0x49494949 added to itself is 0x92929292, past the signed 32-bit range. The sum has to be
  // taken on unsigned values, because signed overflow is undefined in C++.
  EXPECT_EQ(app.Seat(0).Score(), static_cast<int32_t>(0x92929292u));
  EXPECT_EQ(app.Seat(0).Word(UserRecord::kPlayed), static_cast<int32_t>(0x80000000u));
  std::vector<uint8_t> u(64, 0x7F);
  platform::PutLeI32(u.data() + 4, 0);
  app.UpdatePlayerResult(u.data(), u.size());
  EXPECT_EQ(app.Seat(0).Silver(), static_cast<int32_t>(0xFEFEFEFEu));
}

TEST_F(Records, ThirtyFirstBoutOverwritesColumnZero) {
  for (int b = 0; b < 31; ++b) {
    const int32_t v[8] = {b + 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(app.AddScoreHistory(v), b + 1);
  }
  // Thirty columns are kept, so bout 31 lands in column 30 % 30 = 0 and replaces the first.
  EXPECT_EQ(app.GetScoreHistory(0, 0), 31);
  EXPECT_EQ(app.GetScoreHistory(0, 1), 2);
  // The total is a running sum that still includes the overwritten bout: 496, where adding up the
  // thirty stored columns would give 495.
  EXPECT_EQ(app.GetScoreTotal(0), 31 * 32 / 2);
  EXPECT_EQ(app.GetScoreTotal(1), 31);
  app.ResetScoreHistory();
  EXPECT_EQ(app.GetBoutCount(), 0);
  EXPECT_EQ(app.GetScoreTotal(0), 0);
}

TEST_F(Records, RankingPutsTheOwnEntryFirstThenTheLeadingOnes) {
  std::vector<uint8_t> list(24 + 6 * 64, 0);
  platform::PutLeI32(list.data() + 4, 6);
  platform::PutLeI32(list.data() + 8, 3);
  platform::PutLeI32(list.data() + 20, 1);
  const int32_t ids[6] = {11, 12, 13, 1001, 15, 16};
  const int32_t ranks[6] = {9, 7, 8, 99, 2, 1};
  for (int i = 0; i < 6; ++i) {
    platform::PutLeI32(list.data() + 24 + 64 * i, ids[i]);
    platform::PutLeI32(list.data() + 24 + 64 * i + 12, ranks[i]);
  }
  app.SetRankingList(list.data(), list.size());
  app.SortRanking();
  // The own entry leads despite its rank of 99. Then come the first three received, as many as the
  // word at byte 8, ordered by rank: 12, 13, 11 with 7, 8, 9. The others follow by rank, although
  // 16 and 15 hold the better ranks 1 and 2.
  const int32_t expected[6] = {1001, 12, 13, 11, 16, 15};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(app.Ranking().entries[static_cast<size_t>(i)].UserId(), expected[i]) << i;
  // The server's list, as it comes: sorted, and each player's standing in
  // its server record (an empty record, user id 0, is nobody's).
  app.ServerPlayer(2).SetWord(ServerPlayerRecord::kUserId, 16);
  // Entry 5 is user 16, whose id is in server record 2, so its words at 4, 8 and 12 must show up
  // there as score, silver and rank. The match is by user id, not by position.
  platform::PutLeI32(list.data() + 24 + 64 * 5 + 4, 321);
  platform::PutLeI32(list.data() + 24 + 64 * 5 + 8, 77);
  app.StoreRankingList(list.data(), list.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(app.Ranking().entries[static_cast<size_t>(i)].UserId(), expected[i]) << i;
  EXPECT_EQ(app.ServerPlayer(2).Word(ServerPlayerRecord::kRank), 1);
  EXPECT_EQ(app.ServerPlayer(2).Word(ServerPlayerRecord::kScore), 321);
  EXPECT_EQ(app.ServerPlayer(2).Word(ServerPlayerRecord::kSilver), 77);
  EXPECT_EQ(app.ServerPlayer(0).Word(ServerPlayerRecord::kRank), 0);
}

TEST_F(Records, ServerListsKeepChairsInsideTheTable) {
  // SetPlayersFromTable with chairs outside 0..7 and a count past the bytes.
  std::vector<uint8_t> rec(68 + 2 * 136, 0);
  platform::PutLeI32(rec.data() + 8, 4);
  platform::PutLeI32(rec.data() + 12, 2);
  // The header claims 50 records, but the bytes hold (340 - 68) / 136 = 2.
  platform::PutLeI32(rec.data() + 16, 50);
  platform::PutLeI32(rec.data() + 68, 1001);
  platform::PutLeI32(rec.data() + 68 + 16, 2);
  platform::PutLeI32(rec.data() + 68 + 136, 1009);
  // Chair 300 lies outside the table, so user 1009 is not stored. The player count is still 2,
  // since it follows the records present and not the seats filled.
  platform::PutLeI32(rec.data() + 68 + 136 + 16, 300);
  app.SetPlayersFromTable(rec.data(), rec.size());
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.Seat(2).UserId(), 1001);
  EXPECT_EQ(app.FindUserRecord(1009), nullptr);
  EXPECT_EQ(app.GetChairNO(), 2);
  // Short records do nothing.
  app.SetPlayersFromList(rec.data(), 10);
  app.UpdateChairValue(rec.data(), 19);
  app.UpdatePlayerResult(rec.data(), 63);
  EXPECT_EQ(app.Seat(2).UserId(), 1001);
}

TEST_F(Records, ForceExitAndSafeBoxRules) {
  // The safe box needs both this configuration bit and the silver option; the first check shows
  // that the bit alone is not enough.
  app.Room().SetWord(RoomBlock::kRoomConfig, kRoomConfigSafeBox);
  EXPECT_FALSE(app.IsSafeBoxEnabled());
  app.Room().SetWord(RoomBlock::kRoomOption, kRoomOptionSilver);
  EXPECT_TRUE(app.IsSafeBoxEnabled());
  EXPECT_TRUE(app.CanRequestForceExit());
  app.Room().SetWord(RoomBlock::kRoomConfig, kRoomConfigBit1);
  EXPECT_FALSE(app.CanRequestForceExit());
}

}  // namespace
