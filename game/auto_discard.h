// The game's auto-play discard: each tile of the own hand is scored by the
// value of what remains when it is thrown, with five weights read from the
// game ini's [AI] section. Fixed-size arrays only: it runs on the clock tick.
#pragma once

#include <array>
#include <string>

inline constexpr int kAutoSlots = 32;       // one tile list
inline constexpr int kAutoHandSlots = 14;   // the own hand rows that are scored
inline constexpr int kAutoValues = 49;      // tile values 0..48
inline constexpr int kAutoSuits = 5;

struct AIWeights {
  int shape = 1;    // "weight_shape"
  int shun = 50;    // "weight_Shun"
  int jiang = 100;  // "weight_Jiang"
  int pnpn = 200;   // "weight_PnPn"
  int use = 5;      // "weight_use"
};

// The [AI] section of the ini at path; missing keys or file give the defaults.
AIWeights LoadAIWeights(const std::string& iniPath);

using AutoIds = std::array<int, kAutoSlots>;
using AutoRemaining = std::array<int, kAutoValues>;
using AutoMeldSuits = std::array<int, kAutoSuits>;

// The value of the hand left when slot skip is thrown. ids: the own hand
// slots' tile ids (-1 for empty or joker slots); remaining: copies of each
// value not yet seen; meldSuits: the own melds' tiles per suit.
int EvaluateHand(const AIWeights& w, const AutoIds& ids, const AutoRemaining& remaining,
                 const AutoMeldSuits& meldSuits, int skip, int options);

// Index of the largest value in values[start, end); the first one on ties.
int FindMaxIndex(const int* values, int start, int end);

// The slot to throw. held[i] is true when slot i holds a tile that may be
// thrown (jokers included). The highest score wins, the lowest slot on ties;
// when that falls on a slot without a tile (every real score below zero),
// the best real tile is taken instead, so auto-play always throws. -1 only
// when no slot holds a tile.
int ChooseAutoDiscard(const AIWeights& w, const AutoIds& ids, const std::array<bool, kAutoSlots>& held,
                      const AutoRemaining& remaining, const AutoMeldSuits& meldSuits, int options,
                      std::array<int, kAutoSlots>* scoresOut = nullptr);

// The Chinese numeral of 0..20; empty otherwise.
std::string FormatChineseNumber(int n);
