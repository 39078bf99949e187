/*
 * Turns 32-bit random words into bounded numbers, dice rolls and permutations. Dice and shuffles
 * draw through RandomBelow, which like RandomBetween relies on Below to reject biased words.
 * NextWord feeds Below from the installed source, or from the process generator when none is
 * installed. One mutex guards both and is held per word, so draws of concurrent callers can
 * interleave.
 */
#include "rules/random.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <random>

#include "platform/sysinfo.h"
#include "platform/clock.h"

namespace {

// The process generator: seeded once, from the kernel when it can be read.
class ProcessRandom final : public RandomSource {
 public:
  ProcessRandom() {
    uint64_t seed = 0;
    if (!platform::RandomBytes(&seed, sizeof seed)) {
      // No kernel bytes: the tick count still differs from run to run.
      seed = 0x9E3779B97F4A7C15ull ^ platform::TickCount();
    }
    engine_.seed(seed);
  }
  uint32_t Next() override { return static_cast<uint32_t>(engine_() >> 32); }
  void Seed(uint64_t seed) { engine_.seed(seed); }

 private:
  std::mt19937_64 engine_;
};

struct RandomState {
  std::mutex lock;
  ProcessRandom process;
  RandomSource* installed = nullptr;
};

RandomState& State() {
  static RandomState state;
  return state;
}

uint32_t NextWord() {
  RandomState& s = State();
  // Held while the source runs, so an installed Next() must not call back into these functions:
  // the mutex is not recursive.
  std::lock_guard<std::mutex> guard(s.lock);
  return s.installed ? s.installed->Next() : s.process.Next();
}

// Uniform in 0..range-1 for 1 <= range <= 2^32, by rejection of the biased tail.
uint32_t Below(uint64_t range) {
  if (range <= 1) return 0;
  // Largest multiple of range within 2^32. For range 6 it is 4294967292, so the top four words are
  // redrawn.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  for (;;) {
    const uint64_t word = NextWord();
    if (word < limit) return static_cast<uint32_t>(word % range);
  }
}

}  // namespace

void SeedRandom(uint64_t seed) {
  RandomState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.process.Seed(seed);
}

void SetRandomSource(RandomSource* source) {
  RandomState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.installed = source;
}

int RandomBelow(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(Below(static_cast<uint64_t>(n)));
}

int RandomBetween(int a, int b) {
  if (a == b) return a;
  if (b < a) return a;  // an empty range
  // Widened first: the full int span has 2^32 values, too many for 32 bits.
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  return static_cast<int>(static_cast<int64_t>(a) + Below(range));
}

int RollDice(int& d1, int& d2, int /*seed*/) {
  d1 = RandomBelow(6) + 1;
  d2 = RandomBelow(6) + 1;
  return 1;
}

int ShufflePermutation(std::vector<int>& values, int n, int /*seed*/) {
  if (n <= 0) return 1;
  std::vector<int> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  // The partner may be i itself; otherwise no element could stay in place.
  for (int i = n - 1; i > 0; --i) {
    std::swap(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(RandomBelow(i + 1))]);
  }
  values.insert(values.begin(), perm.begin(), perm.end());
  return 1;
}
