// CZorpNotify: this game's dispatcher. The hand start, the hand result, the
// full table record and the replay state are taken here before the mahjong
// routes; each record is checked against the length it must have.
#pragma once

#include <array>

#include "mahjong/mahjong_notify.h"

class CZorpGameData;

// What the game's dispatcher needs beyond the mahjong host.
class ZorpNotifyHost : public MahjongNotifyHost {
 public:
  virtual CZorpGameData* GetZorpData() { return nullptr; }
  virtual void ClearGamePlaying() {}
  // The application's own handling of a hand result (the frame part).
  virtual void OnAppGameResult(const uint8_t* record, size_t length) { (void)record, (void)length; }
  virtual bool IsMatch() { return false; }
  virtual void ResumeMatchClock() {}
  virtual void BringMainWindowToFront() {}
  virtual std::string GetPlayerDisplayName(int chair) { (void)chair; return {}; }
};

enum ZorpNotifyId : int32_t {
  kNotifyHandStart = 211040, kNotifyHandResult = 211080, kNotifyTableRecord = 211160, kNotifyReplayState = 229700,
};

class CZorpNotify : public CMahjongNotify {
 public:
  static constexpr size_t kReplayStateBytes = 512;

  explicit CZorpNotify(ZorpNotifyHost* host) : CMahjongNotify(host), zhost_(host) {}

  int DispatchMessage(int32_t id, const uint8_t* data, int32_t length) override;

  virtual int OnGameStart(const uint8_t* record, size_t length);
  virtual int OnReplayRecord(const uint8_t* data, size_t length);
  int OnGameResult(const uint8_t* record, size_t length);
  int OnTableSnapshot(const uint8_t* record, size_t length);
  int OnPlayerReady(const uint8_t* r, size_t n) override { return CMahjongNotify::OnPlayerReady(r, n); }

  static const std::array<uint8_t, kReplayStateBytes>& ReplayState();

 protected:
  int OnDisconnectOrder(const uint8_t* data, size_t length) override;
  int OnRandomTableDone(const uint8_t* rest, size_t length) override;

 private:
  ZorpNotifyHost* zhost_;
};
