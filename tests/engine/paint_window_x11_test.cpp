// The scene of the headless test drawn in a real window: a screenshot of the
// window on the X server shows exactly the pixels of the headless composition,
// both when the paint module is handed the scene and when the engine host
// window draws it from registered sprites through dirty rectangles.
// Needs a display; the CTest entry engine_paint_window_x11 gives it one with
// xvfb-run, elsewhere the tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/paint_module.h"
#include "engine/painter_window.h"
#include "engine/resource_module.h"
#include "engine/sprite_object.h"
#include "engine/support/blit_reference_scene.h"
#include "engine/support/test_home.h"
#include "engine/support/x11_screen.h"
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

bool HaveXDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || std::string(driver) == "x11");
}

// Screenshots the client area of `window` until it shows `want` (the X server
// may take a few rounds to show the first picture), painting it as the paint
// handler would between the rounds; the last screenshot.
std::vector<uint32_t> ScreenshotUntil(platform::Window& window, GdiPaintModule& paint,
                                      const std::vector<uint32_t>& want, const fs::path& dir) {
  int x = 0, y = 0;
  window.ClientToScreen(x, y);
  const std::string shot = (dir / "shot.png").string();
  std::vector<uint32_t> pixels;
  for (int attempt = 0; attempt < 25; ++attempt) {
    for (int i = 0; i < 5; ++i) {
      platform::PumpOnce(20);
      paint.OnMessage(MSG_PAINT, 0, 0);
    }
    if (!zorp_test::GrabScreen(x, y, kSceneWidth, kSceneHeight, shot, pixels)) {
      ADD_FAILURE() << "no screenshot";
      return {};
    }
    for (uint32_t& p : pixels) p |= 0xff000000u;
    if (pixels == want) break;
  }
  return pixels;
}

void ExpectSamePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (int py = 0; py < kSceneHeight; ++py) {
    for (int px = 0; px < kSceneWidth; ++px) {
      const size_t at = static_cast<size_t>(py * kSceneWidth + px);
      ASSERT_EQ(got[at], want[at]) << "pixel " << px << "," << py;
    }
  }
}

TEST(PaintWindow, ScreenshotShowsTheHeadlessComposition) {
  if (!HaveXDisplay()) GTEST_SKIP() << "no X display";
  TestHome home("paint_window_");
  const fs::path& dir = home.Path();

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
    ExpectSamePicture(ScreenshotUntil(*window, *onscreen.paint, headless.Picture(), dir), headless.Picture());
  }
  window->Destroy();
}

// The engine host window with its modules: the scene's pictures become
// registered sprites, the object module hands their dirty rectangles to the
// paint module, and after two of them change only the rectangles they
// touched are presented. The window shows the full recomposition of the
// final scene, which is also what the painter's display buffer holds.
TEST(PaintWindow, HostWindowDrawsRegisteredSpritesThroughDirtyRectangles) {
  if (!HaveXDisplay()) GTEST_SKIP() << "no X display";
  TestHome home("host_scene_");
  const fs::path& dir = home.Path();
  {
    COrbilonWnd wnd;
    ASSERT_TRUE(wnd.Create("host scene test", kWindowVisible, 0, platform::Rect{0, 0, kSceneWidth, kSceneHeight},
                           nullptr))
        << platform::LastWindowError();
    auto* resources = new ResourceModule;
    ASSERT_NE(wnd.StartEngine(nullptr, resources), 0u);
    ASSERT_EQ(resources->LoadPack(ScenePackPath().c_str()), 4);
    auto* objects = dynamic_cast<ObjectModule*>(wnd.GetCore()->GetModule(MODULE_OBJECT));
    auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetCore()->GetModule(MODULE_PAINT));
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(dynamic_cast<WindowPresenter*>(paint->GetPresenter()), nullptr);

    // The background of the scene, then one sprite per item in draw order.
    wnd.SetBackgroundColor(kSceneFill);
    ImageInfo red;
    paint->GetImageInfo(&red, "red", 0);
    paint->BlitImage(red, 2, 2, 8, 6, 0);
    objects->RedrawAll();
    std::vector<SceneItem> items = SceneItems();
    std::vector<SpriteObject*> sprites;
    for (const SceneItem& it : items) {
      ImageInfo info;
      ASSERT_NE(paint->GetImageInfo(&info, it.picture, 0)->record, nullptr) << it.picture;
      SpriteObject* sprite = objects->CreateSprite(&info, nullptr);
      sprite->MoveTo(it.x, it.y);
      sprite->SetSize(it.width, it.height);
      sprite->SetAngle(it.angle);
      sprite->SetAlpha(it.alpha);
      sprite->AddFlags(it.flags);
      sprite->Show();
      sprite->Update();
      sprites.push_back(sprite);
    }
    objects->Render();
    EXPECT_EQ(paint->GetPainter().Display()[0], ReferenceScene(*paint, items)[0]);

    // Two items change: the next render carries only their rectangles.
    items[0].x += 7, items[0].y += 3;
    items[2].angle += 20;
    sprites[0]->MoveTo(items[0].x, items[0].y);
    sprites[0]->Update();
    sprites[2]->SetAngle(items[2].angle);
    sprites[2]->Update();
    const std::vector<ViewRect> dirty = objects->GetDirtyRects();
    ASSERT_FALSE(dirty.empty());
    for (const ViewRect& r : dirty) EXPECT_FALSE(r == (ViewRect{0, 0, kSceneWidth, kSceneHeight})) << "not the whole view";
    objects->Render();

    const std::vector<uint32_t> want = ReferenceScene(*paint, items);
    std::vector<uint32_t> display(paint->GetPainter().Display(),
                                  paint->GetPainter().Display() + kSceneWidth * kSceneHeight);
    for (uint32_t& p : display) p |= 0xff000000u;
    ExpectSamePicture(display, want);
    ExpectSamePicture(ScreenshotUntil(*wnd.GetWindow(), *paint, want, dir), want);
    wnd.DestroyWindow();
  }
}

}  // namespace
