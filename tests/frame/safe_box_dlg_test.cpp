// The safe box's balance dialog on a headless engine with the frame's and
// the side bar's skin: the take and save buttons follow the room's safe box,
// the buttons' steps reach the owner, a negative balance is ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "frame/safe_box_dlg.h"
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

}  // namespace
