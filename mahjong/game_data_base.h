// CGameDataBase: the game-data object the application hands out. It keeps
// the own forced-exit requests of this run; everything about the bout is
// asked of the mahjong data above it.
#pragma once

#include <cstdint>

class CGameDataBase {
 public:
  CGameDataBase() = default;
  virtual ~CGameDataBase() = default;

  virtual bool IsBoutRunning() = 0;
  virtual int32_t GetField88() = 0;
  virtual bool IsPlayerReady(int chair) = 0;
  virtual int32_t GetTableStatus() = 0;
  virtual void SetTableStatus(int32_t word) = 0;
  virtual int32_t GetRoundNo() = 0;
  virtual int32_t GetBaseSilver() = 0;
  virtual int32_t GetBaseScore() = 0;
  virtual int32_t GetCurrentChair() = 0;
  virtual int32_t GetBankerChair() = 0;
  virtual int ClearTableRecord() = 0;
  virtual void SetCurrentChair(int32_t chair) = 0;
  virtual void SetPlayerReady(const uint8_t* record, size_t length) = 0;
  virtual int ResetReadyFlags() {
    exitRequestCount = 0;
    exitRequestTick = 0;
    return 0;
  }

  int32_t exitRequestCount = 0;
  uint32_t exitRequestTick = 0;
};
