// This game's hu forms and hand search: form order, the exhaustive standard
// search with its minimum-fan filter, the knitted forms and the guards on
// the winning tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/hu_tests.h"
#include "rules/zorp_fan.h"
#include "rules/zorp_fan_query.h"
#include "rules/zorp_hu_search.h"

namespace {

ZorpScoreReport Score(const std::string& text) {
  ZorpScoreReport r = ScoreZorpHand(text);
  EXPECT_TRUE(r.ok) << text << ": " << r.error;
  return r;
}

TEST(ZorpHuSearch, FormOrderDecidesBetweenReadings) {
  // Seven pairs and also 123m 123m 456p 456p 77s: scored as seven pairs.
  ZorpScoreReport pairs = Score("hand=112233m445566p7s win=7s");
  ASSERT_TRUE(pairs.hu);
  EXPECT_TRUE(pairs.result.flags & HU_FORM_SEVEN_PAIRS);
  EXPECT_TRUE(pairs.Has(FAN_SEVEN_PAIRS));
  EXPECT_FALSE(pairs.Has(63));
  EXPECT_EQ(pairs.result.unitCount, 7);

  // Knitted with every rank once: lesser honours and knitted straight.
  ZorpScoreReport knitted = Score("hand=147m258s369p1234z win=5z");
  ASSERT_TRUE(knitted.hu);
  EXPECT_TRUE(knitted.result.flags & HU_FORM_KNITTED);
  EXPECT_TRUE(knitted.result.waits & HU_WAIT_KNITTED_STRAIGHT);
  EXPECT_TRUE(knitted.Has(34));
  EXPECT_TRUE(knitted.Has(35));

  // Knitted straight with a set and a pair.
  ZorpScoreReport straight = Score("hand=147m258s369p234m5z win=5z");
  ASSERT_TRUE(straight.hu);
  EXPECT_FALSE(straight.result.flags & HU_FORM_KNITTED);
  EXPECT_TRUE(straight.result.waits & HU_WAIT_KNITTED_STRAIGHT);
  EXPECT_EQ(straight.result.unitCount, 2);
  EXPECT_TRUE(straight.Has(FAN_KNITTED_STRAIGHT));
}

// The special forms take only their whole shape: thirteen orphans pair one
// of the thirteen, the knitted suits each take their own rank group.
TEST(ZorpHuSearch, SpecialFormsNeedTheirWholeShape) {
  const struct {
    const char* hand;
    const char* fans;  // nullptr: no hu
  } kCases[] = {
      {"hand=19m19s19p1234567z win=1m", "0 7"},
      {"hand=19m19s19p1234567z win=7z", "0 7"},
      {"hand=119m19s19p123456z win=7z", "0 7"},
      {"hand=19m19s19p1234567z win=5m", nullptr},   // the fourteenth pairs nothing
      {"hand=19m19s19p1234567z win=5m by=self", nullptr},
      {"hand=19m19s19p1234567z win=2s", nullptr},
      {"hand=147m147s147p1234z win=5z", nullptr},   // one group in every suit
      {"hand=147m147s258p1234z win=5z", nullptr},   // two suits share a group
      {"hand=14m14s25p1234567z win=7m", nullptr},   // nor with seven honours
      {"hand=147m258s36p12345z win=6z", "0 34"},
      {"hand=14m28s369p123456z win=7z", "0 20"},
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    if (!c.fans) {
      EXPECT_FALSE(r.hu) << c.hand << ": " << r.FanList();
      continue;
    }
    ASSERT_TRUE(r.hu) << c.hand;
    EXPECT_EQ(r.FanList(), c.fans) << c.hand;
  }
}

TEST(ZorpHuSearch, KeepsTheBetterOfPungsAndChows) {
  ZorpScoreReport r = Score("hand=111222333m456p9s win=9s");
  ASSERT_TRUE(r.hu);
  // Score both readings on their own.
  auto scoreOf = [&](bool pungs) {
    HuResult hu;
    hu.flags = HU_KIND_THROW;
    for (int v : {1, 2, 3}) {
      if (pungs)
        AddUnitValues(hu, HU_UNIT_PUNG, v, v, v, 0);
      else
        AddUnitValues(hu, HU_UNIT_SEQUENCE, 1, 2, 3, 0);
    }
    AddUnitValues(hu, HU_UNIT_SEQUENCE, 24, 25, 26, 0);
    AddUnitValues(hu, HU_UNIT_PAIR, 19, 19, 0, 0);
    FanTable fans{};
    return CZorpFanCalc(r.state, fans).CalcHuScore(r.winTile, hu, HU_KIND_THROW);
  };
  const int pungs = scoreOf(true), chows = scoreOf(false);
  EXPECT_NE(pungs, chows);
  EXPECT_EQ(r.score, std::max(pungs, chows));
  EXPECT_EQ(r.result.units[0].type, pungs >= chows ? HU_UNIT_PUNG : HU_UNIT_SEQUENCE);

  CZorpHuSearch search(r.state);
  HuResult hu;
  FanTable fans{};
  EXPECT_EQ(search.FindBestHu(r.winTile, hu, HU_KIND_THROW, fans), r.score);
  EXPECT_GE(search.LeavesSearched(), 2);
  EXPECT_EQ(fans, r.fans);  // the table describes the chosen reading
}

TEST(ZorpHuSearch, MinimumFansExcludeBaseAndFlowers) {
  const std::string hand = "chi=234m peng=666s chi=567p hand=78m55s win=9m";
  ZorpScoreReport one = Score(hand);
  ASSERT_TRUE(one.hu);
  EXPECT_EQ(one.FanList(), "0 76");
  EXPECT_FALSE(Score(hand + " minfans=2").hu);
  EXPECT_FALSE(Score(hand + " minfans=2 flowers=5").hu);
  EXPECT_TRUE(Score(hand + " minfans=0").hu);  // 0 means 1

  CZorpHuSearch search(one.state);
  for (int n : {0, -4}) {
    search.SetMinimumFans(n);
    EXPECT_EQ(search.MinimumFans(), 1);
  }
  search.SetMinimumFans(3);
  EXPECT_EQ(search.MinimumFans(), 3);
}

TEST(ZorpHuSearch, WinningTileGuards) {
  ZorpScoreReport r = Score("hand=123m456m789m123p5p win=5p");
  ASSERT_TRUE(r.hu);
  CZorpHuSearch search(r.state);
  HuResult hu;
  FanTable fans{};
  fans.fill(7);
  // Self-drawn: the one 5p in the hand is the drawn tile, so 12 tiles remain.
  EXPECT_EQ(search.FindBestHu(r.winTile, hu, HU_KIND_SELF_DRAWN, fans), 0);
  EXPECT_EQ(hu.flags, HU_KIND_SELF_DRAWN);
  EXPECT_EQ(hu.unitCount, 0);
  EXPECT_EQ(fans, FanTable{});
  // Self-drawn with a value the hand does not hold.
  EXPECT_EQ(search.CanHu(TileIdOf("9s"), hu, HU_KIND_SELF_DRAWN), 0);
  // No tile at all.
  for (TileId bad : {TILE_NONE, 152, 100000}) {
    EXPECT_EQ(search.CanHu(bad, hu, HU_KIND_THROW), 0) << bad;
    EXPECT_EQ(search.FindBestHu(bad, hu, HU_KIND_THROW, fans), 0) << bad;
  }
  EXPECT_EQ(search.CanHu(r.winTile, hu, HU_KIND_THROW), 8);
  EXPECT_EQ(search.CanHuCounts(TileIdOf("6p"), hu, HU_KIND_THROW), 0);

  // A flower in the hand never wins.
  ZorpChairState flower = r.state;
  flower.counts.Add(41, 1);
  flower.counts.Add(24, -1);
  CZorpHuSearch withFlower(flower);
  EXPECT_EQ(withFlower.CanHu(r.winTile, hu, HU_KIND_THROW), 0);

  // Table options that forbid a kind of win.
  ZorpChairState noThrow = r.state;
  noThrow.options |= KIT_OPT_NO_HU_ON_THROW | KIT_OPT_NO_HU_ROB_KONG;
  CZorpHuSearch strict(noThrow);
  EXPECT_EQ(strict.CanHu(r.winTile, hu, HU_KIND_THROW), 0);
  EXPECT_EQ(strict.CanHu(r.winTile, hu, HU_KIND_ROB_KONG), 0);
}

TEST(ZorpHuSearch, StaleTotalsInTheRecordAreNotMerged) {
  ZorpScoreReport r = Score("hand=123m456m789m123p5p win=5p");
  ASSERT_TRUE(r.hu);
  CZorpHuSearch search(r.state);
  HuResult stale = r.result;  // carries its class totals and meld units
  for (int i = 0; i < 13; ++i) stale.counters[i] += 50;
  FanTable fans{};
  EXPECT_EQ(search.FindBestHu(r.winTile, stale, HU_KIND_THROW, fans), r.score);
  EXPECT_EQ(CZorpFanCalc::SumFanTable(stale, FAN_CLASS_COUNT), r.score);
}

TEST(ZorpHuSearch, BestWinningTileKeepsItsOwnFans) {
  // 23p waits on 1p and 4p; the tables must describe the tile reported.
  ZorpScoreReport r = Score("hand=123m456m789m23p55s win=1p");
  ASSERT_TRUE(r.hu);
  ZorpChairState s = r.state;
  CZorpHuSearch search(s);
  HuResult best;
  FanTable fans{};
  TileId tile = TILE_NONE;
  const int score = search.FindBestWinningTile(best, fans, &tile);
  ASSERT_GT(score, 0);
  const int v = GetTileValue(tile, s.options);
  EXPECT_TRUE(v == 21 || v == 24) << v;
  HuResult again;
  FanTable againFans{};
  EXPECT_EQ(search.FindBestHu(tile, again, HU_KIND_THROW, againFans), score);
  EXPECT_EQ(fans, againFans);
  for (int other : {21, 24}) {
    HuResult h;
    FanTable f{};
    EXPECT_LE(search.FindBestHu(FindTileIdOfValue(other, s.options), h, HU_KIND_THROW, f), score);
  }
  // A hand that waits on nothing.
  ZorpChairState dead = s;
  dead.counts = HandCounts("1357m2468p13579s");
  CZorpHuSearch none(dead);
  fans.fill(3);
  EXPECT_EQ(none.FindBestWinningTile(best, fans, &tile), 0);
  EXPECT_EQ(tile, TILE_NONE);
  EXPECT_EQ(fans, FanTable{});
}

TEST(ZorpHuSearch, KnittedTestNeedsItsOwnRankGroupPerSuit) {
  HuResult hu;
  // 1m and 5m are no neighbours but lie in different groups.
  TileCounts mixed = HandCounts("15m258s369p123456z");
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(mixed, 0, 0, 0, 0, 0, 0, HU_FORM_KNITTED, hu), 0);
  EXPECT_EQ(IsKnittedCounts(mixed, 0, 0, 0, 0, 0, 0, HU_FORM_KNITTED, hu), 8);
  // One group in two suits: the kit's own test lets it pass, this game's not.
  TileCounts shared = HandCounts("147m147s369p12345z");
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(shared, 0, 0, 0, 0, 0, 0, HU_FORM_KNITTED, hu), 0);
  EXPECT_EQ(IsKnittedCounts(shared, 0, 0, 0, 0, 0, 0, HU_FORM_KNITTED, hu), 8);
  TileCounts good = HandCounts("14m258s369p123456z");
  hu.Clear();
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(good, 0, 0, 0, 0, 0, 0, HU_FORM_KNITTED, hu), 8);
  EXPECT_EQ(hu.units[0].type, HU_UNIT_KNITTED);
  // The form must be enabled, hold 14 tiles and no value twice.
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(good, 0, 0, 0, 0, 0, 0, 0, hu), 0);
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(HandCounts("14m258s369p12345z"), 0, 0, 0, 0, 0, 0,
                                                HU_FORM_KNITTED, hu),
            0);
  EXPECT_EQ(CZorpHuSearch::IsKnittedHandCounts(HandCounts("14m258s369p123455z"), 0, 0, 0, 0, 0,
                                                0, HU_FORM_KNITTED, hu),
            0);
}

// FindBestHu keeps the search's own scoring of the reading it chose: scoring
// that reading once more must give the same score, fans and record.
TEST(ZorpHuSearch, BestReadingScoresAsTheSearchScoredIt) {
  std::mt19937 rng(8080);
  auto name = [](int v) { return std::to_string(v % 10) + "mspz"[v / 10]; };
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    int used[38] = {};
    std::vector<int> tiles;
    for (int set = 0; set < 5; ++set) {
      const int suit = static_cast<int>(rng() % 4);
      const int rank = 1 + static_cast<int>(rng() % (suit == 3 ? 7 : 9));
      const int v = suit * 10 + rank;
      const bool run = set < 4 && suit < 3 && rank <= 7 && rng() % 2;
      const int n = set == 4 ? 2 : 3;
      for (int k = 0; k < n; ++k) tiles.push_back(run ? v + k : v);
    }
    bool fits = true;
    for (int v : tiles) fits = fits && ++used[v] <= 4;
    if (!fits) continue;
    const size_t win = rng() % tiles.size();
    std::string hand;
    for (size_t i = 0; i < tiles.size(); ++i)
      if (i != win) hand += name(tiles[i]);
    const char* kinds[] = {"", " by=self", " last", " flowers=2"};
    const ZorpScoreReport r = ScoreZorpHand("hand=" + hand + " win=" + name(tiles[win]) + kinds[round % 4]);
    ASSERT_TRUE(r.ok) << r.error;
    if (!r.hu || (r.result.flags & (HU_FORM_SEVEN_PAIRS | HU_FORM_KNITTED))) continue;
    SCOPED_TRACE(hand + " + " + name(tiles[win]));
    HuResult again = r.result;
    std::fill(again.counters, again.counters + FAN_CLASS_COUNT, 0);
    FanTable fans{};
    EXPECT_EQ(CZorpFanCalc(r.state, fans).CalcHuScore(r.winTile, again, r.huKind), r.score);
    EXPECT_EQ(fans, r.fans);
    uint8_t a[HU_RESULT_BYTES], b[HU_RESULT_BYTES];
    WriteHuResult(again, a);
    WriteHuResult(r.result, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    ++checked;
  }
  EXPECT_GT(checked, 150);
}

// Every split of the concealed tiles and the winning tile into pungs,
// sequences and one pair, each scored on its own; the search must find the
// best score that earns the minimum fans, on hands with melds of every kind.
void EachSplit(TileCounts& c, HuResult& units, bool pair,
               const std::function<void(const HuResult&)>& scored) {
  int w = 1;
  while (w < 38 && c[w] == 0) ++w;
  if (w == 38) {
    if (pair) scored(units);
    return;
  }
  auto take = [&](int type, std::initializer_list<int> values) {
    for (int v : values) c.Add(v, -1);
    const std::vector<int> vs(values);
    AddUnitValues(units, type, vs[0], vs[1], vs.size() > 2 ? vs[2] : 0, 0);
    EachSplit(c, units, pair || type == HU_UNIT_PAIR, scored);
    units.units[--units.unitCount] = HuUnit{};
    for (int v : values) c.Add(v, 1);
  };
  if (c[w] >= 3) take(HU_UNIT_PUNG, {w, w, w});
  if (!pair && c[w] >= 2) take(HU_UNIT_PAIR, {w, w});
  if (w < 30 && w % 10 <= 7 && c[w + 1] && c[w + 2]) take(HU_UNIT_SEQUENCE, {w, w + 1, w + 2});
}

TEST(ZorpHuSearch, FindsTheBestOfEverySplit) {
  std::mt19937 rng(2106);
  auto name = [](int v) { return std::to_string(v % 10) + "mspz"[v / 10]; };
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int compared = 0, melded = 0;
  for (int round = 0; round < 1500; ++round) {
    // Four sets and a pair from the first one, two or three suits, with
    // honours or without; a set may be melded.
    int used[38] = {};
    std::vector<int> concealed;
    std::string melds;
    const int suits = 1 + below(3);
    const bool honours = below(2) != 0;
    bool fits = true;
    for (int set = 0; set < 5 && fits; ++set) {
      const int suit = honours && below(suits + 1) == 0 ? 3 : below(suits);
      const int v = suit * 10 + 1 + below(suit == 3 ? 7 : 9);
      const bool run = set < 4 && suit < 3 && v % 10 <= 7 && below(3) != 0;
      std::vector<int> tiles = {v, run ? v + 1 : v};
      if (set < 4) tiles.push_back(run ? v + 2 : v);
      for (int t : tiles) fits = fits && ++used[t] <= 4;
      const int meld = set < 4 ? below(6) : 5;
      if (meld == 0) {
        melds += std::string(run ? " chi=" : " peng=") + name(v) + name(tiles[1]) + name(tiles[2]);
      } else if (meld == 1 && !run) {
        fits = fits && ++used[v] <= 4;
        static const char* kKongs[] = {" kong=", " ankong=", " addkong="};
        melds += kKongs[below(3)] + name(v) + name(v) + name(v) + name(v);
      } else {
        concealed.insert(concealed.end(), tiles.begin(), tiles.end());
      }
    }
    if (!fits) continue;
    const size_t win = static_cast<size_t>(below(static_cast<int>(concealed.size())));
    std::string hand;
    for (size_t i = 0; i < concealed.size(); ++i)
      if (i != win) hand += name(concealed[i]);
    static const char* kWays[] = {"", " by=self", " by=self afterkong", " last", " flowers=2 seat=W"};
    const std::string text = "hand=" + hand + " win=" + name(concealed[win]) + melds + kWays[below(5)];
    const ZorpScoreReport r = ScoreZorpHand(text);
    ASSERT_TRUE(r.ok) << text << ": " << r.error;
    if (r.result.flags & (HU_FORM_SEVEN_PAIRS | HU_FORM_KNITTED)) continue;
    SCOPED_TRACE(text);
    TileCounts c = r.state.counts;
    if (!(r.huKind & HU_KIND_SELF_DRAWN)) c.Add(GetTileValue(r.winTile, r.state.options), 1);
    HuResult units;
    int best = 0;
    EachSplit(c, units, false, [&](const HuResult& split) {
      HuResult hu = split;
      hu.flags = r.huKind;
      FanTable fans{};
      const int score = CZorpFanCalc(r.state, fans).CalcHuScore(r.winTile, hu, r.huKind);
      if (score - fans[FAN_FLOWERS] - fans[FAN_BASE] >= 1) best = std::max(best, score);
    });
    EXPECT_EQ(r.score, best);
    ++compared;
    melded += !melds.empty();
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(melded, 500);
}

TEST(ZorpHuSearch, HooksMarkWordZero) {
  ZorpScoreReport plain = Score("hand=123m456m789m123p5p win=5p");
  ZorpScoreReport melded = Score("peng=111m peng=222p chi=345s chi=678s hand=9m win=9m flowers=1");
  HuResult hu;
  CZorpHuSearch a(plain.state), b(melded.state);
  EXPECT_EQ(a.HookConcealed(hu), 0x10000000);
  EXPECT_EQ(a.HookNoExposedMelds(hu), 0x40000000);
  EXPECT_EQ(a.HookSingleTileLeft(hu, HU_KIND_THROW), 0);
  EXPECT_EQ(hu.flags, 0x50000000);
  HuResult other;
  EXPECT_EQ(b.HookConcealed(other), 0);
  EXPECT_EQ(b.HookNoExposedMelds(other), 0);
  EXPECT_EQ(b.HookSingleTileLeft(other, HU_KIND_SELF_DRAWN), 0);
  EXPECT_EQ(b.HookSingleTileLeft(other, HU_KIND_THROW), 0x20000000);
  EXPECT_EQ(other.flags, 0x20000000);
}

}  // namespace
