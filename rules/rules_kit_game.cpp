/*
 * Derives table values from plain ints and arrays, keeping no state between calls. Both stake
 * functions first reduce the values to their minimum; one then looks it up through the level
 * table, the other scales it by powers of two. The flag and id tests answer 1 or 0, and the larger
 * id tests are built by calling the smaller ones.
 */
#include "rules/rules_kit_game.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "net/qmt_util.h"
#include "platform/clock.h"

int ElapsedSeconds(uint32_t startTick, int& seconds, int& minutes, int cap) {
  if (startTick == 0) {
    seconds = 0;
    minutes = 0;
    return 0;
  }
  // Unsigned, so a tick count that wrapped since the start still gives the span.
  const uint32_t elapsed = (platform::TickCount() - startTick) / 1000u;
  // A negative cap turns the limit off. With cap 3600, 3601 elapsed seconds give 0 rather than
  // 3600, and the minutes follow.
  seconds = (cap >= 0 && elapsed > static_cast<uint32_t>(cap)) ? 0 : static_cast<int>(elapsed);
  minutes = seconds / 60;
  return 1;
}

int GetLevelIndex(int value, int unit) {
  if (value <= 0) return 0;
  // Searched from the top, so the first threshold met is the highest. With unit 10, value 650
  // misses 100 * 10 but meets 60 * 10, giving index 3 and stake 4.
  for (int i = static_cast<int>(LevelThresholds.size()) - 1; i >= 0; --i) {
    if (static_cast<int64_t>(value) >= static_cast<int64_t>(unit) * LevelThresholds[static_cast<size_t>(i)]) {
      return i;
    }
  }
  return 0;
}

namespace {
int Minimum(const int* values, int n) {
  if (values == nullptr || n <= 0) return 0;
  return *std::min_element(values, values + n);
}
}  // namespace

int CalcStakeFromLevel(const int* values, int /*ignored*/, int n, int unit) {
  return StakeTable[static_cast<size_t>(GetLevelIndex(Minimum(values, n), unit))];
}

int CalcStakeFromMinimum(const int* values, int a, int n) {
  // The floor of 100 keeps m / 100 at 1 or more, even when Minimum answers 0 for an empty array.
  const int m = std::max(Minimum(values, n), 100);
  // A large stake parameter must not overflow the product.
  const int64_t stake = int64_t{QmtPowerOf2(QmtFloorLog2(m / 100))} * (a / 10 + 1);
  return static_cast<int>(std::clamp<int64_t>(stake, INT32_MIN, INT32_MAX));
}

int GetNameFromMap(const std::map<int, NameRecord>& map, int key, char* text) {
  const auto it = map.find(key);
  if (it == map.end()) return 0;
  // The whole field is copied, so text needs room for 32 bytes however short the name is.
  std::memcpy(text, it->second.text, sizeof it->second.text);
  text[sizeof it->second.text - 1] = '\0';
  return 1;
}

int AllHaveFlags(const int* ints, int n, int bits) {
  for (int i = 0; i < n; ++i) {
    if ((ints[i] & bits) != bits) return 0;
  }
  return 1;
}

int AnyHasFlags(const int* ints, int n, int bits) {
  for (int i = 0; i < n; ++i) {
    if ((ints[i] & bits) == bits) return 1;
  }
  return 0;
}

int AllHaveFlag2(const int* ints, int n) { return AllHaveFlags(ints, n, 2); }
int AllHaveFlag4(const int* ints, int n) { return AllHaveFlags(ints, n, 4); }
int AllHaveFlag4000(const int* ints, int n) { return AllHaveFlags(ints, n, 0x4000); }

int CountNonNegative(const int* ints, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += ints[i] >= 0 ? 1 : 0;
  return count;
}

int SumInts(const int* ints, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += ints[i];
  return sum;
}

int CopyMeldUnits(std::vector<int>& dst, const std::vector<int>& src) {
  dst.clear();
  const size_t whole = src.size() / 7 * 7;
  dst.insert(dst.end(), src.begin(), src.begin() + static_cast<std::ptrdiff_t>(whole));
  return static_cast<int>(dst.size());
}

int AllDistinct(const int* ids, int n) {
  for (int i = 0; i < n; ++i) {
    // -1 marks an empty place and may repeat; other negative ids are compared like normal ones.
    if (ids[i] == -1) continue;
    for (int k = i + 1; k < n; ++k) {
      if (ids[k] == ids[i]) return 0;
    }
  }
  return 1;
}

int ContainsValue(const int* ids, int n, int id) {
  if (id < 0) return 0;
  for (int i = 0; i < n; ++i) {
    if (ids[i] == id) return 1;
  }
  return 0;
}

int ContainsAll(const int* ids, int n, const int* wanted, int m) {
  for (int i = 0; i < m; ++i) {
    if (wanted[i] >= 0 && !ContainsValue(ids, n, wanted[i])) return 0;
  }
  return 1;
}

int SameValueSet(const int* a, int n, const int* b, int m) {
  // Only the length and the distinct values must agree: {1, 1, 2} matches {1, 2, 2}.
  return n == m && ContainsAll(a, n, b, m) && ContainsAll(b, m, a, n) ? 1 : 0;
}
