// The voice and sound packs the game loads: every tile and action voice of
// both variants and every effect is there, plays through the music module
// and is heard; the game's settings hold voices back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/game_core.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "game/zorp_app.h"
#include "mahjong/voice_names.h"
#include "platform/midi.h"
#include "platform/support/audio_probe.h"

namespace {

// Loads the core, three engine modules and the three sound packs afresh for each test, then asks
// the packs for the file names that the mahjong naming functions build. Names are looked up by
// resource key, and sounds go through the music module, with an audio probe measuring what comes
// out. The last test puts the game's application in front of the same module, so its settings
// decide whether a name reaches it. Modules must be loaded before the packs, since the packs go in
// through the resource module.
const char* const kEffects[] = {"SndThrow", "SndCatch", "SndDice", "SndTanPai", "SndSort", "SndSelectBlock",
                                "SndTouchButton", "SndHitButton", "SndWin", "SndAhoo", "SndDe", "SndFa", "SndHi"};

class VoicePacks : public testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment; the dummy one is just
    // the default.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::midi::SetSoundFontPath("/nonexistent/none.sf2");
    core_.Init(nullptr);
    resources_ = new ResourceModule;
    objects_ = new ObjectModule;
    music_ = new MusicModule;
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs and unloads
    // the modules.
    ASSERT_EQ(core_.LoadModule(resources_, true, true), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core_.LoadModule(music_, true, false), ORBILON_RETURN_SUCCESS);
    for (const char* pack : {"malesound.obr", "femalesound.obr", "gamesound.obr"}) {
      const std::string path = std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack;
      ASSERT_GT(resources_->LoadPack(path.c_str()), 0) << path;
    }
  }
  void TearDown() override {
    core_.UnloadAllModules();
    platform::midi::SetSoundFontPath("");
  }
  bool Has(const std::string& file) { return resources_->Exists(ResourceKeyForFile(file)); }

  GameCore core_;
  ResourceModule* resources_ = nullptr;
  ObjectModule* objects_ = nullptr;
  MusicModule* music_ = nullptr;
};

TEST_F(VoicePacks, EveryVoiceAndEffectIsInThePacks) {
  // The set folds the copies of a kind into one name: 136 ids in fours give 34 kinds, the other 8
  // ids are flowers, so 144 ids leave 42 names for each voice.
  std::set<std::string> tiles;
  for (int id = 0; id < 144; ++id) {
    for (bool female : {false, true}) tiles.insert(mahjong::TileVoiceFile(female, id));
  }
  EXPECT_EQ(tiles.size(), 2u * 42u);  // 34 kinds and 8 flowers, two voices
  for (const std::string& f : tiles) EXPECT_TRUE(Has(f)) << f;
  for (int i = 0; i < 14; ++i) {
    for (bool female : {false, true}) EXPECT_TRUE(Has(mahjong::ActionVoiceFile(female, i))) << i << female;
  }
  // The winner's word for a self-drawn hand, said at the bout's end.
  for (bool female : {false, true}) EXPECT_TRUE(Has(mahjong::ActionVoiceFile(female, "zimo"))) << female;
  EXPECT_EQ(mahjong::ActionVoiceFile(true, 14), "");
  // The action voices can be asked for by index or by name; both forms add the speaker's prefix
  // and the .wav ending.
  EXPECT_EQ(mahjong::ActionVoiceFile(true, 12), "female_hua0.wav");
  EXPECT_EQ(mahjong::ActionVoiceFile(false, "peng1"), "male_peng1.wav");
  EXPECT_EQ(mahjong::TileVoiceFile(false, 200), "");
  for (const char* e : kEffects) EXPECT_TRUE(Has(std::string(e) + ".wav")) << e;
  EXPECT_TRUE(Has("SndBKMusic.mid"));
}

TEST_F(VoicePacks, VoicesPlayAndAreHeard) {
  for (int id = 0; id < 144; id += 4) {
    for (bool female : {false, true}) {
      const std::string f = mahjong::TileVoiceFile(female, id);
      EXPECT_NE(music_->PlaySound(f.c_str(), 1, nullptr), 0u) << f;
    }
  }
  // The sounds started above must be stopped first, or the probe below would hear them instead of
  // the file under test.
  music_->StopAll();
  for (const char* f : {"male_5.wav", "female_37.wav", "male_hu1.wav", "female_hu1.wav", "SndThrow.wav", "SndDice.wav"}) {
    audio_probe::Tap tap;
    ASSERT_NE(music_->PlaySound(f, 1, nullptr), 0u) << f;
    // A non-zero result from PlaySound only tells that the sound was started; the measured level
    // shows that it is not silent.
    EXPECT_GT(tap.Listen(250), 2000) << f << " is silent";
    music_->StopAll();
  }
}

TEST_F(VoicePacks, SettingsHoldVoicesBack) {
  CZorpApp app;
  app.SetVoicePlayer([this](const std::string& name) { music_->PlaySound(name.c_str(), 1, nullptr); });
  app.SoundEffect = 0;
  app.PlayVoice("male_11.wav");
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  app.SoundEffect = 1;
  app.KeepSilence = 1;
  app.PlayVoice("male_11.wav");
  // The voice switch is on now, so it is the silence setting alone that holds the voice back.
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  app.KeepSilence = 0;
  app.PlayVoice("male_11.wav");
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
}

}  // namespace
