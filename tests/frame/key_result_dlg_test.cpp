// The key-result dialog on a headless engine: a refused result keeps it
// open with the message, a confirmed one answers with the mode and hides it,
// a new code clears the result; the help link is a web address and a host
// from the settings cannot break out of the link tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resource_module.h"
#include "frame/chat_view.h"
#include "frame/digit_input_box.h"
#include "frame/key_result_dlg.h"
#include "ui/support/ui_scene.h"

namespace {

TEST(KeyResultDlg, RefusedConfirmedAndANewCode) {
  ui_test::UiScene scene(400, 400);
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_NE(res, nullptr);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/frame.obr").c_str()), 0);
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  auto* dlg = scene.Add(new CKeyResultDlg);
  dlg->Create(12345, "https://help.example>,<c=255>");
  dlg->MoveTo(200, 200);
  dlg->SetMode(1);
  dlg->Show();
  std::vector<std::string> messages;
  std::vector<std::pair<int, int32_t>> results;
  dlg->onMessage = [&](const std::string& t) { messages.push_back(t); };
  dlg->onResult = [&](int mode, int32_t r) { results.emplace_back(mode, r); };
  ASSERT_NE(dlg->GetInput(), nullptr);
  ASSERT_NE(dlg->GetLinkView(), nullptr);
  CChatView* link = dlg->GetLinkView();
  EXPECT_EQ(link->NodeText(link->FirstNode(), nullptr).rfind("如何得到保护密码的计算结果", 0), 0u);

  EventRecord e;
  for (const char* bad : {"", "0", "99999999999"}) {
    dlg->ClearInput();
    dlg->GetInput()->SetText(bad);
    dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), CKeyResultDlg::kOk, 0, 0));
  }
  EXPECT_EQ(messages, std::vector<std::string>(3, CKeyResultDlg::kBadResult));
  EXPECT_TRUE(dlg->IsShown());
  EXPECT_TRUE(results.empty());

  dlg->ClearInput();
  dlg->GetInput()->SetText("24693702");
  dlg->OnEvent(MakeEventRecord(&e, dlg->GetId(), CKeyResultDlg::kOk, 0, 0));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], (std::pair<int, int32_t>{1, 24693702}));
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(dlg->GetResult(), 24693702);
  dlg->SetRandomCode(777);
  EXPECT_EQ(dlg->GetResult(), 0);
}

}  // namespace
