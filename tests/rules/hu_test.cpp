/*
 * Runs the win search from hands in text notation and from random hands, and checks both the
 * answer and the units left in the record. Table tests cover the standard form, the special forms
 * and the analysers that name how the winning tile completed the hand. Property tests then use
 * seeded random hands and compare the search with a brute force, with its own general path, or
 * with the tiles it was given. The link between them is the rebuild step, which turns a record's
 * units back into tile counts, so a win counts as right only if its units use up the hand. The
 * winning tile is passed apart from the hand throughout and has to be added before such a
 * comparison.
 */
#include "rules/hand_notation.h"
#include "rules/hu_tests.h"
#include "rules/rules_kit.h"
#include "rules/support/hu_brute_force.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int J = KIT_OPT_JOKERS;
constexpr int kAllForms = HU_FORM_MASK;
constexpr int kThisGame = 0x10107037;  // seven pairs and knitted
constexpr int kThrow = HU_KIND_THROW;
constexpr int kSelf = HU_KIND_SELF_DRAWN;
constexpr int kRob = HU_KIND_ROB_KONG;

std::vector<int> UnitValues(const HuUnit& u) {
  return {u.values[0], u.values[1], u.values[2], u.values[3]};
}

// Call it only after a win: with a unit count of 0 it would index before the array.
const HuUnit& LastUnit(const HuResult& hu) { return hu.units[hu.unitCount - 1]; }

// The counts the units of a record describe; joker slots go to jokers.
TileCounts Rebuild(const HuResult& hu, int& jokers) {
  TileCounts c;
  jokers = 0;
  for (int i = 0; i < hu.unitCount; ++i) {
    const HuUnit& u = hu.units[i];
    // Three-tile units leave their fourth slot at 0, so the size keeps that slot out of the
    // counts. A special-form unit holds zeros only and would be counted as three tiles of value 0,
    // so the records rebuilt here come from searches with no special form allowed.
    const int size = u.type == HU_UNIT_KONG ? 4 : u.type == HU_UNIT_PAIR ? 2 : 3;
    for (int k = 0; k < size; ++k) {
      if (u.values[k] < 0) {
        ++jokers;
      } else {
        c.Add(u.values[k], 1);
      }
    }
  }
  return c;
}

// The hand excludes the winning tile. Forms 0 leaves just the standard form, and -1 for a joker id
// means that there is no such joker. The record is copied out on a loss as well.
int Hu(const char* hand, const char* tile, int options = 0, int forms = 0, int kind = kThrow,
       int j1 = -1, int j2 = -1, HuResult* out = nullptr) {
  HuResult hu;
  const int r = CanHuCounts(HandCounts(hand), TileIdOf(tile), j1, j2, options, forms, hu, kind);
  if (out) *out = hu;
  return r;
}

TEST(HuTest, StandardHandsAndNearMisses) {
  struct Case {
    const char* hand;
    const char* tile;
    int forms, options, result;
  };
  // Hands need not have 14 tiles: 1m with 1m wins as a lone pair. Four alike can stand as one
  // unit, so 1111m 2222m 333p 444p is 4 + 4 + 3 + 3 = 14 tiles and wins without a pair. 12z 34z
  // with 5z fails even with honour sequences on, as five different tiles leave no pair.
  const Case cases[] = {
      {"123m 456p 789s 111z 2z", "2z", 0, 0, CLAIM_HU},
      {"123m 456p 789s 111z 2z", "3z", 0, 0, 0},
      {"1112345678999m", "5m", 0, 0, CLAIM_HU},  // nine gates
      {"1112345678999m", "1s", 0, 0, 0},
      {"1122334455667m", "7m", 0, 0, CLAIM_HU},
      {"1111m 2222m 333p 44p", "4p", 0, 0, CLAIM_HU},  // two quads, two pungs, no pair
      {"1m", "1m", 0, 0, CLAIM_HU},
      {"1m", "2m", 0, 0, 0},
      {"123z 456m 789m 11p 55z", "5z", 0, 0, 0},
      {"123z 456m 789m 11p 55z", "5z", 0, KIT_OPT_HONOR_SEQUENCES, CLAIM_HU},
      {"124z 567z 789m 1p", "1p", 0, KIT_OPT_HONOR_SEQUENCES, CLAIM_HU},
      {"12z 34z", "5z", 0, KIT_OPT_HONOR_SEQUENCES, 0},
      {"89m 1s 11p 123p 456p", "1s", 0, 0, 0},  // 8-9-10 is no run
      {"123m 456p 789s 111z 2z", "2z", 0, KIT_OPT_NO_HU_ON_THROW, 0},
      {"123m 456p 789s 11z 1f", "1f", 0, 0, 0},  // a flower never wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " + " + c.tile);
    HuResult hu;
    EXPECT_EQ(Hu(c.hand, c.tile, c.options, c.forms, kThrow, -1, -1, &hu), c.result);
    if (c.result == 0) continue;
    int jokers = 0;
    TileCounts want = HandCounts(c.hand);
    // The count table is indexed by value, so the tile id is converted before it is added.
    want.Add(GetTileValue(TileIdOf(c.tile), 0), 1);
    EXPECT_EQ(Rebuild(hu, jokers), want);
    EXPECT_EQ(jokers, 0);
  }
  // The throw option bars only the throw: the hand refused in the table wins when self-drawn.
  // Robbing a kong has an option of its own.
  EXPECT_EQ(Hu("123m 456p 789s 111z 2z", "2z", KIT_OPT_NO_HU_ON_THROW, 0, kSelf), CLAIM_HU);
  EXPECT_EQ(Hu("123m 456p 789s 111z 2z", "2z", KIT_OPT_NO_HU_ROB_KONG, 0, kRob), 0);
}

TEST(HuTest, DeepestUnitsComeFirst) {
  HuResult hu;
  ASSERT_EQ(Hu("123m 456p 789s 111z 2z", "2z", 0, 0, kThrow, -1, -1, &hu), CLAIM_HU);
  ASSERT_EQ(hu.unitCount, 5);
  EXPECT_EQ(hu.units[0].type, HU_UNIT_PAIR);
  // The record runs from the back of the hand: the pair of 2z (32) comes first, then the pung of
  // 1z, and 123m last. The wait tests rely on this order when they read the role unit from the
  // end.
  EXPECT_EQ(UnitValues(hu.units[0]), (std::vector<int>{32, 32, 0, 0}));
  EXPECT_EQ(hu.units[1].type, HU_UNIT_PUNG);
  EXPECT_EQ(UnitValues(hu.units[4]), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(hu.flags, 0) << "the kit leaves word 0 to its callers";
}

TEST(HuTest, SpecialForms) {
  struct Case {
    const char* name;
    const char* hand;
    const char* tile;
    // forms lists what is allowed, while a form bit added to kind forces that one form and rules
    // out the standard reading. unitType is checked on wins only.
    int forms, kind, result, unitType;
  };
  // For seven pairs a quad counts as two pairs but is stored as one kong: 1111m and five other
  // pairs make seven. In the knitted form the ranks within a suit must lie at least three apart,
  // so 1-4-6p fails on 4 and 6. The first forced case is a plain standard win and still gives 0,
  // because seven pairs was the only form tried.
  const Case cases[] = {
      {"seven pairs", "11m 33m 55p 77p 99s 11z 2z", "2z", HU_FORM_SEVEN_PAIRS, kThrow, CLAIM_HU,
       HU_UNIT_PAIR},
      {"seven pairs off", "11m 33m 55p 77p 99s 11z 2z", "2z", 0, kThrow, 0, 0},
      {"seven pairs with a quad", "1111m 33m 55p 77p 99s 2z", "2z", HU_FORM_SEVEN_PAIRS, kThrow,
       CLAIM_HU, HU_UNIT_KONG},
      {"twelve tiles pass", "11m 33m 55p 77p 99s 2z", "2z", HU_FORM_SEVEN_PAIRS, kThrow, CLAIM_HU,
       HU_UNIT_PAIR},
      {"six pairs and two singles", "11m 33m 55p 77p 99s 1z 3z", "2z", HU_FORM_SEVEN_PAIRS,
       kThrow, 0, 0},
      {"knitted 1-4-7 thrice", "147m 147s 147p 1234z", "5z", HU_FORM_KNITTED, kThrow, CLAIM_HU,
       HU_UNIT_KNITTED},
      {"knitted neighbours", "147m 147s 146p 1234z", "5z", HU_FORM_KNITTED, kThrow, 0, 0},
      {"knitted needs 14", "147m 147s 147p 123z", "5z", HU_FORM_KNITTED, kThrow, 0, 0},
      {"knitted in this game", "147m 258s 369p 1234z", "5z", kThisGame, kThrow, CLAIM_HU,
       HU_UNIT_KNITTED},
      {"seven honours, anything else", "1234567z 111222m", "3m", HU_FORM_SEVEN_HONORS, kThrow,
       CLAIM_HU, HU_UNIT_SEVEN_HONORS},
      {"seven honours off in this game", "1234567z 111222m", "4m", kThisGame, kThrow, 0, 0},
      {"all honours", "1357z 1357z 246z", "1z", HU_FORM_ALL_HONORS, kThrow, CLAIM_HU,
       HU_UNIT_ALL_HONORS},
      {"all honours but one", "1357z 1357z 246z", "1m", HU_FORM_ALL_HONORS, kThrow, 0, 0},
      {"all 2-5-8", "2258m 2588s 25p 88p 5m", "2s", HU_FORM_ALL_258, kThrow, CLAIM_HU,
       HU_UNIT_ALL_258},
      {"all 2-5-8 with a 3", "2258m 2588s 25p 88p 5m", "3s", HU_FORM_ALL_258, kThrow, 0, 0},
      {"forced form decides alone", "123m 456p 789s 111z 2z", "2z", kAllForms,
       kThrow | HU_FORM_SEVEN_PAIRS, 0, 0},
      {"forced form beats standard", "11m 22m 33m 55p 77p 99s 1z", "1z", kAllForms,
       kThrow | HU_FORM_SEVEN_PAIRS, CLAIM_HU, HU_UNIT_PAIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuResult hu;
    EXPECT_EQ(Hu(c.hand, c.tile, 0, c.forms, c.kind, -1, -1, &hu), c.result);
    if (c.result) {
      EXPECT_EQ(hu.units[0].type, c.unitType);
    }
  }
  // Seven pairs is tried before the standard form; 11 22 33m reads as pairs.
  HuResult hu;
  ASSERT_EQ(Hu("11m 22m 33m 55p 77p 99s 1z", "1z", 0, kAllForms, kThrow, -1, -1, &hu), CLAIM_HU);
  // Reading 11 22 33m as two runs would leave six units with the four other pairs, so seven shows
  // that the pair reading was kept.
  EXPECT_EQ(hu.unitCount, 7);
}

TEST(HuTest, FormEntryPointsMarkWordZeroAndCheckMelds) {
  const TileCounts pairs = HandCounts("11m 33m 55p 77p 99s 11z 2z");
  const TileCounts honours = HandCounts("1357z 1357z 246z");
  HuResult hu;
  EXPECT_EQ(CanHuSevenPairs(pairs, TileIdOf("2z"), -1, -1, 0, kAllForms, hu, kThrow), CLAIM_HU);
  // The form functions set their own bit in word 0, whereas CanHuCounts leaves that word alone. A
  // caller that needs to know which form won has to use these entry points.
  EXPECT_EQ(hu.flags, HU_FORM_SEVEN_PAIRS);
  EXPECT_EQ(CanHuKnitted(pairs, TileIdOf("2z"), -1, -1, 0, kAllForms, hu, kThrow), 0);
  EXPECT_EQ(CanHuAllHonors(honours, TileIdOf("1z"), -1, -1, 0, kAllForms, hu, kThrow, 0), CLAIM_HU);
  EXPECT_EQ(hu.flags, HU_FORM_ALL_HONORS);
  // The last argument describes the melds beside the hand. All honours passes with 0 and 0x1 but
  // not with 0x2 alone, and all 2-5-8 passes with 0x3 but not with 0x1 alone, so each form looks
  // for its own bit once the argument is not zero.
  EXPECT_EQ(CanHuAllHonors(honours, TileIdOf("1z"), -1, -1, 0, kAllForms, hu, kThrow, 0x1),
            CLAIM_HU);
  EXPECT_EQ(CanHuAllHonors(honours, TileIdOf("1z"), -1, -1, 0, kAllForms, hu, kThrow, 0x2), 0);
  const TileCounts t258 = HandCounts("2258m 2588s 25p 88p 5m");
  EXPECT_EQ(CanHuAll258(t258, TileIdOf("2s"), -1, -1, 0, kAllForms, hu, kThrow, 0x3), CLAIM_HU);
  EXPECT_EQ(CanHuAll258(t258, TileIdOf("2s"), -1, -1, 0, kAllForms, hu, kThrow, 0x1), 0);
  EXPECT_EQ(CanHuSevenHonors(HandCounts("1234567z 111222m"), TileIdOf("3m"), -1, -1, 0,
                             kAllForms, hu, kThrow),
            CLAIM_HU);
  EXPECT_EQ(hu.flags, HU_FORM_SEVEN_HONORS);
}

// Joker 1 is 9s (19) unless a case says otherwise.
struct JokerCase {
  const char* name;
  // One signature for every analyser lets a single loop drive them. The arguments are the hand,
  // winning tile, two joker ids, options, allowed forms, record and kind of win.
  int (*analyser)(const TileCounts&, int, int, int, int, int, HuResult&, int);
  const char* hand;
  const char* tile;
  int options, kind, result, wait;
  std::vector<int> unit;  // the role unit, last in the record
};

TEST(HuWaitTest, JokerFillsForEachWaitKind) {
  const int jv = -19;
  // The wait depends on where the winning tile stands in the finished run, not on what is held.
  // With 6s and a joker, 5s becomes -19, 15, 16 and sits in the middle. With 4s and a joker, 6s
  // becomes 14, -19, 16 and sits at an end, which makes it two-sided. An edge wait takes no held
  // joker, so 1s with a joker is refused for 3s.
  const JokerCase cases[] = {
      {"single held", CheckWaitSingle, "123m 456p 789p 111z 3z", "3z", J, kThrow, CLAIM_HU,
       HU_WAIT_SINGLE, {33, 33, 0, 0}},
      {"single on a joker", CheckWaitSingle, "123m 456p 789p 111z 9s", "3z", J, kThrow, CLAIM_HU,
       HU_WAIT_SINGLE, {33, jv, 0, 0}},
      {"single on a joker: self-drawn only", CheckWaitSingle, "123m 456p 789p 111z 9s", "3z",
       J | KIT_OPT_JOKER_SINGLE_SELF_DRAWN, kThrow, 0, 0, {}},
      {"single on a joker self-drawn", CheckWaitSingle, "123m 456p 789p 111z 9s", "3z",
       J | KIT_OPT_JOKER_SINGLE_SELF_DRAWN, kSelf, CLAIM_HU, HU_WAIT_SINGLE, {33, jv, 0, 0}},
      {"single on a joker: not on a robbed kong", CheckWaitSingle, "123m 456p 789p 111z 9s",
       "3z", J | KIT_OPT_NO_JOKER_SINGLE_ON_ROB, kRob, 0, 0, {}},
      {"single joker partner", CheckWaitSingleJoker, "123m 456p 789p 111z 9s", "3z", J, kSelf,
       CLAIM_HU, HU_WAIT_SINGLE_JOKER, {33, jv, 0, 0}},
      {"single joker partner needs self-drawn", CheckWaitSingleJoker, "123m 456p 789p 111z 9s",
       "3z", J, kThrow, 0, 0, {}},
      {"pung two jokers", CheckWaitPair, "123m 456p 789p 11z 99s", "3z", J, kThrow, CLAIM_HU,
       HU_WAIT_PUNG, {33, jv, jv, 0}},
      {"pung two jokers: self-drawn only", CheckWaitPair, "123m 456p 789p 11z 99s", "3z",
       J | KIT_OPT_JOKER_PAIR_SELF_DRAWN, kThrow, 0, 0, {}},
      {"pung one joker on throw", CheckWaitPair, "123m 456p 789p 11z 3z 9s", "3z",
       J | KIT_OPT_JOKER_PAIR_SELF_DRAWN, kThrow, CLAIM_HU, HU_WAIT_PUNG, {33, 33, jv, 0}},
      {"middle with a joker", CheckWaitMiddle, "123m 456p 789p 11z 4s 9s", "5s", J, kThrow,
       CLAIM_HU, HU_WAIT_MIDDLE, {14, 15, jv, 0}},
      {"middle with a joker below", CheckWaitMiddle, "123m 456p 789p 11z 6s 9s", "5s", J, kThrow,
       CLAIM_HU, HU_WAIT_MIDDLE, {jv, 15, 16, 0}},
      {"middle with a joker: self-drawn only", CheckWaitMiddle, "123m 456p 789p 11z 4s 9s", "5s",
       J | KIT_OPT_JOKER_MIDDLE_SELF_DRAWN, kThrow, 0, 0, {}},
      {"edge held", CheckWaitEdge, "123m 456p 789p 11z 12s", "3s", J, kThrow, CLAIM_HU,
       HU_WAIT_EDGE, {11, 12, 13, 0}},
      {"edge never filled by a joker", CheckWaitEdge, "123m 456p 789p 11z 1s 9s", "3s", J, kThrow,
       0, 0, {}},
      {"two-sided joker below", CheckWaitTwoSided, "123m 456p 789p 11z 5s 9s", "6s", J, kThrow,
       CLAIM_HU, HU_WAIT_TWO_SIDED, {jv, 15, 16, 0}},
      {"two-sided joker gap", CheckWaitTwoSided, "123m 456p 789p 11z 4s 9s", "6s", J, kThrow,
       CLAIM_HU, HU_WAIT_TWO_SIDED, {14, jv, 16, 0}},
      {"two-sided joker above", CheckWaitTwoSided, "123m 456p 789p 11z 3s 9s", "2s", J, kThrow,
       CLAIM_HU, HU_WAIT_TWO_SIDED, {12, 13, jv, 0}},
      {"two-sided honours", CheckWaitTwoSided, "123m 456p 789p 11p 12z", "4z",
       KIT_OPT_HONOR_SEQUENCES, kThrow, CLAIM_HU, HU_WAIT_TWO_SIDED, {31, 32, 34, 0}},
      {"two-sided honour and a joker", CheckWaitTwoSided, "123m 456p 789p 11p 5z 9s", "7z",
       J | KIT_OPT_HONOR_SEQUENCES, kThrow, CLAIM_HU, HU_WAIT_TWO_SIDED, {35, jv, 37, 0}},
  };
  const int j1 = TileIdOf("9s");
  for (const JokerCase& c : cases) {
    SCOPED_TRACE(c.name);
    HuResult hu;
    const TileCounts hand = HandCounts(c.hand);
    EXPECT_EQ(c.analyser(hand, TileIdOf(c.tile), j1, -1, c.options, 0, hu, c.kind), c.result);
    if (c.result == 0) continue;
    EXPECT_EQ(hu.waits, c.wait);
    // The role unit is read from the end, so an empty record has to stop the test first.
    ASSERT_GT(hu.unitCount, 0);
    EXPECT_EQ(UnitValues(LastUnit(hu)), c.unit);
    int jokers = 0;
    TileCounts want = hand;
    want.Add(GetTileValue(TileIdOf(c.tile), 0), 1);
    const TileCounts got = Rebuild(hu, jokers);
    // Joker slots are left out of the rebuilt counts, so as many 9s (19) are taken from the wanted
    // counts. A 9s used as itself is stored as positive 19 and stays on both sides.
    want.Add(19, -jokers);
    EXPECT_EQ(FormatCounts(got), FormatCounts(want));
  }
}

TEST(HuWaitTest, WinningJokerPlaysWildOnlyWhenSelfDrawn) {
  const int j1 = TileIdOf("9s");
  // Ids of the same rank in a suit are nine apart, so this id differs from j1 but has the same
  // value. The winning tile must be recognised as a joker by value, not by id.
  const int joker = j1 + 9;  // another copy of 9s
  const int jv = -19;
  struct Case {
    const char* name;
    int (*analyser)(const TileCounts&, int, int, int, int, int, HuResult&, int);
    const char* hand;
    int options, kind, result, wait;
    std::vector<int> unit;
  };
  // A winning joker takes the first held value that lets the rest of the hand work. In the first
  // held value case it pairs with 1m, and the 9s already in hand then fills 1-2-3m around the
  // remaining 2m and 3m. Where the joker counts as its own tile the unit shows plain 19, 19, with
  // no negative slot.
  const Case cases[] = {
      {"single, thrown", CheckWaitSingle, "123m 456p 789p 111z 3z", J, kThrow, 0, 0, {}},
      {"single, self-drawn", CheckWaitSingle, "123m 456p 789p 111z 3z", J, kSelf, CLAIM_HU,
       HU_WAIT_SINGLE, {33, jv, 0, 0}},
      {"single, first held value", CheckWaitSingle, "123m 456p 789p 111z 9s", J, kSelf, CLAIM_HU,
       HU_WAIT_SINGLE, {1, jv, 0, 0}},
      {"single, joker pair", CheckWaitSingle, "9s", J, kSelf, CLAIM_HU, HU_WAIT_SINGLE,
       {jv, jv, 0, 0}},
      {"single, as its own tile on a throw", CheckWaitSingle, "123m 456p 789p 111z 9s",
       J | KIT_OPT_JOKER_AS_SELF, kThrow, CLAIM_HU, HU_WAIT_SINGLE, {19, 19, 0, 0}},
      {"pung on the first pair", CheckWaitPair, "123m 456p 789p 11z 33z", J, kSelf, CLAIM_HU,
       HU_WAIT_PUNG, {31, 31, jv, 0}},
      {"middle", CheckWaitMiddle, "123m 456p 789p 11z 46s", J, kSelf, CLAIM_HU, HU_WAIT_MIDDLE,
       {14, jv, 16, 0}},
      {"edge", CheckWaitEdge, "123m 456p 789p 11z 12s", J, kSelf, CLAIM_HU, HU_WAIT_EDGE,
       {11, 12, jv, 0}},
      {"edge high", CheckWaitEdge, "123m 456p 789p 11z 89m", J, kSelf, CLAIM_HU, HU_WAIT_EDGE,
       {jv, 8, 9, 0}},
      {"honour sequence", CheckWaitTwoSided, "123m 456p 789p 55z 13z",
       J | KIT_OPT_HONOR_SEQUENCES, kSelf, CLAIM_HU, HU_WAIT_TWO_SIDED, {31, jv, 33, 0}},
      {"honour sequence, thrown", CheckWaitTwoSided, "123m 456p 789p 55z 13z",
       J | KIT_OPT_HONOR_SEQUENCES, kThrow, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuResult hu;
    EXPECT_EQ(c.analyser(HandCounts(c.hand), joker, j1, -1, c.options, 0, hu, c.kind), c.result);
    if (c.result == 0) continue;
    EXPECT_EQ(hu.waits, c.wait);
    EXPECT_EQ(UnitValues(LastUnit(hu)), c.unit);
  }
  // A thrown joker never wins without option 0x8, with it only as its own tile.
  EXPECT_EQ(Hu("123m 456p 789p 111z 3z", "9s", J, 0, kThrow, j1), 0);
  EXPECT_EQ(Hu("123m 456p 789p 111z 3z", "9s", J, 0, kSelf, j1), CLAIM_HU);
  // As its own tile the thrown 9s cannot pair with 3z, so the hand fails. The next hand holds a 9s
  // for it to pair with and wins.
  EXPECT_EQ(Hu("123m 456p 789p 111z 3z", "9s", J | KIT_OPT_JOKER_AS_SELF, 0, kThrow, j1), 0);
  EXPECT_EQ(Hu("123m 456p 789p 111z 9s", "9s", J | KIT_OPT_JOKER_AS_SELF, 0, kThrow, j1),
            CLAIM_HU);
}

TEST(HuWaitTest, EdgeBesideAJokerAndTheSubstitute) {
  const int j1 = TileIdOf("5s");
  HuResult hu;
  // 6-7s waiting on 8s: with 5s a joker the wait counts as an edge.
  const TileCounts hand = HandCounts("123m 456p 789p 11z 67s");
  EXPECT_EQ(CheckWaitEdge(hand, TileIdOf("8s"), j1, -1, J, 0, hu, kThrow), CLAIM_HU);
  EXPECT_EQ(UnitValues(LastUnit(hu)), (std::vector<int>{16, 17, 18, 0}));
  EXPECT_EQ(CheckWaitEdge(hand, TileIdOf("8s"), j1, -1, 0, 0, hu, kThrow), 0);
  // With the substitute option the white dragon can serve as 5s, so the lower side of 6-7s is open
  // again and 8s is no edge.
  EXPECT_EQ(CheckWaitEdge(hand, TileIdOf("8s"), j1, -1, J | KIT_OPT_SUBSTITUTE, 0, hu, kThrow), 0);
  EXPECT_EQ(IsEdgeWaitLow(hand, TileIdOf("8s"), j1, -1, J), 1);
  // For 2s the run is 2-3-4s and the tile beyond its far end is 5s, the joker. For 2m it would be
  // 5m, which is no joker. The hand holds no 3s or 4s, so the helper does not ask for the rest of
  // the run.
  EXPECT_EQ(IsEdgeWaitHigh(hand, TileIdOf("2s"), j1, -1, J), 1);
  EXPECT_EQ(IsEdgeWaitHigh(hand, TileIdOf("2m"), j1, -1, J), 0);

  // The white dragon plays as 5s, the first joker's own tile.
  const TileCounts sub = HandCounts("123m 456p 789p 11z 46s");
  // The dragon's value 37 is read as 15, so it fills 4-6s as a natural tile and the unit shows 14,
  // 15, 16. Without the option it stays an honour and the wait fails.
  EXPECT_EQ(CheckWaitMiddle(sub, TileIdOf("7z"), j1, -1, J | KIT_OPT_SUBSTITUTE, 0, hu, kThrow),
            CLAIM_HU);
  EXPECT_EQ(UnitValues(LastUnit(hu)), (std::vector<int>{14, 15, 16, 0}));
  EXPECT_EQ(CheckWaitMiddle(sub, TileIdOf("7z"), j1, -1, J, 0, hu, kThrow), 0);
}

TEST(HuWaitTest, AnyWaitAndSpecialFormsWithJokers) {
  const int j1 = TileIdOf("9s");
  HuResult hu;
  const TileCounts hand = HandCounts("123m 456p 789p 11z 4s 9s");
  EXPECT_EQ(CanHuAnyWait(hand, TileIdOf("5s"), j1, -1, J, 0, hu, kThrow, 0), CLAIM_HU);
  EXPECT_EQ(hu.waits, HU_WAIT_MIDDLE);
  // 5z matches nothing: one joker cannot complete both the lone 4s and the lone 5z.
  EXPECT_EQ(CanHuAnyWait(hand, TileIdOf("5z"), j1, -1, J, 0, hu, kThrow, 0), 0);

  // Seven pairs: a single completed by a joker; seven honours: a gap filled
  // by a joker unless the options forbid it.
  EXPECT_EQ(CanHuSevenPairs(HandCounts("11m 33m 55p 77p 99p 1z 9s"), TileIdOf("2z"), j1, -1, J,
                            kAllForms, hu, kThrow),
            0);
  EXPECT_EQ(CanHuSevenPairs(HandCounts("11m 33m 55p 77p 1p 1z 9s"), TileIdOf("1z"), j1, -1, J,
                            kAllForms, hu, kThrow),
            CLAIM_HU);
  EXPECT_EQ(CountJokerSlots(hu), 1);
  const TileCounts honours = HandCounts("123456z 1112223m 9s");
  // The hand has 1z to 6z, so the joker stands for 7z while the other seven tiles are free. With
  // the forbidding option the missing honour cannot be replaced.
  EXPECT_EQ(CanHuSevenHonors(honours, TileIdOf("3m"), j1, -1, J, kAllForms, hu, kThrow), CLAIM_HU);
  EXPECT_EQ(CanHuSevenHonors(honours, TileIdOf("3m"), j1, -1, J | KIT_OPT_NO_JOKER_SEVEN_HONORS,
                             kAllForms, hu, kThrow),
            0);

  // Knitted with the substitute: the white dragon goes back to being itself.
  const int j5s = TileIdOf("5s");
  const TileCounts knit = HandCounts("147m 258p 369s 1234z");
  // Read as 5s (15) the dragon would lie next to 6s (16) and break the spacing of 3-6-9s. Read as
  // itself it is the fifth different honour and completes the 14 tiles.
  EXPECT_EQ(CanHuKnitted(knit, TileIdOf("7z"), j5s, -1, J | KIT_OPT_SUBSTITUTE, kAllForms, hu,
                         kThrow),
            CLAIM_HU);

  // A joker kept as its own tile: the hand wins only where the joker fits as 9s.
  EXPECT_EQ(TryDecomposeJokersAsSelf(HandCounts("123m 456p 789p 11z 78s"), TileIdOf("9s"), j1, -1,
                                     J, 0, hu, kThrow),
            CLAIM_HU);
  EXPECT_EQ(TryDecomposeJokersAsSelf(HandCounts("123m 456p 789p 11z 9s 1s"), TileIdOf("2s"), j1,
                                     -1, J, 0, hu, kThrow),
            0)
      << "the kept joker is not dropped from the hand";
}

// Draws four sets and a pair, and starts again with an empty hand until no value occurs more than
// four times. One extra suit number stands for the honours when they are wanted.
TileCounts RandomCompleteHand(std::mt19937& rng, int suits, bool honours) {
  for (;;) {
    TileCounts c;
    bool fits = true;
    for (int set = 0; set < 5 && fits; ++set) {
      const bool pair = set == 4;
      const int suit = static_cast<int>(rng() % static_cast<unsigned>(suits + (honours ? 1 : 0)));
      const bool honour = suit == suits;
      const int rank = honour ? 1 + static_cast<int>(rng() % 7) : 1 + static_cast<int>(rng() % 9);
      const int v = honour ? 30 + rank : suit * 10 + rank;
      // A run cannot start at rank 8 or 9, since 8 + 2 = 10 is no tile, and honours are given
      // pungs only so that the hand also wins without honour sequences. Other ranks become a run
      // about half the time.
      if (pair || honour || rank > 7 || rng() % 2 == 0) {
        c.Add(v, pair ? 2 : 3);
      } else {
        c.Add(v, 1), c.Add(v + 1, 1), c.Add(v + 2, 1);
      }
    }
    // The draws are independent, so two pungs of the same value would make six copies. Such a hand
    // is thrown away whole.
    for (int v = 1; v < 64; ++v) fits = fits && c[v] <= 4;
    if (fits) return c;
  }
}

// Counts do not tell copies apart, so one id of the value serves as the winning tile.
int AnyIdOf(int value) { return FindTileIdOfValue(value, 0); }

TEST(HuPropertyTest, CompleteHandsWinAndRebuildTheirCounts) {
  // The fixed seed makes a failing round come back in the same place on the next run. The other
  // random tests seed their generators in the same way.
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    const TileCounts full = RandomCompleteHand(rng, 1 + round % 3, round % 2 == 0);
    SCOPED_TRACE(FormatCounts(full));
    int values[14];
    ASSERT_EQ(CountsToValues(full, values, 14), 14);
    const int win = values[rng() % 14];
    TileCounts hand = full;
    hand.Add(win, -1);
    HuResult hu;
    ASSERT_EQ(CanHuCounts(hand, AnyIdOf(win), -1, -1, 0, 0, hu, kThrow), CLAIM_HU);
    int jokers = 0;
    EXPECT_EQ(Rebuild(hu, jokers), full);
    // Some analyser names how the winning tile completed the hand, and its
    // role unit, last in the record, holds the winning tile.
    HuResult wait;
    ASSERT_EQ(CanHuAnyWait(hand, AnyIdOf(win), -1, -1, 0, 0, wait, kThrow, 0), CLAIM_HU);
    EXPECT_NE(wait.waits, 0);
    const HuUnit& role = LastUnit(wait);
    EXPECT_TRUE(role.values[0] == win || role.values[1] == win || role.values[2] == win);
    EXPECT_EQ(Rebuild(wait, jokers), full);

    // Take any one tile out: a hu only where the brute force finds one.
    for (int k = 0; k < 14; ++k) {
      // Equal values stand together in the list, and taking out another copy of the same value
      // would repeat the same search.
      if (k > 0 && values[k] == values[k - 1]) continue;
      TileCounts less = full;
      less.Add(values[k], -1);
      HuResult r;
      // The search changes the counts it is given as it goes, so it works on a copy. Comparing the
      // copy afterwards shows that each removal was undone, on failed branches too.
      TileCounts copy = less;
      const int got = DecomposeStandard(copy, 0, 0, 0, 0, 0, 0, 0, r, 0);
      EXPECT_EQ(copy, less) << "the search restores the counts";
      HuBruteForce brute;
      // Only win or no win is compared, and the expected answer comes from the brute force rather
      // than from a fixed 0.
      EXPECT_EQ(got != 0, brute.Solve(less, 0)) << "without " << values[k];
    }
  }
}

// The flower test of the defaults under another name: the kit then takes its
// general path for every hand.
int SameFlowerTest(int value, int j1, int j2, int options) { return IsFlowerValue(value, j1, j2, options); }

// Hands without jokers are decided on their counts by a path of their own;
// it must give every answer and every record byte the general search gives,
// and refuse only what the brute force refuses.
TEST(HuPropertyTest, HandsWithoutJokersDecideAsTheGeneralSearch) {
  std::mt19937 rng(515);
  // The callbacks are shared by the whole kit, so the defaults are kept here to be put back in
  // every round.
  const RulesKitCallbacks defaults = DefaultRulesKitCallbacks();
  RulesKitCallbacks general = defaults;
  general.isFlower = &SameFlowerTest;
  int wins = 0;
  for (int round = 0; round < 3000; ++round) {
    TileCounts full;
    // Rounds take turns between a complete hand, tiles drawn from 136 ids, and tiles of one suit.
    // The narrow suit gives many overlapping runs and near misses, which wide random hands seldom
    // do.
    const int kind = round % 3;
    if (kind == 0) {
      full = RandomCompleteHand(rng, 1 + round % 3, round % 2 == 0);
    } else {
      // Sizes are 2, 5, 8, 11 or 14 with the winning tile, the sizes that sets of three and a pair
      // can fill.
      const int size = 2 + 3 * static_cast<int>(rng() % 5);
      const int base = kind == 2 ? static_cast<int>(rng() % 3) * 10 + 1 : 1;
      while (full.Total() < size) {
        int v = kind == 2 ? base + static_cast<int>(rng() % 9) : GetTileValue(static_cast<int>(rng() % 136), 0);
        if (full[v] < 4) full.Add(v, 1);
      }
    }
    int values[14];
    const int n = CountsToValues(full, values, 14);
    const int win = values[rng() % static_cast<unsigned>(n)];
    TileCounts hand = full;
    hand.Add(win, -1);
    const int options = round % 5 == 0 ? KIT_OPT_HONOR_SEQUENCES : 0;
    const int forms = round % 4 == 0 ? 0 : round % 4 == 1 ? kThisGame : kAllForms;
    SCOPED_TRACE(FormatCounts(full) + " forms " + std::to_string(forms));
    HuResult fast, slow;
    const int got = CanHuCounts(hand, AnyIdOf(win), -1, -1, options, forms, fast, kThrow);
    InstallRulesKitCallbacks(general);
    const int want = CanHuCounts(hand, AnyIdOf(win), -1, -1, options, forms, slow, kThrow);
    // The defaults go back before the first assertion, because a failed assertion leaves the test
    // at once and later tests would then run on the general path.
    InstallRulesKitCallbacks(defaults);
    ASSERT_EQ(got, want);
    uint8_t a[HU_RESULT_BYTES], b[HU_RESULT_BYTES];
    WriteHuResult(fast, a);
    WriteHuResult(slow, b);
    // The written images are compared rather than the fields, so a difference in a word no other
    // check looks at still fails.
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0);
    // The brute force is consulted only for the plain standard form. With forms or honour
    // sequences on, the general search is the only reference.
    if (forms == 0 && options == 0) {
      HuBruteForce brute;
      ASSERT_EQ(got != 0, brute.Solve(full, 0));
    }
    wins += got != 0;
  }
  // The bounds show that both outcomes occur. 1000 of the 3000 rounds start from a complete hand,
  // so far fewer wins would mean such hands were refused, and nearly all wins would leave refusals
  // untested.
  EXPECT_GT(wins, 800);
  EXPECT_LT(wins, 2800);

  // A refused hand leaves the record as it came; a win writes its units.
  HuResult kept;
  kept.flags = 0x77;
  kept.unitCount = 2;
  EXPECT_EQ(CanHuCounts(HandCounts("1357m2468p13579s"), AnyIdOf(9), -1, -1, 0, 0, kept, kThrow), 0);
  EXPECT_EQ(kept.flags, 0x77);
  EXPECT_EQ(kept.unitCount, 2);
  ASSERT_EQ(CanHuCounts(HandCounts("123m456m789m123p5p"), AnyIdOf(25), -1, -1, 0, 0, kept, kThrow),
            CLAIM_HU);
  // The count goes from 2 to 5, not to 7: a win writes its units from the start instead of adding
  // to those already there.
  EXPECT_EQ(kept.unitCount, 5);
  int jokers = 0;
  EXPECT_EQ(Rebuild(kept, jokers), HandCounts("123m456m789m123p55p"));
}

TEST(HuPropertyTest, CompleteHandsStillWinWithTilesTurnedIntoJokers) {
  std::mt19937 rng(99);
  const int j1 = TileIdOf("5p"), j2 = TileIdOf("7z");  // values 25 and 37
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    const TileCounts full = RandomCompleteHand(rng, 2, true);  // no circles: no tile of 5p
    // 7z is a joker here, so a natural one in the hand would add a joker that was never turned.
    if (full[37] > 0) continue;
    int values[14];
    CountsToValues(full, values, 14);
    // Turn up to three tiles into jokers; the 14th, the winning tile, stays natural.
    const int win = values[rng() % 14];
    TileCounts hand = full;
    hand.Add(win, -1);
    const int turned = static_cast<int>(rng() % 4);
    // A drawn value may be used up already. If the winning tile is one 2z of a pair and the other
    // was turned before, no 2z is left and another value is drawn.
    for (int k = 0; k < turned; ++k) {
      int v = 0;
      do {
        v = values[rng() % 14];
      } while (hand[v] == 0 || v == 25 || v == 37);
      hand.Add(v, -1);
      hand.Add(rng() % 2 ? 25 : 37, 1);
    }
    SCOPED_TRACE(FormatCounts(hand) + " + " + std::to_string(win));
    // Letting a joker also count as its own tile must not lose a hand that wins with it wild,
    // whether thrown or self-drawn.
    for (int options : {J, J | KIT_OPT_JOKER_AS_SELF}) {
      for (int kind : {kThrow, kSelf}) {
        HuResult hu;
        ASSERT_EQ(CanHuCounts(hand, AnyIdOf(win), j1, j2, options, 0, hu, kind), CLAIM_HU);
        int jokers = 0;
        TileCounts rebuilt = Rebuild(hu, jokers);
        // Joker slots hold the jokers' own values negated; put them back.
        for (int i = 0; i < hu.unitCount; ++i) {
          for (int v : hu.units[i].values) {
            // A slot of -25 adds one 25, which brings the record back to the tiles really held.
            // This also catches a joker written under the other joker's value.
            if (v < 0) rebuilt.Add(-v, 1);
          }
        }
        TileCounts want = hand;
        want.Add(win, 1);
        EXPECT_EQ(FormatCounts(rebuilt), FormatCounts(want));
      }
    }
    ++checked;
  }
  // Rounds with a natural 7z are skipped, so this makes sure that enough of them ran.
  EXPECT_GT(checked, 100);
}

TEST(HuPropertyTest, SearchAgreesWithBruteForceOnRandomHandsWithJokers) {
  std::mt19937 rng(77);
  int wins = 0;
  for (int round = 0; round < 1000; ++round) {
    const int options = round % 4 == 0 ? KIT_OPT_HONOR_SEQUENCES : 0;
    // Small hands from few values, so that wins and near misses both occur.
    const int size = 2 + 3 * static_cast<int>(rng() % 4);
    const int jokers = static_cast<int>(rng() % 4);
    TileCounts c;
    const int base = options ? 31 : static_cast<int>(rng() % 3) * 10 + 1;
    const int span = options ? 7 : 9;
    // Jokers count towards the size without being in the table. With size 2 and three jokers no
    // tile is drawn, and the search gets three jokers and nothing else.
    while (c.Total() + jokers < size) {
      const int v = base + static_cast<int>(rng() % static_cast<unsigned>(span));
      if (c[v] < 4) c.Add(v, 1);
    }
    // The jokers are split at random between two pools. The brute force gets only their sum, so
    // the split must not change the answer.
    const int pool1 = static_cast<int>(rng() % static_cast<unsigned>(jokers + 1));
    HuResult hu;
    TileCounts copy = c;
    // Jokers go in as pool sizes beside the counts, so a 25 or 31 in the table is a natural tile.
    // Those two values are needed to fill the joker slots of the record.
    const int got = DecomposeStandard(copy, pool1, jokers - pool1, 25, 31, 0, options, 0, hu, 0);
    HuBruteForce brute;
    brute.options = options;
    SCOPED_TRACE(FormatCounts(c) + " jokers " + std::to_string(jokers));
    ASSERT_EQ(got != 0, brute.Solve(c, jokers));
    if (!got) continue;
    ++wins;
    int slots = 0;
    EXPECT_EQ(Rebuild(hu, slots), c);
    // Every joker must be placed in a unit. A win that left one over would pass the count check
    // above, since that looks at natural tiles only.
    EXPECT_EQ(slots, jokers);
    for (int i = 0; i < hu.unitCount; ++i) {
      const HuUnit& u = hu.units[i];
      const bool natural = u.values[0] >= 0 && u.values[1] >= 0 && u.values[2] >= 0;
      if (natural) {
        EXPECT_EQ(IsUnitValid(u, -1, -1, options), 1) << "unit " << i;
      }
    }
  }
  // Without a fair number of wins the checks on the record would hardly have run.
  EXPECT_GT(wins, 100);
}

}  // namespace
