// Names of the table's voices in the voice packs: a tile's voice by its sort
// value ("male_%d.wav", "female_%d.wav"), an action's by its name or index
// ("male_peng0.wav", "female_peng0.wav").
#pragma once

#include <string>

namespace mahjong {

// Actions: 0 "peng0", 1 "peng1", 2 "gang0", 3 "gang1", 4 "gang0", 5 "gang2",
// 6 "gang0", 7 "gang2", 8 "chi0", 9 "chi1", 10 "hu0", 11 "hu1", 12 "hua0",
// 13 "hua1"; anything else has no voice ("").
std::string ActionVoiceName(int index);
// "female_" for a female seat, else "male_", then the tile's sort value; ""
// for an id without a value.
std::string TileVoiceFile(bool female, int tileId);
// The same prefix before the action's name ("female_peng0.wav"): both voice
// packs hold every action, so the name must say whose voice it is. "" for
// an empty name.
std::string ActionVoiceFile(bool female, const std::string& name);
// The action of that index; "" without a voice.
std::string ActionVoiceFile(bool female, int index);

}  // namespace mahjong
