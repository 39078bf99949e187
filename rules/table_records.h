// Records of the table model and the mahjong table: the server's table header,
// the bout settings, the frame and mahjong parts of the bout result, the
// platform's result reports and the peer records. Records that travel are
// written field by field as little-endian 32-bit words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include "rules/rules_kit_game.h"

inline constexpr int kTableMaxChairs = 8;
inline constexpr int kMahjongChairs = 4;

// Little-endian words in a byte record; out-of-range offsets read 0 and write nothing.
void PutRecordWord(std::span<uint8_t> record, size_t offset, int32_t value);
int32_t GetRecordWord(std::span<const uint8_t> record, size_t offset);
// Copies text (at most size - 1 bytes, then zeros) into a fixed character field.
void PutRecordText(std::span<uint8_t> record, size_t offset, size_t size, const char* text);

// Saturates a 64-bit amount into a 32-bit record field.
int32_t ClampToInt32(int64_t value);

// The game frame's 244-byte table header, kept whole; the table reads four words.
struct TableHeader {
  static constexpr size_t kSize = 244;
  std::array<uint8_t, kSize> bytes{};

  // Copies up to 244 bytes (a short source leaves the rest zero).
  static TableHeader FromBytes(std::span<const uint8_t> source);
  int32_t Word(int index) const { return GetRecordWord(bytes, static_cast<size_t>(index) * 4); }
  int32_t Presence() const { return Word(1); }
  int32_t BoutNumber() const { return Word(30); }
  int32_t BaseScore() const { return Word(31); }
  int32_t IdleKickFlag() const { return Word(34); }
};

// The 18 settings of a bout, handed to CGameTable::StartBout.
struct BoutSettings {
  int32_t depositMultiplier = 0;
  int32_t minSilver = 0;
  int32_t tableFeeRate = 0;  // per 100, fee mode 6
  int32_t penaltyCap = 0;
  int32_t penaltyPercent = 0;
  int32_t silverChangeLimit = 0;
  int32_t feeMode = 0;  // 0 none, 1 fixed, 6 tiered table fee, 7 fixed service, 8 on the minimum, 9 on each
  int32_t fixedFee = 0;
  int32_t depositCap = 0;
  int32_t playSecondsCap = 0;
  int32_t baseScore = 0;
  int32_t minScore = 0;
  int32_t maxScore = 0;
  int32_t maxPlayerBouts = 0;
  int32_t maxTableBouts = 0;
  int32_t minReadyPlayers = 0;
  int32_t serviceFeeRate = 0;  // per 10000, fee modes 8 and 9
  int32_t serviceFeeThreshold = 0;
};

// Fee modes of BoutSettings::feeMode.
inline constexpr int kFeeNone = 0;
inline constexpr int kFeeFixed = 1;
inline constexpr int kFeeTiered = 6;
inline constexpr int kFeeServiceFixed = 7;
inline constexpr int kFeeServiceMinimum = 8;
inline constexpr int kFeeServiceEach = 9;

// The frame part of the bout result (432 bytes on the wire). Derived levels
// extend it; WriteTo writes the whole record of the most derived level.
struct GameResult {
  static constexpr size_t kFrameSize = 432;
  static constexpr size_t kLevelNameSize = 16;

  virtual ~GameResult() = default;
  virtual size_t ByteSize() const { return kFrameSize; }
  // Writes the record into the first ByteSize() bytes; false when too short.
  virtual bool WriteTo(std::span<uint8_t> out) const;

  int32_t boutMode = 0;
  int32_t resultFlags = 0;
  int32_t chairCount = 0;
  int32_t boutNumber = 0;
  int32_t banker = 0;
  std::array<int32_t, kTableMaxChairs> teams{};
  int32_t bankerWon = 0;
  std::array<int32_t, kTableMaxChairs> points{};
  int32_t baseScore = 0;
  int32_t baseSilver = 0;
  std::array<int32_t, kTableMaxChairs> scoreBefore{};
  std::array<int32_t, kTableMaxChairs> silverBefore{};
  std::array<int32_t, kTableMaxChairs> scoreChange{};
  std::array<int32_t, kTableMaxChairs> silverChange{};
  std::array<int32_t, kTableMaxChairs> fee{};
  std::array<int32_t, kTableMaxChairs> levelAfter{};
  std::array<std::array<char, kLevelNameSize>, kTableMaxChairs> levelNames{};
  int32_t baseDeposit = 0;
  int32_t absentMask = 0;
};

// The mahjong part of the bout result (bytes 432 to 687).
struct MahjongResult : GameResult {
  static constexpr size_t kMahjongSize = 688;

  size_t ByteSize() const override { return kMahjongSize; }
  bool WriteTo(std::span<uint8_t> out) const override;

  std::array<int32_t, kMahjongChairs> kongsOnThrow{};
  std::array<int32_t, kMahjongChairs> concealedKongs{};
  std::array<int32_t, kMahjongChairs> addedKongs{};
  std::array<int32_t, kMahjongChairs> flowers{};
  std::array<int32_t, kMahjongChairs> huScore{};
  std::array<int32_t, kMahjongChairs> winnerFlag{};
  int32_t losingChair = -1;
  int32_t winnerChair = -1;
  int32_t winningTile = -1;
  int32_t bankerStreak = 0;
  int32_t nextBanker = 0;
  int32_t paysAllUserId = 0;
  int32_t winnerCount = 0;
  int32_t chairCountCopy = 0;  // byte 580, written by the game level
};

// The platform's result report: a header and one row per player.
struct ResultRowHeader {
  static constexpr size_t kSize = 36;
  int32_t rowCount = 0;
  int32_t tableNumber = 0;
  int32_t value = 0;
  int32_t flags = 0;  // bit 1, bit 2; byte 1: 0x100 single player, 0x200 result-header flag
  uint32_t tableStartTime = 0;
  void WriteTo(std::span<uint8_t> out) const;
};

struct ResultRow {
  static constexpr size_t kSize = 116;
  int32_t userId = 0;
  int32_t tableNumber = 0;
  int32_t stake = 0;
  int32_t chair = 0;
  int32_t value = 0;
  int32_t baseScore = 0;
  int32_t baseSilver = 0;
  int32_t scoreBefore = 0;
  int32_t silverBefore = 0;
  int32_t playMinutes = 0;
  int32_t playSeconds = 0;
  int32_t word44 = 0;
  int32_t word48 = 0;
  int32_t won = 0;
  int32_t lost = 0;
  int32_t drawn = 0;
  int32_t scoreChange = 0;
  int32_t silverChange = 0;
  int32_t levelAfter = 0;
  std::array<char, 16> levelName{};
  int32_t fee = 0;
  void WriteTo(std::span<uint8_t> out) const;
};

// A single player's result.
struct PlayerResultRecord {
  int32_t userId = 0;
  int32_t chair = 0;
  int32_t boutNumber = 0;
  int32_t penaltyWord = 0;
  int32_t baseScore = 0;
  int32_t baseSilver = 0;
  int32_t score = 0;
  int32_t silver = 0;
  int32_t scoreChange = 0;
  int32_t silverChange = 0;
  int32_t fee = 0;
  int32_t level = 0;
  std::array<char, 16> levelName{};
};

// One peer entry of a peer record (136 bytes in the server's layout; held in memory here).
struct PeerEntry {
  int32_t flag = 0;   // byte 4
  int32_t chair = 0;  // byte 16
  int32_t word20 = 0;
  int32_t word24 = 0;
  int32_t word28 = 0;
  int32_t word32 = 0;
  std::array<char, 32> name{};
  int32_t word84 = 0;
  int32_t level = 0;  // byte 88
  int32_t word92 = 0;
};

struct PeerRecord {
  int32_t chairCount = 0;
  std::array<int32_t, kTableMaxChairs> present{};
  std::array<PeerEntry, kTableMaxChairs> entries{};
};

// Level names handed in by the caller: level number -> 36-byte name record.
using LevelNameMap = std::map<int, NameRecord>;

// ---- mahjong level ----

// Wall status of a tile record.
enum WallStatus : int32_t {
  WALL_IN_WALL = 0,
  WALL_HELD = 1,
  WALL_OUT = -1,    // thrown, burnt, or the passed joker indicator
  WALL_TAKEN = -2,  // only in a scratch copy of the wall
  WALL_PENG_OWN = 10,
  WALL_PENG_CLAIMED = 30,
  WALL_CHI_OWN = 14,
  WALL_CHI_CLAIMED = 34,
  WALL_KONG_OWN = 12,
  WALL_KONG_CLAIMED = 32,
  WALL_FLOWER = 16,
  WALL_NOT_IN_WALL = -999999,
};

// One tile of the wall, in wall order.
struct WallTile {
  int32_t id = -1;
  int32_t suit = 0;
  int32_t rank = 0;
  int32_t status = WALL_IN_WALL;
  int32_t owner = -1;
  int32_t reserved5 = -1;
  int32_t reserved6 = 0;
};
static_assert(sizeof(WallTile) == 28);

// An exposed or concealed meld: a peng or chi holds three ids (the claimed
// tile third), a kong four (the claimed tile fourth); -1 where none.
struct MeldUnit {
  static constexpr size_t kSize = 28;
  std::array<int32_t, 4> ids{-1, -1, -1, -1};
  int32_t source = -1;
  std::array<int32_t, 2> reserved{};
  void WriteTo(std::span<uint8_t> out) const;
};

// Play request bodies as the table reads them. Every body begins with the
// user id, the room id, the table number and the chair; Parse reads the
// named fields from little-endian bytes and fails on a short body. Values are
// range-checked by the table, not here.
struct RequestHead {
  int32_t userId = 0;
  int32_t roomId = 0;
  int32_t tableNumber = 0;
  int32_t chair = -1;
  void ReadHead(std::span<const uint8_t> body);  // bytes 0..15 of a checked body
  void WriteHead(std::span<uint8_t> body) const;
};

struct ThrowRequest : RequestHead {
  static constexpr size_t kSize = 104 + 64 * 4;
  static constexpr int kMaxIds = 64;
  // The client sends one tile: 104 bytes of head and fields, then the ids
  // it names. Parse takes any body that holds the ids its count names.
  static constexpr size_t kMinSize = 104 + 4;
  int32_t autoFlag = 0;  // byte 80
  int32_t count = 0;     // byte 100
  std::array<int32_t, kMaxIds> ids{};
  static bool Parse(std::span<const uint8_t> body, ThrowRequest& out);
  // Writes the named fields into body (at least kSize bytes), keeping the rest.
  bool WriteTo(std::span<uint8_t> body) const;
};

// Peng, chi and kong requests and the kong announcement.
struct ClaimRequest : RequestHead {
  static constexpr size_t kSize = 40;
  int32_t source = -1;
  int32_t tile = -1;
  std::array<int32_t, 3> ids{-1, -1, -1};
  int32_t kind = 0;  // claim: 1 on a thrown tile, 2 added to a peng; announcement: 1 added, 2 concealed
  static bool Parse(std::span<const uint8_t> body, ClaimRequest& out);
};

struct HuRequest : RequestHead {
  static constexpr size_t kSize = 32;
  int32_t source = -1;
  int32_t tile = -1;
  int32_t huKind = 0;   // 1 on a throw, 2 self-drawn, 4 robbing a kong
  int32_t robKind = 0;  // 1 an added kong, 2 a concealed kong
  static bool Parse(std::span<const uint8_t> body, HuRequest& out);
};

// The client writes its own chair at 16 and the flower at 20; the chair
// that counts is the table body's, at 12.
struct FlowerRequest : RequestHead {
  static constexpr size_t kSize = 24;
  int32_t tile = -1;
  static bool Parse(std::span<const uint8_t> body, FlowerRequest& out);
};

struct BidRequest : RequestHead {
  static constexpr size_t kSize = 24;
  int32_t pass = 0;
  int32_t value = 0;
  static bool Parse(std::span<const uint8_t> body, BidRequest& out);
};

// A banker bid as the table keeps it (seven words).
struct BidRecord {
  int32_t chair = 0;
  int32_t pass = 0;
  int32_t value = 0;
  std::array<int32_t, 4> reserved{};
};
