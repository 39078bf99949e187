// Random numbers, dice and shuffles of the table logic. One generator per
// process, seeded once from the kernel's random bytes; tests seed it or
// install their own source.
#pragma once

#include <cstdint>
#include <vector>

// Where random words come from.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t Next() = 0;
};

// Reseeds the process generator with a fixed seed (tests and replays).
void SeedRandom(uint64_t seed);
// Installs a source (nullptr restores the process generator). The caller keeps
// it alive while it is installed.
void SetRandomSource(RandomSource* source);

// Uniform in 0..n-1 without modulo bias; 0 for n <= 0.
int RandomBelow(int n);
// Uniform in a..b; a when a == b (without touching the generator) and for an
// empty range (b < a).
int RandomBetween(int a, int b);
// Two dice 1..6; returns 1. The seed only told apart calls in the same second
// when every call reseeded; the one generator needs none, so it is ignored.
int RollDice(int& d1, int& d2, int seed);
// Inserts a random permutation of 0..n-1 at positions 0..n-1 of values;
// returns 1 (nothing inserted for n <= 0).
int ShufflePermutation(std::vector<int>& values, int n, int seed);

// Installs a source for the lifetime of the guard.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(RandomSource* source) { SetRandomSource(source); }
  ~ScopedRandomSource() { SetRandomSource(nullptr); }
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;
};
