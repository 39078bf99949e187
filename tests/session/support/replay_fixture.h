// An application for the replay tests: its notification dispatcher is the
// frame's, with a table model beside it that follows the play notifications
// (hands, draws, discards, melds, flowers, result) the way a table view
// would. The model is part of the replay state, so checkpoints cover it, and
// what reached the connection, the hall and the boxes is counted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "session/game_notify.h"
#include "session/support/session_fixture.h"
#include "session/vqrep_player.h"

// What a table view would show, built from the notifications alone.
struct TableModel {
  std::array<std::vector<int32_t>, 4> discards;
  std::array<int32_t, 4> draws{}, melds{}, flowers{};
  std::vector<int32_t> hand;  // the own chair's tiles
  std::vector<uint8_t> result;
  int32_t dispatched = 0;     // notifications taken, of every kind
  std::vector<uint8_t> Bytes() const;
  bool FromBytes(const uint8_t* p, size_t n);
  bool operator==(const TableModel& o) const { return Bytes() == o.Bytes(); }
};

using Bytes = std::vector<uint8_t>;

class ReplayApp;

// What the dispatcher reaches of the application; every call that would act
// on the connection, the hall or a box is counted.
class ReplayNotifyHost : public GameNotifyHost {
 public:
  explicit ReplayNotifyHost(ReplayApp& app) : app_(app) {}
  int32_t GetUserID() override;
  int GetChairNO() override;
  void AddSystemText(const std::string& markup) override { chat.push_back(markup); }
  void SendEvent(const char* object, int32_t code, intptr_t, const uint8_t*, size_t) override {
    if (code == EVENT_CHAT_MESSAGE) chat.push_back(object);
  }
  void ShowLeaveNotice(const std::string&, int, uint32_t, const std::string&) override { ++acted; }
  void ShowMessageBox(const std::string&) override { ++acted; }
  void ShowLinkMessageBox(const std::string&, const std::string&, int, int, uint32_t, const std::string&,
                          const std::string&) override {
    ++acted;
  }
  void PostHallServerNotice(int32_t) override { ++acted; }
  void CloseConnection() override { ++acted, ++closed; }
  void ClearLeaveHandling() override { ++acted; }

  std::vector<std::string> chat;
  int acted = 0, closed = 0;

 private:
  ReplayApp& app_;
};

class TableTracker : public CGameNotify {
 public:
  TableTracker(ReplayNotifyHost* host, ReplayApp& app) : CGameNotify(host), app_(app) {}
  int DispatchMessage(int32_t id, const uint8_t* data, int32_t length) override;

 private:
  ReplayApp& app_;
};

class ReplayApp : public TestGameApp, public GameFrameLink {
 public:
  ReplayApp();
  GameNotifyLink* GetNotify() override { return &tracker; }
  void SaveReplayState(std::vector<uint8_t>* out) override;
  bool RestoreReplayState(const uint8_t* in, size_t length) override;
  void ShowMessageBox(const std::string& text, int32_t, int32_t, int seconds, uint32_t,
                      const std::string&) override {
    boxes.push_back(text + "|" + std::to_string(seconds));
  }

  TableModel model;
  ReplayNotifyHost host{*this};
  TableTracker tracker{&host, *this};
  std::vector<std::string> boxes;
  int calls = 0;  // notifications handed to the dispatcher, outside the replay state
};

// A site that keeps what the player asked of the panel.
class RecordingSite : public VqRepSite {
 public:
  uint64_t StartStepWait(uint32_t ms) override {
    waits.push_back(ms);
    return ++handle;
  }
  void CancelStepWait(uint64_t h) override { cancelled.push_back(h); }
  void SetMute(bool mute) override { mutes.push_back(mute); }
  void ShowPlaying(bool on) override { playing = on; }
  void SetButtons(const VqRepButtons& b) override { buttons = b; }
  void DrawProgressText(const std::string& t) override { text = t; }
  void NotifyPlayersRestored() override { ++restored; }
  void OnKnockoutRound() override { ++knockouts; }
  void OnStateRestored() override { ++stateRestores; }
  VqRepRound GetRound() override { return {3, 2, 10, 200}; }

  std::vector<uint32_t> waits;
  std::vector<uint64_t> cancelled;
  std::vector<bool> mutes;
  bool playing = false;
  VqRepButtons buttons;
  std::string text;
  int restored = 0, knockouts = 0, stateRestores = 0;
  uint64_t handle = 0;
};

// Four seated users (501..504), user 501 at chair 0.
void SeatFourUsers(ReplayApp& app);
