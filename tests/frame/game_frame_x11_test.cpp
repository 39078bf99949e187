// The game frame's scene in a real borderless host window under an X server
// (xvfb-run, see frame_x11.cmake): the chrome, the felt, the splitter and the
// side bar's place compared with golden pictures fitted to the work area and
// restored; xdotool restores, maximises, minimises and drags the window by
// its title bar and folds the side bar with the splitter's arrow. Then the
// frame's boxes and boards are opened, answered by click and by key, closed
// once and stacked in the order of their opening; the close question of a
// running bout appears and its OK sends the leave request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/support/window_picture.h"
#include "engine/canvas_object.h"
#include "engine/engine_tools.h"
#include "frame/support/game_server.h"
#include "frame/support/table_peer.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/sprite_object.h"
#include "support/real_program.h"
#include "frame/game_frame_object.h"
#include "frame/digit_number.h"
#include "frame/long_text_box.h"
#include "frame/popup_menu.h"
#include "frame/popup_menu_item.h"
#include "frame/skin_scroll_bar.h"
#include "frame/main_game_base.h"
#include "frame/quit_ask_box.h"
#include "frame/see_cards_ask_box.h"
#include "frame/side_bar_place.h"
#include "frame/splitter_bar.h"
#include "frame/statistics_panel.h"
#include "frame/sys_msg_box.h"
#include "frame/user_list_bar.h"
#include "session/game_connection.h"
#include "ui/menu_item_object.h"
#include "ui/menu_object.h"
#include "ui/scroll_bar_object.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "ui/button_object.h"
#include "ui/support/x11_golden.h"
#include "ui/system_boxes.h"

namespace fs = std::filesystem;

namespace {

// The X screen of frame_x11.cmake and the sizes the frame takes on it.
constexpr int kScreenW = 1024, kScreenH = 720, kRestoredW = 800, kRestoredH = 600, kRestoredX = 100;
constexpr int kOkCode = 501, kCancelCode = 502;

// The side bar's place, keeping the lengths of the safe-box notices that
// reach it.
class NoticeSideBar : public CSideBarPlace {
 public:
  std::vector<std::intptr_t> notices;
  int OnEvent(const EventRecord* rec) override {
    if (rec->code == EVENT_SAFEBOX_NOTICE) notices.push_back(rec->param2);
    return CSideBarPlace::OnEvent(rec);
  }
};

// The frame with the build's skin packs and the program's two plain views;
// it counts what leaves the process (closing, minimising).
class TestFrame : public CGameFrameObject {
 public:
  int closes = 0, minimised = 0;
  void LoadResourcePacks() override {
    for (const char* pack : {"/app/skins/common.obr", "/app/skins/frame.obr"})
      EXPECT_GT(LoadResourcePack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
  }
  void CreateViews() override {
    SetMainGame(new CMainGameBase);
    SetSubSystem(sideBar = new NoticeSideBar);
  }
  NoticeSideBar* sideBar = nullptr;
  void Minimize() override {
    ++minimised;
    CGameFrameObject::Minimize();
  }
};

// What the boxes send, counted by code.
class Recorder : public GameObject {
 public:
  std::vector<int> codes;
  std::vector<std::pair<std::intptr_t, std::intptr_t>> params;
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
  int OnEvent(const EventRecord* rec) override {
    codes.push_back(rec->code);
    params.emplace_back(rec->param1, rec->param2);
    return 1;
  }
};

// The connection's requests of the frame, recorded instead of sent.
class TestConnection : public CGameConnection {
 public:
  TestConnection() : CGameConnection(&host_) {}
  bool RequestLeave(std::string*, int32_t user, int32_t chair) override {
    ++leaveRequests;
    leaves.emplace_back(user, chair);
    return false;
  }
  bool QueryGameRunning() override { return running; }
  bool CallPlayer(int32_t user, int32_t chair) override {
    calls.emplace_back(user, chair);
    return true;
  }
  bool SetWatchPermission(int32_t user, int32_t allow) override {
    permissions.emplace_back(user, allow);
    return true;
  }
  bool RequestForceExit(const std::string& reason) override {
    reasons.push_back(reason);
    return true;
  }
  std::vector<std::string> reasons;
  bool AnswerExitRequest(int32_t user, int32_t answer) override {
    answers.emplace_back(user, answer);
    return true;
  }
  bool running = false;
  int leaveRequests = 0;
  std::vector<std::pair<int32_t, int32_t>> leaves, calls, permissions, answers;

 private:
  GameConnectionHost host_;
};

class BoxApp : public CGameApp {
 public:
  BoxApp() : CGameApp("zorp", 21464, 1, 0) {
    gameName_ = "zorp";
    userId_ = 1001;
    chairNo_ = 1;
  }
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return &connection; }
  // Seats and onlookers as the hall's start data give them.
  void Seat(int chair, int32_t id, const char* name, int32_t score) {
    UserRecord& u = seats_[static_cast<size_t>(chair)];
    u.SetWord(UserRecord::kUserId, id);
    u.SetWord(UserRecord::kChair, chair);
    u.SetWord(UserRecord::kScore, score);
    u.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, name);
  }
  void Onlooker(int i, int32_t id, const char* name, int32_t watched) {
    UserRecord& u = lookers_[static_cast<size_t>(i)];
    u.SetWord(UserRecord::kUserId, id);
    u.SetWord(UserRecord::kChair, watched);
    u.SetWord(UserRecord::kLookOn, 1);
    u.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, name);
  }
  bool IsGamePlaying() override { return playing; }
  void* GetTableInfoBuffer() override { return tableInfo.empty() ? nullptr : tableInfo.data(); }
  std::vector<uint8_t> tableInfo;
  UserRecord& SeatRecord(int chair) { return seats_[static_cast<size_t>(chair)]; }
  ServerPlayerRecord& MatchPlayer(int i) { return serverPlayers_[static_cast<size_t>(i)]; }
  void SetMatch(int flag) { match_ = flag; }
  RoomBlock& RoomRecord() { return room_; }
  TestConnection connection;
  bool playing = false;
};

using ui_test::PumpFor;
using ui_test::PumpUntil;
using ui_test::Xdotool;

class GameFrameX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = fs::path(testing::TempDir()) / ("game_frame_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    InstallSystemBoxes();
    app_ = std::make_unique<BoxApp>();
    const platform::Rect work = platform::GetWorkArea();
    ASSERT_EQ(work.Width(), kScreenW);
    ASSERT_EQ(work.Height(), kScreenH);
    wnd_ = std::make_unique<COrbilonWnd>();
    ASSERT_TRUE(wnd_->Create("frame test", kWindowVisible, 0, work, nullptr));
    SetMainWindow(wnd_->GetWindow());
    frame_ = new TestFrame;
    app_->SetGameFrame(frame_->Link());
    wnd_->StartEngine(frame_, nullptr);
    recorder_ = new Recorder;
    frame_->AddObject(recorder_);
    PumpFor(200);
  }
  void TearDown() override {
    if (app_) app_->SetGameFrame(nullptr);
    SetMainWindow(nullptr);
    wnd_.reset();
    app_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The window's client rectangle on the screen.
  platform::Rect Placed() {
    int x = 0, y = 0, w = 0, h = 0;
    platform::GetWindowPosition(*wnd_->GetWindow(), x, y);
    wnd_->GetWindow()->GetClientSize(w, h);
    return platform::Rect{x, y, x + w, y + h};
  }
  std::string At(double x, double y) {
    const platform::Rect r = Placed();
    return std::to_string(r.left + static_cast<int>(x)) + " " + std::to_string(r.top + static_cast<int>(y));
  }
  void Click(double x, double y) {
    Xdotool("mousemove --sync " + At(x, y));
    PumpFor(60);
    Xdotool("click 1");
  }
  void ClickObject(SceneObject* o) { Click(o->GetX(), o->GetY()); }

  // The window shows the engine's picture and, unless asked to rewrite it,
  // the golden picture of that name.
  void ExpectPicture(const std::string& golden) {
    const platform::Rect r = Placed();
    zorp_test::ExpectWindowPictureAt(*wnd_, r.left, r.top, r.Width(), r.Height(),
                                     (dir_ / (golden + ".shot.png")).string(),
                                     std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/" + golden + ".png", golden);
  }

  // A box that answers to the recorder.
  CSysMsgBox* OpenBox(const char* text, int seconds, int flags) {
    EventRecord ok, cancel;
    MakeEventRecord(&ok, recorder_->GetId(), kOkCode, 0, 0);
    MakeEventRecord(&cancel, recorder_->GetId(), kCancelCode, 0, 0);
    return frame_->ShowMessageBox(text, &ok, &cancel, seconds, flags, "obf疑问");
  }
  bool Gone(CSysMsgBox* box) { return frame_->FindObjectById(box->GetId()) == nullptr || !box->IsShown(); }

  fs::path dir_;
  std::unique_ptr<BoxApp> app_;
  std::unique_ptr<COrbilonWnd> wnd_;
  TestFrame* frame_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(GameFrameX11, ChromeButtonsDragAndSplitter) {
  // Fitted to the work area: the side bar of a 1024-pixel desktop is 250
  // wide and the table takes the rest, less the splitter.
  EXPECT_TRUE(frame_->IsFitToWorkArea());
  EXPECT_EQ(frame_->GetSideBarWidth(), 250);
  PageRect table;
  frame_->GetMainGame()->GetRect(&table);
  EXPECT_EQ(table, (PageRect{4, 25, kScreenW - 250 - 4 - 8, kScreenH - 4}));
  ASSERT_NE(frame_->GetTitleSurface(), nullptr);
  ExpectPicture("frame_fitted");

  // The fit button restores the window at 100, 100 in 800 x 600.
  ClickObject(frame_->GetFitButton());
  ASSERT_TRUE(PumpUntil([&] { return Placed().Width() == kRestoredW; })) << Placed().Width();
  PumpFor(300);
  EXPECT_EQ(Placed().left, kRestoredX);
  EXPECT_EQ(Placed().top, kRestoredX);
  EXPECT_EQ(Placed().Height(), kRestoredH);
  EXPECT_EQ(frame_->GetViewWidth(), kRestoredW);
  EXPECT_FALSE(frame_->IsFitToWorkArea());
  ExpectPicture("frame_restored");

  // Dragging the title bar moves the restored window by the pointer's way.
  Xdotool("mousemove --sync " + At(300, 10));
  PumpFor(100);
  Xdotool("mousedown 1");
  PumpFor(100);
  for (int d = 10; d <= 60; d += 10) {
    Xdotool("mousemove --sync " + std::to_string(kRestoredX + 300 + d) + " " + std::to_string(kRestoredX + 10 + d / 2));
    PumpFor(60);
  }
  Xdotool("mouseup 1");
  ASSERT_TRUE(PumpUntil([&] { return Placed().left == kRestoredX + 60 && Placed().top == kRestoredX + 30; }))
      << Placed().left << "," << Placed().top;
  ASSERT_TRUE(PumpUntil([&] { return !frame_->IsDragging(); })) << "the button's release ends the drag";

  // The fit button fits it to the work area again; a double click on the
  // title bar toggles too.
  ClickObject(frame_->GetFitButton());
  ASSERT_TRUE(PumpUntil([&] { return Placed().Width() == kScreenW && Placed().left == 0; }));
  PumpFor(300);
  Xdotool("mousemove --sync " + At(400, 10));
  Xdotool("click --repeat 2 --delay 80 1");
  ASSERT_TRUE(PumpUntil([&] { return Placed().Width() == kRestoredW; }));
  PumpFor(300);
  ClickObject(frame_->GetFitButton());
  ASSERT_TRUE(PumpUntil([&] { return Placed().Width() == kScreenW; }));
  PumpFor(300);

  // Restoring to 800 pixels folded the side bar; fitting again gave it its
  // default width but left it folded. The splitter's arrow unfolds it to
  // that default and folds it to nothing.
  CSplitterBar* splitter = frame_->GetSplitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_TRUE(splitter->IsFolded());
  frame_->GetMainGame()->GetRect(&table);
  EXPECT_EQ(table.right, kScreenW - 4 - 8) << "a folded side bar leaves the table the whole width";
  ClickObject(splitter->GetArrow());
  ASSERT_TRUE(PumpUntil([&] { return splitter->IsUnfolded() != 0; }));
  EXPECT_EQ(frame_->GetSideBarWidth(), 250);
  frame_->GetMainGame()->GetRect(&table);
  EXPECT_EQ(table.right, kScreenW - 250 - 4 - 8);
  PumpFor(200);
  ClickObject(splitter->GetArrow());
  ASSERT_TRUE(PumpUntil([&] { return splitter->IsFolded() != 0; }));
  EXPECT_EQ(frame_->GetSideBarWidth(), 0);
  ExpectPicture("frame_folded");

  // The minimise button asks the desktop to minimise the window.
  ClickObject(frame_->GetMinButton());
  ASSERT_TRUE(PumpUntil([&] { return frame_->minimised == 1; }));
}

TEST_F(GameFrameX11, BoxesAnswerOnceAndStackInOrder) {
  frame_->SetGlobalInt(METRIC_BOX_COUNTER, 1);
  // Three boxes in a row and a request box lie each above the one before.
  CSysMsgBox* a = OpenBox("第一个", 0, MSGBOX_TWO_BUTTONS | MSGBOX_FACE);
  CSysMsgBox* b = OpenBox("第二个", 0, MSGBOX_TWO_BUTTONS);
  CSysMsgBox* c = OpenBox("第三个", 0, 0);
  ASSERT_TRUE(a && b && c);
  // Each box lies at 90000 + 10 x its number (the body's own parts a
  // fraction above): the counter started at 1.
  const double base = a->GetZ() - (90000 + 10 * 2);
  EXPECT_GE(base, 0);
  EXPECT_LT(base, 5);
  EXPECT_DOUBLE_EQ(b->GetZ() - base, 90000 + 10 * 3);
  EXPECT_DOUBLE_EQ(c->GetZ() - base, 90000 + 10 * 4);
  UserRecord& other = app_->SeatRecord(2);
  other.SetWord(UserRecord::kUserId, 1003);
  other.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "西家");
  uint8_t request[64] = {};
  platform::PutLeI32(request, 1003);
  std::memcpy(request + 20, "有事先走", 8);
  frame_->OnExitRequest(request, sizeof request);
  PumpFor(1500);
  ExpectPicture("frame_boxes");

  // The one-button box on top: Enter answers OK once.
  Xdotool("mousemove --sync " + At(c->GetX(), c->GetY()));
  frame_->SetFocusObject(c->GetBody()->GetId());
  Xdotool("key Return");
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(kOkCode) == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return Gone(c); }));
  Xdotool("key Return");
  PumpFor(300);
  EXPECT_EQ(recorder_->Count(kOkCode), 1) << "a closed box answers no more";

  // The second: Escape is its Cancel.
  frame_->SetFocusObject(b->GetBody()->GetId());
  Xdotool("key Escape");
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(kCancelCode) == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return Gone(b); }));

  // The first, by click on its Cancel button, then nothing more from it.
  ASSERT_NE(a->GetCancelButton(), nullptr);
  ClickObject(a->GetCancelButton());
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(kCancelCode) == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return Gone(a); }));
  EXPECT_EQ(recorder_->Count(kOkCode), 1);

  // A countdown of one second that cancels ends the box by itself.
  CSysMsgBox* timed = OpenBox("倒计时", 1, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS);
  ASSERT_NE(timed, nullptr);
  EXPECT_DOUBLE_EQ(timed->GetZ() - base, 90000 + 10 * 6) << "after the request box's 5";
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(kCancelCode) == 3; }, 5000));
  EXPECT_TRUE(Gone(timed));
}

TEST_F(GameFrameX11, RequestBoxSlidesInAndAnswersTheServer) {
  frame_->SetGlobalInt(METRIC_BOX_COUNTER, 4);
  UserRecord& other = app_->SeatRecord(2);
  other.SetWord(UserRecord::kUserId, 1003);
  other.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "西家");
  uint8_t request[40] = {};
  platform::PutLeI32(request, 1003);
  std::memset(request + 20, 'x', 20);  // a reason without its zero byte: read within the record
  const int before = static_cast<int>(frame_->GetGlobalInt(METRIC_BOX_COUNTER));
  frame_->OnExitRequest(request, sizeof request);
  EXPECT_EQ(frame_->GetGlobalInt(METRIC_BOX_COUNTER), before + 1);
  CQuitAskBox* box = nullptr;
  for (int id = recorder_->GetId(); id < recorder_->GetId() + 200 && !box; ++id)
    box = dynamic_cast<CQuitAskBox*>(frame_->FindObjectById(id));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetReason(), std::string(20, 'x'));
  EXPECT_GE(box->GetZ(), 90000 + 10 * 5);
  EXPECT_LT(box->GetZ(), 90000 + 10 * 5 + 5);
  const double bottom = frame_->GetViewHeight() - 4;
  ASSERT_TRUE(PumpUntil([&] { return std::abs(box->GetBottom() - bottom) < 1; })) << box->GetBottom();
  EXPECT_NEAR(box->GetRight(), frame_->GetViewWidth() - 4, 1);
  // An unknown user's request is ignored.
  platform::PutLeI32(request, 4242);
  frame_->OnExitRequest(request, sizeof request);
  EXPECT_EQ(frame_->GetGlobalInt(METRIC_BOX_COUNTER), before + 1);
  // Agreeing closes the box and answers the server for that user.
  ClickObject(box->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return box->IsAnswered(); }));
  ASSERT_EQ(app_->connection.answers.size(), 1u);
  EXPECT_EQ(app_->connection.answers[0], (std::pair<int32_t, int32_t>{1003, 1}));
}

TEST_F(GameFrameX11, BoardsAndTheCloseQuestion) {
  // The quit board: Cancel hides it, a second call shows it centred again.
  frame_->ShowQuitBoard();
  CanvasObject* board = frame_->GetQuitBoard();
  ASSERT_NE(board, nullptr);
  PumpFor(200);
  ExpectPicture("frame_quit_board");
  Click(board->GetLeft() + 200, board->GetTop() + 163);
  ASSERT_TRUE(PumpUntil([&] { return !board->IsShown(); }));
  frame_->ShowQuitBoard();
  EXPECT_TRUE(board->IsShown());

  // The system board: its OK hides it.
  frame_->ShowSystemBoard("报名成功，请等待比赛开始。", 0xFFFFFF, 16);
  CanvasObject* sys = frame_->GetSystemBoard();
  ASSERT_NE(sys, nullptr);
  Click(sys->GetLeft() + 135, sys->GetTop() + 163);
  ASSERT_TRUE(PumpUntil([&] { return !sys->IsShown(); }));

  // Closing during a bout in a room that forbids forced exits asks first;
  // its OK sends the leave request to the server.
  app_->connection.running = true;
  app_->RoomRecord().SetWord(RoomBlock::kRoomConfig, 0x2);
  frame_->SetGlobalInt(METRIC_BOX_COUNTER, 1);
  frame_->OnCloseRequest();
  PumpFor(300);
  EXPECT_EQ(app_->connection.leaveRequests, 0) << "the question comes first";
  CSysMsgBox* question = nullptr;
  for (int id = 1; id < 2000 && !question; ++id) {
    auto* b = dynamic_cast<CSysMsgBox*>(frame_->FindObjectById(id));
    if (b && !b->IsAnswered()) question = b;
  }
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->GetFlags(), 53);
  ClickObject(question->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return app_->connection.leaveRequests == 1; }));

  // Looking on or without a running bout the close leaves at once.
  app_->connection.running = false;
  frame_->OnCloseRequest();
  EXPECT_EQ(app_->connection.leaveRequests, 2);
}

// A chair's new silver reaches the side bar as a safe-box notice with its
// length; a record that holds the silver but not the whole notice changes
// the silver and tells no view.
TEST_F(GameFrameX11, ChairValueCarriesTheSafeBoxNotice) {
  app_->Seat(2, 1002, "peer", 0);
  std::vector<uint8_t> rec(24, 0);
  platform::PutLeI32(rec.data() + 4, 2);
  platform::PutLeI32(rec.data() + 8, 1);
  platform::PutLeI32(rec.data() + 16, 4321);
  app_->UpdateChairValue(rec.data(), 20);
  EXPECT_EQ(app_->SeatRecord(2).Silver(), 4321);
  EXPECT_TRUE(frame_->sideBar->notices.empty());
  platform::PutLeI32(rec.data() + 16, 4000);
  app_->UpdateChairValue(rec.data(), rec.size());
  EXPECT_EQ(app_->SeatRecord(2).Silver(), 4000);
  EXPECT_EQ(frame_->sideBar->notices, std::vector<std::intptr_t>{24});
}

TEST_F(GameFrameX11, EventHubAndAutoPlayBanner) {
  EventRecord e;
  // Hold and release set and clear the flag; help does nothing.
  frame_->OnEvent(MakeEventRecord(&e, frame_->GetId(), EVENT_FRAME_HOLD, 0, 0));
  EXPECT_EQ(frame_->GetHoldFlag(), 1);
  frame_->OnEvent(MakeEventRecord(&e, frame_->GetId(), EVENT_FRAME_RELEASE, 0, 0));
  EXPECT_EQ(frame_->GetHoldFlag(), 0);
  EXPECT_EQ(frame_->OnEvent(MakeEventRecord(&e, frame_->GetId(), EVENT_TITLE_HELP, 0, 0)), 1);
  // An onlooker's leave reaches the views, then its record is all zero.
  UserRecord gone;
  gone.SetWord(UserRecord::kUserId, 2001);
  gone.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "看客");
  frame_->NotifyLookerLeave(&gone);
  EXPECT_EQ(gone.bytes, UserRecord{}.bytes);
  // The banner loops while auto-play is on and hides when it ends.
  frame_->ShowAutoPlay(true);
  SpriteObject* banner = frame_->GetAutoPlayBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->IsShown());
  const int first = banner->GetFrame();
  ASSERT_TRUE(PumpUntil([&] { return banner->GetFrame() != first; }, 3000)) << "the frames run";
  frame_->ShowAutoPlay(false);
  EXPECT_FALSE(banner->IsShown());
}

// Entering the game loads the table scene's start time-out from the table
// information the enter-game reply left, in a room that kicks idle players.
TEST_F(GameFrameX11, EnteringTheGameLoadsTheStartTimeout) {
  auto* scene = dynamic_cast<CMainGameBase*>(frame_->GetMainGame());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetStartTimeout(), -1);
  app_->tableInfo.assign(64, 0);
  platform::PutLeI32(app_->tableInfo.data() + CMainGameBase::kTimeoutOffset, 25);
  frame_->OnEnterGame();
  EXPECT_EQ(scene->GetStartTimeout(), -1) << "not a room that kicks idle players";
  app_->RoomRecord().SetWord(RoomBlock::kRoomConfig, CMainGameBase::kIdleKickBits);
  frame_->OnEnterGame();
  EXPECT_EQ(scene->GetStartTimeout(), 25);
}

TEST_F(GameFrameX11, DigitNumberPadsAndSwitchesItsPicture) {
  auto* number = new CDigitNumber;
  frame_->AddObject(number);
  number->Create(28, 20, 0);
  number->SetDigitImage("digits_gold");
  EXPECT_EQ(number->GetCellWidth(), 28);
  EXPECT_EQ(number->GlyphCount(), 10u);
  number->SetZeroPad(1);
  const struct {
    int value;
    const char* shown;
  } cases[] = {{0, "00"}, {9, "09"}, {10, "10"}, {-3, "-3"}};
  for (const auto& c : cases) {
    number->SetValue(c.value);
    EXPECT_EQ(number->GetShown(), c.shown) << c.value;
  }
  // With a suffix the pad has no effect.
  number->SetSuffix("s");
  number->SetValue(7);
  EXPECT_EQ(number->GetShown(), "7s");
  number->ClearSuffix();
  // A narrower picture shrinks the cell and redraws at once.
  number->SetDigitImage("digits_red");
  EXPECT_EQ(number->GetCellWidth(), 20);
  EXPECT_EQ(number->GetShown(), "07");
}

TEST_F(GameFrameX11, ForcedExitSendsTheTypedReason) {
  // A seated player closes during a bout in a room that allows forced exits.
  app_->connection.running = true;
  frame_->OnCloseRequest();
  auto* box = dynamic_cast<CLongTextBox*>(frame_->GetForceExitBox());
  ASSERT_NE(box, nullptr);
  // A second close while it is open opens nothing more.
  frame_->OnCloseRequest();
  EXPECT_EQ(frame_->GetForceExitBox(), box);
  PumpFor(300);
  ASSERT_NE(box->GetInputCanvas(), nullptr);
  ClickObject(box->GetInputCanvas());
  PumpFor(200);
  Xdotool("type --delay 60 bye");
  ASSERT_TRUE(PumpUntil([&] { return box->GetInput() == "bye"; })) << box->GetInput();
  Xdotool("key BackSpace");
  ASSERT_TRUE(PumpUntil([&] { return box->GetInput() == "by"; })) << box->GetInput();
  // Chinese characters count two bytes each, up to 60 bytes; a backspace
  // takes a whole character.
  for (int i = 0; i < 40; ++i) box->Type("\xD7\xDF");  // "走"
  EXPECT_EQ(box->GetInput().size(), 60u);
  box->Backspace();
  EXPECT_EQ(box->GetInput().size(), 58u);
  for (int i = 0; i < 28; ++i) box->Backspace();
  EXPECT_EQ(box->GetInput(), "by");
  // Enter starts a second line of the reason; the OK button sends it.
  Xdotool("key Return");
  Xdotool("type --delay 60 now");
  ASSERT_TRUE(PumpUntil([&] { return box->GetInput() == "by\nnow"; })) << box->GetInput();
  EXPECT_TRUE(app_->connection.reasons.empty()) << "Enter sends nothing";
  ASSERT_NE(box->GetOkButton(), nullptr);
  ClickObject(box->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return app_->connection.reasons.size() == 1; }));
  EXPECT_EQ(app_->connection.reasons[0], "by\nnow");
  EXPECT_EQ(frame_->GetForceExitBox(), nullptr);
}

TEST_F(GameFrameX11, UserListRowsScrollAndMenuCommands) {
  // Three seated players and three onlookers: with the filler rows of a
  // four-chair table the list has seven rows, six of them visible.
  app_->Seat(0, 1000, "东家", 10);
  app_->Seat(1, 1001, "我自己", 11);
  app_->Seat(3, 1003, "北家", 13);
  app_->Onlooker(0, 2001, "看客甲", 1);
  app_->Onlooker(5, 2002, "看客乙", 3);
  app_->Onlooker(9, 2003, "看客丙", 0);
  frame_->OnGameDataReady();
  auto* bar = dynamic_cast<CUserListBar*>(frame_->FindObjectByName(CUserListBar::kName));
  ASSERT_NE(bar, nullptr);
  CUserList* list = bar->GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRowCount(), 7);
  const int32_t order[] = {1000, 1001, 1003, 2001, 2002, 2003, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list->GetRowUserId(i), order[i]) << i;
  EXPECT_EQ(list->Row(3)->look, 2);
  EXPECT_EQ(list->Row(4)->look, 1);
  PumpFor(200);
  ExpectPicture("frame_user_list");

  // The wheel over the list scrolls one row, and no further than its end.
  const int R = CUserList::RowHeight(frame_);
  ASSERT_GT(R, 0);
  CanvasObject* canvas = list->GetCanvas();
  const double rowX = canvas->GetLeft() + 60;
  Xdotool("mousemove --sync " + At(rowX, bar->GetHeader()->GetBottom() + R / 2));
  frame_->SetFocusObject(canvas->GetId());
  Xdotool("click 5");
  ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == R; })) << bar->GetScrollPosition();
  Xdotool("click 5");
  PumpFor(300);
  EXPECT_EQ(bar->GetScrollPosition(), R) << "seven rows in a page of six";
  Xdotool("click 4");
  ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 0; }));

  // Hovering marks the row under the pointer.
  const double firstRowY = bar->GetHeader()->GetBottom() + R / 2;
  Xdotool("mousemove --sync " + At(rowX, firstRowY + 2 * R));
  ASSERT_TRUE(PumpUntil([&] { return list->GetHovered() == 2; })) << list->GetHovered();
  EXPECT_EQ(list->Row(2)->hover, 1);

  // The right button selects a row and opens the menu; "呼叫玩家" sends the
  // call for the row's user at that user's chair.
  Xdotool("mousemove --sync " + At(rowX, firstRowY));
  Xdotool("click 3");
  ASSERT_TRUE(PumpUntil([&] { return list->GetMenu()->IsShown() != 0; }));
  EXPECT_EQ(list->GetSelected(), 0);
  CPopupMenuItem* call = list->GetMenu()->ItemAt(CUserList::kItemCall);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->IsInputEnabled());
  ClickObject(call);
  ASSERT_TRUE(PumpUntil([&] { return app_->connection.calls.size() == 1; }));
  EXPECT_EQ(app_->connection.calls[0], (std::pair<int32_t, int32_t>{1000, 0}));
  EXPECT_FALSE(list->GetMenu()->IsShown());

  // On the own row the call is disabled.
  Xdotool("mousemove --sync " + At(rowX, firstRowY + R));
  Xdotool("click 3");
  ASSERT_TRUE(PumpUntil([&] { return list->GetMenu()->IsShown() != 0 && list->GetSelected() == 1; }));
  EXPECT_FALSE(call->IsInputEnabled());
  ClickObject(list->GetMenu()->ItemAt(CUserList::kItemName));
  ASSERT_TRUE(PumpUntil([&] { return !list->GetMenu()->IsShown(); }));

  // During a bout the onlooker watching this player's chair may be allowed
  // to see the tiles: the permission goes to the server, the set keeps it.
  app_->playing = true;
  Xdotool("mousemove --sync " + At(rowX, firstRowY + 3 * R));
  Xdotool("click 3");
  ASSERT_TRUE(PumpUntil([&] { return list->GetMenu()->IsShown() != 0 && list->GetSelected() == 3; }));
  CPopupMenuItem* watch = list->GetMenu()->ItemAt(CUserList::kItemWatch);
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(watch->IsInputEnabled());
  ClickObject(watch);
  ASSERT_TRUE(PumpUntil([&] { return app_->connection.permissions.size() == 1; }));
  EXPECT_EQ(app_->connection.permissions[0], (std::pair<int32_t, int32_t>{2001, 1}));
  EXPECT_TRUE(list->IsWatchAllowed(2001));
  // After a bout result every onlooker is forbidden again.
  frame_->DeliverEvent(CUserListBar::kName, EVENT_CLEAR_WATCHERS, 0);
  EXPECT_FALSE(list->IsWatchAllowed(2001));

  // Offline, the left button on a row shows the user's details beside the
  // pointer in the statistics panel; its right click closes it.
  app_->SetOfflineMode(1);
  Xdotool("mousemove --sync " + At(rowX, firstRowY + 2 * R));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsStatisticsShownFor(1003); }));
  CStatisticsPanel* panel = frame_->GetStatisticsPanel();
  ASSERT_NE(panel, nullptr);
  ExpectPicture("frame_statistics");
  Xdotool("mousemove --sync " + At(panel->GetX(), panel->GetY()));
  Xdotool("click 3");
  ASSERT_TRUE(PumpUntil([&] { return !panel->IsShown(); }));
}

TEST_F(GameFrameX11, UserListScrollsSidewaysAndHidesItsBarsWithoutTableNumbers) {
  app_->Seat(0, 1000, "东家", 10);
  app_->Seat(1, 1001, "我自己", 11);
  frame_->OnGameDataReady();
  auto* bar = dynamic_cast<CUserListBar*>(frame_->FindObjectByName(CUserListBar::kName));
  ASSERT_NE(bar, nullptr);
  CSkinScrollBar* side = bar->GetSideScrollBar();
  ASSERT_NE(side, nullptr);
  ASSERT_NE(side->GetFirstButton(), nullptr);
  ASSERT_NE(side->GetSecondButton(), nullptr);
  // The columns are 250 wide; the bar shows 234 of them beside its upright
  // bar: 16 pixels to scroll, after the layout with that page.
  ASSERT_EQ(bar->GetTotalWidth(), 250);
  EXPECT_EQ(side->GetPage(), 234);
  EXPECT_EQ(side->GetScrollSpan(), 16);
  CanvasObject* header = bar->GetHeader();
  const double headerLeft = header->GetLeft(), rowsLeft = bar->GetList()->GetCanvas()->GetLeft();
  EXPECT_EQ(headerLeft, rowsLeft);
  // Its right arrow moves the rows and the header 10 pixels, then to the end.
  ClickObject(side->GetSecondButton());
  ASSERT_TRUE(PumpUntil([&] { return bar->GetSidePosition() == 10; })) << bar->GetSidePosition();
  EXPECT_EQ(header->GetLeft(), headerLeft - 10);
  EXPECT_EQ(bar->GetList()->GetCanvas()->GetLeft(), rowsLeft - 10);
  // After an arrow step the thumb is sized for the bar's whole width.
  EXPECT_EQ(side->GetPage(), 246);
  PumpFor(150);
  Xdotool("click 1");  // the pointer is there already (a --sync move to it would wait)
  ASSERT_TRUE(PumpUntil([&] { return bar->GetSidePosition() == 16; })) << "to the rows' end, never back";
  ExpectPicture("frame_user_list_sideways");
  // The left arrow goes back; at 0 it changes nothing.
  ClickObject(side->GetFirstButton());
  for (int i = 0; i < 2; ++i) {
    PumpFor(150);
    Xdotool("click 1");
  }
  ASSERT_TRUE(PumpUntil([&] { return bar->GetSidePosition() == 0; }));
  const double page = side->GetPage();
  bar->ScrollLeft();
  EXPECT_EQ(bar->GetSidePosition(), 0);
  EXPECT_EQ(side->GetPage(), page) << "nothing told to the bar";
  EXPECT_EQ(header->GetLeft(), headerLeft);

  // A room that hides its table numbers shows no scroll bars, strip or
  // corner; the rows take the whole width.
  app_->RoomRecord().SetWord(RoomBlock::kRoomConfig, kRoomConfigHiddenTable);
  frame_->OnLayout();
  PumpFor(200);
  EXPECT_FALSE(bar->GetScrollBar()->IsShown());
  EXPECT_FALSE(side->IsShown());
  EXPECT_FALSE(bar->GetHeaderStrip()->IsShown());
  EXPECT_FALSE(bar->GetCorner()->IsShown());
  ViewRect rows, head;
  bar->GetList()->GetCanvas()->GetClipRect(&rows);
  header->GetClipRect(&head);
  EXPECT_EQ(rows.right, head.right);
  app_->RoomRecord().SetWord(RoomBlock::kRoomConfig, 0);
  frame_->OnLayout();
  EXPECT_TRUE(side->IsShown());
}

TEST_F(GameFrameX11, UserMenuShowsTheCharacterOfItsRow) {
  app_->Seat(0, 1000, "东家", 10);
  app_->Seat(1, 1001, "我自己", 11);
  frame_->OnGameDataReady();
  auto* bar = dynamic_cast<CUserListBar*>(frame_->FindObjectByName(CUserListBar::kName));
  ASSERT_NE(bar, nullptr);
  CUserList* list = bar->GetList();
  const int R = CUserList::RowHeight(frame_);
  Xdotool("mousemove --sync " + At(list->GetCanvas()->GetLeft() + 60, bar->GetHeader()->GetBottom() + R / 2));
  Xdotool("click 3");
  ASSERT_TRUE(PumpUntil([&] { return list->GetMenu()->IsShown() != 0; }));
  CPopupMenuItem* name = list->GetMenu()->ItemAt(CUserList::kItemName);
  ASSERT_NE(name, nullptr);
  // The row's small character picture (character 0 of the skin), its rows 1..30.
  ASSERT_NE(name->GetIcon().record, nullptr);
  EXPECT_EQ(name->GetIcon().sourceY, 1);
  EXPECT_EQ(name->GetIcon().height, 30);
  PumpFor(300);
  ExpectPicture("frame_user_menu");
}

TEST_F(GameFrameX11, SeeCardsRequestSlidesInAndAnswersTheAsker) {
  frame_->SetGlobalInt(METRIC_BOX_COUNTER, 1);
  app_->Onlooker(0, 2001, "看客甲", 1);
  EXPECT_EQ(frame_->ShowSeeCardsRequest(4242, recorder_->GetId()), nullptr) << "no record at the table";
  CSeeCardsAskBox* box = frame_->ShowSeeCardsRequest(2001, recorder_->GetId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  EXPECT_EQ(box->GetCountdown(), 0) << "it waits for the answer";
  EXPECT_EQ(box->GetTextWidth(), 12 * box->GetFontSize());
  const double bottom = frame_->GetViewHeight() - 4;
  ASSERT_TRUE(PumpUntil([&] { return std::abs(box->GetBottom() - bottom) < 1; })) << box->GetBottom();
  PumpFor(200);
  ExpectPicture("frame_see_cards");
  ClickObject(box->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(EVENT_FRAME_LINK_OPEN) == 1; }));
  EXPECT_EQ(recorder_->params.back(), (std::pair<std::intptr_t, std::intptr_t>{2001, 1}));
  ASSERT_TRUE(PumpUntil([&] { return Gone(box); }));
  // A long name widens the next one; its refusal answers 0.
  app_->Onlooker(1, 2002, "一个很长很长的名字啊", 1);
  CSeeCardsAskBox* wide = frame_->ShowSeeCardsRequest(2002, recorder_->GetId());
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->GetTextWidth(), 15 * wide->GetFontSize());
  ASSERT_TRUE(PumpUntil([&] { return std::abs(wide->GetBottom() - bottom) < 1; }));
  ClickObject(wide->GetCancelButton());
  ASSERT_TRUE(PumpUntil([&] { return recorder_->Count(EVENT_FRAME_LINK_OPEN) == 2; }));
  EXPECT_EQ(recorder_->params.back(), (std::pair<std::intptr_t, std::intptr_t>{2002, 0}));
}

TEST_F(GameFrameX11, MatchStatisticsOpenFromASeatBoardAndPinBesideTheList) {
  app_->SetMatch(1);
  ServerPlayerRecord& p = app_->MatchPlayer(2);
  p.SetWord(ServerPlayerRecord::kUserId, 1003);
  p.SetText(ServerPlayerRecord::kNickname, 32, "西家");
  p.SetWord(ServerPlayerRecord::kRankLevel, 2);
  p.SetWord(ServerPlayerRecord::kRankPoints, 120);
  p.SetWord(ServerPlayerRecord::kMatchEntry, 300);
  // Wins, losses and draws at 108..116; this match's wins at 196.
  p.SetWord(108, 3);
  p.SetWord(112, 1);
  p.SetWord(196, 2);
  // A seat board's press names the user and no input state: the panel
  // fills from the match record and opens beside the pointer.
  Xdotool("mousemove --sync " + At(200, 300));
  PumpFor(100);
  EventRecord e;
  frame_->OnEvent(MakeEventRecord(&e, frame_->GetId(), EVENT_SHOW_USER_STATS, 1003, 0));
  CStatisticsPanel* panel = frame_->GetStatisticsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(frame_->IsStatisticsShownFor(1003));
  EXPECT_EQ(panel->GetCharacterId(), 0);
  EXPECT_FALSE(frame_->IsPanelPinned());
  PumpFor(300);
  ExpectPicture("frame_match_statistics");
  const PlayerStatRecord r = MakePlayerStatRecord(p);
  EXPECT_EQ(r.Word(PlayerStatRecord::kRankLevel), 2);
  EXPECT_EQ(r.Word(PlayerStatRecord::kRankPoints), 120);
  EXPECT_EQ(r.Word(PlayerStatRecord::kRankNext), 300);
  EXPECT_EQ(r.Word(PlayerStatRecord::kWins), 3);
  EXPECT_EQ(r.Word(PlayerStatRecord::kLosses), 1);
  EXPECT_EQ(r.Word(PlayerStatRecord::kMatchWins), 2);
  EXPECT_EQ(r.Nickname(), "西家");
  // A user the match does not know: the panel goes.
  frame_->OnEvent(MakeEventRecord(&e, frame_->GetId(), EVENT_SHOW_USER_STATS, 4242, 0));
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(panel->GetUserId(), -1);
  // Notification 211241 pins it beside the user list; a short one is refused.
  frame_->ShowStatisticsRecord(r.bytes.data(), r.bytes.size() - 1);
  EXPECT_FALSE(panel->IsShown());
  frame_->ShowStatisticsRecord(r.bytes.data(), r.bytes.size());
  EXPECT_TRUE(frame_->IsStatisticsShownFor(1003));
  EXPECT_TRUE(frame_->IsPanelPinned());
  EXPECT_NEAR(panel->GetRight(), GetTableAreaRect().right, 1);
}

#if defined(ZORP_REAL_PROGRAM)
using zorp_test::Geometry;

TEST(ProgramX11, TheHallStartsTheGameWindow) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  // The program connects to its game server before it opens the window.
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  zorp_test::RealProgram run("program_x11");
  ASSERT_TRUE(run.StartHall(server.Port(), {"--timeout", "20"}));
  // The window, borderless over the work area, with the user list of the
  // hall's start data (four rows of players and onlookers).
  const std::string window = run.WaitWindow(10000);
  ASSERT_FALSE(window.empty()) << run.HallLog();
  std::string g;
  for (int i = 0; i < 50 && (g = Geometry(window)) != "0 0 1024 720"; ++i) ::usleep(100000);
  EXPECT_EQ(g, "0 0 1024 720");
  ::usleep(1500000);
  // Its fit button restores it to 800 x 600 at 100, 100; dragging the title
  // bar moves it; the close button ends the program.
  Xdotool("mousemove --sync 987 13");
  ::usleep(200000);
  Xdotool("click 1");
  for (int i = 0; i < 50 && (g = Geometry(window)) != "100 100 800 600"; ++i) ::usleep(100000);
  EXPECT_EQ(g, "100 100 800 600");
  Xdotool("mousemove --sync 400 110");
  ::usleep(200000);
  Xdotool("mousedown 1");
  ::usleep(200000);
  for (int d = 10; d <= 50; d += 10) {
    Xdotool("mousemove --sync " + std::to_string(400 + d) + " " + std::to_string(110 + d));
    ::usleep(80000);
  }
  Xdotool("mouseup 1");
  // The program follows the pointer from its own loop: the window ends
  // where the pointer's last steps took it (the first step may come before
  // the drag is under way).
  int x = 0, y = 0, w = 0, h = 0;
  for (int i = 0; i < 50; ++i) {
    g = Geometry(window);
    std::sscanf(g.c_str(), "%d %d %d %d", &x, &y, &w, &h);
    if (x >= 140) break;
    ::usleep(100000);
  }
  EXPECT_GE(x, 140) << g;
  EXPECT_LE(x, 150) << g;
  EXPECT_EQ(x, y) << g;
  EXPECT_EQ(w, 800);
  Xdotool("mousemove --sync " + std::to_string(x + 800 - 4 - 11) + " " + std::to_string(y + 13));
  ::usleep(200000);
  Xdotool("click 1");
  EXPECT_TRUE(run.WaitWindowGone(10000)) << "the close button closes the window";
}

TEST(ProgramX11, ChatTypedInTheSideBarReachesTheOtherPlayers) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  TablePeer peer;
  std::string text;
  ASSERT_TRUE(peer.Join(server.Port(), &text)) << text;
  zorp_test::RealProgram run("program_chat_x11");
  ASSERT_TRUE(run.StartHall(server.Port(), {"--timeout", "20"}));
  const std::string window = run.WaitWindow(10000);
  ASSERT_FALSE(window.empty()) << run.HallLog();
  std::string g;
  for (int i = 0; i < 50 && (g = Geometry(window)) != "0 0 1024 720"; ++i) ::usleep(100000);
  ::usleep(1500000);
  // The input box lies in the side bar's bottom bar (60 high, the box 32
  // below its top): a click there, a typed line and Return send it.
  Xdotool("mousemove --sync 899 695");
  ::usleep(200000);
  Xdotool("click 1");
  ::usleep(200000);
  Xdotool("type --delay 30 'hello table'");
  Xdotool("key Return");
  bool heard = false;
  for (int i = 0; i < 100 && !heard; ++i) {
    for (const std::string& line : peer.ChatLines()) heard = heard || line == "hello table";
    if (!heard) ::usleep(100000);
  }
  EXPECT_TRUE(heard) << "the other player hears the typed line";
  Xdotool("mousemove --sync 1009 13");
  ::usleep(200000);
  Xdotool("click 1");
  run.WaitWindowGone(5000);
  peer.Leave();
}
#endif

}  // namespace
