// The program's numbered sounds: found by number in a sound pack and heard
// on the audio device's mixed output, one at a time, waited for without the
// asynchronous flag; a missing, undecodable or looped sound plays nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/resource_key.h"
#include "engine/resource_pack.h"
#include "platform/clock.h"
#include "platform/support/audio_probe.h"
#include "session/platform_settings.h"

namespace {

PackItem Sound(const std::string& file, std::vector<uint8_t> data) {
  PackItem item;
  item.key = ResourceKeyForFile(file);
  item.extensionHash = RSHashOf(ResourceFileExtension(file));
  item.data = std::move(data);
  return item;
}

class SoundResources : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("sound_resources_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string pack = (dir_ / "sounds.obr").string();
    const std::vector<uint8_t> bytes = BuildPack({Sound("#7.wav", audio_probe::SineWav(0.4, 12000)),
                                                  Sound("#8.wav", audio_probe::SineWav(0.2, 12000, 880)),
                                                  Sound("#9.wav", std::vector<uint8_t>(64, 0x5A))});
    std::ofstream(pack, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The first pack lacks the sounds: the search goes on to the next.
    SetSoundResourcePacks({(dir_ / "missing.obr").string(), pack});
  }
  void TearDown() override {
    StopSoundResources();
    SetSoundResourcePacks({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(SoundResources, ANumberedSoundIsHeardOneAtATime) {
  audio_probe::Tap tap;
  EXPECT_EQ(tap.Listen(100), 0);
  ASSERT_EQ(PlaySoundResource(7, kSoundAsync | kSoundMemory | kSoundNoDefault), 1);
  EXPECT_GT(tap.Listen(150), 8000) << "the sound is heard";
  // While it plays, a sound that must not cut it is refused.
  EXPECT_EQ(PlaySoundResource(8, kSoundAsync | kSoundNoStop), 0);
  // Without the asynchronous flag the call returns once the sound ended:
  // 0.2 s of it, and nothing is heard after.
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(PlaySoundResource(8, 0), 1);
  EXPECT_GE(platform::TickCount() - start, 150u);
  EXPECT_LT(tap.Listen(150), 100) << "the second sound ended the first";
}

TEST_F(SoundResources, MissingBrokenOrLoopedSoundsPlayNothing) {
  audio_probe::Tap tap;
  const struct {
    int id;
    uint32_t flags;
  } cases[] = {{6, kSoundAsync}, {9, kSoundAsync}, {7, kSoundAsync | kSoundLoop}, {7, kSoundLoop}};
  for (const auto& c : cases) EXPECT_EQ(PlaySoundResource(c.id, c.flags), 0) << c.id << " " << c.flags;
  EXPECT_LT(tap.Listen(150), 100);
}

}  // namespace
