// The scene of the headless test drawn in a real window: a screenshot of the
// window on the X server shows exactly the pixels of the headless composition.
// Needs a display; the CTest entry engine_paint_window_x11 gives it one with
// xvfb-run, elsewhere the test skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/game_core.h"
#include "engine/paint_module.h"
#include "engine/painter_window.h"
#include "engine/resource_module.h"
#include "engine/support/blit_reference_scene.h"
#include "platform/png_file.h"
#include "platform/pump.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

struct Engine {
  GameCore core;
  GdiPaintModule* paint = nullptr;
  bool Load(platform::Window* window, Presenter* presenter) {
    core.Init(window);
    auto* resources = new ResourceModule;
    if (core.LoadModule(resources, true, false) != ORBILON_RETURN_SUCCESS) return false;
    if (resources->LoadPack(ScenePackPath().c_str()) != 4) return false;
    paint = presenter ? new GdiPaintModule(presenter) : new GdiPaintModule();
    if (core.LoadModule(paint, true, true) != ORBILON_RETURN_SUCCESS) return false;
    paint->SetSize(kSceneWidth, kSceneHeight);
    return true;
  }
  ~Engine() { core.UnloadAllModules(); }
};

TEST(PaintWindow, ScreenshotShowsTheHeadlessComposition) {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!display || !*display || (driver && std::string(driver) != "x11")) {
    GTEST_SKIP() << "no X display";
  }
  const fs::path dir = fs::path(testing::TempDir()) / ("paint_window_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);

  HeadlessPresenter headless;
  Engine offscreen;
  ASSERT_TRUE(offscreen.Load(nullptr, &headless));
  ComposeScene(*offscreen.paint, SceneItems());

  platform::WindowOptions options;
  options.titleUtf8 = "paint window test";
  options.x = 0, options.y = 0;
  options.width = kSceneWidth, options.height = kSceneHeight;
  options.borderless = true;
  std::unique_ptr<platform::Window> window = platform::Window::Create(options, nullptr);
  ASSERT_NE(window, nullptr) << platform::LastWindowError();
  {
    Engine onscreen;
    ASSERT_TRUE(onscreen.Load(window.get(), nullptr));
    ASSERT_NE(dynamic_cast<WindowPresenter*>(onscreen.paint->GetPresenter()), nullptr);
    ComposeScene(*onscreen.paint, SceneItems());
    // Let the window map, then paint it as the paint handler would; the X
    // server may take a few rounds to show the first picture.
    int x = 0, y = 0;
    window->ClientToScreen(x, y);
    const std::string shot = (dir / "shot.png").string();
    const std::string cmd = "import -window root -crop " + std::to_string(kSceneWidth) + "x" +
                            std::to_string(kSceneHeight) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                            " +repage png32:" + shot;
    const std::vector<uint32_t> want = headless.Picture();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    for (int attempt = 0; attempt < 25; ++attempt) {
      for (int i = 0; i < 5; ++i) {
        platform::PumpOnce(20);
        onscreen.paint->OnMessage(MSG_PAINT, 0, 0);
      }
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      ASSERT_TRUE(platform::ReadPngFile(shot, pixels, w, h));
      ASSERT_EQ(w, kSceneWidth);
      ASSERT_EQ(h, kSceneHeight);
      for (uint32_t& p : pixels) p |= 0xff000000u;
      if (pixels == want) break;
    }
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < w; ++px) {
        const size_t at = static_cast<size_t>(py * w + px);
        ASSERT_EQ(pixels[at], want[at]) << "pixel " << px << "," << py;
      }
    }
  }
  window->Destroy();
  fs::remove_all(dir);
}

}  // namespace
