// CMainGameBase: the frame-level base of the table scene ("MainGame"). It
// runs the start-of-game idle time-out that sends an idle player away, and
// asks the server whether the player may start. The mahjong table view
// derives from it.
#pragma once

#include <cstdint>

#include "engine/page_object.h"

class CMainGameBase : public CPageObject {
 public:
  // Room-configuration bits of the idle time-out and of the start check.
  static constexpr int32_t kIdleKickBits = 0x40 | 0x80;
  static constexpr int32_t kStartCheckBit = 0x2;
  // Offset of the start time-out in the table-information reply.
  static constexpr size_t kTimeoutOffset = 56;

  ~CMainGameBase() override;
  int OnEvent(const EventRecord* rec) override;

  virtual void ResetTable() {}
  virtual void RestoreGameView() {}
  virtual void LoadStartTimeout();
  virtual void StartIdleKick();
  virtual void StopIdleKick();
  virtual void RequestStartCheck();

  int GetStartTimeout() const { return startTimeout_; }
  uint64_t GetIdleKick() const { return idleKick_; }

 private:
  uint64_t idleKick_ = 0;
  int startTimeout_ = -1;
};
