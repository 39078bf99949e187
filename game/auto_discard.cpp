/*
 * Picks a tile to throw by trying each one. ChooseAutoDiscard calls EvaluateHand once per filled
 * hand slot with that slot left out, then takes the highest result, with fallbacks for when it
 * lands on a slot that can't be thrown. The functions keep no state between calls: weights, ids
 * and counts all come in as arguments.
 */
#include "game/auto_discard.h"

#include "platform/ini.h"
#include "rules/tile.h"

namespace {

int ValueOf(int id, int options) {
  if (id < 0) return 0;
  // Zero stands for no usable tile, so a nonzero result can index the value and suit arrays
  // directly.
  const int v = GetTileValue(id, options);
  return v > 0 && v < kAutoValues ? v : 0;
}

}  // namespace

AIWeights LoadAIWeights(const std::string& iniPath) {
  AIWeights w;
  w.shape = platform::IniReadInt(iniPath, "AI", "weight_shape", w.shape);
  w.shun = platform::IniReadInt(iniPath, "AI", "weight_Shun", w.shun);
  w.jiang = platform::IniReadInt(iniPath, "AI", "weight_Jiang", w.jiang);
  w.pnpn = platform::IniReadInt(iniPath, "AI", "weight_PnPn", w.pnpn);
  w.use = platform::IniReadInt(iniPath, "AI", "weight_use", w.use);
  return w;
}

int EvaluateHand(const AIWeights& w, const AutoIds& ids, const AutoRemaining& remaining,
                 const AutoMeldSuits& meldSuits, int skip, int options) {
  int meldSuit = -1, meldSuitCount = 0;
  for (int s = 0; s < kAutoSuits; ++s) {
    if (meldSuits[s]) {
      meldSuit = s;
      ++meldSuitCount;
    }
  }
  std::array<int, kAutoValues> cnt{};
  std::array<int, kAutoSuits> handSuits{};
  std::array<int, kAutoSlots> bonus{};
  std::array<int, kAutoSlots> values{};
  for (int i = 0; i < kAutoHandSlots; ++i) {
    if (i == skip) continue;
    values[i] = ValueOf(ids[i], options);
    if (!values[i]) continue;
    ++cnt[values[i]];
    ++handSuits[values[i] / 10];
  }
  // A hand still in one suit (or in the suit of its only melds) leans to it.
  for (int i = 0; i < kAutoHandSlots; ++i) {
    if (i == skip || !values[i]) continue;
    const int suit = values[i] / 10;
    // The bonus grows with the square of the suit's size: at weight 1, nine tiles of one suit give
    // 81, while a split of five and four gives 41.
    if (meldSuitCount == 0 || (meldSuitCount == 1 && suit == meldSuit)) bonus[i] += handSuits[suit] * w.shape;
  }
  int pairs = 0, livePairs = 0;
  for (int v = 0; v < kAutoValues; ++v) {
    if (cnt[v] != 2) continue;
    ++pairs;
    if (remaining[v] > 0) ++livePairs;
  }
  int score = 0;
  // One pair earns plain jiang and each further live pair earns jiang + use. With the default
  // weights, two live pairs give 100 + 105 = 205, and two dead ones give 100.
  if (pairs > 0) score = w.jiang + (livePairs == pairs ? livePairs - 1 : livePairs) * (w.jiang + w.use);
  for (int v = 0; v < kAutoValues; ++v) {
    if (cnt[v] != 3) continue;
    // Triplets leave the counts so that the run loops can't use their tiles again. Pairs stay in
    // and may also count towards runs.
    cnt[v] = 0;
    score += w.pnpn + (remaining[v] != 0 ? w.use : 0);
  }
  // The start limit of 30 keeps values above 32 out of runs.
  for (int v = 0; v + 2 < kAutoValues && v <= 30; ++v) {
    while (cnt[v] > 0 && cnt[v + 1] > 0 && cnt[v + 2] > 0) {
      --cnt[v], --cnt[v + 1], --cnt[v + 2];
      score += 2 * w.shun;
    }
  }
  for (int v = 0; v + 2 < kAutoValues && v <= 30; ++v) {
    // Works on what the full runs left over: 4 and 5 score once if a 6 remains.
    while (cnt[v] > 0 && cnt[v + 1] > 0 && remaining[v + 2] > 0) {
      --cnt[v], --cnt[v + 1];
      score += w.shun;
    }
  }
  for (int i = 0; i < kAutoSlots; ++i)
    if (i != skip) score += bonus[i];
  return score;
}

int FindMaxIndex(const int* values, int start, int end) {
  int best = start;
  for (int i = start + 1; i < end; ++i)
    if (values[i] > values[best]) best = i;
  return best;
}

int ChooseAutoDiscard(const AIWeights& w, const AutoIds& ids, const std::array<bool, kAutoSlots>& held,
                      const AutoRemaining& remaining, const AutoMeldSuits& meldSuits, int options,
                      std::array<int, kAutoSlots>* scoresOut) {
  std::array<int, kAutoSlots> scores{};
  // Slots that aren't scored keep 0, so they beat real tiles whose scores are negative.
  for (int i = 0; i < kAutoHandSlots; ++i)
    if (ids[i] != -1) scores[i] = EvaluateHand(w, ids, remaining, meldSuits, i, options);
  if (scoresOut) *scoresOut = scores;
  const int best = FindMaxIndex(scores.data(), 0, kAutoSlots);
  if (held[best]) return best;
  // Every real score is below zero: the maximum landed on an empty slot,
  // which would throw nothing and stall the table. Take the best real tile.
  int real = -1;
  for (int i = 0; i < kAutoHandSlots; ++i)
    if (ids[i] != -1 && held[i] && (real < 0 || scores[i] > scores[real])) real = i;
  if (real >= 0) return real;
  // Reached when the held tiles have no scored id, such as jokers.
  for (int i = 0; i < kAutoSlots; ++i)
    if (held[i]) return i;
  return -1;
}

std::string FormatChineseNumber(int n) {
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  if (n < 0 || n > 20) return {};
  if (n <= 10) return kDigits[n];
  // Handled apart because the rule for 11 to 19, ten followed by a digit, would write ten twice.
  if (n == 20) return std::string(kDigits[2]) + kDigits[10];
  return std::string(kDigits[10]) + kDigits[n - 10];
}
