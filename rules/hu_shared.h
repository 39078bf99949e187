// Small pieces shared by the claim tests, the hu search and the wait
// analysers. Internal to the rules kit.
#pragma once

#include "rules/hu_result.h"
#include "rules/tile.h"

namespace hu_shared {

inline bool JokersOn(int options) { return (options & KIT_OPT_JOKERS) != 0; }
inline bool SelfDrawn(int huKind) { return (huKind & HU_KIND_SELF_DRAWN) != 0; }
inline bool IsSuitedValue(int v) { return v >= 1 && v <= 29 && v % 10 != 0; }

// Honour pairs a joker completes into a sequence, in the order they are tried:
// east-south, east-west, east-north, south-west, south-north, west-north,
// red-green, red-white, green-white.
inline constexpr int kHonorPairs[][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                                         {33, 34}, {35, 36}, {35, 37}, {36, 37}};

// Where the joker sits in an honour sequence built on the held pair (a, b):
// the position code of AddHuUnit.
inline int HonorJokerPosition(int a, int b) {
  switch (b - a) {
    case 1: return 2;   // (a, a+1, joker)
    case 2: return 1;   // (a, joker, a+2)
    default: return 3;  // (a, joker, a+3)
  }
}

// The honour group of a value: the winds 31-34 or the dragons 35-37.
inline int GroupFirst(int v) { return IsWindValue(v) ? 31 : 35; }
inline int GroupLast(int v) { return IsWindValue(v) ? 34 : 37; }

}  // namespace hu_shared
