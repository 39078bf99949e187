// GBK text on a real screen: under an X server (xvfb-run, see
// input_x11.cmake) a registered canvas with text in the installed CJK font is
// composed by the engine in its host window, and a screenshot of the window
// shows exactly the paint module's picture, text included. Skipped without a
// display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/paint_module.h"
#include "engine/support/x11_screen.h"
#include "platform/png_file.h"
#include "platform/pump.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 60;

TEST(CanvasX11, TextOfACanvasReachesTheWindow) {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!display || !*display || (driver && std::string(driver) != "x11")) {
    GTEST_SKIP() << "no X display";
  }
  const fs::path dir = fs::path(testing::TempDir()) / ("canvas_x11_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  {
    COrbilonWnd wnd;
    ASSERT_TRUE(wnd.Create("canvas test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
    wnd.StartEngine(nullptr, nullptr);
    auto* objects = dynamic_cast<ObjectModule*>(wnd.GetCore()->GetModule(MODULE_OBJECT));
    auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetCore()->GetModule(MODULE_PAINT));
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(paint, nullptr);

    CanvasObject* label = objects->CreateCanvas(140, 24, 0xFFFFFF, nullptr);
    ASSERT_NE(label, nullptr);
    label->SetFont(16, 400, "宋体");
    label->SetTextColor(0x802000, 1.0);
    label->DrawText(2, 4, "麻将 Mahjong 中");
    label->MoveTo(80, 30);  // 10..150 x 18..42
    label->Show();
    label->Update();

    int sx = 0, sy = 0;
    wnd.GetWindow()->ClientToScreen(sx, sy);
    const std::string shot = (dir / "shot.png").string();
    std::vector<uint32_t> want, pixels;
    // The X server may take a few rounds to show the first picture.
    for (int attempt = 0; attempt < 25; ++attempt) {
      for (int i = 0; i < 10; ++i) platform::PumpOnce(10);
      wnd.OnPaint();
      const uint32_t* shown = paint->GetPainter().Display();
      ASSERT_NE(shown, nullptr);
      want.assign(shown, shown + kWidth * kHeight);
      ASSERT_TRUE(zorp_test::GrabScreen(sx, sy, kWidth, kHeight, shot, pixels)) << "no screenshot";
      for (uint32_t& p : pixels) p &= 0xFFFFFFu;
      for (uint32_t& p : want) p &= 0xFFFFFFu;
      if (pixels == want) break;
    }
    ASSERT_EQ(pixels.size(), want.size());
    for (size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(pixels[i], want[i]) << "pixel " << i % kWidth << "," << i / kWidth;
    // The canvas's box holds its near-white background and dark ink.
    int ink = 0, paper = 0;
    for (int y = 18; y < 42; ++y)
      for (int x = 10; x < 150; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y * kWidth + x)];
        ink += (p & 0xFF) > 0x40 && ((p >> 16) & 0xFF) < 0x80;  // blue-ish text colour
        paper += (p & 0xF0F0F0) == 0xF0F0F0;
      }
    EXPECT_GT(ink, 50);
    EXPECT_GT(paper, 140 * 24 / 2);
  }
  fs::remove_all(dir);
}

}  // namespace
