// The five boxes of the settings board and their coupling: the two sound
// boxes and "keep silent" follow each other through the labels; OK writes
// the boxes into the settings, cancel and close put them back.
#pragma once

#include <array>
#include <cstdint>

#include "session/frame_events.h"

inline constexpr int32_t EVENT_SETBOARD_OK = 19840378;
inline constexpr int32_t EVENT_SETBOARD_CANCEL = 19840379;
inline constexpr int32_t EVENT_TOGGLE_QUICK_CATCH = 80000095;
inline constexpr int32_t EVENT_TOGGLE_SOUND_EFFECT = 80000096;
inline constexpr int32_t EVENT_TOGGLE_BK_MUSIC = 80000097;
inline constexpr int32_t EVENT_TOGGLE_KEEP_SILENCE = 80000098;
inline constexpr int32_t EVENT_TOGGLE_REJECT_KANPAI = 80000099;

struct GameSetValues {
  bool quickCatch = false;
  bool soundEffect = true;
  bool bkMusic = true;
  bool keepSilence = false;
  bool rejectKanPai = false;
  bool operator==(const GameSetValues&) const = default;
};

class SettingsBoardModel {
 public:
  enum class Outcome { kNone, kToggled, kApplied, kCancelled };

  explicit SettingsBoardModel(const GameSetValues& current) : current_(current), boxes_(current) {}
  // A board event; kApplied means: write Boxes() into the settings, tell the
  // table and save. Unknown codes give kNone.
  Outcome OnEvent(int32_t code);
  const GameSetValues& Boxes() const { return boxes_; }
  const GameSetValues& Current() const { return current_; }
  // A click on a box itself toggles only that box.
  void SetBox(int32_t toggleCode, bool checked);

 private:
  GameSetValues current_;
  GameSetValues boxes_;
};
