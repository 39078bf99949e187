/*
 * Lays the bout result out as a flat byte record at fixed offsets: the base part first, then this
 * game's block, then one hu record per seated chair, with ByteSize giving the length that WriteTo
 * demands of its buffer.
 */
#include "rules/zorp_records.h"

#include <algorithm>

void PlayerHuRecord::WriteTo(std::span<uint8_t> out) const {
  if (out.size() < kSize) return;
  // The words written below end at 12 + 4 * 13 = 64, so the last 24 of the 88 bytes stay zero from
  // this fill.
  std::fill_n(out.begin(), kSize, uint8_t{0});
  PutRecordWord(out, 0, chair);
  PutRecordWord(out, 4, flags);
  PutRecordWord(out, 8, waits);
  for (int i = 0; i < FAN_CLASS_COUNT; ++i) PutRecordWord(out, 12 + 4 * static_cast<size_t>(i), classTotals[i]);
}

PlayerHuRecord PlayerHuRecord::From(int chair, const HuResult& hu) {
  PlayerHuRecord r;
  r.chair = chair;
  r.flags = hu.flags;
  r.waits = hu.waits;
  for (int i = 0; i < FAN_CLASS_COUNT; ++i) r.classTotals[i] = hu.counters[i];
  return r;
}

size_t ZorpResult::ByteSize() const {
  // One hu record per chair of the table (at most the four this game seats).
  const int chairs = std::clamp(chairCount, 0, kMahjongChairs);
  // Four chairs give 2676 + 4 * 88 = 3028 bytes.
  return kGameSize + PlayerHuRecord::kSize * static_cast<size_t>(chairs);
}

bool ZorpResult::WriteTo(std::span<uint8_t> out) const {
  const size_t size = ByteSize();
  if (out.size() < size || !MahjongResult::WriteTo(out)) return false;
  // Starts where the base part ends, so bytes no field covers, such as 2644 to 2675, go out as
  // zeros.
  std::fill(out.begin() + kMahjongSize, out.begin() + size, uint8_t{0});
  for (int c = 0; c < kMahjongChairs; ++c) {
    PutRecordWord(out, 688 + 4 * static_cast<size_t>(c), tilesHeld[c]);
    for (int k = 0; k < kHandIds; ++k)
      PutRecordWord(out, 704 + 4 * (static_cast<size_t>(c) * kHandIds + k), hands[c][k]);
  }
  // The name list keeps its terminating zero inside the field.
  const auto end = std::find(fanNames.begin(), fanNames.end() - 1, '\0');
  std::copy(fanNames.begin(), end, out.begin() + 1216);
  for (int i = 0; i < FAN_SLOTS; ++i) PutRecordWord(out, 2240 + 4 * static_cast<size_t>(i), winnerFans[i]);
  PutRecordWord(out, 2640, reservedWord);
  const int chairs = std::clamp(chairCount, 0, kMahjongChairs);
  for (int c = 0; c < chairs; ++c)
    huRecords[c].WriteTo(out.subspan(kGameSize + PlayerHuRecord::kSize * static_cast<size_t>(c),
                                     PlayerHuRecord::kSize));
  return true;
}
