// Entering the game's table view and starting a bout, as the frame and the
// connection meet them: in a room whose bouts the server starts (room
// configuration bit 0x2) a player gets the waiting hint instead of the start
// button and a looker-on nothing, unless the client was relaunched; a start
// request the server does not take shows its text in a box and closes the
// window, except on the offline table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/action_bar.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_links.h"
#include "ui/support/ui_scene.h"

namespace {

// A start request the server answers with a refusal.
class RefusingConnection : public CZorpConnection {
 public:
  RefusingConnection() : CZorpConnection(&host_) {}
  bool SendStart(std::string* text) override {
    ++starts;
    if (text) *text = "桌子已经解散。";
    return false;
  }
  int starts = 0;

 private:
  GameConnectionHost host_;
};

// The main window: only its close is watched.
class ClosingWnd : public GameMainWnd {
 public:
  explicit ClosingWnd(int* closes) : closes_(closes) {}
  bool CreateFrame(const std::string&, GameFrameLink*) override { return true; }
  platform::HallHandle GetHallHandle() const override { return 0; }
  void PostClose() override { ++*closes_; }
  void SetTitle(const std::string&) override {}
  void StartReportTimer() override {}
  std::function<void()> UrlOpenedPoster() override { return [] {}; }
  QmtMessageSink* GetNetTarget() override { return nullptr; }

 private:
  int* closes_;
};

class EntryApp : public CZorpApp {
 public:
  EntryApp() {
    chairNo_ = 1;
    userId_ = 501;
  }
  void SetRoomConfig(int32_t config) {
    uint8_t room[68] = {};
    platform::PutLeI32(room + 64, config);
    SetRoomInfo(room, sizeof room);
  }
  void SetLookOn(bool on) { lookOn_ = on ? 1 : 0; }
  void SetRelaunched(bool on) { relaunched_ = on ? 1 : 0; }
  void SetOffline(bool on) { offline_ = on ? 1 : 0; }
  void ShowInfoBox(const std::string& text) override { boxes.push_back(text); }
  std::vector<std::string> boxes;
};

class TableEntry : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_entry_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    for (const char* pack : {"frame.obr", "mjtable.obr", "gameresult.obr"}) {
      const std::string path = std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack;
      ASSERT_GT(scene_.Root()->LoadResourcePack(path.c_str()), 0) << path;
    }
  }
  void TearDown() override {
    if (view_ && view_->IsRegistered()) scene_.Root()->RemoveObject(view_, false);
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  void Open() {
    view_ = scene_.Add(new CZorpView(app_));
    ASSERT_TRUE(view_->IsRegistered());
  }
  void Enter() {
    EventRecord e;
    view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_ENTER_GAME, 0, 0));
  }

  std::filesystem::path dir_;
  ui_test::UiScene scene_{1024, 768};
  EntryApp app_;
  CZorpView* view_ = nullptr;
};

TEST_F(TableEntry, TheRoomAndTheSeatDecideBetweenTheStartButtonAndTheWaitingHint) {
  struct Case {
    int32_t config;
    bool lookOn, relaunched, start, waiting;
  };
  const Case cases[] = {
      {0, false, false, true, false},     // an ordinary room: the start button
      {0, true, false, false, false},     // a looker-on never starts
      {0x2, false, false, false, true},   // the server starts: the player waits
      {0x2, true, false, false, false},   // and a looker-on gets nothing
      {0x2, false, true, true, false},    // relaunched: the start button again
      {0x42, false, false, false, true},  // other bits change nothing
  };
  for (const Case& c : cases) {
    app_.SetRoomConfig(c.config);
    app_.SetLookOn(c.lookOn);
    app_.SetRelaunched(c.relaunched);
    Open();
    if (HasFatalFailure()) return;
    Enter();
    EXPECT_EQ(view_->Bar().IsStartShown(), c.start) << c.config << c.lookOn << c.relaunched;
    EXPECT_EQ(view_->IsWaitSoloShown(), c.waiting) << c.config << c.lookOn << c.relaunched;
    scene_.Root()->RemoveObject(view_, false);
    view_ = nullptr;
  }
}

TEST_F(TableEntry, ARefusedStartShowsTheServersTextAndClosesTheWindow) {
  auto* connection = new RefusingConnection;
  app_.connection.reset(connection);
  int closes = 0;
  app_.SetMainWndClass([&closes](CGameApp&) { return std::make_unique<ClosingWnd>(&closes); });
  ASSERT_TRUE(app_.CreateMainWnd());
  Open();
  if (HasFatalFailure()) return;
  Enter();
  ASSERT_TRUE(view_->Bar().IsStartShown());
  EXPECT_FALSE(view_->OnStartButton());
  EXPECT_EQ(connection->starts, 1);
  ASSERT_EQ(app_.boxes.size(), 1u);
  EXPECT_EQ(app_.boxes[0], "桌子已经解散。");
  EXPECT_EQ(closes, 1);
  // On the offline table the player simply may try again.
  app_.SetOffline(true);
  EXPECT_FALSE(view_->OnStartButton());
  EXPECT_EQ(connection->starts, 2);
  EXPECT_EQ(app_.boxes.size(), 1u);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(view_->Bar().IsStartShown());
}

}  // namespace
