// CZorpGameData: the record buffers of this game (the enter reply, the table
// record, the last result and the players' result parts) and the accessors
// of the mahjong data over them. Records from the server are stored only
// when they are as long as what is read of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mahjong_data.h"

inline constexpr size_t kEnterInfoBytes = 1096;
inline constexpr size_t kEnterChairStatus = 20;  // eight int32 status words
inline constexpr int32_t kChairReadyBit = 0x2;

class CZorpGameData : public CMahjongData {
 public:
  CZorpGameData();

  bool IsPlayerReady(int chair) override;
  int ClearTableRecord() override;
  void SetPlayerReady(const uint8_t* record, size_t length) override;
  int ResetReadyFlags() override;
  bool SetTableInfo(const uint8_t* record, size_t length) override;
  bool SetResult(const uint8_t* record, size_t length) override;
  uint8_t* GetTableRecord() override { return tableRecord.data(); }
  uint8_t* GetPlayState() override { return tableRecord.data() + kStartHeadBytes; }
  uint8_t* GetResultRecord() override { return resultRecord.data(); }
  int GetOwnTiles(int32_t out[32]) override;
  int GetChairTiles(int chair, int32_t out[32]) override;
  int32_t GetChairValue(int chair) override;
  std::string FormatRoundResult() override;
  virtual std::string FormatBankerLine();
  virtual uint8_t* GetTableRecordAgain() { return tableRecord.data(); }

  // Every record buffer as bytes (the replay player's checkpoints), and
  // back; false and nothing changed when the bytes are not that.
  void SaveState(std::vector<uint8_t>* out) const;
  bool RestoreState(const uint8_t* in, size_t length);

  // A full table record (211160 and the enter replies); false when short.
  bool StoreTableRecord(const uint8_t* record, size_t length);

  std::array<uint8_t, kEnterInfoBytes> tableInfo{};
  std::array<uint8_t, kTableRecordBytes> tableRecord{};
  std::array<uint8_t, kResultRecordBytes> resultRecord{};
  std::array<std::array<uint8_t, kPlayerHuRecordBytes>, 4> playerResults{};
  int32_t reservedWord = 0;
  std::array<uint8_t, 512> reservedBlock{};
};
