/*
 * Moves table records between their structs and little-endian byte buffers at fixed offsets. The
 * word and text helpers check bounds, and the record functions build on them: writers of results
 * and rows zero the record before placing fields, while request parsers check the length, read the
 * common head, then read their own fields. A mahjong result writes the frame part first and
 * appends its own words after it.
 */
#include "rules/table_records.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/bytes.h"

// The offsets below are literal numbers tied to these sizes, so a size change must stop the build
// until the offsets are revised.
static_assert(TableHeader::kSize == 244);
static_assert(GameResult::kFrameSize == 432);
static_assert(MahjongResult::kMahjongSize == 688);
static_assert(ResultRowHeader::kSize == 36);
static_assert(ResultRow::kSize == 116);

void PutRecordWord(std::span<uint8_t> record, size_t offset, int32_t value) {
  // The offset is compared first because size() - offset is unsigned and would wrap to a huge
  // number for an offset past the end.
  if (offset > record.size() || record.size() - offset < 4) return;
  platform::PutLeI32(record.data() + offset, value);
}

int32_t GetRecordWord(std::span<const uint8_t> record, size_t offset) {
  // The 0 for a short record looks the same as a stored 0, which is why the parsers test the body
  // size before reading.
  if (offset > record.size() || record.size() - offset < 4) return 0;
  return platform::GetLeI32(record.data() + offset);
}

void PutRecordText(std::span<uint8_t> record, size_t offset, size_t size, const char* text) {
  // A size of 0 has to leave here, since size - 1 below would wrap.
  if (size == 0 || offset > record.size() || record.size() - offset < size) return;
  // Clearing the whole field first removes old bytes and supplies the terminator. A null text
  // therefore leaves an empty field.
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), size, uint8_t{0});
  if (!text) return;
  const size_t n = strnlen(text, size - 1);
  std::memcpy(record.data() + offset, text, n);
}

int32_t ClampToInt32(int64_t value) {
  // The clamp comes before the cast: 3000000000 becomes 2147483647 instead of turning negative.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

TableHeader TableHeader::FromBytes(std::span<const uint8_t> source) {
  TableHeader h;
  std::copy_n(source.begin(), std::min(source.size(), kSize), h.bytes.begin());
  return h;
}

namespace {

template <size_t N>
void PutWords(std::span<uint8_t> out, size_t offset, const std::array<int32_t, N>& words) {
  for (size_t i = 0; i < N; ++i) PutRecordWord(out, offset + 4 * i, words[i]);
}

}  // namespace

bool GameResult::WriteTo(std::span<uint8_t> out) const {
  if (out.size() < kFrameSize) return false;
  // Bytes no field covers, such as 424 to 431, go out as zeros instead of whatever the buffer
  // held.
  std::fill_n(out.begin(), kFrameSize, uint8_t{0});
  PutRecordWord(out, 0, boutMode);
  PutRecordWord(out, 4, resultFlags);
  PutRecordWord(out, 8, chairCount);
  PutRecordWord(out, 12, boutNumber);
  PutRecordWord(out, 16, banker);
  PutWords(out, 20, teams);
  PutRecordWord(out, 52, bankerWon);
  PutWords(out, 56, points);
  PutRecordWord(out, 88, baseScore);
  PutRecordWord(out, 92, baseSilver);
  PutWords(out, 96, scoreBefore);
  PutWords(out, 128, silverBefore);
  PutWords(out, 160, scoreChange);
  PutWords(out, 192, silverChange);
  PutWords(out, 224, fee);
  PutWords(out, 256, levelAfter);
  for (size_t c = 0; c < levelNames.size(); ++c) {
    // A name may fill all 16 characters with no terminator, so it is copied into 17 zeroed bytes
    // first. PutRecordText then keeps at most 15 characters. Chair 3 lands at 288 + 3 * 16 = 336.
    std::array<char, kLevelNameSize + 1> z{};
    std::copy(levelNames[c].begin(), levelNames[c].end(), z.begin());
    PutRecordText(out, 288 + c * kLevelNameSize, kLevelNameSize, z.data());
  }
  PutRecordWord(out, 416, baseDeposit);
  PutRecordWord(out, 420, absentMask);
  return true;
}

bool MahjongResult::WriteTo(std::span<uint8_t> out) const {
  // The full size is tested before the frame is written, so a short buffer stays untouched. Naming
  // GameResult here calls the frame version directly; a virtual call would come back to this
  // function.
  if (out.size() < kMahjongSize || !GameResult::WriteTo(out)) return false;
  // The frame writer clears only its own 432 bytes. The gaps at 432, 560 to 579 and 584 to 687
  // rely on this fill.
  std::fill(out.begin() + kFrameSize, out.begin() + kMahjongSize, uint8_t{0});
  PutWords(out, 436, kongsOnThrow);
  PutWords(out, 452, concealedKongs);
  PutWords(out, 468, addedKongs);
  PutWords(out, 484, flowers);
  PutWords(out, 500, huScore);
  PutWords(out, 516, winnerFlag);
  PutRecordWord(out, 532, losingChair);
  PutRecordWord(out, 536, winnerChair);
  PutRecordWord(out, 540, winningTile);
  PutRecordWord(out, 544, bankerStreak);
  PutRecordWord(out, 548, nextBanker);
  PutRecordWord(out, 552, paysAllUserId);
  PutRecordWord(out, 556, winnerCount);
  PutRecordWord(out, 580, chairCountCopy);
  return true;
}

void ResultRowHeader::WriteTo(std::span<uint8_t> out) const {
  // A short buffer is skipped with no report, so the caller must provide kSize bytes. The words at
  // 12, 20, 28 and 32 stay zero.
  if (out.size() < kSize) return;
  std::fill_n(out.begin(), kSize, uint8_t{0});
  PutRecordWord(out, 0, rowCount);
  PutRecordWord(out, 4, tableNumber);
  PutRecordWord(out, 8, value);
  PutRecordWord(out, 16, flags);
  PutRecordWord(out, 24, static_cast<int32_t>(tableStartTime));
}

void ResultRow::WriteTo(std::span<uint8_t> out) const {
  if (out.size() < kSize) return;
  std::fill_n(out.begin(), kSize, uint8_t{0});
  // The order here is the byte layout: entry i goes to byte 4 * i, so word44 at index 11 lands on
  // 44. The 19 words end at byte 75, just before the name; inserting one would run into it.
  const int32_t words[] = {userId,     tableNumber, stake,        chair,       value,        baseScore, baseSilver,
                           scoreBefore, silverBefore, playMinutes, playSeconds, word44,       word48,    won,
                           lost,        drawn,        scoreChange, silverChange, levelAfter};
  for (size_t i = 0; i < std::size(words); ++i) PutRecordWord(out, 4 * i, words[i]);
  std::array<char, 17> z{};
  std::copy(levelName.begin(), levelName.end(), z.begin());
  PutRecordText(out, 76, 16, z.data());
  PutRecordWord(out, 92, fee);
}

void MeldUnit::WriteTo(std::span<uint8_t> out) const {
  // The seven words fill all 28 bytes, so no clearing is needed first.
  if (out.size() < kSize) return;
  for (size_t i = 0; i < 4; ++i) PutRecordWord(out, 4 * i, ids[i]);
  PutRecordWord(out, 16, source);
  PutRecordWord(out, 20, reserved[0]);
  PutRecordWord(out, 24, reserved[1]);
}

void RequestHead::ReadHead(std::span<const uint8_t> body) {
  userId = GetRecordWord(body, 0);
  roomId = GetRecordWord(body, 4);
  tableNumber = GetRecordWord(body, 8);
  chair = GetRecordWord(body, 12);
}

void RequestHead::WriteHead(std::span<uint8_t> body) const {
  PutRecordWord(body, 0, userId);
  PutRecordWord(body, 4, roomId);
  PutRecordWord(body, 8, tableNumber);
  PutRecordWord(body, 12, chair);
}

// A refused body leaves out unchanged, because every check comes before the first assignment.
bool ThrowRequest::Parse(std::span<const uint8_t> body, ThrowRequest& out) {
  if (body.size() < kMinSize) return false;
  const int32_t count = GetRecordWord(body, 100);
  // The ids the body holds; a count naming more than it holds is refused.
  const size_t held = std::min<size_t>((body.size() - 104) / 4, kMaxIds);
  // The sign is tested first; cast to size_t, a negative count would become a huge value.
  if (count < 0 || static_cast<size_t>(count) > held) return false;
  out.ReadHead(body);
  out.autoFlag = GetRecordWord(body, 80);
  out.count = count;
  out.ids.fill(-1);
  // Reads every id held, not just the first count of them, so entries past count may be other than
  // -1. Readers should stop at count.
  for (size_t i = 0; i < held; ++i) out.ids[i] = GetRecordWord(body, 104 + 4 * i);
  return true;
}

bool ThrowRequest::WriteTo(std::span<uint8_t> body) const {
  // Writing needs room for all 64 ids, 360 bytes, although Parse accepts as few as 108.
  if (body.size() < kSize) return false;
  WriteHead(body);
  PutRecordWord(body, 80, autoFlag);
  PutRecordWord(body, 100, count);
  for (size_t i = 0; i < kMaxIds; ++i) PutRecordWord(body, 104 + 4 * i, ids[i]);
  return true;
}

bool ClaimRequest::Parse(std::span<const uint8_t> body, ClaimRequest& out) {
  // Longer bodies are accepted and their extra bytes ignored.
  if (body.size() < kSize) return false;
  out.ReadHead(body);
  out.source = GetRecordWord(body, 16);
  out.tile = GetRecordWord(body, 20);
  for (size_t i = 0; i < 3; ++i) out.ids[i] = GetRecordWord(body, 24 + 4 * i);
  out.kind = GetRecordWord(body, 36);
  return true;
}

bool HuRequest::Parse(std::span<const uint8_t> body, HuRequest& out) {
  if (body.size() < kSize) return false;
  out.ReadHead(body);
  out.source = GetRecordWord(body, 16);
  out.tile = GetRecordWord(body, 20);
  out.huKind = GetRecordWord(body, 24);
  out.robKind = GetRecordWord(body, 28);
  return true;
}

bool FlowerRequest::Parse(std::span<const uint8_t> body, FlowerRequest& out) {
  if (body.size() < kSize) return false;
  out.ReadHead(body);
  out.tile = GetRecordWord(body, 20);
  return true;
}

bool BidRequest::Parse(std::span<const uint8_t> body, BidRequest& out) {
  if (body.size() < kSize) return false;
  out.ReadHead(body);
  // Kept as the raw word, not reduced to 0 or 1.
  out.pass = GetRecordWord(body, 16);
  out.value = GetRecordWord(body, 20);
  return true;
}
