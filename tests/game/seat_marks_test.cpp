// The marks the game's table view puts on the seat boards as the server
// tells it about the players: each chair's auto-play mark follows its echo,
// a player who dropped out and came back loses the offline mark with a line
// saying so, a table rebuilt from a running bout marks the chairs the server
// counts as gone and takes the score history, and closing the result board
// keeps the ready marks of those ready for the next hand.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sprite_object.h"
#include "game/zorp_app.h"
#include "game/zorp_player_board.h"
#include "game/zorp_view.h"
#include "mahjong/play_requests.h"
#include "mahjong/table_panels.h"
#include "platform/bytes.h"
#include "rules/play_ids.h"
#include "session/frame_events.h"
#include "ui/support/ui_scene.h"

namespace {

// The chair of the application, the view and the request body alike; they must agree for the own
// player to be recognised.
constexpr int kOwn = 1;

void Put(uint8_t* r, size_t at, int32_t v) { platform::PutLeI32(r + at, v); }

// Stands in for the connection: it reports success for any request and keeps only the inner ids of
// game messages, so a test can tell what the view sent and that it sent nothing.
class Recorder : public play::PlayLink {
 public:
  std::vector<int32_t> inner;  // the game messages' inner ids
  bool Send(int32_t id, const std::vector<uint8_t>& body, int, int32_t*, std::vector<uint8_t>*) override {
    // The inner id fills bytes 8 to 11, so a shorter body is passed over instead of being read
    // past its end.
    if (id == play::kReqGameMessage && body.size() >= 12) inner.push_back(platform::GetLeI32(body.data() + 8));
    return true;
  }
};

// Notification 229500: the head and the chair as the payload.
std::vector<uint8_t> GameMessage(int32_t inner, int32_t chair) {
  std::vector<uint8_t> r(24, 0);
  Put(r.data(), 8, inner);
  // The payload's length: the one chair word that follows.
  Put(r.data(), 16, 4);
  Put(r.data(), 20, chair);
  return r;
}

// Here the real game view runs on a real application object, and the tests call the view's
// handlers directly instead of going through a dispatcher.
class SeatMarks : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path common = ui_test::CommonPackPath();
    for (const char* pack : {"frame.obr", "mjtable.obr", "gameresult.obr"}) {
      const std::string path = std::filesystem::path(common).replace_filename(pack).string();
      ASSERT_NE(scene_.Root()->LoadResourcePack(path.c_str()), 0) << path;
    }
    app_.SetChairNO(kOwn);
    view_ = scene_.Add(new CZorpView(app_));
    view_->SetOwnChair(kOwn);
    CTablePanels::Session s;
    s.seat = [](int chair) {
      BoardSeat seat;
      if (chair < 0 || chair >= 4) return seat;
      seat.userId = 10 + chair;
      seat.nickname = "玩家" + std::to_string(chair);
      seat.rankLevel = -1;
      return seat;
    };
    s.ownChair = [] { return kOwn; };
    s.offline = [] { return false; };
    s.replay = [] { return false; };
    s.systemText = [this](const std::string& line) { lines_.push_back(line); };
    view_->Panels().SetSession(s);
    // No enter event is sent in these tests, so the players are seated by hand. The session has to
    // be set first, since it says who sits where.
    view_->Panels().SeatOccupiedChairs();
    view_->SetPlayRequests(&requests_);
  }
  // Members are destroyed in reverse order, so the application and the requests would go before
  // the scene. The view uses both and is therefore taken out while they still exist.
  void TearDown() override { scene_.Root()->RemoveObject(view_, false); }

  void Message(int32_t inner, int chair) {
    const std::vector<uint8_t> r = GameMessage(inner, chair);
    view_->OnGameMessage(r.data(), r.size());
  }
  CPlayerBoard* BoardOf(int chair) { return view_->Panels().BoardOfChair(chair); }
  // Recognises the mark by the width of its picture; a badge that is missing or hidden counts as
  // not showing.
  bool BadgeShows(int chair, const char* picture) {
    SpriteObject* badge = BoardOf(chair)->Badge();
    return badge && badge->IsShown() && badge->GetWidth() == scene_.Picture(picture).width;
  }
  // A board that has had no mark yet may have no animation object, hence the null test.
  bool ReadyShows(int chair) {
    SpriteObject* a = BoardOf(chair)->Animation();
    return a && a->IsShown();
  }
  int Lines(const std::string& part) {
    int n = 0;
    for (const std::string& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }

  ui_test::UiScene scene_{1024, 768};
  CZorpApp app_;
  CZorpView* view_ = nullptr;
  Recorder link_;
  // Holds a pointer to link_, which is declared above it and so is built earlier and destroyed
  // later.
  play::PlayRequests requests_{&link_, play::TableBody{20, 1, 3, kOwn}, "m"};
  std::vector<std::string> lines_;
};

TEST_F(SeatMarks, EveryChairsAutoPlayEchoShowsAndHidesItsBoardsMark) {
  for (int chair = 0; chair < 4; ++chair) {
    Message(play::kMsgAutoPlayOn, chair);
    EXPECT_TRUE(BadgeShows(chair, "animation_AutoPlay")) << chair;
    // Only the higher chairs are checked, because the lower ones already have their marks on from
    // earlier rounds of the loop.
    for (int other = chair + 1; other < 4; ++other)
      EXPECT_FALSE(BoardOf(other)->Badge()->IsShown()) << chair << " " << other;
  }
  scene_.RunFor(7000);
  EXPECT_EQ(BoardOf(0)->Badge()->GetAlpha(), 1.0) << "three blinks, then it stays";
  for (int chair = 0; chair < 4; ++chair) {
    Message(play::kMsgAutoPlayOff, chair);
    EXPECT_FALSE(BoardOf(chair)->Badge()->IsShown()) << chair;
  }
  // A hostile chair changes no board.
  Message(play::kMsgAutoPlayOn, 4);
  Message(play::kMsgAutoPlayOn, -1);
  for (int chair = 0; chair < 4; ++chair) EXPECT_FALSE(BoardOf(chair)->Badge()->IsShown()) << chair;
}

TEST_F(SeatMarks, APlayerBackLosesTheOfflineMarkWithALine) {
  // The call takes a user id: 12 is 10 + 2, the player on chair 2.
  view_->OnPlayerOffline(12);
  ASSERT_EQ(BoardOf(2)->IsOffline(), 1);
  EXPECT_TRUE(BadgeShows(2, "animation_Offline"));
  EXPECT_EQ(Lines("玩家2掉线了!"), 1);
  // Hidden first, so that the check below proves the return brings the clock back.
  view_->Clock().Show(false);
  Message(play::kMsgPlayerBack, 2);
  EXPECT_EQ(BoardOf(2)->IsOffline(), 0);
  EXPECT_FALSE(BoardOf(2)->Badge()->IsShown());
  EXPECT_EQ(Lines("玩家2重新回到了游戏!"), 1);
  EXPECT_TRUE(view_->Clock().IsShown());
  // Back again, or back without having gone: nothing more is said.
  Message(play::kMsgPlayerBack, 2);
  Message(play::kMsgPlayerBack, 0);
  // The search text leaves out the name, so a line for chair 0 would be counted too.
  EXPECT_EQ(Lines("重新回到了游戏!"), 1);
  EXPECT_TRUE(link_.inner.empty());
}

TEST_F(SeatMarks, TheOwnUserReportedOfflineSaysItsViewIsHere) {
  view_->OnPlayerOffline(10 + kOwn);
  EXPECT_EQ(BoardOf(kOwn)->IsOffline(), 0);
  EXPECT_EQ(Lines("掉线了"), 0);
  // The server counts the own user as gone while this view is running, so the view answers with a
  // message instead of marking its own board.
  EXPECT_EQ(link_.inner, std::vector<int32_t>{play::kMsgViewRebuilt});
  view_->OnPlayerOffline(999);  // nobody at the table
  EXPECT_EQ(link_.inner.size(), 1u);
}

TEST_F(SeatMarks, ARebuiltBoutMarksTheChairsGoneAndTakesTheScoreHistory) {
  // The record is filled in place in the application's data, where the view finds it when it
  // enters the running game.
  uint8_t* r = app_.gameData.tableRecord.data();
  Put(r, 32, 4);      // the fourth hand
  Put(r, 44, 0);      // banker
  Put(r, 56, 0x1);    // running
  Put(r, 144, -1);
  for (int i = 0; i < 32; ++i) Put(r, 4868 + 4 * static_cast<size_t>(i), -1);
  // 0x20 and 0x8 each mark a chair as gone, 0x2 does not. Chairs 0 and 2 therefore get the offline
  // mark, and chair 1 is spared as the own one.
  const std::array<int32_t, 4> status{0x20, 0x20, 0x8, 0x2};  // the own chair's inactive bit is its own affair
  for (size_t c = 0; c < 4; ++c) Put(r, 6024 + 4 * c, status[c] | 0x1);
  for (size_t c = 0; c < 8; ++c) {
    // Eight rows of 30 words end at 5016 + 960 = 5976, where the totals begin. The values differ
    // in each cell, from -50 up to 679, so swapped indices or a lost sign would show.
    for (size_t k = 0; k < 30; ++k) Put(r, 5016 + 4 * (c * 30 + k), static_cast<int32_t>(100 * c + k) - 50);
    // c is unsigned, so the product wraps around and the cast brings the negative value back:
    // chair 2 gives -14.
    Put(r, 5976 + 4 * c, static_cast<int32_t>(-7 * c));
  }
  view_->OnEnterRunningGame();
  EXPECT_EQ(BoardOf(0)->IsOffline(), 1);
  EXPECT_EQ(BoardOf(kOwn)->IsOffline(), 0);
  EXPECT_EQ(BoardOf(2)->IsOffline(), 1);
  EXPECT_EQ(BoardOf(3)->IsOffline(), 0);
  EXPECT_TRUE(BadgeShows(2, "animation_Offline"));
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(app_.GetScoreTotal(c), -7 * c);
    // The step of 29 visits only the first and the last entry of a row.
    for (int k = 0; k < 30; k += 29) EXPECT_EQ(app_.GetScoreHistory(c, k), 100 * c + k - 50) << c << " " << k;
  }
  // The fourth hand is running, so three are finished.
  EXPECT_EQ(app_.GetBoutCount(), 3);
  EXPECT_EQ(link_.inner, std::vector<int32_t>{play::kMsgViewRebuilt});
}

TEST_F(SeatMarks, ClosingTheResultBoardKeepsTheReadyMarksOfTheReady) {
  for (int chair : {0, 3}) {
    std::vector<uint8_t> ready(16, 0);
    Put(ready.data(), 12, chair);
    // The data remembers who is ready and the view only shows it. Both are set, as the mark has to
    // outlast a reset of the table.
    app_.gameData.SetPlayerReady(ready.data(), ready.size());
    view_->OnPlayerReady(chair);
    ASSERT_TRUE(ReadyShows(chair));
  }
  // Chair 2 is not ready and serves as the counter-check: its mark has to go.
  Message(play::kMsgAutoPlayOn, 2);
  EventRecord e;
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_RESULT_CLOSED, 0, 0));
  EXPECT_TRUE(ReadyShows(0));
  EXPECT_TRUE(ReadyShows(3));
  EXPECT_FALSE(ReadyShows(2));
  EXPECT_FALSE(BoardOf(2)->Badge()->IsShown()) << "the reset still ends the marks of the hand";
}

}  // namespace
