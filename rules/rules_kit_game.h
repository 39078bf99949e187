// Small game functions of the table logic: elapsed time, level and stake
// tables, name maps, flag tests and id-array helpers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

inline constexpr std::array<int, 20> LevelThresholds = {
    0, 10, 30, 60, 100, 200, 400, 640, 920, 1240, 2140, 4640, 7390, 10390, 13640, 20640, 35640,
    51640, 68640, 86640};
inline constexpr std::array<int, 20> StakeTable = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                                   50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

// 0 and both outputs 0 when startTick is 0; else whole seconds since then
// (0 when above cap) and minutes; returns 1.
int ElapsedSeconds(uint32_t startTick, int& seconds, int& minutes, int cap);

int GetLevelIndex(int value, int unit);
int CalcStakeFromLevel(const int* values, int ignored, int n, int unit);
int CalcStakeFromMinimum(const int* values, int a, int n);

// A 36-byte name record {int; 32-byte text}.
struct NameRecord {
  int32_t value = 0;
  char text[32] = {};
};
static_assert(sizeof(NameRecord) == 36);
// Copies the record's text (32 bytes, always terminated) into text; text is
// untouched when the key is absent. Returns 1 when found, else 0.
int GetNameFromMap(const std::map<int, NameRecord>& map, int key, char* text);

int AllHaveFlags(const int* ints, int n, int bits);
int AnyHasFlags(const int* ints, int n, int bits);
int AllHaveFlag2(const int* ints, int n);
int AllHaveFlag4(const int* ints, int n);
int AllHaveFlag4000(const int* ints, int n);
int CountNonNegative(const int* ints, int n);
int SumInts(const int* ints, int n);

// Empties dst, then appends every whole 7-int record of src; returns the new
// size of dst in ints.
int CopyMeldUnits(std::vector<int>& dst, const std::vector<int>& src);

int AllDistinct(const int* ids, int n);
int ContainsValue(const int* ids, int n, int id);
int ContainsAll(const int* ids, int n, const int* wanted, int m);
int SameValueSet(const int* a, int n, const int* b, int m);
