/*
 * Checks events, the message queue between threads, the replaceable clock and the path helpers.
 * The thread tests wait with generous limits where a signal is expected and with short or zero
 * ones where none is, so a failure ends the wait instead of hanging it.
 */
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

TEST(ThreadsTest, AutoResetEventReleasesOneWait) {
  platform::Event e(false, false);
  EXPECT_FALSE(e.Wait(10));
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  // The wait before this one used up the signal, so the event is unset again.
  EXPECT_FALSE(e.Wait(0));
}

TEST(ThreadsTest, ManualResetEventStaysSet) {
  platform::Event e(true, false);
  std::thread t([&] { e.Set(); });
  EXPECT_TRUE(e.Wait(5000));
  EXPECT_TRUE(e.Wait(0));
  t.join();
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(ThreadsTest, QueueKeepsOrderAcrossThreadsAndRefusesAfterClose) {
  platform::ThreadQueue q;
  std::thread producer([&] {
    for (uint32_t i = 1; i <= 100; ++i) q.Post({i, static_cast<std::intptr_t>(i) * 2, 0});
  });
  for (uint32_t i = 1; i <= 100; ++i) {
    platform::ThreadMessage m;
    ASSERT_TRUE(q.Wait(m, 5000));
    EXPECT_EQ(m.id, i);
    EXPECT_EQ(m.wparam, static_cast<std::intptr_t>(i) * 2);
  }
  producer.join();
  platform::ThreadMessage m;
  // An open but empty queue gives up when the time runs out; after Close, a wait on it fails too.
  EXPECT_FALSE(q.Wait(m, 5));
  q.Close();
  EXPECT_FALSE(q.Post({1, 0, 0}));
  EXPECT_FALSE(q.Wait(m));
}

TEST(ClockTest, ManualClockDrivesTicksAndTime) {
  platform::ManualClock clock;
  // Declared after the clock it points to, so it is destroyed first.
  platform::ScopedClock use(&clock);
  clock.SetTicks(0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, and the low 32 bits of that are 0x10.
  clock.Advance(0x20);
  EXPECT_EQ(platform::TickCount(), 0x10u);  // wraps like a 32-bit tick count
  clock.SetNow({2024, 1, 2, 12, 34, 56, 0, 2});
  EXPECT_EQ(platform::Now().minute, 34);
}

TEST(PathsTest, HomeOverridesAndSeparatorsTurn) {
  auto dir = std::filesystem::temp_directory_path() / "zorp_paths_home";
  std::filesystem::remove_all(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  EXPECT_EQ(platform::WritableDir(), dir.string() + "/");
  // The folder was removed above, so finding it here shows that WritableDir creates it.
  EXPECT_TRUE(platform::DirectoryExists(dir.string()));
  // Unset again so that later tests in this process do not see the override.
  unsetenv("ZORP_HOME");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(platform::ToNativePath("skins\\frame.obr"), "skins/frame.obr");
  EXPECT_EQ(platform::JoinPath("a/", "/b"), "a/b");
  EXPECT_EQ(platform::ProgramDir().back(), '/');
}

}  // namespace
