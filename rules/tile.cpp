/*
 * Turns tile ids into values of the form suit * 10 + rank and answers questions about jokers,
 * flowers, honours and substitutes on them. Suit, rank and the joker, flower and substitute rules
 * go through one shared callback set, so a game's callbacks must be installed before results are
 * computed or kept. The counting, collecting and sorting helpers build on the same value function
 * and therefore follow the installed rules.
 */
#include "rules/tile.h"

#include <algorithm>
#include <cstdint>

namespace {

// Constant-initialised, so tables constructed during static initialisation
// may install theirs before or after this unit's globals come to life.
constinit RulesKitCallbacks g_callbacks = DefaultRulesKitCallbacks();

int SuitOf(int id, int options) { return g_callbacks.suitOfId(id, options); }
int RankOf(int id, int options) { return g_callbacks.rankOfId(id, options); }

}  // namespace

// Each null entry falls back to the default, not to what was installed before. A set naming only
// isJoker thus resets the other five.
void InstallRulesKitCallbacks(const RulesKitCallbacks& callbacks) {
  const RulesKitCallbacks defaults = DefaultRulesKitCallbacks();
  g_callbacks.suitOfId = callbacks.suitOfId ? callbacks.suitOfId : defaults.suitOfId;
  g_callbacks.rankOfId = callbacks.rankOfId ? callbacks.rankOfId : defaults.rankOfId;
  g_callbacks.isFlower = callbacks.isFlower ? callbacks.isFlower : defaults.isFlower;
  g_callbacks.isHonor = callbacks.isHonor ? callbacks.isHonor : defaults.isHonor;
  g_callbacks.isJoker = callbacks.isJoker ? callbacks.isJoker : defaults.isJoker;
  g_callbacks.substitute = callbacks.substitute ? callbacks.substitute : defaults.substitute;
}

const RulesKitCallbacks& GetRulesKitCallbacks() { return g_callbacks; }

int GetTileSuit(int id) {
  if (id < 0 || id >= TILE_ID_COUNT) return -1;
  // Each of the three suits takes 36 consecutive ids, four runs of nine. Id 40 gives suit 40 / 36
  // = 1 and rank 40 % 9 + 1 = 5, so value 15.
  if (id < 108) return id / 36;
  if (id < 136) return TILE_SUIT_HONORS;
  return TILE_SUIT_FLOWERS;
}

int GetTileRank(int id) {
  if (id < 0 || id >= TILE_ID_COUNT) return 0;
  // 36 is a multiple of 9, so the rank needs no suit offset removed first.
  if (id < 108) return id % 9 + 1;
  if (id < 136) return (id - 108) % 7 + 1;
  return id - 135;
}

int GetTileSuitCallback(int id, int /*options*/) { return GetTileSuit(id); }
int GetTileRankCallback(int id, int /*options*/) { return GetTileRank(id); }

// Under the default callbacks a missing id gives -1 * 10 + 0 = -10, which matches no real tile.
int GetTileValue(int id, int options) { return SuitOf(id, options) * 10 + RankOf(id, options); }

int MakeTileValue(int suit, int rank) {
  if (suit < 0 || rank < 1) return 0;
  // Callbacks of another game may answer anything; no value overflows.
  return static_cast<int>(std::min<int64_t>(int64_t{suit} * 10 + rank, INT32_MAX));
}

int IsSameTileValue(int id1, int id2, int options) {
  return GetTileValue(id1, options) == GetTileValue(id2, options) ? 1 : 0;
}

// A missing joker leaves its output untouched, so callers should preset both; the count alone does
// not tell which one was written.
int GetJokerValues(int j1, int j2, int options, int& value1, int& value2) {
  int written = 0;
  if (j1 >= 0) {
    value1 = GetTileValue(j1, options);
    ++written;
  }
  if (j2 >= 0) {
    value2 = GetTileValue(j2, options);
    ++written;
  }
  return written;
}

int IsJokerTile(int id, int j1, int j2, int options) {
  if (id < 0) return 0;
  // The test runs on the value, so under the default rule every copy of the joker tile counts, not
  // just the id that was turned up.
  return g_callbacks.isJoker(GetTileValue(id, options), j1, j2, options);
}

int IsJokerValue(int value, int j1, int j2, int options) {
  // The second joker is considered only when the first exists; j1 of -1 means no jokers at all.
  if (value <= 0 || (options & KIT_OPT_JOKERS) == 0 || j1 == -1) return 0;
  if (value / 10 == SuitOf(j1, options) && value % 10 == RankOf(j1, options)) return 1;
  if (j2 >= 0 && value / 10 == SuitOf(j2, options) && value % 10 == RankOf(j2, options)) return 1;
  return 0;
}

int IsFlowerTile(int id, int j1, int j2, int options) {
  return g_callbacks.isFlower(GetTileValue(id, options), j1, j2, options);
}

int IsFlowerValue(int value) { return value / 10 > 3 ? 1 : 0; }
int IsFlowerValue(int value, int, int, int) { return IsFlowerValue(value); }

int IsHonorValue(int value) { return value >= 31 && value <= 37 ? 1 : 0; }
int IsHonorValue(int value, int, int, int) { return IsHonorValue(value); }

// The answer is the value itself, not 1, so test it for non-zero. IsDragonValue and
// IsSubstituteValue answer the same way.
int IsWindValue(int value) { return value >= 31 && value <= 34 ? value : 0; }
int IsDragonValue(int value) { return value >= 35 && value <= 37 ? value : 0; }

int GetSubstituteValue(int j1, int j2, int options) {
  // A missing joker reaches the substitute callback as value 0.
  const int v1 = j1 >= 0 ? GetTileValue(j1, options) : 0;
  const int v2 = j2 >= 0 ? GetTileValue(j2, options) : 0;
  return g_callbacks.substitute(v1, v2, options);
}

int GetJokerSubstitute() { return TILE_VALUE_WHITE; }
int GetJokerSubstitute(int, int, int) { return GetJokerSubstitute(); }

int IsSubstituteValue(int value, int j1, int j2, int options) {
  return value == GetSubstituteValue(j1, j2, options) ? value : 0;
}

int IsSubstituteTile(int id, int j1, int j2, int options) {
  return IsSubstituteValue(GetTileValue(id, options), j1, j2, options);
}

int Is258Value(int value) {
  // Honours must be shut out here, since 32 and 35 would pass the rank test.
  if (value < 1 || value > 29) return 0;
  const int rank = value % 10;
  return rank == 2 || rank == 5 || rank == 8 ? 1 : 0;
}

int FindTileIdOfValue(int value, int options) {
  // The lowest matching id wins: value 15 gives 40 under the default mapping.
  for (int id = 0; id < 168; ++id) {
    if (GetTileValue(id, options) == value) return id;
  }
  return -1;
}

int IdsOfValue(int value, int options, TileId* out, int max) {
  int found = 0;
  // The arithmetic below holds only for the default id layout, so both callbacks must be the
  // defaults. Value 15 starts at 36 + 5 - 1 = 40 and steps by 9 to 49, 58 and 67; value 33 starts
  // at 110 and steps by 7.
  if (g_callbacks.suitOfId == &GetTileSuitCallback && g_callbacks.rankOfId == &GetTileRankCallback) {
    // The default identity: the four copies of a suited or honour value lie
    // at a fixed stride (flowers are looked up below).
    const int suit = value / 10, rank = value % 10;
    int first = -1, stride = 0;
    if (value >= 1 && suit <= 2 && rank >= 1) first = suit * 36 + rank - 1, stride = 9;
    if (suit == 3 && rank >= 1 && rank <= 7) first = 108 + rank - 1, stride = 7;
    if (first >= 0) {
      for (int k = 0; k < 4 && found < max; ++k) out[found++] = first + k * stride;
      return found;
    }
  }
  // Reached for flowers, for values that fit no default tile, such as 20, and for any other
  // mapping.
  for (int id = 0; id < TILE_ID_COUNT && found < max; ++id)
    if (GetTileValue(id, options) == value) out[found++] = id;
  return found;
}

int IdsToCountArray(const int* ids, int n, TileCounts& counts, int options) {
  int added = 0;
  for (int i = 0; i < n; ++i) {
    if (ids[i] < 0) continue;
    // The counts are added to, not cleared, so several calls can gather into one table. Tiles that
    // Add refuses are left out of the result.
    if (counts.Add(GetTileValue(ids[i], options), 1)) ++added;
  }
  return added;
}

int CollectIdsOfValue(const int* ids, int n, int value, int* out, int max, int options) {
  int found = 0;
  if (!TileCounts::InRange(value)) return 0;
  for (int i = 0; i < n && found < max; ++i) {
    if (ids[i] >= 0 && GetTileValue(ids[i], options) == value) out[found++] = ids[i];
  }
  return found;
}

// The id serves only as a pattern and need not be in ids itself; if it is, it is collected too.
int CollectIdsLike(const int* ids, int n, int id, int* out, int max, int options) {
  if (id < 0) return 0;
  return CollectIdsOfValue(ids, n, GetTileValue(id, options), out, max, options);
}

int CountJokersInCounts(const TileCounts& counts, int j1, int j2, int options, int& pool2) {
  if ((options & KIT_OPT_JOKERS) == 0 || j1 == -1) return 0;
  // The second joker's count is added to pool2, so the caller must set it beforehand. The first
  // joker's count is returned separately.
  if (j2 >= 0) pool2 += counts[GetTileValue(j2, options)];
  return counts[GetTileValue(j1, options)];
}

int CountFlowers(const TileCounts& counts, int j1, int j2, int options) {
  int sum = 0;
  // The cast picks the four-argument overload, the one whose address can equal the callback.
  if (g_callbacks.isFlower == static_cast<int (*)(int, int, int, int)>(&IsFlowerValue)) {
    // The default test by table: the values of suit 4 and above.
    for (int v = 40; v < TileCounts::kSlots; ++v) sum += counts.slots[v];
    return sum;
  }
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    // Empty slots are skipped before the callback is asked.
    if (counts[v] != 0 && g_callbacks.isFlower(v, j1, j2, options)) sum += counts[v];
  }
  return sum;
}

void ClearIds4(int* ids) { std::fill(ids, ids + 4, -1); }

int FillMinusOne(int* ints, int n) {
  if (ints != nullptr && n > 0) std::fill(ints, ints + n, -1);
  // Returned even when nothing was filled, so it does not report success.
  return -1;
}

void SortTileIds(int* ids, int n, int j1, int j2, int options) {
  if (n <= 1) return;
  // Key: missing ids last, then jokers, then by value and id.
  auto key = [&](int id) {
    struct Key {
      int missing, notJoker, value, id;
      // The defaulted comparison goes through the members in declaration order, so reordering them
      // changes the sort.
      auto operator<=>(const Key&) const = default;
    };
    // Missing ids share one key whatever their negative value, and the stable sort keeps them in
    // their original order.
    if (id < 0) return Key{1, 0, 0, 0};
    return Key{0, IsJokerTile(id, j1, j2, options) ? 0 : 1, GetTileValue(id, options), id};
  };
  std::stable_sort(ids, ids + n, [&](int a, int b) { return key(a) < key(b); });
}

int CountsToValues(const TileCounts& counts, int* out, int max) {
  int written = 0;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    // Two of value 12 and one of 15 come out as 12, 12, 15. Output stops at max without a sign
    // that tiles were left over.
    for (int k = 0; k < counts[v] && written < max; ++k) out[written++] = v;
  }
  return written;
}
