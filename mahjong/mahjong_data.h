// CMahjongData: what the table view, the boards and the chat lines read of
// the bout. It owns no record: the game supplies the table record (its first
// 196 bytes are the start head) and the result record, and every accessor
// reads the stored record field by field (0 while the game has none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "mahjong/mahjong_seat_data.h"

// Sizes and fields of the records this game's server sends.
inline constexpr size_t kStartHeadBytes = 196;
inline constexpr size_t kTableRecordBytes = 6072;
inline constexpr size_t kResultRecordBytes = 2676;
inline constexpr size_t kPlayerHuRecordBytes = 88;
inline constexpr size_t kHandStartBytes = 932;  // the part of 211040 that is read

// Offsets in the table record (the start head, then the play state).
enum StartHeadOffset : size_t {
  kHeadRoundNo = 32, kHeadBaseSilver = 36, kHeadBaseScore = 40, kHeadBanker = 44, kHeadBankerStreak = 48,
  kHeadCurrentChair = 52, kHeadStatus = 56, kHeadOwnClaims = 60, kHeadThrowSeconds = 72, kHeadWord76 = 76,
  kHeadSilverGame = 84, kHeadWord88 = 88, kHeadDice = 92, kHeadQuickPass = 108, kHeadChiAllowed = 112,
  kHeadAnGangShown = 116, kHeadJokerSortedIn = 120, kHeadSubstituteAsItself = 124, kHeadWallStart = 128,
  kHeadJokerIndicatorIndex = 132, kHeadJoker1 = 136, kHeadJoker2 = 140, kHeadJokerIndicator = 144,
  kHeadTailCount = 148, kHeadWallHead = 152, kHeadClaimSeconds = 156, kHeadWord160 = 160,
};
inline constexpr size_t kTableFlowers = 4228;       // 4 chairs x 36 tile ids
inline constexpr size_t kTableFlowerCounts = 4804;  // 4 counts
inline constexpr size_t kTableHandCounts = 4852;    // 4 counts
inline constexpr size_t kTableOwnTiles = 4868;      // 32 tile ids, -1 terminated
// Offsets in the result record.
inline constexpr size_t kResultFlags = 0, kResultWinValues = 516, kResultLoserChair = 532,
                        kResultWinnerChair = 536, kResultWinTile = 540, kResultQuietFlag = 556,
                        kResultPlayerCount = 580, kResultHands = 704, kResultFanNames = 1216,
                        kResultFanPoints = 2240;

inline constexpr int32_t kStatusBoutRuns = 0x1;
inline constexpr int32_t kStatusMustThrow = 0x100;

class CMahjongData : public CMahjongSeatData {
 public:
  // CGameDataBase.
  bool IsBoutRunning() override { return (GetTableStatus() & kStatusBoutRuns) != 0; }
  int32_t GetField88() override { return Head(kHeadWord88); }
  bool IsPlayerReady(int chair) override { (void)chair; return false; }
  int32_t GetTableStatus() override { return Head(kHeadStatus); }
  void SetTableStatus(int32_t word) override { SetHead(kHeadStatus, word); }
  int32_t GetRoundNo() override { return Head(kHeadRoundNo); }
  int32_t GetBaseSilver() override { return Head(kHeadBaseSilver); }
  int32_t GetBaseScore() override { return Head(kHeadBaseScore); }
  int32_t GetCurrentChair() override { return Head(kHeadCurrentChair); }
  int32_t GetBankerChair() override { return Head(kHeadBanker); }
  int ClearTableRecord() override { return 0; }
  void SetCurrentChair(int32_t chair) override { SetHead(kHeadCurrentChair, chair); }
  void SetPlayerReady(const uint8_t* record, size_t length) override { (void)record, (void)length; }

  // Records (the game stores them; the template has none). The setters
  // return false for a record too short to read.
  virtual bool SetTableInfo(const uint8_t* record, size_t length) { (void)record, (void)length; return false; }
  virtual bool SetResult(const uint8_t* record, size_t length) { (void)record, (void)length; return false; }
  virtual uint8_t* GetTableRecord() { return nullptr; }
  virtual uint8_t* GetPlayState() { return nullptr; }
  virtual uint8_t* GetResultRecord() { return nullptr; }

  // Flags.
  virtual bool IsChiAllowed() { return Head(kHeadChiAllowed) != 0; }
  virtual bool HasJokerIndicator() { return GetJokerIndicator() != -1; }
  virtual bool IsMustThrow() { return (GetTableStatus() & kStatusMustThrow) != 0; }
  virtual bool IsQuickPassOn() { return Head(kHeadQuickPass) != 0; }
  virtual bool IsAnGangTileShown() { return Head(kHeadAnGangShown) != 0; }
  virtual bool IsSilverGame() { return Head(kHeadSilverGame) != 0; }
  virtual bool IsJokerSortedIn() { return Head(kHeadJokerSortedIn) != 0; }
  virtual bool IsSubstituteSortedAsItself() { return Head(kHeadSubstituteAsItself) != 0; }
  virtual bool IsDrawGame() { return (Result(kResultFlags) & 0x2) != 0; }
  virtual bool IsSelfDrawnWin() { return (Result(kResultFlags) & 0x2000000) != 0; }
  virtual bool GetResultBit24() { return (Result(kResultFlags) & 0x1000000) != 0; }
  virtual bool GetResultBit26() { return (Result(kResultFlags) & 0x4000000) != 0; }
  virtual int32_t GetWinnerChair() { return GetResultRecord() ? Result(kResultWinnerChair) : -1; }

  // Wall and jokers.
  virtual int32_t GetBankerStreak() { return Head(kHeadBankerStreak); }
  virtual int32_t GetWallHead() { return Head(kHeadWallHead); }
  virtual int32_t GetWallStart() { return Head(kHeadWallStart); }
  virtual int32_t GetTailCount() { return Head(kHeadTailCount); }
  virtual void GetDice(int32_t out[4]);
  virtual int32_t GetJokerIndicator() { return GetTableRecord() ? Head(kHeadJokerIndicator) : -1; }
  virtual int32_t GetJokerIndicatorIndex() { return Head(kHeadJokerIndicatorIndex); }
  virtual int32_t GetJoker1() { return Head(kHeadJoker1); }
  virtual int32_t GetJoker2() { return Head(kHeadJoker2); }
  virtual int32_t GetOwnClaimFlags() { return Head(kHeadOwnClaims); }

  // Hands (the game's; the template has none).
  virtual int GetOwnTiles(int32_t out[32]) { (void)out; return 0; }
  virtual int GetChairTiles(int chair, int32_t out[32]) { (void)chair, (void)out; return 0; }
  virtual int32_t GetChairValue(int chair) { (void)chair; return 0; }

  // Times.
  virtual int32_t GetStartWord76() { return Head(kHeadWord76); }
  virtual int32_t GetThrowSeconds() { return Head(kHeadThrowSeconds); }
  virtual int32_t GetClaimSeconds() { return Head(kHeadClaimSeconds); }
  virtual int32_t GetStartWord160() { return Head(kHeadWord160); }

  // Texts (GBK, the chat mark-up).
  virtual std::string GetBaseScoreLabel();
  virtual std::string GetGangLabel() { return "杠"; }
  virtual std::string FormatExtraLine() { return {}; }
  virtual std::string FormatRoundLine();
  virtual std::string FormatRoundResult() { return {}; }

  // Metrics.
  virtual int GetMetricA() { return 250; }
  virtual int GetMetricB() { return 24; }
  virtual int GetBoardWidth();
  virtual int GetBoardHeight();
  virtual int GetMetricC();
  virtual int GetMetricD();
  virtual int GetMetricE();

  // Where the nicknames come from (the application's seats unless set); a
  // nickname is shown at most 31 bytes wide, cut on whole characters.
  void SetNameSource(std::function<std::string(int)> source) { names_ = std::move(source); }
  std::string PlayerName(int chair) const;
  // The screen the board metrics are taken from.
  void SetScreenSize(int width, int height) { screenWidth_ = width, screenHeight_ = height; }

 protected:
  // A word of the table record; 0 without a record.
  int32_t Head(size_t offset);
  void SetHead(size_t offset, int32_t value);
  int32_t Result(size_t offset);
  // The text of a round line with its banker and base value.
  std::string FormatBankerText(const char* silverFormat, const char* scoreFormat);

 private:
  std::function<std::string(int)> names_;
  int screenWidth_ = 1024, screenHeight_ = 768;
};
