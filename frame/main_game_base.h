// CMainGameBase: the frame-level base of the table scene ("MainGame"). It
// runs the start-of-game idle time-out that sends an idle player away, and
// asks the server whether the player may start. The mahjong table view
// derives from it.
#pragma once

#include <cstdint>

#include "engine/page_object.h"

class CVqRepPanel;

class CMainGameBase : public CPageObject {
 public:
  // Room-configuration bits of the idle time-out and of the start check.
  static constexpr int32_t kIdleKickBits = 0x40 | 0x80;
  static constexpr int32_t kStartCheckBit = 0x2;
  // Offset of the start time-out in the table-information reply.
  static constexpr size_t kTimeoutOffset = 56;
  static constexpr double kReplayDepth = 10000.0;

  ~CMainGameBase() override;
  int OnEvent(const EventRecord* rec) override;

  // The replay recorder of the scene: made when the application records
  // replays or plays one back, top-most at depth 10000, shown only for
  // playback, its checkpoints redrawn through OnReplayStateRestored. 0 when none.
  virtual int CreateReplayRecorder();
  CVqRepPanel* GetRecorder() const { return recorder_; }
  virtual void ResetTable() {}
  virtual void RestoreGameView() {}
  // A replay checkpoint set the records back (the table's own state with
  // them): the scene redraws from them. Here the table is rebuilt as after
  // entering a running bout.
  virtual void OnReplayStateRestored() { RestoreGameView(); }
  virtual void LoadStartTimeout();
  virtual void StartIdleKick();
  virtual void StopIdleKick();
  virtual void RequestStartCheck();

  int GetStartTimeout() const { return startTimeout_; }
  uint64_t GetIdleKick() const { return idleKick_; }

 private:
  CVqRepPanel* recorder_ = nullptr;  // an engine child of the scene
  uint64_t idleKick_ = 0;
  int startTimeout_ = -1;
};
