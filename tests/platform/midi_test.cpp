// The MIDI stream service under its manual clock with a recording sink:
// events play at their ticks by the division and the tempo records, marked
// events raise position notices, buffers come back when played and every
// queued one when stopped, a paused stream keeps its time, and the
// synthesiser is silence, not a failure, without a soundfont.
#include "platform/midi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/bytes.h"

namespace {

namespace midi = platform::midi;

struct Played {
  uint64_t tick;
  uint32_t message;
  uint64_t us;  // the stream time it was played at
  friend bool operator==(const Played&, const Played&) = default;
};

class Recorder : public midi::Sink {
 public:
  void Event(uint64_t tick, uint32_t message) override { played.push_back({tick, message, now}); }
  void Reset() override { ++resets; }
  std::vector<Played> played;
  uint64_t now = 0;
  int resets = 0;
};

struct Notices {
  std::vector<midi::Buffer*> done;
  std::vector<uint32_t> positions;
  int opens = 0, closes = 0;
  static void On(midi::Notice n, void* self, midi::Buffer* b) {
    auto* me = static_cast<Notices*>(self);
    switch (n) {
      case midi::Notice::Open: ++me->opens; break;
      case midi::Notice::Close: ++me->closes; break;
      case midi::Notice::Done: me->done.push_back(b); break;
      case midi::Notice::Position: me->positions.push_back(b->offset); break;
    }
  }
};

// A buffer of records {delta, 0, word}.
struct Records {
  explicit Records(std::vector<std::pair<uint32_t, uint32_t>> events) {
    for (auto [delta, word] : events) {
      platform::AppendLe32(bytes, delta);
      platform::AppendLe32(bytes, 0);
      platform::AppendLe32(bytes, word);
    }
    buffer.data = bytes.data();
    buffer.length = buffer.recorded = static_cast<uint32_t>(bytes.size());
  }
  std::vector<uint8_t> bytes;
  midi::Buffer buffer;
};

class MidiStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    midi::Stream::Options o;
    o.sink = &sink_;
    o.manualClock = true;
    stream_ = midi::Stream::Open(&Notices::On, &notices_, o);
    ASSERT_EQ(stream_->SetTimeDivision(100), midi::kOk);
  }
  // Advances in steps of 1 ms so each event's time is known to the ms.
  void Run(uint64_t ms) {
    for (uint64_t i = 0; i < ms; ++i) {
      sink_.now += 1000;
      stream_->Advance(1000);
    }
  }
  Recorder sink_;
  Notices notices_;
  std::unique_ptr<midi::Stream> stream_;
};

TEST_F(MidiStreamTest, EventsPlayAtTheirTicksThroughTempoChanges) {
  EXPECT_EQ(notices_.opens, 1);
  // 100 ticks a quarter at 0.5 s a quarter: 5 ms a tick; then 2.5 ms.
  Records a({{0, 0x403C90}, {100, 0x003C80 | midi::kCallbackBit}, {0, (midi::kKindTempo << 24) | 250000}});
  Records b({{100, 0x7F07B0 | midi::kCallbackBit}, {50, 0x004090}});
  ASSERT_EQ(stream_->Out(&a.buffer), midi::kOk);
  ASSERT_EQ(stream_->Out(&b.buffer), midi::kOk);
  EXPECT_EQ(stream_->Out(&a.buffer), midi::kStillPlaying);
  Run(100);
  EXPECT_TRUE(sink_.played.empty()) << "a stream opens paused";
  sink_.now = 0;
  stream_->Restart();
  Run(1000);
  const std::vector<Played> want = {
      {0, 0x403C90, 1000}, {100, 0x003C80, 500000}, {200, 0x7F07B0, 750000}, {250, 0x004090, 875000}};
  EXPECT_EQ(sink_.played, want);
  EXPECT_EQ(stream_->GetTempo(), 250000u);
  EXPECT_EQ(notices_.positions, (std::vector<uint32_t>{12, 0}));
  EXPECT_EQ(notices_.done, (std::vector<midi::Buffer*>{&a.buffer, &b.buffer}));
  EXPECT_FALSE(a.buffer.queued);
}

TEST_F(MidiStreamTest, PauseHoldsTimeAndStopHandsBackEveryQueuedBuffer) {
  Records a({{10, 0x90}, {10, 0x80}});
  Records b({{10, 0x90}});
  Records c({{10, 0x80}});
  for (Records* r : {&a, &b, &c}) stream_->Out(&r->buffer);
  stream_->Restart();
  Run(75);  // ticks 10 (50 ms) played, 20 not yet
  ASSERT_EQ(sink_.played.size(), 1u);
  stream_->Pause();
  Run(500);
  EXPECT_EQ(sink_.played.size(), 1u);
  stream_->Restart();
  Run(30);
  EXPECT_EQ(sink_.played.size(), 2u) << "the paused time did not count";
  EXPECT_EQ(notices_.done.size(), 1u);
  stream_->Stop();
  EXPECT_EQ(notices_.done, (std::vector<midi::Buffer*>{&a.buffer, &b.buffer, &c.buffer}));
  EXPECT_EQ(stream_->QueuedCount(), 0u);
  EXPECT_EQ(stream_->GetTick(), 0u);
  EXPECT_FALSE(stream_->IsRunning());
  stream_->Reset();
  EXPECT_EQ(sink_.resets, 1);
  stream_.reset();
  EXPECT_EQ(notices_.closes, 1);
}

// A piece can crowd far more events into a pass than can be played: one pass
// plays a bounded number and drops the time it could not keep up with, so a
// hostile file never holds the scheduler (a fuzzer's looped piece did).
TEST_F(MidiStreamTest, APassPlaysABoundedNumberOfEventsAndDropsTheBacklog) {
  std::vector<std::pair<uint32_t, uint32_t>> events(10000, {1, 0x403C90});
  events.insert(events.begin(), {0, (midi::kKindTempo << 24) | 1});  // 1 us a quarter
  Records a(events);
  ASSERT_EQ(stream_->SetTimeDivision(32000), midi::kOk);
  ASSERT_EQ(stream_->Out(&a.buffer), midi::kOk);
  stream_->Restart();
  stream_->Advance(1000);  // 1 ms would hold every one of them at this pace
  EXPECT_EQ(sink_.played.size(), 4095u) << "4096 events a pass, the tempo record among them";
  stream_->Advance(1000);
  EXPECT_EQ(sink_.played.size(), 8191u);
  for (int i = 0; i < 3; ++i) stream_->Advance(1000);
  EXPECT_EQ(sink_.played.size(), 10000u);
}

TEST_F(MidiStreamTest, MalformedBuffersAndDivisionsAreRefused) {
  Records a({{0, 0x90}});
  a.buffer.recorded = 5;
  EXPECT_EQ(stream_->Out(&a.buffer), midi::kInvalid);
  EXPECT_EQ(stream_->Out(nullptr), midi::kInvalid);
  EXPECT_EQ(stream_->SetTimeDivision(0), midi::kInvalid);
  EXPECT_EQ(stream_->SetTimeDivision(0x8000), midi::kInvalid);
  EXPECT_EQ(stream_->GetTimeDivision(), 100u);
}

TEST(MidiSynth, WithoutASoundfontTheStreamPlaysToSilence) {
  midi::SetSoundFontPath("/nonexistent/none.sf2");
  EXPECT_EQ(midi::SynthSink(), nullptr);
  Notices notices;
  auto stream = midi::Stream::Open(&Notices::On, &notices, {});
  Records a({{0, 0x403C90}});
  stream->Out(&a.buffer);
  stream->Restart();
  for (int i = 0; i < 200 && notices.done.empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(notices.done.size(), 1u) << "the scheduler thread played the buffer";
  stream.reset();
  midi::SetSoundFontPath("");
}

}  // namespace
