// The input bar on a headless engine with the side bar's skin, the safe box
// answered by the test: the system buttons' places, the quick amounts and
// what picking one asks of the server (save the excess, or take the
// shortfall after the protection code's calculation), the safe box opened
// from the menu with its save and take dialogs; golden pictures of the
// bar with its menu open and of the three dialogs in
// tests/fixtures/frame/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/object_module.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "engine/support/golden_picture.h"
#include "frame/digit_combo_box.h"
#include "frame/key_result_dlg.h"
#include "frame/popup_menu.h"
#include "frame/popup_menu_item.h"
#include "frame/safe_box_dlg.h"
#include "frame/save_deposit_dlg.h"
#include "frame/silver_transfer.h"
#include "frame/take_deposit_dlg.h"
#include "frame/input_bar.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kW = 520, kH = 420;

// The bar with the application's answers made by the test.
class TestBar : public CInputBar {
 public:
  int32_t silver = 800;
  bool enabled = true;
  int32_t balance = 50000;
  int32_t randomCode = 4321;
  std::vector<int32_t> saved;
  std::vector<std::pair<int32_t, int32_t>> taken;  // amount, calculation result
  std::vector<std::string> boxes;
  EventRecord lastOk{};
  std::string dataPath;

 protected:
  int32_t SilverInHand() override { return silver; }
  bool SafeBoxEnabled() override { return enabled; }
  std::string UserDataPath() override { return dataPath; }
  std::string GameName() override { return "国标麻将"; }
  std::string GameIniPath() override { return {}; }
  void MessageBox(const std::string& text, const EventRecord* ok, uint32_t) override {
    boxes.push_back(text);
    lastOk = ok ? *ok : EventRecord{};
  }
  void StatusText(const std::string&) override {}
  bool QuerySafeBox(std::string*, std::array<uint8_t, 32>* reply) override {
    reply->fill(0);
    platform::PutLeI32(reply->data(), balance);
    return true;
  }
  bool Save(std::string*, int32_t amount) override {
    saved.push_back(amount);
    balance += amount;
    return true;
  }
  bool QueryProtection(std::string*, std::array<uint8_t, 24>* reply, int32_t*) override {
    reply->fill(0);
    platform::PutLeI32(reply->data(), randomCode);
    return true;
  }
  bool Take(std::string*, int32_t amount, int32_t keyResult) override {
    taken.emplace_back(amount, keyResult);
    balance -= amount;
    return true;
  }
};

// The side area the pop-ups are placed in.
class Side : public CPageObject {};

struct Bar {
  ui_test::UiScene scene{kW, kH};
  Side* side = nullptr;
  TestBar* bar = nullptr;
  explicit Bar(const std::filesystem::path& home) {
    scene.Objects()->SetCamera(kW / 2.0, kH / 2.0);
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    for (const char* pack : {"/app/skins/frame.obr", "/app/skins/side.obr"})
      EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
    side = scene.Add(new Side);
    side->SetName("SubSystem");
    PageRect r{kW - 260, 0, kW, kH};
    side->SetRect(&r);
    bar = new TestBar;
    bar->dataPath = (home / "users.dat").string();
    scene.Add(bar);
    bar->MoveTo(kW - 130, kH - 30);
    for (const char* image : {"btnFace", "vq清屏按钮", "vq截屏按钮", "vq投诉按钮", "vq保险箱按钮"}) {
      auto* b = scene.Add(new CButtonObject);
      ImageInfo info;
      b->GetImageInfo(&info, image, 0);
      EventRecord click;
      b->Create(&info, MakeEventRecord(&click, side->GetId(), 0, 0, 0), 0, 0);
      if (std::string(image) == "vq保险箱按钮") b->SetName(CInputBar::kDepositButton);
      b->Show();
      EXPECT_EQ(bar->AddSystemButton(b), 1);
    }
    bar->SetBarSize(252, 60);
    bar->LoadQuickDepositAmounts();
    bar->CreateQuickDepositMenu(100, 20);
  }
  void Send(SceneObject* to, int code, std::intptr_t p1 = 0) {
    EventRecord e;
    to->OnEvent(MakeEventRecord(&e, to->GetId(), code, p1, 0));
  }
  void Golden(const std::string& name) {
    scene.RunFor(50);
    scene.Objects()->RedrawAll();
    std::vector<uint32_t> pixels = scene.Shown();
    for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) | 0xFF000000u;
    zorp_test::ExpectGoldenPicture(pixels, kW, kH, std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/" + name + ".png",
                                   name);
  }
};

std::filesystem::path Home(const char* name) {
  const auto dir = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(InputBar, SystemButtonsQuickAmountsAndTheirRequests) {
  Bar b(Home("input_bar_amounts"));
  // The buttons from 20 pixels in (their centres), one width and 10 apart;
  // the twenty places hold no more.
  const double left = b.bar->GetX() - 126;
  EXPECT_DOUBLE_EQ(b.bar->GetSystemButton(0)->GetX(), left + 20);
  EXPECT_DOUBLE_EQ(b.bar->GetSystemButton(1)->GetX(), left + 20 + b.bar->GetSystemButton(0)->GetWidth() + 10);
  for (int i = 5; i < CInputBar::kMaxSystemButtons; ++i) EXPECT_EQ(b.bar->AddSystemButton(b.bar->GetSystemButton(0)), 1);
  EXPECT_EQ(b.bar->AddSystemButton(b.bar->GetSystemButton(0)), 0);
  // No Fix5 in the user file: the six defaults.
  EXPECT_EQ(b.bar->Amounts(), SilverTransfer::kDefaultAmounts);
  CPopupMenu* menu = b.bar->GetDepositMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetItemCount(), 8);
  EXPECT_EQ(menu->ItemAt(2)->GetText(), "500 两");
  EXPECT_EQ(menu->ItemAt(7)->GetText(), "保 险 箱");
  // 500 while holding 800: 300 go into the safe box, no code asked.
  b.Send(b.bar, EVENT_AMOUNT_INDEX, 2);
  EXPECT_EQ(b.bar->saved, std::vector<int32_t>{300});
  EXPECT_TRUE(b.bar->taken.empty());
  // Holding exactly the amount: only the notice.
  b.bar->silver = 500;
  b.Send(b.bar, EVENT_AMOUNT_INDEX, 2);
  EXPECT_EQ(b.bar->boxes.back(), "当前银子等于设定值。");
  EXPECT_EQ(b.bar->saved.size(), 1u);
  // Holding 200: the code's calculation first, then 300 come out with it.
  b.bar->silver = 200;
  b.Send(b.bar, EVENT_AMOUNT_INDEX, 2);
  EXPECT_TRUE(b.bar->taken.empty());
  CKeyResultDlg* key = b.bar->GetKeyResultDlg();
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->IsShown());
  EXPECT_EQ(key->GetMode(), 1);
  key->GetInput()->SetText("5555");
  b.Send(key, CKeyResultDlg::kOk);
  EXPECT_EQ(b.bar->taken, (std::vector<std::pair<int32_t, int32_t>>{{300, 5555}}));
  // A room without a safe box: the amounts are disabled, the last two not.
  b.bar->enabled = false;
  b.bar->UpdateQuickDepositMenu();
  EXPECT_FALSE(menu->ItemAt(0)->IsInputEnabled());
  EXPECT_TRUE(menu->ItemAt(6)->IsInputEnabled());
  EXPECT_TRUE(menu->ItemAt(7)->IsInputEnabled());
}

TEST(InputBar, SafeBoxSaveAndTakeThroughTheDialogs) {
  Bar b(Home("input_bar_safe_box"));
  b.bar->ShowQuickDepositMenu(true);
  EXPECT_TRUE(b.bar->GetDepositMenu()->IsShown());
  b.Golden("input_bar_menu");
  b.Send(b.bar, EVENT_OPEN_SAFE_BOX);
  EXPECT_FALSE(b.bar->GetDepositMenu()->IsShown());
  CSafeBoxDlg* box = b.bar->GetSafeBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(box->GetBalance(), 50000);
  // Save: an empty input asks for an amount; 1200 asks first, then goes.
  b.Send(box, CSafeBoxDlg::kSave);
  CSaveDepositDlg* save = b.bar->GetSaveDlg();
  ASSERT_NE(save, nullptr);
  b.Send(save, CSaveDepositDlg::kOk);
  EXPECT_EQ(b.bar->boxes.back(), "请输入银子数额。");
  save->GetInput()->SetText("1200");
  b.Golden("save_deposit_dlg");
  b.Send(save, CSaveDepositDlg::kOk);
  EXPECT_EQ(b.bar->boxes.back(), "确定要从【国标麻将】划出【1200两】银子到保险箱?");
  EXPECT_FALSE(save->IsShown());
  EXPECT_TRUE(b.bar->saved.empty());
  b.Send(b.bar, b.bar->lastOk.code);
  EXPECT_EQ(b.bar->saved, std::vector<int32_t>{1200});
  EXPECT_EQ(box->GetBalance(), 51200);
  EXPECT_EQ(save->GetInput()->History(), std::deque<std::string>{"1200"});
  // The notice's OK closes the safe box.
  EXPECT_EQ(b.bar->lastOk.target, box->GetId());
  b.Send(box, b.bar->lastOk.code);
  EXPECT_FALSE(box->IsShown());
  // Take: the code's calculation result goes with the request.
  b.Send(b.bar, EVENT_OPEN_SAFE_BOX);
  b.Send(box, CSafeBoxDlg::kTake);
  CTakeDepositDlg* take = b.bar->GetTakeDlg();
  ASSERT_NE(take, nullptr);
  take->GetInput()->SetText("700");
  b.Golden("take_deposit_dlg");
  b.Send(take, CTakeDepositDlg::kOk);
  EXPECT_FALSE(take->IsShown());
  CKeyResultDlg* key = b.bar->GetKeyResultDlg();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetMode(), 0);
  key->GetInput()->SetText("87654321");
  b.Golden("key_result_dlg");
  b.Send(key, CKeyResultDlg::kOk);
  EXPECT_EQ(b.bar->taken, (std::vector<std::pair<int32_t, int32_t>>{{700, 87654321}}));
  EXPECT_EQ(box->GetBalance(), 50500);
  EXPECT_EQ(b.bar->boxes.back(), "银子已经成功划入 国标麻将");
}

}  // namespace
