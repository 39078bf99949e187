// What this program and the game hall say to each other: the copy-data ids and
// posted messages, the records both sides lay out byte for byte, and the
// hall-link cipher over the enciphered payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/qmt_key.h"
#include "session/game_records.h"

// Copy-data ids.
enum HallCopyDataId : uint32_t {
  HALL_DATA_START = 1,
  HALL_DATA_EXIT = 2,
  HALL_DATA_USER_ENTER = 4,
  HALL_DATA_EXIT_IN_GAME = 5,
  HALL_DATA_LEAVE_TABLE = 6,
  HALL_DATA_SHOW_USER = 7,
  HALL_DATA_OPEN_URL = 11,
  HALL_DATA_IGNORED = 13,
  HALL_DATA_SIGN_REPLY = 14,
};

// Messages posted to the hall window.
enum HallMessage : uint32_t {
  HALL_MSG_GAME_READY = 0x9105,
  HALL_MSG_SERVER_NOTICE = 0x9107,
  HALL_MSG_SHOW_USER_CARD = 0x9108,
  HALL_MSG_GET_SIGN = 0x910C,
  HALL_MSG_MATCH_READY = 0x9118,
};

// The message id a copy-data frame carries.
inline constexpr uint32_t WM_COPYDATA = 0x4A;

// The exit notice, plain: 47 words.
struct HallExitNotice : WireBlock<188> {
  static constexpr size_t kWindow = 0, kUserId = 4, kTable = 8, kChair = 12, kRequiredMajor = 16,
                          kLookOn = 20, kDisconnectedInGame = 24, kGameId = 28, kRequiredMinor = 32;
};
static_assert(sizeof(HallExitNotice) == 188);

// The page the hall opens for us.
struct HallUrlRecord : WireBlock<544> {
  static constexpr size_t kWindow = 0, kUserId = 4, kGameId = 8, kHallValue = 12, kFlag = 16,
                          kUrl = 20, kUrlSize = 256;
};
static_assert(sizeof(HallUrlRecord) == 544);

// A player who left the table.
struct HallLeaveRecord : WireBlock<16> {
  static constexpr size_t kHallWindow = 0, kUserId = 4, kTable = 8, kChair = 12;
};
static_assert(sizeof(HallLeaveRecord) == 16);

// The hall's answer to a sign request. Where the request block's address
// once stood, +268 carries the opaque token that the request was posted with.
struct HallSignReply : WireBlock<272> {
  static constexpr size_t kUserId = 0, kSign = 8, kSignSize = 256, kToken = 268;
};
static_assert(sizeof(HallSignReply) == 272);

// The bytes the cipher gives for n plain bytes: the whole blocks and one
// more, which holds the rest and zero fill. Every enciphered payload on the
// link has this length; the deciphered copy needs one block beyond it.
inline constexpr size_t HallCipherLength(size_t n) { return 16 * (n / 16 + 1); }

// The hall-link key table: [HALL] LinkKey of the game ini (hex), else the
// built-in table that the hall shares.
const QmtKeyTable& HallDefaultKey();
QmtKeyTable HallReadKey(const std::string& gameIniPath);
// The key every EncipherHallData / DecipherHallData call uses (the built-in
// one until set).
void SetHallKey(const QmtKeyTable& key);

// Enciphers n bytes into HallCipherLength(n) bytes; empty on failure.
std::vector<uint8_t> EncipherHallData(const void* input, size_t n);
// Deciphers an enciphered payload (a whole number of blocks) and returns its
// first plainLength bytes; false when the payload is not exactly
// HallCipherLength(plainLength) bytes long.
bool DecipherHallData(const void* input, size_t n, size_t plainLength, std::vector<uint8_t>& out);
// Deciphers a whole payload whose plain length the content decides; out has
// n bytes (the cipher's extra block dropped). False when n is not a whole
// number of blocks.
bool DecipherHallPayload(const void* input, size_t n, std::vector<uint8_t>& out);
