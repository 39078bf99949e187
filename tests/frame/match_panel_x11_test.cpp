// The match panel in a real host window under Xvfb (match_x11.cmake): the
// frame of a match-mode application shows the not-signed-up state with its
// sign-up button and fee line, a click on the button sends one sign-up and
// holds the button, the entered match shows the countdown and the give-up
// button whose click sends the give-up, and the final result shows its
// dialog over the dim layer; each state against a golden picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/support/window_picture.h"
#include "engine/canvas_object.h"
#include "engine/engine_tools.h"
#include "engine/orbilon_wnd.h"
#include "engine/sprite_object.h"
#include "frame/game_frame_object.h"
#include "frame/main_game_base.h"
#include "frame/match_panel.h"
#include "frame/match_panel_view.h"
#include "frame/side_bar_place.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/png_file.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "ui/button_object.h"
#include "ui/image_font_object.h"
#include "ui/support/x11_golden.h"
#include "ui/system_boxes.h"

namespace fs = std::filesystem;

namespace {

class MatchFrame : public CGameFrameObject {
 public:
  void LoadResourcePacks() override {
    for (const char* pack : {"/app/skins/common.obr", "/app/skins/frame.obr", "/app/skins/match.obr"})
      EXPECT_GT(LoadResourcePack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
  }
  void CreateViews() override {
    SetMainGame(new CMainGameBase);
    SetSubSystem(new CSideBarPlace);
  }
};

class MatchConnection : public CGameConnection {
 public:
  MatchConnection() : CGameConnection(&host_) {}
  bool MatchSignUp() override { return ++signUps, true; }
  bool MatchGiveUp() override { return ++giveUps, true; }
  int signUps = 0, giveUps = 0;

 private:
  GameConnectionHost host_;
};

class MatchApp : public CGameApp {
 public:
  MatchApp() : CGameApp("zorp", 21464, 1, 0) {
    gameName_ = "zorp";
    userId_ = 1001;
    chairNo_ = 0;
    matchBlock_.SetWord(MatchBlock::kFeeKind, 1);
    matchBlock_.SetWord(MatchBlock::kFeeAmount, 200);
  }
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return &connection; }
  bool EnterMatchGame() override { return ++enters, true; }
  MatchConnection connection;
  int enters = 0;
};

using ui_test::PumpFor;
using ui_test::PumpUntil;

class MatchPanelX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = fs::path(testing::TempDir()) / ("match_panel_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", (dir_.string() + "/").c_str(), 1);
    ASSERT_TRUE(platform::IniWriteInt(platform::WritableDir() + "zorp.ini", "Test", "IsMatch", 1));
    InstallSystemBoxes();
    app_ = std::make_unique<MatchApp>();
    ASSERT_TRUE(app_->IsMatch());
    wnd_ = std::make_unique<COrbilonWnd>();
    ASSERT_TRUE(wnd_->Create("match test", kWindowVisible, 0, platform::GetWorkArea(), nullptr));
    SetMainWindow(wnd_->GetWindow());
    frame_ = new MatchFrame;
    app_->SetGameFrame(frame_->Link());
    wnd_->StartEngine(frame_, nullptr);
    PumpFor(200);
    ASSERT_NE(frame_->GetMatchPanel(), nullptr);
  }
  void TearDown() override {
    if (app_) app_->SetGameFrame(nullptr);
    SetMainWindow(nullptr);
    wnd_.reset();
    app_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  platform::Rect Placed() {
    int x = 0, y = 0, w = 0, h = 0;
    platform::GetWindowPosition(*wnd_->GetWindow(), x, y);
    wnd_->GetWindow()->GetClientSize(w, h);
    return platform::Rect{x, y, x + w, y + h};
  }
  void Click(SceneObject* o) {
    const platform::Rect r = Placed();
    const std::string at = std::to_string(r.left + static_cast<int>(o->GetX())) + " " +
                           std::to_string(r.top + static_cast<int>(o->GetY()));
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + at).c_str()), 0);
    PumpFor(60);
    ASSERT_EQ(std::system("xdotool click 1"), 0);
  }
  // The window shows the engine's picture, and that picture is the golden one.
  void ExpectPicture(const std::string& golden) {
    const platform::Rect r = Placed();
    zorp_test::ExpectWindowPictureAt(*wnd_, r.left, r.top, r.Width(), r.Height(),
                                     (dir_ / (golden + ".shot.png")).string(),
                                     std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/" + golden + ".png", golden);
  }

  fs::path dir_;
  std::unique_ptr<MatchApp> app_;
  std::unique_ptr<COrbilonWnd> wnd_;
  MatchFrame* frame_ = nullptr;
};

TEST_F(MatchPanelX11, SignUpCountdownGiveUpAndResult) {
  // Not signed up: the picture, the sign-up button and its fee line.
  app_->MatchState().SetWord(MatchStateBlock::kState, 100);
  app_->MatchState().SetWord(MatchStateBlock::kSeconds, 3 * 3600 + 5);
  frame_->Link()->ShowMatchReply(210521);
  CMatchPanelView* view = frame_->GetMatchView();
  ASSERT_NE(view->WaitSprite(), nullptr);
  ASSERT_NE(view->SignUpButton(), nullptr);
  EXPECT_TRUE(view->SignUpButton()->IsVisible());
  ExpectPicture("match_not_signed_up");

  // Two clicks within the hold send one sign-up.
  Click(view->SignUpButton());
  PumpFor(200);
  EXPECT_EQ(app_->connection.signUps, 1);
  EXPECT_FALSE(frame_->GetMatchPanel()->Model().signUpEnabled);
  // The pointer is already there: only the button is pressed again.
  ASSERT_EQ(std::system("xdotool click 1"), 0);
  PumpFor(200);
  EXPECT_EQ(app_->connection.signUps, 1);
  EXPECT_FALSE(frame_->GetMatchPanel()->Model().signUpEnabled);

  // Entered: the countdown runs once a second and the give-up button waits.
  frame_->Link()->OnMatchEntered();
  ASSERT_NE(view->CountdownLabel(), nullptr);
  EXPECT_EQ(frame_->GetMatchPanel()->Model().countdownText, "比赛倒计时:3小时0分4秒");
  ASSERT_TRUE(PumpUntil([&] { return app_->MatchState().Seconds() <= 3 * 3600 + 2; }, 5000));
  ASSERT_NE(view->GiveUpButton(), nullptr);
  Click(view->GiveUpButton());
  ASSERT_TRUE(PumpUntil([&] { return app_->connection.giveUps == 1; }, 3000));

  // The result: its dialog and the dim layer (the countdown stopped first).
  frame_->GetMatchPanel()->StopCountdown();
  std::vector<uint8_t> result(224, 0);
  platform::PutLeI32(&result[12], 1001);
  platform::PutLeI32(&result[20], 3);
  platform::PutLeI32(&result[32], 200);
  frame_->GetMatchPanel()->NotifyLink()->QueueMatchResult(result.data(), result.size());
  ASSERT_TRUE(PumpUntil([&] { return frame_->GetMatchPanel()->Model().resultShown; }, 3000));
  ASSERT_NE(view->ResultDialog(), nullptr);
  EXPECT_TRUE(view->ResultDialog()->IsVisible());
  EXPECT_EQ(app_->GetMatchRank(), 3);
  ExpectPicture("match_result");
}

}  // namespace
