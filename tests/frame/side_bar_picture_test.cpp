// The side bar as the player sees it, at the widths the window gives it: a
// work area under 1125 pixels (250), 1152 (256) and 1280 or more (282),
// composed by the engine and compared with golden pictures in
// tests/fixtures/frame/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "frame/chat_box.h"
#include "frame/side_bar_layout.h"
#include "frame/sub_system.h"
#include "platform/png_file.h"
#include "session/frame_events.h"
#include "ui/support/ui_scene.h"

namespace {

// Composes the bar at three widths in a test scene, sends it one chat message whose sender name
// and text both carry mark-up, and checks the pixels. A small subclass answers the bar's questions
// about users and sizes. The order counts: skins and global metrics are in place before the bar is
// added, the chat colours before the message arrives, and the engine runs and redraws before the
// pixels are read.
constexpr int kH = 560;

class Side : public CSubSystem {
 protected:
  int32_t OwnUserId() override { return 501; }
  // 502 sends the message below; the colour tag in its name tries the name with mark-up as well as
  // the text.
  std::string UserName(int32_t id) override { return id == 502 ? "<c=255>小明" : "me"; }
  bool IsMember(int32_t) override { return false; }
  bool IsPrivileged(int32_t) override { return false; }
  bool IsOffline() override { return false; }
  SideBarMetrics Metrics() override {
    // Fields not set here keep the base class's values.
    SideBarMetrics m = CSubSystem::Metrics();
    m.tabHeight = 22;
    m.headerHeight = 20;
    m.rowHeight = 20;
    m.scrollHeight = 12;
    m.chairs = 4;
    return m;
  }
};

TEST(SideBarPicture, FitsTheWindowWidths) {
  for (int area : {1024, 1152, 1280}) {
    const int w = SideBarWidthFor(true, area);
    ui_test::UiScene scene(w, kH);
    scene.Objects()->SetCamera(w / 2.0, kH / 2.0);
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    ASSERT_NE(res, nullptr);
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/frame.obr").c_str()), 0);
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    // The layout metrics the frame sets at its start.
    scene.Root()->SetGlobalInt(METRIC_SCORE_TAB_HEIGHT, 22);
    scene.Root()->SetGlobalInt(METRIC_SCORE_HEADER_HEIGHT, 20);
    scene.Root()->SetGlobalInt(METRIC_SCORE_ROW_HEIGHT, 20);
    scene.Root()->SetGlobalInt(METRIC_SCORE_COLUMN_WIDTH, 70);
    scene.Root()->SetGlobalInt(METRIC_HSCROLL_HEIGHT, 12);
    // The layout metrics the frame sets at its start.
    scene.Root()->SetGlobalInt(METRIC_SCORE_TAB_HEIGHT, 22);
    scene.Root()->SetGlobalInt(METRIC_SCORE_HEADER_HEIGHT, 20);
    scene.Root()->SetGlobalInt(METRIC_SCORE_ROW_HEIGHT, 20);
    scene.Root()->SetGlobalInt(METRIC_SCORE_COLUMN_WIDTH, 70);
    scene.Root()->SetGlobalInt(METRIC_HSCROLL_HEIGHT, 12);
    auto* side = scene.Add(new Side);
    // The chat colours the table view sets.
    side->SetGlobalInt(METRIC_OWN_CHAT_COLOR, 0x408000);
    side->SetGlobalInt(METRIC_CHAT_NAME_COLOR, 0xF67130);
    side->SetGlobalInt(METRIC_CHAT_TEXT_COLOR, 0x404040);
    PageRect r{0, 0, w, kH};
    side->SetRect(&r);
    ASSERT_TRUE(side->Boxes().chat);
    EXPECT_EQ(side->Boxes().input->w, w);
    std::vector<uint8_t> rec(128, 0);
    // The sender's id goes in low byte first: 502 is 0x1F6, so the bytes are 0xF6 and 0x01. The
    // text starts at byte 48 and zero bytes follow it.
    rec[0] = 502 & 0xFF;
    rec[1] = 502 >> 8;
    const std::string evil = "<url=http://x.example>看#r<size=5000>";
    std::copy(evil.begin(), evil.end(), rec.begin() + 48);
    EventRecord e;
    // The event carries the record's address and size, so the record must outlive the OnEvent
    // call.
    MakeEventRecord(&e, side->GetId(), EVENT_CHAT_MESSAGE, reinterpret_cast<std::intptr_t>(rec.data()),
                    static_cast<std::intptr_t>(rec.size()));
    side->OnEvent(&e);
    scene.RunFor(50);
    scene.Objects()->RedrawAll();
    std::vector<uint32_t> pixels = scene.Shown();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * kH);
    // With the top byte forced to opaque, only colour differences can fail the comparison.
    for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
    // More than a quarter of the pixels must be non-black, over 35000 of 250 x 560, so a blank bar
    // fails even while the golden pictures are being rewritten.
    size_t lit = 0;
    for (uint32_t p : pixels) lit += (p & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, pixels.size() / 4) << "the side bar is not drawn";
    const std::string golden = "side_bar_" + std::to_string(w);
    zorp_test::ExpectGoldenPicture(pixels, w, kH,
                                   std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/" + golden + ".png", golden);
  }
}

}  // namespace
