// CZorpView: this game's table view, the "MainGame" scene of the program's
// frame. It takes its data and seat from the game's application, sends the
// own claims and throws over the game's connection, and registers itself
// with the application as the view the dispatcher feeds. Over the mahjong
// view it adds the result and settings boards, the auto-play switch and
// this game's auto-play, which throws by the [AI] weights of the game ini.
#pragma once

#include <memory>

#include "game/auto_discard.h"
#include "mahjong/connection_play_link.h"
#include "mahjong/mahjong_view.h"

class CButtonObject;
class CGameResultBoard;
class CGameSetBoard;
class CZorpApp;

// The view's own event codes.
inline constexpr int32_t EVENT_RESULT_CLOSED = 80001134;
inline constexpr int32_t EVENT_NEXT_HAND = 80001135;
inline constexpr int32_t EVENT_AUTO_PLAY_BUTTON = 80001130;
inline constexpr int32_t EVENT_AUTO_PLAY_TICK = 80001156;

class CZorpView : public CMahjongView {
 public:
  // The tick of the auto-play step; it acts on every kAutoPlayDelay-th tick.
  static constexpr uint32_t kAutoPlayTickMs = 500;
  static constexpr int kRuleFlags = static_cast<int>(0x80003000u);

  explicit CZorpView(CZorpApp& app);
  ~CZorpView() override;

  int OnCreate() override;
  int OnLayout() override;
  int OnEvent(const EventRecord* rec) override;
  int WriteRoundHeader() override;
  int OnRoundEnd(const uint8_t* r, size_t n) override;
  void AutoPlayShown(int chair, bool on) override;

  // The board of the hand's end: filled, shown and updated.
  virtual void ShowGameResult(const uint8_t* record, size_t length);
  virtual void OnResultClosed();
  virtual void ToggleSettingsBoard();
  // The auto-play step on a tick: passes on an offer, replaces a flower,
  // or throws the tile the weights choose.
  virtual void AutoPlayStep();
  // The slot of the own row to throw (-1 when the row holds no tile).
  virtual int ChooseAutoDiscard();

  CGameResultBoard* ResultBoard() const { return resultBoard_; }
  CGameSetBoard* SettingsBoard() const { return settingsBoard_; }
  CButtonObject* AutoPlayButton() const { return autoPlayButton_; }
  const AIWeights& Weights() const { return weights_; }

 protected:
  bool IsLookingOn() override;
  bool SendStartRequest() override;
  CMahjongCard* NewTileSprite() override;

 private:
  // The seat and the senders follow the application's start data.
  void TakeSeat();
  void CreateExtraPanels();
  void PlaceExtraPanels();

  CZorpApp& app_;
  std::unique_ptr<ConnectionPlayLink> link_;
  std::unique_ptr<play::PlayRequests> requests_;
  AIWeights weights_;
  CGameResultBoard* resultBoard_ = nullptr;
  CGameSetBoard* settingsBoard_ = nullptr;
  CButtonObject* autoPlayButton_ = nullptr;
};
