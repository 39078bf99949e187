/*
 * Keeps two copies of the settings: boxes_ is what the player edits, current_ the last accepted
 * state. OK copies the first into the second, cancel copies back, and the returned outcome tells
 * the caller what is left to do.
 */
#include "game/settings_board_model.h"

SettingsBoardModel::Outcome SettingsBoardModel::OnEvent(int32_t code) {
  GameSetValues& b = boxes_;
  switch (code) {
    case EVENT_SETBOARD_OK:
      current_ = boxes_;
      return Outcome::kApplied;
    case EVENT_SETBOARD_CANCEL:
      boxes_ = current_;
      return Outcome::kCancelled;
    case EVENT_TOGGLE_QUICK_CATCH:
      b.quickCatch = !b.quickCatch;
      return Outcome::kToggled;
    case EVENT_TOGGLE_SOUND_EFFECT:
      b.soundEffect = !b.soundEffect;
      // Switching effects on ends the silence; switching them off brings it only when the music is
      // off too. The music case mirrors this.
      if (b.soundEffect) b.keepSilence = false;
      else if (!b.bkMusic) b.keepSilence = true;
      return Outcome::kToggled;
    case EVENT_TOGGLE_BK_MUSIC:
      b.bkMusic = !b.bkMusic;
      if (b.bkMusic) b.keepSilence = false;
      else if (!b.soundEffect) b.keepSilence = true;
      return Outcome::kToggled;
    case EVENT_TOGGLE_KEEP_SILENCE:
      b.keepSilence = !b.keepSilence;
      // Silence drives both sound boxes, whatever they held before.
      b.soundEffect = b.bkMusic = !b.keepSilence;
      return Outcome::kToggled;
    case EVENT_TOGGLE_REJECT_KANPAI:
      b.rejectKanPai = !b.rejectKanPai;
      return Outcome::kToggled;
    default:
      return Outcome::kNone;
  }
}

void SettingsBoardModel::SetBox(int32_t toggleCode, bool checked) {
  switch (toggleCode) {
    case EVENT_TOGGLE_QUICK_CATCH: boxes_.quickCatch = checked; break;
    case EVENT_TOGGLE_SOUND_EFFECT: boxes_.soundEffect = checked; break;
    case EVENT_TOGGLE_BK_MUSIC: boxes_.bkMusic = checked; break;
    case EVENT_TOGGLE_KEEP_SILENCE: boxes_.keepSilence = checked; break;
    case EVENT_TOGGLE_REJECT_KANPAI: boxes_.rejectKanPai = checked; break;
    default: break;
  }
}
