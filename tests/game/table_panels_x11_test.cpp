// The table view's seat boards, dice and info panel as a player sees them,
// in a real host window under an X server (xvfb-run, see table_x11.cmake):
// four players sit down (one of them ready), a hand starts with the dice
// tumbling, the dice come to rest, and after the deal the banker's board
// shows the dice and the info panel the base silver and the joker. The
// engine runs on a clock the test moves, so every picture is the same on
// every run; each must equal the window's screenshot and the golden
// picture in tests/fixtures/table/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "engine/support/manual_core_clock.h"
#include "game/support/table_window_test.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "game/zorp_player_board.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/table_panels.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "ui/support/x11_golden.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFelt = 0x3A6B1E;  // COLORREF
constexpr int kOwn = 1, kBanker = 3;
const char* const kNames[4] = {"东风客", "南山翁", "西楼月", "北窗竹"};

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  MahjongViewLink* view = nullptr;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  MahjongViewLink* GetMainGameView() override { return view; }
};

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

// Chair 3 deals (the seat across), dice 3 and 5, base silver 500, the joker
// indicator 5 bamboo turned up in the wall, two flowers for chair 0.
std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 36, 500);
  Put(r, 44, kBanker);
  Put(r, 52, kBanker);
  Put(r, 56, 0x101);
  Put(r, 92, 3);
  Put(r, 96, 5);
  Put(r, 128, 40);
  Put(r, 132, 100);
  Put(r, 144, 76);
  Put(r, 152, 93);
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), chair == kBanker ? 14 : 13);
  const int tiles[13] = {0, 9, 19, 28, 40, 49, 58, 77, 86, 95, 108, 112, 116};
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 13 ? tiles[i] : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  Put(r, 340, 136);
  Put(r, 344, 141);
  Put(r, 916, 2);
  return r;
}

class TablePanelsX11 : public TableWindowTest {
 protected:
  TablePanelsX11() : TableWindowTest("table_panels_x11") {}

  // The engine's time moves only here, in the steps its timer would take.
  void Step(COrbilonWnd& wnd, int ms) {
    for (int t = 0; t < ms; t += 5) {
      clock_.ms += 5;
      wnd.GetCore()->Run();
    }
  }

  ManualCoreClock clock_;
};

TEST_F(TablePanelsX11, SeatBoardsDiceAndInfoPanel) {
  COrbilonWnd wnd(&clock_);
  ASSERT_TRUE(wnd.Create("table panels test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* page = new CPageObject;
  wnd.StartEngine(page, nullptr);
  auto* resources = dynamic_cast<ResourceModule*>(wnd.GetCore()->GetModule(MODULE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  for (const char* pack : {"frame.obr", "mjtable.obr"}) {
    ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack).c_str()), 0) << pack;
  }
  CanvasObject* felt = page->CreateCanvas(kWidth, kHeight, kFelt);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->SetZ(0);
  felt->Show();
  felt->Update();

  Host host;
  CZorpNotify notify(&host);
  auto* view = new CMahjongView(&host.data);
  view->SetOwnChair(kOwn);
  // The table area as the frame lays it out at 800 x 600.
  view->SetFixedGeometry(TableGeometry::For(kWidth, kHeight, 1, 25, kWidth - 1, kHeight - 4));
  view->Panels().SetBoardMaker([] { return new CZorpPlayerBoard; });
  CTablePanels::Session session;
  session.seat = [](int chair) {
    BoardSeat s;
    if (chair < 0 || chair > 3) return s;
    s.userId = 10 + chair;
    s.nickname = kNames[chair];
    s.characterId = chair % 2;
    return s;
  };
  session.ownChair = [] { return kOwn; };
  session.offline = [] { return false; };
  session.replay = [] { return false; };
  session.systemText = [](const std::string&) {};
  view->Panels().SetSession(session);
  page->AddObject(view);
  ASSERT_TRUE(view->IsRegistered());
  host.view = view;
  view->OnLayout();

  // Everybody sits down; chair 2 is ready.
  EventRecord enter;
  MakeEventRecord(&enter, 0, EVENT_ENTER_GAME, 0, 0);
  view->OnEvent(&enter);
  std::vector<uint8_t> ready(16, 0);
  Put(ready, 12, 2);
  ASSERT_EQ(notify.DispatchMessage(kNotifyPlayerReady, ready.data(), 16), 1);
  Step(wnd, 50);
  ui_test::ExpectWindowPicture(wnd, dir_, "seat_boards", kWidth, kHeight, "table");

  // The hand starts: the two dice tumble, then rest on their faces.
  const std::vector<uint8_t> start = HandStart();
  ASSERT_EQ(notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
  Step(wnd, 300);
  ui_test::ExpectWindowPicture(wnd, dir_, "dice_rolling", kWidth, kHeight, "table");
  Step(wnd, 550);
  ui_test::ExpectWindowPicture(wnd, dir_, "dice_at_rest", kWidth, kHeight, "table");

  // The deal: the banker's board shows the dice and the flowers counted,
  // the info panel fades in with the base silver and the joker.
  Step(wnd, 2600);
  ASSERT_FALSE(view->Panels().IsOpening());
  EXPECT_EQ(view->Panels().BoardOfChair(0)->FlowerCount(), 2);
  ui_test::ExpectWindowPicture(wnd, dir_, "table_panels", kWidth, kHeight, "table");
}

}  // namespace
