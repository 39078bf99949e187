/*
 * Checks the tile model against literal expectations: ids turn into suit, rank and value, values
 * into counts, and hand notation into both. The rule callbacks are shared by the whole process,
 * and a static object installs its own set before main runs. Tests that swap callbacks therefore
 * save the current set and put it back, so that the static one is still there for the test that
 * looks for it. That test then installs the defaults.
 */
#include "rules/hand_notation.h"
#include "rules/tile.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace {

// Value is ten times the suit plus the rank. Id 71 is in the second block of 36, so its suit is 1;
// 71 % 9 is 8, so its rank is 9 and its value 19. Honours repeat every seven ids from 108, which
// makes 115 a second copy of 108. An id outside 0..151 has suit -1 and rank 0, hence value -10.
TEST(TileModelTest, IdToSuitRankValueAtEveryBoundary) {
  struct Case {
    int id, suit, rank, value;
  };
  const Case cases[] = {
      {0, 0, 1, 1},       {8, 0, 9, 9},       {9, 0, 1, 1},       {35, 0, 9, 9},
      {36, 1, 1, 11},     {71, 1, 9, 19},     {72, 2, 1, 21},     {107, 2, 9, 29},
      {108, 3, 1, 31},    {114, 3, 7, 37},    {115, 3, 1, 31},    {135, 3, 7, 37},
      {136, 4, 1, 41},    {143, 4, 8, 48},    {151, 4, 16, 56},   {-1, -1, 0, -10},
      {152, -1, 0, -10},  {-200, -1, 0, -10}, {1000, -1, 0, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetTileSuit(c.id), c.suit);
    EXPECT_EQ(GetTileRank(c.id), c.rank);
    EXPECT_EQ(GetTileValue(c.id, 0), c.value);
  }
}

TEST(TileModelTest, ValuePredicates) {
  EXPECT_EQ(MakeTileValue(2, 5), 25);
  EXPECT_EQ(MakeTileValue(-1, 5), 0);
  EXPECT_EQ(MakeTileValue(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(MakeTileValue(1, 0), 0);
  // Starts at -10, the value of a missing tile, and ends at 63, the last slot of TileCounts. The
  // wind and dragon predicates return the value itself, not 1.
  for (int v = -10; v < 64; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(IsHonorValue(v), v >= 31 && v <= 37);
    EXPECT_EQ(IsWindValue(v), (v >= 31 && v <= 34) ? v : 0);
    EXPECT_EQ(IsDragonValue(v), (v >= 35 && v <= 37) ? v : 0);
    EXPECT_EQ(IsFlowerValue(v), v >= 40);
    // The upper limit of 29 matters: 32 and 35 also end in 2 and 5 but are honours.
    const bool is258 = v >= 1 && v <= 29 && (v % 10 == 2 || v % 10 == 5 || v % 10 == 8);
    EXPECT_EQ(Is258Value(v), is258);
  }
  EXPECT_EQ(GetJokerSubstitute(), 37);
  // The first two arguments are ids: 0 and 9 are both copies of value 1, while 1 has value 2.
  EXPECT_EQ(IsSameTileValue(0, 9, 0), 1);
  EXPECT_EQ(IsSameTileValue(0, 1, 0), 0);
  EXPECT_EQ(FindTileIdOfValue(37, 0), 114);
  EXPECT_EQ(FindTileIdOfValue(30, 0), -1);
}

TEST(TileModelTest, JokersFlowersAndSubstitute) {
  const int j1 = TileIdOf("5p");  // value 25
  const int j2 = TileIdOf("1z");  // value 31
  EXPECT_EQ(IsJokerTile(TileIdOf("5p"), j1, j2, KIT_OPT_JOKERS), 1);
  // TileIdOf gives the lowest id, 76 for 5p; adding 9 reaches the next copy, 85, also of value 25.
  EXPECT_EQ(IsJokerTile(j1 + 9, j1, j2, KIT_OPT_JOKERS), 1) << "every copy is a joker";
  EXPECT_EQ(IsJokerTile(j2, j1, j2, KIT_OPT_JOKERS), 1);
  EXPECT_EQ(IsJokerTile(j1, j1, j2, 0), 0) << "jokers off";
  // A missing first joker turns the second one off as well, while a missing second joker affects
  // only itself.
  EXPECT_EQ(IsJokerTile(j1, -1, j2, KIT_OPT_JOKERS), 0) << "no first joker";
  EXPECT_EQ(IsJokerTile(-1, j1, j2, KIT_OPT_JOKERS), 0);
  EXPECT_EQ(IsJokerTile(j2, j1, -1, KIT_OPT_JOKERS), 0);
  EXPECT_EQ(IsFlowerTile(136, -1, -1, 0), 1);
  EXPECT_EQ(IsFlowerTile(135, -1, -1, 0), 0);
  EXPECT_EQ(IsFlowerTile(-1, -1, -1, 0), 0);
  int v1 = 99, v2 = 99;
  EXPECT_EQ(GetJokerValues(j1, -1, 0, v1, v2), 1);
  EXPECT_EQ(v1, 25);
  EXPECT_EQ(v2, 99) << "untouched for a missing joker";
  EXPECT_EQ(GetSubstituteValue(j1, j2, 0), 37);
  EXPECT_EQ(IsSubstituteTile(TileIdOf("7z"), j1, j2, 0), 37);
  EXPECT_EQ(IsSubstituteTile(TileIdOf("6z"), j1, j2, 0), 0);
}

// A game whose callbacks make every honour a flower changes every test at once.
int HonoursAreFlowers(int value, int, int, int) { return value > 30 ? 1 : 0; }
int SubstituteIsRed(int, int, int) { return 35; }

TEST(TileModelTest, InstalledCallbacksReplaceTheDefaults) {
  const RulesKitCallbacks saved = GetRulesKitCallbacks();
  RulesKitCallbacks mine = DefaultRulesKitCallbacks();
  mine.isFlower = &HonoursAreFlowers;
  mine.substitute = &SubstituteIsRed;
  InstallRulesKitCallbacks(mine);
  EXPECT_EQ(IsFlowerTile(TileIdOf("1z"), -1, -1, 0), 1);
  // 11z gives two tiles of value 31, above the callback's limit of 30; 5p has value 25 and does
  // not count.
  EXPECT_EQ(CountFlowers(HandCounts("11z 5p"), -1, -1, 0), 2);
  EXPECT_EQ(GetSubstituteValue(-1, -1, 0), 35);
  InstallRulesKitCallbacks(DefaultRulesKitCallbacks());
  EXPECT_EQ(IsFlowerTile(TileIdOf("1z"), -1, -1, 0), 0);
  EXPECT_EQ(GetRulesKitCallbacks().substitute(0, 0, 0), 37);
  // Restores the saved set, not the defaults, because a later test expects the callbacks from
  // static initialisation.
  InstallRulesKitCallbacks(saved);
}

// The ids of a value: by stride for the default identity, by a scan under
// another; both list what GetTileValue says.
int SuitPlusOne(int id, int options) { return GetTileSuitCallback(id, options) == 0 ? 1 : GetTileSuitCallback(id, options); }
TEST(TileModelTest, IdsOfValueListWhatTheIdentitySays) {
  const RulesKitCallbacks saved = GetRulesKitCallbacks();
  RulesKitCallbacks shifted = DefaultRulesKitCallbacks();
  shifted.suitOfId = &SuitPlusOne;  // characters count as bamboo
  // Under the shifted identity values 1..9 have no ids and 11..19 have eight each, so a fixed
  // stride from the default layout would give wrong lists.
  for (const RulesKitCallbacks& cb : {DefaultRulesKitCallbacks(), shifted}) {
    InstallRulesKitCallbacks(cb);
    for (int v = -1; v < 64; ++v) {
      SCOPED_TRACE(v);
      std::vector<TileId> want;
      for (TileId id = 0; id < TILE_ID_COUNT; ++id)
        if (GetTileValue(id, 0) == v) want.push_back(id);
      TileId got[TILE_ID_COUNT];
      const int n = IdsOfValue(v, 0, got, TILE_ID_COUNT);
      EXPECT_EQ(std::vector<TileId>(got, got + n), want);
      // A capacity of 1 must cut the list short, and the returned number counts what was written,
      // not what exists.
      EXPECT_EQ(IdsOfValue(v, 0, got, 1), want.empty() ? 0 : 1);
    }
  }
  InstallRulesKitCallbacks(saved);
}

// Tables install their callbacks during static initialisation, in whatever
// order the units come; nothing may overwrite them afterwards.
int StaticHonour(int value, int, int, int) { return value == 41 ? 1 : 0; }
struct StaticInstaller {
  StaticInstaller() {
    // The empty braces make all entries null, so only isHonor replaces a default.
    RulesKitCallbacks mine{};
    mine.isHonor = &StaticHonour;
    InstallRulesKitCallbacks(mine);
  }
} g_staticInstaller;

TEST(TileModelTest, CallbacksInstalledAtStaticInitialisationStay) {
  EXPECT_EQ(GetRulesKitCallbacks().isHonor, &StaticHonour);
  // Id 40 lies in the second block of 36, so the default suit callback answers 1.
  EXPECT_EQ(GetRulesKitCallbacks().suitOfId(40, 0), 1) << "null entries keep the defaults";
  InstallRulesKitCallbacks(DefaultRulesKitCallbacks());
}

TEST(TileCountsTest, OutOfRangeValuesNeverIndexTheArray) {
  TileCounts c;
  // Values on both sides of the valid 1..63, including the -10 of a missing tile; writes report
  // false and reads give 0.
  for (int v : {-10, 0, 64, 1000, -1}) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(c.Add(v, 1));
    EXPECT_FALSE(c.Set(v, 3));
    EXPECT_EQ(c[v], 0);
  }
  EXPECT_EQ(c.Total(), 0);
  EXPECT_TRUE(c.Add(63, 2));
  EXPECT_EQ(c[63], 2);
}

TEST(TileListsTest, IdsAndCountsConversions) {
  std::vector<int> ids = HandIds("123m 55z");
  ids.insert(ids.begin() + 2, -1);
  ids.push_back(200);  // no tile: skipped like -1
  TileCounts c;
  // Seven entries go in, but -1 and 200 are skipped, leaving five counted tiles.
  EXPECT_EQ(IdsToCountArray(ids.data(), static_cast<int>(ids.size()), c, 0), 5);
  EXPECT_EQ(c, HandCounts("123m 55z"));

  int out[4] = {-7, -7, -7, -7};
  const std::vector<int> hand = HandIds("5z 1m 5z 5z");
  // The 5z copies stand at 0, 2 and 3. With room for two, the first two are taken in hand order
  // and out[2] keeps its -7.
  EXPECT_EQ(CollectIdsLike(hand.data(), 4, TileIdOf("5z"), out, 2, 0), 2);
  EXPECT_EQ(out[0], hand[0]);
  EXPECT_EQ(out[1], hand[2]);
  EXPECT_EQ(out[2], -7);
  EXPECT_EQ(CollectIdsOfValue(hand.data(), 4, 35, out, 4, 0), 3);
  EXPECT_EQ(CollectIdsLike(hand.data(), 4, -1, out, 4, 0), 0);

  int values[8];
  EXPECT_EQ(CountsToValues(HandCounts("2m 11z"), values, 8), 3);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[2], 31);
  EXPECT_EQ(CountsToValues(HandCounts("2m 11z"), values, 2), 2);

  int four[4] = {1, 2, 3, 4};
  ClearIds4(four);
  EXPECT_EQ(four[3], -1);
  EXPECT_EQ(FillMinusOne(four, 0), -1);
  EXPECT_EQ(FillMinusOne(nullptr, 5), -1);
}

TEST(TileListsTest, JokerAndFlowerCounts) {
  const int j1 = TileIdOf("5p"), j2 = TileIdOf("1z");
  const TileCounts c = HandCounts("555p 11z 2m 12f");
  int pool2 = 0;
  // The return value counts the first joker, three 5p; the second joker's two 1z come back through
  // pool2. Without the option or the first joker, both pools stay 0.
  EXPECT_EQ(CountJokersInCounts(c, j1, j2, KIT_OPT_JOKERS, pool2), 3);
  EXPECT_EQ(pool2, 2);
  pool2 = 0;
  EXPECT_EQ(CountJokersInCounts(c, j1, j2, 0, pool2), 0);
  EXPECT_EQ(CountJokersInCounts(c, -1, j2, KIT_OPT_JOKERS, pool2), 0);
  EXPECT_EQ(pool2, 0);
  EXPECT_EQ(CountFlowers(c, j1, j2, 0), 2);
}

TEST(TileListsTest, SortPutsJokersFirstAndMissingLast) {
  std::vector<int> ids = HandIds("9m 1z 5p 1m 1f");
  ids.insert(ids.begin() + 1, -1);
  const int j1 = TileIdOf("5p");
  SortTileIds(ids.data(), static_cast<int>(ids.size()), j1, -1, KIT_OPT_JOKERS);
  // After the joker the order follows value: 1, 9, 31, 41, then the missing id.
  const std::vector<int> want = {TileIdOf("5p"), TileIdOf("1m"), TileIdOf("9m"), TileIdOf("1z"),
                                 TileIdOf("1f"), -1};
  EXPECT_EQ(ids, want);
  SortTileIds(ids.data(), static_cast<int>(ids.size()), j1, -1, 0);
  EXPECT_EQ(ids[0], TileIdOf("1m"));
}

TEST(HandNotationTest, ParsesSuitsCopiesAndFlowers) {
  const ParsedHand h = ParseHand("123m 456p 789s 11z 2f");
  ASSERT_TRUE(h.ok) << h.error;
  // Copies of one tile take successive ids: the second 1z is 115, seven above 108, and the 5m
  // copies below are nine apart.
  const std::vector<int> ids = {0, 1, 2, 75, 76, 77, 42, 43, 44, 108, 115, 137};
  EXPECT_EQ(h.ids, ids);
  EXPECT_EQ(h.counts[1] + h.counts[25] + h.counts[19] + h.counts[31] + h.counts[42], 6);
  EXPECT_EQ(h.counts.Total(), 12);
  EXPECT_EQ(HandIds("5555m"), (std::vector<int>{4, 13, 22, 31}));
  EXPECT_EQ(FormatCounts(HandCounts("1z9m 1m 22s 7z 1f")), "19m 22s 17z 1f");
  EXPECT_EQ(ParseHand("").ids.size(), 0u);
  EXPECT_TRUE(ParseHand("").ok);
}

TEST(HandNotationTest, MalformedHandsGiveAClearError) {
  // In order: no suit, no digit, unknown suit, ranks out of range, a fifth copy, a second copy of
  // a flower, a space inside a group, a trailing digit and a full-width digit.
  const char* bad[] = {"123",    "m",   "12x", "0m",   "8z",   "9f",
                       "11111m", "1f1f", "12 m", "1m2", "１m"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    const ParsedHand h = ParseHand(text);
    EXPECT_FALSE(h.ok);
    EXPECT_NE(h.error.find("offset"), std::string::npos) << h.error;
    EXPECT_THROW(HandCounts(text), std::invalid_argument);
  }
  // A valid hand, but TileIdOf accepts just one tile.
  EXPECT_THROW(TileIdOf("12m"), std::invalid_argument);
}

}  // namespace
