// The safe box's balance dialog on a headless engine with the frame's and
// the side bar's skin: the take and save buttons follow the room's safe box,
// the buttons' steps reach the owner, a negative balance is ignored.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "frame/safe_box_dlg.h"
#include "platform/ini.h"
#include "session/game_app.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kW = 420, kH = 300;

TEST(SafeBoxDlg, PictureButtonsAndBalance) {
  for (bool enabled : {true, false}) {
    ui_test::UiScene scene(kW, kH);
    scene.Objects()->SetCamera(kW / 2, kH / 2);
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    ASSERT_NE(res, nullptr);
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/frame.obr").c_str()), 0);
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    auto* dlg = scene.Add(new CSafeBoxDlg);
    dlg->Create(1300);
    dlg->MoveTo(kW / 2.0, kH / 2.0);
    dlg->Show();
    dlg->DrawContent();
    std::vector<int> steps;
    dlg->onStep = [&](int code) { steps.push_back(code); };
    dlg->SetTransfersEnabled(enabled);
    dlg->SetBalance(-5);
    EXPECT_EQ(dlg->GetBalance(), 1300);
    ASSERT_NE(dlg->GetTakeButton(), nullptr);
    EXPECT_EQ(dlg->GetTakeButton()->IsInputEnabled() != 0, enabled);
    EXPECT_EQ(dlg->GetSaveButton()->IsInputEnabled() != 0, enabled);

    EventRecord e;
    for (int code : {CSafeBoxDlg::kTake, CSafeBoxDlg::kSave, CSafeBoxDlg::kRefresh})
      dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), code, 0, 0));
    EXPECT_EQ(steps, (std::vector<int>{CSafeBoxDlg::kTake, CSafeBoxDlg::kSave, CSafeBoxDlg::kRefresh}));
    dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), CSafeBoxDlg::kClose, 0, 0));
    EXPECT_FALSE(dlg->IsShown());
  }
}

class PayApp : public CGameApp {
 public:
  PayApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
};

class PayDlg : public CSafeBoxDlg {
 public:
  std::vector<std::pair<std::string, int>> opened;

 protected:
  void OpenByHall(const std::string& url, int flag) override { opened.emplace_back(url, flag); }
};

// The banner sits on its own canvas at the top of the content; a click on
// it asks the hall for the game ini's payment page (flag 1), and for
// nothing when the ini names none.
TEST(SafeBoxDlg, BannerClickOpensThePaymentPage) {
  for (const char* pay : {"http://pay.example/buy?g=1", ""}) {
    ui_test::UiScene scene(kW, kH);
    scene.Objects()->SetCamera(kW / 2, kH / 2);
    PayApp app;
    ASSERT_TRUE(platform::IniWriteString(app.GetGameIniPath(), "ADVERT", "Pay", pay));
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/frame.obr").c_str()), 0);
    ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    auto* dlg = scene.Add(new PayDlg);
    dlg->Create(10);
    dlg->MoveTo(kW / 2.0, kH / 2.0);
    dlg->Show();
    dlg->DrawContent();
    CanvasObject* banner = dlg->GetBanner();
    ASSERT_NE(banner, nullptr) << "the skin draws the banner";
    CanvasObject* content = dlg->GetContent();
    EXPECT_DOUBLE_EQ(banner->GetX(), content->GetX());
    EXPECT_DOUBLE_EQ(banner->GetTop(), content->GetTop() + 1);
    scene.Fire(banner, EVENT_CLICK, static_cast<int>(banner->GetX()), static_cast<int>(banner->GetY()));
    if (*pay) {
      ASSERT_EQ(dlg->opened.size(), 1u);
      EXPECT_EQ(dlg->opened[0], (std::pair<std::string, int>{pay, 1}));
    } else {
      EXPECT_TRUE(dlg->opened.empty());
    }
  }
}

}  // namespace
