/*
 * Pumps events, repaints, copies the engine's picture and grabs the screen in each round, so both
 * pictures follow the same paint. ExpectWindowPicture only works out the client area's screen
 * origin and hands over to ExpectWindowPictureAt. A failed ASSERT leaves just the function it
 * stands in, so the caller's test body runs on.
 */
#include "engine/support/window_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/orbilon_wnd.h"
#include "engine/paint_module.h"
#include "engine/support/golden_picture.h"
#include "engine/support/x11_screen.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace zorp_test {

namespace {

void PumpFor(uint32_t ms) {
  const uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < ms) platform::PumpOnce(10);
}

}  // namespace

void ExpectWindowPicture(COrbilonWnd& wnd, int width, int height, const std::string& shotPath,
                         const std::string& goldenPath, const std::string& label) {
  int sx = 0, sy = 0;
  wnd.GetWindow()->ClientToScreen(sx, sy);
  ExpectWindowPictureAt(wnd, sx, sy, width, height, shotPath, goldenPath, label);
}

void ExpectWindowPictureAt(COrbilonWnd& wnd, int sx, int sy, int width, int height, const std::string& shotPath,
                           const std::string& goldenPath, const std::string& label) {
  auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetCore()->GetModule(MODULE_PAINT));
  ASSERT_NE(paint, nullptr);
  std::vector<uint32_t> want, pixels;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Up to 25 rounds of at least 100 ms give the screen about 2.5 s; a lasting mismatch is reported
  // after the loop.
  for (int attempt = 0; attempt < 25; ++attempt) {
    PumpFor(100);
    wnd.OnPaint();
    const uint32_t* shown = paint->GetPainter().Display();
    ASSERT_NE(shown, nullptr);
    // Reads rows on end, so the display must be exactly width pixels wide.
    want.assign(shown, shown + n);
    ASSERT_TRUE(GrabScreen(sx, sy, width, height, shotPath, pixels)) << "no screenshot";
    // Only colour counts: 0x00123456 and 0xFF123456 both become 0xFF123456.
    for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
    for (uint32_t& p : want) p = (p & 0xFFFFFFu) | 0xFF000000u;
    if (pixels == want) break;
  }
  ASSERT_EQ(pixels, want) << "the window does not show the engine's picture (" << label << ")";
  ExpectGoldenPicture(pixels, width, height, goldenPath, label);
}

}  // namespace zorp_test
