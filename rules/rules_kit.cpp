/*
 * Tests whether a hand can meld or claim a tile, working on counts per tile value, and lists the
 * ids that would form the meld. The list forms clear their output, count the ids and leave the
 * decision to the count forms, so both give the same answer. ExtractJokers prepares the counts for
 * the chi test by adding the tile and setting jokers apart. The remaining functions draw from
 * joker pools and locate the next tail tile; no state is kept between calls.
 */
#include "rules/rules_kit.h"

#include <algorithm>
#include <cstdint>

#include "rules/hu_shared.h"

namespace {

using hu_shared::JokersOn;

// A joker claimed from another player is refused unless jokers may be melded.
bool RefusedJokerClaim(int id, int j1, int j2, int options) {
  return IsJokerTile(id, j1, j2, options) && (options & KIT_OPT_JOKER_AS_SELF) == 0;
}

}  // namespace

int CanPengCounts(const TileCounts& counts, int id, int j1, int j2, int options) {
  // The negative id must be turned away before its value is used as an index.
  if (id < 0 || RefusedJokerClaim(id, j1, j2, options)) return 0;
  return counts[GetTileValue(id, options)] >= 2 ? CLAIM_PENG : 0;
}

int CanPeng(const int* ids, int n, int id, int j1, int j2, int options, int* out) {
  FillMinusOne(out, n);
  TileCounts counts;
  IdsToCountArray(ids, n, counts, options);
  if (!CanPengCounts(counts, id, j1, j2, options)) return 0;
  CollectIdsLike(ids, n, id, out, 2, options);
  return CLAIM_PENG;
}

int CanMnGangCounts(const TileCounts& counts, int id, int j1, int j2, int options) {
  if (id < 0 || RefusedJokerClaim(id, j1, j2, options)) return 0;
  return counts[GetTileValue(id, options)] >= 3 ? CLAIM_KONG : 0;
}

int CanMnGang(const int* ids, int n, int id, int j1, int j2, int options, int* out) {
  FillMinusOne(out, n);
  TileCounts counts;
  IdsToCountArray(ids, n, counts, options);
  if (!CanMnGangCounts(counts, id, j1, j2, options)) return 0;
  CollectIdsLike(ids, n, id, out, 3, options);
  return CLAIM_KONG;
}

int CanChiCounts(const TileCounts& counts, int id, int j1, int j2, int options) {
  if (options & KIT_OPT_NO_CHI) return 0;
  if (RefusedJokerClaim(id, j1, j2, options)) return 0;
  if ((options & (KIT_OPT_JOKER_AS_SELF | KIT_OPT_SUBSTITUTE)) && !JokersOn(options)) return 0;
  if ((options & KIT_OPT_SUBSTITUTE) && (options & KIT_OPT_HONOR_SEQUENCES)) return 0;

  // ExtractJokers changes the counts it is given, so it works on a copy and the caller's hand
  // stays as it was.
  TileCounts c = counts;
  int v = 0;
  int pool2 = 0;
  // With keep set, jokers stay in the counts under KIT_OPT_JOKER_AS_SELF and can fill a run as
  // their own value. Otherwise they leave the counts, and since the pools are not used here, they
  // cannot complete a chi.
  ExtractJokers(c, id, j1, j2, v, options, 1, pool2);
  if (v == 0) return 0;
  // ExtractJokers has moved the substitute tiles to the first joker's slot, so the claimed value
  // has to follow them there.
  if ((options & KIT_OPT_SUBSTITUTE) && v == GetSubstituteValue(j1, j2, options) && j1 >= 0) {
    v = GetTileValue(j1, options);
  }
  if (hu_shared::IsSuitedValue(v)) {
    const int rank = v % 10;
    // Tries the three runs that contain the tile; its own slot is already counted. Value 15 tests
    // runs starting at 13, 14 and 15, while value 11 tests only 11, since the others would leave
    // the suit.
    for (int low = rank - 2; low <= rank; ++low) {
      if (low < 1 || low + 2 > 9) continue;
      const int base = v - rank + low;
      if (c[base] > 0 && c[base + 1] > 0 && c[base + 2] > 0) return CLAIM_CHI;
    }
    return 0;
  }
  if (!IsHonorValue(v) || (options & KIT_OPT_HONOR_SEQUENCES) == 0) return 0;
  const bool wind = IsWindValue(v) != 0;
  // Honors need no adjacency, just two different others of the same group: 31 goes with 32 and 34.
  const int first = wind ? 31 : 35;
  const int last = wind ? 34 : 37;
  int others = 0;
  for (int w = first; w <= last; ++w) {
    if (w != v && c[w] > 0) ++others;
  }
  return others >= 2 ? CLAIM_CHI : 0;
}

int CanChi(const int* ids, int n, int id, int j1, int j2, int options, int* out) {
  FillMinusOne(out, n);
  TileCounts counts;
  IdsToCountArray(ids, n, counts, options);
  const int result = CanChiCounts(counts, id, j1, j2, options);
  int written = 0;
  for (int a = 0; a < n; ++a) {
    if (ids[a] < 0) continue;
    for (int b = a + 1; b < n; ++b) {
      if (ids[b] < 0) continue;
      const int pair[2] = {ids[a], ids[b]};
      TileCounts two;
      // Each pair is tested alone with the claimed tile, so only pairs that complete a run are
      // listed. Duplicate tiles yield separate pairs.
      IdsToCountArray(pair, 2, two, options);
      if (!CanChiCounts(two, id, j1, j2, options)) continue;
      // Checked before writing, so no half pair appears. Claiming 15 with 13, 14 and 16 in hand
      // finds two pairs, but n = 3 has room for the first only; the answer still comes from the
      // whole hand.
      if (written + 2 > n) return result;  // the list holds n ids; further pairs are dropped
      out[written++] = ids[a];
      out[written++] = ids[b];
    }
  }
  return result;
}

int CanAnGangCounts(const TileCounts& counts, int /*ignored*/, int j1, int j2, int options,
                    int& value) {
  const bool jokersMayKong = !JokersOn(options) || (options & KIT_OPT_JOKER_AS_SELF);
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (counts[v] < 4) continue;
    if (!jokersMayKong && IsJokerValue(v, j1, j2, options)) continue;
    // The lowest value with four tiles wins; value is left untouched when there is none.
    value = v;
    return CLAIM_KONG;
  }
  return 0;
}

int CanAnGang(const int* ids, int n, int /*id*/, int j1, int j2, int options, int* out) {
  FillMinusOne(out, n);
  TileCounts counts;
  IdsToCountArray(ids, n, counts, options);
  int value = 0;
  if (!CanAnGangCounts(counts, -1, j1, j2, options, value)) return 0;
  CollectIdsOfValue(ids, n, value, out, 4, options);
  return CLAIM_KONG;
}

int CanAnGangAny(const int* ids, int n, int j1, int j2, int options, int* out) {
  return CanAnGang(ids, n, -1, j1, j2, options, out);
}

int CanHuaCounts(const TileCounts& counts, int id, int j1, int j2, int options) {
  const int v = GetTileValue(id, options);
  // Unlike the peng test, this expects the tile to be in counts already.
  if (!TileCounts::InRange(v) || counts[v] <= 0) return 0;
  return GetRulesKitCallbacks().isFlower(v, j1, j2, options) ? CLAIM_FLOWER : 0;
}

int ExtractJokers(TileCounts& counts, int id, int j1, int j2, int& winValue, int options, int keep,
                  int& pool2) {
  const int suit = GetRulesKitCallbacks().suitOfId(id, options);
  const int rank = GetRulesKitCallbacks().rankOfId(id, options);
  winValue = 0;
  if (suit >= 0 && rank >= 1) {
    winValue = suit * 10 + rank;
    // A winValue of 0 tells the caller that the id gave no countable tile.
    if (!counts.Add(winValue, 1)) winValue = 0;
  }
  int pool1 = 0;
  pool2 = 0;
  if (!JokersOn(options)) return 0;
  const int jv1 = j1 >= 0 ? GetTileValue(j1, options) : 0;
  const int jv2 = j2 >= 0 ? GetTileValue(j2, options) : 0;
  if (!((options & KIT_OPT_JOKER_AS_SELF) && keep)) {
    pool1 = counts[jv1];
    counts.Set(jv1, 0);
    // Jokers of equal value all went to pool 1, so pool 2 stays 0.
    if (j2 >= 0 && jv2 != jv1) {
      pool2 = counts[jv2];
      counts.Set(jv2, 0);
    }
  }
  // Must follow the emptying of the joker slots, or substitutes would be pooled as jokers. With
  // joker value 15, substitute 37, two jokers and one 37, pool 1 gets 2 and slot 15 ends with 1.
  if ((options & KIT_OPT_SUBSTITUTE) && TileCounts::InRange(jv1)) {
    const int sub = GetSubstituteValue(j1, j2, options);
    if (sub != jv1 && TileCounts::InRange(sub)) {
      counts.Add(jv1, counts[sub]);
      counts.Set(sub, 0);
    }
  }
  return pool1;
}

int PickJoker(int& pool1, int& pool2, int value1, int value2) {
  if (pool1 <= 0 && pool2 <= 0) return 0;
  // The smaller non-empty pool gives, the first on a tie.
  if (pool1 > 0 && (pool2 <= 0 || pool1 <= pool2)) {
    --pool1;
    return value1;
  }
  --pool2;
  return value2;
}

// The values 1 and 2 are only fillers, as PickJoker's result is dropped. Pools 3 and 1 with n = 2
// become 2 and 0: the smaller pool gives first, then the other.
int TakeJoker(int& saved1, int& saved2, int& pool1, int& pool2, int n) {
  saved1 = pool1;
  saved2 = pool2;
  int taken = 0;
  while (taken < n && (pool1 > 0 || pool2 > 0)) {
    PickJoker(pool1, pool2, 1, 2);
    ++taken;
  }
  return taken;
}

int SetTwoValues(int a, int b, int& out1, int& out2) {
  out1 = a;
  out2 = b;
  return 1;
}

int AddJokerCounts(int a, int b) {
  return (a < 0 || b < 0) ? 0 : static_cast<int>(std::min<int64_t>(int64_t{a} + b, INT32_MAX));
}

int IsOneOf(int a, int b, int c) { return (a == b || a == c) ? 1 : 0; }

int GetTailDrawIndex(int wallStart, int indicatorIndex, int wallSize, int& tailCount,
                     int& skipped) {
  // The wall start and count come from the server's records: out-of-range
  // values still give an index inside the wall (for a real wall the wrap is
  // the same as adding the wall size once) and never overflow.
  auto indexFor = [&](int64_t t) {
    // Walks back from the wall start two tiles at a time, lower index first: a start of 10 gives
    // 8, 9, 6, 7. A start of 0 in a wall of 136 gives -2, which wraps to 134.
    int64_t index = int64_t{wallStart} - 2 + (t % 2) * 2 - t;
    if (wallSize > 0 && (index < 0 || index >= wallSize)) index = ((index % wallSize) + wallSize) % wallSize;
    return static_cast<int>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX));
  };
  int64_t t = tailCount;
  int index = indexFor(t);
  // Stepping over the indicator uses up a draw number as well: start 10, indicator 8 and tailCount
  // 0 return 9 and leave tailCount at 2. Without a hit, skipped keeps the caller's value.
  if (index == indicatorIndex) {
    ++t;
    index = indexFor(t);
    skipped = 1;
  }
  ++t;
  tailCount = static_cast<int>(std::min<int64_t>(t, INT32_MAX));
  return index;
}
