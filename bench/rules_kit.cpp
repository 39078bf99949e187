// Hu search speed: CanHuCounts and DecomposeHand on random 14-tile hands
// (winning and not) and on one-suit worst cases, beside the brute-force
// reference the tests trust.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/hu_tests.h"
#include "tests/rules/support/hu_brute_force.h"

namespace {

struct Hand {
  TileCounts counts;  // 13 tiles
  int tile;           // the 14th
};

TileCounts RandomWinning(std::mt19937& rng) {
  for (;;) {
    TileCounts c;
    for (int set = 0; set < 5; ++set) {
      const int suit = static_cast<int>(rng() % 4);
      const int rank = 1 + static_cast<int>(rng() % (suit == 3 ? 7 : 9));
      const int v = suit * 10 + rank;
      if (set == 4) {
        c.Add(v, 2);
      } else if (suit == 3 || rank > 7 || rng() % 2) {
        c.Add(v, 3);
      } else {
        c.Add(v, 1), c.Add(v + 1, 1), c.Add(v + 2, 1);
      }
    }
    bool fits = true;
    for (int v = 1; v < 64; ++v) fits = fits && c[v] <= 4;
    if (fits) return c;
  }
}

TileCounts RandomAny(std::mt19937& rng) {
  TileCounts c;
  while (c.Total() < 14) {
    const int id = static_cast<int>(rng() % 136);
    const int v = GetTileValue(id, 0);
    if (c[v] < 4) c.Add(v, 1);
  }
  return c;
}

std::vector<Hand> Split(const std::vector<TileCounts>& full, std::mt19937& rng) {
  std::vector<Hand> hands;
  for (const TileCounts& c : full) {
    int values[14];
    CountsToValues(c, values, 14);
    const int v = values[rng() % 14];
    Hand h{c, FindTileIdOfValue(v, 0)};
    h.counts.Add(v, -1);
    hands.push_back(h);
  }
  return hands;
}

std::vector<Hand> Sample(int kind) {
  std::mt19937 rng(1234 + kind);
  std::vector<TileCounts> full;
  if (kind == 0) {
    for (int i = 0; i < 256; ++i) full.push_back(RandomWinning(rng));
  } else if (kind == 1) {
    for (int i = 0; i < 256; ++i) full.push_back(RandomAny(rng));
  } else {
    // One suit, many readings: nine gates with each extra tile, and pairs of runs.
    for (const char* extra : {"1m", "2m", "3m", "4m", "5m", "6m", "7m", "8m", "9m"}) {
      TileCounts c = HandCounts("1112345678999m");
      c.Add(GetTileValue(TileIdOf(extra), 0), 1);
      full.push_back(c);
    }
    full.push_back(HandCounts("11223344556677m"));
    full.push_back(HandCounts("22334455667788m"));
    full.push_back(HandCounts("11122233344455m"));
  }
  return Split(full, rng);
}

void BM_CanHuCounts(benchmark::State& state) {
  const std::vector<Hand> hands = Sample(static_cast<int>(state.range(0)));
  size_t i = 0, wins = 0;
  for (auto _ : state) {
    const Hand& h = hands[i++ % hands.size()];
    HuResult hu;
    wins += CanHuCounts(h.counts, h.tile, -1, -1, 0, 0x10107037, hu, HU_KIND_THROW) != 0;
    benchmark::DoNotOptimize(hu);
  }
  state.counters["hu_share"] = static_cast<double>(wins) / static_cast<double>(i ? i : 1);
}

void BM_DecomposeHand(benchmark::State& state) {
  std::vector<Hand> hands = Sample(static_cast<int>(state.range(0)));
  for (Hand& h : hands) h.counts.Add(GetTileValue(h.tile, 0), 1);
  size_t i = 0;
  for (auto _ : state) {
    const Hand& h = hands[i++ % hands.size()];
    HuResult hu;
    benchmark::DoNotOptimize(DecomposeHand(h.counts, 0, 0, -1, -1, 0, 0, 0, hu, HU_KIND_THROW));
  }
}

void BM_WaitAnalysis(benchmark::State& state) {
  const std::vector<Hand> hands = Sample(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const Hand& h = hands[i++ % hands.size()];
    HuResult hu;
    benchmark::DoNotOptimize(
        CanHuAnyWait(h.counts, h.tile, -1, -1, 0, 0x10107037, hu, HU_KIND_THROW, 0));
  }
}

void BM_BruteForceReference(benchmark::State& state) {
  std::vector<Hand> hands = Sample(static_cast<int>(state.range(0)));
  for (Hand& h : hands) h.counts.Add(GetTileValue(h.tile, 0), 1);
  size_t i = 0;
  for (auto _ : state) {
    const Hand& h = hands[i++ % hands.size()];
    HuBruteForce brute;
    benchmark::DoNotOptimize(brute.Solve(h.counts, 0));
  }
}

// Argument: 0 random winning hands, 1 random hands (nearly never a hu),
// 2 one-suit worst cases.
BENCHMARK(BM_CanHuCounts)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_DecomposeHand)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_WaitAnalysis)->Arg(0)->Arg(2);
BENCHMARK(BM_BruteForceReference)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
