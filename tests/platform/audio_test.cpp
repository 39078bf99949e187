// The audio device on the dummy driver, heard through the post-mix tap: a
// playing voice is not silent, a stopped or paused one is, volumes scale the
// samples, a voice that has ended starts again, bad data make no voice.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/support/audio_probe.h"

namespace {

namespace audio = platform::audio;

class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(audio::OpenDevice());
  }
  void TearDown() override {
    audio::SetMasterVolume(1.0f);
    audio::SetMusicVolume(1.0f);
    audio::SetMusicRenderer(nullptr, nullptr);
    audio::CloseDevice();
    EXPECT_FALSE(audio::IsDeviceOpen());
  }
  audio_probe::Tap tap_;
};

TEST_F(AudioTest, PlayingIsHeardStoppedAndPausedAreSilent) {
  const std::vector<uint8_t> wav = audio_probe::SineWav(2.0, 8000);
  const audio::Voice v = audio::CreateVoice(wav.data(), wav.size());
  ASSERT_NE(v, 0u);
  EXPECT_EQ(audio::IsActive(v), audio::kStopped);
  EXPECT_EQ(tap_.Listen(100), 0) << "nothing plays yet";
  ASSERT_TRUE(audio::Play(v, false));
  EXPECT_EQ(audio::IsActive(v), audio::kPlaying);
  const int loud = tap_.Listen(150);
  EXPECT_GT(loud, 6000);
  EXPECT_LE(loud, 8001);
  audio::Pause(v);
  EXPECT_EQ(audio::IsActive(v), audio::kPaused);
  tap_.Listen(60);  // the buffer in flight
  EXPECT_EQ(tap_.Listen(100), 0);
  audio::Play(v, false);  // resumes
  EXPECT_GT(tap_.Listen(100), 6000);
  audio::Stop(v);
  EXPECT_EQ(audio::IsActive(v), audio::kStopped);
  tap_.Listen(60);
  EXPECT_EQ(tap_.Listen(100), 0);
  audio::FreeVoice(v);
  EXPECT_FALSE(audio::Play(v, false)) << "a freed voice is gone";
}

TEST_F(AudioTest, VoiceAndMasterVolumesScaleTheSamples) {
  const std::vector<uint8_t> wav = audio_probe::SineWav(3.0, 16000);
  const audio::Voice v = audio::CreateVoice(wav.data(), wav.size());
  ASSERT_NE(v, 0u);
  audio::Play(v, true);
  const double full = tap_.Listen(120);
  ASSERT_GT(full, 10000);
  audio::SetVoiceVolume(v, 0.5f);
  EXPECT_FLOAT_EQ(audio::GetVoiceVolume(v), 0.5f);
  tap_.Listen(60);
  const double half = tap_.Listen(120);
  EXPECT_NEAR(half / full, 0.5, 0.06);
  audio::SetMasterVolume(0.5f);
  tap_.Listen(60);
  const double quarter = tap_.Listen(120);
  EXPECT_NEAR(quarter / full, 0.25, 0.05);
  audio::FreeVoice(v);
}

// A steady level from the music hook, as the synthesiser renders.
void SteadyMusic(void*, int16_t* frames, int count) {
  for (int i = 0; i < count * audio::kChannels; ++i) frames[i] = 12000;
}

// The music volume scales the hook's output alone: a voice keeps its level
// while the music is switched off.
TEST_F(AudioTest, MusicVolumeScalesOnlyTheMusic) {
  audio::SetMusicRenderer(&SteadyMusic, nullptr);
  tap_.Listen(60);
  const double full = tap_.Listen(120);
  ASSERT_GT(full, 10000);
  audio::SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(audio::GetMusicVolume(), 0.5f);
  tap_.Listen(60);
  EXPECT_NEAR(tap_.Listen(120) / full, 0.5, 0.06);
  audio::SetMusicVolume(0.0f);
  tap_.Listen(60);
  EXPECT_EQ(tap_.Listen(120), 0) << "music off is silent";
  const std::vector<uint8_t> wav = audio_probe::SineWav(2.0, 8000);
  const audio::Voice v = audio::CreateVoice(wav.data(), wav.size());
  ASSERT_NE(v, 0u);
  audio::Play(v, true);
  EXPECT_GT(tap_.Listen(120), 6000) << "an effect is still heard";
  audio::FreeVoice(v);
  // Out of range and not a number: held to 0..1.
  audio::SetMusicVolume(2.0f);
  EXPECT_FLOAT_EQ(audio::GetMusicVolume(), 1.0f);
  audio::SetMusicVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(audio::GetMusicVolume(), 0.0f);
}

TEST_F(AudioTest, AnEndedVoiceStartsAgainAndBadDataMakeNoVoice) {
  const std::vector<uint8_t> wav = audio_probe::SineWav(0.1, 8000);
  const audio::Voice v = audio::CreateVoice(wav.data(), wav.size());
  ASSERT_NE(v, 0u);
  audio::Play(v, false);
  tap_.Listen(400);
  EXPECT_EQ(audio::IsActive(v), audio::kStopped) << "it has ended";
  audio::Play(v, false);
  EXPECT_EQ(audio::IsActive(v), audio::kPlaying);
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_EQ(audio::CreateVoice(junk, sizeof junk), 0u);
  EXPECT_EQ(audio::CreateVoice(nullptr, 0), 0u);
  const size_t before = audio::VoiceCount();
  audio::FreeVoice(v);
  EXPECT_EQ(audio::VoiceCount(), before - 1);
}

}  // namespace
