// A scene from a test pack composed by the paint module without a window:
// it matches the scalar blitter model pixel for pixel and the stored picture
// tests/fixtures/paint/scene.png (ZORP_UPDATE_GOLDEN=1 rewrites that picture),
// and later presents of a few dirty rectangles match a full recomposition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/game_core.h"
#include "engine/paint_module.h"
#include "engine/resource_module.h"
#include "engine/support/blit_reference_scene.h"
#include "engine/support/test_home.h"
#include "platform/png_file.h"

namespace fs = std::filesystem;

namespace {

class PaintSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.Init(nullptr);
    auto* resources = new ResourceModule;
    ASSERT_EQ(core_.LoadModule(resources, true, false), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(resources->LoadPack(ScenePackPath().c_str()), 4);
    paint_ = new GdiPaintModule(&screen_);
    ASSERT_EQ(core_.LoadModule(paint_, true, true), ORBILON_RETURN_SUCCESS);
    paint_->SetSize(kSceneWidth, kSceneHeight);
  }
  void TearDown() override { core_.UnloadAllModules(); }

  TestHome home_{"scene_"};
  const fs::path& dir_ = home_.Path();
  GameCore core_;
  HeadlessPresenter screen_;
  GdiPaintModule* paint_ = nullptr;
};

TEST_F(PaintSceneTest, MatchesTheModelAndTheStoredPicture) {
  const std::vector<SceneItem> items = SceneItems();
  ComposeScene(*paint_, items);
  for (const SceneItem& it : items) {
    ImageInfo info;
    ASSERT_NE(paint_->GetImageInfo(&info, it.picture, 0)->record, nullptr) << it.picture;
  }
  const std::vector<uint32_t> shown = screen_.Picture();
  ASSERT_EQ(shown, ReferenceScene(*paint_, items));

  if (std::getenv("ZORP_UPDATE_GOLDEN")) {
    ASSERT_TRUE(screen_.WritePng(SceneGoldenPath()));
  }
  std::vector<uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(SceneGoldenPath(), golden, w, h));
  ASSERT_EQ(w, kSceneWidth);
  ASSERT_EQ(h, kSceneHeight);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y * w + x);
      ASSERT_EQ(shown[at], golden[at]) << "pixel " << x << "," << y;
    }
  }
  // What the headless presenter writes reads back as the same picture.
  const std::string written = (dir_ / "scene.png").string();
  ASSERT_TRUE(screen_.WritePng(written));
  std::vector<uint32_t> back;
  ASSERT_TRUE(platform::ReadPngFile(written, back, w, h));
  EXPECT_EQ(back, shown);
}

TEST_F(PaintSceneTest, DirtyRectanglesGiveTheFullRecomposition) {
  std::vector<SceneItem> items = SceneItems();
  ComposeScene(*paint_, items);
  // Move two items; only their old and new rectangles are presented.
  items[0].x += 7, items[0].y += 3;
  items[2].angle += 20;
  PresentScene(*paint_, items, {{2, 2, 24, 16}, {16, 14, 33, 31}, {10, 3, 26, 18}});
  EXPECT_EQ(screen_.Picture(), ReferenceScene(*paint_, items));
}

}  // namespace
