// This game's part of the play records: the bout result with every hand, the
// winner's fan table and fan names, and one hu record per chair; the sizes
// of the start and table records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/hu_result.h"
#include "rules/table_records.h"
#include "rules/zorp_fan.h"

inline constexpr size_t kZorpStartDataSize = 948;
inline constexpr size_t kZorpTableDataSize = 6072;

// A chair's hu record in the result (88 bytes).
struct PlayerHuRecord {
  static constexpr size_t kSize = 88;
  int32_t chair = 0;
  int32_t flags = 0;  // word 0 of the chair's hu record
  int32_t waits = 0;  // word 1
  std::array<int32_t, FAN_CLASS_COUNT> classTotals{};  // words 4..16
  void WriteTo(std::span<uint8_t> out) const;
  static PlayerHuRecord From(int chair, const HuResult& hu);
};
static_assert(12 + 4 * FAN_CLASS_COUNT + 24 == PlayerHuRecord::kSize);

// The bout result of this game: 2676 bytes plus 88 per chair.
struct ZorpResult : MahjongResult {
  static constexpr size_t kGameSize = 2676;
  static constexpr size_t kFanNamesSize = 1024;
  static constexpr int kHandIds = 32;

  size_t ByteSize() const override;
  bool WriteTo(std::span<uint8_t> out) const override;

  std::array<int32_t, kMahjongChairs> tilesHeld{};
  std::array<std::array<int32_t, kHandIds>, kMahjongChairs> hands{};
  std::array<char, kFanNamesSize> fanNames{};
  FanTable winnerFans{};
  int32_t reservedWord = 0;
  std::array<PlayerHuRecord, kMahjongChairs> huRecords{};
};
static_assert(ZorpResult::kGameSize == 688 + 16 + 512 + 1024 + 400 + 4 + 32);
