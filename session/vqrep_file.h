// The ".vqrep" replay file: a header written as it stands, then one zlib
// stream holding the game record, the player records and the event records.
// Two forms share the shape and differ in their layouts: the normal table
// and the match. In memory the header and the uncompressed body form one
// image, so every offset below counts from the start of the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/game_records.h"

enum class VqRepForm { kNormal, kMatch };

inline constexpr char kVqRepMagic[] = "VqRep";
inline constexpr size_t kVqRepRecordHead = 12;  // time, type, payload length
// No bout or match comes near this; a header asking for more is damaged.
inline constexpr uint32_t kVqRepMaxBody = 64u << 20;

struct VqRepHeader : WireBlock<108> {
  static constexpr size_t kCodeName = 6, kCodeNameSize = 10, kGameId = 16, kMajor = 20, kMinor = 24,
                          kCount = 52, kLastTime = 56, kMarked = 60, kBodyLength = 64, kUserId = 68,
                          kChair = 72, kStartDate = 76, kStartTime = 80, kEndDate = 84, kEndTime = 88;
};
static_assert(sizeof(VqRepHeader) == 108);

// The magic runs straight into the code name: no NUL between them.
struct VqRepMatchHeader : WireBlock<172> {
  static constexpr size_t kCodeName = 5, kCodeNameSize = 11, kMajor = 16, kMinor = 20, kCount = 48,
                          kLastTime = 52, kMarked = 56, kBodyLength = 60, kUserId = 64, kChair = 68,
                          kMatchName = 72, kMatchNameSize = 64, kStartDate = 136, kStartTime = 140,
                          kEndDate = 144, kEndTime = 148, kTableInfo = 152;
};
static_assert(sizeof(VqRepMatchHeader) == 172);

struct VqRepGameRecord : WireBlock<216> {
  static constexpr size_t kRoomId = 0, kTableNo = 4, kChairCount = 8, kRoomOption = 16, kSilverRoom = 20,
                          kRoundNo = 28, kBanker = 32, kBaseScore = 56, kBaseSilver = 60, kRoomConfig = 64;
};
static_assert(sizeof(VqRepGameRecord) == 216);

struct VqRepPlayerRecord : WireBlock<192> {
  static constexpr size_t kUserId = 0, kFlags = 4, kState = 8, kChair = 12, kValue68 = 16, kValue72 = 20,
                          kValue76 = 24, kNickname = 28, kSecondName = 60, kSilver = 76, kTitleId = 80,
                          kTitleText = 84, kScore = 100, kValue112 = 104, kCounters = 108;
};
static_assert(sizeof(VqRepPlayerRecord) == 192);

struct VqRepMatchRecord : WireBlock<252> {
  static constexpr size_t kRoomId = 0, kTableInfo = 4, kTableNo = 8, kCount = 12, kInts = 16, kText1 = 44,
                          kText2 = 60, kTextSize = 16;
  static constexpr size_t kHeaderInts = 116, kHeaderText1 = 144, kHeaderText2 = 160;
  static constexpr int kIntCount = 7;
};
static_assert(sizeof(VqRepMatchRecord) == 252);

struct VqRepMatchPlayerRecord : WireBlock<180> {
  static constexpr size_t kUserId = 0, kFlags = 4, kValue8 = 8, kNickname = 20, kSecondName = 52,
                          kRankLevel = 68, kValue100 = 72, kMatchEntry = 76, kRanking = 84;
  static constexpr size_t kServerRanking = 184;
  static constexpr int kRankingCount = 8;
};
static_assert(sizeof(VqRepMatchPlayerRecord) == 180);

// Where one form keeps its fields: the header's offsets and the sizes of
// the records that follow it.
struct VqRepLayout {
  size_t header, codeName, codeNameSize, gameId, major, minor, count, lastTime, marked, bodyLength, userId,
      chair, startDate, startTime, endDate, endTime;
  size_t gameRecord, countField, playerRecord;
  // The first event record: header + game record + player records.
  size_t BodyStart(int32_t players) const {
    return header + gameRecord + playerRecord * static_cast<size_t>(players);
  }
};
const VqRepLayout& VqRepLayoutOf(VqRepForm form);

// One event record as it sits in an image.
struct VqRepEvent {
  uint32_t time = 0;
  int32_t type = 0;
  uint32_t length = 0;
  size_t payload = 0;  // offset of the payload in the image
};

// What a checked image holds beyond its bytes: the offset of each event
// record in playing order (the marked record is not among them).
struct VqRepIndex {
  std::vector<uint32_t> records;
  int32_t players = 0;
  size_t bodyStart = 0;
};

enum class VqRepError {
  kNone,
  kShortHeader,    // the file is shorter than its header
  kForeignGame,    // another game's code name
  kBadBodyLength,  // a body length the records cannot fill, or beyond the limit
  kBadBody,        // the zlib stream is cut, damaged or longer than stated
  kBadPlayers,     // a chair or player count outside 1..8, or the own chair outside it
  kBadRecords,     // an event record that passes the end, or a count that lies
  kBadMarked,      // a marked offset that is not a whole record inside the body
};
// The text of a refusal, for the message box (GBK).
std::string VqRepErrorText(VqRepError error);

// Reads a whole file: the header copied, the body inflated into exactly the
// stated length, then every field that playback walks checked against the
// image's real size. On success image holds header and body; on a refusal it
// is left empty. The code name is compared with codeName byte for byte.
VqRepError ReadVqRepFile(VqRepForm form, const uint8_t* file, size_t size, const std::string& codeName,
                         std::vector<uint8_t>* image, VqRepIndex* index);
// The checks of an image already in memory (what ReadVqRepFile runs after
// inflating): fills index.
VqRepError CheckVqRepImage(VqRepForm form, const std::vector<uint8_t>& image, VqRepIndex* index);
// The record at an offset that the checks accepted.
VqRepEvent VqRepEventAt(const std::vector<uint8_t>& image, size_t offset);
// The file of an image: its header as it stands, then the body as one zlib
// stream at the default level. Empty when zlib fails.
std::vector<uint8_t> MakeVqRepFile(VqRepForm form, const std::vector<uint8_t>& image);
