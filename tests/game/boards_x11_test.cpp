// The result board and the settings board as a player sees them, in a real
// host window under an X server: drawn from the skin the build makes over
// the felt, checked against golden pictures in tests/fixtures/table/
// (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "game/game_result_board.h"
#include "game/game_set_board.h"
#include "game/support/table_window_test.h"
#include "mahjong/mahjong_data.h"
#include "platform/bytes.h"
#include "rules/zorp_fan.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFelt = 0x3A6B1E;  // COLORREF

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

// Chair 2 wins on chair 1's throw with a full flush, 四归一 twice and three
// 幺九刻; the next hand's deposit is 250.
std::vector<uint8_t> Result() {
  std::vector<uint8_t> r(kResultRecordBytes, 0);
  Put(r, kResultWinnerChair, 2);
  Put(r, kResultLoserChair, 1);
  for (size_t c = 0; c < 4; ++c) {
    Put(r, 160 + 4 * c, c == 2 ? 150 : c == 1 ? -90 : -30);
    Put(r, 192 + 4 * c, c == 2 ? 1500 : c == 1 ? -900 : -300);
  }
  Put(r, 416, 250);
  const std::string names = JoinFanNames();
  std::memcpy(r.data() + kResultFanNames, names.data(), std::min(names.size(), size_t{1023}));
  const int fans[][2] = {{0, 8}, {22, 24}, {64, 4}, {73, 3}, {80, 1}};
  for (const auto& f : fans) Put(r, kResultFanPoints + 4 * static_cast<size_t>(f[0]), f[1]);
  return r;
}

class BoardsX11 : public TableWindowTest {
 protected:
  BoardsX11() : TableWindowTest("boards_x11") {}
};

TEST_F(BoardsX11, ResultBoardThenSettingsBoard) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("boards test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* page = new CPageObject;
  wnd.StartEngine(page, nullptr);
  auto* resources = dynamic_cast<ResourceModule*>(wnd.GetCore()->GetModule(MODULE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  for (const char* pack : {"common.obr", "frame.obr", "gameresult.obr"})
    ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack).c_str()), 0) << pack;
  CanvasObject* felt = page->CreateCanvas(kWidth, kHeight, kFelt);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->SetZ(0);
  felt->Show();
  felt->Update();
  auto* mainGame = new GameObject;
  mainGame->SetName("MainGame");
  page->AddObject(mainGame);

  auto* result = new CGameResultBoard;
  result->SetPlayers({[](int c) { return std::string("玩家") + std::to_string(c + 1); }, [](int c) { return c % 2; },
                      [] { return 0; }});
  page->AddObject(result);
  ASSERT_TRUE(result->IsRegistered());
  const std::vector<uint8_t> record = Result();
  result->SetResult(record.data(), record.size());
  result->MoveTo(kWidth / 2, kHeight / 2);
  result->Show();
  result->Update();
  ExpectPicture(wnd, "result_board");

  result->Hide();
  result->Update();
  auto* settings = new CGameSetBoard(nullptr);
  page->AddObject(settings);
  ASSERT_TRUE(settings->IsRegistered());
  settings->MoveTo(kWidth / 2, kHeight / 2);
  settings->Show();
  settings->Update();
  ExpectPicture(wnd, "settings_board");
}

}  // namespace
