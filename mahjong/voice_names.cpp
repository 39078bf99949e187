/*
 * Composes voice file names from a gender prefix, a tile value or action name, and ".wav", with an
 * empty string meaning that there is nothing to play.
 */
#include "mahjong/voice_names.h"

#include "rules/tile.h"

namespace mahjong {

namespace {
constexpr const char* kActionVoices[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                         "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
std::string VoicePrefix(bool female) { return female ? "female_" : "male_"; }
}  // namespace

std::string ActionVoiceName(int index) {
  // The bounds test lets callers pass an unchecked index.
  if (index < 0 || index >= static_cast<int>(std::size(kActionVoices))) return {};
  return kActionVoices[index];
}

std::string TileVoiceFile(bool female, int tileId) {
  const int value = GetTileValue(tileId, 0);
  if (value <= 0) return {};
  return VoicePrefix(female) + std::to_string(value) + ".wav";
}

std::string ActionVoiceFile(bool female, const std::string& name) {
  return name.empty() ? std::string() : VoicePrefix(female) + name + ".wav";
}

// Index 9 for a female seat gives "female_chi1.wav"; an index out of range passes through as "".
std::string ActionVoiceFile(bool female, int index) { return ActionVoiceFile(female, ActionVoiceName(index)); }

}  // namespace mahjong
