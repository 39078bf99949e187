// The quick-set dialog on a headless engine: the bar's amounts fill the
// inputs, OK stores what they hold (an emptied input as 0), Cancel stores
// nothing and the next showing has the bar's amounts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input_module_events.h"
#include "engine/resource_module.h"
#include "frame/digit_edit.h"
#include "frame/digit_input_box.h"
#include "frame/set_deposit_dlg.h"
#include "frame/silver_transfer.h"
#include "platform/ini.h"
#include "ui/support/ui_scene.h"

namespace {

TEST(SetDepositDlg, OkStoresCancelDoesNot) {
  ui_test::UiScene scene(400, 400);
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_NE(res, nullptr);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/frame.obr").c_str()), 0);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  const auto dat = std::filesystem::temp_directory_path() / ("zorp_setdep_" + std::to_string(::getpid()) + ".dat");
  std::filesystem::remove(dat);
  auto* dlg = scene.Add(new CSetDepositDlg);
  dlg->Create(dat.string());
  dlg->MoveTo(200, 200);
  dlg->Show();
  const std::array<int32_t, 6> bar = SilverTransfer::kDefaultAmounts;
  dlg->SetAmounts(bar);
  ASSERT_NE(dlg->Input(0), nullptr);
  EXPECT_EQ(dlg->Input(5)->GetText(), "30000");

  // Edit: empty the first, type into the second (Shift+digit refused).
  dlg->Input(0)->Clear();
  dlg->Input(1)->Clear();
  for (unsigned char c : std::string("7!5")) {
    MouseState m;
    m.character[0] = c;
    dlg->Input(1)->GetEdit()->OnChar(m);
  }
  EventRecord e;
  dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), CSetDepositDlg::kCancel, 0, 0));
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_FALSE(std::filesystem::exists(dat));  // Cancel wrote nothing
  dlg->SetAmounts(bar);
  dlg->Show();
  EXPECT_EQ(dlg->Input(1)->GetText(), "200");  // the cancelled edit is gone

  dlg->Input(0)->Clear();
  dlg->Input(1)->Clear();
  dlg->Input(1)->SetText("75");
  dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), CSetDepositDlg::kOk, 0, 0));
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(platform::IniReadString(dat.string(), "FIXDEPOSIT", "Fix0", "-"), "0");
  EXPECT_EQ(platform::IniReadString(dat.string(), "FIXDEPOSIT", "Fix1", "-"), "75");
  EXPECT_EQ(LoadQuickAmounts(dat.string()), (std::array<int32_t, 6>{0, 75, 500, 1000, 10000, 30000}));
  std::filesystem::remove(dat);
}

}  // namespace
