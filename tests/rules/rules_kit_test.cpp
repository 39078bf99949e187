/*
 * Checks the rule functions that work without a table: claims on a thrown tile, joker pools, tail
 * draw positions, random numbers, and small helpers for levels, time, flags and id lists. Most
 * tests run a table of cases, with hands written in notation and turned into ids or counts before
 * the call. Output variables start from values that no correct call would leave, so a missed write
 * shows up. Where a result depends on chance or time, the test installs a seed, a fixed list of
 * words or a manual clock first, and the scoped guards keep those replacements local to the test.
 */
#include "rules/hand_notation.h"
#include "rules/random.h"
#include "rules/rules_kit.h"
#include "rules/rules_kit_game.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int> Ids(const char* hand) { return HandIds(hand); }
// The rule functions take a pointer and a signed count, so the size is converted once here.
int N(const std::vector<int>& v) { return static_cast<int>(v.size()); }

// Jokers play a part only with this option: in the pool test below, options 0 leave both joker
// tiles in the hand although their ids are passed.
constexpr int J = KIT_OPT_JOKERS;

TEST(ClaimTest, TableOfHands) {
  // Chooses which claim function the switch below calls for a case.
  enum Kind { Peng, MnGang, Chi, AnGang };
  struct Case {
    const char* name;
    Kind kind;
    const char* hand;
    const char* tile;  // nullptr for the concealed kong
    int options;
    const char* joker;  // first joker or nullptr
    int result;
    const char* expect;  // the ids written, in notation (copies in id order), "" for none
  };
  // A claim result of 0 goes with an empty id list. Honour runs need their option: any three
  // different winds (1z to 4z) or the three dragons (5z to 7z) form one, but never a mix. With two
  // possible concealed kongs, 1111z and 5555m, the one with the lower tile value is reported.
  const Case cases[] = {
      {"peng", Peng, "55m 123p", "5m", 0, nullptr, CLAIM_PENG, "55m"},
      {"peng needs two", Peng, "5m 123p", "5m", 0, nullptr, 0, ""},
      {"peng of a joker refused", Peng, "55p 1m", "5p", J, "5p", 0, ""},
      {"peng of a joker meldable", Peng, "55p 1m", "5p", J | KIT_OPT_JOKER_AS_SELF, "5p",
       CLAIM_PENG, "55p"},
      {"kong", MnGang, "555m 9s", "5m", 0, nullptr, CLAIM_KONG, "555m"},
      {"kong needs three", MnGang, "55m 9s", "5m", 0, nullptr, 0, ""},
      {"chi lowest", Chi, "23m 9s", "1m", 0, nullptr, CLAIM_CHI, "23m"},
      {"chi middle", Chi, "13m 9s", "2m", 0, nullptr, CLAIM_CHI, "13m"},
      {"chi highest", Chi, "78p 1s", "9p", 0, nullptr, CLAIM_CHI, "78p"},
      {"chi 8 with 9 alone", Chi, "9p 1s", "8p", 0, nullptr, 0, ""},
      {"chi across suits", Chi, "12m", "3s", 0, nullptr, 0, ""},
      {"no-chi bit", Chi, "23m", "1m", KIT_OPT_NO_CHI, nullptr, 0, ""},
      {"honour chi off", Chi, "23z", "1z", 0, nullptr, 0, ""},
      {"honour chi on", Chi, "34z", "1z", KIT_OPT_HONOR_SEQUENCES, nullptr, CLAIM_CHI, "34z"},
      {"honour chi needs two others", Chi, "22z", "1z", KIT_OPT_HONOR_SEQUENCES, nullptr, 0, ""},
      {"dragon chi", Chi, "57z", "6z", KIT_OPT_HONOR_SEQUENCES, nullptr, CLAIM_CHI, "57z"},
      {"wind and dragon never", Chi, "45z", "3z", KIT_OPT_HONOR_SEQUENCES, nullptr, 0, ""},
      {"chi of a joker refused", Chi, "46p", "5p", J, "5p", 0, ""},
      {"substitute with jokers off", Chi, "46p", "5p", KIT_OPT_SUBSTITUTE, nullptr, 0, ""},
      {"concealed kong", AnGang, "1111z 5555m 2p", nullptr, 0, nullptr, CLAIM_KONG, "5555m"},
      {"concealed kong of jokers refused", AnGang, "5555m 2p", nullptr, J, "5m", 0, ""},
      {"concealed kong of jokers as self", AnGang, "5555m 2p", nullptr,
       J | KIT_OPT_JOKER_AS_SELF, "5m", CLAIM_KONG, "5555m"},
      {"no concealed kong", AnGang, "555m 2p", nullptr, 0, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> hand = Ids(c.hand);
    // An id of -1 stands for no joker or no tile, since 0 is itself a valid id.
    const int j1 = c.joker ? TileIdOf(c.joker) : -1;
    const int tile = c.tile ? TileIdOf(c.tile) : -1;
    // The function may write one slot per hand tile. The four extra slots hold -7 and must still
    // hold it afterwards, which catches a write past the end.
    std::vector<int> out(hand.size() + 4, -7);
    int got = 0;
    switch (c.kind) {
      case Peng: got = CanPeng(hand.data(), N(hand), tile, j1, -1, c.options, out.data()); break;
      case MnGang: got = CanMnGang(hand.data(), N(hand), tile, j1, -1, c.options, out.data()); break;
      case Chi: got = CanChi(hand.data(), N(hand), tile, j1, -1, c.options, out.data()); break;
      case AnGang:
        got = CanAnGang(hand.data(), N(hand), TileIdOf("9s"), j1, -1, c.options, out.data());
        // The form that takes no tile must agree with the one given 9s, because a concealed kong
        // is made from the hand alone.
        EXPECT_EQ(CanAnGangAny(hand.data(), N(hand), j1, -1, c.options, out.data()), got);
        break;
    }
    EXPECT_EQ(got, c.result);
    std::vector<int> written;
    for (int i = 0; i < N(hand); ++i) {
      // Negative slots are unused, so what remains are the claimed ids in the order they were
      // written.
      if (out[i] >= 0) written.push_back(out[i]);
    }
    for (size_t i = hand.size(); i < out.size(); ++i) EXPECT_EQ(out[i], -7) << "written past n";
    EXPECT_EQ(written, Ids(c.expect));
  }
}

TEST(ClaimTest, ChiListsEveryPairThatFitsTheList) {
  const std::vector<int> hand = Ids("134m");
  std::vector<int> out(3, -7);
  EXPECT_EQ(CanChi(hand.data(), 3, TileIdOf("2m"), -1, -1, 0, out.data()), CLAIM_CHI);
  // Pairs (1,3) and (3,4) complete a run, but only the first fits three slots.
  EXPECT_EQ(out, (std::vector<int>{hand[0], hand[1], -1}));
  // The tile 3m serves both pairs, (1,3) and (3,4), so its id is listed twice. The second 4m would
  // repeat a pair of the same values and is not listed.
  const std::vector<int> more = Ids("1344m");
  out.assign(4, -7);
  CanChi(more.data(), 4, TileIdOf("2m"), -1, -1, 0, out.data());
  EXPECT_EQ(out, (std::vector<int>{more[0], more[1], more[1], more[2]}));
}

TEST(ClaimTest, ChiWithJokersAndSubstitute) {
  const int j1 = TileIdOf("5p");
  // Jokers set aside never help a chi.
  EXPECT_EQ(CanChiCounts(HandCounts("5p 3m"), TileIdOf("4m"), j1, -1, J), 0);
  // With the substitute the white dragon plays as the joker's own tile 5p.
  EXPECT_EQ(CanChiCounts(HandCounts("34p"), TileIdOf("7z"), j1, -1, J | KIT_OPT_SUBSTITUTE),
            CLAIM_CHI);
  // The substitute also works from the hand: 7z counts as 5p and completes 3-4-5p with the claimed
  // 3p.
  EXPECT_EQ(CanChiCounts(HandCounts("7z 4p"), TileIdOf("3p"), j1, -1, J | KIT_OPT_SUBSTITUTE),
            CLAIM_CHI);
  // With honour sequences switched on as well, 7z no longer completes 3-4-5p, so the same hand
  // makes no claim.
  EXPECT_EQ(CanChiCounts(HandCounts("34p"), TileIdOf("7z"), j1, -1,
                         J | KIT_OPT_SUBSTITUTE | KIT_OPT_HONOR_SEQUENCES),
            0);
}

// A flower claim needs a flower tile that is in the counts: 2f is a flower but not held, 3m is
// held but no flower, and -1 is no tile.
TEST(ClaimTest, Flowers) {
  const TileCounts c = HandCounts("1f 3m");
  EXPECT_EQ(CanHuaCounts(c, TileIdOf("1f"), -1, -1, 0), CLAIM_FLOWER);
  EXPECT_EQ(CanHuaCounts(c, TileIdOf("2f"), -1, -1, 0), 0);
  EXPECT_EQ(CanHuaCounts(c, TileIdOf("3m"), -1, -1, 0), 0);
  EXPECT_EQ(CanHuaCounts(c, -1, -1, -1, 0), 0);
}

TEST(JokerPoolTest, ExtractJokers) {
  const int j1 = TileIdOf("5p"), j2 = TileIdOf("1z");
  struct Case {
    const char* hand;
    const char* tile;
    int options, keep;
    int pool1, pool2, winValue;
    const char* after;
  };
  // The winning tile joins the hand first, so a drawn 5p raises the first pool to 3 while its
  // value 25 is still reported. With KIT_OPT_JOKER_AS_SELF and keep set, the jokers stay in the
  // hand. In the last case the real 5p goes to the pool before the three white dragons turn into
  // 5p; the other order would pool them too. The reported win value stays 37, the dragon's own.
  const Case cases[] = {
      {"55p 1z 2m", "3m", J, 0, 2, 1, 3, "23m"},
      {"55p 1z 2m", "5p", J, 0, 3, 1, 25, "2m"},
      {"55p 1z 2m", "3m", 0, 0, 0, 0, 3, "23m 55p 1z"},
      {"55p 1z 2m", "3m", J | KIT_OPT_JOKER_AS_SELF, 1, 0, 0, 3, "23m 55p 1z"},
      {"55p 1z 2m", "3m", J, 1, 2, 1, 3, "23m"},  // keep means nothing without 0x8
      {"5p 77z", "7z", J | KIT_OPT_SUBSTITUTE, 0, 1, 0, 37, "555p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " + " + c.tile);
    TileCounts counts = HandCounts(c.hand);
    int win = -5, pool2 = -5;
    EXPECT_EQ(ExtractJokers(counts, TileIdOf(c.tile), j1, j2, win, c.options, c.keep, pool2),
              c.pool1);
    EXPECT_EQ(pool2, c.pool2);
    EXPECT_EQ(win, c.winValue);
    EXPECT_EQ(FormatCounts(counts), FormatCounts(HandCounts(c.after)));
  }
  TileCounts counts = HandCounts("2m");
  // Without a winning tile the value is reset to 0, and a hand with no jokers comes back
  // unchanged.
  int win = -5, pool2 = -5;
  ExtractJokers(counts, -1, j1, j2, win, J, 0, pool2);
  EXPECT_EQ(win, 0);
  EXPECT_EQ(counts, HandCounts("2m"));
}

TEST(JokerPoolTest, TakeFromTheSmallerPoolFirstOnATie) {
  int p1 = 2, p2 = 1, s1 = 0, s2 = 0;
  // The pools are counted down by the call itself. From 2 and 1 the smaller second pool gives its
  // joker first; after that only the first has any left, so the next pick is 25.
  EXPECT_EQ(PickJoker(p1, p2, 25, 31), 31);
  EXPECT_EQ(PickJoker(p1, p2, 25, 31), 25);
  p1 = 1, p2 = 1;
  EXPECT_EQ(PickJoker(p1, p2, 25, 31), 25);
  p1 = 0, p2 = 0;
  EXPECT_EQ(PickJoker(p1, p2, 25, 31), 0);
  p1 = 2, p2 = 1;
  // The first two arguments receive the pool number of each joker taken: first pool 2, the
  // smaller, then pool 1. That leaves 1 and 0, so asking for five next yields just 1.
  EXPECT_EQ(TakeJoker(s1, s2, p1, p2, 2), 2);
  EXPECT_EQ(s1, 2);
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(p1, 1);
  EXPECT_EQ(p2, 0);
  EXPECT_EQ(TakeJoker(s1, s2, p1, p2, 5), 1);
  EXPECT_EQ(SetTwoValues(s1, s2, p1, p2), 1);
  EXPECT_EQ(p1, 1);
  EXPECT_EQ(p2, 0);
  EXPECT_EQ(AddJokerCounts(2, 3), 5);
  // A negative count makes the sum 0, and a sum beyond the int range stays at INT_MAX instead of
  // overflowing.
  EXPECT_EQ(AddJokerCounts(-1, 3), 0);
  EXPECT_EQ(AddJokerCounts(INT_MAX, 3), INT_MAX);
  EXPECT_EQ(IsOneOf(3, 4, 3), 1);
  EXPECT_EQ(IsOneOf(3, 4, 5), 0);
}

TEST(TailDrawTest, StacksGiveTheirUpperTileFirst) {
  int t = 0, skipped = 0;
  std::vector<int> got;
  // Stacks are two tiles wide and counted back from the start. Start 10 gives the stack at 8 and
  // 9, then the one at 6 and 7. The draw count t moves on inside the call.
  for (int i = 0; i < 4; ++i) got.push_back(GetTailDrawIndex(10, -1, 144, t, skipped));
  EXPECT_EQ(got, (std::vector<int>{8, 9, 6, 7}));
  EXPECT_EQ(t, 4);
  EXPECT_EQ(skipped, 0);

  t = 0;
  // Position 8 is the one to pass over, so the draw gives 9. The skipped position still uses up a
  // draw, which is why t is 2 and the next draw begins a new stack at 6.
  EXPECT_EQ(GetTailDrawIndex(10, 8, 144, t, skipped), 9);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(GetTailDrawIndex(10, 8, 144, t, skipped), 6);

  t = 0;
  got.clear();
  // From start 1 the first stack lies at -1 and 0, which is 143 and 0 after wrapping; the next
  // begins at -3, which is 141.
  for (int i = 0; i < 3; ++i) got.push_back(GetTailDrawIndex(1, -1, 144, t, skipped));
  EXPECT_EQ(got, (std::vector<int>{143, 0, 141})) << "wraps once below 0";

  // Out-of-range starts and counts from a record stay inside the wall.
  const struct {
    int start, count;
  } kHostile[] = {{INT_MAX, 0}, {INT_MIN, 0}, {10, INT_MAX}, {10, INT_MIN}, {500, 3}, {-7, 1}};
  for (const auto& h : kHostile) {
    t = h.count;
    const int index = GetTailDrawIndex(h.start, -1, 144, t, skipped);
    EXPECT_GE(index, 0) << h.start << " " << h.count;
    EXPECT_LT(index, 144) << h.start << " " << h.count;
  }
}

// Counts the words it hands out; replays a fixed list.
class ListSource : public RandomSource {
 public:
  explicit ListSource(std::vector<uint32_t> words) : words_(std::move(words)) {}
  uint32_t Next() override {
    ++calls;
    // The list repeats when it runs out, so it needs at least one word: the modulo has no meaning
    // for an empty list.
    const uint32_t w = words_[next_ % words_.size()];
    ++next_;
    return w;
  }
  int calls = 0;

 private:
  std::vector<uint32_t> words_;
  size_t next_ = 0;
};

TEST(RandomTest, EdgeRangesAreDefinedAndLeaveTheGeneratorAlone) {
  ListSource src({7});
  // Random calls read from src while the guard lives. It is declared after src, so it is destroyed
  // first and the source never dangles.
  ScopedRandomSource guard(&src);
  EXPECT_EQ(RandomBetween(5, 5), 5);
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-3), 0);
  EXPECT_EQ(RandomBetween(5, 4), 5);
  // A range that is empty, reversed or has one value is answered without drawing a word, so such
  // calls do not shift a seeded sequence.
  EXPECT_EQ(src.calls, 0);
  // Five values lie between -2 and 2, so the word 7 gives -2 + 2 = 0. The full int range on the
  // next line has 2^32 values, a span that does not fit in 32 bits; there the word is added to the
  // low end as it is.
  EXPECT_EQ(RandomBetween(-2, 2), -2 + 7 % 5);
  EXPECT_EQ(RandomBetween(INT32_MIN, INT32_MAX), static_cast<int>(INT32_MIN + 7ll));
}

TEST(RandomTest, RejectsTheBiasedTail) {
  // 0xFFFFFFFF lies in the tail that would favour low results mod 6.
  ListSource src({0xFFFFFFFFu, 8});
  ScopedRandomSource guard(&src);
  // 2^32 leaves a remainder of 4 when divided by 6, so the top four words are rejected. The first
  // word is one of them; the second, 8, is accepted and gives 8 % 6 = 2.
  EXPECT_EQ(RandomBelow(6), 2);
  EXPECT_EQ(src.calls, 2);
}

TEST(RandomTest, SeededGeneratorIsRepeatableAndDiceAreIndependent) {
  auto roll = [] {
    std::vector<int> v;
    for (int i = 0; i < 200; ++i) {
      int a = 0, b = 0;
      EXPECT_EQ(RollDice(a, b, i), 1);
      EXPECT_GE(a, 1);
      EXPECT_LE(a, 6);
      EXPECT_GE(b, 1);
      EXPECT_LE(b, 6);
      // Two faces are packed into one number, 3 and 5 as 35, so a list or a set can compare whole
      // rolls.
      v.push_back(a * 10 + b);
    }
    return v;
  };
  SeedRandom(42);
  const std::vector<int> first = roll();
  // Seeding again restarts the sequence; without it the second run would continue where the first
  // ended.
  SeedRandom(42);
  EXPECT_EQ(roll(), first);
  // Back-to-back rolls in the same second used to repeat; now every face pair appears.
  EXPECT_GE(std::set<int>(first.begin(), first.end()).size(), 30u);
  int banker = RandomBelow(4), die = 0, other = 0;
  RollDice(die, other, 0);
  EXPECT_LT(banker, 4);
}

TEST(RandomTest, ShuffleInsertsAPermutationAtTheFront) {
  SeedRandom(7);
  std::vector<int> values = {100, 200};
  // The 144 new values go in front of what the vector held, so 100 and 200 move to positions 144
  // and 145.
  EXPECT_EQ(ShufflePermutation(values, 144, 0), 1);
  ASSERT_EQ(values.size(), 146u);
  EXPECT_EQ(values[144], 100);
  EXPECT_EQ(values[145], 200);
  std::vector<int> perm(values.begin(), values.begin() + 144);
  std::vector<int> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 144; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
  std::vector<int> again;
  ShufflePermutation(again, 144, 0);
  EXPECT_NE(again, perm);
  // A count of 0 succeeds and adds nothing to the vector.
  EXPECT_EQ(ShufflePermutation(again, 0, 0), 1);
  EXPECT_EQ(again.size(), 144u);
}

TEST(GameFunctionsTest, LevelsAndStakes) {
  struct Case {
    int value, unit, level;
  };
  // The level goes by whole units: 100 at unit 10 is 10 units and reaches level 1, while 99 is
  // only 9 and stays at 0. Negative values give 0, and 19 is the top level however large the
  // value. A unit of 0 also gives the top level rather than a division by zero.
  const Case cases[] = {{0, 1, 0},    {-5, 1, 0},   {9, 1, 0},      {10, 1, 1},
                        {29, 1, 1},   {86640, 1, 19}, {86639, 1, 18}, {100, 10, 1},
                        {99, 10, 0},  {2000000000, 1, 19}, {5, 0, 19}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetLevelIndex(c.value, c.unit), c.level) << c.value << " x " << c.unit;
  }
  const int values[] = {200, 50, 300};
  EXPECT_EQ(CalcStakeFromLevel(values, 0, 3, 1), 3);  // minimum 50: level 2
  EXPECT_EQ(CalcStakeFromLevel(values, 0, 0, 1), 1);
  EXPECT_EQ(CalcStakeFromMinimum(values + 1, 25, 1), 3);
  const int big[] = {450};
  EXPECT_EQ(CalcStakeFromMinimum(big, 0, 1), 4);
  EXPECT_EQ(CalcStakeFromMinimum(big, 10, 0), 2);
  const int most[] = {INT_MAX};
  EXPECT_EQ(CalcStakeFromMinimum(most, INT_MAX, 1), INT_MAX);  // clamped, no overflow
}

TEST(GameFunctionsTest, ElapsedSeconds) {
  platform::ManualClock clock;
  platform::ScopedClock guard(&clock);
  int s = -1, m = -1;
  // A start tick of 0 means that no time is running: the result is 0 and both outputs are cleared.
  EXPECT_EQ(ElapsedSeconds(0, s, m, 1000), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(m, 0);
  clock.SetTicks(1000 + 125999);
  // The 125999 ms are cut to 125 whole seconds. The minutes are the same span in another unit, 125
  // / 60 = 2, so the seconds are not a remainder.
  EXPECT_EQ(ElapsedSeconds(1000, s, m, 1000), 1);
  EXPECT_EQ(s, 125);
  EXPECT_EQ(m, 2);
  // The last argument is an upper limit in seconds. As 125 is beyond 100, both outputs are 0,
  // though the call still returns 1.
  EXPECT_EQ(ElapsedSeconds(1000, s, m, 100), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(m, 0);
  clock.SetTicks(0x1000);
  // Unsigned subtraction carries across the wrap: 0x1000 - 0xFFFFF000 is 0x2000, or 8192 ms.
  EXPECT_EQ(ElapsedSeconds(0xFFFFF000u, s, m, 1000), 1);
  EXPECT_EQ(s, 8) << "across the tick wrap";
}

TEST(GameFunctionsTest, FlagsIdsAndNames) {
  const int flags[] = {6, 7, 0x4006};
  EXPECT_EQ(AllHaveFlag2(flags, 3), 1);
  EXPECT_EQ(AllHaveFlag4(flags, 3), 1);
  EXPECT_EQ(AllHaveFlag4000(flags, 3), 0);
  EXPECT_EQ(AnyHasFlags(flags, 3, 0x4002), 1);
  EXPECT_EQ(AnyHasFlags(flags, 3, 0x8000), 0);
  // The mask 3 needs bits 1 and 2 in each entry, and 6 lacks bit 1.
  EXPECT_EQ(AllHaveFlags(flags, 3, 3), 0);
  const int ints[] = {-1, 0, 5, -3};
  EXPECT_EQ(CountNonNegative(ints, 4), 2);
  EXPECT_EQ(SumInts(ints, 4), 1);

  // In these lists -1 is an empty slot: it may repeat without breaking distinctness, and a search
  // for it finds nothing.
  const int a[] = {3, -1, 7, -1};
  const int b[] = {7, 3, -1, -1};
  const int dup[] = {3, 3};
  EXPECT_EQ(AllDistinct(a, 4), 1);
  EXPECT_EQ(AllDistinct(dup, 2), 0);
  EXPECT_EQ(ContainsValue(a, 4, 7), 1);
  EXPECT_EQ(ContainsValue(a, 4, -1), 0);
  EXPECT_EQ(ContainsAll(a, 4, b, 4), 1);
  EXPECT_EQ(SameValueSet(a, 4, b, 4), 1);
  // Both sides hold just 3 and 7 here, but the lengths differ, and that alone makes the comparison
  // fail. Order does not matter, as the line above shows.
  EXPECT_EQ(SameValueSet(a, 4, b, 3), 0);
  EXPECT_EQ(SameValueSet(a, 2, b + 1, 2), 1);
  EXPECT_EQ(SameValueSet(a, 2, b, 2), 0);

  std::vector<int> dst = {1, 2};
  std::vector<int> src(16, 9);  // two whole records and a stray word
  // A meld record is seven words, so 16 words give two records, 14 words, and the tail is dropped.
  // The old contents of dst are replaced, not added to.
  EXPECT_EQ(CopyMeldUnits(dst, src), 14);
  EXPECT_EQ(dst, std::vector<int>(14, 9));

  std::map<int, NameRecord> names;
  NameRecord r;
  r.value = 4;
  std::memset(r.text, 'x', sizeof r.text);  // unterminated in the record
  names[12] = r;
  char text[32] = "keep";
  // An unknown id must leave the caller's text as it was.
  EXPECT_EQ(GetNameFromMap(names, 13, text), 0);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(GetNameFromMap(names, 12, text), 1);
  // The name is cut to 31 characters so that the terminator fits in the 32-byte buffer, even
  // though the record itself has none.
  EXPECT_EQ(std::string(text), std::string(31, 'x'));
}

}  // namespace
