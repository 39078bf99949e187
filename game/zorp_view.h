// CZorpView: this game's table view, the "MainGame" scene of the program's
// frame. It takes its data and seat from the game's application, sends the
// own claims and throws over the game's connection, and registers itself
// with the application as the view the dispatcher feeds.
#pragma once

#include <memory>

#include "mahjong/connection_play_link.h"
#include "mahjong/mahjong_view.h"

class CZorpApp;

class CZorpView : public CMahjongView {
 public:
  // This game's tile options for the rules kit.
  static constexpr int32_t kTableOptions = static_cast<int32_t>(0x80003000u);

  explicit CZorpView(CZorpApp& app);
  ~CZorpView() override;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  int WriteRoundHeader() override;
  // In replay playback the player panel is placed and the replay the
  // program was started for is opened.
  int OnGameDataReady() override;

  static constexpr int kReplayPanelX = 100, kReplayPanelY = 100;
  static constexpr double kReplayPanelDepth = 20000.0;

 protected:
  bool IsLookingOn() override;
  bool SendStartRequest() override;
  int32_t GetRuleFlags() override { return kTableOptions; }
  void AddSystemText(const std::string& markup) override;
  void PlayTableSound(const std::string& file) override;

 private:
  // The seat and the senders follow the application's start data.
  void TakeSeat();
  void OpenReplay();

  CZorpApp& app_;
  std::unique_ptr<ConnectionPlayLink> link_;
  std::unique_ptr<play::PlayRequests> requests_;
};
