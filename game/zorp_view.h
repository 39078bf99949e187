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

 private:
  // The seat and the senders follow the application's start data.
  void TakeSeat();
  void OpenReplay();

  CZorpApp& app_;
  std::unique_ptr<ConnectionPlayLink> link_;
  std::unique_ptr<play::PlayRequests> requests_;
};
