// The mahjong table's throws and claims: claim options for every chair, the
// claim checks and handlers, hu claims with their tie-breaking, settlement
// steps, and hostile requests refused without touching anything.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "rules/mahjong_table_fixture.h"
#include "rules/rules_kit.h"

namespace {

// The two phases the tests lay a table in: the turn chair still has to throw, or a tile is out and
// the claim window is open. Each keeps the playing bit and adds one phase bit.
constexpr int32_t kMustThrow = kTableStatusPlaying | kMjMustThrow;
constexpr int32_t kThrown = kTableStatusPlaying | kMjThrown;

// One throw with all four hands, indexed by chair. The hands are shorter than real ones, holding
// just enough tiles to open or deny a claim.
struct OptionsCase {
  const char* name;
  const char* hands[4];
  int thrower;
  const char* tile;
  // Claim bits per chair: 1 peng, 2 kong, 4 chi, 8 hu. They add up, so 3 is peng with kong and 12
  // is hu with chi. The thrower's entry is not compared.
  int expected[4];
};

TEST(MahjongClaims, OptionsAfterAThrowForEveryChair) {
  const OptionsCase cases[] = {
      // Chair 1 follows thrower 2 in turn order: only it may chi.
      {"chi for the next chair only", {"46m 19p", "46m 19p", "5m 19s", "46m 19s"}, 2, "5m", {0, 4, 0, 0}},
      {"peng", {"55m 19p", "1p", "5m 9s", "19s"}, 2, "5m", {1, 0, 0, 0}},
      {"peng and kong", {"19p", "1p", "5m 9s", "555m 19p"}, 2, "5m", {0, 0, 0, 3}},
      {"hu on the throw", {"123m 456p 789s 11z 46m", "19s", "5m", "19p"}, 2, "5m", {8, 0, 0, 0}},
      {"hu and chi for the next chair", {"1z", "123m 456p 789s 11z 46m", "5m", "19p"}, 2, "5m", {0, 12, 0, 0}},
      {"nothing", {"19m", "19p", "5m", "19s"}, 2, "5m", {0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case starts from a new pool, and all four hands draw from that one pool, so the 555m of
    // chair 3 and the 5m of the thrower are four separate tiles.
    IdPool pool;
    std::vector<std::vector<int>> hands;
    for (const char* h : k.hands) hands.push_back(pool.Take(h));
    TestMahjongTable t;
    // The thrower holds the thrown tile as its first tile.
    const int tile = hands[k.thrower][0];
    t.Lay(hands, k.thrower, kMustThrow);
    const auto ids = ThrowIds({tile});
    // The handler returns 4 in each case, even where no chair gets an option, so the result says
    // that the throw was accepted and not that a claim is open. A refused throw gives -1.
    ASSERT_EQ(t.OnThrow(k.thrower, ids.data()), 4);
    for (int c = 0; c < 4; ++c) {
      if (c == k.thrower) continue;
      EXPECT_EQ(t.ClaimOptionsOf(c), k.expected[c]) << "chair " << c;
    }
    // The thrown tile changes in two places that must agree: its wall status becomes out, and it
    // goes to the end of the thrower's discards.
    EXPECT_EQ(t.GetTileStatus(tile), WALL_OUT);
    EXPECT_EQ(t.Discards(k.thrower).back(), tile);
  }
}

TEST(MahjongClaims, OnlyTheLoneClaimerMayClaimFromTheThrower) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("55m"), pool.Take("46m"), pool.Take("5m"), pool.Take("1z")};
  TestMahjongTable t;
  t.Lay(hands, 2, kMustThrow);
  const auto ids = ThrowIds({hands[2][0]});
  t.OnThrow(2, ids.data());
  // Chair 0 may peng and chair 1 may chi: neither holds the claim alone.
  EXPECT_EQ(t.CanClaimFrom(0, 2), 0);
  EXPECT_EQ(t.CanClaimFrom(1, 2), 0);
  // Read after CanClaimFrom has refused chair 0, so a refusal must not leave bit 0x20 set in the
  // claim state.
  EXPECT_EQ(t.ClaimStateOf(0) & 0x20, 0);
  // The thrower can never take its own throw as a claim.
  EXPECT_EQ(t.CanClaimFrom(2, 2), 0);
}

TEST(MahjongClaims, ThrowIsValidatedBeforeAnythingMoves) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("123m"), pool.Take("456m"), pool.Take("789m"), pool.Take("11z")};
  const int other = hands[1][0];
  const int own = hands[0][0];
  // A request that breaks one rule while the rest of it is in order, so that no other check can
  // hide the one under test. The turn is at chair 0 in every row.
  struct Bad {
    const char* name;
    int chair;
    int32_t status;
    // A throw has 64 id slots, with -1 in the unused ones. The first slot must hold a tile: {-1,
    // own} is refused although a held tile follows.
    std::array<int, 64> ids;
  } bad[] = {
      {"not the turn chair", 1, kMustThrow, ThrowIds({other})},
      {"claim window phase", 0, kThrown, ThrowIds({own})},
      {"a tile of another chair", 0, kMustThrow, ThrowIds({other})},
      {"the same tile twice", 0, kMustThrow, ThrowIds({own, own})},
      {"no first id", 0, kMustThrow, ThrowIds({-1, own})},
      {"an id past the wall", 0, kMustThrow, ThrowIds({152})},
      {"chair out of range", 8, kMustThrow, ThrowIds({own})},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    // Each row gets its own table, so a tile moved by one bad request cannot affect the next row.
    TestMahjongTable t;
    t.Lay(hands, 0, b.status);
    EXPECT_EQ(t.OnThrow(b.chair, b.ids.data()), -1);
    // The 123m of chair 0 must still count three tiles after the refusal, with the status held and
    // no discard, so the handler has to check everything before its first write.
    EXPECT_EQ(t.CountHandTiles(0), 3);
    EXPECT_EQ(t.GetTileStatus(own), WALL_HELD);
    EXPECT_TRUE(t.Discards(0).empty());
  }
}

TEST(MahjongClaims, PengChecksTheThrownTileAndTheJokerRun) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("55m 1p"), pool.Take("2p"), pool.Take("5m 3p"), pool.Take("4p")};
  const int tile = hands[2][0];
  // Builds a peng request that always offers the two 5m of chair 0 for the thrown 5m. Only the
  // chair and source vary; the -1 marks the third id slot as unused, since a peng takes two tiles
  // from the hand.
  auto request = [&](int chair, int source) {
    ClaimRequest r;
    r.chair = chair;
    r.source = source;
    r.tile = tile;
    r.ids = {hands[0][0], hands[0][1], -1};
    return r;
  };
  {
    TestMahjongTable t;
    t.Lay(hands, 2, kMustThrow);
    const auto ids = ThrowIds({tile});
    t.OnThrow(2, ids.data());
    // The test opens the claim phase itself after the throw; the claim checks that follow are made
    // in that phase.
    t.SetPhaseThrown();
    EXPECT_EQ(t.CheckPengRequest(request(0, 3)), 0);  // owner is not the source
    // Checking changes nothing: the same request passes here and is still accepted by OnPeng a few
    // lines on.
    EXPECT_EQ(t.CheckPengRequest(request(0, 2)), 1);
    ClaimRequest three = request(0, 2);
    three.ids[2] = hands[0][2];
    EXPECT_EQ(t.CheckPengRequest(three), 0);  // too many ids
    EXPECT_EQ(t.OnPeng(request(0, 2)), 0);
    EXPECT_EQ(t.Pengs(0).size(), 1u);
    // The tile taken from the thrower and the tiles from the claimer's hand get different
    // statuses, so the wall still shows which tile of the meld was claimed.
    EXPECT_EQ(t.GetTileStatus(tile), WALL_PENG_CLAIMED);
    EXPECT_EQ(t.GetTileStatus(hands[0][0]), WALL_PENG_OWN);
    // A claimed tile leaves the thrower's discards, so it is never counted both there and in the
    // meld.
    EXPECT_TRUE(t.Discards(2).empty());
    EXPECT_EQ(t.GetCurrentChair(), 0);
    // kMjThrown is part of the mask to prove that it was cleared. The claimer now has the turn and
    // must throw without drawing.
    EXPECT_EQ(t.Status() & (kMjMustThrow | kMjAfterPeng | kMjThrown), kMjMustThrow | kMjAfterPeng);
    // The table counts who fed whom: source first, then receiver. The pays-all settlement works on
    // such counts.
    EXPECT_EQ(t.GivenPengs(2, 0), 1);
    // Chair 0 began with 55m 1p; two tiles went into the meld and one is left.
    EXPECT_EQ(t.CountHandTiles(0), 1);
    // Straight after a peng no self-drawn hu.
    EXPECT_EQ(t.CheckSelfDrawnHuRequest(0, 0, hands[0][2]), 0);
  }
  {
    TestMahjongTable t;
    t.Lay(hands, 2, kMustThrow);
    // Not thrown: still held by the source.
    t.SetPhaseThrown();
    EXPECT_EQ(t.CheckPengRequest(request(0, 2)), 0);
  }
  {
    TableRuleParams p;
    // With claiming of jokers switched on, the refusal below must come from the joker run and not
    // from a ban on claiming jokers.
    p.options |= kOptJokers | kOptJokerThrower | 0x8;  // jokers may be claimed
    TestMahjongTable t(p);
    t.Lay(hands, 2, kMustThrow);
    t.SetJoker1(tile);  // the thrown 5m is a joker
    const auto ids = ThrowIds({tile});
    t.OnThrow(2, ids.data());
    EXPECT_EQ(t.JokerRunChair(), 2);
    EXPECT_EQ(t.JokerRunLength(), 1);
    t.SetPhaseThrown();
    EXPECT_EQ(t.CheckPengRequest(request(0, 2)), 0);
    // The same chair's next ordinary throw ends the run.
    t.SetTurn(2);
    // The throw and the claim phase have moved the table on, so the turn and the must-throw status
    // are put back before chair 2 can throw again.
    t.SetStatusRaw(kMustThrow);
    const auto plain = ThrowIds({hands[2][1]});
    t.OnThrow(2, plain.data());
    EXPECT_EQ(t.JokerRunChair(), -1);
  }
}

// A kong added to an exposed peng: chair 0 pengs the thrown 5m, then lays its third 5m on the
// meld.
TEST(MahjongClaims, AddedKongKeepsThePengUnit) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("555m 1p"), pool.Take("2p"), pool.Take("5m 3p"), pool.Take("4p")};
  TestMahjongTable t;
  t.Lay(hands, 2, kMustThrow);
  const int thrown = hands[2][0];
  const auto ids = ThrowIds({thrown});
  t.OnThrow(2, ids.data());
  t.SetPhaseThrown();
  ClaimRequest peng;
  peng.chair = 0;
  peng.source = 2;
  peng.tile = thrown;
  peng.ids = {hands[0][0], hands[0][1], -1};
  ASSERT_EQ(t.CheckPengRequest(peng), 1);
  t.OnPeng(peng);
  ClaimRequest add;
  // For a kong from the player's own tiles the source is the chair itself.
  add.chair = add.source = 0;
  add.tile = hands[0][2];
  // The ids name the three tiles already in the peng, with the claimed one last, while the tile
  // field carries the fourth from the hand.
  add.ids = {hands[0][0], hands[0][1], thrown};
  add.kind = 2;
  ASSERT_EQ(t.CheckPnGangRequest(add), 1);
  EXPECT_EQ(t.OnPnGang(add), 0);
  // The peng unit stays on record beside the new kong unit, so code that counts melds must not add
  // the two lists together.
  EXPECT_EQ(t.Pengs(0).size(), 1u);
  EXPECT_EQ(t.PnGangs(0).size(), 1u);
  // All tiles of the meld move from peng to kong status, but the split between claimed and own
  // tiles is kept.
  EXPECT_EQ(t.GetTileStatus(thrown), WALL_KONG_CLAIMED);
  EXPECT_EQ(t.GetTileStatus(hands[0][0]), WALL_KONG_OWN);
  EXPECT_EQ(t.Status() & (kMjMustThrow | kMjAfterKong), kMjMustThrow | kMjAfterKong);
  EXPECT_EQ(t.ReplacementStreak(), 1);
  // The query still answers 2 after the kong is laid, so it does not tell whether this kong has
  // been made already.
  EXPECT_EQ(t.CanGangTile(0, hands[0][2], 2), 2);
}

// A hu request from one chair makes the table look at the others too. Without multiple winners,
// the first chair in turn order wins even if a later chair sent the request.
TEST(MahjongHu, SeveralWinnersOnOneThrowInTurnOrder) {
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    IdPool pool;
    // Chairs 0 and 3 both wait on 5m; thrower 2: the order tried is 1, 0, 3.
    std::vector<std::vector<int>> hands = {pool.Take("123m 456p 789s 11z 46m"), pool.Take("19s"),
                                           pool.Take("5m"), pool.Take("123s 456s 789p 22z 46m")};
    TableRuleParams p;
    if (multi) p.options |= kOptMultiWin;
    TestMahjongTable t(p);
    // The fixture supplies the score of a winning form. At zero the hu would be turned down, as
    // the next test shows.
    t.formScore = 10;
    t.Lay(hands, 2, kMustThrow);
    const int tile = hands[2][0];
    const auto ids = ThrowIds({tile});
    t.OnThrow(2, ids.data());
    t.SetPhaseThrown();
    HuRequest hu;
    // Chair 3 asks, but chair 0 comes before it in the order and wins. Chair 3 scores only when
    // multiple wins are on.
    hu.chair = 3;
    hu.source = 2;
    hu.tile = tile;
    hu.huKind = 1;
    ASSERT_EQ(t.CheckHuRequest(hu), 1);
    EXPECT_EQ(t.OnHu(hu), multi ? 2 : 1);
    EXPECT_EQ(t.HuScore(0), 10);
    EXPECT_EQ(t.HuScore(3), multi ? 10 : 0);
    EXPECT_EQ(t.WinnerChair(), 0);
    EXPECT_EQ(t.LosingChair(), 2);
    EXPECT_EQ(t.WinningTile(), tile);
    // Two winners add 0x10000000 to the winner's flags; the 0x1000000 part is there in both runs.
    EXPECT_EQ(t.CalcWinFlags(0), multi ? 0x11000000 : 0x1000000);
    EXPECT_EQ(t.ClaimOptionsOf(0), 0);
  }
}

// The hand of chair 0 is complete with the thrown 5m, yet a form score of zero refuses the hu: no
// winner is set, no flags are stored and the reply code says refused.
TEST(MahjongHu, NoFormScoreMeansNoWinnerAndTheRecordsStay) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("123m 456p 789s 11z 46m"), pool.Take("19s"), pool.Take("5m"),
                                         pool.Take("19p")};
  TestMahjongTable t;  // the mahjong level scores no form
  t.Lay(hands, 2, kMustThrow);
  const auto ids = ThrowIds({hands[2][0]});
  t.OnThrow(2, ids.data());
  t.SetPhaseThrown();
  // After three zero fields come chair 0, source 2, the tile, hu kind 1 for a win on a throw, and
  // rob kind 0.
  HuRequest hu{0, 0, 0, 0, 2, hands[2][0], 1, 0};
  EXPECT_EQ(t.OnHu(hu), 0);
  EXPECT_EQ(t.WinnerChair(), -1);
  EXPECT_EQ(t.HuOf(0).flags, 0);
  EXPECT_EQ(t.GetHuReplyCode(0), kHuReplyRefused);
}

// When the winner and one loser have exchanged three melds, in either direction, that loser pays
// for all. Both directions must give the same result.
TEST(MahjongSettle, PaysAllCountsMeldsInBothDirections) {
  for (bool fromWinner : {false, true}) {
    TableRuleParams p;
    p.options |= kOptPaysAll;
    TestMahjongTable t(p);
    t.Lay({}, 0, kTableStatusPlaying);
    for (int c = 0; c < 4; ++c) {
      auto* pl = new TablePlayer;
      // The user id is 70 plus the chair, so the 73 expected in the result points to chair 3.
      pl->userId = 70 + c;
      pl->chair = c;
      t.AddPlayer(pl);
    }
    t.SetWinner(1);
    if (fromWinner)
      t.GivePengs(1, 3, 3);
    else
      t.GivePengs(3, 1, 3);
    MahjongResult r;
    // Winner 30, three losers at -10 each. Chair 3 takes over the other two shares and ends at
    // -30, the others drop to 0, and the sum stays zero.
    std::array<int32_t, 8> points{-10, 30, -10, -10};
    EXPECT_EQ(t.ApplyPaysAll(r, 0, 0, points), 3);
    EXPECT_EQ(points[3], -30);
    EXPECT_EQ(points[0], 0);
    EXPECT_EQ(points[2], 0);
    EXPECT_EQ(points[1], 30);
    EXPECT_EQ(r.paysAllUserId, 73);
  }
}

TEST(MahjongSettle, ScoreHistoryKeepsThirtySlots) {
  TestMahjongTable t;
  t.Lay({}, 0, kTableStatusPlaying);
  // Bout n goes to slot (n - 1) % 30: bouts 1 and 2 fill slots 0 and 1, and bout 31 wraps round
  // and overwrites slot 0. The total still includes the overwritten score: 1 + 2 + 31 = 34.
  for (int bout : {1, 2, 31}) {
    t.SetBoutNumber(bout);
    MahjongResult r;
    r.scoreChange[2] = bout;
    t.ApplyResult(r, 0);
  }
  EXPECT_EQ(t.History(2, 0), 31);
  EXPECT_EQ(t.History(2, 1), 2);
  EXPECT_EQ(t.HistoryTotal(2), 34);
  std::array<uint8_t, 1096> enter{};
  t.FillEnterInfo(enter, 0, 0);
  // The history starts at byte 88 with 30 words per chair, so slot 0 of chair 2 is at 88 + 240 =
  // 328. Eight chairs take 960 bytes, which puts the totals at 1048, with chair 2 eight bytes
  // further.
  EXPECT_EQ(GetRecordWord(enter, 88 + 4 * (2 * 30 + 0)), 31);
  EXPECT_EQ(GetRecordWord(enter, 1048 + 8), 34);
}

TEST(MahjongRecords, EmptyHandInfoSlotsAreMinusOne) {
  TestMahjongTable t;
  t.Lay({}, 0, kTableStatusPlaying);
  std::array<uint8_t, CMahjongTable::kHandInfoSize> info{};
  ASSERT_EQ(t.FillHandInfo(info), 1);
  // The offsets sample the first and last parts of the slot areas. The last one, 4032 + 4 * 143 =
  // 4604, is the word just before 4608, which must be 0, so a fill that runs one word too far is
  // caught.
  for (size_t off : {0u, 16u, 688u + 28 * 23 + 16, 3440u, 4032u + 4 * 143})
    EXPECT_EQ(GetRecordWord(info, off), -1) << off;
  EXPECT_EQ(GetRecordWord(info, 672), 0);
  EXPECT_EQ(GetRecordWord(info, 4608), 0);
}

TEST(MahjongClaims, TimeWindowsWithThisGamesTimes) {
  platform::ManualClock clock;
  // The clock is declared before its scope object and so outlives it, since locals are destroyed
  // in reverse order.
  platform::ScopedClock scoped(&clock);
  clock.SetTicks(500000);
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("123m 456p 789s 11z 46m"), pool.Take("19s"), pool.Take("5m 2p"),
                                         pool.Take("19p")};
  TestMahjongTable t;
  t.Lay(hands, 2, kMustThrow);
  t.SetCurrentChairTimed(2, 15);
  const int tile = hands[2][0];
  const auto ids = ThrowIds({tile});
  t.OnThrow(2, ids.data());
  ASSERT_EQ(t.ClaimOptionsOf(0), CLAIM_HU);
  // A claim by chair 3, used to ask whether the unused hu option of chair 0 still holds it back.
  ClaimRequest other;
  other.chair = 3;
  other.source = 2;
  other.tile = tile;
  uint32_t elapsed = 0;
  // Expected answers at a number of ticks after the throw. The limits differ at the edge: the
  // pending hu ends at 3000 and claims settle at 3500 exactly, while the claim and throw times are
  // over only past 6000 and 17000.
  struct Step {
    uint32_t at;
    int claimOver, throwOver, settled, huPending;
  } steps[] = {
      {2999, 0, 0, 0, 1}, {3000, 0, 0, 0, 0}, {3499, 0, 0, 0, 0},
      {3500, 0, 0, 1, 0}, {6000, 0, 0, 1, 0}, {6001, 1, 0, 1, 0},
      {17000, 1, 0, 1, 0}, {17001, 1, 1, 1, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    clock.SetTicks(500000 + s.at);
    EXPECT_EQ(t.IsClaimTimeOver(0, &elapsed), s.claimOver);
    // The elapsed time is counted from the throw and is written even while the claim time is not
    // yet over.
    EXPECT_EQ(elapsed, s.at);
    EXPECT_EQ(t.IsThrowTimeOver(0), s.throwOver);
    EXPECT_EQ(t.AreClaimsSettled(1), s.settled);
    EXPECT_EQ(t.IsHuClaimPending(other), s.huPending);
  }
}

// A concealed kong is announced before it is laid, which gives a chair waiting on that tile the
// chance to win with it. Chair 1 holds 46m and waits on the 5m.
TEST(MahjongClaims, RobbingAConcealedKong) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("5555m 1p"), pool.Take("123m 456p 789s 11z 46m"),
                                         pool.Take("2p"), pool.Take("3p")};
  TestMahjongTable t;
  t.formScore = 8;
  t.Lay(hands, 0, kMustThrow);
  const int kongTile = hands[0][3];
  ClaimRequest kong;
  kong.chair = kong.source = 0;
  kong.tile = kongTile;
  // The kong names three of the 5m by id and carries the fourth as its tile; that fourth one is
  // the tile open to robbing.
  kong.ids = {hands[0][0], hands[0][1], hands[0][2]};
  kong.kind = 2;
  ASSERT_EQ(t.CheckAnGangRequest(kong), 1);
  EXPECT_EQ(t.OnKongAnnounced(kong), 0);
  EXPECT_TRUE(t.Status() & kMjRobConcealed);
  EXPECT_EQ(t.CheckRobAnGangHu(1, 0, kongTile), 1);
  EXPECT_EQ(t.CheckRobAnGangHu(0, 0, kongTile), 0);  // not the kong player itself
  // The match is by tile id: another 5m of the same kong is refused.
  EXPECT_EQ(t.CheckRobAnGangHu(1, 0, hands[0][0]), 0);  // another tile
  // Chair 1 robs from chair 0, with hu kind 4 for a robbed kong and rob kind 2 for this concealed
  // one.
  HuRequest rob{0, 0, 0, 1, 0, kongTile, 4, 2};
  ASSERT_EQ(t.CheckHuRequest(rob), 1);
  EXPECT_EQ(t.OnHu(rob), 1);
  EXPECT_EQ(t.WinnerChair(), 1);
  EXPECT_EQ(t.LosingChair(), 0);
  // A successful rob closes the rob state, both the status bit and the tile, so nobody can rob the
  // same kong again.
  EXPECT_FALSE(t.Status() & kMjRobConcealed);
  EXPECT_EQ(t.RobTile(), -1);
}

// Hostile bodies: every chair, source, tile and id out of place.
TEST(MahjongHostile, RequestsOutOfRangeAreRefusedWithoutChange) {
  IdPool pool;
  std::vector<std::vector<int>> hands = {pool.Take("555m 1p"), pool.Take("2p 7z"), pool.Take("5m 3p 1f"),
                                         pool.Take("4p")};
  TestMahjongTable t;
  t.Lay(hands, 2, kMustThrow);
  const auto ids = ThrowIds({hands[2][0]});
  t.OnThrow(2, ids.data());
  t.SetPhaseThrown();
  const int burnt = 100;
  t.SetTileStatus(burnt, WALL_OUT);  // burnt: out, no owner
  // A copy, not a reference, so that the comparison at the end sees the state from before the
  // requests.
  const auto wallBefore = t.Wall();
  std::array<TileCounts, 4> countsBefore;
  for (int c = 0; c < 4; ++c) countsBefore[c] = t.Counts(c);

  // Chairs 0 and 2 are real chairs, so the loops also reach requests in which only the tile, the
  // source or the ids are wrong.
  const int chairs[] = {-1, 4, 8, 0, 2};
  const int tiles[] = {-1, 152, burnt, 100000, hands[2][0]};
  const int sources[] = {-1, 4, 2};
  // No ids, ids past the wall, and one tile named twice. The repeated tile is really held by chair
  // 0, so only the duplicate makes that set invalid.
  const std::array<int, 3> idSets[] = {{-1, -1, -1}, {152, 153, 154}, {hands[0][0], hands[0][0], hands[0][1]}};
  for (int chair : chairs)
    for (int tile : tiles)
      for (int source : sources)
        for (const auto& own : idSets) {
          ClaimRequest r;
          r.chair = chair;
          r.source = source;
          r.tile = tile;
          r.ids = own;
          // Chair, source and tile are in order here; the ids may still be wrong.
          const bool sane = chair >= 0 && chair < 4 && source == 2 && tile == hands[2][0];
          for (int kind : {1, 2, 7, -5}) {
            r.kind = kind;
            if (!sane) {
              EXPECT_EQ(t.CheckPengRequest(r), 0);
              EXPECT_EQ(t.CheckChiRequest(r), 0);
              EXPECT_EQ(t.CheckMnGangRequest(r), 0);
            }
            EXPECT_EQ(t.CheckAnGangRequest(r), 0);
            EXPECT_EQ(t.CheckPnGangRequest(r), 0);
            t.OnKongAnnounced(r);
            // Clears whatever the announcement may have set, so each request starts without an
            // open rob.
            t.ClearRobKongState();
          }
          if (!sane || own[0] < 0 || own[0] == own[1]) {
            EXPECT_EQ(t.OnPeng(r), -1);
            EXPECT_EQ(t.OnChi(r), -1);
            EXPECT_EQ(t.OnMnGang(r), -1);
          }
          EXPECT_EQ(t.OnAnGang(r), -1);
          EXPECT_EQ(t.OnPnGang(r), -1);
          FlowerRequest f;
          f.chair = chair;
          f.tile = tile;
          EXPECT_EQ(t.CheckHuaRequest(f), 0);
          // The thrower naming its own thrown tile is the one pair not sent to the flower handler.
          if (!(chair == 2 && tile == hands[2][0])) {
            EXPECT_EQ(t.OnHua(f), -1);
          }
          for (int kind : {1, 2, 4, 0, 99}) {
            HuRequest h;
            h.chair = chair;
            h.source = source;
            h.tile = tile;
            h.huKind = kind;
            // Hu kind 4 is sent with a rob kind, although no kong is open to be robbed at this
            // point.
            h.robKind = kind == 4 ? 1 : 0;
            EXPECT_EQ(t.CheckHuRequest(h), 0);
            EXPECT_EQ(t.OnHu(h), 0);
          }
          std::array<int32_t, 8> out{};
          // The results of these calls are not compared. They must cope with the odd arguments and
          // leave the wall and hands as they were, which the comparison at the end checks.
          t.FindHuClaimers(r, out);
          t.CanClaimFrom(chair, source);
          t.CanPengTile(chair, tile);
          t.CanHuTile(chair, tile);
          // A draw for a real chair would take a tile and change the wall, so chairs 0 to 3 are
          // replaced by -1.
          t.DrawFromHead(chair < 0 || chair > 3 ? chair : -1);
          // None of the listed tiles is held: they are outside the wall or already out, so no move
          // may happen, even to a real chair.
          t.MoveHeldTile(tile, chair);
        }
  ThrowRequest autoThrow;
  autoThrow.chair = 8;
  EXPECT_EQ(t.MakeAutoThrow(autoThrow), 0);
  EXPECT_EQ(t.IsHeldBy(8, hands[0][0]), 0);
  // A throw has 64 id slots, so a count of 65 must be refused before the array is read past its
  // end.
  EXPECT_EQ(t.HoldsTiles(0, ids.data(), 65), 0);
  // Nothing moved: the wall and the hands are as they were.
  ASSERT_EQ(t.Wall().size(), wallBefore.size());
  for (size_t i = 0; i < wallBefore.size(); ++i) {
    EXPECT_EQ(t.Wall()[i].status, wallBefore[i].status) << i;
    EXPECT_EQ(t.Wall()[i].owner, wallBefore[i].owner) << i;
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t.Counts(c), countsBefore[c]);
}

TEST(MahjongHostile, ShortBodiesDoNotParse) {
  std::array<uint8_t, 64> small{};
  ThrowRequest tr;
  ClaimRequest cr;
  HuRequest hr;
  FlowerRequest fr;
  BidRequest br;
  EXPECT_FALSE(ThrowRequest::Parse(small, tr));
  // The kind word lies at bytes 36 to 39, so a claim of 39 bytes lacks its last byte.
  EXPECT_FALSE(ClaimRequest::Parse(std::span<const uint8_t>(small.data(), 39), cr));
  EXPECT_FALSE(HuRequest::Parse(std::span<const uint8_t>(small.data(), 31), hr));
  EXPECT_FALSE(FlowerRequest::Parse(std::span<const uint8_t>(small.data(), 19), fr));
  EXPECT_FALSE(BidRequest::Parse(std::span<const uint8_t>(small.data(), 23), br));
  // A claim body keeps the chair at 12, the source at 16, the tile at 20 and the kind at 36.
  PutRecordWord(small, 12, 3);
  PutRecordWord(small, 16, 1);
  PutRecordWord(small, 20, 77);
  PutRecordWord(small, 36, 2);
  ASSERT_TRUE(ClaimRequest::Parse(small, cr));
  EXPECT_EQ(cr.chair, 3);
  EXPECT_EQ(cr.source, 1);
  EXPECT_EQ(cr.tile, 77);
  EXPECT_EQ(cr.kind, 2);
  // A full-size body written and read back must keep both the first id and the -1 in the last
  // slot.
  std::array<uint8_t, ThrowRequest::kSize> body{};
  ThrowRequest out;
  out.chair = 1;
  out.ids.fill(-1);
  out.ids[0] = 42;
  ASSERT_TRUE(out.WriteTo(body));
  ASSERT_TRUE(ThrowRequest::Parse(body, tr));
  EXPECT_EQ(tr.ids[0], 42);
  EXPECT_EQ(tr.ids[63], -1);
}

// The client's bodies as they go out: a throw of 108 bytes naming one tile,
// a flower request with the client's chair at 16 and the flower at 20.
TEST(MahjongHostile, ClientBodiesParseAtTheirOwnSizes) {
  struct Case {
    size_t size;
    int32_t count;
    bool parses;
  };
  // Ids start at byte 104, so a body needs at least 104 + 4 * count bytes and never fewer than
  // 108. Two ids need 112, and 64 need 360. The last row has room for 65 ids, 364 of 400 bytes,
  // but exceeds the 64 slots.
  const Case cases[] = {
      {108, 1, true}, {108, 0, true}, {108, 2, false}, {107, 1, false}, {112, 2, true}, {108, -1, false}, {360, 64, true}, {400, 65, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body(c.size, 0);
    PutRecordWord(body, 12, 2);
    PutRecordWord(body, 80, 1);
    PutRecordWord(body, 100, c.count);
    // This id is expected even in the row with count 0: a 108-byte body always carries one id.
    PutRecordWord(body, 104, 57);
    ThrowRequest tr;
    EXPECT_EQ(ThrowRequest::Parse(body, tr), c.parses) << c.size << " " << c.count;
    if (!c.parses) continue;
    EXPECT_EQ(tr.chair, 2);
    EXPECT_EQ(tr.autoFlag, 1);
    EXPECT_EQ(tr.ids[0], 57);
    // Only a 108-byte body stops after the first id, leaving the second slot at -1. Longer bodies
    // have zero bytes there, which are read as ids.
    if (c.size == 108) {
      EXPECT_EQ(tr.ids[1], -1);
    }
  }
  std::array<uint8_t, 24> flower{};
  PutRecordWord(flower, 12, 1);
  PutRecordWord(flower, 16, 1);
  PutRecordWord(flower, 20, 140);
  FlowerRequest fr;
  // The flower word ends at byte 23, so 23 bytes are one too few.
  EXPECT_FALSE(FlowerRequest::Parse(std::span<const uint8_t>(flower.data(), 23), fr));
  ASSERT_TRUE(FlowerRequest::Parse(flower, fr));
  EXPECT_EQ(fr.chair, 1);
  EXPECT_EQ(fr.tile, 140);
}

// The hu-kind hooks of the mahjong level: each marks its bit in word 0 when
// the table's state fits, and the score runs those the hu-rule word enables.
TEST(MahjongHooks, EachHookMarksItsBitWhenTheStateFits) {
  IdPool pool;
  const auto pungs = pool.Take("111m 555m 999m 22m");  // chair 0, the banker
  const auto single = pool.Take("7p");                 // chair 1
  const auto two = pool.Take("3s 3s");                 // chair 2
  const auto flower = pool.Take("1f");                 // chair 3
  TestMahjongTable t;
  t.Lay({pungs, single, two, flower}, 3, kMustThrow);
  t.SetBankerRaw(0);
  // The result is put together by hand from three pungs and the 22m pair, so the hooks can be
  // tested without the hand search.
  HuResult hu;
  for (const char* units : {"111m", "555m", "999m"}) {
    const int v = ParseHand(units).values.at(0);
    AddUnitValues(hu, HU_UNIT_PUNG, v, v, v, 0);
  }
  AddUnitValues(hu, HU_UNIT_PAIR, 2, 2, 0, 0);
  hu.flags = HU_KIND_THROW;

  // Runs one hook on a fresh copy, so bits set by one hook do not reach the next. The inner check
  // demands that a bit returned is also marked in the flags; a return of 0 means the hook did not
  // apply.
  auto bit = [&](int (CMahjongTable::*hook)(int, int, HuResult&, int), int chair, int kind) {
    HuResult copy = hu;
    copy.flags = kind;
    const int r = (t.*hook)(chair, -1, copy, kind);
    EXPECT_EQ(copy.flags & r, r);
    return r;
  };
  EXPECT_EQ(bit(&CMahjongTable::HookHeavenHand, 0, 2), 0x100);
  EXPECT_EQ(bit(&CMahjongTable::HookHeavenHand, 1, 2), 0);  // not the banker
  EXPECT_EQ(bit(&CMahjongTable::HookEarthHand, 1, 1), 0x200);
  EXPECT_EQ(bit(&CMahjongTable::HookEarthHand, 1, 2), 0);  // self-drawn needs one draw
  EXPECT_EQ(bit(&CMahjongTable::HookEarthHand, 0, 1), 0);  // the banker
  EXPECT_EQ(bit(&CMahjongTable::HookBankerWin, 0, 1), 0x800);
  EXPECT_EQ(bit(&CMahjongTable::HookBankerWin, 2, 1), 0);
  // One tile left counts for a win on a throw. For a self-drawn win the drawn tile is already in
  // the hand, so two count, and two on a throw do not.
  EXPECT_EQ(bit(&CMahjongTable::HookLastTilesInHand, 1, 1), 0x200000);
  EXPECT_EQ(bit(&CMahjongTable::HookLastTilesInHand, 2, 2), 0x200000);
  EXPECT_EQ(bit(&CMahjongTable::HookLastTilesInHand, 2, 1), 0);
  EXPECT_EQ(bit(&CMahjongTable::HookSingleTileLeft, 1, 1), 0x20000000);
  EXPECT_EQ(bit(&CMahjongTable::HookSingleTileLeft, 1, 2), 0);
  EXPECT_EQ(bit(&CMahjongTable::HookConcealed, 0, 1), 0x10000000);
  EXPECT_EQ(bit(&CMahjongTable::HookNoJoker, 0, 1), 0);  // jokers off
  EXPECT_EQ(bit(&CMahjongTable::HookAfterKong, 3, 2), 0);

  // The default hu-rule word enables the all-pungs, suit, after-kong and
  // concealed hooks; the mahjong level scores 0 but marks the kinds.
  HuResult scored = hu;
  // The qualified name calls the base version directly, even if the fixture overrides it with its
  // own score.
  EXPECT_EQ(t.CMahjongTable::CalcHuScore(0, -1, scored, 1), 0);
  // The all-pungs and concealed bits are the ones their hooks give on their own. After-kong is
  // enabled too but adds nothing, as no replacement tile has been drawn.
  EXPECT_EQ(scored.flags, HU_KIND_THROW | 0x1000 | 0x2000 | 0x10000000);

  // A flower exposed on the turn: the after-kong hook for a replacement
  // draw; a discard or meld anywhere ends the heaven hand.
  FlowerRequest f;
  f.chair = 3;
  f.tile = flower[0];
  ASSERT_EQ(t.OnHua(f), 0);
  EXPECT_EQ(bit(&CMahjongTable::HookAfterKong, 3, 2), 0x100000);
  // A discard by chair 2 is enough to end the heaven hand of chair 0.
  t.MarkThrown(2, two[0]);
  EXPECT_EQ(bit(&CMahjongTable::HookHeavenHand, 0, 2), 0);
  // The exposed peng ends the concealed hand, but all-pungs still applies because exposed pungs
  // count too.
  t.AddPengUnit(0, MeldUnit{{pungs[0], pungs[1], pungs[2], -1}, 1, {}});
  EXPECT_EQ(bit(&CMahjongTable::HookConcealed, 0, 1), 0);
  EXPECT_EQ(bit(&CMahjongTable::HookAllPungs, 0, 1), 0x1000);
  EXPECT_EQ(t.GetMeldSuitFlags(0), 0x10000000);  // 1m: neither honours nor 2-5-8
  EXPECT_EQ(t.GetMeldSuitFlags(1), 0);
  // The same three tiles in another order: a unit is matched by its set of ids, not by their
  // sequence.
  const int ids[] = {pungs[2], pungs[0], pungs[1]};
  EXPECT_EQ(t.HasPengUnit(0, ids, 3), 1);
  // The fourth id is a 5m, so two of three tiles match, which is not enough.
  const int others[] = {pungs[0], pungs[1], pungs[3]};
  EXPECT_EQ(t.HasPengUnit(0, others, 3), 0);
  EXPECT_EQ(t.RemovePengUnit(0, ids, 3), 1);
  EXPECT_EQ(t.HasPengUnit(0, ids, 3), 0);
}

// With jokers on, the joker-count hooks read the chair's counts.
TEST(MahjongHooks, JokerCountHooks) {
  TableRuleParams p;
  p.options |= kOptJokers;
  IdPool pool;
  const auto three = pool.Take("5z 5z 5z 1m");
  const auto none = pool.Take("2m 3m");
  TestMahjongTable t(p);
  t.Lay({three, none}, 0, kMustThrow);
  // The joker is given as a tile id but works by face: value 35 is the 5z, so all three 5z of
  // chair 0 count as jokers.
  t.SetJoker1(IdOfValue(35, 3));
  HuResult hu;
  EXPECT_EQ(t.HookThreeJokers(0, -1, hu, 1), 0x40000);
  EXPECT_EQ(t.HookFourJokers(0, -1, hu, 1), 0);
  // Chair 0 fails because of the jokers in its hand, although the winning tile is an ordinary one.
  EXPECT_EQ(t.HookNoJoker(0, none[0], hu, 1), 0);
  EXPECT_EQ(t.HookNoJoker(1, none[0], hu, 1), 0x10000);
  EXPECT_EQ(t.HookNoJoker(1, IdOfValue(35, 3), hu, 1), 0);  // the winning tile is a joker
}

}  // namespace
