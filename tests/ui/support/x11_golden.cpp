/*
 * Drives a window from outside with xdotool, pumps the platform loop until a condition holds or a
 * time has passed, and hands the picture checks to zorp_test.
 */
#include "ui/support/x11_golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/support/window_picture.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace fs = std::filesystem;

namespace ui_test {

void Xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  // A failed ASSERT returns from this helper only, so the calling test goes on.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs) {
  const uint32_t start = platform::TickCount();
  // The condition is tested before the limit, so one that already holds succeeds even with limitMs
  // 0.
  while (!done()) {
    if (platform::TickCount() - start > limitMs) return false;
    platform::PumpOnce(10);
  }
  return true;
}

void PumpFor(uint32_t ms) {
  const uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < ms) platform::PumpOnce(10);
}

void ExpectWindowPicture(COrbilonWnd& wnd, const fs::path& dir, const std::string& golden, int width, int height,
                         const std::string& fixtures) {
  zorp_test::ExpectWindowPicture(wnd, width, height, (dir / (golden + ".shot.png")).string(),
                                 std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/" + fixtures + "/" + golden + ".png",
                                 golden);
}

}  // namespace ui_test
