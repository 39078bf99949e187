// The game's frame in its real window layout (the game's frame with its
// table view, on the engine's headless window and the skin the build draws):
// the auto-play banner on the clock's line above the table's middle and in
// front of it, the narrow view margins and the left border, the side bar
// folding on work areas up to 1023 pixels, and the detail card with its
// recharge and clear-score buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/orbilon_wnd.h"
#include "engine/sprite_object.h"
#include "engine/support/manual_core_clock.h"
#include "frame/digit_number.h"
#include "frame/splitter_bar.h"
#include "frame/statistics_panel.h"
#include "game/zorp_app.h"
#include "game/zorp_frame.h"
#include "game/zorp_view.h"
#include "platform/ini.h"
#include "session/frame_events.h"
#include "session/game_records.h"
#include "ui/button_object.h"

namespace {

// The game's frame with the packs of this build, on a work area of a chosen
// width, its pages recorded instead of opened.
class BuiltSkinFrame : public CZorpFrame {
 public:
  BuiltSkinFrame(CZorpApp& app, int workWidth) : CZorpFrame(app), workWidth_(workWidth) {}
  void LoadResourcePacks() override {
    for (int i = 0; i < kPackCount; ++i)
      EXPECT_GT(LoadResourcePack((std::string(ZORP_BINARY_DIR) + "/app/" + kPacks[i]).c_str()), 0) << kPacks[i];
  }
  int WorkAreaWidth() override { return workWidth_; }
  int WorkAreaHeight() override { return 700; }
  void OpenPage(const std::string& url) override { opened.push_back(url); }

  std::vector<std::string> opened;

 private:
  int workWidth_;
};

struct Box {
  double left, top, right, bottom;
};
Box BoxOf(SceneObject* o) { return {o->GetLeft(), o->GetTop(), o->GetRight(), o->GetBottom()}; }
std::string Text(const Box& b) {
  return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") - (" + std::to_string(b.right) + ", " +
         std::to_string(b.bottom) + ")";
}

class ZorpFrame : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", (dir_.string() + "/").c_str(), 1);
  }
  void TearDown() override {
    Stop();
    unsetenv("ZORP_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The frame on a work area workWidth wide, the user's command line as the
  // hall gives it (user 1001 at chair 2 unless told).
  void Start(int workWidth, const std::string& commandLine = "12|host|0|0|0|1001|5|2|0") {
    Stop();
    app_ = std::make_unique<CZorpApp>();
    app_->SetCommandLine(commandLine);
    ASSERT_TRUE(app_->ParseCommandLine());
    wnd_ = std::make_unique<COrbilonWnd>(&clock_);
    ASSERT_TRUE(wnd_->Create("frame test", kWindowVisible, 0, platform::Rect{0, 0, 1024, 700}, nullptr));
    frame_ = new BuiltSkinFrame(*app_, workWidth);
    app_->SetGameFrame(frame_->Link());
    wnd_->StartEngine(frame_, nullptr);
    Step(50);
  }
  void Stop() {
    if (app_) app_->SetGameFrame(nullptr);
    wnd_.reset();
    app_.reset();
    frame_ = nullptr;
  }
  void Step(int ms) {
    for (int t = 0; t < ms; t += static_cast<int>(COrbilonWnd::kEngineInterval)) {
      clock_.ms += COrbilonWnd::kEngineInterval;
      wnd_->GetCore()->Run();
    }
  }
  void Resize(int w, int h) {
    wnd_->OnSize(w, h);
    Step(50);
  }

  std::filesystem::path dir_;
  ManualCoreClock clock_;
  std::unique_ptr<CZorpApp> app_;
  std::unique_ptr<COrbilonWnd> wnd_;
  BuiltSkinFrame* frame_ = nullptr;
};

TEST_F(ZorpFrame, AutoPlayBannerSitsOnTheClockLineAboveTheTableMiddleAtEveryWindowSize) {
  Start(1280);
  auto* view = dynamic_cast<CZorpView*>(frame_->GetMainGame());
  ASSERT_NE(view, nullptr);
  view->Clock().Show(true);
  view->Clock().SetValue(15);
  frame_->ShowAutoPlay(true);
  SpriteObject* banner = frame_->GetAutoPlayBanner();
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(view->Clock().Hand(), nullptr);
  ASSERT_NE(view->Clock().Digits(), nullptr);
  // In front of the clock: the seconds show through its frames' clear parts only.
  EXPECT_GT(banner->GetZ(), view->Clock().Hand()->GetZ());
  EXPECT_GT(banner->GetZ(), view->Clock().Digits()->GetZ());

  // The smallest table, the X tests' screen, common desktops, odd sizes
  // whose middles fall between two pixels, and back: each a resize of the
  // shown banner; the last one hides and shows it again.
  const struct {
    int width, height;
  } kSizes[] = {{1024, 700}, {800, 600}, {1280, 1024}, {1366, 768}, {1920, 1080}, {1023, 767}, {901, 655}, {1024, 768}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Resize(size.width, size.height);
    if (&size == &kSizes[std::size(kSizes) - 1]) {
      frame_->ShowAutoPlay(false);
      frame_->ShowAutoPlay(true);
      Step(50);
    }
    const PageRect table = GetTableAreaRect();
    const double middleX = (table.left + table.right) / 2.0, middleY = (table.top + table.bottom) / 2.0;
    const Box b = BoxOf(banner), hand = BoxOf(view->Clock().Hand());
    EXPECT_TRUE(banner->IsShown());
    EXPECT_NEAR((b.left + b.right) / 2, middleX, 1.0) << Text(b);
    EXPECT_NEAR((b.top + b.bottom) / 2, middleY - 35, 1.0) << Text(b);
    // The clock's centre on the same line.
    EXPECT_NEAR((hand.top + hand.bottom) / 2, (b.top + b.bottom) / 2, 1.0) << Text(hand);
  }
}

TEST_F(ZorpFrame, LeftBorderCentresOnTheSecondColumn) {
  Start(1280);
  for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{901, 655}}) {
    Resize(w, h);
    EXPECT_EQ(frame_->GetLeftBorder()->GetX(), 1);
    EXPECT_EQ(frame_->GetLeftBorder()->GetY(), h / 2.0);
  }
}

TEST_F(ZorpFrame, ViewsKeepOnePixelFromTheSideBorders) {
  Start(1280);
  CSplitterBar* splitter = frame_->GetSplitter();
  ASSERT_NE(splitter, nullptr);
  ASSERT_TRUE(splitter->IsUnfolded());
  const int splitterW = static_cast<int>(splitter->GetWidth());
  for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{1280, 1024}, std::pair{901, 655}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Resize(w, h);
    const PageRect table = GetTableAreaRect(), side = GetSystemAreaRect();
    EXPECT_EQ(table.left, 1);
    EXPECT_EQ(table.top, 25);
    EXPECT_EQ(table.bottom, h - 4);
    EXPECT_EQ(side.left, w - frame_->GetSideBarWidth() - 1);
    EXPECT_EQ(side.right, side.left + frame_->GetRememberedSideBarWidth());
    EXPECT_EQ(table.right, side.left - splitterW);
  }
  // Folded, the table reaches one pixel from the right border.
  splitter->SetFolded(1);
  Resize(1024, 700);
  EXPECT_EQ(GetTableAreaRect().right, 1024 - 1 - splitterW);
}

TEST_F(ZorpFrame, SideBarFoldsOnWorkAreasUpTo1023PixelsAtCreationAndWhenFitted) {
  const struct {
    int work;
    bool folded;
  } kCases[] = {{800, true}, {1023, true}, {1024, false}, {1280, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("work area " + std::to_string(c.work));
    Start(c.work);
    CSplitterBar* splitter = frame_->GetSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(!splitter->IsUnfolded(), c.folded) << "at creation";
    EXPECT_EQ(frame_->GetSideBarWidth() == 0, c.folded);
    // Restored (800 wide below a 1280-pixel work area, 1050 from it) the bar
    // folds at 800 as before; unfolded by hand and fitted again it folds
    // where it folded at creation.
    frame_->ToggleMaximize();
    EXPECT_EQ(!splitter->IsUnfolded(), c.work < 1280) << "restored";
    splitter->SetFolded(0);
    frame_->ToggleMaximize();
    EXPECT_EQ(!splitter->IsUnfolded(), c.folded) << "fitted";
  }
}

// A seat's record as the table gives it.
UserRecord Player(int32_t id, int32_t chair, int32_t score) {
  UserRecord u;
  u.SetWord(UserRecord::kUserId, id);
  u.SetWord(UserRecord::kChair, chair);
  u.SetWord(UserRecord::kScore, score);
  u.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "玩家");
  return u;
}

TEST_F(ZorpFrame, ClearScoreButtonOnlyOnOnesOwnNegativeScore) {
  const struct {
    const char* what;
    const char* commandLine;
    int32_t id, chair, score;
    bool shown;
  } kCases[] = {
      {"own card, score -5", "12|host|0|0|0|1001|5|2|0", 1001, 2, -5, true},
      {"own card, score 0", "12|host|0|0|0|1001|5|2|0", 1001, 2, 0, false},
      {"another player's card", "12|host|0|0|0|1001|5|2|0", 1002, 3, -5, false},
      {"looking on", "12|host|0|0|0|1001|5|2|1", 1001, 2, -5, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Start(1280, c.commandLine);
    app_->Seat(2) = Player(1001, 2, c.id == 1001 ? c.score : -5);
    app_->Seat(3) = Player(1002, 3, c.id == 1002 ? c.score : 0);
    frame_->ShowPlayerDetails(*app_->FindUserRecord(c.id));
    frame_->ShowStatisticsAt(c.id, 300, 300);
    Step(50);
    CButtonObject* clear = frame_->GetClearScoreButton();
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(frame_->IsStatisticsShownFor(c.id));
    EXPECT_EQ(clear->IsShown(), c.shown);
    EXPECT_TRUE(frame_->GetRechargeButton()->IsShown());
    // Beside the user list it follows the same rule.
    frame_->ShowStatisticsBesideUserList(c.id, 1);
    EXPECT_EQ(clear->IsShown(), c.shown);
    // Closing the panel takes the button with it.
    EventRecord close{0, EVENT_STATS_PANEL_CLOSE, 0, 0};
    frame_->OnEvent(&close);
    EXPECT_FALSE(clear->IsShown());
    EXPECT_FALSE(frame_->GetStatisticsPanel()->IsShown());
  }
}

TEST_F(ZorpFrame, DetailCardButtonsAndTheirPages) {
  // The twelfth field is the room's options: 4 a silver room.
  for (const bool silver : {false, true}) {
    SCOPED_TRACE(silver ? "silver room" : "score room");
    Start(1280, std::string("12|host|0|0|0|1001|5|2|0|0|zorp|0|") + (silver ? "4" : "0"));
    ASSERT_EQ(app_->IsSilverRoom(), silver);
    platform::IniWriteString(app_->GetGameIniPath(), "ADVERT", "Pay", "http://pay.example/");
    platform::IniWriteString(app_->GetGameIniPath(), "ADVERT", "Shop", "http://shop.example");
    app_->Seat(2) = Player(1001, 2, -5);
    frame_->ShowPlayerDetails(app_->Seat(2));
    frame_->ShowStatisticsAt(1001, 300, 300);
    Step(50);
    CStatisticsPanel* panel = frame_->GetStatisticsPanel();
    ASSERT_NE(panel, nullptr);
    CanvasObject* card = panel->GetSurface();
    CButtonObject *clear = frame_->GetClearScoreButton(), *recharge = frame_->GetRechargeButton();
    CButtonObject *close = panel->GetCloseButton(), *buy = panel->GetBuyButton();
    ASSERT_TRUE(clear && recharge && close && buy);
    // Every picture of the card is in the skin the build draws.
    for (CButtonObject* b : {clear, recharge, close, buy}) EXPECT_GT(b->GetWidth(), 0);
    const double right = card->GetRight(), top = card->GetTop();
    // The recharge button comes first in a silver room.
    EXPECT_EQ(recharge->GetY(), top + (silver ? 90 : 131));
    EXPECT_EQ(clear->GetY(), top + (silver ? 131 : 90));
    EXPECT_EQ(recharge->GetX(), right - recharge->GetWidth() / 2 - 14);
    EXPECT_EQ(close->GetX(), right - close->GetWidth() / 2 - 17);
    EXPECT_EQ(close->GetY(), top + close->GetHeight() / 2 + 17);
    EXPECT_EQ(buy->GetX(), card->GetX());
    EXPECT_EQ(buy->GetY(), card->GetBottom() - 22 - buy->GetHeight() / 2);
    // The buttons follow the dragged card.
    card->MoveBy(-20, 10);
    EXPECT_EQ(clear->GetY(), top + 10 + (silver ? 131 : 90));
    EXPECT_EQ(recharge->GetX(), right - 20 - recharge->GetWidth() / 2 - 14);

    clear->FireClick();
    Step(50);
    recharge->FireClick();
    Step(50);
    EXPECT_EQ(frame_->opened, (std::vector<std::string>{"http://shop.example/props", "http://pay.example/"}));
  }
}

}  // namespace
