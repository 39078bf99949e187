// The table view's background music with a real music module: "BKMusic" on
// plays the game's MIDI piece once (applying the settings again does not
// restart it), off frees it; "KeepSilence" mutes the sound output. The
// table's voices follow "SoundEffect", its effects only "KeepSilence".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/music_module.h"
#include "engine/resource_module.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/play_requests.h"
#include "session/frame_events.h"
#include "ui/support/ui_scene.h"

namespace {

TEST(BackgroundMusic, FollowsTheSettings) {
  ui_test::UiScene scene(1024, 768);
  auto* music = new MusicModule;
  ASSERT_EQ(scene.Core().LoadModule(music, true, false), ORBILON_RETURN_SUCCESS);
  const std::string pack = std::string(ZORP_BINARY_DIR) + "/app/skins/gamesound.obr";
  ASSERT_GT(scene.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
  CZorpApp app;
  // Set before the view is built, because the music is expected to play as soon as the view is
  // there, with no settings event sent.
  app.BKMusic = 1, app.KeepSilence = 0, app.BKVolume = 50;
  auto* view = scene.Add(new CZorpView(app));
  ASSERT_TRUE(view->IsRegistered());
  // Changing the app's fields alone is not enough: the view is told through this event, and the
  // checks follow it directly without running the scene.
  const auto apply = [&] {
    EventRecord e;
    view->OnEvent(MakeEventRecord(&e, view->GetId(), EVENT_SETTINGS_APPLIED, 0, 0));
  };
  ASSERT_NE(music->GetMidiPlayer(), nullptr);
  EXPECT_TRUE(music->IsActive(MusicModule::kMidiChannel)) << "the music starts with the table";
  EXPECT_FALSE(music->IsMuted());
  apply();
  EXPECT_TRUE(music->IsActive(MusicModule::kMidiChannel));
  app.BKMusic = 0, app.KeepSilence = 1;
  apply();
  EXPECT_FALSE(music->IsActive(MusicModule::kMidiChannel)) << "music off frees the piece";
  EXPECT_TRUE(music->IsMuted()) << "keeping silent mutes the table";
  app.BKMusic = 1, app.KeepSilence = 0;
  apply();
  EXPECT_TRUE(music->IsActive(MusicModule::kMidiChannel));
  EXPECT_FALSE(music->IsMuted());
  // The app is declared after the scene and so is destroyed first; the view, which was built on
  // the app, has to leave the scene before that.
  scene.Root()->RemoveObject(view, false);
}

TEST(TableSounds, VoicesFollowTheVoiceSwitchAndEffectsOnlySilence) {
  ui_test::UiScene scene(1024, 768);
  CZorpApp app;
  auto* view = scene.Add(new CZorpView(app));
  ASSERT_TRUE(view->IsRegistered());
  std::vector<std::string> played;
  // Records the file names in the order they are asked for, in place of playing them.
  app.SetVoicePlayer([&](const std::string& name) { played.push_back(name); });
  struct Case {
    int voices, silence;
    std::vector<std::string> heard;
  };
  // All four settings of the two switches. The voice needs voices on and silence off, while the
  // draw's effect needs only silence off, so {0, 0} still gives "SndCatch.wav".
  const Case cases[] = {
      {1, 0, {"male_hu0.wav", "SndCatch.wav"}},
      {0, 0, {"SndCatch.wav"}},
      {1, 1, {}},
      {0, 1, {}},
  };
  for (const Case& c : cases) {
    app.SoundEffect = c.voices, app.KeepSilence = c.silence;
    // Each case starts from an empty list, otherwise the names of the case before would be
    // compared too.
    played.clear();
    view->ChairVoice(0, "hu0");
    play::DrawReply draw;
    draw.tile = 5, draw.wallIndex = 60;
    view->ShowOwnDraw(draw);  // the draw's "SndCatch"
    EXPECT_EQ(played, c.heard) << c.voices << c.silence;
  }
  scene.Root()->RemoveObject(view, false);
}

}  // namespace
