// CVqRepPanel: the replay player's panel on the table scene. A draggable
// felt board with play (or stop), reset, step back, step on and open
// buttons, a progress bar that seeks when dragged and the time played over
// the replay's length. It owns the replay (a CVqRepRecorder, or a
// CVqRepMatchRecorder in a match) and is its site: the step timer is an
// engine wait, sounds are muted while seeking, the buttons follow the replay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "session/vqrep_player.h"
#include "ui/ui_object.h"

class CanvasObject;
class CButtonObject;
class CGameApp;
class CSliderObject;

// The panel's own event codes.
enum VqRepPanelCode : int {
  EVENT_REP_PLAY = 80000001,
  EVENT_REP_STEP_TIMER = 80000002,
  EVENT_REP_RESET = 80000003,
  EVENT_REP_PREV = 80000004,
  EVENT_REP_NEXT = 80000005,
  EVENT_REP_OPEN = 80000006,
  EVENT_REP_TIP = 80000007,
  EVENT_REP_TIP_HIDE = 80000008,
};

class CVqRepPanel : public CUIObject, public VqRepSite {
 public:
  explicit CVqRepPanel(CGameApp& app);
  ~CVqRepPanel() override;

  // The replay pack beside the program, as the frame object loads it.
  static constexpr const char* kPackPath = "skins\\replay.obr";
  static int LoadPack(GameObject* by);
  // Needs the panel registered and the replay pack loaded.
  virtual void Create();
  int OnEvent(const EventRecord* rec) override;

  CVqRepPlayer& Player() { return *player_; }
  // The open button: the desktop's open-file dialog in the replays folder,
  // or the chooser set here (tests); an empty path opens nothing. Where no
  // dialog can be shown at all the newest replay is opened.
  void SetChooser(std::function<std::string()> chooser) { chooser_ = std::move(chooser); }
  virtual void ChooseFile();
  // The newest .vqrep file under the folder, empty when there is none.
  static std::string NewestReplay(const std::string& folder);
  virtual void ShowTip(int buttonId);
  // Where a saved match replay goes (an empty host: nowhere).
  void SetUploadHost(const std::string& host) { uploadHost_ = host; }
  // The table scene's hooks for restored players and checkpoints.
  std::function<void()> onPlayersRestored, onStateRestored;
  // The round values of the game record, from the game's data (zeros without).
  std::function<VqRepRound()> roundSource;

  CButtonObject* PlayButton() const { return play_; }
  CButtonObject* ResetButton() const { return reset_; }
  CButtonObject* PrevButton() const { return prev_; }
  CButtonObject* NextButton() const { return next_; }
  CButtonObject* OpenButton() const { return open_; }
  CSliderObject* Progress() const { return bar_; }
  CanvasObject* Board() const { return board_; }
  CanvasObject* Tip() const { return tip_; }
  const std::string& ProgressText() const { return text_; }

  // The site.
  uint64_t StartStepWait(uint32_t ms) override;
  void CancelStepWait(uint64_t handle) override;
  void SetMute(bool mute) override;
  void ShowPlaying(bool playing) override;
  void SetProgress(double value) override;
  void EnableSeekDrag(bool on) override;
  void SetButtons(const VqRepButtons& buttons) override;
  void DrawProgressText(const std::string& text) override;
  void NotifyPlayersRestored() override;
  void OnStateRestored() override;
  void OnKnockoutRound() override;
  VqRepRound GetRound() override { return roundSource ? roundSource() : VqRepRound{}; }
  void SaveGameIcon(const std::string& path) override;
  void UploadReplay(const std::string& path) override;

 private:
  CButtonObject* MakeButton(const char* picture, int code, double centreX);

  CGameApp& app_;
  std::unique_ptr<CVqRepPlayer> player_;
  CanvasObject* board_ = nullptr;
  CButtonObject *play_ = nullptr, *reset_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *open_ = nullptr;
  CSliderObject* bar_ = nullptr;
  CanvasObject* tip_ = nullptr;
  std::function<std::string()> chooser_;
  std::string uploadHost_;
  std::string text_;
};
