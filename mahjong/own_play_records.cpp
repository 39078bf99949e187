/*
 * Packs the own player's moves into byte records and reads them back, each field a little-endian
 * 32-bit integer at a fixed offset. Every writer has a reader that relies on the same offsets, so
 * the two must change together. The readers take a bare pointer and check no length: a caller
 * first compares the record's size with MinimumLength for its id.
 */
#include "mahjong/own_play_records.h"

#include "platform/bytes.h"

namespace own_play {

// A plain range test, so a new id has to lie between these two ends.
bool IsOwnPlayRecord(int32_t id) { return id >= kOwnDraw && id <= kOwnFlower; }

size_t MinimumLength(int32_t id) {
  switch (id) {
    case kOwnDraw:
    case kOwnReplacement: return kDrawBytes;
    case kOwnMeld: return kMeldBytes;
    case kOwnThrow: return kThrowBytes;
    case kOwnFlower: return kFlowerBytes;
    // With 0 any length would pass, so an unknown id has to be turned away by IsOwnPlayRecord.
    default: return 0;
  }
}

std::vector<uint8_t> DrawRecord(const play::DrawReply& draw) {
  std::vector<uint8_t> r(kDrawBytes);
  platform::PutLeI32(r.data(), draw.tile);
  platform::PutLeI32(r.data() + 4, draw.wallIndex);
  platform::PutLeI32(r.data() + 8, draw.options);
  return r;
}

std::vector<uint8_t> MeldRecord(MeldPlace kind, const play::MeldCopy& body) {
  std::vector<uint8_t> r(kMeldBytes);
  platform::PutLeI32(r.data(), static_cast<int32_t>(kind));
  // The kind fills the first four bytes, so body entry 2 starts at 4 + 4 * 2 = 12.
  for (size_t i = 0; i < body.size(); ++i) platform::PutLeI32(r.data() + 4 + 4 * i, body[i]);
  return r;
}

std::vector<uint8_t> ThrowRecord(int32_t tile) {
  std::vector<uint8_t> r(kThrowBytes);
  platform::PutLeI32(r.data(), tile);
  return r;
}

// A throw record with a draw record behind it, which is why ReadFlowerReplacement skips
// kThrowBytes and then reads a plain draw.
std::vector<uint8_t> FlowerRecord(int32_t flower, const play::DrawReply& replacement) {
  std::vector<uint8_t> r = ThrowRecord(flower);
  const std::vector<uint8_t> draw = DrawRecord(replacement);
  r.insert(r.end(), draw.begin(), draw.end());
  return r;
}

play::DrawReply ReadDraw(const uint8_t* r) {
  return {platform::GetLeI32(r), platform::GetLeI32(r + 4), platform::GetLeI32(r + 8)};
}

std::optional<MeldPlace> ReadMeldKind(const uint8_t* r) {
  const int32_t k = platform::GetLeI32(r);
  // Checked before the cast, so a stored number outside the known kinds yields nullopt and never
  // an invalid MeldPlace.
  if (k < static_cast<int32_t>(MeldPlace::kPeng) || k > static_cast<int32_t>(MeldPlace::kPnGang)) return std::nullopt;
  return static_cast<MeldPlace>(k);
}

play::MeldCopy ReadMeldBody(const uint8_t* r) {
  play::MeldCopy body{};
  for (size_t i = 0; i < body.size(); ++i) body[i] = platform::GetLeI32(r + 4 + 4 * i);
  return body;
}

int32_t ReadThrowTile(const uint8_t* r) { return platform::GetLeI32(r); }

int32_t ReadFlowerTile(const uint8_t* r) { return platform::GetLeI32(r); }

play::DrawReply ReadFlowerReplacement(const uint8_t* r) { return ReadDraw(r + kThrowBytes); }

}  // namespace own_play
