// The table model: seats, start checks, turn order, and the settlement
// arithmetic (covered losses, fees, the zero-sum rule).
#include "rules/game_table.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>

#include "rules/random.h"
#include "rules/support/table_setup.h"

namespace {

// Opens the protected settings so a test can settle without a started bout.
class ProbeTable : public CGameTable {
 public:
  // The option word is the only setting a test chooses here; the cover tests pass 0x4000000 to
  // bound each loss by the loser's own balance.
  explicit ProbeTable(uint32_t options = 0) : CGameTable(7, 0, 1, 4, options, 0) {}
  void SetSettings(const BoutSettings& s) { settings_ = s; }
  void SetBaseSilver(int v) { baseSilver_ = v; }
  void SetAllFlag4(int v) { allFlag4_ = v; }
  // Points a game would assign.
  std::array<int32_t, 4> points{};
  // Stands in for a game's scoring by handing out the points the test has set, so they must be set
  // before the bout is ended.
  int SettleScores(GameResult&, int, int, std::span<int32_t> p) override {
    for (int c = 0; c < 4; ++c) p[c] = points[c];
    return 0;
  }
  // Works out the raw amounts before any cover or fee: with a base score of 10 and a base silver
  // of 1000, 30 points become 300 score and 30000 silver.
  int FillResultHook(GameResult& r, int, std::span<int32_t> score, std::span<int32_t> silver) override {
    for (int c = 0; c < 4; ++c) {
      score[c] = r.points[c] * baseScore_;
      silver[c] = r.points[c] * baseSilver_;
    }
    return 0;
  }
};

// Fills the chairs in order, leaving out the one given; -1 leaves out none. A failed assertion
// ends only this function, not the test that called it.
void Seat(CGameTable& t, int except = -1) {
  for (int c = 0; c < 4; ++c)
    if (c != except) {
      ASSERT_GT(t.AddPlayer(MakePlayer(c)), 0);
    }
}

TEST(GameTableSeats, AddRemoveAndTurnOrder) {
  CGameTable t(1, 0, 1, 4, 0, 0);
  EXPECT_EQ(t.AddPlayer(MakePlayer(1)), 1);
  // A player who is refused still belongs to the caller, so the test deletes it. One who is seated
  // is left to the table.
  TablePlayer* taken = MakePlayer(1);
  taken->userId = 999;
  EXPECT_EQ(t.AddPlayer(taken), -1);  // chair taken
  delete taken;
  TablePlayer* bad = MakePlayer(4);
  EXPECT_EQ(t.AddPlayer(bad), -1);  // no such chair
  delete bad;
  EXPECT_TRUE(t.IsPlayer(101));
  EXPECT_EQ(t.RemovePlayer(101, true), 1);
  EXPECT_EQ(t.RemovePlayer(101, true), -1);
  EXPECT_EQ(t.Seat(1), nullptr);

  // Turns run downwards through the chair numbers, 0, 3, 2, 1 and back to 0; PrevChair goes the
  // other way.
  EXPECT_EQ(t.NextChair(0), 3);
  EXPECT_EQ(t.NextChair(3), 2);
  EXPECT_EQ(t.PrevChair(3), 0);
  EXPECT_STREQ(t.GetChairLabel(0), "【甲】");
  // Chair numbers outside the table, above or below, get a general label.
  EXPECT_STREQ(t.GetChairLabel(8), "游戏玩家");
  EXPECT_STREQ(t.GetChairLabel(-1), "游戏玩家");
}

TEST(GameTableSeats, RemovingADeletedUserNeverLeavesASeatBehind) {
  CGameTable t(1, 0, 1, 4, 0, 0);
  t.AddPlayer(MakePlayer(2));
  // A looker-on carries the number of the chair it watches, so it shares chair 2 with the seated
  // player 102. Removal has to tell them apart by user id.
  auto* look = MakePlayer(2);
  look->userId = 555;
  look->lookOn = 1;
  t.AddLookerOn(look);
  EXPECT_TRUE(t.IsLookerOn(555));
  t.RemoveLookerOn(102, 2);  // a seated player is not removed as a looker-on
  EXPECT_NE(t.Seat(2), nullptr);
  t.RemoveLookerOn(555, 2);
  EXPECT_FALSE(t.IsLookerOn(555));
  // Removed as a player, a looker-on leaves the seat it watches as it was.
  auto* watcher = MakePlayer(2);
  watcher->userId = 556;
  watcher->lookOn = 1;
  t.AddLookerOn(watcher);
  // The flag is a marker: if removing the looker-on cleared the seat as well, it would be gone in
  // the check below.
  t.SetChairFlags(2, 0x40);
  // The result tells the two kinds of removal apart: 2 for a looker-on, 1 for a seated player.
  EXPECT_EQ(t.RemovePlayer(556, true), 2);
  EXPECT_FALSE(t.IsLookerOn(556));
  EXPECT_NE(t.Seat(2), nullptr);
  EXPECT_EQ(t.ChairFlags(2), 0x40);
  EXPECT_TRUE(t.IsPlayer(102));
  t.RemoveUser(102, true);
  EXPECT_EQ(t.Seat(2), nullptr);
}

// One departure from a table of four acceptable players, with the expected answer. A chair of -1
// switches that departure off, and an expected value of 1 means the bout starts.
struct StartCase {
  const char* name;
  int emptyChair;          // -1 none
  int silverChair;         // chair whose silver is set to silverValue
  int silverValue;
  int scoreChair;
  int scoreValue;
  int boutsChair;          // chair whose bout count starts at the limit
  // With 0, the very first bout is already over the table's limit.
  int maxTableBouts;
  int expected;
  int expectedChair;
};

TEST(GameTableStart, EachRefusalFromASeatState) {
  const StartCase cases[] = {
      {"all seated", -1, -1, 0, -1, 0, -1, 1000, 1, -1},
      {"empty chair", 2, -1, 0, -1, 0, -1, 1000, kStartChairEmpty, 2},
      {"silver at minimum", -1, 1, 5000, -1, 0, -1, 1000, 1, -1},
      {"silver below minimum", -1, 1, 4999, -1, 0, -1, 1000, kStartSilverLow, 1},
      {"score below minimum", -1, -1, 0, 3, -1000001, -1, 1000, kStartScoreLow, 3},
      {"score above maximum", -1, -1, 0, 0, 1000001, -1, 1000, kStartScoreHigh, 0},
      {"player bouts", -1, -1, 0, -1, 0, 2, 1000, kStartPlayerBouts, 2},
      {"table bouts", -1, -1, 0, -1, 0, -1, 0, kStartTableBouts, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CGameTable t(1, 0, 1, 4, 0, 0);
    for (int c = 0; c < 4; ++c) {
      if (c == k.emptyChair) continue;
      TablePlayer* p = MakePlayer(c);
      if (c == k.silverChair) p->silver = k.silverValue;
      if (c == k.scoreChair) p->score = k.scoreValue;
      // The start raises a player's count before comparing it, so a count already at the limit is
      // enough for a refusal.
      if (c == k.boutsChair) p->boutCount = 1000;
      t.AddPlayer(p);
      t.SetUserFlags(c, 4);  // a silver bout
    }
    BoutSettings s = OpenSettings(10);
    s.minSilver = 5000;
    s.maxTableBouts = k.maxTableBouts;
    // A value that no case expects, so an expected -1 shows that StartBout wrote the chair even
    // when it has none to name.
    int chair = -7;
    EXPECT_EQ(t.StartBout(&chair, s), k.expected);
    EXPECT_EQ(chair, k.expectedChair);
    if (k.expected == 1) {
      EXPECT_TRUE(t.IsPlaying());
      EXPECT_EQ(t.GetCurrentChair(), t.Banker());
      EXPECT_EQ(t.BoutId().size(), 30u);
      EXPECT_EQ(t.FirstBoutFlag(), 1);
    } else if (k.expected != kStartChairEmpty) {
      EXPECT_EQ(t.BoutNumber(), 1);  // a refused start keeps the raised bout number
    }
  }
}

TEST(GameTableStart, BoutCountsRaisedUntilTheRefusingChair) {
  CGameTable t(1, 0, 1, 4, 0, 0);
  Seat(t);
  t.Seat(1)->boutCount = 5;
  BoutSettings s = OpenSettings(10);
  s.maxPlayerBouts = 5;
  int chair = -1;
  // Chairs are taken in order: chair 0 goes from 0 to 1, chair 1 from 5 to 6, which is over the
  // limit of 5, and chair 2 is not reached. The refusal does not take the raised counts back.
  EXPECT_EQ(t.StartBout(&chair, s), kStartPlayerBouts);
  EXPECT_EQ(chair, 1);
  EXPECT_EQ(t.Seat(0)->boutCount, 1);
  EXPECT_EQ(t.Seat(1)->boutCount, 6);
  EXPECT_EQ(t.Seat(2)->boutCount, 0);
}

TEST(GameTableStart, ReadyCountModeMarksTheOthersAway) {
  for (int minimum : {2, 3}) {
    CGameTable t(1, 0, 1, 4, 0, 0);
    Seat(t);
    // The flag on this one chair switches the whole table to counting ready players. Chairs 0 and
    // 2 are ready, so a minimum of 2 starts the bout with chairs 1 and 3 marked away, while 3
    // refuses it.
    t.SetChairFlags(0, kChairFlagReadyStart);
    t.SetChairReady(0);
    t.SetChairReady(2);
    BoutSettings s = OpenSettings(10);
    s.minReadyPlayers = minimum;
    int chair = 0;
    const int r = t.StartBout(&chair, s);
    if (minimum == 2) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(t.Seat(1)->away, 1);
      EXPECT_EQ(t.Seat(3)->away, 1);
      EXPECT_EQ(t.Seat(0)->away, 0);
      EXPECT_EQ(t.SitOutCount(1), 1);
      EXPECT_EQ(t.SavedRecord(0)[0], 100);  // saved records: ready chairs only
      EXPECT_EQ(t.SavedRecord(1)[0], 0);
    } else {
      EXPECT_EQ(r, kStartChairEmpty);
      // Too few ready players is no single chair's doing, so no chair is named.
      EXPECT_EQ(chair, -1);
    }
  }
}

TEST(GameTableHooks, CountdownAndRefundsStaySwitchedOff) {
  CGameTable t(1, 0, 1, 4, 0, 0);
  EXPECT_EQ(t.StartCountdown(1, 30), 0);
  EXPECT_EQ(t.IsCountdownRunning(), 0);
  EXPECT_EQ(t.GetCountdownRemaining(123456), 0);
  // The amount comes back unchanged, meaning that none of the loss was refunded.
  EXPECT_EQ(t.RefundLoss(50), 50);
}

// ---- settlement ----

TEST(GameTableFees, TieredTableFeeAtRateOne) {
  ProbeTable t;
  Seat(t);
  BoutSettings s;
  s.feeMode = kFeeTiered;
  s.tableFeeRate = 1;
  t.SetSettings(s);
  const std::pair<int, int> cases[] = {{100, 0}, {101, 1}, {5000, 50}, {30000, 600}, {200000, 10000}, {-500, 0}};
  // The share grows with the win: 5000 pays 1 percent, 30000 pays 2 and 200000 pays 5. A win of
  // 100 is still free, 101 pays 1 after rounding down, and a loss pays nothing.
  for (auto [change, fee] : cases) {
    std::array<int32_t, 8> balances{}, changes{}, fees{};
    changes[0] = change;
    EXPECT_EQ(t.TakeTableFees(balances, changes, fees), fee) << change;
    EXPECT_EQ(fees[0], fee);
    EXPECT_EQ(changes[0], change - fee);
  }
}

TEST(GameTableFees, FixedFeeShortfallComesFromTheWinnersInChairOrder) {
  ProbeTable t;
  Seat(t);
  BoutSettings s;
  s.feeMode = kFeeFixed;
  s.fixedFee = 50;
  t.SetSettings(s);
  std::array<int32_t, 8> balances{100, 30, 100, 100}, changes{100, -10, 0, -30}, fees{};
  // Chair 1 has 20 left: pays 20, chair 0 (the first winner) covers its 30.
  EXPECT_EQ(t.TakeTableFees(balances, changes, fees), 200);
  EXPECT_EQ(fees[1], 20);
  EXPECT_EQ(fees[0], 50 + 30);
  EXPECT_EQ(changes[0], 100 - 80);
  EXPECT_EQ(changes[1], -30);
  EXPECT_EQ(changes[3], -80);
}

TEST(GameTableFees, ServiceFeeOnEachBalance) {
  ProbeTable t;
  Seat(t);
  BoutSettings s;
  s.feeMode = kFeeServiceEach;
  s.serviceFeeRate = 50;
  s.serviceFeeThreshold = 1000;
  t.SetSettings(s);
  // The rate counts in ten-thousandths: 1000 * 50 / 10000 is 5. A balance of 999 is below the
  // threshold and pays nothing. For the last chair the product is 100000000000, too large for 32
  // bits before the division.
  std::array<int32_t, 8> balances{999, 1000, 3, 2000000000}, after{}, fees{};
  t.TakeServiceFees(balances, after, fees);
  EXPECT_EQ(fees[0], 0);
  EXPECT_EQ(fees[1], 5);
  EXPECT_EQ(fees[2], 0);
  EXPECT_EQ(fees[3], 10000000);  // 64-bit product, no overflow
  EXPECT_EQ(after[1], 995);
}

TEST(GameTableCover, SmallestBalanceBoundsEveryLoss) {
  ProbeTable t;
  // The smallest balance at the table is 100, so the loss of 200 is cut to 100 and the win shrinks
  // by the same amount.
  std::array<int32_t, 8> balances{1000, 100, 1000, 1000}, changes{200, -200, 0, 0};
  EXPECT_EQ(t.CoverLosses(balances, changes), 0);
  EXPECT_EQ(changes[0], 100);
  EXPECT_EQ(changes[1], -100);
}

TEST(GameTableCover, OwnBalanceOptionAndRoundingStayBalanced) {
  // S = 7 against W = 25: the ceiling shares 3 and 5 would take 8.
  ProbeTable t(0x4000000);
  std::array<int32_t, 8> balances{1000, 1000, 18, 1000}, changes{10, 15, -25, 0};
  EXPECT_EQ(t.CoverLosses(balances, changes), 0);
  EXPECT_EQ(changes[2], -18);
  EXPECT_EQ(changes[0] + changes[1], 18);
  // Chair 2 can pay 18 of its 25, so 7 must come off the wins. Chair 0 gives up 3, its share of
  // 2.8 rounded up, and chair 1 only the 4 that are left, which gives 7 and 11.
  EXPECT_EQ(changes[0], 7);
}

TEST(GameTableCover, NoWinnersOrNoPositiveBalanceIsSafe) {
  ProbeTable t;
  std::array<int32_t, 8> zeros{}, changes{-10, -10, 0, 0};
  // Zero balances cut both losses to nothing, although these changes did not add up to zero to
  // begin with.
  t.CoverLosses(zeros, changes);  // no winner: W = 0
  EXPECT_EQ(changes[0], 0);
  std::array<int32_t, 8> changes2{30, -30, 0, 0};
  EXPECT_EQ(t.CoverLosses(zeros, changes2), 0);  // nobody can pay
  EXPECT_EQ(changes2[0], 0);
}

TEST(GameTableCover, ZeroSumOverRandomBouts) {
  // The fixed seed gives the same bouts on each run, so a failing round can be repeated.
  std::mt19937 rng(20261221);
  for (int round = 0; round < 2000; ++round) {
    ProbeTable t(rng() % 2 ? 0x4000000 : 0);
    std::array<int32_t, 8> balances{}, changes{};
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
      changes[c] = static_cast<int32_t>(rng() % 2001) - 1000;
      sum += changes[c];
    }
    // The last chair takes whatever balances the other three, so each round starts from a zero
    // sum. Its change can be as large as 3000 either way.
    changes[3] = static_cast<int32_t>(-sum);
    for (int c = 0; c < 4; ++c) balances[c] = static_cast<int32_t>(rng() % 1500);
    // CoverLosses rewrites the changes in place, and the checks below need the amounts from before
    // it.
    const auto before = changes;
    t.CoverLosses(balances, changes);
    EXPECT_EQ(std::accumulate(changes.begin(), changes.begin() + 4, int64_t{0}), 0) << round;
    for (int c = 0; c < 4; ++c) {
      // Covering may shrink a win to nothing but not turn it into a loss, and it may not make a
      // loss larger.
      if (before[c] > 0) {
        EXPECT_GE(changes[c], 0);
      } else {
        EXPECT_GE(changes[c], before[c]);
      }
    }
  }
}

TEST(GameTableCover, ZeroSumCheckCancelsAnyImbalance) {
  ProbeTable t;
  for (int drift : {1, -1}) {
    // With a last argument of 0 the changes alone must add up to zero. 10 - 11 fails even though
    // the fee of 1 would make up the difference, and failing clears the changes and the fees
    // together.
    std::array<int32_t, 8> changes{10, -10 + drift, 0, 0}, fees{1, 0, 0, 0};
    EXPECT_EQ(t.CheckZeroSum(changes, fees, 0), 0);
    EXPECT_EQ(changes[0], 0);
    EXPECT_EQ(fees[0], 0);
  }
  // With a last argument of 1 the fees count too: 9 - 10 + 1 is 0, so nothing is cleared.
  std::array<int32_t, 8> changes{9, -10, 0, 0}, fees{1, 0, 0, 0};
  EXPECT_EQ(t.CheckZeroSum(changes, fees, 1), 1);
  EXPECT_EQ(changes[0], 9);
}

TEST(GameTableResult, SilverSettlementFromPointsBalancesWithFees) {
  for (int mode : {kFeeNone, kFeeTiered, kFeeServiceEach}) {
    SCOPED_TRACE(mode);
    ProbeTable t;
    Seat(t);
    for (int c = 0; c < 4; ++c) t.SetUserFlags(c, 4);
    BoutSettings s = OpenSettings(10);
    s.depositMultiplier = 1;
    s.feeMode = mode;
    s.tableFeeRate = 1;
    s.serviceFeeRate = 50;
    s.serviceFeeThreshold = 1;
    int chair = 0;
    ASSERT_EQ(t.StartBout(&chair, s), 1);
    // Set after the start, as is the low balance below, so that the start checks see neither.
    t.SetBaseSilver(1000);
    t.Seat(1)->silver = 700;  // cannot pay the whole loss
    t.points = {30, -10, -10, -10};
    GameResult r;
    t.ApplyBoutEnd(r, 0, 0, 0, nullptr);
    EXPECT_EQ(r.scoreChange[0], 300);
    EXPECT_EQ(r.scoreChange[1], -100);
    // Ten lost points at 1000 each ask for 10000, but chair 1 holds only 700.
    EXPECT_EQ(r.silverChange[1], -700);
    int64_t sum = 0;
    // Fees have already been taken out of the silver changes, so they must be added back for the
    // table to balance.
    for (int c = 0; c < 4; ++c) sum += int64_t{r.silverChange[c]} + r.fee[c];
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(t.Seat(0)->silver, 10000 + r.silverChange[0]);
    EXPECT_EQ(t.Seat(0)->score, 500 + 300);
    EXPECT_EQ(t.LossRefund(1), 0);
    std::array<uint8_t, GameResult::kFrameSize> bytes{};
    ASSERT_TRUE(r.WriteTo(bytes));
    EXPECT_EQ(GetRecordWord(bytes, 160), 300);  // score change of chair 0
    // Points start at byte 56 with four bytes for each chair, so this is chair 1.
    EXPECT_EQ(GetRecordWord(bytes, 56 + 4), -10);
  }
}

TEST(GameTableResult, PenaltyStaysInsideTheBalanceAndCap) {
  ProbeTable t;
  Seat(t);
  t.SetBaseSilver(1000);
  BoutSettings s;
  s.penaltyCap = 3000;
  s.penaltyPercent = 50;
  t.SetSettings(s);
  int share = 0;
  // Five points at 1000 make 5000, which the cap cuts to 3000; the share is 50 percent of the
  // capped amount.
  EXPECT_EQ(t.CalcPenalty(0, -5, &share), -3000);
  EXPECT_EQ(share, 1500);
  t.Seat(1)->silver = 200;
  EXPECT_EQ(t.CalcPenalty(1, -5, &share), -200);
  // The smallest 32-bit number times the base silver does not fit in 32 bits, yet the result must
  // still stop at the balance.
  EXPECT_EQ(t.CalcPenalty(1, INT32_MIN, &share), -200);
}

TEST(GameTableResult, SinglePlayerFixedFeeTakesWhatIsLeft) {
  ProbeTable t;
  Seat(t);
  t.SetAllFlag4(1);
  t.SetBaseSilver(100);
  BoutSettings s;
  s.feeMode = kFeeFixed;
  s.fixedFee = 50;
  t.SetSettings(s);
  // The balance is less than the fixed fee of 50, so the fee shrinks to 30 and the player ends at
  // zero, not below it.
  t.Seat(1)->silver = 30;
  PlayerResultRecord rec;
  ASSERT_EQ(t.FillPlayerResult(&rec, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(rec.fee, 30);
  EXPECT_EQ(rec.silverChange, -30);
  EXPECT_EQ(t.Seat(1)->silver, 0);
  // A chair that does not exist and a missing record are both refused with 0.
  EXPECT_EQ(t.FillPlayerResult(&rec, 0, 5, 0, nullptr), 0);
  EXPECT_EQ(t.FillPlayerResult(nullptr, 0, 1, 0, nullptr), 0);
}

TEST(GameTableReports, RowsByChairAndPackedRows) {
  ProbeTable t;
  Seat(t, 2);
  GameResult r;
  r.scoreChange = {5, -5, 0, 0};
  std::array<ResultRow, 4> rows{};
  ResultRowHeader header;
  ASSERT_EQ(t.FillResultHeader(r, 0, 0, 77, header, rows), 1);
  EXPECT_EQ(header.rowCount, 4);
  EXPECT_EQ(header.flags & 1, 1);  // not every player carries the silver flag
  EXPECT_EQ(rows[0].userId, 100);
  EXPECT_EQ(rows[0].won, 1);
  EXPECT_EQ(rows[1].lost, 1);
  EXPECT_EQ(rows[2].userId, 0);  // the empty chair keeps its place
  EXPECT_EQ(rows[2].value, 77);
  std::array<ResultRow, 4> packed{};
  // Packed rows close the gap left by the empty chair 2, so chair 3 moves up to row 2 and the
  // count falls to 3.
  ASSERT_EQ(t.FillPlayerResultRows(r, 0, 0, 77, header, packed), 1);
  EXPECT_EQ(header.rowCount, 3);
  EXPECT_EQ(packed[2].userId, 103);
  std::array<uint8_t, ResultRow::kSize> bytes{};
  packed[2].WriteTo(bytes);
  EXPECT_EQ(GetRecordWord(bytes, 0), 103);
  // Byte 12 holds the chair number, which still tells where a packed player sits.
  EXPECT_EQ(GetRecordWord(bytes, 12), 3);
  EXPECT_EQ(GetRecordWord(bytes, 44), 1);
}

TEST(GameTableRecords, HeaderWordsAndEnterInfo) {
  CGameTable t(9, 3, 1, 4, 0, 0);
  std::array<uint8_t, 244> raw{};
  PutRecordWord(raw, 4, 1);
  PutRecordWord(raw, 120, 17);
  PutRecordWord(raw, 124, 40);
  EXPECT_EQ(t.SetTableInfo(TableHeader::FromBytes(raw)), kTableStatusWaiting);
  EXPECT_EQ(t.HasTableInfo(), 1);
  EXPECT_EQ(t.GetFourthWord(), 1);
  EXPECT_EQ(t.BoutNumber(), 17);
  EXPECT_EQ(t.CollectScores(0), 40);
  // Ten bytes end long before the bout number at byte 120, and a field beyond the data reads as 0.
  EXPECT_EQ(TableHeader::FromBytes(std::span<const uint8_t>(raw.data(), 10)).BoutNumber(), 0);

  std::array<uint8_t, 88> enter{};
  // Filled with a pattern other than zero, so the 0 found at byte 84 must have been written by
  // FillEnterInfo.
  enter.fill(0xAB);
  EXPECT_EQ(t.FillEnterInfo(enter, 0, 0), 120);
  EXPECT_EQ(GetRecordWord(enter, 0), 9);
  EXPECT_EQ(GetRecordWord(enter, 52), 17);
  EXPECT_EQ(GetRecordWord(enter, 84), 0);
  std::array<uint8_t, 20> shortRecord{};
  // A buffer too short for the record is refused with 0.
  EXPECT_EQ(t.FillEnterInfo(shortRecord, 0, 0), 0);
}

}  // namespace
