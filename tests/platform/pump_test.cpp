// The UI pump: timers that coalesce under a driven clock, posted and sent
// messages, wake-ups from other threads, handles that go away, quit.
#include "platform/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

// The quit state outlives a single test, and PumpOnce returns false while it is set. It is
// therefore cleared on both sides, so a test that posts quit cannot stop the pump for the next
// one.
class PumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetQuit();
    handle = platform::AllocateHandle();
  }
  void TearDown() override {
    platform::RemoveHandle(handle);
    platform::ResetQuit();
  }
  platform::WindowHandle handle = 0;
};

TEST_F(PumpTest, TimersTickOnceWhenDueAndNeverBurst) {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  clock.SetTicks(1000);
  std::vector<uint32_t> ticks;
  ASSERT_EQ(platform::SetTimer(handle, 7, 5, [&](platform::WindowHandle h, uint32_t id) {
              EXPECT_EQ(h, handle);
              EXPECT_EQ(id, 7u);
              ticks.push_back(platform::TickCount());
            }),
            7u);
  platform::PumpOnce(0);
  EXPECT_TRUE(ticks.empty()) << "not due before its interval";
  // Set at 1000 with an interval of 5, the timer is due at 1005. At 1004 nothing fires; at 1005
  // the first pass fires it and the second, at the same tick, must not.
  clock.Advance(4);
  platform::PumpOnce(0);
  EXPECT_TRUE(ticks.empty());
  clock.Advance(1);
  platform::PumpOnce(0);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{1005}));

  // A slow frame: 100 ms pass. One tick, not twenty.
  clock.Advance(100);
  // The clock now reads 1105, twenty intervals on. The first pass fires once and sets the next due
  // time to 1110, so 1109 stays quiet and 1110 gives the third tick.
  for (int i = 0; i < 5; ++i) platform::PumpOnce(0);
  EXPECT_EQ(ticks.size(), 2u);
  // Re-armed from the late tick.
  clock.Advance(4);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks.size(), 2u);
  clock.Advance(1);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks.size(), 3u);

  // Restarting a timer replaces it; killing it stops it.
  platform::SetTimer(handle, 7, 50, [&](platform::WindowHandle, uint32_t) { ticks.push_back(0); });
  // The replacement pushes 0 where the old callback pushed the tick count. Had the old 5 ms timer
  // survived, it would have fired within these 49 ms.
  clock.Advance(49);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks.size(), 3u);
  clock.Advance(1);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks.back(), 0u);
  EXPECT_TRUE(platform::KillTimer(handle, 7));
  EXPECT_FALSE(platform::KillTimer(handle, 7));
  clock.Advance(500);
  platform::PumpOnce(0);
  EXPECT_EQ(ticks.size(), 4u);
  EXPECT_EQ(platform::SetTimer(handle, 0, 5, nullptr), 0u) << "id 0 is refused";
}

TEST_F(PumpTest, TimerKilledByAnotherTimerInTheSamePassDoesNotFire) {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  int second = 0;
  // Both timers are due in the same pass and timer 1 runs first. The pump therefore has to look
  // again whether timer 2 still exists before calling it.
  platform::SetTimer(handle, 1, 10, [&](platform::WindowHandle h, uint32_t) { platform::KillTimer(h, 2); });
  platform::SetTimer(handle, 2, 10, [&](platform::WindowHandle, uint32_t) { ++second; });
  clock.Advance(10);
  platform::PumpOnce(0);
  EXPECT_EQ(second, 0);
}

TEST_F(PumpTest, PostedMessagesArriveInOrderFromAnyThread) {
  std::vector<std::pair<uint32_t, std::intptr_t>> got;
  platform::SetMessageProc(handle, [&](uint32_t m, std::intptr_t w, std::intptr_t) -> std::intptr_t {
    got.push_back({m, w});
    return 0;
  });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform::PostWindowMessage(handle, 100 + i, i, 0));
  std::thread other([&] {
    for (int i = 3; i < 6; ++i) platform::PostWindowMessage(handle, 100 + i, i, 0);
  });
  // Posting only queues; the handler runs inside PumpOnce on this thread, so got needs no lock.
  // The second thread starts after the first three posts, which fixes the order as 100 to 105.
  other.join();
  while (got.size() < 6) platform::PumpOnce(1000);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[static_cast<size_t>(i)].first, 100u + i);

  EXPECT_FALSE(platform::PostWindowMessage(platform::AllocateHandle(), 1, 0, 0)) << "nobody takes it";
  // Messages still pending when the handle goes are dropped.
  platform::PostWindowMessage(handle, 999, 0, 0);
  platform::RemoveHandle(handle);
  platform::PumpOnce(0);
  EXPECT_EQ(got.size(), 6u);
}

TEST_F(PumpTest, SentMessagesWaitForTheUiThread) {
  // Makes the test's thread the pump thread, which decides whether a send calls the handler
  // directly or has to wait for a pump pass.
  platform::BindPumpThread();
  platform::SetMessageProc(handle, [](uint32_t m, std::intptr_t w, std::intptr_t l) -> std::intptr_t {
    EXPECT_TRUE(platform::OnPumpThread());
    return static_cast<std::intptr_t>(m) + w + l;
  });
  EXPECT_EQ(platform::SendWindowMessage(handle, 10, 1, 2), 13) << "on the UI thread it runs at once";
  std::atomic<std::intptr_t> result{-1};
  std::atomic<bool> sent{false};
  std::thread other([&] {
    // This send blocks until the main thread pumps, so joining before the pump loop would
    // deadlock. WakePump comes after sent is set, so a pass waiting up to 1000 ms returns and sees
    // the flag.
    result = platform::SendWindowMessage(handle, 20, 3, 4);
    sent = true;
    platform::WakePump();
  });
  while (!sent) platform::PumpOnce(1000);
  other.join();
  EXPECT_EQ(result, 27);
  EXPECT_EQ(platform::SendWindowMessage(platform::AllocateHandle(), 1, 0, 0), 0);
}

TEST_F(PumpTest, QuitEndsTheLoopWithItsCode) {
  platform::SetMessageProc(handle, [](uint32_t m, std::intptr_t, std::intptr_t) -> std::intptr_t {
    if (m == 1) platform::PostQuit(42);
    return 0;
  });
  std::thread other([&] { platform::PostWindowMessage(handle, 1, 0, 0); });
  EXPECT_EQ(platform::RunMessageLoop(), 42);
  other.join();
  EXPECT_TRUE(platform::QuitRequested());
  // Quit stays in force after the loop has returned, until ResetQuit clears it.
  EXPECT_FALSE(platform::PumpOnce(0));
}

}  // namespace
