// The five action buttons of the table (chi, peng, kong, hu, pass) in a row
// above the own hand, and the start button with its slogan below the
// middle. Every button is a child of the view; its click comes back to the
// view as the button's event code. A button is shown while the bar is, and
// takes clicks only while its action is offered.
#pragma once

#include <array>

#include "engine/game_object.h"

class CButtonObject;
class SpriteObject;

class ActionBar {
 public:
  // Click events of the buttons.
  static constexpr int kStartEvent = 80001118;
  static constexpr int kAskEvent = 80001119;
  static constexpr int kChiEvent = 80001120;
  static constexpr int kPengEvent = 80001121;
  static constexpr int kGangEvent = 80001122;
  static constexpr int kHuEvent = 80001123;
  static constexpr int kPassEvent = 80001124;
  static constexpr double kDepth = 10000;

  void Create(GameObject* view);
  // The row and the start button for the table area and the own hand's depth.
  void Layout(const PageRect& area, int viewHeight, int ownHandDepth, bool chiAllowed);

  // kind: 1 peng, 2 kong, 3 chi, 4 hu, 5 pass (the claim kinds).
  void ShowBar(bool show, bool chiAllowed);
  bool IsBarShown() const { return shown_; }
  void Enable(int kind, bool on);
  bool IsEnabled(int kind) const;
  // The kong or chi button shows the cancel picture while its choice is open.
  void ChoiceImage(int kind, bool cancel);
  // The kind a click event stands for; 0 for another event.
  static int KindOfEvent(int code);

  // The slogan goes with the start button on entering the table only.
  void ShowStart(bool show, bool slogan = true);
  bool IsStartShown() const;

  // An onlooker's button asking the watched player to show the hand.
  void ShowAsk(bool show);
  void EnableAsk(bool on);

  CButtonObject* Button(int kind) const;
  CButtonObject* StartButton() const { return start_; }
  CButtonObject* AskButton() const { return ask_; }
  // Where a button's centre is, for a player's click (0, 0 when absent).
  void Centre(int kind, int* x, int* y);

 private:
  CButtonObject* Make(const char* image, int code);

  GameObject* view_ = nullptr;
  std::array<CButtonObject*, 6> buttons_{};  // by kind, 0 unused
  std::array<bool, 6> enabled_{};
  CButtonObject* start_ = nullptr;
  CButtonObject* ask_ = nullptr;
  SpriteObject* slogan_ = nullptr;
  bool shown_ = false;
};
