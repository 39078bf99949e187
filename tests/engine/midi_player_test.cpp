// The MIDI player over the stream service: a file written here plays with
// every event at its scheduled tick and time through a recording sink (two
// tracks merged by tick, a tempo change, running status, a controller 7
// change reported as a volume, a SysEx kept from the device), loops with
// its deltas going on past the end, stops with every buffer back, replays
// from the start, ends and re-arms, and refuses files that lie about their
// lengths. Last, the same file through FluidSynth into the audio device is
// heard, and is silence without a soundfont.
#include "engine/midi_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/support/midi_file.h"
#include "platform/audio.h"
#include "platform/midi.h"
#include "platform/support/audio_probe.h"

namespace {

struct Played {
  uint64_t tick;
  uint32_t message;
  uint64_t ms;
  friend bool operator==(const Played&, const Played&) = default;
};

class Recorder : public platform::midi::Sink {
 public:
  void Event(uint64_t tick, uint32_t message) override { played.push_back({tick, message, now / 1000}); }
  void Reset() override {}
  std::vector<Played> played;
  uint64_t now = 0;  // us
};

class NotingPlayer : public MidiPlayer {
 public:
  using MidiPlayer::MidiPlayer;
  void OnParseError(int track, const char* text) override { errors.push_back(std::to_string(track) + ":" + text); }
  std::vector<std::string> errors;
};

class MidiPlayerTest : public testing::Test {
 protected:
  void Run(NotingPlayer& p, uint64_t ms) {
    for (uint64_t i = 0; i < ms; ++i) {
      sink_.now += 1000;
      if (p.GetStream()) p.GetStream()->Advance(1000);
    }
  }
  Recorder sink_;
  const std::vector<uint8_t> song_ = midi_file::TwoTrackSong();
};

// 96 ticks a quarter at 0.5 s: tick t at t * 500/96 ms up to tick 192
// (1000 ms); then 250/96 ms a tick.
const std::vector<Played> kSong = {
    {0, 0x0000C0, 1},          // program change (first 1 ms step)
    {0, 0x643C90, 1},          // note on 60
    {96, 0x003C90, 500},       // running status note off
    {96, 0x4007B0, 500},       // volume 64
    {192, 0x5A4090, 1000},     // note on 64, at the tempo change
    {288, 0x004080, 1250},     // note off 64: the SysEx at 242 went nowhere, its time did
};

TEST_F(MidiPlayerTest, EveryEventPlaysAtItsScheduledTickAndTime) {
  NotingPlayer p(&sink_, true);
  std::vector<uint32_t> volumes;
  ASSERT_EQ(p.Load(song_.data(), static_cast<uint32_t>(song_.size()),
                   [&](MidiPlayer*, uint32_t v) { volumes.push_back(v); }),
            1);
  EXPECT_EQ(p.GetFormat(), 1);
  EXPECT_EQ(p.GetTrackCount(), 2);
  EXPECT_EQ(p.GetDivision(), 96);
  ASSERT_EQ(p.Play(false), 1);
  Run(p, 3000);
  EXPECT_EQ(sink_.played, kSong);
  EXPECT_EQ(p.GetChannelVolume(0), 50) << "64 * 100 / 127";
  EXPECT_EQ(volumes, (std::vector<uint32_t>{50u << 16}));
  EXPECT_TRUE(p.errors.empty());
  // The piece is over: the service handed everything back, and the UI
  // thread re-arms it.
  EXPECT_EQ(p.IsPlaying(), 0);
  EXPECT_EQ(p.FinishEnded(), 1);
  EXPECT_EQ(p.FinishEnded(), 0);
  sink_.played.clear();
  sink_.now = 0;
  ASSERT_EQ(p.Play(false), 1);
  Run(p, 3000);
  EXPECT_EQ(sink_.played, kSong) << "the re-armed piece plays again from the start";
}

TEST_F(MidiPlayerTest, ALoopGoesOnPastTheEndOfThePiece) {
  NotingPlayer p(&sink_, true);
  ASSERT_EQ(p.Load(song_.data(), static_cast<uint32_t>(song_.size())), 1);
  ASSERT_EQ(p.Play(true), 1);
  Run(p, 3000);
  ASSERT_GE(sink_.played.size(), 2 * kSong.size());
  for (size_t i = 0; i < kSong.size(); ++i) {
    const Played& second = sink_.played[kSong.size() + i];
    EXPECT_EQ(second.tick, kSong[i].tick + 384) << i;
    EXPECT_EQ(second.message, kSong[i].message) << i;
  }
  // The second pass begins at the fast tempo the first one ended with, until
  // its own first tempo event: 96 ticks of 250/96 ms after 1500 ms.
  EXPECT_EQ(sink_.played[kSong.size()].ms, 1500u);
  EXPECT_EQ(p.IsPlaying(), 1);
}

TEST_F(MidiPlayerTest, StopInTheMiddleHandsBackEveryBufferAndAReplayStartsOver) {
  NotingPlayer p(&sink_, true);
  ASSERT_EQ(p.Load(song_.data(), static_cast<uint32_t>(song_.size())), 1);
  EXPECT_EQ(p.GetBuffersOut(), 2u) << "two buffers wait in the stream";
  ASSERT_EQ(p.Play(false), 1);
  Run(p, 700);
  ASSERT_EQ(sink_.played.size(), 4u);
  platform::midi::Stream* before = p.GetStream();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(p.Stop(true), 1);
  EXPECT_EQ(p.IsPlaying(), 0);
  EXPECT_EQ(p.GetState(), MidiPlayer::kIdle);
  EXPECT_EQ(p.GetBuffersOut(), 2u) << "re-armed: a new stream holds two fresh buffers";
  sink_.played.clear();
  sink_.now = 0;
  ASSERT_EQ(p.Play(false), 1);
  Run(p, 3000);
  EXPECT_EQ(sink_.played, kSong);
  p.Stop(false);
  EXPECT_EQ(p.GetStream(), nullptr);
  EXPECT_EQ(p.GetBuffersOut(), 0u);
}

TEST_F(MidiPlayerTest, PauseHoldsThePieceAndPlayResumesIt) {
  NotingPlayer p(&sink_, true);
  ASSERT_EQ(p.Load(song_.data(), static_cast<uint32_t>(song_.size())), 1);
  p.Play(false);
  Run(p, 600);
  p.Pause();
  EXPECT_EQ(p.IsPaused(), 1);
  const size_t heard = sink_.played.size();
  Run(p, 2000);
  EXPECT_EQ(sink_.played.size(), heard);
  EXPECT_EQ(p.Play(false), 1) << "a paused player resumes";
  EXPECT_EQ(p.IsPaused(), 0);
  Run(p, 2000);
  EXPECT_EQ(sink_.played.size(), kSong.size());
}

TEST_F(MidiPlayerTest, FilesThatLieAreRefusedOrEndTheMerge) {
  using midi_file::File;
  using midi_file::Track;
  std::vector<uint8_t> longTrack = song_;
  longTrack[14 + 7] += 1;  // the first track claims one byte more than it has
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> lastTrackLong = song_;
  lastTrackLong.pop_back();  // the last chunk's length now runs past the file
  const std::vector<Case> refused = {
      {"empty", {}},
      {"header length", File(0, 96, {}) /* patched below */},
      {"chunk past the end", lastTrackLong},
      {"track count above the chunks", File(1, 96, {Track({{0, midi_file::EndOfTrack()}})})},
      {"time code division", File(0, 0xE728, {Track({{0, midi_file::EndOfTrack()}})})},
      {"five-byte delta", File(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}})},
  };
  for (Case c : refused) {
    if (std::string(c.what) == "header length") c.bytes[7] = 7;
    if (std::string(c.what) == "track count above the chunks") c.bytes[11] = 3;
    NotingPlayer p(&sink_, true);
    EXPECT_EQ(p.Load(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), 0) << c.what;
  }
  {
    // A first track that claims more than it has takes the second's bytes as
    // its own, which then no longer forms a chunk.
    NotingPlayer p(&sink_, true);
    EXPECT_EQ(p.Load(longTrack.data(), static_cast<uint32_t>(longTrack.size())), 0);
  }
  // Running status with no status before it, and a meta event whose length
  // runs past its track: the merge stops at the fault, nothing is read past
  // the track.
  const std::vector<uint8_t> noStatus = File(0, 96, {Track({{0, {60, 100}}, {0, midi_file::EndOfTrack()}})});
  const std::vector<uint8_t> longMeta = File(0, 96, {{0x00, 0xFF, 0x01, 0x7F, 'a', 'b'}});
  for (const auto* bytes : {&noStatus, &longMeta}) {
    NotingPlayer p(&sink_, true);
    sink_.played.clear();
    EXPECT_EQ(p.Load(bytes->data(), static_cast<uint32_t>(bytes->size())), 0);
    ASSERT_EQ(p.errors.size(), 1u);
  }
  NotingPlayer p(&sink_, true);
  p.Load(noStatus.data(), static_cast<uint32_t>(noStatus.size()));
  EXPECT_EQ(p.errors, (std::vector<std::string>{"0:Reference to missing running status."}));
}

TEST(MidiPlayerSound, TheSongThroughFluidSynthIsHeardAndSilenceWithoutASoundfont) {
  constexpr int kQuiet = 8;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_TRUE(platform::audio::OpenDevice());
  const std::vector<uint8_t> song = midi_file::TwoTrackSong();
  {
    audio_probe::Tap tap;
    MidiPlayer p;
    ASSERT_EQ(p.Load(song.data(), static_cast<uint32_t>(song.size())), 1);
    if (platform::midi::SynthSink() == nullptr) GTEST_SKIP() << "no General MIDI soundfont (fluid-soundfont-gm)";
    // The synthesiser's dither leaves a sample or two of noise.
    EXPECT_LT(tap.Listen(100), kQuiet);
    ASSERT_EQ(p.Play(false), 1);
    EXPECT_GT(tap.Listen(400), 500) << "the notes are heard";
    p.Stop(true);
    tap.Listen(60);  // the buffer in flight
    EXPECT_LT(tap.Listen(100), kQuiet) << "stopping silences every note";
  }
  platform::midi::SetSoundFontPath("/nonexistent/none.sf2");
  {
    audio_probe::Tap tap;
    MidiPlayer p;
    ASSERT_EQ(p.Load(song.data(), static_cast<uint32_t>(song.size())), 1);
    ASSERT_EQ(p.Play(false), 1);
    EXPECT_EQ(tap.Listen(300), 0);
    EXPECT_EQ(p.IsPlaying(), 1) << "silent, not failing";
  }
  platform::midi::SetSoundFontPath("");
  platform::midi::ShutdownSynth();
  platform::audio::CloseDevice();
}

}  // namespace

namespace {

TEST(MidiPlayerLoops, ALoopWithNothingToPlayOrNoLengthEnds) {
  using midi_file::File;
  using midi_file::Track;
  const std::vector<uint8_t> empty = File(0, 96, {Track({{0, midi_file::EndOfTrack()}})});
  const std::vector<uint8_t> instant = File(0, 96, {Track({{0, {0x90, 60, 1}}, {0, midi_file::EndOfTrack()}})});
  for (const auto* song : {&empty, &instant}) {
    Recorder sink;
    MidiPlayer p(&sink, true);
    ASSERT_EQ(p.Load(song->data(), static_cast<uint32_t>(song->size())), 1);
    ASSERT_EQ(p.Play(true), 1);
    for (int i = 0; i < 10; ++i) p.GetStream()->Advance(10000);
    EXPECT_EQ(p.IsPlaying(), 0) << "it ends instead of spinning";
    EXPECT_LE(sink.played.size(), 1u);
  }
}

}  // namespace

namespace {

TEST(MidiPlayerMerge, TracksMergeByTickInTrackOrderAndAnEmptyFirstTrackIsSkipped) {
  using midi_file::File;
  using midi_file::Track;
  const auto eot = midi_file::EndOfTrack();
  const std::vector<uint8_t> song =
      File(1, 96,
           {std::vector<uint8_t>{},  // a track of length 0
            Track({{0, {0x91, 1, 1}}, {10, {0x91, 2, 1}}, {0, eot}}),
            Track({{0, {0x92, 3, 1}}, {5, {0xB2, 7, 127}}, {5, {0x92, 4, 1}}, {0, eot}}),
            Track({{10, {0x93, 5, 1}}, {0, eot}})});
  Recorder sink;
  MidiPlayer p(&sink, true);
  ASSERT_EQ(p.Load(song.data(), static_cast<uint32_t>(song.size())), 1);
  ASSERT_EQ(p.Play(false), 1);
  for (int i = 0; i < 1000; ++i) p.GetStream()->Advance(1000);
  std::vector<std::pair<uint64_t, uint32_t>> got;
  for (const Played& e : sink.played) got.emplace_back(e.tick, e.message);
  const std::vector<std::pair<uint64_t, uint32_t>> want = {
      {0, 0x010191}, {0, 0x010392}, {5, 0x7F07B2}, {10, 0x010291}, {10, 0x010492}, {10, 0x010593}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(p.GetChannelVolume(2), 100) << "127 is full volume";
  EXPECT_EQ(p.GetChannelVolume(1), 100) << "untouched channels stay at 100";
}

}  // namespace
