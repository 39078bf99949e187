// The play notifications of a bout as the table view takes them: each record
// is read (bounded: a short record reads as zero past its end), the own
// claims are kept by the claim flow, and what the table shows is asked of
// the view through PlayViewHost. Also the auto-play switch with its pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mahjong/claim_flow.h"
#include "rules/play_ids.h"

class PlayViewHost : public ClaimViewHost {
 public:
  // Another chair's throw (or the own one not yet shown) goes to the middle.
  virtual void ShowThrown(int chair, int32_t tile) { (void)chair, (void)tile; }
  // A draw: the wall sprite at wallIndex becomes the chair's drawn tile.
  virtual void ShowDrawn(int chair, int32_t wallIndex, int32_t tile) { (void)chair, (void)wallIndex, (void)tile; }
  // A meld the server reports done; the record is the notification's.
  virtual void PlaceReportedMeld(int32_t id, int chair, const uint8_t* record, size_t length) {
    (void)id, (void)chair, (void)record, (void)length;
  }
  virtual void RemoveFlower(int chair, int32_t tile) { (void)chair, (void)tile; }
  virtual void ChairVoice(int chair, const char* name) { (void)chair, (void)name; }
  virtual void AddSystemText(const std::string& markup) { (void)markup; }
  virtual void AutoPlayShown(int chair, bool on) { (void)chair, (void)on; }
  virtual void PlayerBack(int chair) { (void)chair; }
  virtual void TurnTo(int chair) { (void)chair; }
};

class PlayNotifications {
 public:
  PlayNotifications(ClaimFlow* flow, PlayViewHost* host, play::PlayRequests* requests)
      : flow_(flow), host_(host), req_(requests) {}

  void OnCardsThrown(const uint8_t* r, size_t n);
  void OnCardCaught(const uint8_t* r, size_t n);
  void OnPassed() { flow_->OnPassed(); }
  void OnClaimed(int32_t id, const uint8_t* r, size_t n);  // 229170, 229175, 229180
  void OnMeldDone(int32_t id, const uint8_t* r, size_t n);  // 229185 .. 229199
  void OnFlower(const uint8_t* r, size_t n);
  // 229500: auto-play of a chair on or off, a player back.
  void OnGameMessage(const uint8_t* r, size_t n, uint32_t nowTick);

  // The auto-play button and the clock: off when on; on unless it ended
  // less than 5 s ago (then the player is told how long to wait). The state
  // changes only with the server's echo. False when nothing went out.
  bool ToggleAutoPlay(uint32_t nowTick, bool boutRuns);
  uint32_t AutoPlayStopTick() const { return autoPlayStopTick_; }

 private:
  int32_t Own() const { return flow_->Rules().ownChair; }
  ClaimFlow* flow_;
  PlayViewHost* host_;
  play::PlayRequests* req_;
  uint32_t autoPlayStopTick_ = 0;
  bool autoPlayEverStopped_ = false;
};
