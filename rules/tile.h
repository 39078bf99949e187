// Tile model shared by every mahjong game on the platform: ids, suits, ranks,
// values, the count array every hand test works on, and the six process-wide
// identity callbacks through which the rules kit learns what a tile is.
#pragma once

#include <array>
#include <cstdint>

// A physical tile: 0-35 characters, 36-71 bamboo, 72-107 circles, 108-135
// honours, 136-151 flowers; -1 for none.
using TileId = int32_t;
// suit x 10 + rank: 1-9, 11-19, 21-29, winds 31-34, dragons 35-37, flowers
// 41-56; 0 for none.
using TileValue = int32_t;

inline constexpr TileId TILE_NONE = -1;
inline constexpr int TILE_ID_COUNT = 152;

inline constexpr int TILE_SUIT_CHARACTERS = 0;
inline constexpr int TILE_SUIT_BAMBOO = 1;
inline constexpr int TILE_SUIT_CIRCLES = 2;
inline constexpr int TILE_SUIT_HONORS = 3;
inline constexpr int TILE_SUIT_FLOWERS = 4;

// Honour ranks in the model's order.
inline constexpr int TILE_RANK_EAST = 1;
inline constexpr int TILE_RANK_SOUTH = 2;
inline constexpr int TILE_RANK_WEST = 3;
inline constexpr int TILE_RANK_NORTH = 4;
inline constexpr int TILE_RANK_RED = 5;
inline constexpr int TILE_RANK_GREEN = 6;
inline constexpr int TILE_RANK_WHITE = 7;

inline constexpr TileValue TILE_VALUE_EAST = 31;
inline constexpr TileValue TILE_VALUE_NORTH = 34;
inline constexpr TileValue TILE_VALUE_RED = 35;
inline constexpr TileValue TILE_VALUE_WHITE = 37;
inline constexpr TileValue TILE_VALUE_FIRST_FLOWER = 41;

// Bits of the table's options word that the kit reads.
inline constexpr int KIT_OPT_JOKERS = 0x1;                   // jokers are in play
inline constexpr int KIT_OPT_SUBSTITUTE = 0x4;               // substitute plays as joker 1's tile
inline constexpr int KIT_OPT_JOKER_AS_SELF = 0x8;            // jokers may be claimed / count as themselves
inline constexpr int KIT_OPT_HONOR_SEQUENCES = 0x20;         // three winds / three dragons form a sequence
inline constexpr int KIT_OPT_NO_CHI = 0x100;
inline constexpr int KIT_OPT_NO_HU_ON_THROW = 0x200;
inline constexpr int KIT_OPT_NO_HU_ROB_KONG = 0x400;
inline constexpr int KIT_OPT_NO_JOKER_SINGLE_ON_ROB = 0x4000;
inline constexpr int KIT_OPT_NO_JOKER_SEVEN_HONORS = 0x400000;
inline constexpr int KIT_OPT_JOKER_SINGLE_SELF_DRAWN = 0x1000000;
inline constexpr int KIT_OPT_JOKER_PAIR_SELF_DRAWN = 0x2000000;
inline constexpr int KIT_OPT_JOKER_MIDDLE_SELF_DRAWN = 0x4000000;
inline constexpr int KIT_OPT_JOKER_EDGE_SELF_DRAWN = 0x8000000;

// 64 counts indexed by TileValue. Every access is bounded: a value outside
// 1..63 (a bad id gives -10) reads as 0 and is never written.
struct TileCounts {
  static constexpr int kSlots = 64;
  std::array<int32_t, kSlots> slots{};

  static constexpr bool InRange(int value) { return value >= 1 && value < kSlots; }
  int operator[](int value) const { return InRange(value) ? slots[value] : 0; }
  int Get(int value) const { return (*this)[value]; }
  // False (and nothing changed) for a value outside 1..63.
  bool Set(int value, int count) {
    if (!InRange(value)) return false;
    slots[value] = count;
    return true;
  }
  bool Add(int value, int delta) {
    if (!InRange(value)) return false;
    slots[value] += delta;
    return true;
  }
  int Total() const {
    int sum = 0;
    for (int c : slots) sum += c;
    return sum;
  }
  void Clear() { slots.fill(0); }
  bool operator==(const TileCounts&) const = default;
};

// The six identity callbacks. Each takes the options word last.
struct RulesKitCallbacks {
  int (*suitOfId)(int id, int options);
  int (*rankOfId)(int id, int options);
  int (*isFlower)(int value, int joker1, int joker2, int options);
  int (*isHonor)(int value, int joker1, int joker2, int options);
  int (*isJoker)(int value, int joker1, int joker2, int options);
  int (*substitute)(int jokerValue1, int jokerValue2, int options);
};

int GetTileSuitCallback(int id, int options);
int GetTileRankCallback(int id, int options);
int IsFlowerValue(int value, int j1, int j2, int options);
int IsHonorValue(int value, int j1, int j2, int options);
int IsJokerValue(int value, int j1, int j2, int options);
int GetJokerSubstitute(int jokerValue1, int jokerValue2, int options);

// The defaults, which are also what the mahjong table installs.
constexpr RulesKitCallbacks DefaultRulesKitCallbacks() {
  return {&GetTileSuitCallback, &GetTileRankCallback, &IsFlowerValue,
          &IsHonorValue,        &IsJokerValue,        &GetJokerSubstitute};
}
// Replaces all six process-wide callbacks (a null entry keeps the default).
void InstallRulesKitCallbacks(const RulesKitCallbacks& callbacks);
const RulesKitCallbacks& GetRulesKitCallbacks();

// Tile identity.
int GetTileSuit(int id);  // 0..4, -1 outside 0..151
int GetTileRank(int id);  // 0 outside 0..151
int GetTileValue(int id, int options);
int MakeTileValue(int suit, int rank);  // 0 when suit < 0 or rank < 1
int IsSameTileValue(int id1, int id2, int options);
// Writes the value of each joker id >= 0; returns how many it wrote.
int GetJokerValues(int j1, int j2, int options, int& value1, int& value2);
int IsJokerTile(int id, int j1, int j2, int options);
int IsJokerValue(int value, int j1, int j2, int options);
int IsFlowerTile(int id, int j1, int j2, int options);
int IsFlowerValue(int value);
int IsFlowerValue(int value, int j1, int j2, int options);  // callback form
int IsHonorValue(int value);
int IsHonorValue(int value, int j1, int j2, int options);  // callback form
int IsWindValue(int value);    // the value for 31..34, else 0
int IsDragonValue(int value);  // the value for 35..37, else 0
int GetSubstituteValue(int j1, int j2, int options);
int GetJokerSubstitute();                                            // 37
int GetJokerSubstitute(int jokerValue1, int jokerValue2, int options);  // callback form
int IsSubstituteValue(int value, int j1, int j2, int options);
int IsSubstituteTile(int id, int j1, int j2, int options);
int Is258Value(int value);
int GetTileSuitCallback(int id, int options);
int GetTileRankCallback(int id, int options);
// The first id from 0 to 167 whose value is the given one; -1 when none.
int FindTileIdOfValue(int value, int options);
// The ids 0..151 whose value is the given one, ascending, at most max of
// them; returns how many it wrote.
int IdsOfValue(int value, int options, TileId* out, int max);

// Lists and counts. Entries below 0 are skipped everywhere.
int IdsToCountArray(const int* ids, int n, TileCounts& counts, int options);
int CollectIdsLike(const int* ids, int n, int id, int* out, int max, int options);
int CollectIdsOfValue(const int* ids, int n, int value, int* out, int max, int options);
int CountJokersInCounts(const TileCounts& counts, int j1, int j2, int options, int& pool2);
int CountFlowers(const TileCounts& counts, int j1, int j2, int options);
void ClearIds4(int* ids);
int FillMinusOne(int* ints, int n);  // returns -1

// Sorts ids by value, then id; -1 entries go last. With jokers given, the
// jokers come first (the order the hand is shown in).
void SortTileIds(int* ids, int n, int j1, int j2, int options);
// Writes the values held, each as often as counted, ascending; returns how
// many were written (at most max).
int CountsToValues(const TileCounts& counts, int* out, int max);
