// The room, table and player records as the hall and the game server send
// them. Each record keeps the bytes it arrived as, so every offset below is
// the wire offset; fields are read and written one by one as little-endian
// words or fixed NUL-padded texts, never by casting the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "platform/text.h"

// A fixed-size block of wire bytes with field accessors.
template <size_t N>
struct WireBlock {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  int32_t Word(size_t offset) const { return offset + 4 <= N ? platform::GetLeI32(bytes.data() + offset) : 0; }
  void SetWord(size_t offset, int32_t v) {
    if (offset + 4 <= N) platform::PutLeI32(bytes.data() + offset, v);
  }
  // The text of a field of width bytes: up to its first NUL, never past the field.
  std::string Text(size_t offset, size_t width) const {
    if (offset >= N) return {};
    if (width > N - offset) width = N - offset;
    const auto* p = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(p, strnlen(p, width));
  }
  // Stores at most width - 1 bytes, never half a GBK character, and
  // NUL-fills the rest of the field.
  void SetText(size_t offset, size_t width, const std::string& s) {
    if (offset >= N || width == 0) return;
    if (width > N - offset) width = N - offset;
    const size_t n = platform::GbkCutLength(s, width - 1);
    std::memset(bytes.data() + offset, 0, width);
    std::memcpy(bytes.data() + offset, s.data(), n);
  }
  void CopyBytes(size_t offset, const void* from, size_t n) {
    if (offset <= N && n <= N - offset) std::memcpy(bytes.data() + offset, from, n);
  }
  // Fills the block from the first N bytes at data (the caller checked the length).
  void Load(const uint8_t* data) { std::memcpy(bytes.data(), data, N); }
  void Clear() { bytes.fill(0); }
  bool operator==(const WireBlock& o) const { return bytes == o.bytes; }
};

// RoomOption bits.
inline constexpr int32_t kRoomOptionSilver = 0x4;
inline constexpr int32_t kRoomOptionRandomTable = 0x4000;
// RoomConfig bits.
inline constexpr int32_t kRoomConfigBit1 = 0x2;
inline constexpr int32_t kRoomConfigHiddenTable = 0x8;
inline constexpr int32_t kRoomConfigBit6 = 0x40;
inline constexpr int32_t kRoomConfigBit7 = 0x80;
inline constexpr int32_t kRoomConfigSeatChangeInBout = 0x1000;
inline constexpr int32_t kRoomConfigSafeBox = 0x1000000;
// RoomExtraFlags bits.
inline constexpr int32_t kRoomExtraRecordReplay = 0x20000;
inline constexpr int32_t kRoomExtraFlag18 = 0x40000;

struct RoomBlock : WireBlock<444> {
  static constexpr size_t kRoomId = 0, kRoomWord12 = 12, kRoomOption = 16, kAreaName = 20,
                          kAdvertHost = 84, kNoticeHost = 148, kRoomName = 212, kNoticePeriod = 288,
                          kRoomConfig = 292, kRoomWord296 = 296, kRoomWord304 = 304,
                          kRoomExtraFlags = 308, kHasTitleList = 320;
  int32_t RoomId() const { return Word(kRoomId); }
  int32_t RoomWord12() const { return Word(kRoomWord12); }
  int32_t RoomOption() const { return Word(kRoomOption); }
  std::string AreaName() const { return Text(kAreaName, 64); }
  std::string AdvertHost() const { return Text(kAdvertHost, 64); }
  std::string NoticeHost() const { return Text(kNoticeHost, 64); }
  // The room name runs from +212 up to the notice period word.
  std::string RoomName() const { return Text(kRoomName, kNoticePeriod - kRoomName); }
  int32_t NoticePeriod() const { return Word(kNoticePeriod); }
  int32_t RoomConfig() const { return Word(kRoomConfig); }
  int32_t RoomWord296() const { return Word(kRoomWord296); }
  int32_t RoomWord304() const { return Word(kRoomWord304); }
  int32_t RoomExtraFlags() const { return Word(kRoomExtraFlags); }
  bool HasTitleList() const { return Word(kHasTitleList) != 0; }
};
static_assert(sizeof(RoomBlock) == 444);

struct TableBlock : WireBlock<176> {
  static constexpr size_t kTableNo = 0, kPlayerCount = 8, kLookerCount = 12;
  int32_t TableNo() const { return Word(kTableNo); }
  int32_t PlayerCount() const { return Word(kPlayerCount); }
  int32_t LookerCount() const { return Word(kLookerCount); }
};
static_assert(sizeof(TableBlock) == 176);

struct MatchBlock : WireBlock<1480> {
  static constexpr size_t kMatchName = 72, kAwardUrl = 200, kFeeKind = 1232, kFeeAmount = 1236;
  std::string MatchName() const { return Text(kMatchName, 64); }
  // The award base address runs to the end of the block's named fields.
  std::string AwardUrl() const { return Text(kAwardUrl, 256); }
  // The sign-up fee: kind 1 silver, 2 tokens.
  int32_t FeeKind() const { return Word(kFeeKind); }
  int32_t FeeAmount() const { return Word(kFeeAmount); }
};
static_assert(sizeof(MatchBlock) == 1480);

inline constexpr int32_t kUserFlagMember = 0x1;
inline constexpr int32_t kUserFlagPrivileged = 0x1000;
// The state that the start data may leave out for other players.
inline constexpr int32_t kUserStateSkippable = 12;

struct UserRecord : WireBlock<320> {
  static constexpr size_t kUserId = 0, kFlags = 4, kState = 8, kNickname = 20, kSecondName = 52,
                          kValue68 = 68, kValue72 = 72, kValue76 = 76, kSilver = 80, kTitleId = 84,
                          kTitleText = 88, kScore = 104, kMinutes = 108, kValue112 = 112,
                          kValue116 = 116, kWon = 120, kLost = 124, kDrawn = 128, kPlayed = 132,
                          kSeconds = 136, kTable = 140, kChair = 144, kLookOn = 148, kOption = 164;
  static constexpr size_t kNicknameSize = 32, kSecondNameSize = 16, kTitleTextSize = 16;
  int32_t UserId() const { return Word(kUserId); }
  int32_t Flags() const { return Word(kFlags); }
  int32_t State() const { return Word(kState); }
  std::string Nickname() const { return Text(kNickname, kNicknameSize); }
  std::string SecondName() const { return Text(kSecondName, kSecondNameSize); }
  int32_t Silver() const { return Word(kSilver); }
  int32_t TitleId() const { return Word(kTitleId); }
  std::string TitleText() const { return Text(kTitleText, kTitleTextSize); }
  int32_t Score() const { return Word(kScore); }
  int32_t Table() const { return Word(kTable); }
  int32_t Chair() const { return Word(kChair); }
  int32_t LookOn() const { return Word(kLookOn); }
  int32_t Option() const { return Word(kOption); }
  // "nickname[second name]" when there is a second name.
  std::string DisplayName() const;
};
static_assert(sizeof(UserRecord) == 320);

// The server's wire form of a user.
struct PlayerBlock : WireBlock<136> {
  static constexpr size_t kUserId = 0, kFlags = 4, kState = 8, kTable = 12, kChair = 16,
                          kValue68 = 20, kValue72 = 24, kValue116 = 28, kValue76 = 32,
                          kNickname = 36, kSecondName = 68, kSilver = 84, kTitleId = 88,
                          kScore = 92, kValue112 = 96, kWon = 100, kLost = 104, kDrawn = 108,
                          kPlayed = 112, kSeconds = 116;
  int32_t UserId() const { return Word(kUserId); }
  int32_t Chair() const { return Word(kChair); }
};
static_assert(sizeof(PlayerBlock) == 136);

struct TableHeader : WireBlock<244> {
  static constexpr size_t kRoomId = 0, kTableInfo = 4, kTableNo = 8, kCount = 12,
                          kReplayUpload = 140, kKnockoutStage = 224;
  int32_t RoomId() const { return Word(kRoomId); }
  int32_t TableInfoWord() const { return Word(kTableInfo); }
  int32_t TableNo() const { return Word(kTableNo); }
  int32_t Count() const { return Word(kCount); }
  int32_t ReplayUpload() const { return Word(kReplayUpload); }
  int32_t KnockoutStage() const { return Word(kKnockoutStage); }
};
static_assert(sizeof(TableHeader) == 244);

struct ServerPlayerRecord : WireBlock<288> {
  static constexpr size_t kUserId = 0, kFlags = 4, kValue68 = 8, kValue72 = 12, kValue76 = 16,
                          kNickname = 20, kSecondName = 52, kRankLevelFlag = 88, kRankLevel = 96,
                          kRankPoints = 100,
                          kRank = 184, kScore = 188, kSilver = 192, kWon = 196, kLost = 200,
                          kDrawn = 204, kPlayed = 208, kValue112 = 212, kSeconds = 216,
                          kMatchEntry = 264;
  int32_t UserId() const { return Word(kUserId); }
};
static_assert(sizeof(ServerPlayerRecord) == 288);

inline constexpr int32_t kMatchStateStarted = 500;
inline constexpr int32_t kMatchStateFinished = 600;

struct MatchStateBlock : WireBlock<68> {
  static constexpr size_t kState = 8, kSeconds = 32, kNeededPoints = 36, kSignedUp = 44;
  int32_t State() const { return Word(kState); }
  int32_t Seconds() const { return Word(kSeconds); }
  int32_t NeededPoints() const { return Word(kNeededPoints); }
  int32_t SignedUp() const { return Word(kSignedUp); }
};
static_assert(sizeof(MatchStateBlock) == 68);

// The safe-box notice the chair-value notification carries on to the side
// bar: who saved or took silver, how much, the balance now and the room's
// base silver after the change.
struct SafeBoxNoticeRecord : WireBlock<24> {
  static constexpr size_t kUserId = 0, kKind = 8, kAmount = 12, kBalance = 16, kBaseSilver = 20;
  static constexpr int32_t kTake = 1, kSave = 2;
  int32_t UserId() const { return Word(kUserId); }
  int32_t Kind() const { return Word(kKind); }
  int32_t Amount() const { return Word(kAmount); }
  int32_t Balance() const { return Word(kBalance); }
  int32_t BaseSilver() const { return Word(kBaseSilver); }
};
static_assert(sizeof(SafeBoxNoticeRecord) == 24);

struct RankingEntry : WireBlock<64> {
  static constexpr size_t kUserId = 0, kScore = 4, kValue = 8, kRank = 12, kStatus = 16,
                          kKnockedOut = 20, kName = 32;
  int32_t UserId() const { return Word(kUserId); }
  int32_t Rank() const { return Word(kRank); }
  std::string Name() const { return Text(kName, 32); }
};
static_assert(sizeof(RankingEntry) == 64);

inline constexpr int kMaxRankingEntries = 100;

struct RankingList {
  static constexpr size_t kHeadSize = 24, kCount = 4, kLeading = 8, kTopFlag = 20;
  WireBlock<kHeadSize> head;
  std::array<RankingEntry, kMaxRankingEntries> entries{};
  int32_t Count() const { return head.Word(kCount); }
  int32_t Leading() const { return head.Word(kLeading); }
  bool LeadingAreTop() const { return head.Word(kTopFlag) != 0; }
  static constexpr size_t kWireSize = kHeadSize + kMaxRankingEntries * RankingEntry::kSize;
};
static_assert(sizeof(RankingList) == RankingList::kWireSize);

struct LastBoutResult : WireBlock<432> {
  static constexpr size_t kChairCount = 8, kScoreBefore = 96, kSilverBefore = 128,
                          kScoreChange = 160, kSilverChange = 192, kTitleId = 256, kTitleText = 288,
                          kSkipMask = 420;
  int32_t ChairCount() const { return Word(kChairCount); }
  int32_t ChairWord(size_t base, int chair) const { return Word(base + 4 * static_cast<size_t>(chair)); }
  std::string TitleText(int chair) const { return Text(kTitleText + 16 * static_cast<size_t>(chair), 16); }
  int32_t SkipMask() const { return Word(kSkipMask); }
};
static_assert(sizeof(LastBoutResult) == 432);

inline constexpr int kMaxSeats = 8;
inline constexpr int kMaxLookers = 64;
inline constexpr int kScoreHistoryBouts = 30;

// Sizes of the hall's start data.
inline constexpr size_t kStartRoomSize = RoomBlock::kSize;                         // 444
inline constexpr size_t kStartTitleListSize = 360;
inline constexpr size_t kMatchRoomSize = 572;
inline constexpr size_t kMatchStartSize = kMatchRoomSize + TableBlock::kSize + UserRecord::kSize +
                                          MatchBlock::kSize;                       // 2548
static_assert(kMatchStartSize == 2548);
