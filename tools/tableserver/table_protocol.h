// The ids and record layouts the table server speaks: frame requests,
// notifications and results beside the play protocol's ids (rules/play_ids.h).
// Every record is little-endian int32 words; a play request body begins with
// user id, room id, table number and chair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/play_ids.h"

namespace tableserver {

// The server speaks the client's play protocol: its requests, notifications,
// answers and game-message ids are the one table both sides include.
using namespace play;

using Bytes = std::vector<uint8_t>;

// Frame requests.
inline constexpr int32_t kReqEnterGame = 200110;
inline constexpr int32_t kReqCheckVersion = 201001;
inline constexpr int32_t kReqNetStats = 201020;
inline constexpr int32_t kReqLeaveTable = 201120;
inline constexpr int32_t kReqLeave = 201125;
inline constexpr int32_t kReqGameRunning = 201130;
inline constexpr int32_t kReqGameState = 201140;
inline constexpr int32_t kReqStart = 201160;
inline constexpr int32_t kReqReady = 201165;
inline constexpr int32_t kReqReadyEx = 201302;

// Frame notifications; the play ids come from the play table.
inline constexpr int32_t kNtfPlayerLeave = 211010;
inline constexpr size_t kLeaveNoticeSize = 36;
inline constexpr int32_t kNtfPlayerEnter = 211011;
inline constexpr int32_t kNtfLookerLeave = 211020;  // 0 the onlooker's user id
inline constexpr int32_t kNtfStart = 211040;
inline constexpr int32_t kNtfResult = 211080;

// Result codes.
inline constexpr int32_t kResultOk = kAnswerDone;
inline constexpr int32_t kResultRefused = kAnswerRefused;
inline constexpr int32_t kResultUnsupported = 10000;
inline constexpr int32_t kResultPending = kAnswerPending;
inline constexpr int32_t kResultInvalidDraw = kAnswerNoTile;
inline constexpr int32_t kResultTableIdle = 210200;
inline constexpr int32_t kResultTableRunning = 210210;
inline constexpr int32_t kResultTableRestored = 210220;
inline constexpr int32_t kResultBoutRuns = 210030;
inline constexpr int32_t kResultNoSeat = 210020;

// Claim option bits; the server adds the pass bit to every offer.
inline constexpr int32_t kOptionPass = 32;

// A hidden tile on the wire.
inline constexpr int32_t kHiddenTile = 200;

// Record sizes.
inline constexpr size_t kThrownSize = 88;        // 4 thrower, 24 + 4 x chair options, 84 tile
inline constexpr size_t kDrawnSize = 16;         // 0 chair, 4 tile, 8 wall index
inline constexpr size_t kDrawReplySize = 32;     // 4 tile, 8 wall index, 12 own options
inline constexpr size_t kGangClaimReplySize = 48;
inline constexpr size_t kMeldSize = 64;          // the execute body as sent
inline constexpr size_t kGangDoneSize = 48;      // the body, 40 wall index, 44 tile
inline constexpr size_t kGangClaimedSize = 48;   // 0 chair, 4 source, 8 tile, 12 kind, 16 + 4 x chair options
inline constexpr size_t kFlowerSize = 28;        // 12 chair, 16 flower, 20 wall index, 24 tile
inline constexpr size_t kReadySize = 16;         // table body, 12 chair
inline constexpr size_t kVersionReplySize = 28;  // 0 major, 4 minor
inline constexpr size_t kGameMessageHead = 20;
inline constexpr size_t kLoginBlockSize = 108;
inline constexpr size_t kEnterChairStatus = 20;  // the enter record's eight chair status words
inline constexpr size_t kTableChairStatus = 6024;  // the table record's eight chair status words
inline constexpr size_t kTableHeaderSize = 244;
inline constexpr size_t kServerPlayerSize = 288;
inline constexpr size_t kPlayerBlockSize = 136;
// An onlooker's records: the ask (table body of the asker), the answer
// (table body of the player, 16 onlooker, 20 allow) and the hand shown
// (0 player, 4 chair, 8 count, 12 the tiles).
inline constexpr size_t kLookOnFlag = 56;        // in the LoginBlock
inline constexpr size_t kAskSeeCardsSize = 16;
inline constexpr size_t kPermissionSize = 24;
inline constexpr size_t kShownCardsSize = 12 + 4 * 32;

inline int32_t Word(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<int32_t>(uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) |
                              (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24));
}
inline void Put(Bytes& b, size_t at, int32_t v) {
  if (at + 4 > b.size()) b.resize(at + 4);
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace tableserver
