// Seeded bouts of this game's table, started through StartBout and played by a
// simple driver (draws, flowers, throws, hu, kong and peng claims by priority)
// until a hu or an exhausted wall; the settlement must balance and every field
// of the start, table and result records must show the table's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "rules/mahjong_table_fixture.h"
#include "rules/random.h"
#include "rules/rules_kit.h"
#include "rules/support/table_setup.h"
#include "rules/support/zorp_test_table.h"

namespace {

// What one PlayBout call did; won stays false for a drawn bout.
struct BoutLog {
  int throws = 0, pengs = 0, kongs = 0, flowers = 0;
  bool won = false;
};

// Lists ids in wall order. PlayBout uses the result to pick the tiles a claimer lays down beside
// the thrown one.
std::vector<int> HeldOfValue(const CZorpTable& t, int chair, int value) {
  std::vector<int> ids;
  for (const WallTile& w : t.Wall())
    if (w.owner == chair && w.status == WALL_HELD && t.GetValueOfId(w.id) == value) ids.push_back(w.id);
  return ids;
}

// The held tile with the fewest partners (copies and suited neighbours);
// the first in wall order on a tie.
int LeastUsefulTile(const CZorpTable& t, int chair, int fallback) {
  const TileCounts& counts = t.Counts(chair);
  // The fallback is returned when the chair holds nothing but flowers.
  int best = fallback, bestScore = 1 << 30;
  for (const WallTile& w : t.Wall()) {
    if (w.owner != chair || w.status != WALL_HELD || t.IsFlowerId(w.id)) continue;
    const int v = t.GetValueOfId(w.id);
    // Each further copy is worth 4, each neighbour one step away 2 and two steps away 1. With 3m
    // 4m 4m, 3m scores 2 * 2 = 4 and each 4m scores 4 + 2 = 6, so 3m is thrown. A lone honour
    // scores 0. The neighbour test keeps within the suit: 9 + 2 = 11 belongs to the next one, 11 -
    // 1 = 10 is no tile, and 1 - 2 would index below zero.
    int score = 4 * (counts[v] - 1);
    if (v < 30)
      for (int d : {-2, -1, 1, 2})
        if (v + d > 0 && (v + d) / 10 == v / 10 && (v + d) % 10 != 0) score += (3 - std::abs(d)) * counts[v + d];
    if (score < bestScore) {
      best = w.id;
      bestScore = score;
    }
  }
  return best;
}

// Plays the bout from the banker's first throw. The turn chair draws (the
// banker holds its fourteenth tile already), replaces its flowers, wins when
// it can and otherwise throws its first tile; the best claim by priority is
// taken (chi is passed).
BoutLog PlayBout(ZorpTestTable& t) {
  BoutLog log;
  int c = t.GetCurrentChair();
  // The tile a self-drawn hu would be made on; -1 when there is none, as at the banker's first
  // turn and after a peng.
  int drawn = -1;
  bool mustDraw = false;
  // Each pass that reaches the throw puts one tile out for good, so 144 tiles cannot fill 400
  // passes; the bound stops a driver that makes no progress.
  for (int step = 0; step < 400; ++step) {
    if (mustDraw) {
      t.SetCurrentChair(c);
      const int p = t.DrawFromHead(c);
      if (p < 0) break;  // the wall is exhausted: a drawn bout
      // DrawFromHead gives a wall position, not an id, so the id has to be looked up there.
      drawn = t.Wall()[static_cast<size_t>(p)].id;
      t.SetPhaseMustThrow();
    }
    // Drawing is the rule for the next pass; only a claim at the bottom of the loop clears this
    // again.
    mustDraw = true;
    // Loops because the replacement may be a flower too. The last replacement becomes the drawn
    // tile, so the hu below is tried on it. When no replacement can be drawn, the bout ends as a
    // draw.
    for (int f; (f = t.FindFlowerInHand(c)) >= 0;) {
      drawn = t.ReplaceFlowerAndDraw(c, f);
      ++log.flowers;
      if (drawn < 0) {
        t.SetBoutModeDraw();
        return log;
      }
    }
    if (drawn >= 0) {
      HuRequest hu;
      hu.chair = c;
      // Source equal to chair, together with the self-drawn kind, marks a win on the player's own
      // tile; a win on a throw names the thrower as source.
      hu.source = c;
      hu.tile = drawn;
      hu.huKind = HU_KIND_SELF_DRAWN;
      if (t.CheckHuRequest(hu) && t.OnHu(hu) > 0) {
        log.won = true;
        return log;
      }
    }
    ThrowRequest req;
    req.chair = c;
    EXPECT_EQ(t.MakeAutoThrow(req), 1);
    // MakeAutoThrow fills the whole request, and only its first id is replaced. The automatic
    // choice serves as the fallback.
    req.ids[0] = LeastUsefulTile(t, c, req.ids[0]);
    const int tile = req.ids[0];
    EXPECT_EQ(t.OnThrow(c, req.ids.data()), 4) << "step " << step;
    t.SetPhaseThrown();
    ++log.throws;

    int best = -1, bestPriority = 0, bestBits = 0;
    for (int i = 0; i < 4; ++i) {
      // The mask drops chi, so a chair that could only chi counts as having no claim.
      const int bits = t.ClaimOptionsOf(i) & (CLAIM_HU | CLAIM_KONG | CLAIM_PENG);
      if (i == c || !bits) continue;
      const int p = t.GetClaimPriority(i, c, bits);
      // The strict comparison gives a tie to the lower chair number and ignores a priority of 0.
      if (p > bestPriority) {
        best = i;
        bestPriority = p;
        bestBits = bits;
      }
    }
    // The drawn tile is settled by now; a leftover id would let the next chair try a hu on another
    // player's tile.
    drawn = -1;
    if (best < 0) {
      c = t.NextChair(c);
      continue;
    }
    if (bestBits & CLAIM_HU) {
      HuRequest hu;
      hu.chair = best;
      hu.source = c;
      hu.tile = tile;
      hu.huKind = HU_KIND_THROW;
      EXPECT_EQ(t.CheckHuRequest(hu), 1);
      if (t.OnHu(hu) > 0) {
        log.won = true;
        return log;
      }
    }
    // The thrown tile belongs to the thrower, so it is not in this list. The at() calls below
    // throw if the claimer holds fewer tiles than the claim needs.
    const std::vector<int> own = HeldOfValue(t, best, t.GetValueOfId(tile));
    ClaimRequest r;
    r.chair = best;
    r.source = c;
    r.tile = tile;
    r.kind = 1;
    // A chair with three copies may have both the kong and the peng bit; kong is tested first and
    // wins.
    if (bestBits & CLAIM_KONG) {
      r.ids = {own.at(0), own.at(1), own.at(2)};
      EXPECT_EQ(t.CheckMnGangRequest(r), 1);
      EXPECT_EQ(t.OnMnGang(r), 0);
      ++log.kongs;
      // A kong uses four tiles where a set has three, so the claimer takes one more from the tail.
      // It counts as drawn and may be a flower or complete a self-drawn hu on the next pass.
      drawn = t.DrawFromTail(best);
      if (drawn < 0) break;
    } else {
      r.ids = {own.at(0), own.at(1), -1};
      EXPECT_EQ(t.CheckPengRequest(r), 1);
      EXPECT_EQ(t.OnPeng(r), 0);
      ++log.pengs;
    }
    // The turn jumps to the claimer, passing over any chairs between. No draw follows: after a
    // peng the hand already has a tile to throw, and after a kong it has its replacement.
    c = best;
    mustDraw = false;
  }
  // Reached when the wall runs out or the step bound is hit; hu returns earlier.
  t.SetBoutModeDraw();
  return log;
}

// Start scores of 0, 1000, 2000 and 3000 differ, so a record that mixes up chairs is noticed.
// ExpectResultData and the seeded test count on these values.
void SeatFour(CGameTable& t) {
  for (int c = 0; c < 4; ++c) {
    ASSERT_GT(t.AddPlayer(MakePlayer(c, 1000 * c)), 0);
  }
}

int32_t Word(const std::vector<uint8_t>& r, size_t at) { return GetRecordWord(r, at); }

// The 32 held ids of a chair in wall order, -1 after the last.
std::vector<int32_t> HandOf(const CZorpTable& t, int chair) {
  std::vector<int32_t> ids;
  for (const WallTile& w : t.Wall())
    if (w.owner == chair && w.status == WALL_HELD && ids.size() < 32) ids.push_back(w.id);
  // Padding to 32 lets the whole hand area of a record be compared, unused slots included.
  ids.resize(32, -1);
  return ids;
}

void ExpectIds(const std::vector<uint8_t>& r, size_t at, const std::vector<int32_t>& ids, const char* what) {
  for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(Word(r, at + 4 * k), ids[k]) << what << " " << k;
}

void ExpectList(const std::vector<uint8_t>& r, size_t at, const std::vector<int32_t>& list, int slots,
                const char* what) {
  // Clips a list longer than the record's slots and fills a shorter one with -1: three discards
  // become three ids and 33 times -1.
  std::vector<int32_t> ids(list.begin(), list.begin() + std::min<ptrdiff_t>(list.size(), slots));
  ids.resize(static_cast<size_t>(slots), -1);
  ExpectIds(r, at, ids, what);
}

void ExpectStartInfo(const CZorpTable& t, const std::vector<uint8_t>& r) {
  // The bout id is 30 hex digits in bytes 0..29, followed by two zero bytes, which puts the first
  // word at offset 32.
  const std::string id(reinterpret_cast<const char*>(r.data()), 30);
  EXPECT_EQ(id, t.BoutId());
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(r[30], 0);
  EXPECT_EQ(r[31], 0);
  // Byte offsets with the value each word must hold. The 15 at 72 and the 4 at 156 are the throw
  // and claim seconds used without server settings, so this helper suits only tables started that
  // way.
  const struct {
    size_t at;
    int32_t value;
  } kFields[] = {
      {32, t.BoutNumber()},  {36, t.BaseSilver()},    {40, t.BaseScore()},       {44, t.Banker()},
      {48, t.BankerStreak()}, {52, t.GetCurrentChair()}, {56, t.Status()},     {64, t.FirstDealChair()},
      {68, t.FirstTurnChair()}, {72, 15},             {76, 0x7fffffff},          {80, 2},
      {84, t.AllFlag4()},    {88, t.AllFlag4000()},   {92, t.Dice(0)},           {96, t.Dice(1)},
      {100, 0},              {104, 0},                {108, 0},                  {112, 1},
      {116, 0},              {120, 0},                {124, 1},                  {128, t.WallStart()},
      {132, -1},             {136, -1},               {140, -1},                 {144, -1},
      {148, t.TailDraws()},  {152, t.NextHeadPosition()}, {156, 4},             {160, 2},
  };
  for (const auto& f : kFields) EXPECT_EQ(Word(r, f.at), f.value) << "start info at " << f.at;
  for (size_t at = 164; at < 196; at += 4) EXPECT_EQ(Word(r, at), 0) << at;
}

void ExpectMelds(const std::vector<uint8_t>& r, size_t units, size_t counts, const CZorpTable& t,
                 const std::vector<MeldUnit>& (CZorpTable::*melds)(int) const) {
  // Four chairs with six units of 28 bytes fill 672 bytes. Chair 2, unit 1 starts at 28 * (6 * 2 +
  // 1) = 364. Each unit begins with four ids, then the source at 16; unused units hold -1 in all
  // five. The member pointer lets the five meld kinds share this check.
  for (int c = 0; c < 4; ++c) {
    const auto& list = (t.*melds)(c);
    EXPECT_EQ(Word(r, counts + 4 * c), static_cast<int32_t>(list.size())) << counts;
    for (int s = 0; s < 6; ++s) {
      const size_t at = units + 28 * (6 * static_cast<size_t>(c) + s);
      const bool used = s < static_cast<int>(list.size());
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Word(r, at + 4 * k), used ? list[s].ids[k] : -1) << at;
      EXPECT_EQ(Word(r, at + 16), used ? list[s].source : -1) << at;
    }
  }
}

// HandInfo at the given offset of a record.
void ExpectHandInfo(const CZorpTable& t, const std::vector<uint8_t>& r, size_t base) {
  // Each meld block takes 688 bytes: 672 of units and 16 for four counts. Five of them end at
  // 3440, where the discards start.
  ExpectMelds(r, base + 0, base + 672, t, &CZorpTable::Pengs);
  ExpectMelds(r, base + 688, base + 1360, t, &CZorpTable::Chis);
  ExpectMelds(r, base + 1376, base + 2048, t, &CZorpTable::MnGangs);
  ExpectMelds(r, base + 2064, base + 2736, t, &CZorpTable::AnGangs);
  ExpectMelds(r, base + 2752, base + 3424, t, &CZorpTable::PnGangs);
  for (int c = 0; c < 4; ++c) {
    ExpectList(r, base + 3440 + 144 * c, t.Discards(c), 36, "discards");
    // The count is clipped along with the list. Flowers need no clipping, since a wall of ids
    // 0..143 has only eight.
    EXPECT_EQ(Word(r, base + 4016 + 4 * c), static_cast<int32_t>(std::min<size_t>(t.Discards(c).size(), 36)));
    ExpectList(r, base + 4032 + 144 * c, t.Flowers(c), 36, "flowers");
    EXPECT_EQ(Word(r, base + 4608 + 4 * c), static_cast<int32_t>(t.Flowers(c).size()));
  }
}

void ExpectStartAndTableData(const CZorpTable& t, int receiver) {
  for (int lookOn : {0, 1}) {
    SCOPED_TRACE(lookOn ? "looker-on" : "player");
    // The 0xCD filling exposes words the table leaves unwritten, which a zeroed buffer would let
    // pass as 0.
    std::vector<uint8_t> s(948, 0xCD), d(6072, 0xCD);
    ASSERT_EQ(t.GetStartDataSize(), 948);
    ASSERT_EQ(t.GetTableDataSize(), 6072);
    ASSERT_EQ(const_cast<CZorpTable&>(t).FillStartData(s, receiver, lookOn), 1);
    ASSERT_EQ(const_cast<CZorpTable&>(t).FillTableData(d, receiver, lookOn), 1);
    // A looker-on must see no tile of the hand, only -1 in the 32 slots; the tile counts per chair
    // are expected in both cases.
    const std::vector<int32_t> own = lookOn ? std::vector<int32_t>(32, -1) : HandOf(t, receiver);

    ExpectStartInfo(t, s);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Word(s, 196 + 4 * c), t.CountHandTiles(c));
    ExpectIds(s, 212, own, "start own hand");
    for (int c = 0; c < 4; ++c) {
      ExpectList(s, 340 + 144 * c, t.Flowers(c), 36, "start flowers");
      EXPECT_EQ(Word(s, 916 + 4 * c), static_cast<int32_t>(t.Flowers(c).size()));
    }
    for (size_t at = 932; at < 948; at += 4) EXPECT_EQ(Word(s, at), 0);

    // The table record opens with the same 196 bytes as the start record. The hand information
    // follows and takes 4624 bytes, so the next words start at 4820.
    ExpectStartInfo(t, d);
    ExpectHandInfo(t, d, 196);
    for (size_t at = 4820; at < 4852; at += 4) EXPECT_EQ(Word(d, at), 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Word(d, 4852 + 4 * c), t.CountHandTiles(c));
    ExpectIds(d, 4868, own, "table own hand");
    for (size_t at = 4996; at < 5012; at += 4) EXPECT_EQ(Word(d, at), 0);
    EXPECT_EQ(Word(d, 5012), t.ReplacementStreak());
    // Eight rows of 30 words take 960 bytes, from 5016 up to the totals at 5976. The loop covers
    // eight chairs although four are seated.
    for (int c = 0; c < 8; ++c) {
      for (int k = 0; k < 30; ++k) EXPECT_EQ(Word(d, 5016 + 4 * (30 * c + k)), t.History(c, k));
      EXPECT_EQ(Word(d, 5976 + 4 * c), t.HistoryTotal(c));
      EXPECT_EQ(Word(d, 6024 + 4 * c), t.ChairStatus(c));
    }
    for (size_t at = 6056; at < 6072; at += 4) EXPECT_EQ(Word(d, at), 0);
  }
}

void ExpectResultData(const CZorpTable& t, const GameResult& result) {
  std::vector<uint8_t> r(3028);
  ASSERT_EQ(t.GetResultDataSize(), 3028);
  ASSERT_TRUE(result.WriteTo(r));
  const bool drawn = (t.BoutMode() & 2) != 0;
  EXPECT_EQ(Word(r, 0), t.BoutMode());
  EXPECT_EQ(Word(r, 4), 0);
  EXPECT_EQ(Word(r, 8), 4);
  EXPECT_EQ(Word(r, 12), t.BoutNumber());
  EXPECT_EQ(Word(r, 16), t.Banker());
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Word(r, 20 + 4 * c), t.Team(c));
  int64_t points = 0;
  for (int c = 0; c < 4; ++c) {
    points += Word(r, 56 + 4 * c);
    // Score change is points times base score: with the base of 2 used here, 3 points make 6.
    EXPECT_EQ(Word(r, 160 + 4 * c), Word(r, 56 + 4 * c) * t.BaseScore()) << "score change " << c;
    // The score before the bout. It is compared with the seating value because the seats already
    // carry the new scores when this runs.
    EXPECT_EQ(Word(r, 96 + 4 * c), 1000 * c) << "score before " << c;
    EXPECT_EQ(Word(r, 192 + 4 * c), 0) << "silver change " << c;
  }
  EXPECT_EQ(points, 0);
  EXPECT_EQ(Word(r, 88), t.BaseScore());
  EXPECT_EQ(Word(r, 92), 0);
  EXPECT_EQ(Word(r, 420), 0);  // nobody absent
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Word(r, 436 + 4 * c), static_cast<int32_t>(t.MnGangs(c).size()));
    EXPECT_EQ(Word(r, 452 + 4 * c), static_cast<int32_t>(t.AnGangs(c).size()));
    EXPECT_EQ(Word(r, 468 + 4 * c), static_cast<int32_t>(t.PnGangs(c).size()));
    EXPECT_EQ(Word(r, 484 + 4 * c), static_cast<int32_t>(t.Flowers(c).size()));
    EXPECT_EQ(Word(r, 500 + 4 * c), t.HuScore(c));
    EXPECT_EQ(Word(r, 516 + 4 * c), t.HuScore(c) > 0 ? 1 : 0);
  }
  EXPECT_EQ(Word(r, 532), t.LosingChair());
  EXPECT_EQ(Word(r, 536), t.WinnerChair());
  EXPECT_EQ(Word(r, 540), t.WinningTile());
  EXPECT_EQ(Word(r, 544), t.BankerStreak());
  EXPECT_EQ(Word(r, 552), 0);
  EXPECT_EQ(Word(r, 556), t.WinnerCount());
  EXPECT_EQ(Word(r, 580), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Word(r, 688 + 4 * c), t.CountHandTiles(c));
    ExpectIds(r, 704 + 128 * c, HandOf(t, c), "result hand");
  }
  // Reading as a C string stops at the first zero byte, so the names must be terminated inside the
  // record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[1216])), JoinFanNames());
  // With no winner the chair is negative, so 0 is used merely to get a valid table; the loop then
  // expects zeros instead of its contents.
  const FanTable& fans = t.Fans(std::max(t.WinnerChair(), 0));
  for (int f = 0; f < FAN_SLOTS; ++f)
    EXPECT_EQ(Word(r, 2240 + 4 * f), drawn || t.WinnerChair() < 0 ? 0 : fans[f]) << "fan " << f;
  EXPECT_EQ(Word(r, 2640), 0);
  for (int c = 0; c < 4; ++c) {
    // Four blocks of 88 bytes from 2676 end at 3028, the size of the record. A block holds chair,
    // flags, waits and the class counters, then six zero words from 64.
    const size_t at = 2676 + 88 * static_cast<size_t>(c);
    const HuResult& hu = t.HuOf(c);
    EXPECT_EQ(Word(r, at), c);
    EXPECT_EQ(Word(r, at + 4), hu.flags);
    EXPECT_EQ(Word(r, at + 8), hu.waits);
    for (int k = 0; k < FAN_CLASS_COUNT; ++k) EXPECT_EQ(Word(r, at + 12 + 4 * k), hu.counters[k]);
    for (size_t z = at + 64; z < at + 88; z += 4) EXPECT_EQ(Word(r, z), 0);
  }
  // For a win, the winner's class counters must add up to its hu score, which ties the breakdown
  // to the total.
  if (!drawn && t.WinnerChair() >= 0) {
    int classes = 0;
    for (int k = 0; k < FAN_CLASS_COUNT; ++k) classes += Word(r, 2676 + 88 * t.WinnerChair() + 12 + 4 * k);
    EXPECT_EQ(classes, t.HuScore(t.WinnerChair()));
  }
}

TEST(ZorpBout, SeededBoutsSettleToZeroAndFillTheirRecords) {
  ScopedHome home;
  BoutLog total;
  int wins = 0, fullBouts = 0, drawnBouts = 0, selfDrawn = 0;
  for (uint64_t seed : {1, 2, 5, 24}) {
    SCOPED_TRACE(seed);
    // Seeding before StartBout makes the deal, and with it the whole bout, repeat from run to run.
    SeedRandom(seed);
    ZorpTestTable t;
    SeatFour(t);
    int chair = -1;
    ASSERT_EQ(t.StartBout(&chair, OpenSettings(2)), 1);
    ASSERT_EQ(t.IsWallComplete(), 1);
    for (int c = 0; c < 4; ++c) EXPECT_LT(t.FindFlowerInHand(c), 0) << "flowers replaced after the deal";
    // The receivers here are chairs 1, 2, 1 and 0, and after the bout 2, 3, 2 and 1, so the four
    // chairs are all covered as receivers.
    ExpectStartAndTableData(t, static_cast<int>(seed % 4));

    const BoutLog log = PlayBout(t);
    total.throws += log.throws;
    total.pengs += log.pengs;
    total.kongs += log.kongs;
    total.flowers += log.flowers;
    if (log.won) {
      ++wins;
      t.CalcWinFlags(0);
      // Bit 0x2000000 of the mode separates self-drawn wins from wins on a throw.
      selfDrawn += (t.BoutMode() & 0x2000000) != 0;
    } else {
      EXPECT_NE(t.BoutMode() & 2, 0);
      ++drawnBouts;
    }
    // Counts bouts that had a win, a claim and a flower together, which the separate totals could
    // not show.
    if (log.won && log.pengs + log.kongs > 0 && log.flowers > 0) ++fullBouts;

    // Every tile is somewhere: held, melded, thrown or still in the wall.
    int held = 0;
    for (const WallTile& w : t.Wall()) held += w.status == WALL_HELD;
    int counted = 0;
    for (int c = 0; c < 4; ++c) counted += t.CountHandTiles(c);
    // Compares the wall's view with the chairs' counts; a tile held without being counted for a
    // chair would make them differ.
    EXPECT_EQ(held, counted);

    std::unique_ptr<GameResult> result = t.NewResultRecord();
    // Changes the seat scores as well as filling the result, so the checks on both come after it.
    ASSERT_EQ(t.ApplyBoutEnd(*result, 0, 0, 0, nullptr), 1);
    ExpectResultData(t, *result);
    ExpectStartAndTableData(t, static_cast<int>((seed + 1) % 4));
    int64_t scores = 0;
    for (int c = 0; c < 4; ++c) {
      // The starting score is taken off, leaving the change; the four changes must cancel out.
      scores += t.Seat(c)->score - 1000 * c;
      EXPECT_EQ(t.Seat(c)->score, 1000 * c + result->scoreChange[c]);
    }
    EXPECT_EQ(scores, 0);
  }
  // The seeds cover wins on a throw and self-drawn, a drawn bout, claims,
  // kongs and flowers.
  EXPECT_GT(wins, selfDrawn);
  // With more wins than self-drawn wins, at least one win came on a throw. These checks depend on
  // the chosen seeds: a change to the shuffle or to the driver's choices may call for other seeds.
  EXPECT_GT(selfDrawn, 0);
  EXPECT_GT(drawnBouts, 0);
  EXPECT_GT(fullBouts, 0);
  EXPECT_GT(total.pengs, 0);
  EXPECT_GT(total.kongs, 0);
  EXPECT_GT(total.flowers, 0);
}

// This game's shuffle: every id once, excluded ids left out, ids past the
// tile model never drawn.
TEST(ZorpBout, ShuffleTilesLeavesOutExcludedIds) {
  class NoHonours : public ZorpTestTable {
   public:
    // Leaves out the 28 honour ids, so 116 of the 144 remain.
    int IsExcludedTile(int id) const override { return id >= 108 && id < 136; }
  };
  SeedRandom(5);
  NoHonours t;
  std::vector<int> ids{-7};
  EXPECT_EQ(t.ShuffleTiles(ids, 116, 0, 28), 116);
  ASSERT_EQ(ids.size(), 117u);
  // The -7 put in beforehand must survive at the back, behind the 116 new ids.
  EXPECT_EQ(ids.back(), -7);
  std::vector<int> sorted(ids.begin(), ids.end() - 1);
  std::sort(sorted.begin(), sorted.end());
  // Sorted, the ids run from 0 to 107 and then jump over the honours: place 108 holds 136 and
  // place 115 holds 143.
  for (int i = 0; i < 116; ++i) EXPECT_EQ(sorted[i], i < 108 ? i : i + 28);
  ZorpTestTable plain;
  std::vector<int> none;
  // A request that cannot be met returns 0 and leaves the list empty, not partly filled.
  EXPECT_EQ(plain.ShuffleTiles(none, 144, 0, 100), 0);
  EXPECT_TRUE(none.empty());
}

// The server settings give the bout its throw and claim seconds; a missing
// file or key leaves 15 and 4.
TEST(ZorpBout, ServerSettingsGiveTheTimes) {
  ScopedHome home;
  class SettingsTable : public ZorpTestTable {
   public:
    std::string path;
    std::string ServerSettingsPath() const override { return path; }
  };
  const std::string ini = platform::JoinPath(home.Dir(), "ZorpSvr.ini");
  // A null text means the key is not written. The last case writes neither, so no file exists at
  // all.
  const struct {
    const char* throwText;
    const char* claimText;
    int throwSeconds, claimSeconds;
  } kCases[] = {{"20", "6", 20, 6}, {nullptr, "3", 15, 3}, {"9", nullptr, 9, 4}, {nullptr, nullptr, 15, 4}};
  for (const auto& c : kCases) {
    // Clears the previous case's keys; otherwise the second case would find the throw time of 20
    // from the first instead of falling back to 15.
    std::filesystem::remove(ini);
    if (c.throwText) platform::IniWriteString(ini, "operatetime", "throw", c.throwText);
    if (c.claimText) platform::IniWriteString(ini, "operatetime", "pgch", c.claimText);
    SeedRandom(3);
    SettingsTable t;
    // Set before StartBout, so that the bout takes its times from this file.
    t.path = ini;
    SeatFour(t);
    int chair = -1;
    ASSERT_EQ(t.StartBout(&chair, OpenSettings(2)), 1);
    EXPECT_EQ(t.ThrowSeconds(), c.throwSeconds);
    EXPECT_EQ(t.ClaimSeconds(), c.claimSeconds);
    std::vector<uint8_t> s(948);
    ASSERT_EQ(t.FillStartData(s, 0, 0), 1);
    // The same seconds must reach the clients' start record, at the offsets ExpectStartInfo checks
    // for 15 and 4.
    EXPECT_EQ(Word(s, 72), c.throwSeconds);
    EXPECT_EQ(Word(s, 156), c.claimSeconds);
  }
}

}  // namespace
