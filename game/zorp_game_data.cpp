/*
 * Keeps the game's records as raw byte buffers and reads little-endian fields out of them on
 * demand. A hand start fills parts of the table record, a full table record replaces it whole, and
 * a result goes to buffers of its own. Own tiles and hand counts therefore come from the table
 * record, while the chairs' tiles and the winners come from the last result.
 */
#include "game/zorp_game_data.h"

#include <cstring>

#include "mahjong/state_bytes.h"
#include "platform/bytes.h"
#include "session/format_text.h"

namespace {

// Pieces of the hand-start record copied into the table record.
struct StartCopy {
  // Byte offset in the hand start, byte count, and byte offset in the table record.
  size_t from, bytes, to;
};
constexpr StartCopy kStartCopies[] = {
    {0, kStartHeadBytes, 0},                    // the start head
    {196, 16, kTableHandCounts},                // hand tile counts of the four chairs
    {212, 128, kTableOwnTiles},                 // the own 32 tile ids
    {340, 576, kTableFlowers},                  // flowers of the four chairs, 4 x 36
    {916, 16, kTableFlowerCounts},              // their counts
};

// Copies all 32 ids but counts only those before the first -1: 5, 9, -1, 7 gives 2, with the 7
// still in out[3]. Without a -1 the count is 32.
int CopyTiles(const uint8_t* from, int32_t out[32]) {
  int count = 32;
  for (int i = 0; i < 32; ++i) {
    out[i] = platform::GetLeI32(from + 4 * i);
    if (out[i] == -1 && count == 32) count = i;
  }
  return count;
}

bool ValidChair(int chair) { return chair >= 0 && chair < 4; }

}  // namespace

CZorpGameData::CZorpGameData() = default;

bool CZorpGameData::IsPlayerReady(int chair) {
  if (chair < 0 || chair >= 8) return false;
  return (platform::GetLeI32(tableInfo.data() + kEnterChairStatus + 4 * static_cast<size_t>(chair)) & kChairReadyBit) != 0;
}

int CZorpGameData::ClearTableRecord() {
  tableRecord.fill(0);
  return 0;
}

void CZorpGameData::SetPlayerReady(const uint8_t* record, size_t length) {
  if (!record || length < 16) return;
  const int32_t chair = platform::GetLeI32(record + 12);
  if (chair < 0 || chair >= 8) return;
  uint8_t* word = tableInfo.data() + kEnterChairStatus + 4 * static_cast<size_t>(chair);
  // Only the ready bit is set, so the other status bits of the word survive: 0x1 becomes 0x3.
  platform::PutLeI32(word, platform::GetLeI32(word) | kChairReadyBit);
}

int CZorpGameData::ResetReadyFlags() {
  for (size_t chair = 0; chair < 8; ++chair) {
    uint8_t* word = tableInfo.data() + kEnterChairStatus + 4 * chair;
    platform::PutLeI32(word, platform::GetLeI32(word) & ~kChairReadyBit);
  }
  return 0;
}

bool CZorpGameData::SetTableInfo(const uint8_t* record, size_t length) {
  if (!record || length < kHandStartBytes) return false;
  // Comes after the length check, so a short record leaves the ready flags alone. The copies below
  // go into the table record, whose bytes outside the listed ranges keep their values.
  ResetReadyFlags();
  for (const StartCopy& c : kStartCopies) std::memcpy(tableRecord.data() + c.to, record + c.from, c.bytes);
  return true;
}

bool CZorpGameData::SetResult(const uint8_t* record, size_t length) {
  if (!record || length < kResultRecordBytes) return false;
  SetTableStatus(0);
  std::memcpy(resultRecord.data(), record, kResultRecordBytes);
  // The player parts that follow: as many as the record names, at most four,
  // and only those the record really holds.
  int32_t n = platform::GetLeI32(record + kResultPlayerCount);
  n = n < 0 ? 0 : n > 4 ? 4 : n;
  // The length check above keeps this subtraction from wrapping, and the division drops a part
  // that is cut off. If the record names 3 players but holds two and a half parts, n becomes 2 and
  // the later entries stay as they were.
  const size_t held = (length - kResultRecordBytes) / kPlayerHuRecordBytes;
  if (static_cast<size_t>(n) > held) n = static_cast<int32_t>(held);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    std::memcpy(playerResults[i].data(), record + kResultRecordBytes + kPlayerHuRecordBytes * i, kPlayerHuRecordBytes);
  }
  return true;
}

bool CZorpGameData::StoreTableRecord(const uint8_t* record, size_t length) {
  if (!record || length < kTableRecordBytes) return false;
  std::memcpy(tableRecord.data(), record, kTableRecordBytes);
  return true;
}

int CZorpGameData::GetOwnTiles(int32_t out[32]) { return CopyTiles(tableRecord.data() + kTableOwnTiles, out); }

int CZorpGameData::GetChairTiles(int chair, int32_t out[32]) {
  if (!ValidChair(chair)) {
    for (int i = 0; i < 32; ++i) out[i] = -1;
    return 0;
  }
  // Each chair's hand takes 128 bytes, 32 ids of 4 bytes, so chair 2 starts 256 bytes into the
  // hands.
  return CopyTiles(resultRecord.data() + kResultHands + 128 * static_cast<size_t>(chair), out);
}

int32_t CZorpGameData::GetChairValue(int chair) {
  if (!ValidChair(chair)) return 0;
  return platform::GetLeI32(tableRecord.data() + kTableHandCounts + 4 * static_cast<size_t>(chair));
}

std::string CZorpGameData::FormatBankerLine() {
  return FormatBankerText("【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 两\r\n",
                          "【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 分\r\n");
}

std::string CZorpGameData::FormatRoundResult() {
  if (IsDrawGame()) return FormatText("【第%d局】流局！<>\r\n", GetRoundNo());
  std::string names;
  for (int chair = 0; chair < 4; ++chair) {
    // A value above zero marks a winner; several winners are joined with commas in chair order.
    if (platform::GetLeI32(resultRecord.data() + kResultWinValues + 4 * static_cast<size_t>(chair)) > 0) {
      if (!names.empty()) names += ",";
      names += PlayerName(chair);
    }
  }
  return FormatText("【第%d局】胡：<c=255>%s <>\r\n", GetRoundNo(), names.c_str());
}

// ---- replay checkpoints ----------------------------------------------------------------

namespace {
constexpr uint32_t kDataMark = 0x41544144;  // "DATA"
}  // namespace

void CZorpGameData::SaveState(std::vector<uint8_t>* out) const {
  // RestoreState must read these fields in the same order, and a change here changes the length it
  // accepts.
  state_bytes::Put(out, kDataMark, tableInfo, tableRecord, resultRecord, playerResults, exitRequestCount,
                   exitRequestTick);
}

bool CZorpGameData::RestoreState(const uint8_t* in, size_t length) {
  std::vector<uint8_t> probe;
  // Saving the current state is only a way to learn the exact length expected. Length and mark are
  // both checked before a member is written, so a mismatch changes nothing.
  SaveState(&probe);
  state_bytes::Reader r(in, length);
  uint32_t mark = 0;
  if (length != probe.size() || !r.Get(mark) || mark != kDataMark) return false;
  return r.Get(tableInfo, tableRecord, resultRecord, playerResults, exitRequestCount, exitRequestTick);
}
