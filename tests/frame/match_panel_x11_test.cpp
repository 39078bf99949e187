// The match panel in a real host window under Xvfb (match_x11.cmake): the
// frame of a match-mode application shows the not-signed-up state with its
// sign-up button and fee line, a click on the button sends one sign-up and
// holds the button, the accepted sign-up shows its board, the entered match
// its countdown and the give-up button whose click sends the give-up, and
// the final result its dialog over the dim layer; each state against a
// golden picture. The engine's clock moves only when the test steps it, so
// every picture shows a known frame of the waiting dots and a known second
// of the countdown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/support/manual_core_clock.h"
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
    wnd_ = std::make_unique<COrbilonWnd>(&clock_);
    ASSERT_TRUE(wnd_->Create("match test", kWindowVisible, 0, platform::GetWorkArea(), nullptr));
    SetMainWindow(wnd_->GetWindow());
    frame_ = new MatchFrame;
    app_->SetGameFrame(frame_->Link());
    wnd_->StartEngine(frame_, nullptr);
    PumpFor(200);
    Step(200);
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
  // The engine's time moves only here, in the steps its own timer takes.
  void Step(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += COrbilonWnd::kEngineInterval) {
      clock_.ms += COrbilonWnd::kEngineInterval;
      wnd_->GetCore()->Run();
    }
  }
  platform::Rect Placed() {
    int x = 0, y = 0, w = 0, h = 0;
    platform::GetWindowPosition(*wnd_->GetWindow(), x, y);
    wnd_->GetWindow()->GetClientSize(w, h);
    return platform::Rect{x, y, x + w, y + h};
  }
  void Click(SceneObject* o) { Click(o->GetX(), o->GetY()); }
  void Click(double x, double y) {
    const platform::Rect r = Placed();
    const std::string at = std::to_string(r.left + static_cast<int>(x)) + " " + std::to_string(r.top + static_cast<int>(y));
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + at).c_str()), 0);
    Settle();
    PressHere();
  }
  // A press and release where the pointer is, taken up by the engine.
  void PressHere() {
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    Settle();
  }
  // The window's queued input reaches the engine, which takes it up in its
  // next runs (less time than a frame of the dots).
  void Settle() {
    PumpFor(60);
    Step(50);
  }
  // The window shows the engine's picture, and that picture is the golden one.
  void ExpectPicture(const std::string& golden) {
    const platform::Rect r = Placed();
    zorp_test::ExpectWindowPictureAt(*wnd_, r.left, r.top, r.Width(), r.Height(),
                                     (dir_ / (golden + ".shot.png")).string(),
                                     std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/" + golden + ".png", golden);
  }

  fs::path dir_;
  ManualCoreClock clock_;
  std::unique_ptr<MatchApp> app_;
  std::unique_ptr<COrbilonWnd> wnd_;
  MatchFrame* frame_ = nullptr;
};

TEST_F(MatchPanelX11, SignUpCountdownGiveUpAndResult) {
  // Not signed up: the picture, the sign-up button and its fee line.
  app_->MatchState().SetWord(MatchStateBlock::kState, 100);
  app_->MatchState().SetWord(MatchStateBlock::kSeconds, 3 * 3600 + 5);
  frame_->Link()->ShowMatchReply(210521);
  Step(50);
  CMatchPanelView* view = frame_->GetMatchView();
  ASSERT_NE(view->WaitSprite(), nullptr);
  ASSERT_NE(view->SignUpButton(), nullptr);
  EXPECT_TRUE(view->SignUpButton()->IsVisible());
  // The dots stand at their first frame however long the picture takes.
  EXPECT_EQ(view->WaitSprite()->GetFrame(), 0);
  ExpectPicture("match_not_signed_up");
  EXPECT_EQ(view->WaitSprite()->GetFrame(), 0);
  Step(250);
  EXPECT_EQ(view->WaitSprite()->GetFrame(), 2) << "the dots run on the engine's time";

  // Two clicks within the hold send one sign-up (the second one later than a
  // double click); the hold's end enables the button again.
  Click(view->SignUpButton());
  EXPECT_EQ(app_->connection.signUps, 1);
  EXPECT_FALSE(frame_->GetMatchPanel()->Model().signUpEnabled);
  Step(1000);
  // The pointer is already there: only the button is pressed again.
  PressHere();
  EXPECT_EQ(app_->connection.signUps, 1);
  EXPECT_FALSE(frame_->GetMatchPanel()->Model().signUpEnabled);
  Step(kMatchButtonHoldMs);
  EXPECT_TRUE(frame_->GetMatchPanel()->Model().signUpEnabled);

  // The sign-up is accepted: its widgets go and the match is entered.
  frame_->GetMatchPanel()->NotifyLink()->OnSignUpOk();
  EXPECT_EQ(app_->enters, 1);
  Step(50);
  EXPECT_FALSE(view->SignUpButton()->IsShown());

  // Entered: the countdown runs once a second and the give-up button waits.
  frame_->Link()->OnMatchEntered();
  ASSERT_NE(view->CountdownLabel(), nullptr);
  EXPECT_EQ(frame_->GetMatchPanel()->Model().countdownText, "比赛倒计时:3小时0分4秒");
  Step(500);
  EXPECT_EQ(app_->MatchState().Seconds(), 3 * 3600 + 4);
  Step(1000);
  EXPECT_EQ(app_->MatchState().Seconds(), 3 * 3600 + 3);
  Step(1000);
  EXPECT_EQ(app_->MatchState().Seconds(), 3 * 3600 + 2);
  EXPECT_EQ(frame_->GetMatchPanel()->Model().countdownText, "比赛倒计时:3小时0分2秒");
  ExpectPicture("match_countdown");
  // The board's OK closes it.
  CanvasObject* board = frame_->GetSystemBoard();
  ASSERT_NE(board, nullptr);
  Click(board->GetLeft() + 135, board->GetTop() + 163);
  EXPECT_FALSE(board->IsShown());
  ASSERT_NE(view->GiveUpButton(), nullptr);
  Click(view->GiveUpButton());
  EXPECT_EQ(app_->connection.giveUps, 1);
  EXPECT_EQ(app_->MatchState().Seconds(), 3 * 3600 + 2) << "less than a second of the engine's time passed";

  // The result: its dialog and the dim layer (the countdown stopped first).
  frame_->GetMatchPanel()->StopCountdown();
  std::vector<uint8_t> result(224, 0);
  platform::PutLeI32(&result[12], 1001);
  platform::PutLeI32(&result[20], 3);
  platform::PutLeI32(&result[32], 200);
  frame_->GetMatchPanel()->NotifyLink()->QueueMatchResult(result.data(), result.size());
  Step(50);
  ASSERT_TRUE(frame_->GetMatchPanel()->Model().resultShown);
  ASSERT_NE(view->ResultDialog(), nullptr);
  EXPECT_TRUE(view->ResultDialog()->IsVisible());
  EXPECT_EQ(app_->GetMatchRank(), 3);
  ExpectPicture("match_result");
}

}  // namespace
