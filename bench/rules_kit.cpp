// Hu search speed: CanHuCounts and DecomposeHand on random 14-tile hands
// (winning and not) and on one-suit worst cases, beside the brute-force
// reference the tests trust, and the hu test against its peer, a count-table
// lookup of the same answer, in alternating rounds of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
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

// The peer: whether a hand is sets and at most one pair, by a table of every
// suit pattern (nine ranks, 0..4 each, in base 5): bit 0 when the pattern
// splits into pungs, kongs and sequences, bit 1 when it does with one pair.
// Honours take 0, 2, 3 or 4 of a value; at most one pair in all. No special
// form, no jokers.
class CountTable {
 public:
  static constexpr int kPatterns = 1953125;  // 5^9

  CountTable() : table_(new uint8_t[kPatterns]) {
    int pow5[12] = {1};
    for (int i = 1; i < 12; ++i) pow5[i] = pow5[i - 1] * 5;
    table_[0] = 1;
    int digits[9] = {};
    for (int key = 1; key < kPatterns; ++key) {
      for (int r = 0; r < 9 && ++digits[r] == 5; ++r) digits[r] = 0;  // key in base 5
      int r = 0;
      while (digits[r] == 0) ++r;
      const int d = digits[r];
      uint8_t ways = 0;
      if (d >= 4) ways |= table_[key - 4 * pow5[r]];
      if (d >= 3) ways |= table_[key - 3 * pow5[r]];
      if (d >= 2) ways |= (table_[key - 2 * pow5[r]] & 1) << 1;
      if (r <= 6 && digits[r + 1] && digits[r + 2])
        ways |= table_[key - pow5[r] - pow5[r + 1] - pow5[r + 2]];
      table_[key] = ways;
    }
  }

  // The hand plus the tile of value add: 1 when it is a hu, else 0.
  int IsHu(const TileCounts& c, int add) const {
    const int32_t* n = c.slots.data();
    int extra = 0;
    for (int v = 38; v < TileCounts::kSlots; ++v) extra |= n[v];
    if (extra != 0 || add > 37) return 0;
    int key[3] = {0, 0, 0};
    for (int r = 9; r >= 1; --r) {
      key[0] = key[0] * 5 + n[r];
      key[1] = key[1] * 5 + n[10 + r];
      key[2] = key[2] * 5 + n[20 + r];
    }
    int pairs = 0, bad = 0;
    for (int v = 31; v <= 37; ++v) {
      const int h = n[v] + (v == add ? 1 : 0);
      bad |= h == 1 || h > 4 || h < 0;
      pairs += h == 2;
    }
    if (add < 30) key[add / 10] += kPow5[add % 10 - 1];
    const int w0 = table_[key[0]], w1 = table_[key[1]], w2 = table_[key[2]];
    if (bad || pairs > 1) return 0;
    const int sets = w0 & w1 & w2 & 1;
    if (pairs == 1) return sets;
    // One suit may hold the pair.
    return sets | ((((w0 >> 1) & w1 & w2) | (w0 & (w1 >> 1) & w2) | (w0 & w1 & (w2 >> 1))) & 1);
  }

 private:
  static constexpr int kPow5[9] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};

  std::unique_ptr<uint8_t[]> table_;
};

const CountTable& Table() {
  static const CountTable table;
  return table;
}

using Clock = std::chrono::steady_clock;

// Rounds of ours and the peer's over the same hands, alternating which goes
// first; the median of the per-round time ratios (ours / peer).
template <class Ours, class Peer>
void AlternateRounds(benchmark::State& state, size_t hands, Ours ours, Peer peer) {
  std::vector<double> ratios, oursNs, peerNs;
  bool oursFirst = true;
  for (auto _ : state) {
    double t[2];
    for (int k = 0; k < 2; ++k) {
      const bool runOurs = (k == 0) == oursFirst;
      const auto start = Clock::now();
      if (runOurs) ours(); else peer();
      t[runOurs ? 0 : 1] = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    oursFirst = !oursFirst;
    ratios.push_back(t[0] / t[1]);
    oursNs.push_back(t[0] / static_cast<double>(hands));
    peerNs.push_back(t[1] / static_cast<double>(hands));
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (ratios.empty()) return;
  state.counters["ratio"] = median(ratios);
  state.counters["ours_ns"] = median(oursNs);
  state.counters["peer_ns"] = median(peerNs);
}

// CanHuCounts (forms off, then with this game's forms) against the table
// lookup. One record serves every call: a win writes it afresh and a refused
// hand leaves it alone, as the hu test promises.
void BM_HuTestVsCountTable(benchmark::State& state) {
  // At least 256 calls a round, so that the clock reads stay small beside it.
  std::vector<Hand> hands = Sample(static_cast<int>(state.range(0)));
  for (size_t i = 0; hands.size() < 256; ++i) hands.push_back(hands[i]);
  const int forms = state.range(1) ? 0x10107037 : 0;
  const CountTable& table = Table();
  std::vector<int> values;
  for (const Hand& h : hands) {
    HuResult hu;
    const int v = GetTileValue(h.tile, 0);
    values.push_back(v);
    const int ours = CanHuCounts(h.counts, h.tile, -1, -1, 0, 0, hu, HU_KIND_THROW) != 0;
    if (ours != table.IsHu(h.counts, v)) {
      state.SkipWithError(("the count table disagrees on " + FormatCounts(h.counts)).c_str());
      return;
    }
  }
  HuResult hu;
  int wins = 0;
  AlternateRounds(
      state, hands.size(),
      [&] {
        for (const Hand& h : hands)
          wins += CanHuCounts(h.counts, h.tile, -1, -1, 0, forms, hu, HU_KIND_THROW) != 0;
        benchmark::DoNotOptimize(hu);
      },
      [&] {
        for (size_t i = 0; i < hands.size(); ++i) wins += table.IsHu(hands[i].counts, values[i]);
      });
  benchmark::DoNotOptimize(wins);
}
// Arguments: the sample (0 random winning hands, 1 random hands, 2 one-suit
// worst cases) and whether this game's special forms are on.
BENCHMARK(BM_HuTestVsCountTable)->ArgsProduct({{0, 1, 2}, {0, 1}});

// Argument: 0 random winning hands, 1 random hands (nearly never a hu),
// 2 one-suit worst cases.
BENCHMARK(BM_CanHuCounts)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_DecomposeHand)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_WaitAnalysis)->Arg(0)->Arg(2);
BENCHMARK(BM_BruteForceReference)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
