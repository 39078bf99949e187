// The hall's start data: every field stored as it came, the seat and looker
// rules, the title list, and refused records that leave every record as it was.
#include <gtest/gtest.h>

#include "session/support/session_fixture.h"
#include "engine/support/test_home.h"

namespace {

// Every test starts with an application told by its command line that it is user 1001 at table 7,
// chair 1, not looking on. OnGameData checks the own record against that, so a test's own record
// must repeat these values to be accepted.
class StartData : public testing::Test {
 protected:
  void SetUp() override {
    app.SetCommandLine(MakeCommandLine(77, 1001, 7, 1, 0));
    ASSERT_TRUE(app.ParseCommandLine());
  }
  // A snapshot of every record the start data may touch.
  std::vector<uint8_t> Snapshot() {
    // Joins the raw bytes of room, table, seats and lookers, so one comparison catches a change in
    // any of them. Of the titles only their number enters, not their texts.
    std::vector<uint8_t> s(app.GetRoom().bytes.begin(), app.GetRoom().bytes.end());
    s.insert(s.end(), app.GetTable().bytes.begin(), app.GetTable().bytes.end());
    for (int i = 0; i < kMaxSeats; ++i) s.insert(s.end(), app.Seat(i).bytes.begin(), app.Seat(i).bytes.end());
    for (int i = 0; i < kMaxLookers; ++i) s.insert(s.end(), app.Looker(i).bytes.begin(), app.Looker(i).bytes.end());
    s.push_back(static_cast<uint8_t>(app.GetTitles().size()));
    s.push_back(static_cast<uint8_t>(app.GetTableNO()));
    return s;
  }

  // Stands before app because members are built in order: ZORP_HOME is set before the application
  // is constructed, and the folder is removed only after the application is gone.
  TestHome home{"start_"};
  TestGameApp app;
};

TEST_F(StartData, EveryFieldIsStoredAsItArrived) {
  const UserRecord own = MakeUser(1001, 1, 0, "me");
  const UserRecord other = MakeUser(1002, 3, 0, "other");
  const UserRecord looker = MakeUser(2001, 1, 1, "watcher");
  // The own record is second in the list but sits in chair 1, and the first one sits in chair 3,
  // so storing by list position instead of by chair would fail below.
  const StartDataParts parts = MakeStart(0, {other, own}, {looker}, {"新手", "高手"});
  const std::vector<uint8_t> data = WriteStartData(parts);
  ASSERT_EQ(data.size(), 444u + 176u + 3 * 320u + 360u);
  ASSERT_TRUE(app.OnGameData(data.data(), data.size()));

  EXPECT_EQ(app.GetRoom(), parts.room);
  EXPECT_EQ(app.GetRoomName(), "room");
  EXPECT_EQ(app.GetAreaName(), "area");
  EXPECT_EQ(app.GetNoticeHost(), "notices.example");
  // MakeStart leaves pattern values in the two count words, while the data carries the real list
  // lengths, so the expected table needs 2 and 1 put in.
  TableBlock table = parts.table;
  table.SetWord(TableBlock::kPlayerCount, 2);
  table.SetWord(TableBlock::kLookerCount, 1);
  EXPECT_EQ(app.GetTable(), table);
  EXPECT_EQ(app.GetTableNO(), 7);
  EXPECT_EQ(app.Seat(1), own);
  EXPECT_EQ(app.Seat(3), other);
  EXPECT_EQ(app.Seat(0).UserId(), 0);
  EXPECT_EQ(app.Looker(0), looker);
  EXPECT_EQ(app.Looker(1).UserId(), 0);
  EXPECT_EQ(app.GetTitleText(0), "新手");
  EXPECT_EQ(app.GetTitleText(1), "高手");
  EXPECT_EQ(app.GetTitles().size(), 2u);
  EXPECT_EQ(app.GetUserDisplayName(1002), "other[n1002]");
  EXPECT_EQ(app.GetUserChair(2001), 1);
  EXPECT_TRUE(app.IsLookOnUser(2001));
  EXPECT_TRUE(app.IsPlayerUser(1001));
}

TEST_F(StartData, OwnRecordMustMatchTheCommandLine) {
  struct Case {
    const char* what;
    UserRecord own;
  } cases[] = {
      {"other chair", MakeUser(1001, 2, 0, "me")},
      {"looking on", MakeUser(1001, 1, 1, "me")},
      {"absent", MakeUser(1003, 1, 0, "me")},
  };
  for (const auto& c : cases) {
    const auto before = Snapshot();
    const std::vector<uint8_t> data = WriteStartData(MakeStart(0, {c.own}, {MakeUser(2001, 1, 1, "w")}, {"x"}));
    EXPECT_FALSE(app.OnGameData(data.data(), data.size())) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
}

TEST_F(StartData, HostileLengthsAndCountsAreRefusedWithoutTouchingARecord) {
  const std::vector<uint8_t> good = WriteStartData(MakeStart(0, {MakeUser(1001, 1, 0, "me")}, {}, {"a"}));
  std::vector<std::vector<uint8_t>> bad;
  bad.emplace_back(good.begin(), good.end() - 1);
  bad.push_back(good);
  bad.back().push_back(0);
  // Room and table take 444 + 176 = 620 bytes, so 619 cuts the table block one byte short.
  bad.emplace_back(good.begin(), good.begin() + 619);
  for (int32_t count : {-1, 2, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    bad.push_back(good);
    // This word is the player count, truly 1 here. A count of 2 asks for 320 bytes more than the
    // data holds; the others are negative or so large that a size computed from them could
    // overflow.
    platform::PutLeI32(bad.back().data() + 444 + 8, count);
  }
  bad.push_back(good);
  platform::PutLeI32(bad.back().data() + 444 + 12, -5);
  bad.push_back(good);
  // The 360 bytes of titles are still there but no longer announced, so the data is too long.
  platform::PutLeI32(bad.back().data() + RoomBlock::kHasTitleList, 0);
  for (size_t i = 0; i < bad.size(); ++i) {
    const auto before = Snapshot();
    EXPECT_FALSE(app.OnGameData(bad[i].data(), bad[i].size())) << "case " << i;
    EXPECT_EQ(Snapshot(), before) << "case " << i;
  }
  EXPECT_FALSE(app.OnGameData(nullptr, 0));
  EXPECT_TRUE(app.OnGameData(good.data(), good.size()));
}

TEST_F(StartData, SkippedStateTwelveAndChairsOutsideTheTable) {
  // The own record is in state 12 as well, yet it is stored: the rule leaves out other players
  // only.
  const UserRecord own = MakeUser(1001, 1, 0, "me", kUserStateSkippable);
  const UserRecord idle = MakeUser(1002, 2, 0, "idle", kUserStateSkippable);
  const UserRecord far = MakeUser(1004, 9, 0, "far");
  const UserRecord busy = MakeUser(1003, 3, 0, "busy", 5);
  // Bit 0x40 without 0x2: other players in state 12 are left out.
  std::vector<uint8_t> data = WriteStartData(MakeStart(kRoomConfigBit6, {own, idle, far, busy}, {}));
  ASSERT_TRUE(app.OnGameData(data.data(), data.size()));
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.Seat(1), own);
  EXPECT_EQ(app.Seat(2).UserId(), 0);
  EXPECT_EQ(app.Seat(3), busy);
  // With 0x2 as well, they are stored.
  data = WriteStartData(MakeStart(kRoomConfigBit6 | kRoomConfigBit1, {own, idle}, {}));
  ASSERT_TRUE(app.OnGameData(data.data(), data.size()));
  // The first start data also seated a player in chair 3, so a count of 2 shows that the second
  // one does not add to the first.
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.Seat(2), idle);
}

TEST_F(StartData, TitleListStopsAtTheFirstEmptyText) {
  const std::vector<uint8_t> data =
      WriteStartData(MakeStart(0, {MakeUser(1001, 1, 0, "me")}, {}, {"a", "b", "", "d"}));
  ASSERT_TRUE(app.OnGameData(data.data(), data.size()));
  EXPECT_EQ(app.GetTitles().size(), 2u);
  // The "d" behind the empty text was not stored, and an index past the stored titles gives an
  // empty text.
  EXPECT_EQ(app.GetTitleText(3), "");
}

TEST_F(StartData, AtMostSixtyFourLookersAreStored) {
  std::vector<UserRecord> lookers;
  for (int i = 0; i < 70; ++i) lookers.push_back(MakeUser(3000 + i, 0, 1, "w"));
  const std::vector<uint8_t> data = WriteStartData(MakeStart(0, {MakeUser(1001, 1, 0, "me")}, lookers));
  ASSERT_TRUE(app.OnGameData(data.data(), data.size()));
  EXPECT_EQ(app.GetLookerCount(), 64);
  // The first 64 in order of arrival are kept, 3000 to 3063; the last six are dropped without the
  // data being refused.
  EXPECT_EQ(app.Looker(63).UserId(), 3063);
  EXPECT_FALSE(app.AddLooker(MakeUser(4000, 0, 1, "late")));
  EXPECT_EQ(app.FindUserRecord(4000), nullptr);
}

TEST_F(StartData, MatchStartDataHasOneExactLength) {
  RoomBlock room;
  room.SetWord(0, 5);
  TableBlock table;
  table.SetWord(0, 3);
  MatchBlock match;
  match.SetText(MatchBlock::kMatchName, 64, "杯赛");
  const std::vector<uint8_t> data = WriteMatchStartData(room, table, MakeUser(1001, 4, 0, "me"), match);
  ASSERT_EQ(data.size(), 2548u);
  EXPECT_FALSE(app.OnMatchGameData(data.data(), data.size() - 1));
  EXPECT_EQ(app.GetChairNO(), 1);
  ASSERT_TRUE(app.OnMatchGameData(data.data(), data.size()));
  EXPECT_EQ(app.GetRoomID(), 5);
  EXPECT_EQ(app.GetTable().TableNo(), 3);
  EXPECT_EQ(app.Seat(0).UserId(), 1001);
  EXPECT_EQ(app.GetMatchName(), "杯赛");
  // The record was sent with chair 4, but the user ends up in seat 0 and the own chair follows.
  EXPECT_EQ(app.GetChairNO(), 0);
}

}  // namespace
