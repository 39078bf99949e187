// CZorpView: this game's table view, the "MainGame" scene of the program's
// frame. It takes its data and seat from the game's application, sends the
// own claims and throws over the game's connection, and registers itself
// with the application as the view the dispatcher feeds. Over the mahjong
// view it adds the result and settings boards, the auto-play switch and
// this game's auto-play, which throws by the [AI] weights of the game ini.
#pragma once

#include <memory>
#include <string>

#include "game/auto_discard.h"
#include "mahjong/connection_play_link.h"
#include "mahjong/mahjong_view.h"

class CButtonObject;
class CGameResultBoard;
class CGameSetBoard;
class CZorpApp;
class CZorpCursor;

// The view's own event codes.
inline constexpr int32_t EVENT_RESULT_CLOSED = 80001134;
inline constexpr int32_t EVENT_AUTO_PLAY_BUTTON = 80001130;

class CZorpView : public CMahjongView {
 public:
  // This game's tile options for the rules kit.
  static constexpr int32_t kTableOptions = static_cast<int32_t>(0x80003000u);

  explicit CZorpView(CZorpApp& app);
  ~CZorpView() override;

  int OnCreate() override;
  int OnLayout() override;
  int OnEvent(const EventRecord* rec) override;
  int WriteRoundHeader() override;
  // In replay playback the player panel is placed and the replay the
  // program was started for is opened.
  int OnGameDataReady() override;

  static constexpr int kReplayPanelX = 100, kReplayPanelY = 100;
  static constexpr double kReplayPanelDepth = 20000.0;
  void AutoPlayShown(int chair, bool on) override;

  // The board of the hand's end: filled, shown and updated.
  virtual void ShowGameResult(const uint8_t* record, size_t length);
  virtual void OnResultClosed();
  // Over the rebuilt tiles: the chairs the server counts as gone and the
  // score history of the bouts before.
  void RestoreGameView() override;
  virtual void ToggleSettingsBoard();
  // The slot of the own row the weights throw (-1 when the row holds no tile).
  virtual int ChooseAutoDiscard();
  // The background music follows "BKMusic" (not restarted while it plays)
  // and the sound output "KeepSilence"; at creation and when the settings
  // board is applied.
  virtual void PlayBackgroundMusic();
  // The volume panel opens on the [GAMESET] volumes; the sliders' values go
  // back into them (saved with the other settings at exit).
  void ToggleVolumePanel() override;
  void ApplyMusicVolume() override;
  void ApplySoundVolume() override;

  CGameResultBoard* ResultBoard() const { return resultBoard_; }
  CGameSetBoard* SettingsBoard() const { return settingsBoard_; }
  // The skill panel's auto-play switch.
  CButtonObject* AutoPlayButton() const;
  CZorpCursor* Cursor() const { return cursor_; }
  const AIWeights& Weights() const { return weights_; }

 protected:
  bool IsLookingOn() override;
  bool IsMatch() override;
  bool SendStartRequest() override;
  int32_t GetRuleFlags() override { return kTableOptions; }
  void AddSystemText(const std::string& markup) override;
  void ShowResult(const uint8_t* record, size_t length) override { ShowGameResult(record, length); }
  // Auto-play: a held flower first, else the tile the weights choose.
  int32_t ChooseAutoThrow() override;
  CMahjongCard* NewTileSprite() override;
  void PlayTableSound(const std::string& file) override;
  void PlayTableVoice(const std::string& file) override;
  // The hand over an own tile, the table's arrow elsewhere.
  void OwnTileCursor(bool overTile) override;

 private:
  // The seat and the senders follow the application's start data.
  void TakeSeat();
  void OpenReplay();
  void CreateExtraPanels();
  // The cursor object, made the input listener: every press on the table
  // also reaches the view (the click that ends auto-play).
  void CreateChildPanel();
  void PlaceExtraPanels();

  CZorpApp& app_;
  std::unique_ptr<ConnectionPlayLink> link_;
  std::unique_ptr<play::PlayRequests> requests_;
  AIWeights weights_;
  CGameResultBoard* resultBoard_ = nullptr;
  CGameSetBoard* settingsBoard_ = nullptr;
  CZorpCursor* cursor_ = nullptr;
};
