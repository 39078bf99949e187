// The auto-play discard: the scores of a known hand, the pair, pung, run and
// shape rules one by one, the [AI] weights, and a choice that always throws.
#include "game/auto_discard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "rules/tile.h"

namespace {

constexpr int kOptions = 0x80003000;

// Distinct tile ids for a list of values: the n-th copy of a value.
AutoIds IdsOf(const std::vector<int>& values) {
  AutoIds ids;
  ids.fill(-1);
  std::map<int, int> copies;
  for (size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v < 0) continue;
    const int suit = v / 10, rank = v % 10, copy = copies[v]++;
    ids[i] = suit < 3 ? suit * 36 + (rank - 1) + 9 * copy : 108 + (rank - 1) + 7 * copy;
  }
  return ids;
}

std::array<bool, kAutoSlots> Held(const AutoIds& ids) {
  std::array<bool, kAutoSlots> held{};
  for (int i = 0; i < kAutoSlots; ++i) held[i] = ids[i] != -1;
  return held;
}

AutoRemaining Unseen() {
  AutoRemaining r;
  r.fill(4);
  return r;
}

TEST(AutoDiscard, KnownHandScoresAndThrowsTheLoneHonour) {
  const std::vector<int> values = {5, 1, 1, 2, 3, 4, 7, 8, 13, 14, 15, 22, 22, 35};
  const AutoIds ids = IdsOf(values);
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(GetTileValue(ids[i], kOptions), values[i]) << i;
  // Every copy of the hand is the player's own: those are seen.
  AutoRemaining remaining = Unseen();
  for (int v : values) --remaining[v];
  std::array<int, kAutoSlots> scores{};
  const int slot = ChooseAutoDiscard(AIWeights{}, ids, Held(ids), remaining, AutoMeldSuits{}, kOptions, &scores);
  const int expect[] = {518, 463, 463, 518, 518, 518, 518, 518, 528, 478, 528, 475, 475, 582};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(scores[i], expect[i]) << "slot " << i;
  EXPECT_EQ(slot, 13);
}

TEST(AutoDiscard, PairsPungsRunsAndShapeEachCount) {
  const AIWeights w;  // 1, 50, 100, 200, 5
  AutoMeldSuits none{};
  // A lone pair whose other copies are all seen counts the pair weight alone.
  {
    AutoIds ids = IdsOf({1, 1, 31});
    AutoRemaining r = Unseen();
    r[1] = 0;
    // skip slot 2 (the honour): pair 100 + shape 2 x 1.
    EXPECT_EQ(EvaluateHand(w, ids, r, none, 2, kOptions), 100 + 2 * 2);
  }
  // Two live pairs: 100 + 1 x (100 + 5).
  EXPECT_EQ(EvaluateHand(w, IdsOf({1, 1, 5, 5}), Unseen(), none, -1, kOptions), 205 + 4 * 4);
  // A pung with its fourth copy unseen, then without.
  {
    AutoIds ids = IdsOf({7, 7, 7});
    EXPECT_EQ(EvaluateHand(w, ids, Unseen(), none, -1, kOptions), 205 + 3 * 3);
    AutoRemaining r = Unseen();
    r[7] = 0;
    EXPECT_EQ(EvaluateHand(w, ids, r, none, -1, kOptions), 200 + 3 * 3);
  }
  // A run, and an open run waiting on an unseen tile.
  EXPECT_EQ(EvaluateHand(w, IdsOf({1, 2, 3}), Unseen(), none, -1, kOptions), 100 + 3 * 3);
  EXPECT_EQ(EvaluateHand(w, IdsOf({1, 2}), Unseen(), none, -1, kOptions), 50 + 2 * 2);
  // Four copies are neither a pair nor a pung.
  EXPECT_EQ(EvaluateHand(w, IdsOf({9, 9, 9, 9}), Unseen(), none, -1, kOptions), 16);
  // Melds in two suits: no shape bonus for any tile.
  AutoMeldSuits two{};
  two[0] = 3;
  two[1] = 3;
  EXPECT_EQ(EvaluateHand(w, IdsOf({1, 31}), Unseen(), two, -1, kOptions), 0);
  // With runs weighted 0 a run is worth nothing but its shape.
  AIWeights flat = w;
  flat.shun = 0;
  EXPECT_EQ(EvaluateHand(flat, IdsOf({1, 2, 3}), Unseen(), none, -1, kOptions), 3 * 3);
}

TEST(AutoDiscard, AlwaysThrowsARealTile) {
  // Every weight negative: each real score is below the zero of the empty slots.
  AIWeights bad{-1000, -1000, -1000, -1000, -1000};
  const AutoIds ids = IdsOf({1, 1, 2, 3, 13, 14, 15, 22, 22, 22, 31, 31, 35, 36});
  std::array<int, kAutoSlots> scores{};
  const int slot = ChooseAutoDiscard(bad, ids, Held(ids), Unseen(), AutoMeldSuits{}, kOptions, &scores);
  ASSERT_GE(slot, 0);
  ASSERT_LT(slot, 14);
  EXPECT_NE(ids[slot], -1);
  for (int i = 0; i < 14; ++i) EXPECT_LE(scores[i], scores[slot]);
  // A joker (held, no id) in slot 0 with every real score 0 is the first maximum.
  AutoIds joker;
  joker.fill(-1);
  joker[1] = 108 + 6;  // a lone white dragon scores its shape only
  std::array<bool, kAutoSlots> held{};
  held[0] = held[1] = true;
  AIWeights zero{0, 0, 0, 0, 0};
  EXPECT_EQ(ChooseAutoDiscard(zero, joker, held, Unseen(), AutoMeldSuits{}, kOptions), 0);
  // Nothing held: nothing to throw.
  AutoIds empty;
  empty.fill(-1);
  EXPECT_EQ(ChooseAutoDiscard(bad, empty, {}, Unseen(), AutoMeldSuits{}, kOptions), -1);
}

TEST(AutoDiscard, WeightsComeFromTheIniWithDefaults) {
  const std::string path = ::testing::TempDir() + "/auto_discard_test.ini";
  {
    std::ofstream out(path);
    out << "[AI]\nweight_Shun=0\nweight_use=9\n";
  }
  const AIWeights w = LoadAIWeights(path);
  EXPECT_EQ(w.shun, 0);
  EXPECT_EQ(w.use, 9);
  EXPECT_EQ(w.jiang, 100);
  const AIWeights d = LoadAIWeights(path + ".missing");
  EXPECT_EQ(d.shape, 1);
  EXPECT_EQ(d.shun, 50);
  EXPECT_EQ(d.jiang, 100);
  EXPECT_EQ(d.pnpn, 200);
  EXPECT_EQ(d.use, 5);
  std::remove(path.c_str());
}

TEST(AutoDiscard, ChineseNumbers) {
  EXPECT_EQ(FormatChineseNumber(3), "三");
  EXPECT_EQ(FormatChineseNumber(10), "十");
  EXPECT_EQ(FormatChineseNumber(13), "十三");
  EXPECT_EQ(FormatChineseNumber(20), "二十");
  EXPECT_EQ(FormatChineseNumber(21), "");
  EXPECT_EQ(FormatChineseNumber(-1), "");
  EXPECT_EQ(FindMaxIndex(std::array<int, 4>{1, 5, 5, 2}.data(), 0, 4), 1);
}

}  // namespace
