// The mahjong side bar as the player sees it at the program's fitted width
// (250 pixels on a 1024-pixel work area): the score board with touching
// tabs and no lines in its header row, the divider on its seam with the
// user list, the list's bold column titles, the chat box closed by its
// bottom piece and the game's input bar; composed by the engine and
// compared with a golden picture in tests/fixtures/mahjong/
// (ZORP_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "engine/support/golden_picture.h"
#include "frame/side_bar_layout.h"
#include "mahjong/mahjong_sub_system.h"
#include "session/frame_events.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kH = 560;

class Side : public CMahjongSubSystem {
 protected:
  int32_t OwnUserId() override { return 501; }
  bool IsMember(int32_t) override { return false; }
  bool IsPrivileged(int32_t) override { return false; }
  bool IsOffline() override { return false; }
};

TEST(MahjongSideBarPicture, AtTheFittedWidth) {
  const int w = SideBarWidthFor(true, 1024);
  ui_test::UiScene scene(w, kH);
  scene.Objects()->SetCamera(w / 2.0, kH / 2.0);
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_NE(res, nullptr);
  for (const char* pack : {"/app/skins/frame.obr", "/app/skins/side.obr"})
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
  const int metrics[][2] = {{METRIC_SCORE_TAB_HEIGHT, kMahjongScoreTabHeight},
                            {METRIC_SCORE_HEADER_HEIGHT, 22},
                            {METRIC_SCORE_ROW_HEIGHT, 26},
                            {METRIC_SCORE_COLUMN_WIDTH, 70},
                            {METRIC_HSCROLL_HEIGHT, 12}};
  for (const auto& m : metrics) scene.Root()->SetGlobalInt(m[0], m[1]);
  auto* side = scene.Add(new Side);
  PageRect r{0, 0, w, kH};
  side->SetRect(&r);
  ASSERT_TRUE(side->Boxes().divider);
  ASSERT_TRUE(side->Boxes().chat);
  EXPECT_EQ(side->Boxes().input->w, w - 8);
  scene.RunFor(50);
  scene.Objects()->RedrawAll();
  std::vector<uint32_t> pixels = scene.Shown();
  for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
  zorp_test::ExpectGoldenPicture(pixels, w, kH, std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/mahjong/side_bar_250.png",
                                 "mahjong side bar");
}

}  // namespace
