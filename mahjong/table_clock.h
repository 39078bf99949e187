// The table's clock: the seconds left of the current move in two digits
// over a dial whose hand points at the seat to act (direction 2 x position:
// 0 left, 2 top, 4 right, 6 the own seat; odd values lie between two seats).
// The view ticks it once a second from an engine timer and turns the hand
// step by step when the turn moves.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/game_object.h"

class CDigitNumber;
class SpriteObject;

class TableClock {
 public:
  // The view's application events: the second tick and one hand step.
  static constexpr int kTickEvent = 80000096;
  static constexpr int kArrowStepEvent = 80001145;
  static constexpr uint32_t kTickMs = 1000;
  static constexpr uint32_t kArrowStepMs = 100;
  static constexpr double kDepth = 10500;

  // The dial and the digits as children of the view; nothing shows until Show.
  void Create(GameObject* view);
  // Centred in the table area, 35 px above its middle.
  void Layout(const PageRect& area);
  void Show(bool show);
  bool IsShown() const { return shown_; }

  // The second tick runs while the clock is shown.
  void Start();
  void Stop();

  int Value() const { return value_; }
  // Negative values leave the clock as it is.
  void SetValue(int seconds);
  void CountDown() { SetValue(value_ > 0 ? value_ - 1 : 0); }

  int Arrow() const { return arrow_; }
  // The hand at once.
  void SetArrow(int direction);
  // The hand turns from one direction to the other through the seats between.
  void TurnArrow(int from, int to);
  // One queued step (the view's kArrowStepEvent).
  void StepArrow();

  SpriteObject* Hand() const { return hand_; }
  CDigitNumber* Digits() const { return digits_; }

 private:
  GameObject* view_ = nullptr;
  SpriteObject* hand_ = nullptr;
  CDigitNumber* digits_ = nullptr;
  uint64_t tick_ = 0, steps_ = 0;
  std::deque<int> pending_;
  int value_ = 0;
  int arrow_ = 6;
  bool shown_ = false;
};
