// The table model's teams, turn timing, idle and join checks, play minutes,
// base deposit and level names, on a driven clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "rules/game_table.h"
#include "rules/support/table_setup.h"

namespace {

class TurnTable : public CGameTable {
 public:
  explicit TurnTable(uint32_t options = 0) : CGameTable(3, 20, 1, 4, options, 0) {}
  void SetTeams(std::array<int32_t, 4> t) {
    for (int c = 0; c < 4; ++c) teams_[c] = t[c];
  }
  void SetSettings(const BoutSettings& s) { settings_ = s; }
  void SetAllFlag2(int v) { allFlag2_ = v; }
  void SetActivityNow() { activity_ = platform::TickCount(); }
};

TEST(GameTableTeams, CountsWalksAndSplits) {
  TurnTable t;
  t.SetTeams({0, 1, 0, 1});
  EXPECT_EQ(t.CountTeams(), 2);
  EXPECT_EQ(t.CountTeamMembers(0), 2);
  EXPECT_EQ(t.CountOtherTeamMembers(0), 2);
  // Walks go in turn order: 0 -> 3 -> 2 -> 1.
  EXPECT_EQ(t.FindNextTeammate(0, 0), 2);
  EXPECT_EQ(t.FindNextOpponent(0, 0), 3);
  EXPECT_EQ(t.FindNextOpponent(1, 1), 0);
  EXPECT_EQ(t.FindNextTeammate(1, 2), -1);
  // 7 split between the two opponents of chair 0: the next one in turn order
  // takes the remainder.
  EXPECT_EQ(t.SplitAmong(3, 0, 7), 4);
  EXPECT_EQ(t.SplitAmong(1, 0, 7), 3);
  EXPECT_EQ(t.SplitAmong(0, 0, 7), 0);
  EXPECT_EQ(t.ComparePartners(2, 2, 5), -5);
  EXPECT_EQ(t.ComparePartners(0, 2, 5), 0);
  EXPECT_EQ(t.ComparePartners(0, 1, 5), 1);
  t.SetTeams({-1, -1, -1, -1});
  EXPECT_EQ(t.CountTeams(), 0);
  EXPECT_EQ(t.SplitAmong(1, 0, 7), 0);  // nobody outside the team: no division
  t.ResetTeams();
  EXPECT_EQ(t.CountTeams(), 4);
}

TEST(GameTableTurns, AllowanceStallAndTimeOuts) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(100000);
  TurnTable t;
  t.SetPlaying();
  t.SetCurrentChairTimed(2, 5);  // 5 s + 1000 ms
  EXPECT_EQ(t.TimeAllowance(), 6000u);
  clock.Advance(5999);
  EXPECT_EQ(t.IsTurnTimeUp(), 0);
  EXPECT_EQ(t.IsChairTimeUp(2), 0);
  clock.Advance(1);
  EXPECT_EQ(t.IsTurnTimeUp(), 1);
  EXPECT_EQ(t.IsChairTimeUp(2), 0);  // strictly longer than the allowance
  clock.Advance(1);
  EXPECT_EQ(t.IsChairTimeUp(2), 1);
  EXPECT_EQ(t.IsChairTimeUp(8), 0);
  // Stalled in a bout after twice the allowance and 10 s more.
  EXPECT_EQ(t.IsStalled(), 0);
  clock.SetTicks(100000 + 22000 - 1);
  EXPECT_EQ(t.IsStalled(), 0);
  clock.Advance(1);
  EXPECT_EQ(t.IsStalled(), 1);
  // Another chair's late request goes to the turn chair once the turn is old.
  EXPECT_EQ(t.GetTurnAfterTimeout(1, 30), 1);
  EXPECT_EQ(t.GetTurnAfterTimeout(1, 10), 2);
  EXPECT_EQ(t.GetTurnAfterTimeout(2, 10), 2);
  // The thinking time of a turn is counted when the turn passes.
  t.SetCurrentChairTimed(1, 5);
  EXPECT_EQ(t.ThinkingTime(2), 22000u);
  // Outside a bout: stalled after two idle minutes.
  t.ClearStatus(kTableStatusPlaying);
  EXPECT_EQ(t.IsStalled(), 0);
  clock.Advance(120001);
  EXPECT_EQ(t.IsStalled(), 1);
}

TEST(GameTableTurns, IdleKickJoinAndStartWindows) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(50000);
  TurnTable t;
  std::array<uint8_t, TableHeader::kSize> header{};
  header[4] = 1;    // a header is present
  header[136] = 1;  // kick idle tables
  t.SetTableInfo(TableHeader::FromBytes(header));
  EXPECT_EQ(t.IsIdleTooLong(), 0);
  clock.Advance(60001);
  EXPECT_EQ(t.IsIdleTooLong(), 1);
  header[136] = 0;
  t.SetTableInfo(TableHeader::FromBytes(header));
  clock.Advance(60001);
  EXPECT_EQ(t.IsIdleTooLong(), 0);

  TurnTable j;
  j.SetJoinTime(1, platform::TickCount());
  EXPECT_EQ(j.JoinedWithinSeconds(1, 10), 0);  // join checks off
  j.SetJoinCheck(1);
  EXPECT_EQ(j.JoinedWithinSeconds(1, 10), 1);
  EXPECT_EQ(j.JoinedWithinSeconds(0, 10), 0);  // never joined
  EXPECT_EQ(j.JoinedWithinSeconds(9, 10), 0);
  clock.Advance(10000);
  EXPECT_EQ(j.JoinedWithinSeconds(1, 10), 0);
}

TEST(GameTableBout, PlayMinutesDepositAndLevelNames) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(1000);
  TurnTable t;
  const int silver[] = {1000, 500, 800, 300};
  for (int c = 0; c < 4; ++c) ASSERT_GT(t.AddPlayer(MakePlayer(c, 100 * c, silver[c])), 0);
  int chair = -1;
  ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
  EXPECT_EQ(t.StartedWithinSeconds(1), 1);
  EXPECT_EQ(t.StartedWithinSeconds(0), 0);
  clock.Advance(125000);
  EXPECT_EQ(t.StartedWithinSeconds(100), 0);
  int seconds = -1, minutes = -1;
  t.GetPlayMinutes(&seconds, &minutes);
  EXPECT_EQ(seconds, 125);
  EXPECT_EQ(minutes, 2);
  BoutSettings capped = OpenSettings(1);
  capped.playSecondsCap = 100;
  t.SetSettings(capped);
  t.GetPlayMinutes(&seconds, &minutes);
  EXPECT_EQ(seconds, 0);  // above the cap
  EXPECT_EQ(minutes, 0);

  // Deposit: smallest silver 300 gives 2^1, the stake 20 gives x (20/10 + 1).
  EXPECT_EQ(t.CalcBaseDeposit(5), 5 * 2 * 3);
  t.SetAllFlag2(1);  // every player flag 2: no stake factor
  EXPECT_EQ(t.CalcBaseDeposit(5), 5 * 2);
  BoutSettings cap = OpenSettings(1);
  cap.depositCap = 7;
  t.SetSettings(cap);
  EXPECT_EQ(t.CalcBaseDeposit(5), 7);

  // Level names from the map, cut to 15 characters.
  LevelNameMap names;
  NameRecord rec{};
  const char* longName = "ABCDEFGHIJKLMNOPQRST";
  std::memcpy(rec.text, longName, std::strlen(longName));
  names[0] = rec;
  std::unique_ptr<GameResult> result = t.NewResultRecord();
  t.FillLevelNames(*result, 0, &names);
  EXPECT_EQ(std::string(result->levelNames[0].data()), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(result->levelNames[0][15], '\0');
  t.SetChairFlags(2, 1);  // a chair with flag 1: no names
  std::unique_ptr<GameResult> none = t.NewResultRecord();
  t.FillLevelNames(*none, 0, &names);
  EXPECT_EQ(none->levelNames[0][0], '\0');
}

TEST(GameTableBout, PlayerListOverLimitAndBankerOutcome) {
  TurnTable t;
  for (int c = 0; c < 4; ++c) ASSERT_GT(t.AddPlayer(MakePlayer(c, 10 * c, 100 + c)), 0);
  std::vector<uint8_t> list(4 + 52 * 4, 0xEE);
  EXPECT_EQ(t.FillPlayerList(list, nullptr), 0);  // no chair listed yet
  for (int c = 0; c < 4; ++c) t.SetChairStatus(c, 1);
  std::vector<uint8_t> shortList(4 + 52 * 3);
  EXPECT_EQ(t.FillPlayerList(shortList, nullptr), 0);
  ASSERT_EQ(t.FillPlayerList(list, nullptr), 1);
  EXPECT_EQ(GetRecordWord(list, 0), 4);
  for (int c = 0; c < 4; ++c) {
    const size_t base = 4 + 52 * static_cast<size_t>(c);
    EXPECT_EQ(GetRecordWord(list, base + 16), 100 + c);
    EXPECT_EQ(GetRecordWord(list, base + 20), c);
    EXPECT_EQ(GetRecordWord(list, base + 24), 10 * c);
    EXPECT_EQ(GetRecordWord(list, base + 28), 100 + c);
    EXPECT_EQ(list[base + 36], 0);  // no level names
    EXPECT_EQ(list[base], 0xEE);    // the first 16 bytes are not written
  }

  std::unique_ptr<GameResult> r = t.NewResultRecord();
  r->silverChange[2] = 500;
  EXPECT_EQ(t.IsOverLimit(*r), 0);  // option 0x2000000 is off
  TurnTable limited(0x2000000);
  BoutSettings s = OpenSettings(1);
  limited.SetSettings(s);
  EXPECT_EQ(limited.IsOverLimit(*r), 0);  // no limit set
  s.silverChangeLimit = 500;
  limited.SetSettings(s);
  EXPECT_EQ(limited.IsOverLimit(*r), 1);
  r->silverChange[2] = 499;
  EXPECT_EQ(limited.IsOverLimit(*r), 0);
  EXPECT_EQ(t.ReapplyStoredResult(ResultRowHeader{}, {}, nullptr), 0);  // nothing stored

  // The base level's banker outcome follows the bout mode's team bits.
  t.ResetTeams();
  EXPECT_EQ(t.IsBankerWinner(*r, 0, t.Banker()), 0);
  t.SetBoutMode(0, 1);  // mode 8: the banker's opponents
  EXPECT_EQ(t.IsBankerWinner(*r, 0, (t.Banker() + 1) % 4), 1);
  EXPECT_EQ(t.IsBankerWinner(*r, 0, t.Banker()), 0);
}

}  // namespace
