#include "ui/support/x11_golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/game_core.h"
#include "engine/orbilon_wnd.h"
#include "engine/paint_module.h"
#include "engine/support/x11_screen.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/pump.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace ui_test {

void Xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs) {
  const uint32_t start = platform::TickCount();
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
  auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetCore()->GetModule(MODULE_PAINT));
  ASSERT_NE(paint, nullptr);
  int sx = 0, sy = 0;
  wnd.GetWindow()->ClientToScreen(sx, sy);
  const std::string shot = (dir / (golden + ".shot.png")).string();
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> want, pixels;
  for (int attempt = 0; attempt < 25; ++attempt) {
    PumpFor(100);
    wnd.OnPaint();
    const uint32_t* shown = paint->GetPainter().Display();
    ASSERT_NE(shown, nullptr);
    want.assign(shown, shown + count);
    ASSERT_TRUE(zorp_test::GrabScreen(sx, sy, width, height, shot, pixels)) << "no screenshot";
    for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
    for (uint32_t& p : want) p = (p & 0xFFFFFFu) | 0xFF000000u;
    if (pixels == want) break;
  }
  ASSERT_EQ(pixels, want) << "the window does not show the engine's picture (" << golden << ")";
  zorp_test::ExpectGoldenPicture(pixels, width, height,
                                 std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/" + fixtures + "/" + golden + ".png", golden);
}

}  // namespace ui_test
