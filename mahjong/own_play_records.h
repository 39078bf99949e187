// The own seat's moves that come back as replies to its requests (a draw,
// a kong's replacement tile, an own meld, an own throw, an own flower laid
// out with its replacement) and not
// as notifications. A recording keeps them as records of these ids of ours,
// in fixed little-endian layouts, so a replay shows the own hand as it was;
// the dispatcher takes them only while a replay plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "mahjong/claim_flow.h"
#include "mahjong/play_requests.h"

namespace own_play {

enum RecordId : int32_t {
  kOwnDraw = 229901,         // DrawReply: tile, wall index, options
  kOwnReplacement = 229902,  // the same, shown after the replacement delay
  kOwnMeld = 229903,         // the meld kind, then the 16 words of the meld copy
  kOwnThrow = 229904,        // the tile
  kOwnFlower = 229905,       // the flower, then the replacement's DrawReply
};
inline constexpr size_t kDrawBytes = 12, kMeldBytes = 4 + 16 * 4, kThrowBytes = 4, kFlowerBytes = 4 + kDrawBytes;

bool IsOwnPlayRecord(int32_t id);
// The shortest record of an id (0 for another id).
size_t MinimumLength(int32_t id);

std::vector<uint8_t> DrawRecord(const play::DrawReply& draw);
std::vector<uint8_t> MeldRecord(MeldPlace kind, const play::MeldCopy& body);
std::vector<uint8_t> ThrowRecord(int32_t tile);
std::vector<uint8_t> FlowerRecord(int32_t flower, const play::DrawReply& replacement);

play::DrawReply ReadDraw(const uint8_t* r);
// Empty for a kind that is no meld placement.
std::optional<MeldPlace> ReadMeldKind(const uint8_t* r);
play::MeldCopy ReadMeldBody(const uint8_t* r);
int32_t ReadThrowTile(const uint8_t* r);
int32_t ReadFlowerTile(const uint8_t* r);
play::DrawReply ReadFlowerReplacement(const uint8_t* r);

}  // namespace own_play
