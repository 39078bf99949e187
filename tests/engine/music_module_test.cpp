// The music module in a core with the resource and object modules, on the
// dummy audio driver and the real clock: a sound from the packs by its name
// key, the cached voice on a second play, repeat counts and their notify
// events, stop, mute, volume through the post-mix tap, and a MIDI piece as
// channel 0; and the host window loads it fourth.
#include "engine/music_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_core.h"
#include "engine/game_object.h"
#include "engine/midi_player.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/resource_module.h"
#include "engine/support/midi_file.h"
#include "engine/support/test_home.h"
#include "platform/midi.h"
#include "platform/support/audio_probe.h"

namespace {

// Carried in the notify record built in SetUp, so the listener can tell the end of a sound from
// any other event.
constexpr int kFinished = 9001;

// Counts notify events. The count is never reset within a test, so expectations are running
// totals: 1, then 2, then 3.
class Listener : public GameObject {
 public:
  int OnEvent(const EventRecord* rec) override {
    if (rec->code == kFinished) ++finished;
    return 1;
  }
  int finished = 0;
};

// The buffer comes from malloc and goes straight to AddMemory; the tests never free it themselves.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

class MusicModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment; dummy is only the
    // default.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::midi::SetSoundFontPath("/nonexistent/none.sf2");  // MIDI plays to silence here
    core_.Init(nullptr);
    resources_ = new ResourceModule;
    objects_ = new ObjectModule;
    music_ = new MusicModule;
    // A failed ASSERT here skips the test body, but TearDown still runs. The object module has to
    // be in place before the listener is added to it.
    ASSERT_EQ(core_.LoadModule(resources_, true, true), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core_.LoadModule(music_, true, false), ORBILON_RETURN_SUCCESS);
    listener_ = new Listener;
    objects_->AddObject(listener_, nullptr);
    const std::vector<uint8_t> hit = audio_probe::SineWav(0.15, 12000);
    const std::vector<uint8_t> song = midi_file::TwoTrackSong();
    resources_->AddMemory(nullptr, "hit.wav", Copy(hit), static_cast<uint32_t>(hit.size()));
    resources_->AddMemory(nullptr, "song.mid", Copy(song), static_cast<uint32_t>(song.size()));
    // Four bytes that are found by name but cannot be decoded, a different failure from a name
    // that was never added.
    resources_->AddMemory(nullptr, "junk.wav", Copy({1, 2, 3, 4}), 4);
    const std::vector<uint8_t> tone = audio_probe::SineWav(3.0, 12000);
    resources_->AddMemory(nullptr, "tone.wav", Copy(tone), static_cast<uint32_t>(tone.size()));
    MakeEventRecord(&notify_, listener_->GetId(), kFinished, 0, 0);
  }
  void TearDown() override {
    core_.UnloadAllModules();
    platform::midi::SetSoundFontPath("");
  }
  // Engine frames on the real clock until the listener has heard that many
  // ends, or up to the limit (a loaded machine mixes late).
  void RunUntilFinished(int count, int limitMs = 3000) {
    // Returns silently at the limit, so callers check the count afterwards. The limit is on the
    // steady clock, which changes to the system time do not move.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (listener_->finished < count && std::chrono::steady_clock::now() < end) {
      core_.Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Engine frames on the real clock for that long.
  void RunFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      core_.Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Declared before the core, so it is constructed first and destroyed after it.
  TestHome home_{"music_"};
  GameCore core_;
  // Allocated in SetUp and handed to the core; the fixture never deletes these, it only calls
  // UnloadAllModules.
  ResourceModule* resources_ = nullptr;
  ObjectModule* objects_ = nullptr;
  MusicModule* music_ = nullptr;
  Listener* listener_ = nullptr;
  EventRecord notify_;
};

TEST_F(MusicModuleTest, ASoundIsFoundByItsNameKeyAndItsVoiceIsCached) {
  audio_probe::Tap tap;
  // The resource was added as hit.wav. This path, other\hit.wav and the key of hit.sound are all
  // expected to lead to the same voice.
  const uint32_t first = music_->PlaySound("sound\\hit.wav", 1, &notify_);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(music_->FindCached(MakeResourceKey("hit.sound")), first);
  EXPECT_GT(tap.Listen(80), 8000) << "it is heard";
  RunFor(400);
  EXPECT_EQ(listener_->finished, 1) << "one play, then the notify event";
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->PlaySound("other\\hit.wav", 1, nullptr), first) << "the cached voice";
  EXPECT_EQ(music_->GetCachedCount(), 1u);
  // Both failures return 0 and leave the cache count at 1, so a sound that fails to load takes no
  // entry.
  EXPECT_EQ(music_->PlaySound("junk.wav", 1, &notify_), 0u) << "a sound that does not decode";
  EXPECT_EQ(music_->PlaySound("missing.wav", 1, &notify_), 0u);
  EXPECT_EQ(music_->GetCachedCount(), 1u);
  music_->FreeSound("hit.wav");
  EXPECT_EQ(music_->GetCachedCount(), 0u);
}

TEST_F(MusicModuleTest, RepeatCountsStopAndMute) {
  const uint32_t ch = music_->PlaySound("hit.wav", 2, &notify_);
  ASSERT_NE(ch, 0u);
  // One play lasts 0.15 s and two last 0.3 s, so 250 ms falls inside the second play, before the
  // notify event is due.
  RunFor(250);
  EXPECT_EQ(listener_->finished, 0) << "the second play is running";
  EXPECT_EQ(music_->IsActive(ch), 1);
  RunUntilFinished(1);
  EXPECT_EQ(listener_->finished, 1);

  music_->PlaySound("hit.wav", 0, &notify_);  // for ever
  // More than three lengths of the sound without a new notify event: a repeat count of 0 does not
  // end by itself. Checking the old channel number works because the cached voice is used again.
  RunFor(500);
  EXPECT_EQ(listener_->finished, 1);
  EXPECT_EQ(music_->IsActive(ch), 1);
  music_->Stop(ch);
  EXPECT_EQ(music_->IsActive(ch), 0);
  RunUntilFinished(2);
  EXPECT_EQ(listener_->finished, 2) << "a stop sends the notify event";

  music_->SetMute(true);
  // A muted module refuses the play with 0 instead of running it silently, so the third end
  // awaited below belongs to the looping play that StopAll ends.
  EXPECT_EQ(music_->PlaySound("hit.wav", 1, &notify_), 0u);
  music_->SetMute(false);
  music_->PlaySound("hit.wav", 0, &notify_);
  music_->StopAll();
  RunUntilFinished(3);
  EXPECT_EQ(listener_->finished, 3);
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
}

TEST_F(MusicModuleTest, ChannelVolumeAndMasterVolumeScaleWhatIsHeard) {
  audio_probe::Tap tap;
  // Looped, so the level stays steady while it is measured. The later checks compare against this
  // first peak instead of fixed numbers.
  const uint32_t ch = music_->PlaySound("tone.wav", 0, nullptr);
  const double full = tap.Listen(100);
  ASSERT_GT(full, 8000);
  music_->SetChannelAttribute(ch, kChannelVolume, 0.5f);
  // Thrown away: sound mixed before the change may still come through the tap.
  tap.Listen(60);
  EXPECT_NEAR(tap.Listen(100) / full, 0.5, 0.08);
  music_->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(music_->GetVolume(), 0.5f);
  tap.Listen(60);
  // Channel and master volume multiply: 0.5 * 0.5 = 0.25 of the first level.
  EXPECT_NEAR(tap.Listen(100) / full, 0.25, 0.06);
  music_->SetVolume(1.0f);
  music_->Pause(ch);
  tap.Listen(60);
  EXPECT_EQ(tap.Listen(100), 0);
  music_->Resume(ch, false);
  // The channel is still at 0.5 with the master back at 1, so at least about 4000 is expected from
  // a first level above 8000; 2000 leaves room.
  EXPECT_GT(tap.Listen(100), 2000);
  music_->StopAll();
}

TEST_F(MusicModuleTest, AMidiPieceIsChannelZeroAndIsNeverCached) {
  // Here 0 is the MIDI channel's number, yet a failed play returns 0 as well, so the checks that
  // follow look at the player and the channel to prove that the piece started.
  EXPECT_EQ(music_->PlaySound("music\\song.mid", 1, &notify_), 0u);
  ASSERT_NE(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->GetCachedCount(), 0u);
  EXPECT_EQ(music_->IsActive(MusicModule::kMidiChannel), 1);
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
  RunFor(2000);  // the piece lasts 1.5 s
  EXPECT_EQ(listener_->finished, 1);
  EXPECT_EQ(music_->IsActive(MusicModule::kMidiChannel), 0);
  // With a repeat count of 0 the piece would not end by itself, so the second notify event has to
  // come from Stop.
  music_->PlaySound("song.mid", 0, &notify_);
  music_->Stop(MusicModule::kMidiChannel);
  RunFor(30);
  EXPECT_EQ(listener_->finished, 2);
  music_->FreeSound("song.mid");
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
}

TEST(MusicModuleInHost, TheHostWindowLoadsTheEngineModulesInOrder) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TestHome home("music_host_");
  COrbilonWnd w;
  ASSERT_TRUE(w.Create("w", kWindowVisible, 0, platform::Rect{0, 0, 32, 32}, nullptr));
  w.StartEngine(nullptr, nullptr);
  std::vector<int> ids;
  // The order of the list is compared as well as its content, so loading a module earlier or later
  // in the host fails this test.
  for (Module* m : w.GetCore()->GetModules()) ids.push_back(m->GetModuleID());
  EXPECT_EQ(ids, (std::vector<int>{MODULE_RESOURCE, MODULE_OBJECT, MODULE_PAINT, MODULE_MUSIC, MODULE_INPUT}));
  w.DestroyWindow();
}

}  // namespace

namespace {

TEST(MusicModuleWithoutDevice, TheModuleDoesNotLoadAndSoundsPlayNothing) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the string getenv returned; afterwards the old
  // pointer is only tested for null.
  const std::string saved = before ? before : "";
  // Overwrites with 1, since an earlier test in the same process may already have set a working
  // driver.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TestHome home("music_nodev_");
  GameCore core;
  core.Init(nullptr);
  core.LoadModule(new ResourceModule, true, true);
  core.LoadModule(new ObjectModule, true, false);
  EXPECT_EQ(core.LoadModule(new MusicModule, true, false), ORBILON_RETURN_MODULE_INITIAL_FAILD);
  auto* self = new GameObject;
  // The object joins a core that has no music module, so its sound calls must cope with a null
  // module: PlaySound gives 0 and StopAllSounds simply returns.
  dynamic_cast<ObjectModule*>(core.GetModule(MODULE_OBJECT))->AddObject(self, nullptr);
  EXPECT_EQ(self->GetMusicModule(), nullptr);
  EXPECT_EQ(self->PlaySound("hit.wav", 1, nullptr), 0);
  self->StopAllSounds();
  core.UnloadAllModules();
  // The environment belongs to the whole process, so later tests would fail to open audio if this
  // driver name stayed. A variable that was unset before is unset again.
  if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
