#include "rules/zorp_hu_search.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "rules/hu_tests.h"
#include "rules/rules_kit.h"

namespace {

bool Suited(int v) { return v >= 1 && v <= 29 && v % 10 != 0; }

int ValueOfTile(TileId tile, int options) {
  return (tile >= 0 && tile < TILE_ID_COUNT) ? GetTileValue(tile, options) : 0;
}

// The thirteen orphans: terminals and honours, bit v for value v.
constexpr uint64_t kOrphanValues = (1ull << 1) | (1ull << 9) | (1ull << 11) | (1ull << 19) |
                                   (1ull << 21) | (1ull << 29) | (0x7full << 31);

// The six knitted straights of IsKnittedStraightHand: the characters,
// bamboo and circles each on one of the groups 1-4-7, 2-5-8, 3-6-9.
constexpr std::array<uint64_t, 6> KnittedStraights() {
  constexpr int kGroups[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  std::array<uint64_t, 6> masks{};
  for (int g = 0; g < 6; ++g)
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 3; ++k) masks[g] |= uint64_t{1} << (s * 10 + kGroups[g][s] + 3 * k);
  return masks;
}
constexpr std::array<uint64_t, 6> kKnittedStraights = KnittedStraights();

// The lowest value held, looking from `from` on (nothing below it is held).
int LowestHeld(const TileCounts& c, int from = 1) {
  for (int v = from; v < TileCounts::kSlots; ++v)
    if (c.slots[v] > 0) return v;
  return 0;
}

bool IsZeroTotals(const HuResult& hu) {
  return std::all_of(hu.counters, hu.counters + FAN_CLASS_COUNT, [](int32_t w) { return w == 0; });
}

// Words 4..16 of the record.
void ClearClassTotals(HuResult& hu) {
  static_assert(FAN_TOTALS_WORD == 4 && FAN_CLASS_COUNT <= 32);
  std::fill(hu.counters, hu.counters + FAN_CLASS_COUNT, 0);
}

}  // namespace

// The state of one search. Counts, pools and the record of the units on the
// current path are changed in place and restored: a level appends its unit,
// goes deeper and takes the unit off again, so the record each level sees is
// the one its parent's copy plus its unit would be.
struct CZorpHuSearch::Split {
  TileCounts counts;
  int pool1 = 0, pool2 = 0;
  int jokerValue1 = 0, jokerValue2 = 0;
  int options = 0;
  TileId tile = TILE_NONE;
  int huKind = 0;
  FanTable* fans = nullptr;
  HuResult work;
  // Written when a best is found, read only then.
  union { HuResult best; };
  union { FanTable bestFans; };
  int bestScore = 0;
  bool pairTaken = false;
  int depth = 0;
  int from = 1;  // no value below it is held
  int stopScore = kStopScore;

  Split() {}
  int Jokers() const { return pool1 + pool2; }
  int Pick() { return PickJoker(pool1, pool2, jokerValue1, jokerValue2); }
};

CZorpHuSearch::CZorpHuSearch(const ZorpChairState& state, int minimumFans) : s_(state) {
  SetMinimumFans(minimumFans);
}

void CZorpHuSearch::SetMinimumFans(int n) { minimumFans_ = n <= 0 ? 1 : n; }

bool CZorpHuSearch::HandCopy(TileId tile, int huKind, TileCounts& out) const {
  if (tile < 0 || tile >= TILE_ID_COUNT) return false;
  out = s_.counts;
  if (huKind & HU_KIND_SELF_DRAWN) {
    // The drawn tile is already in the hand; every test adds it back.
    int v = GetTileValue(tile, s_.options);
    if (out[v] <= 0) return false;
    out.Add(v, -1);
  }
  return true;
}

int CZorpHuSearch::RunForms(const TileCounts& hand, TileId tile, HuResult& hu, int huKind,
                            FanTable& fans) {
  const int j1 = s_.joker1, j2 = s_.joker2, opt = s_.options, forms = s_.huRules;
  standardScore_ = 0;
  // Without jokers the counts rule most forms out at once; a form they rule
  // out is not tried, since it would fail and leave the record as cleared.
  HandShape shape;
  const bool known = !(opt & KIT_OPT_JOKERS) && ShapeOfHand(hand, ValueOfTile(tile, opt), shape);
  const bool fourteen = shape.total == 14;
  const bool sevenPairs = (forms & HU_FORM_SEVEN_PAIRS) && (fourteen || shape.total == 12) && !shape.odd;
  const bool allDifferent = fourteen && shape.held == shape.ones;
  const bool orphans = fourteen && shape.held == kOrphanValues;
  const bool straight = fourteen && std::any_of(std::begin(kKnittedStraights), std::end(kKnittedStraights),
                                                [&](uint64_t m) { return (shape.held & m) == m; });
  auto mayWin = [known](bool possible) { return !known || possible; };
  hu.Clear();
  if (mayWin(sevenPairs)) {
    if (CanHuSevenPairs(hand, tile, j1, j2, opt, forms, hu, huKind)) return 8;
    hu.Clear();
  }
  if (mayWin(allDifferent)) {
    if (IsKnittedHand(hand, tile, j1, j2, opt, forms, hu, huKind)) return 8;
    hu.Clear();
  }
  if (mayWin(orphans)) {
    if (IsThirteenOrphans(hand, tile, j1, j2, opt, forms, hu, huKind)) return 8;
    hu.Clear();
  }
  if (mayWin(straight)) {
    if (IsKnittedStraightHand(hand, tile, j1, j2, opt, forms, hu, huKind)) return 8;
    hu.Clear();
  }
  if (mayWin(MayBeStandardShape(shape, opt))) {
    if (CheckStandardHu(hand, tile, j1, j2, opt, forms, hu, huKind, fans)) return 8;
    hu.Clear();
  }
  return 0;
}

int CZorpHuSearch::CanHu(TileId tile, HuResult& hu, int huKind) {
  TileCounts hand;
  if (!HandCopy(tile, huKind, hand)) {
    hu.Clear();
    return 0;
  }
  FanTable scratch{};
  return RunForms(hand, tile, hu, huKind, scratch);
}

int CZorpHuSearch::FindBestHu(TileId tile, HuResult& hu, int huKind, FanTable& fans) {
  // Only the hu kind is carried over: stale class totals of an earlier
  // calculation on this record would otherwise be merged into the score.
  hu.Clear();
  hu.flags = huKind & (HU_KIND_THROW | HU_KIND_SELF_DRAWN | HU_KIND_ROB_KONG);
  TileCounts hand;
  HuResult scratch;
  if (!HandCopy(tile, huKind, hand) || !RunForms(hand, tile, scratch, huKind, fans)) {
    fans.fill(0);
    return 0;
  }
  MergeHuResult(scratch, hu);
  int score = 0;
  if (standardScore_ > 0 && scratch.unitCount > 4 && IsZeroTotals(hu)) {
    // The search scored this reading already, and fans holds its table:
    // scoring it again would append no meld unit (the record holds more
    // than four) and give the same fans and class totals, so the totals the
    // search cleared are put back.
    std::copy(bestTotals_, bestTotals_ + FAN_CLASS_COUNT, scratch.counters);
    score = standardScore_;
  } else {
    score = CZorpFanCalc(s_, fans).CalcHuScore(tile, scratch, huKind);
  }
  if (score <= 0) {
    fans.fill(0);
    return 0;
  }
  hu = scratch;
  return score;
}

int CZorpHuSearch::FindBestWinningTile(HuResult& hu, FanTable& fans, TileId* bestTile) {
  bool tried[TileCounts::kSlots] = {};
  int best = 0;
  TileId bestId = TILE_NONE;
  const int last = std::min(s_.tileCount, TILE_ID_COUNT);
  for (TileId id = 0; id < last; ++id) {
    int v = GetTileValue(id, s_.options);
    if (!TileCounts::InRange(v) || tried[v]) continue;
    tried[v] = true;
    HuResult r;
    FanTable f{};
    int score = FindBestHu(id, r, HU_KIND_THROW, f);
    if (score > best) {
      best = score;
      bestId = id;
      hu = r;
      fans = f;
    }
  }
  if (best == 0) {
    hu.Clear();
    fans.fill(0);
  }
  if (bestTile) *bestTile = bestId;
  return best;
}

// ---- standard decomposition ------------------------------------------------------

int CZorpHuSearch::CheckStandardHu(const TileCounts& counts, TileId tile, int j1, int j2,
                                   int options, int forms, HuResult& hu, int huKind,
                                   FanTable& fans) {
  (void)forms;
  if ((options & KIT_OPT_NO_HU_ON_THROW) && (huKind & HU_KIND_THROW)) return 0;
  if ((options & KIT_OPT_NO_HU_ROB_KONG) && (huKind & HU_KIND_ROB_KONG)) return 0;
  Split st;
  st.counts = counts;
  int winValue = 0;
  st.pool1 = ExtractJokers(st.counts, tile, j1, j2, winValue, options, 0, st.pool2);
  GetJokerValues(j1, j2, options, st.jokerValue1, st.jokerValue2);
  if (CountFlowers(st.counts, j1, j2, options) > 0) return 0;
  st.options = options;
  st.tile = tile;
  st.huKind = huKind;
  st.fans = &fans;
  int r = SplitHand(st);
  standardScore_ = 0;
  if (st.bestScore <= 0) return 0;
  std::copy(st.best.counters, st.best.counters + FAN_CLASS_COUNT, bestTotals_);
  ClearClassTotals(st.best);
  hu = st.best;
  fans = st.bestFans;
  standardScore_ = st.bestScore;
  return r == 8 ? 8 : st.bestScore;
}

int CZorpHuSearch::SplitHand(Split& st) {
  if (st.depth > kDepthBound) return 0;
  ++st.depth;
  TileCounts& c = st.counts;
  HuResult& record = st.work;
  // Takes the unit a deeper level added (if the record had room for it).
  auto drop = [&record](int unitsBefore) {
    if (record.unitCount > unitsBefore) record.units[--record.unitCount] = HuUnit{};
  };

  // Forms one unit from the given values (jokers as negated values) and
  // goes one level deeper.
  auto deeper = [&](int type, int v1, int v2, int v3) {
    const int before = record.unitCount;
    AddUnitValues(record, type, v1, v2, v3, 0);
    const int r = SplitHand(st);
    drop(before);
    return r;
  };
  // Runs try() with counts and pools restored afterwards.
  auto attempt = [&](auto&& take, auto&& give, auto&& body) {
    int p1 = st.pool1, p2 = st.pool2;
    take();
    int r = body();
    give();
    st.pool1 = p1;
    st.pool2 = p2;
    return r;
  };

  const int from = st.from;
  const int w = LowestHeld(c, from);
  if (w) {
    // Jokers back in the hand as their own tiles.
    if (st.pool1 > 0 && TileCounts::InRange(st.jokerValue1)) {
      --st.pool1;
      c.Add(st.jokerValue1, 1);
      st.from = std::min(w, st.jokerValue1);
      int r = SplitHand(st);
      c.Add(st.jokerValue1, -1);
      ++st.pool1;
      if (r == 8) return 8;
    }
    if (st.pool2 > 0 && TileCounts::InRange(st.jokerValue2)) {
      --st.pool2;
      c.Add(st.jokerValue2, 1);
      st.from = std::min(w, st.jokerValue2);
      int r = SplitHand(st);
      c.Add(st.jokerValue2, -1);
      ++st.pool2;
      if (r == 8) return 8;
    }
    // Every unit below takes w, the lowest value: nothing below it stays.
    st.from = w;
    const int n = c[w];
    auto use = [&](int value, int k) { return [&c, value, k] { c.Add(value, -k); }; };
    auto back = [&](int value, int k) { return [&c, value, k] { c.Add(value, k); }; };
    auto both = [&](int a, int b) {
      return [&c, a, b] {
        c.Add(a, -1);
        c.Add(b, -1);
      };
    };
    auto unboth = [&](int a, int b) {
      return [&c, a, b] {
        c.Add(a, 1);
        c.Add(b, 1);
      };
    };

    if (n >= 3 && attempt(use(w, 3), back(w, 3), [&] { return deeper(HU_UNIT_PUNG, w, w, w); }) == 8)
      return 8;
    if (n >= 2 && st.Jokers() >= 1 &&
        attempt(use(w, 2), back(w, 2),
                [&] { return deeper(HU_UNIT_PUNG, w, w, -st.Pick()); }) == 8)
      return 8;
    if (n >= 1 && st.Jokers() >= 2 && attempt(use(w, 1), back(w, 1), [&] {
          int a = -st.Pick();
          int b = -st.Pick();
          return deeper(HU_UNIT_PUNG, w, a, b);
        }) == 8)
      return 8;
    if (!st.pairTaken) {
      auto pair = [&](int second) {
        st.pairTaken = true;
        int r = deeper(HU_UNIT_PAIR, w, second, 0);
        st.pairTaken = false;
        return r;
      };
      if (n >= 2 && attempt(use(w, 2), back(w, 2), [&] { return pair(w); }) == 8) return 8;
      if (n >= 1 && st.Jokers() >= 1 &&
          attempt(use(w, 1), back(w, 1), [&] { return pair(-st.Pick()); }) == 8)
        return 8;
    }
    if (w < 30 && Suited(w)) {
      const int rank = w % 10;
      if (rank <= 7 && c[w + 1] && c[w + 2]) {
        int r = attempt(use(w, 1), back(w, 1), [&] {
          return attempt(both(w + 1, w + 2), unboth(w + 1, w + 2),
                         [&] { return deeper(HU_UNIT_SEQUENCE, w, w + 1, w + 2); });
        });
        if (r == 8) return 8;
      }
      if (rank <= 8 && c[w + 1] && st.Jokers() >= 1 &&
          attempt(both(w, w + 1), unboth(w, w + 1),
                  [&] { return deeper(HU_UNIT_SEQUENCE, w, w + 1, -st.Pick()); }) == 8)
        return 8;
      if (rank <= 7 && c[w + 2] && st.Jokers() >= 1 &&
          attempt(both(w, w + 2), unboth(w, w + 2), [&] {
            int j = -st.Pick();
            return deeper(HU_UNIT_SEQUENCE, w, j, w + 2);
          }) == 8)
        return 8;
    } else if (w > 30 && w <= 37 && (st.options & KIT_OPT_HONOR_SEQUENCES)) {
      static constexpr int kTriples[5][3] = {
          {31, 32, 33}, {31, 32, 34}, {32, 33, 34}, {31, 33, 34}, {35, 36, 37}};
      static constexpr int kPairs[9][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                                           {33, 34}, {35, 36}, {35, 37}, {36, 37}};
      for (const auto& t : kTriples) {
        if (t[0] != w || !c[t[1]] || !c[t[2]]) continue;
        int r = attempt(use(w, 1), back(w, 1), [&] {
          return attempt(both(t[1], t[2]), unboth(t[1], t[2]),
                         [&] { return deeper(HU_UNIT_SEQUENCE, t[0], t[1], t[2]); });
        });
        if (r == 8) return 8;
      }
      for (const auto& p : kPairs) {
        if (p[0] != w || !c[p[1]] || st.Jokers() < 1) continue;
        if (attempt(both(p[0], p[1]), unboth(p[0], p[1]),
                    [&] { return deeper(HU_UNIT_SEQUENCE, p[0], -st.Pick(), p[1]); }) == 8)
          return 8;
      }
    }
  } else if (st.Jokers() == 0) {
    if (st.pairTaken) {
      HuResult scored = record;
      FanTable& fans = *st.fans;
      int score = CZorpFanCalc(s_, fans).CalcHuScore(st.tile, scored, st.huKind);
      ++leaves_;
      if (score - fans[FAN_FLOWERS] - fans[FAN_BASE] >= minimumFans_ && score > st.bestScore) {
        st.bestScore = score;
        st.best = scored;
        st.bestFans = fans;
        if (score >= st.stopScore) return 8;
      }
    }
  } else {
    auto jokerUnit = [&](int type, int n) {
      int saved1 = 0, saved2 = 0;
      TakeJoker(saved1, saved2, st.pool1, st.pool2, n);
      const int before = record.unitCount;
      AddJokerUnit(record, type, saved1 - st.pool1, saved2 - st.pool2, st.jokerValue1,
                   st.jokerValue2);
      int r = SplitHand(st);
      drop(before);
      st.pool1 = saved1;
      st.pool2 = saved2;
      return r;
    };
    if (st.Jokers() >= 3 && jokerUnit(HU_UNIT_PUNG, 3) == 8) return 8;
    if (!st.pairTaken && st.Jokers() >= 2) {
      st.pairTaken = true;
      int r = jokerUnit(HU_UNIT_PAIR, 2);
      st.pairTaken = false;
      if (r == 8) return 8;
    }
  }
  st.from = from;
  --st.depth;
  return 0;
}

// ---- special forms ---------------------------------------------------------------

int CZorpHuSearch::IsThirteenOrphans(const TileCounts& counts, TileId tile, int, int, int options,
                                     int, HuResult& hu, int) const {
  TileCounts c = counts;
  c.Add(ValueOfTile(tile, options), 1);
  // Every tile is one of the thirteen, each is there, and 14 tiles in all:
  // the fourteenth can only pair one of them.
  int orphans = 0;
  for (int v : {1, 9, 11, 19, 21, 29, 31, 32, 33, 34, 35, 36, 37}) {
    if (c[v] < 1) return 0;
    orphans += c[v];
  }
  if (orphans != 14 || c.Total() != 14) return 0;
  hu.waits |= HU_WAIT_THIRTEEN_ORPHANS;
  return 8;
}

int CZorpHuSearch::CheckKnittedHand(const TileCounts& counts, TileId tile, int j1, int j2,
                                    int options, int forms, HuResult& hu, int huKind) const {
  if (!CanHuCountsForKnitted(counts, tile, j1, j2, options, forms, hu, huKind | HU_FORM_KNITTED))
    return 0;
  hu.flags |= HU_FORM_KNITTED;
  return 8;
}

int CZorpHuSearch::IsKnittedHand(const TileCounts& counts, TileId tile, int j1, int j2,
                                 int options, int forms, HuResult& hu, int huKind) const {
  // Without jokers a knitted hand is 14 different tiles: most hands are
  // refused here, before the copies of the general test.
  HandShape shape;
  if (!(options & KIT_OPT_JOKERS) && ShapeOfHand(counts, ValueOfTile(tile, options), shape) &&
      (shape.total != 14 || shape.held != shape.ones))
    return 0;
  if (!CheckKnittedHand(counts, tile, j1, j2, options, forms, hu, huKind)) return 0;
  TileCounts c = counts;
  c.Add(ValueOfTile(tile, options), 1);
  int ranks[10] = {};
  for (int v = 1; v < 30; ++v)
    if (Suited(v)) ranks[v % 10] += c[v];
  bool straight = true;
  for (int r = 1; r <= 9; ++r) straight = straight && ranks[r] == 1;
  if (straight) hu.waits |= HU_WAIT_KNITTED_STRAIGHT;
  return 8;
}

int CZorpHuSearch::IsKnittedStraightHand(const TileCounts& counts, TileId tile, int, int,
                                         int options, int forms, HuResult& hu, int) const {
  TileCounts c = counts;
  const int win = ValueOfTile(tile, options);
  c.Add(win, 1);
  if (c.Total() != 14) return 0;
  // Starting ranks of the characters, bamboo and circles groups.
  static constexpr int kStraights[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                           {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (const auto& g : kStraights) {
    if (!c[g[0]]) continue;
    bool all = true;
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 3; ++k) all = all && c[s * 10 + g[s] + 3 * k] >= 1;
    if (!all) continue;
    TileCounts rest = c;
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 3; ++k) rest.Add(s * 10 + g[s] + 3 * k, -1);
    hu.Clear();
    if (DecomposeStandard(rest, 0, 0, 0, 0, win, options, forms, hu, 0)) {
      hu.waits |= HU_WAIT_KNITTED_STRAIGHT;
      return 8;
    }
  }
  hu.Clear();
  return 0;
}

int CZorpHuSearch::CanHuCountsForKnitted(const TileCounts& counts, TileId tile, int j1, int j2,
                                         int options, int forms, HuResult& hu, int huKind) {
  if ((options & KIT_OPT_NO_HU_ON_THROW) && (huKind & HU_KIND_THROW)) return 0;
  if ((options & KIT_OPT_NO_HU_ROB_KONG) && (huKind & HU_KIND_ROB_KONG)) return 0;
  if (!(options & KIT_OPT_JOKERS)) {
    TileCounts c = counts;
    int winValue = 0, pool2 = 0;
    ExtractJokers(c, tile, j1, j2, winValue, options, 0, pool2);
    return DecomposeKnittedHand(c, 0, 0, j1, j2, winValue, options, forms, hu, huKind);
  }
  // With jokers the kit's own joker paths take over.
  if (IsJokerTile(tile, j1, j2, options)) {
    if (options & KIT_OPT_JOKER_AS_SELF) {
      int r = TryDecomposeJokersAsSelf(counts, tile, j1, j2, options, forms, hu, huKind);
      if (r || !(huKind & HU_KIND_SELF_DRAWN)) return r;
    } else if (!(huKind & HU_KIND_SELF_DRAWN)) {
      return 0;
    }
  } else if (options & KIT_OPT_JOKER_AS_SELF) {
    int pool2 = 0;
    int pool1 = CountJokersInCounts(counts, j1, j2, options, pool2);
    if (pool1 + pool2 > 0) {
      int r = TryDecomposeJokersAsSelf(counts, tile, j1, j2, options, forms, hu, huKind);
      if (r) return r;
    }
  }
  return TryDecompose(counts, tile, j1, j2, options, forms, hu, huKind);
}

int CZorpHuSearch::DecomposeKnittedHand(const TileCounts& counts, int pool1, int pool2, int j1,
                                        int j2, int winValue, int options, int forms, HuResult& hu,
                                        int huKind) {
  if (CountFlowers(counts, j1, j2, options) > 0) return 0;
  hu.Clear();
  int jv1 = 0, jv2 = 0;
  GetJokerValues(j1, j2, options, jv1, jv2);
  const int a[] = {pool1, pool2, jv1, jv2, winValue, options, forms};
  auto knitted = [&] {
    return IsKnittedHandWithSubstitute(counts, a[0], a[1], a[2], a[3], a[4], a[5], a[6], hu);
  };
  if (huKind & HU_FORM_SEVEN_PAIRS)
    return IsSevenPairs(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu) ? 8 : 0;
  if (huKind & HU_FORM_KNITTED) return knitted() ? 8 : 0;
  if (huKind & HU_FORM_SEVEN_HONORS)
    return IsSevenHonorsWithSubstitute(counts, pool1, pool2, jv1, jv2, winValue, options, forms,
                                       hu)
               ? 8
               : 0;
  if (huKind & HU_FORM_ALL_HONORS)
    return IsAllHonorsWithSubstitute(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu)
               ? 8
               : 0;
  if (huKind & HU_FORM_ALL_258)
    return IsAll258Counts(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu) ? 8 : 0;
  if ((forms & HU_FORM_SEVEN_PAIRS) &&
      IsSevenPairs(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu))
    return 8;
  if ((forms & HU_FORM_KNITTED) && (hu.Clear(), knitted())) return 8;
  if ((forms & HU_FORM_SEVEN_HONORS) &&
      (hu.Clear(), IsSevenHonorsWithSubstitute(counts, pool1, pool2, jv1, jv2, winValue, options,
                                               forms, hu)))
    return 8;
  if ((forms & HU_FORM_ALL_HONORS) &&
      (hu.Clear(), IsAllHonorsWithSubstitute(counts, pool1, pool2, jv1, jv2, winValue, options,
                                             forms, hu)))
    return 8;
  if ((forms & HU_FORM_ALL_258) &&
      (hu.Clear(),
       IsAll258Counts(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu)))
    return 8;
  hu.Clear();
  TileCounts c = counts;
  return DecomposeStandard(c, pool1, pool2, jv1, jv2, winValue, options, forms, hu, 0) ? 8 : 0;
}

int CZorpHuSearch::IsKnittedHandWithSubstitute(const TileCounts& counts, int pool1, int pool2,
                                               int jokerValue1, int jokerValue2, int winValue,
                                               int options, int forms, HuResult& hu) {
  if (IsKnittedHandCounts(counts, pool1, pool2, jokerValue1, jokerValue2, winValue, options, forms,
                          hu))
    return 8;
  if (jokerValue1 > 0 && counts[jokerValue1] == 1) {
    // The one joker-valued tile is a substitute standing in for the joker:
    // move it back to the substitute's value and try again.
    TileCounts c = counts;
    c.Add(jokerValue1, -1);
    c.Add(GetRulesKitCallbacks().substitute(jokerValue1, jokerValue2, options), 1);
    hu.Clear();
    return IsKnittedHandCounts(c, pool1, pool2, jokerValue1, jokerValue2, winValue,
                               options | KIT_OPT_SUBSTITUTE, forms, hu);
  }
  return 0;
}

int CZorpHuSearch::IsKnittedHandCounts(const TileCounts& counts, int pool1, int pool2,
                                       int jokerValue1, int jokerValue2, int, int options,
                                       int forms, HuResult& hu) {
  if (!(forms & HU_FORM_KNITTED)) return 0;
  if (counts.Total() + pool1 + pool2 != 14) return 0;
  const int j1 = jokerValue1 > 0 ? FindTileIdOfValue(jokerValue1, options) : TILE_NONE;
  const int j2 = jokerValue2 > 0 ? FindTileIdOfValue(jokerValue2, options) : TILE_NONE;
  int group[3] = {-1, -1, -1};
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    const int n = counts[v];
    if (n == 0) continue;
    if (n < 0 || n >= 2) return 0;
    if (GetRulesKitCallbacks().isHonor(v, j1, j2, options)) continue;
    if (!Suited(v)) return 0;
    const int r = v % 10;
    if ((r + 1 <= 9 && counts[v + 1]) || (r + 2 <= 9 && counts[v + 2])) return 0;
    int& g = group[v / 10];
    if (g < 0)
      g = r % 3;
    else if (g != r % 3)
      return 0;
  }
  // The suits take the three groups 1-4-7, 2-5-8 and 3-6-9, one each.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (group[a] >= 0 && group[a] == group[b]) return 0;
  AddUnitValues(hu, HU_UNIT_KNITTED, 0, 0, 0, 0);
  return 8;
}

// ---- hooks -----------------------------------------------------------------------------

int CZorpHuSearch::HookConcealed(HuResult& hu) const {
  if (s_.flowerCount != 0) return 0;
  hu.flags |= 0x10000000;
  return 0x10000000;
}

int CZorpHuSearch::HookSingleTileLeft(HuResult& hu, int huKind) const {
  if (!(huKind & HU_KIND_THROW) || s_.counts.Total() != 1 || s_.concealedKongs.count != 0) return 0;
  hu.flags |= 0x20000000;
  return 0x20000000;
}

int CZorpHuSearch::HookNoExposedMelds(HuResult& hu) const {
  if (s_.pengs.count || s_.chis.count || s_.kongsOnThrow.count) return 0;
  hu.flags |= 0x40000000;
  return 0x40000000;
}
