// This game's fans: the name list, the class sums, one hand per fan, the
// exclusions that stop a fan, and the calculator's edge cases, all scored
// through the same entry point as tools/fancalc.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/text.h"
#include "rules/mahjong_table_fixture.h"
#include "rules/hand_notation.h"
#include "rules/zorp_fan.h"
#include "rules/zorp_fan_query.h"
#include "rules/zorp_hu_search.h"

namespace {

// Checks fan scoring from two ends. Many tests write a hand as text and pass it through Score,
// which insists that the text parses; they then usually assert r.hu before reading fans, because a
// hand can parse and still not win. Others fill a ZorpChairState or HuResult themselves and call
// CZorpFanCalc directly, reaching sums, meld units, seat winds and flag hooks that a final score
// would hide. An ASSERT inside a case loop ends the whole test at its first failure, while an
// EXPECT lets the remaining cases run.
ZorpScoreReport Score(const std::string& text) {
  ZorpScoreReport r = ScoreZorpHand(text);
  EXPECT_TRUE(r.ok) << text << ": " << r.error;
  return r;
}

// Sizes here are bytes, not characters. The 99 bars leave 506 bytes for the names, or 253
// characters at two bytes each, so the names and the narrow literals in this test must share one
// encoding or the prefix and tail will not match.
TEST(ZorpFanNames, JoinedListIs605GbkBytes) {
  const std::string text = JoinFanNames();
  EXPECT_EQ(text.size(), 605u);
  // With a start position of 0, rfind can match nowhere but at the front, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("底番|大四喜|大三元|", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 99);
  // The bars stand between 100 slots. Fan 81 is the last with a name, so 81 bars come before it
  // and 18 after it, one for each empty slot from 82 to 99. Naming a new fan changes this tail as
  // well as the byte count.
  const std::string tail = "|花牌" + std::string(18, '|');
  // Must stop the test here: the subtraction below is unsigned and would wrap on a text shorter
  // than the tail.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_STREQ(FanNameOf(60), "圈风刻");
  EXPECT_STREQ(FanNameOf(82), "");
  EXPECT_STREQ(FanNameOf(-1), "");
}

// The thirteen ranges join without a gap from 0 to 81, so every fan number in use is checked
// against the points of its class. Moving a fan to another class means renumbering it or splitting
// a range.
TEST(ZorpFanNames, ClassesFollowFanNumbers) {
  // Fan number ranges of each class, lowest number first.
  const struct {
    int first, last, points;
  } kRanges[] = {{0, 0, 8},    {1, 7, 88},   {8, 13, 64},  {14, 15, 48}, {16, 18, 32},
                 {19, 27, 24}, {28, 33, 16}, {34, 38, 12}, {39, 47, 8},  {48, 54, 6},
                 {55, 58, 4},  {59, 68, 2},  {69, 81, 1}};
  for (const auto& r : kRanges)
    for (int fan = r.first; fan <= r.last; ++fan) EXPECT_EQ(FanPointsOf(fan), r.points) << fan;
  // Numbers past the last fan are answered, not rejected: 0 points, and class -1 so that it cannot
  // be mistaken for class 0.
  EXPECT_EQ(FanPointsOf(82), 0);
  EXPECT_EQ(FanClassOf(100), -1);
}

// SumFanTable walks the words in order and keeps a running total, so a multiplier acts on what
// came before it and not on later words. In {8, 0, -3, 2} the total goes 8, 8, 24, 26.
// SumMultipliers adds the sizes of the negative words alone, here 3.
TEST(ZorpFanSum, PositiveAddsNegativeMultipliesZeroSkips) {
  const struct {
    std::vector<int> words;
    // May exceed the number of words given, as the 13 in the first row does, and may be negative,
    // which reads nothing and yields 0 for both sums.
    int n, total, multipliers;
  } kCases[] = {
      {{8, 1, 2}, 13, 11, 0},
      {{8, 0, -3, 2}, 13, 26, 3},  // (8) x 3 + 2
      {{-2, 5, -2}, 3, 10, 4},      // 0 x 2 + 5, then x 2
      {{8, 1, 2}, 2, 9, 0},         // only the first n words
      {{INT_MAX, INT_MAX, -INT_MAX, INT_MIN}, 4, INT_MAX, INT_MAX},  // saturates
      {{5}, -3, 0, 0},
  };
  for (const auto& c : kCases) {
    HuResult hu;
    // Words past the listed ones keep the value a new HuResult gives them. The expected totals
    // rely on that being zero, since n often reaches beyond the list.
    for (size_t i = 0; i < c.words.size(); ++i) hu.counters[i] = c.words[i];
    EXPECT_EQ(CZorpFanCalc::SumFanTable(hu, c.n), c.total);
    EXPECT_EQ(CZorpFanCalc::SumMultipliers(hu, c.n), c.multipliers);
  }
}

// The calculator's own edge cases: the whole fan list and the score.
TEST(ZorpFanEdge, CasesScoreAsTheRulesSay) {
  // The number after "=" in a fan list is what the fan table holds, which need not be what the
  // score gains. In the first row 73=3 adds 1: 8 + 16 + 12 + 2 + 2 + 1 + 1 + 1 = 43. Likewise 64=4
  // adds 2 in the second row. Flowers differ: 81=3 adds the full 3, taking the same hand from 17
  // to 20.
  const struct {
    const char* why;
    const char* hand;
    const char* fans;
    int score;
  } kCases[] = {
      {"wind pungs never give fan 60", "hand=111z222z333z123m5p win=5p", "0 33 38 61 62 73=3 75 79",
       43},
      {"two hogs show 4 and add 2", "hand=111m123m999p789p5s win=5s", "0 62 64=4 66 73=2 76 79", 17},
      {"flowers add one point each", "hand=111m123m999p789p5s win=5s flowers=3",
       "0 62 64=4 66 73=2 76 79 81=3", 20},
      {"shifted pairs 3..9: not 19 or 22", "hand=3344556677889m win=9m", "0 6 76", 97},
      {"seven honour pairs are shifted pairs", "hand=1122334455667z win=7z", "0 6", 96},
      {"self-drawn honour still greater knitted", "hand=147m25s36p123456z win=7z by=self",
       "0 20 80", 33},
      {"covered ranks make a pure straight", "hand=123m345m567m789m5p win=5p",
       "0 16 28 62 63 76 79", 62},
      {"a wind kong counts for neither 9 nor 38", "kong=3333z hand=111z222z123m5p win=5p",
       "0 61 66 73=3 74 75 79", 16},
      {"a kong stops all even pungs", "kong=2222m hand=444m666p888s2p win=2p", "0 33 48 68 74 76 79",
       35},
      {"no chicken hand when self-drawn", "chi=234m peng=666s hand=567p89m11z win=7m by=self",
       "0 77 80", 10},
      {"no chicken hand without a peng or chi", "hand=234m666s567p89m11z win=7m", "0 62 77", 11},
      {"the chicken hand", "chi=234m peng=666s hand=567p89m11z win=7m", "0 43 77", 17},
      {"fan 13 clears seven pairs", "hand=1122335577889m win=9m", "0 13 76", 73},
      {"fan 14 clears seven pairs", "hand=1111222233334m win=4m", "0 14 22 37", 92},
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.why;
    // Compares the whole list, so an extra fan fails the case just as a missing one does. The
    // score is checked apart because it cannot be read off the list alone.
    EXPECT_EQ(r.FanList(), c.fans) << c.why << ": " << c.hand;
    EXPECT_EQ(r.score, c.score) << c.why;
  }
}

// One hand for every fan that can be earned.
TEST(ZorpFans, EachFanFiresOnItsHand) {
  // Each hand leaves out the winning tile, and a meld takes the place of three tiles whether or
  // not it is a kong: four kongs leave a single tile in the hand of fan 5. Fan 14 has two rows
  // because it is reached both with a chi on the table and from twelve concealed tiles in groups
  // of four.
  const struct {
    int fan;
    const char* hand;
  } kCases[] = {
      {1, "hand=111z222z333z444z5z win=5z"},
      {2, "hand=555z666z777z123m9p win=9p"},
      {3, "hand=234s234s666s888s6z win=6z"},
      {4, "hand=1112345678999m win=5m"},
      {5, "kong=1111m kong=2222p kong=3333s ankong=4444z hand=5z win=5z"},
      {6, "hand=2233445566778m win=8m"},
      {7, "hand=19m19s19p1234567z win=1m"},
      {8, "hand=111m999m111p999p1s win=1s"},
      {9, "hand=111z222z333z4z555m win=4z"},
      {10, "hand=555z666z7z123m456m win=7z"},
      {11, "hand=111z222z555z666z7z win=7z"},
      {12, "hand=111m333m555p777s9s win=9s"},
      {13, "hand=1122335577889m win=9m"},
      {14, "chi=123m hand=123m123m123m5p win=5p"},
      {14, "hand=1111222233334m win=4m"},
      {15, "hand=111m222m333m444m5p win=5p"},
      {16, "hand=123m234m345m456m9p win=9p"},
      {17, "kong=1111m kong=2222p ankong=3333s hand=456m7z win=7z"},
      {18, "hand=111m999p111z222z3z win=3z"},
      {19, "hand=1133m5577p2299s1z win=1z"},
      {20, "hand=147m25s36p123456z win=7z"},
      {21, "hand=222m444m666p888s2p win=2p"},
      {22, "hand=123m234m456m678m9m win=9m"},
      {23, "chi=123m chi=123m hand=123m456p9p win=9p"},
      {24, "peng=111m peng=222m hand=333m456p9p win=9p"},
      {25, "hand=789m789p777s999m8s win=8s"},
      {26, "hand=456m456p555s666m4s win=4s"},
      {27, "hand=123m123p222s333m1s win=1s"},
      {28, "hand=123m456m789m123p5p win=5p"},
      {29, "hand=123m789m123s789s5p win=5p"},
      {30, "hand=123m234m345m678p9p win=9p"},
      {31, "hand=345m456p567s555m5s win=5s"},
      {32, "hand=111m111p111s234m5p win=5p"},
      {33, "hand=111m222p333s456m5p win=5p"},
      {34, "hand=147m258s36p12345z win=6z"},
      {35, "hand=147m258s369p234m5z win=5z"},
      {36, "hand=678m678p666s777s8m win=8m"},
      {37, "hand=123m234p333s444m1s win=1s"},
      {38, "hand=111z222z333z123m5p win=5p"},
      {39, "hand=123m456s789p123m5p win=5p"},
      {40, "hand=456s888s123p345p7z win=7z"},
      {41, "hand=123m123s123p456m5p win=5p"},
      {42, "hand=111m222s333p456m5p win=5p"},
      {43, "chi=234m peng=666s hand=567p89m11z win=7m"},
      {44, "hand=123m456m789m123p5p win=5p by=self last"},
      {45, "hand=123m456m789m123p5p win=5p last"},
      {46, "kong=1111m hand=456m789p123s5p win=5p by=self afterkong"},
      {47, "hand=123m456m789m123p5p win=5p by=rob"},
      {48, "peng=111m hand=222p333s444z5z win=5z"},
      {49, "hand=123m456m789m111z5z win=5z"},
      {50, "hand=123m234s345p789m5z win=5z"},
      {51, "hand=123m456s789p111z5z win=5z"},
      {52, "peng=111m peng=222p chi=345s chi=678s hand=9m win=9m"},
      {53, "ankong=1111m ankong=2222p hand=345s678s9m win=9m"},
      {54, "hand=555z666z123m456p9s win=9s"},
      {55, "hand=123m789m123p789s1z win=1z"},
      {56, "hand=123m456m789m123p5p win=5p by=self"},
      {57, "kong=1111m kong=2222p hand=345s678s9m win=9m"},
      {58, "hand=123m456m789m12p55s win=3p out=3p3p3p"},
      {59, "hand=555z123m456m789p1s win=1s"},
      {61, "seat=S hand=222z123m456m789p1s win=1s"},
      {62, "hand=123m456m789m123p5p win=5p"},
      {63, "hand=123m456m789m123p5p win=5p"},
      {64, "hand=111m123m456p789s9s win=9s"},
      {65, "hand=111m111p234s567s9s win=9s"},
      {66, "hand=111m222p345s678s9s win=9s"},
      {67, "ankong=1111m hand=345s678s123p9s win=9s"},
      {68, "hand=234m456m678p345s5s win=5s"},
      {69, "hand=123m123m456p789s9s win=9s"},
      {70, "hand=123m789m123p456p9s win=9s"},
      {71, "hand=123m456m789p123s9s win=9s"},
      {72, "hand=123m789m456p456s9s win=9s"},
      {73, "hand=111m999p234s567s5p win=5p"},
      {74, "kong=1111m hand=345s678s123p9s win=9s"},
      {75, "hand=123m456m789p123p5p win=5p"},
      {76, "hand=123m456m789p123p5p win=5p"},
      {77, "hand=12m456m789p123s55s win=3m"},
      {78, "hand=13m456m789p123s55s win=2m"},
      {79, "hand=123m456m789p123s5s win=5s"},
      {80, "hand=123m456m789m123p5p win=5p by=self"},
      {81, "hand=123m456m789p123s5s win=5s flowers=2"},
  };
  // Indexed by fan number, so FAN_COUNT has to stay above the highest number in the table.
  bool covered[FAN_COUNT] = {};
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.hand;
    // Asks for this one fan and ignores the others the hand earns, so a row need not change when
    // an unrelated fan starts to fire on it.
    EXPECT_TRUE(r.Has(c.fan)) << "fan " << c.fan << " on " << c.hand << ": " << r.FanList();
    // This fan is defined but no hand may earn it, not even those with wind pungs. It is number
    // 60, the one gap in the table above, and the coverage loop skips it for the same reason.
    EXPECT_FALSE(r.Has(FAN_PREVALENT_WIND)) << c.hand;
    EXPECT_EQ(r.fans[0], 8);
    // Set even if the expectation above failed, so the loop below reports fans that lack a row,
    // not fans that failed to fire.
    covered[c.fan] = true;
  }
  // Starts at 1 because fan 0 is the base, already checked on every hand by its 8 points. A fan
  // added to the enum without a row in the table fails here.
  for (int fan = 1; fan < FAN_COUNT; ++fan) {
    if (fan == FAN_PREVALENT_WIND) continue;
    EXPECT_TRUE(covered[fan]) << "no hand for fan " << fan;
  }
}

// A fan that would fire is stopped by a fan already set (or by the win kind).
TEST(ZorpFans, ExclusionsStopTheLowerFan) {
  // The stopped fan is one whose pattern the hand also shows. Four concealed pungs, for example,
  // contain three and two concealed pungs and are all pungs, so fan 12 has to keep out 33, 66 and
  // 48, each in a row of its own.
  const struct {
    const char* hand;
    int present;  // the fan that fires
    int stopped;  // the fan it keeps out
  } kCases[] = {
      {"hand=1112345678999m win=5m", 4, 22},              // nine gates, not full flush
      {"hand=1112345678999m win=5m", 4, 62},              // nor concealed hand on a throw
      {"hand=111m333m555p777s9s win=9s", 12, 33},         // four concealed, not three
      {"hand=111m333m555p777s9s win=9s", 12, 66},
      {"hand=111m333m555p777s9s win=9s", 12, 48},         // nor all pungs
      {"hand=111m333m555p777s9s win=9s", 12, 62},
      {"chi=123m chi=123m hand=123m456p9p win=9p", 23, 69},
      {"hand=123m234m456m678m9m win=9m", 22, 76},         // full flush, not no honours
      {"hand=123m456m789m123p5p win=5p by=self last", 44, 80},
      {"kong=1111m hand=456m789p123s5p win=5p by=self afterkong", 46, 80},
      {"hand=555z666z123m456p9s win=9s", 54, 59},         // two dragon pungs, not one
      {"hand=555z666z7z123m456m win=7z", 10, 54},
      {"hand=111z222z333z444z5z win=5z", 1, 38},          // big four winds, not three
      {"hand=111z222z333z444z5z win=5z", 1, 73},
      {"hand=111z222z333z4z555m win=4z", 9, 38},
      {"hand=111m999p111z222z3z win=3z", 18, 55},         // terminals and honours
      {"hand=111m999p111z222z3z win=3z", 18, 48},
      {"hand=111m999m111p999p1s win=1s", 8, 73},
      {"hand=789m789p777s999m8s win=8s", 25, 36},         // upper tiles, not upper four
      {"hand=123m123p222s333m1s win=1s", 27, 37},
      {"hand=123m789m123s789s5p win=5p", 29, 63},         // three-suited terminal chows
      {"hand=123m789m123s789s5p win=5p", 29, 70},
      {"hand=123m789m123s789s5p win=5p", 29, 72},
      {"ankong=1111m ankong=2222p hand=345s678s9m win=9m", 53, 67},
      {"kong=1111m kong=2222p hand=345s678s9m win=9m", 57, 74},
      {"hand=123m234m345m456m9p win=9p", 16, 30},
      {"hand=123m234m345m456m9p win=9p", 16, 71},
      {"hand=123m123s123p456m5p win=5p", 41, 70},
      {"hand=2233445566778m win=8m", 6, 71},
      {"hand=222m444m666p888s2p win=2p", 21, 48},
      {"hand=222m444m666p888s2p win=2p", 21, 68},
      {"kong=1111m kong=2222p kong=3333s ankong=4444z hand=5z win=5z", 5, 79},
      {"peng=111m peng=222p chi=345s chi=678s hand=9m win=9m", 52, 79},
      {"hand=123m456m789m123p5p win=5p by=rob", 47, 58},
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.hand;
    // Gives the next check its meaning: if the higher fan had not fired, the absence of the lower
    // one would say nothing about the exclusion.
    EXPECT_TRUE(r.Has(c.present)) << c.hand << ": " << r.FanList();
    EXPECT_FALSE(r.Has(c.stopped)) << "fan " << c.stopped << " beside " << c.present << " on "
                                   << c.hand << ": " << r.FanList();
  }
}

// 三色双龙会 reads pairs and sequences apart: a 5-6-7 sequence is no pair of
// fives, and the pair must lie in the suit the sequences leave free.
TEST(ZorpFans, ThreeSuitedTerminalChowsNeedThePairOfFives) {
  // In the third and fourth rows the 6m completes 5-6-7m, and the pair is 11s. All four terminal
  // sequences are missing one member as well, 1-2-3s, yet the hand still wins, so the failure to
  // earn fan 29 is not a failure to win.
  const struct {
    const char* hand;
    bool earned;
  } kCases[] = {
      {"hand=123m789m123s789s5p win=5p", true},
      {"hand=123m789m123s789s5p win=5p by=self", true},
      {"hand=57m11789s123789p win=6m by=self", false},
      {"hand=57m11789s123789p win=6m", false},
      {"hand=123m789m123s789s5m win=5m", false},  // the pair in a sequence suit
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.hand;
    EXPECT_EQ(r.Has(29), c.earned) << c.hand << ": " << r.FanList();
  }
}

// The concealed-pung fans 12, 33 and 66 count a pung the winning throw
// completes as exposed (a self-drawn tile keeps it concealed), and a raised
// peng once, as its added kong.
TEST(ZorpFans, ConcealedPungsCountHowEachPungWasMade) {
  const struct {
    const char* why;
    const char* hand;
    // In the row with 111m and 23m, the thrown 1m can finish either the pung or the sequence.
    // Reading it into 123m leaves 111m, 222p and 333s all concealed, hence 3 where the other
    // reading would give 2.
    int concealed;  // 4, 3, 2 or fewer: fan 12, 33, 66 or none
  } kCases[] = {
      {"a throw completes 555s", "hand=111m222m333p44p55s win=5s", 3},
      {"a drawn 5s keeps it concealed", "hand=111m222m333p44p55s win=5s by=self", 4},
      {"a throw completes the pair", "hand=111m222m333p444s5p win=5p", 4},
      {"a throw completes 222p", "hand=111m22p345s678s99s win=2p", 1},
      {"a drawn 2p", "hand=111m22p345s678s99s win=2p by=self", 2},
      {"the thrown 1m may complete 123m", "hand=111m23m222p333s55z win=1m", 3},
      {"an added kong counts once", "addkong=7777p hand=111m222m333s5p win=5p by=self", 3},
      {"as a kong on a throw does", "kong=7777p hand=111m222m333s5p win=5p by=self", 3},
      {"a concealed kong is concealed", "ankong=7777p hand=111m222m333s5p win=5p by=self", 4},
      {"a peng is exposed", "peng=777p hand=111m222m333s5p win=5p by=self", 3},
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.why;
    // Tests from the highest fan down and turns the result into a count. None of the three gives
    // 1, which is why the expected count is raised to at least 1 below: one concealed pung and no
    // concealed pung look the same from outside.
    const int shown = r.Has(12) ? 4 : r.Has(33) ? 3 : r.Has(66) ? 2 : 1;
    EXPECT_EQ(shown, std::max(c.concealed, 1)) << c.why << ": " << c.hand << ": " << r.FanList();
  }
}

// 杠上开花 is the win on the chair's own replacement draw: a robber of a
// second kong in one turn sees the kong player's streak but drew nothing.
TEST(ZorpFans, OutWithReplacementTileOnlyOnTheOwnDraw) {
  // Three things must hold together: a self-drawn win, the afterkong mark and a kong among the
  // chair's own melds. Each false row lacks one of them while still winning.
  const struct {
    const char* hand;
    bool earned;
  } kCases[] = {
      {"kong=1111m hand=456m789p123s5p win=5p by=self afterkong", true},
      {"ankong=1111m hand=456m789p123s5p win=5p by=self afterkong", true},
      {"kong=1111m hand=456m789p123s5p win=5p by=rob afterkong", false},
      {"kong=1111m hand=456m789p123s5p win=5p afterkong", false},
      {"hand=123m456m789p123s5p win=5p by=self afterkong", false},  // no kong of its own
  };
  for (const auto& c : kCases) {
    ZorpScoreReport r = Score(c.hand);
    ASSERT_TRUE(r.hu) << c.hand;
    EXPECT_EQ(r.Has(46), c.earned) << c.hand << ": " << r.FanList();
  }
}

// 一色三同顺 allows one peng or kong beside its sequences, whatever kind:
// a peng raised to a kong is still one meld.
TEST(ZorpFans, PureTripleChowBesideAnyOneMeld) {
  // The two chis and the 123m in hand make three equal sequences, 5p with the winning tile makes
  // the pair, and the meld under test fills the fourth set.
  for (const char* meld : {"peng=777p", "kong=7777p", "ankong=7777p", "addkong=7777p"}) {
    const std::string hand = std::string("chi=123m chi=123m ") + meld + " hand=123m5p win=5p";
    ZorpScoreReport r = Score(hand);
    ASSERT_TRUE(r.hu) << hand;
    EXPECT_TRUE(r.Has(23)) << hand << ": " << r.FanList();
    // Three equal sequences also contain two equal ones, so fan 69 has to be kept out by fan 23.
    EXPECT_FALSE(r.Has(69)) << hand;
  }
}

// The same hand without the stopping fan does earn the lower one.
TEST(ZorpFans, LastTileOfItsKindNeedsEveryOtherCopyOut) {
  // The hand holds no 3p itself, so three copies out plus the winning tile account for all four.
  // With two out, one copy is still unseen and the fan must not fire.
  EXPECT_TRUE(Score("hand=123m456m789m12p55s win=3p out=3p3p3p").Has(58));
  EXPECT_FALSE(Score("hand=123m456m789m12p55s win=3p out=3p3p").Has(58));
  // Robbing a kong keeps it out even with every copy gone.
  EXPECT_FALSE(Score("hand=123m456m789m12p55s win=3p out=3p3p3p by=rob").Has(58));
}

TEST(ZorpFans, UnitsAndCountsOfMelds) {
  ZorpScoreReport r = Score("peng=111m chi=789p kong=5555s ankong=7777z hand=2m win=2m");
  ASSERT_TRUE(r.hu);
  HuResult hu;
  FanTable fans{};
  CZorpFanCalc calc(r.state, fans);
  calc.AddMeldUnits(hu, MELD_KIND_ALL);
  // Kongs (concealed, on a throw, added), then pengs, then chis.
  ASSERT_EQ(hu.unitCount, 4);
  EXPECT_EQ(hu.units[0].type, HU_UNIT_KONG);
  // A tile value is ten times the suit plus the rank, with suits in the order m, s, p, z from 0,
  // so 7z is 37, 5s is 15 and 7p is 27. The fourth slot is filled for a kong alone.
  EXPECT_EQ(hu.units[0].values[3], 37);
  EXPECT_EQ(hu.units[1].values[0], 15);
  EXPECT_EQ(hu.units[2].type, HU_UNIT_PUNG);
  EXPECT_EQ(hu.units[3].type, HU_UNIT_SEQUENCE);
  EXPECT_EQ(hu.units[3].melded, 1);
  EXPECT_EQ(hu.units[3].values[0], 27);
  // More than four units already: nothing is appended.
  calc.AddMeldUnits(hu, MELD_KIND_ALL);
  EXPECT_EQ(hu.unitCount, 4 + 4);  // four units is not more than four
  HuResult full;
  // The pairs are mere filler to bring the count to five. The limit is tested once on entry, which
  // is why the second call above could still go from four units to eight.
  for (int i = 0; i < 5; ++i) AddUnitValues(full, HU_UNIT_PAIR, 1, 1, 0, 0);
  calc.AddMeldUnits(full, MELD_KIND_ALL);
  EXPECT_EQ(full.unitCount, 5);
  // The raw form: kongs as pungs, no melded flag.
  HuResult raw;
  // The mask picks the two kongs and the chi and leaves out the peng, which gives three units.
  calc.AddMeldUnitsToHu(raw, MELD_KIND_KONG | MELD_KIND_CHI);
  ASSERT_EQ(raw.unitCount, 3);
  EXPECT_EQ(raw.units[0].type, HU_UNIT_PUNG);
  EXPECT_EQ(raw.units[0].values[3], 0);
  EXPECT_EQ(raw.units[2].melded, 0);

  // Counts real tiles, so each kong gives four here although it fills one set. The total is 15,
  // from one held 2m, the peng, the chi and two kongs; the thrown winning tile is not part of it.
  TileCounts whole;
  calc.CollectChairCounts(whole, MELD_KIND_ALL);
  EXPECT_EQ(whole[1], 3);
  EXPECT_EQ(whole[15], 4);
  EXPECT_EQ(whole[37], 4);
  EXPECT_EQ(whole[28], 1);
  EXPECT_EQ(whole.Total(), 1 + 3 + 3 + 4 + 4);
}

// The calculator is built once and the banker changed afterwards, so it must read the chair state
// through a reference; a copy would answer 31 each time.
TEST(ZorpFans, SeatWindsFollowTheBanker) {
  ZorpChairState s;
  FanTable fans{};
  CZorpFanCalc calc(s, fans);
  const int kWinds[4] = {31, 32, 33, 34};  // chair 0 with banker 0, 1, 2, 3
  for (int banker = 0; banker < 4; ++banker) {
    s.banker = banker;
    EXPECT_EQ(calc.GetSeatWind(), kWinds[banker]) << banker;
  }
  // Returns the value itself when it matches and 0 otherwise, so callers may use it as a condition
  // but must not compare it with 1.
  EXPECT_EQ(IsTerminalOrHonorValue(9), 9);
  EXPECT_EQ(IsTerminalOrHonorValue(35), 35);
  EXPECT_EQ(IsTerminalOrHonorValue(25), 0);
  int v[4] = {9, 3, 7, 1};
  EXPECT_EQ(CZorpFanCalc::SortValues(v, 4), 3);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 9);
}

// Separates two kinds of failure. Text that cannot describe a hand gives ok false, an error
// message and a report that starts with "error: ". A well-formed hand that does not win, such as
// the one with 6p at the end, keeps ok true and has hu false.
TEST(ZorpFanQuery, MalformedInputIsReported) {
  const char* kBad[] = {
      "win=5p",                                  // no hand
      "hand=123m456m789m123p5p",                 // no winning tile
      "hand=123m456m789m123p5p5p win=5p",        // 14 tiles
      "hand=123m456m789m123p5x win=5p",          // bad suit letter
      "hand=123m456m789m123p5p win=5p5p",        // two winning tiles
      "hand=1111m456m789m12p win=1m",            // a fifth 1m
      "chi=135m hand=456m789m123p5p win=5p",     // not a sequence
      "peng=112m hand=456m789m123p5p win=5p",    // tiles differ
      "hand=123m456m789m123p5p win=5p by=air",   // unknown kind
      "hand=123m456m789m123p5p win=5p seat=X",
      "hand=123m456m789m123p5p win=5p flowers=9",
      "hand=123m456m789m123p5p win=5p colour=red",
      "hand=123m456m789m123p1f win=5p",          // flowers are not held
      "peng=111m peng=222m peng=333p chi=345s addkong=7777p hand= win=9m",  // five melds
  };
  for (const char* text : kBad) {
    ZorpScoreReport r = ScoreZorpHand(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_FALSE(r.error.empty()) << text;
    EXPECT_EQ(FormatZorpReport(r).rfind("error: ", 0), 0u) << text;
  }
  // Four melds, one an added kong: the raised peng is one meld, not two.
  for (const char* text : {"addkong=7777p peng=111m peng=222m chi=345s hand=9m win=9m",
                           "peng=111m addkong=7777p addkong=5555s chi=345m hand=9m win=9m"}) {
    ZorpScoreReport r = ScoreZorpHand(text);
    EXPECT_TRUE(r.ok) << text << ": " << r.error;
    EXPECT_TRUE(r.hu) << text;
  }
  ZorpScoreReport good = ScoreZorpHand("hand=123m456m789m123p5p win=5p by=self");
  ASSERT_TRUE(good.hu);
  const std::string text = FormatZorpReport(good);
  EXPECT_NE(text.find(platform::Utf8(u8"清龙")), std::string::npos) << text;
  EXPECT_NE(text.find("score 35"), std::string::npos) << text;
  ZorpScoreReport lose = ScoreZorpHand("hand=123m456m789m123p5p win=6p");
  ASSERT_TRUE(lose.ok);
  EXPECT_FALSE(lose.hu);
  EXPECT_EQ(FormatZorpReport(lose).rfind("not a hu", 0), 0u);
}

// The pung and suit hooks of the mahjong table and of this game's calculator
// decide alike: the same units and melds give the same bits.
TEST(ZorpFanHooks, MahjongTableAndCalculatorAgree) {
  // Opens the protected chi list of chair 0 to the test, so that a chi can be laid as directly as
  // AddPengUnit lays a peng.
  class MeldTable : public TestMahjongTable {
   public:
    void AddChi(const MeldUnit& u) { chis_[0].push_back(u); }
  };
  struct Unit {
    int type, value;
  };
  const struct {
    const char* why;
    std::vector<Unit> units;
    std::vector<int> pengValues, chiValues;  // melds of chair 0, by first value
    int allPungs, oneSuit, mixed;
  } kCases[] = {
      {"one suit with a sequence", {{2, 1}, {2, 5}, {1, 2}, {4, 9}}, {}, {}, 0, 0x2000, 0},
      {"pungs with honours", {{2, 1}, {8, 5}, {2, 31}, {4, 35}}, {}, {}, 0x1000, 0, 0x4000},
      {"two pairs are no all pungs", {{2, 1}, {4, 5}, {4, 7}}, {}, {}, 0, 0x2000, 0},
      {"an exposed chi stops all pungs", {{2, 1}, {2, 5}, {4, 9}}, {}, {12}, 0, 0, 0},
      {"an exposed chi of the suit", {{2, 1}, {2, 5}, {4, 9}}, {}, {2}, 0, 0x2000, 0},
      {"an exposed honour peng mixes the suit", {{2, 1}, {2, 5}, {4, 9}}, {36}, {}, 0x1000, 0, 0x4000},
      {"three suits", {{2, 1}, {2, 15}, {2, 25}, {4, 9}}, {}, {}, 0x1000, 0, 0},
      {"a special form", {{32, 0}}, {}, {}, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    HuResult hu;
    for (const Unit& u : c.units) {
      const int v = u.value;
      // Slots a unit does not use stay 0: the last two for a pair, the fourth for anything but a
      // kong, all four for a knitted unit.
      if (u.type == HU_UNIT_SEQUENCE)
        AddUnitValues(hu, u.type, v, v + 1, v + 2, 0);
      else if (u.type == HU_UNIT_KNITTED)
        AddUnitValues(hu, u.type, 0, 0, 0, 0);
      else
        AddUnitValues(hu, u.type, v, v, u.type == HU_UNIT_PAIR ? 0 : v, u.type == HU_UNIT_KONG ? v : 0);
    }
    MeldTable t;
    t.Lay({{}}, 0, kTableStatusPlaying);
    ZorpChairState s;
    // Moves each further chi on to the next copy of its tiles, so that two chis of the same values
    // would not share tile ids.
    int copy = 0;
    for (int v : c.pengValues) {
      MeldUnit m{{IdOfValue(v, 0), IdOfValue(v, 1), IdOfValue(v, 2), -1}, 1, {}};
      t.AddPengUnit(0, m);
      // The same ids go to the table and to the chair state; the comparison means nothing unless
      // both sides see equal melds.
      s.pengs.Add(ZorpMeld{m.ids, 1});
    }
    // The value is the lowest tile of the run. In the row with 12 the chi is 2-3-4s beside pungs
    // and a pair in m, so it ends both all pungs and one suit.
    for (int v : c.chiValues) {
      MeldUnit m{{IdOfValue(v, copy), IdOfValue(v + 1, copy), IdOfValue(v + 2, copy), -1}, 1, {}};
      ++copy;
      t.AddChi(m);
      s.chis.Add(ZorpMeld{m.ids, 1});
    }
    FanTable fans{};
    CZorpFanCalc calc(s, fans);
    // The hooks write their bits into the record they are given. Each side needs its own copy, or
    // the flags compared at the end would be a mix of both.
    HuResult a = hu, b = hu;
    EXPECT_EQ(t.HookAllPungs(0, -1, a, 1), c.allPungs);
    EXPECT_EQ(calc.HookAllPungs(b), c.allPungs);
    EXPECT_EQ(t.HookOneSuit(0, -1, a, 1), c.oneSuit);
    EXPECT_EQ(calc.HookOneSuit(b), c.oneSuit);
    EXPECT_EQ(t.HookMixedSuit(0, -1, a, 1), c.mixed);
    EXPECT_EQ(calc.HookMixedSuit(b), c.mixed);
    EXPECT_EQ(a.flags, b.flags);
  }
  // Honours alone: the mahjong table's all-honours hook.
  HuResult honours;
  // A pung of 1z and a pair of 7z hold no suited tile at all, so the one-suit hook must return 0
  // and not treat honours as a suit.
  AddUnitValues(honours, HU_UNIT_PUNG, 31, 31, 31, 0);
  AddUnitValues(honours, HU_UNIT_PAIR, 37, 37, 0, 0);
  TestMahjongTable t;
  t.Lay({{}}, 0, kTableStatusPlaying);
  EXPECT_EQ(t.HookAllHonours(0, -1, honours, 1), 0x8000);
  EXPECT_EQ(t.HookOneSuit(0, -1, honours, 1), 0);
}

}  // namespace
