// The hand search with the full fan calculation, as the claim options run it
// on every throw (three chairs tested), on random winning hands and on
// one-suit hands with many readings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/zorp_fan_query.h"
#include "rules/zorp_hu_search.h"

namespace {

// A random winning hand: four sets and a pair of one draw of the tiles;
// the last tile placed is the winning tile.
ZorpScoreReport RandomWinningHand(std::mt19937& rng) {
  for (;;) {
    int used[38] = {};
    std::vector<int> tiles;
    auto take = [&](int v, int n) {
      if (used[v] + n > 4) return false;
      used[v] += n;
      for (int i = 0; i < n; ++i) tiles.push_back(v);
      return true;
    };
    bool ok = true;
    for (int set = 0; set < 4 && ok; ++set) {
      int suit = rng() % 4;
      if (suit < 3 && rng() % 2) {
        int v = suit * 10 + 1 + static_cast<int>(rng() % 7);
        ok = take(v, 1) && take(v + 1, 1) && take(v + 2, 1);
      } else {
        int v = suit < 3 ? suit * 10 + 1 + static_cast<int>(rng() % 9) : 31 + rng() % 7;
        ok = take(v, 3);
      }
    }
    int pair = rng() % 4 < 3 ? (rng() % 3) * 10 + 1 + static_cast<int>(rng() % 9) : 31 + rng() % 7;
    ok = ok && take(pair, 2);
    if (!ok) continue;
    std::string hand, win;
    auto name = [](int v) { return std::to_string(v % 10) + "mspz"[v / 10]; };
    int winAt = static_cast<int>(rng() % tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
      (static_cast<int>(i) == winAt ? win : hand) += name(tiles[i]);
    ZorpScoreReport r = ScoreZorpHand("hand=" + hand + " win=" + win);
    if (r.ok && r.hu) return r;
  }
}

// The three other chairs each test the thrown tile, round the given hands.
void RunClaimTests(benchmark::State& state, const std::vector<ZorpScoreReport>& hands) {
  size_t i = 0;
  int64_t leaves = 0;
  for (auto _ : state) {
    for (int chair = 0; chair < 3; ++chair) {
      const ZorpScoreReport& h = hands[(i + chair) % hands.size()];
      CZorpHuSearch search(h.state);
      HuResult hu;
      benchmark::DoNotOptimize(search.CanHu(h.winTile, hu, HU_KIND_THROW));
      leaves += search.LeavesSearched();
    }
    ++i;
  }
  state.counters["leaves/throw"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kAvgIterations);
}

void BM_ClaimTestsPerThrowRandom(benchmark::State& state) {
  std::mt19937 rng(12345);
  std::vector<ZorpScoreReport> hands;
  for (int i = 0; i < 64; ++i) hands.push_back(RandomWinningHand(rng));
  RunClaimTests(state, hands);
}
BENCHMARK(BM_ClaimTestsPerThrowRandom);

// The hand search and fans of one random winning hand, as the hu handling
// scores each winner: per hand, won on a throw.
void BM_FindBestHuRandom(benchmark::State& state) {
  std::mt19937 rng(4321);
  std::vector<ZorpScoreReport> hands;
  for (int i = 0; i < 256; ++i) hands.push_back(RandomWinningHand(rng));
  size_t i = 0;
  int64_t leaves = 0;
  for (auto _ : state) {
    const ZorpScoreReport& h = hands[i++ % hands.size()];
    CZorpHuSearch search(h.state);
    HuResult hu;
    FanTable fans{};
    benchmark::DoNotOptimize(search.FindBestHu(h.winTile, hu, HU_KIND_THROW, fans));
    leaves += search.LeavesSearched();
  }
  state.counters["leaves/hand"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindBestHuRandom);

// Most throws complete nobody's hand: random 13-tile hands from a shuffled
// set of the 136 suited and honour tiles, tested with a fourteenth.
void BM_ClaimTestsPerThrowNoHu(benchmark::State& state) {
  std::mt19937 rng(777);
  std::vector<ZorpScoreReport> hands;
  int wins = 0;
  while (hands.size() < 64) {
    std::vector<int> deck;
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26,
                  27, 28, 29, 31, 32, 33, 34, 35, 36, 37})
      for (int k = 0; k < 4; ++k) deck.push_back(v);
    std::shuffle(deck.begin(), deck.end(), rng);
    auto name = [](int v) { return std::to_string(v % 10) + "mspz"[v / 10]; };
    std::string hand;
    for (int i = 0; i < 13; ++i) hand += name(deck[i]);
    ZorpScoreReport r = ScoreZorpHand("hand=" + hand + " win=" + name(deck[13]));
    if (!r.ok) continue;
    wins += r.hu;
    hands.push_back(r);
  }
  RunClaimTests(state, hands);
  state.counters["hu_share"] = static_cast<double>(wins) / static_cast<double>(hands.size());
}
BENCHMARK(BM_ClaimTestsPerThrowNoHu);

void BM_OneSuitWorstCase(benchmark::State& state) {
  // Nine gates and a dense one-suit hand: many readings for every tile.
  const char* kHands[] = {"hand=1112345678999m win=5m", "hand=1112223334445m win=5m",
                          "hand=2223334445556m win=4m"};
  const ZorpScoreReport r = ScoreZorpHand(kHands[state.range(0)]);
  int64_t leaves = 0;
  for (auto _ : state) {
    for (int chair = 0; chair < 3; ++chair) {
      CZorpHuSearch search(r.state);
      HuResult hu;
      FanTable fans{};
      benchmark::DoNotOptimize(search.FindBestHu(r.winTile, hu, HU_KIND_THROW, fans));
      leaves += search.LeavesSearched();
    }
  }
  state.counters["leaves/throw"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneSuitWorstCase)->DenseRange(0, 2);

void BM_BestWinningTile(benchmark::State& state) {
  const ZorpScoreReport r = ScoreZorpHand("hand=1112345678999m win=5m");
  for (auto _ : state) {
    CZorpHuSearch search(r.state);
    HuResult hu;
    FanTable fans{};
    benchmark::DoNotOptimize(search.FindBestWinningTile(hu, fans));
  }
}
BENCHMARK(BM_BestWinningTile);

}  // namespace

BENCHMARK_MAIN();
