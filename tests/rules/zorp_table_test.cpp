// This game's table: wall break, wall check, claim priorities and waits,
// arbitration, time-outs, flowers after the deal, settlement and the replay
// step stream.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/clock.h"
#include "rules/hand_notation.h"
#include "rules/rules_kit.h"
#include "rules/support/zorp_test_table.h"
#include "rules/zorp_table.h"

namespace {

using TestTable = ZorpTestTable;

TEST(ZorpTable, WallBreaksByDiceAndBanker) {
  TestTable t;
  t.SetDice(3, 4);
  t.SetBanker(2);
  EXPECT_EQ(t.CalcWallStart(), 122);  // chair 0's wall, (14 + 108) mod 144
  const struct {
    int d1, d2, banker;
  } kCases[] = {{1, 1, 0}, {2, 2, 0}, {3, 2, 1}, {6, 6, 3}, {1, 2, 2}};
  // The broken chair by s mod 4, then k quarters of 36 tiles: chair 0 -> 3,
  // 1 -> 0, 2 -> 1, 3 -> 2.
  auto expected = [](int s, int banker) {
    const int chairs[4] = {(banker + 3) % 4, banker, (banker + 1) % 4, (banker + 2) % 4};
    const int k[4] = {3, 0, 1, 2};
    return (2 * s + k[chairs[s % 4]] * 36) % 144;
  };
  for (const auto& c : kCases) {
    t.SetDice(c.d1, c.d2);
    t.SetBanker(c.banker);
    EXPECT_EQ(t.CalcWallStart(), expected(c.d1 + c.d2, c.banker)) << c.d1 << c.d2 << c.banker;
  }
}

TEST(ZorpTable, WallCheckNeedsEveryFlowerOnce) {
  TestTable t;
  t.PlainWall();
  EXPECT_EQ(t.IsWallComplete(), 1);
  std::vector<int> ids(144);
  std::iota(ids.begin(), ids.end(), 0);
  ids[143] = 136;  // the eighth flower gone, the first twice
  t.Reset(false);
  t.BuildWall(ids);
  EXPECT_EQ(t.IsWallComplete(), 0);
  ids[143] = 0;  // a fifth 1m instead of a flower
  t.Reset(false);
  t.BuildWall(ids);
  EXPECT_EQ(t.IsWallComplete(), 0);
}

TEST(ZorpTable, ClaimPrioritiesBySeat) {
  TestTable t;
  EXPECT_EQ(t.GetClaimPriority(3, 0, CLAIM_HU), 399);
  EXPECT_EQ(t.GetClaimPriority(2, 0, CLAIM_HU), 398);
  EXPECT_EQ(t.GetClaimPriority(1, 0, CLAIM_HU), 397);
  EXPECT_EQ(t.GetClaimPriority(0, 0, CLAIM_HU), 400);
  EXPECT_EQ(t.GetClaimPriority(1, 2, CLAIM_KONG | CLAIM_PENG), 299);
  EXPECT_EQ(t.GetClaimPriority(0, 2, CLAIM_PENG), 198);
  EXPECT_EQ(t.GetClaimPriority(1, 0, CLAIM_CHI), 97);
  TableRuleParams p = CZorpTable::GameParams();
  p.options |= 0x40000;
  CZorpTable multi(p);
  EXPECT_EQ(multi.GetClaimPriority(3, 0, CLAIM_HU), 400);
  EXPECT_EQ(multi.GetClaimPriority(1, 0, CLAIM_HU), 400);
  EXPECT_EQ(multi.GetClaimPriority(1, 0, CLAIM_PENG), 197);
}

TEST(ZorpTable, TimeOutsWithTheDefaultTimes) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(1000000);
  TestTable t;
  ASSERT_EQ(t.ThrowSeconds(), 15);
  ASSERT_EQ(t.ClaimSeconds(), 4);
  t.turnStart_ = clock.Ticks();
  t.throwTime_ = clock.Ticks();
  t.SetCurrentChair(1);
  t.status_ |= kMjThrown;
  t.claimOptions_ = {0, 0, CLAIM_PENG, 0};
  uint32_t elapsed = 0;
  clock.Advance(3499);
  EXPECT_EQ(t.AreClaimsSettled(0), 0);  // chair 2 still holds an option
  clock.Advance(1);
  EXPECT_EQ(t.AreClaimsSettled(0), 1);
  clock.Advance(6000 - 3500);
  EXPECT_EQ(t.IsClaimTimeOver(1, &elapsed), 0);
  EXPECT_EQ(elapsed, 6000u);
  clock.Advance(1);
  EXPECT_EQ(t.IsClaimTimeOver(1, &elapsed), 1);
  EXPECT_EQ(t.IsClaimTimeOver(2, &elapsed), 0);  // not the current chair
  clock.SetTicks(1000000 + 18000);
  EXPECT_EQ(t.IsThrowTimeOver(0), 0);
  clock.Advance(1);
  EXPECT_EQ(t.IsThrowTimeOver(0), 1);
  // A registered priority keeps the claims open.
  t.priority_[3] = 199;
  EXPECT_EQ(t.AreClaimsSettled(0), 0);
}

TEST(ZorpTable, HigherClaimsMakeLowerOnesWait) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  TestTable t;
  t.PlainWall();
  t.Give(1, "11m");
  const int tile = t.Thrown(0, "1m");
  t.status_ |= kMjThrown;
  t.claimOptions_[1] = CLAIM_PENG;
  ClaimRequest peng;
  peng.chair = 1;
  peng.source = 0;
  peng.tile = tile;
  peng.ids = {0, 9, -1};
  EXPECT_EQ(t.CheckPengRequest(peng), 1);
  t.priority_[3] = 399;  // a waiting hu of chair 3
  EXPECT_EQ(t.CheckPengRequest(peng), 0);
  t.priority_[3] = 0;

  // Chair 3 may still win: chair 1's peng waits up to 3000 ms after the throw.
  t.throwTime_ = clock.Ticks();
  t.claimOptions_[3] = CLAIM_HU;
  EXPECT_EQ(t.IsHuClaimPending(peng), 1);
  EXPECT_EQ(t.RegisteredPriority(1), 197);  // its peng priority
  EXPECT_EQ(t.Answered(1), 1);
  EXPECT_EQ(t.ArbitrateClaims(1), 0);  // already answered
  clock.Advance(3000);
  EXPECT_EQ(t.IsHuClaimPending(peng), 0);
  EXPECT_EQ(t.RegisteredPriority(1), 0);

  // Arbitration: 0 while an unanswered chair holds the hu option.
  t.answered_ = {1, 0, 1, 0};
  t.claimOptions_ = {0, CLAIM_PENG, 0, CLAIM_HU};
  EXPECT_EQ(t.ArbitrateClaims(1), 0);
  EXPECT_EQ(t.ClaimOptionsOf(1), 0);
  t.answered_[3] = 1;
  t.answered_[1] = 0;
  EXPECT_EQ(t.ArbitrateClaims(1), 1);
  t.answered_ = {1, 0, 1, 1};
  t.claimOptions_ = {0, 0, 0, 0};
  EXPECT_EQ(t.ArbitrateClaims(1), 1);  // nobody holds anything, all answered
}

// The claim that goes ahead: hu before kong before peng before chi, the
// first such chair in chair order deciding by whether it has answered.
TEST(ZorpTable, ArbitrationByClaimKindThenChair) {
  const int H = CLAIM_HU, K = CLAIM_KONG, P = CLAIM_PENG, C = CLAIM_CHI;
  const struct {
    const char* why;
    std::array<int32_t, 4> options, answered;
    int result;
  } kCases[] = {
      {"a kong that has answered beats a waiting peng", {P, K, P, 0}, {0, 1, 0, 1}, 1},
      {"a kong still to answer", {P, P, K, 0}, {0, 1, 0, 1}, 0},
      {"a peng beats a waiting chi", {0, C, P, 0}, {0, 0, 1, 1}, 1},
      {"the first of two hu claims in chair order", {0, H, H, 0}, {0, 1, 0, 1}, 1},
      {"the first hu claim has not answered", {0, 0, H, H}, {0, 1, 0, 1}, 0},
      {"hu before every other claim", {0, K, P, H}, {0, 1, 1, 0}, 0},
      {"no claims left but a chair to answer", {0, 0, 0, 0}, {0, 1, 0, 1}, 0},
      {"no claims left and everybody answered", {C, 0, 0, 0}, {0, 1, 1, 1}, 1},
      {"the arbitrating chair answered already", {0, H, 0, 0}, {1, 1, 1, 1}, 0},
  };
  for (const auto& c : kCases) {
    TestTable t;
    t.claimOptions_ = c.options;
    t.answered_ = c.answered;
    EXPECT_EQ(t.ArbitrateClaims(0), c.result) << c.why;
    EXPECT_EQ(t.Answered(0), 1) << c.why;
    if (!c.answered[0]) {
      EXPECT_EQ(t.ClaimOptionsOf(0), 0) << c.why;
    }
  }
  TestTable t;
  EXPECT_EQ(t.ArbitrateClaims(4), 0);
  EXPECT_EQ(t.ArbitrateClaims(-1), 0);
}

// This game's own claim operations take the same hostile requests as the
// mahjong table's without reading or writing outside their arrays, and
// change nothing.
TEST(ZorpTable, HostileRequestsAreRefusedWithoutChange) {
  ZorpTestTable t;
  t.PlainWall();
  t.Give(0, "123m456m789m123p5p");
  t.Give(1, "55p");
  const int thrown = t.Thrown(2, "5p");
  t.status_ |= kMjThrown;
  t.claimOptions_ = {CLAIM_HU, CLAIM_PENG, 0, 0};
  const auto wallBefore = t.Wall();
  const int chairs[] = {-1, 4, 8, 1000000};
  const int tiles[] = {-1, 144, 152, 100000, thrown};
  const int sources[] = {-1, 4, 2};
  for (int chair : chairs)
    for (int tile : tiles)
      for (int source : sources) {
        ClaimRequest r;
        r.chair = chair;
        r.source = source;
        r.tile = tile;
        r.ids = {-1, 152, 0};
        r.kind = 2;
        EXPECT_EQ(t.CheckPengRequest(r), 0);
        EXPECT_EQ(t.CheckMnGangRequest(r), 0);
        EXPECT_EQ(t.CheckPnGangRequest(r), 0);
        t.IsHuClaimPending(r);
        t.CanOthersHu(r);
        t.CanOthersRobKong(r);
        std::vector<int32_t> out(8, 0);
        t.FindHuClaimers(r, out);
        std::vector<int32_t> small(3, 0);
        EXPECT_EQ(t.FindHuClaimers(r, small), 0);
        HuRequest hu;
        hu.chair = chair;
        hu.source = source;
        hu.tile = tile;
        hu.huKind = HU_KIND_THROW;
        t.CheckMultiHuClaim(hu);
        EXPECT_EQ(t.OnHu(hu), 0);
        FlowerRequest f;
        f.chair = chair;
        f.tile = tile;
        EXPECT_EQ(t.OnHua(f), -1);
        HuResult scratch;
        EXPECT_EQ(t.CalcClaimOptions(chair, tile, scratch, 15) & CLAIM_HU, 0);
        EXPECT_EQ(t.CanHu(chair, tile, scratch, 4), 0);
        EXPECT_EQ(t.FindBestHu(chair, tile, scratch, 1), 0);
        t.GetClaimPriority(chair, source, CLAIM_HU);
        EXPECT_EQ(t.ArbitrateClaims(chair), 0);
        std::array<int, 64> ids;
        ids.fill(-1);
        ids[0] = tile;
        EXPECT_EQ(t.OnThrow(chair, ids.data()), -1);
        ThrowRequest autoThrow;
        autoThrow.chair = chair;
        t.MakeAutoThrow(autoThrow);
        EXPECT_EQ(autoThrow.ids[0], -1);
      }
  EXPECT_EQ(t.ReplaceFlowerAndDraw(8, 136), -1);
  std::vector<uint8_t> rec(6072);
  EXPECT_EQ(t.FillStartData(rec, 8, 0), 1);
  EXPECT_EQ(GetRecordWord(rec, 212), -1);  // no chair 8: no own hand
  EXPECT_EQ(t.FillTableData(rec, -1, 0), 1);
  ASSERT_EQ(t.Wall().size(), wallBefore.size());
  for (size_t i = 0; i < wallBefore.size(); ++i) {
    EXPECT_EQ(t.Wall()[i].status, wallBefore[i].status) << i;
    EXPECT_EQ(t.Wall()[i].owner, wallBefore[i].owner) << i;
  }
}

TEST(ZorpTable, ThrowOffersClaimsAndScoresThroughTheFans) {
  TestTable t;
  t.PlainWall();
  t.SetBanker(0);
  t.Give(0, "123m456m789m123p5p");  // waits on 5p
  t.Give(1, "5m5m");                  // could peng a 5m
  t.Give(2, "5p");
  const int thrown = t.IdHeldBy(2);  // chair 2's 5p
  ASSERT_EQ(t.ThrowOne(2, thrown), 4);
  EXPECT_TRUE(t.ClaimOptionsOf(0) & CLAIM_HU);
  EXPECT_EQ(t.ClaimOptionsOf(1), 0);
  EXPECT_EQ(t.ClaimOptionsOf(2), 0);
  EXPECT_EQ(t.Answered(1), 1);  // nothing to claim
  EXPECT_EQ(t.Answered(0), 0);
  EXPECT_EQ(t.Answered(2), 1);  // the thrower
  // The option test leaves the chair's fan table alone.
  EXPECT_EQ(t.Fans(0), FanTable{});

  HuResult hu;
  const int score = t.FindBestHu(0, thrown, hu, HU_KIND_THROW);
  EXPECT_EQ(score, 8 + 16 + 2 + 2 + 1 + 1 + 1 + 1);  // 清龙 门前清 平胡 喜相逢 缺一门 无字 单钓将
  EXPECT_EQ(t.Fans(0)[28], 16);
  EXPECT_EQ(t.SumFanTable(hu, FAN_CLASS_COUNT), score);
  HuResult probe;
  EXPECT_EQ(t.CanHu(0, thrown, probe, HU_KIND_THROW), 8);
  EXPECT_EQ(t.Fans(0)[28], 16);  // still the chosen reading's fans
  ZorpChairState s = t.ChairState(0);
  EXPECT_EQ(s.counts.Total(), 13);
  EXPECT_EQ(s.StatusOf(thrown), WALL_OUT);

  HuResult bestHu;
  EXPECT_EQ(t.FindBestWinningTile(0, bestHu), score);
}

TEST(ZorpTable, FlowersAreReplacedAfterTheDeal) {
  TestTable t;
  t.PrepareBout();  // no server settings file: 15 s and 4 s
  EXPECT_EQ(t.ThrowSeconds(), 15);
  EXPECT_EQ(t.ClaimSeconds(), 4);
  EXPECT_EQ(t.IsWallComplete(), 1);
  EXPECT_EQ(t.OnBoutPrepared(), 1);
  int exposed = 0;
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(t.FindFlowerInHand(c), -1) << c;
    exposed += static_cast<int>(t.Flowers(c).size());
    EXPECT_EQ(t.CountHandTiles(c), c == t.Banker() ? 14 : 13) << c;
  }
  int flowerStatus = 0;
  for (const WallTile& w : t.Wall())
    if (w.status == WALL_FLOWER) ++flowerStatus;
  EXPECT_EQ(exposed, flowerStatus);
}

TEST(ZorpTable, SettlementBalancesOrZeroes) {
  const struct {
    int mode, winner, loser;
    std::vector<int32_t> expected;
  } kCases[] = {
      {0x2000000, 1, -1, {-10, 30, -10, -10}},  // self-drawn worth 10
      {0x1000000, 1, 3, {0, 10, 0, -10}},       // on a throw
      {0x4000000, 2, 0, {-10, 0, 10, 0}},       // robbing a kong
      {0x2, 1, 3, {0, 0, 0, 0}},                // drawn bout
  };
  for (const auto& c : kCases) {
    TestTable t;
    t.boutMode_ = c.mode;
    t.winnerCount_ = 1;
    t.winnerChair_ = c.winner;
    t.losingChair_ = c.loser;
    t.hu_[c.winner].counters[0] = 8;
    t.hu_[c.winner].counters[2] = 2;  // 8 + 2
    MahjongResult result;
    std::vector<int32_t> points(8, 0);
    EXPECT_EQ(t.SettleScores(result, 0, 0, points), 0);
    EXPECT_EQ(std::vector<int32_t>(points.begin(), points.begin() + 4), c.expected) << c.mode;
  }
  // An unbalanced array is zeroed.
  TestTable t;
  t.boutMode_ = 2;
  MahjongResult result;
  std::vector<int32_t> points = {5, 0, 0, 0};
  t.SettleScores(result, 0, 0, points);
  EXPECT_EQ(points, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(t.GetBankerStreakFactor(), 0);
}

TEST(ZorpTable, SmallOperations) {
  TestTable t;
  for (int id : {19840324, 19840332, 19840335, 19840337}) EXPECT_EQ(t.IsRelayedMessageId(id), 1);
  for (int id : {19840323, 19840333, 19840334, 19840338}) EXPECT_EQ(t.IsRelayedMessageId(id), 0);
  HuUnit a{HU_UNIT_SEQUENCE, {3, 1, 2, 0}, 0, 0}, b{HU_UNIT_SEQUENCE, {1, 2, 3, 0}, 1, 0};
  HuUnit p{HU_UNIT_PUNG, {5, 5, 5, 0}, 0, 0}, q{HU_UNIT_PUNG, {5, 0, 0, 0}, 0, 0};
  HuUnit k{HU_UNIT_KNITTED, {}, 0, 0};
  EXPECT_EQ(t.IsSameUnit(a, b), 1);
  EXPECT_EQ(t.IsSameUnit(p, q), 1);
  EXPECT_EQ(t.IsSameUnit(a, p), 0);
  EXPECT_EQ(t.IsSameUnit(k, k), 0);
  t.SetMinimumFans(-3);
  EXPECT_EQ(t.MinimumFans(), 1);

  t.PlainWall();
  t.Give(2, "123m");
  EXPECT_EQ(t.RecordStep(), 4);
  const std::vector<uint8_t>& s = t.Steps();
  ASSERT_EQ(s.size(), 12u + 4 * 128);
  auto word = [&](size_t at) {
    return static_cast<int32_t>(s[at] | s[at + 1] << 8 | s[at + 2] << 16 | uint32_t{s[at + 3]} << 24);
  };
  EXPECT_EQ(word(4), 229700);
  EXPECT_EQ(word(8), 512);
  EXPECT_EQ(word(12), -1);                 // chair 0 holds nothing
  EXPECT_EQ(word(12 + 2 * 128), 0);        // chair 2: 1m, 2m, 3m in wall order
  EXPECT_EQ(word(12 + 2 * 128 + 4), 1);
  EXPECT_EQ(word(12 + 2 * 128 + 12), -1);
  // The record is bounded and starts afresh with every bout.
  while (t.RecordStep() != 0) {
  }
  EXPECT_LE(t.Steps().size(), CZorpTable::kMaxStepBytes);
  t.PrepareBout();
  EXPECT_TRUE(t.Steps().empty());

  ThrowRequest req;
  req.chair = 2;
  t.MakeAutoThrow(req);
  EXPECT_EQ(req.ids[0], 0);
  EXPECT_EQ(req.ids[1], -1);
  EXPECT_EQ(req.count, 1);
  EXPECT_EQ(req.autoFlag, 1);
}

// Another kind of table constructed later installs its own identity in the
// kit; this game's table still builds and counts its wall by the tile model.
int MirroredSuit(int id, int) { return id < 0 ? -1 : 2 - GetTileSuit(id) % 3; }

TEST(ZorpTable, OwnTileIdentityWhateverTheKitHolds) {
  TestTable t;
  TableRuleParams other;
  other.callbacks.suitOfId = &MirroredSuit;
  { CMahjongTable later(other); }
  EXPECT_EQ(GetRulesKitCallbacks().suitOfId, &MirroredSuit);
  t.PlainWall();
  for (int id : {0, 40, 80, 110, 140}) {
    EXPECT_EQ(t.GetSuitOfId(id), GetTileSuit(id)) << id;
    EXPECT_EQ(t.GetRankOfId(id), GetTileRank(id)) << id;
  }
  EXPECT_EQ(t.IsWallComplete(), 1);
  t.Give(1, "19m");
  EXPECT_EQ(t.Counts(1)[1], 1);
  EXPECT_EQ(t.Counts(1)[9], 1);
  InstallRulesKitCallbacks(DefaultRulesKitCallbacks());
}

}  // namespace

namespace {

// The ids a chair holds of a value, in wall order.
std::vector<int> HeldIds(const ZorpTestTable& t, int chair, const char* tile) {
  const TileValue v = ParseHand(tile).values.at(0);
  std::vector<int> ids;
  for (const WallTile& w : t.Wall())
    if (w.owner == chair && w.status == WALL_HELD && t.GetValueOfId(w.id) == v) ids.push_back(w.id);
  return ids;
}

// A bout driven through a flower, a throw and a peng, a kong on a throw with
// its replacement draw, a rob-kong query and a hu on a throw.
TEST(ZorpTable, WholeBoutSettlesToZero) {
  ZorpTestTable t;
  t.PlainWall();
  t.SetBanker(0);
  t.Give(0, "11m456m789m123p5p9s");
  t.Give(1, "1m");
  t.Give(2, "2s");
  t.Give(3, "999s5p");
  t.SetTileStatus(136, WALL_HELD);  // chair 2 holds a flower
  t.SetTileOwner(136, 2);
  t.IncCountOfId(2, 136);
  FlowerRequest flower;
  flower.chair = 2;
  flower.tile = 136;
  ASSERT_EQ(t.OnHua(flower), 0);
  EXPECT_EQ(t.ReplacementStreak(), 0);  // a flower is no replacement streak here
  EXPECT_EQ(t.GetTileStatus(136), WALL_FLOWER);

  // Chair 1 throws 1m, chair 0 pengs it.
  const int oneM = HeldIds(t, 1, "1m").at(0);
  ASSERT_EQ(t.ThrowOne(1, oneM), 4);
  EXPECT_EQ(t.ClaimOptionsOf(0), CLAIM_PENG);
  t.SetPhaseThrown();
  ClaimRequest peng;
  peng.chair = 0;
  peng.source = 1;
  peng.tile = oneM;
  const std::vector<int> own = HeldIds(t, 0, "1m");
  peng.ids = {own.at(0), own.at(1), -1};
  ASSERT_EQ(t.CheckPengRequest(peng), 1);
  ASSERT_EQ(t.OnPeng(peng), 0);

  // Chair 0 throws 9s, chair 3 kongs it and draws its replacement.
  const int nineS = HeldIds(t, 0, "9s").at(0);
  ASSERT_EQ(t.ThrowOne(0, nineS), 4);
  EXPECT_TRUE(t.ClaimOptionsOf(3) & CLAIM_KONG);
  t.SetPhaseThrown();
  ClaimRequest kong;
  kong.chair = 3;
  kong.source = 0;
  kong.tile = nineS;
  const std::vector<int> nines = HeldIds(t, 3, "9s");
  kong.ids = {nines.at(0), nines.at(1), nines.at(2)};
  ASSERT_EQ(t.CheckMnGangRequest(kong), 1);
  ASSERT_EQ(t.OnMnGang(kong), 0);
  EXPECT_GE(t.DrawFromTail(3), 0);

  // Chair 0 could rob a kong of 5p.
  const int fiveP = HeldIds(t, 3, "5p").at(0);
  ClaimRequest announce;
  announce.chair = 3;
  announce.source = 3;
  announce.tile = fiveP;
  announce.kind = 2;
  std::vector<int32_t> out(8, 0);
  EXPECT_EQ(t.FindHuClaimers(announce, out), 1);
  EXPECT_EQ(out[4], 8);
  EXPECT_EQ(out[5] + out[6], 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[3], 2);

  // Chair 3 throws 5p and chair 0 wins on it.
  ASSERT_EQ(t.ThrowOne(3, fiveP), 4);
  EXPECT_TRUE(t.ClaimOptionsOf(0) & CLAIM_HU);
  t.SetPhaseThrown();
  HuRequest hu;
  hu.chair = 0;
  hu.source = 3;
  hu.tile = fiveP;
  hu.huKind = HU_KIND_THROW;
  ASSERT_EQ(t.CheckHuRequest(hu), 1);
  ASSERT_EQ(t.OnHu(hu), 1);
  t.CalcWinFlags(0);
  // 幺九刻 缺一门 连六 无字 单钓将 on the base fan.
  EXPECT_EQ(t.HuScore(0), 8 + 5);
  const FanTable& fans = t.Fans(0);
  for (int fan : {73, 75, 71, 76, 79}) EXPECT_NE(fans[fan], 0) << fan;

  std::unique_ptr<GameResult> result = t.NewResultRecord();
  ASSERT_EQ(t.FillResultData(*result, 0, 0), 1);
  const auto& z = dynamic_cast<const ZorpResult&>(*result);
  EXPECT_EQ(z.points[0], 13);
  EXPECT_EQ(z.points[3], -13);
  EXPECT_EQ(z.points[0] + z.points[1] + z.points[2] + z.points[3], 0);
  EXPECT_EQ(z.kongsOnThrow[3], 1);
  EXPECT_EQ(z.flowers[2], 1);
  EXPECT_EQ(z.losingChair, 3);
  EXPECT_EQ(z.winnerFans, fans);
  int classSum = 0;
  for (int32_t w : z.huRecords[0].classTotals) classSum += w;
  EXPECT_EQ(classSum, t.HuScore(0));
  EXPECT_EQ(z.tilesHeld[0], 10);

  // Kong payments, where a settlement asks for them: one point from the giver.
  std::vector<int32_t> points(8, 0);
  EXPECT_EQ(t.CalcExtraScores(*result, 0, 0, points), 1);
  EXPECT_EQ(points[3], 1);
  EXPECT_EQ(points[0], -1);
}

}  // namespace

namespace {

TEST(ZorpTable, KongAndSecondHuWaitForOtherWinners) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(5000);
  ZorpTestTable t;
  t.PlainWall();
  t.Give(0, "123m456m789m123p5p");  // wins on 5p
  t.Give(3, "555p");
  const int fiveP = HeldIds(t, 3, "5p").at(0);
  ClaimRequest announce;
  announce.chair = 3;
  announce.source = 3;
  announce.tile = fiveP;
  announce.kind = 2;
  t.OnKongAnnounced(announce);
  EXPECT_EQ(t.CanOthersRobKong(announce), 1);  // chair 0 may rob it
  EXPECT_EQ(t.RegisteredPriority(3), 300);
  clock.Advance(3000);
  EXPECT_EQ(t.CanOthersRobKong(announce), 0);
  EXPECT_EQ(t.RegisteredPriority(3), 0);
  t.answered_[0] = 1;  // chair 0 passed
  clock.SetTicks(5000);
  EXPECT_EQ(t.CanOthersRobKong(announce), 0);

  // A second winner is waited for only when several may win.
  HuRequest hu;
  hu.chair = 1;
  hu.source = 2;
  hu.huKind = HU_KIND_THROW;
  t.throwTime_ = clock.Ticks();
  t.claimOptions_ = {CLAIM_HU, CLAIM_HU, 0, 0};
  t.answered_ = {0, 0, 1, 1};
  EXPECT_EQ(t.CheckMultiHuClaim(hu), 0);  // this game's options: one winner
  TableRuleParams p = CZorpTable::GameParams();
  p.options |= 0x40000;
  ZorpTestTable m(p);
  m.claimOptions_ = {CLAIM_HU, CLAIM_HU, 0, 0};
  m.answered_ = {0, 0, 1, 1};
  m.throwTime_ = clock.Ticks();
  EXPECT_EQ(m.CheckMultiHuClaim(hu), 1);  // chair 0 has not answered yet
  EXPECT_EQ(m.RegisteredPriority(1), 400);
  hu.huKind = HU_KIND_SELF_DRAWN;
  EXPECT_EQ(m.CheckMultiHuClaim(hu), 0);
  hu.huKind = HU_KIND_THROW;
  clock.Advance(3000);
  EXPECT_EQ(m.CheckMultiHuClaim(hu), 0);
  EXPECT_EQ(m.RegisteredPriority(1), 0);
}

}  // namespace
