// Reference for the hu search: every way of cutting a hand into the kit's
// units (kongs of four held tiles; pungs, pairs and sequences with jokers
// where the kit allows them), in any order, memoised. Slow and obviously right.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rules/tile.h"

struct HuBruteForce {
  int options = 0;  // KIT_OPT_HONOR_SEQUENCES adds the honour sequences
  std::map<std::string, bool> memo;

  // True when counts plus jokers split into sets and at most one pair
  // (none when pairTaken).
  bool Solve(TileCounts c, int jokers, int pairTaken = 0) { return Step(c, jokers, pairTaken); }

 private:
  static std::string Key(const TileCounts& c, int jokers, int pair) {
    std::string k(c.slots.begin(), c.slots.end());
    k += static_cast<char>(jokers);
    k += static_cast<char>(pair);
    return k;
  }

  bool Step(TileCounts& c, int jokers, int pair) {
    if (c.Total() == 0 && jokers == 0) return true;
    const std::string key = Key(c, jokers, pair);
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    bool ok = false;
    auto tryUnit = [&](std::vector<int> held, int k, int newPair) {
      if (ok || k > jokers) return;
      for (size_t i = 0; i < held.size(); ++i) {
        if (c[held[i]] <= 0) {
          for (size_t r = 0; r < i; ++r) c.Add(held[r], 1);
          return;
        }
        c.Add(held[i], -1);
      }
      ok = Step(c, jokers - k, newPair);
      for (int v : held) c.Add(v, 1);
    };
    // Units of jokers alone may come at any point.
    tryUnit({}, 3, pair);
    if (!pair) tryUnit({}, 2, 1);
    for (int v = 1; v < TileCounts::kSlots && !ok; ++v) {
      if (c[v] == 0) continue;
      tryUnit({v, v, v, v}, 0, pair);
      tryUnit({v, v, v}, 0, pair);
      tryUnit({v, v}, 1, pair);
      tryUnit({v}, 2, pair);
      if (!pair) {
        tryUnit({v, v}, 0, 1);
        tryUnit({v}, 1, 1);
      }
      if (v < 30) {
        const int r = v % 10;
        if (r <= 7) tryUnit({v, v + 1, v + 2}, 0, pair);
        if (r <= 8) tryUnit({v, v + 1}, 1, pair);
        if (r <= 7) tryUnit({v, v + 2}, 1, pair);
      } else if (v <= 37 && (options & KIT_OPT_HONOR_SEQUENCES)) {
        const int last = v <= 34 ? 34 : 37;
        for (int a = v + 1; a <= last; ++a) {
          for (int b = a + 1; b <= last; ++b) tryUnit({v, a, b}, 0, pair);
          tryUnit({v, a}, 1, pair);
        }
      }
    }
    memo[key] = ok;
    return ok;
  }
};
