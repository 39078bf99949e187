// Rules kit, first half: claim tests (peng, chi, kongs, flowers), joker pools
// and the tail-draw position. Free functions on id lists and count arrays; the
// kit knows nothing of tables or chairs.
#pragma once

#include "rules/tile.h"

// Bits of a claim answer.
enum ClaimOptions : int {
  CLAIM_PENG = 1,
  CLAIM_KONG = 2,
  CLAIM_CHI = 4,
  CLAIM_HU = 8,
  CLAIM_FLOWER = 16,
};

// Claim tests. Each list form fills its output of n ids with -1 first, so
// out holds at least n ints.
int CanPengCounts(const TileCounts& counts, int id, int j1, int j2, int options);
int CanPeng(const int* ids, int n, int id, int j1, int j2, int options, int* out);
int CanMnGangCounts(const TileCounts& counts, int id, int j1, int j2, int options);
int CanMnGang(const int* ids, int n, int id, int j1, int j2, int options, int* out);
int CanChiCounts(const TileCounts& counts, int id, int j1, int j2, int options);
int CanChi(const int* ids, int n, int id, int j1, int j2, int options, int* out);
int CanAnGangCounts(const TileCounts& counts, int ignored, int j1, int j2, int options, int& value);
int CanAnGang(const int* ids, int n, int id, int j1, int j2, int options, int* out);
int CanAnGangAny(const int* ids, int n, int j1, int j2, int options, int* out);
int CanHuaCounts(const TileCounts& counts, int id, int j1, int j2, int options);

// Joker pools.
// Adds the tile (when it is a tile) to counts and moves the jokers into the
// two pools; returns pool 1.
int ExtractJokers(TileCounts& counts, int id, int j1, int j2, int& winValue, int options, int keep,
                  int& pool2);
// Saves both pools, then takes n jokers one at a time (the smaller non-empty
// pool, the first on a tie); returns how many it took.
int TakeJoker(int& saved1, int& saved2, int& pool1, int& pool2, int n);
// Takes one joker; returns its joker's value, 0 when both pools are empty.
int PickJoker(int& pool1, int& pool2, int value1, int value2);
int SetTwoValues(int a, int b, int& out1, int& out2);  // returns 1
int AddJokerCounts(int a, int b);                      // 0 when either is negative
int IsOneOf(int a, int b, int c);

// Wall index of the next replacement draw from the tail. tailCount is the
// number of tail draws so far and advances; skipped is set to 1 when the
// joker indicator's position was stepped over.
int GetTailDrawIndex(int wallStart, int indicatorIndex, int wallSize, int& tailCount, int& skipped);
