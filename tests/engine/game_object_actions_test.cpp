// The timed actions under a driven engine clock: what each run changes, when
// it runs, when it finishes and delivers its completion event, and the
// starts that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/game_object.h"
#include "engine/image_record.h"
#include "engine/object_module.h"
#include "engine/sprite_object.h"
#include "engine/support/manual_core_clock.h"

namespace {

// A completion code of the tests' own; they look for it in the probe's events.
constexpr int kDone = 4711;

// Notes every alpha, position and size it is given, with the engine time,
// and the events it receives.
class Probe : public GameObject {
 public:
  explicit Probe(GameCore* core) : core_(core) {}
  void SetAlpha(double a) override {
    // The base class acts first, then the call is noted. alphas and alphaTimes grow together, so
    // the same index belongs to the same call.
    GameObject::SetAlpha(a);
    alphas.push_back(a);
    alphaTimes.push_back(core_->GetTime());
  }
  void MoveTo(double x, double y) override {
    GameObject::MoveTo(x, y);
    // Only x is kept; a test that needs y reads it from the object.
    xs.push_back(x);
  }
  int OnEvent(const EventRecord* rec) override {
    events.push_back(rec->code);
    eventTimes.push_back(core_->GetTime());
    return GameObject::OnEvent(rec);
  }
  std::vector<double> alphas, xs;
  std::vector<uint32_t> alphaTimes, eventTimes;
  std::vector<int> events;

 private:
  GameCore* core_;
};

class TimedActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.Init(nullptr);
    objects_ = new ObjectModule;
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    probe_ = new Probe(&core_);
    objects_->AddObject(probe_, nullptr);
    // Puts the probe at a known start; clearing xs afterwards leaves only the moves made by the
    // actions.
    probe_->MoveTo(0, 0);
    probe_->xs.clear();
  }
  void TearDown() override { core_.UnloadAllModules(); }
  // Frames every 5 ms, as the engine timer gives them.
  void RunUntil(int64_t ms) {
    while (clock_.ms < ms) {
      // The clock moves before the frame, so the last frame runs at the first 5 ms step at or
      // after ms. If the clock is already there, no frame runs.
      clock_.ms += 5;
      core_.Run();
    }
  }
  // Refills the single record done_ on each call and addresses it to the probe, so completions end
  // up in events.
  const EventRecord* Done() { return MakeEventRecord(&done_, probe_->GetId(), kDone, 0, 0); }

  // Declared before core_, which holds its address.
  ManualCoreClock clock_;
  GameCore core_{&clock_};
  ObjectModule* objects_ = nullptr;
  Probe* probe_ = nullptr;
  EventRecord done_;
};

TEST_F(TimedActionsTest, FadeInReachesExactlyOneOnTheRunAfterTheClampAndDelivers) {
  probe_->SetAlpha(0);
  probe_->alphas.clear();
  probe_->alphaTimes.clear();
  ASSERT_NE(probe_->FadeTo(probe_, 0.1, 1.0, 0, Done()), 0u);
  RunUntil(1000);
  ASSERT_EQ(probe_->events, (std::vector<int>{kDone}));
  const std::vector<double>& a = probe_->alphas;
  ASSERT_GE(a.size(), 11u);
  // Adding 0.1 ten times in doubles gives slightly less than 1, so the steps are compared with a
  // tolerance. The last two values are left out here and must be exactly 1.0.
  for (size_t i = 0; i + 2 < a.size(); ++i) EXPECT_NEAR(a[i], 0.1 * (i + 1), 1e-9) << i;
  EXPECT_EQ(a[a.size() - 2], 1.0) << "the clamped step";
  EXPECT_EQ(a.back(), 1.0) << "the finishing run sets the target itself";
  // 30 ms is two of the object module's 15 ms runs.
  for (size_t i = 1; i < a.size(); ++i) EXPECT_EQ(probe_->alphaTimes[i] - probe_->alphaTimes[i - 1], 30u);
  // The completion arrives at the same engine time as the last alpha, not a frame later.
  EXPECT_EQ(probe_->eventTimes[0], probe_->alphaTimes.back());
  EXPECT_EQ(objects_->GetEventCount(), 0);
}

TEST_F(TimedActionsTest, RefusedStartsPostNothing) {
  probe_->SetAlpha(1.0);
  // Compared after the refusals, to show that a refused start leaves no message behind.
  const size_t posted = core_.GetPostedCount();
  EXPECT_EQ(probe_->FadeTo(probe_, 0.1, 0.0, 0, Done()), 0u) << "rising step toward a lower target";
  EXPECT_EQ(probe_->FadeTo(probe_, 0.0, 0.5, 0, Done()), 0u) << "no step";
  EXPECT_EQ(probe_->FadeTo(nullptr, -0.1, 0.0, 0, Done()), 0u);
  EXPECT_EQ(probe_->Blink(nullptr, 0.1, 1, 0, 1, 0, nullptr), 0u);
  EXPECT_EQ(probe_->PlaySoundDelayed("abcdefghijklmnopqrstuvwxyz012345", 1, nullptr), 0u) << "32 characters";
  EXPECT_EQ(probe_->RepeatEvent(0, 3, Done()), 0u) << "period 0";
  EventRecord nobody;
  // The receiver id belongs to no object, so this start is refused although the period and count
  // are valid.
  EXPECT_EQ(probe_->RepeatEvent(100, 3, MakeEventRecord(&nobody, 99999, 1, 0, 0)), 0u);
  // Checked before the accepted start below, which may post.
  EXPECT_EQ(core_.GetPostedCount(), posted);
  EXPECT_NE(probe_->PlaySoundDelayed("abcdefghijklmnopqrstuvwxyz01234", 1, nullptr), 0u) << "31 fit";
}

TEST_F(TimedActionsTest, BlinkEndsOnItsThirdTurnAtTheUpperBound) {
  probe_->SetAlpha(1.0);
  probe_->alphas.clear();
  probe_->alphaTimes.clear();
  ASSERT_NE(probe_->Blink(probe_, 0.1, 3, 200, 1.0, 0.3, Done()), 0u);
  RunUntil(60000);
  ASSERT_EQ(probe_->events, (std::vector<int>{kDone}));
  int uppers = 0;
  // The comparison adds 1 for each alpha that is exactly at the upper bound, so a value that only
  // comes near 1.0 does not count.
  for (double a : probe_->alphas) uppers += a == 1.0;
  EXPECT_EQ(uppers, 3);
  EXPECT_EQ(probe_->alphas.back(), 1.0);
  // From 1.0 down to 0.3 is seven steps of 0.1, whose rounding errors add up, hence the tolerance.
  EXPECT_NEAR(*std::min_element(probe_->alphas.begin(), probe_->alphas.end()), 0.3, 1e-9);
  // The object module runs every 15 ms of 5-ms frames: the first run at or
  // after each 200 ms.
  for (size_t i = 1; i < probe_->alphaTimes.size(); ++i) {
    // Runs fall on multiples of 15 ms, so a 200 ms period is met at 210, the only multiple between
    // these two limits.
    EXPECT_GE(probe_->alphaTimes[i] - probe_->alphaTimes[i - 1], 200u);
    EXPECT_LT(probe_->alphaTimes[i] - probe_->alphaTimes[i - 1], 215u);
  }
}

TEST_F(TimedActionsTest, AcceleratedMoveTruncatesItsFiguresAndTakesTheirMagnitude) {
  // speed 2.7 and acceleration -1.5 become 2 and 1: 3, then 4, 5, ... px a run.
  ASSERT_NE(probe_->MoveToAccelerated(probe_, 30, 0, 2.7, -1.5, 0, Done()), 0u);
  RunUntil(2000);
  // The steps are 3, 4, 5, 6 and 7, which reach 25. The next step of 8 would give 33, so the move
  // ends on 30.
  EXPECT_EQ(probe_->xs, (std::vector<double>{3, 7, 12, 18, 25, 30}));
  EXPECT_EQ(probe_->events, (std::vector<int>{kDone}));
  // Diagonal: the straight line, then the target itself once within a step.
  probe_->xs.clear();
  probe_->MoveTo(0, 0);
  // Cleared again because the MoveTo back to the start was noted as well.
  probe_->xs.clear();
  probe_->MoveToAccelerated(probe_, 6, 8, 5, 0, 0, nullptr);
  RunUntil(4000);
  // The distance is 10 and the speed 5 with no acceleration. The first run reaches (3, 4); the
  // remaining 5 is within one step, so the second lands on (6, 8).
  ASSERT_EQ(probe_->xs.size(), 2u);
  EXPECT_DOUBLE_EQ(probe_->xs[0], 3.0);
  EXPECT_EQ(probe_->GetY(), 8.0);
}

TEST_F(TimedActionsTest, RepeatedEventsCatchUpInALateRunAndStopAtTheirCount) {
  EventRecord tick;
  ASSERT_NE(probe_->RepeatEvent(100, 3, MakeEventRecord(&tick, probe_->GetId(), 555, 0, 0)), 0u);
  RunUntil(15);  // the first run: nothing is due yet
  EXPECT_TRUE(probe_->events.empty());
  clock_.ms += 350;  // the engine was held up
  core_.Run();
  // The single frame at 365 ms is past all three 100 ms periods, so it delivers the three events
  // together.
  EXPECT_EQ(probe_->events, (std::vector<int>{555, 555, 555}));
  EXPECT_EQ(objects_->GetEventCount(), 0) << "finished in that run";
}

TEST_F(TimedActionsTest, AShowInTheSecondGroupWaitsForTheFirstGroup) {
  probe_->Hide();
  probe_->BeginGroup();
  probe_->Wait(100, Done());
  probe_->NextGroup();
  probe_->ShowDelayed(probe_, true, nullptr);
  probe_->EndGroup();
  RunUntil(95);
  EXPECT_FALSE(probe_->IsShown());
  RunUntil(200);
  EXPECT_TRUE(probe_->IsShown());
  // Only the wait carries an event; the show was given none.
  ASSERT_EQ(probe_->eventTimes.size(), 1u);
  EXPECT_GE(probe_->eventTimes[0], 100u);
}

TEST_F(TimedActionsTest, WaitTimeCountsFromItsCreation) {
  probe_->BeginGroup();
  probe_->Wait(200, nullptr);
  probe_->NextGroup();
  // Created at time 0 like the first wait, its 150 ms are over before the first group ends at
  // about 200. Counted from the start of its own group, it would end at about 350.
  probe_->WaitTime(150, Done());
  probe_->EndGroup();
  RunUntil(400);
  ASSERT_EQ(probe_->eventTimes.size(), 1u);
  EXPECT_LE(probe_->eventTimes[0], 230u) << "its time ran while the first group waited";
}

TEST_F(TimedActionsTest, ResizeStepsToTheTargetAndFlipLandsOnTheOtherFace) {
  probe_->SetSize(10, 10);
  // With steps of 8 and 4 the width goes 18, 26, 30 and the height 14, 16: each side stops at its
  // own target although they need different numbers of steps.
  ASSERT_NE(probe_->ResizeTo(probe_, 10, 10, 30, 16, 8, 4, Done()), 0u);
  RunUntil(500);
  EXPECT_EQ(probe_->GetWidth(), 30);
  EXPECT_EQ(probe_->GetHeight(), 16);
  EXPECT_EQ(probe_->events, (std::vector<int>{kDone}));

  auto* card = new SpriteObject;
  objects_->AddObject(card, nullptr);
  ImageInfo front, back;
  front.width = back.width = 40;
  front.height = back.height = 20;
  front.frame = 1;
  back.frame = 2;
  card->SetImage(&front, true);
  ASSERT_NE(probe_->Flip(card, 30, 180, &back, 0, nullptr), 0u);
  RunUntil(1500);
  EXPECT_EQ(objects_->GetEventCount(), 0);
  EXPECT_EQ(card->GetFrame(), 2) << "the other face shows";
  // At 180 degrees the card is flat again, so the full width of 40 is back.
  EXPECT_NEAR(card->GetWidth(), 40, 1e-3) << "the last run draws the end angle";
}

TEST_F(TimedActionsTest, FrameLoopsRunForEverOrStopOnTheFrameBeforeTheStart) {
  ImageRecord record;
  uint32_t durations[3] = {100, 100, 100};
  record.serial = 5;
  record.width = record.height = 4;
  record.frameCount = 3;
  record.flags = IMAGE_DURATIONS;
  record.durations = durations;
  ImageInfo info;
  // The same serial as the record's; the change near the end breaks this match.
  info.serial = 5;
  info.record = &record;
  info.width = info.height = 4;
  const auto sprite = [&] {
    auto* s = new SpriteObject;
    objects_->AddObject(s, nullptr);
    s->SetImage(&info, true);
    return s;
  };
  SpriteObject* forever = sprite();
  SpriteObject* once = sprite();
  // -1 asks for endless passes; the sprite below gets one pass starting at frame 1.
  ASSERT_NE(probe_->AnimateFrames(forever, 0, -1, 0, 0, nullptr), 0u);
  ASSERT_NE(probe_->AnimateFrames(once, 0, 1, 1, 0, Done()), 0u);
  RunUntil(150);
  // Each frame lasts 100 ms, so 150 ms falls in the second one.
  EXPECT_EQ(forever->GetFrame(), 1) << "the frame the elapsed time reaches";
  RunUntil(2000);
  EXPECT_EQ(objects_->GetEventCount(), 1) << "the endless loop still runs";
  EXPECT_EQ(probe_->events, (std::vector<int>{kDone}));
  // From frame 1 the single pass shows 1, 2 and then 0.
  EXPECT_EQ(once->GetFrame(), 0) << "one pass from frame 1 ends on frame 0";
  // The record's serial no longer equals the sprite's, and that ends even the endless loop.
  record.serial = 6;  // the picture went away
  RunUntil(2100);
  EXPECT_EQ(objects_->GetEventCount(), 0);
  // The durations are an array on the stack, so the record lets go of them before it is destroyed.
  record.durations = nullptr;
}

struct CallLog {
  // The deferred call passes only a pointer to its argument bytes, so the function casts them back
  // and leaves the value in a static for the test.
  static void Note(void* bytes) { seen = *static_cast<int*>(bytes); }
  static inline int seen = 0;
};

TEST_F(TimedActionsTest, ADeferredCallGetsItsCopiedArguments) {
  int value = 42;
  ASSERT_NE(probe_->CallDelayed(&CallLog::Note, &value, sizeof value), 0u);
  // Changed before the call runs: reading 42 below shows that the bytes were copied at the start,
  // not read through the pointer later.
  value = 0;
  RunUntil(20);
  EXPECT_EQ(CallLog::seen, 42);
}

}  // namespace
