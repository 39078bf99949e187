// The replay panel on a headless engine with the replay pack the build
// draws: its buttons follow the replay (only open without one), the open
// button loads a recorded file (the scene's folder is the writable one) and plays its first record, play runs the
// records on the engine's step timer with their spacing to the end, steps
// and the bar seek, and resting on a button shows its tip.
#include "frame/vqrep_panel.h"
#include "frame/main_game_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/canvas_object.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "session/game_app.h"
#include "session/game_notify.h"
#include "session/vqrep_recorder.h"
#include "ui/button_object.h"
#include "ui/slider_object.h"
#include "ui/support/ui_scene.h"
#include "ui/ui_events.h"

namespace {

class PanelApp : public CGameApp {
 public:
  struct Notify : GameNotifyLink {
    void Dispatch(int32_t id, const uint8_t*, int32_t) override { ids.push_back(id); }
    void SetLastMessage(int32_t, const uint8_t*, int32_t) override {}
    std::vector<int32_t> ids;
  };
  PanelApp() : CGameApp("zorp", 21464, 1, 0) {
    SetUserID(501);
    SetChairNO(0);
  }
  int GetChairCount() override { return 4; }
  GameNotifyLink* GetNotify() override { return &notify; }
  Notify notify;
};

// Five throws 200 ms apart after the bout start; the file's path.
std::string RecordReplay() {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  PanelApp app;
  CVqRepRecorder r(app, nullptr);
  r.BeginRecord();
  r.WriteGameRecord();
  std::vector<uint8_t> start(948, 0), thrown(88, 0);
  r.AddRecord(211040, start.data(), static_cast<uint32_t>(start.size()));
  for (int i = 0; i < 5; ++i) {
    clock.Advance(200);
    platform::PutLeI32(thrown.data() + 84, i);
    r.AddRecord(222170, thrown.data(), static_cast<uint32_t>(thrown.size()));
  }
  return r.Save(true);
}

bool Enabled(CButtonObject* b) { return b != nullptr && b->IsInputEnabled() != 0; }

void Send(ui_test::UiScene& scene, SceneObject* to, int code, std::intptr_t p1 = 0) {
  EventRecord e;
  MakeEventRecord(&e, to->GetId(), code, p1, 0);
  scene.Root()->SendEvent(&e);
}

TEST(VqRepPanel, PlaysAReplayThroughItsButtons) {
  ui_test::UiScene scene(480, 160);
  const std::string pack = std::filesystem::path(ui_test::CommonPackPath()).replace_filename("replay.obr").string();
  ASSERT_NE(scene.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
  PanelApp app;
  auto* panel = scene.Add(new CVqRepPanel(app));
  panel->Create();
  ASSERT_NE(panel->Board(), nullptr);
  EXPECT_EQ(panel->Board()->GetPixelWidth(), 400);
  panel->MoveTo(240, 80);
  panel->Show();
  panel->Update();
  // Without a replay only the open button takes the mouse.
  EXPECT_FALSE(Enabled(panel->PlayButton()));
  EXPECT_FALSE(Enabled(panel->PrevButton()));
  EXPECT_FALSE(Enabled(panel->NextButton()));
  EXPECT_TRUE(Enabled(panel->OpenButton()));
  // The layout: buttons left to right on the board's centre line, the bar after them.
  EXPECT_NEAR(panel->PlayButton()->GetX(), panel->GetLeft() + 30, 0.5);
  EXPECT_NEAR(panel->ResetButton()->GetLeft(), panel->PlayButton()->GetRight() + 15, 0.5);
  EXPECT_NEAR(panel->Progress()->GetLeft(), panel->NextButton()->GetRight() + 10, 0.5);
  EXPECT_NEAR(panel->OpenButton()->GetX(), panel->GetRight() - 30, 0.5);
  EXPECT_LT(panel->Progress()->GetRight(), panel->OpenButton()->GetLeft());

  const std::string path = RecordReplay();
  panel->SetChooser([&] { return path; });
  Send(scene, panel, EVENT_REP_OPEN);
  ASSERT_TRUE(panel->Player().IsLoaded());
  EXPECT_TRUE(app.IsReplayMode());
  EXPECT_EQ(app.notify.ids, (std::vector<int32_t>{211040}));
  EXPECT_TRUE(Enabled(panel->PlayButton()));
  EXPECT_TRUE(Enabled(panel->NextButton()));
  EXPECT_EQ(panel->ProgressText(), "00:00/00:01");

  Send(scene, panel, EVENT_REP_PLAY);
  EXPECT_TRUE(panel->Player().IsPlaying());
  scene.RunFor(150);
  EXPECT_EQ(app.notify.ids.size(), 2u);  // the first throw played at once, the next waits 200 ms
  scene.RunFor(1000);
  EXPECT_EQ(app.notify.ids.size(), 6u);
  EXPECT_DOUBLE_EQ(panel->Progress()->GetValue(), 1.0);
  Send(scene, panel, EVENT_REP_PLAY);
  EXPECT_FALSE(panel->Player().IsPlaying());
  EXPECT_EQ(panel->ProgressText(), "00:01/00:01");

  Send(scene, panel, EVENT_REP_PREV);
  EXPECT_EQ(panel->Player().RecordIndex(), 5);
  Send(scene, panel, EVENT_REP_RESET);
  EXPECT_EQ(panel->Player().RecordIndex(), 1);
  Send(scene, panel, EVENT_REP_PREV);
  EXPECT_EQ(panel->Player().RecordIndex(), 0);
  EXPECT_FALSE(Enabled(panel->PrevButton()));
  double half = 0.5;
  Send(scene, panel, EVENT_SLIDER_POS, reinterpret_cast<std::intptr_t>(&half));
  EXPECT_EQ(panel->Player().RecordIndex(), 3);  // the records before 500 ms

  Send(scene, panel, EVENT_REP_TIP, EVENT_REP_NEXT);
  ASSERT_NE(panel->Tip(), nullptr);
  EXPECT_TRUE(panel->Tip()->IsShown());
  EXPECT_EQ(panel->Tip()->GetPixelWidth(), 6 * 6 + 6);
  Send(scene, panel, EVENT_REP_TIP_HIDE, EVENT_REP_NEXT);
  EXPECT_FALSE(panel->Tip()->IsShown());

  // The board carries its picture: felt inside the gold frame, the key colour
  // only outside its rounded corners.
  CanvasObject* board = panel->Board();
  EXPECT_NE(board->GetPixel(200, 28) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_GT(board->GetPixelAlpha(200, 28), 0);
}

}  // namespace

namespace {

// The table scene makes its recorder only when the application records or
// plays replays: shown for playback, hidden while recording, hearing the
// live notifications through the application either way.
TEST(VqRepPanel, TheTableSceneMakesItsRecorder) {
  ui_test::UiScene scene(480, 160);
  const std::string pack = std::filesystem::path(ui_test::CommonPackPath()).replace_filename("replay.obr").string();
  ASSERT_NE(scene.Root()->LoadResourcePack(pack.c_str()), 0);
  {
    PanelApp app;
    auto* base = scene.Add(new CMainGameBase);
    EXPECT_EQ(base->CreateReplayRecorder(), 0);
    EXPECT_EQ(base->GetRecorder(), nullptr);
    EXPECT_EQ(app.GetReplayRecorder(), nullptr);
  }
  for (bool playback : {true, false}) {
    SCOPED_TRACE(playback);
    PanelApp app;
    if (playback) app.SetReplayMode(1);
    else app.Room().SetWord(RoomBlock::kRoomExtraFlags, kRoomExtraRecordReplay);
    auto* base = scene.Add(new CMainGameBase);
    EXPECT_EQ(base->CreateReplayRecorder(), 1);
    CVqRepPanel* panel = base->GetRecorder();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(app.GetReplayRecorder(), &panel->Player());
    EXPECT_EQ(panel->Player().MaxGap(), CVqRepPlayer::kTableSceneMaxGap);
    EXPECT_GE(panel->GetZ(), CMainGameBase::kReplayDepth);
    EXPECT_LT(panel->GetZ(), CMainGameBase::kReplayDepth + 2);
    EXPECT_GT(panel->PlayButton()->GetZ(), panel->GetZ()) << "the buttons stay above the board";
    EXPECT_EQ(panel->IsShown() != 0, playback);
  }
}

}  // namespace

namespace {

// Where no file dialog can be shown (no desktop window in this process) the
// open button opens the newest replay of the replays folder.
TEST(VqRepPanel, WithoutADialogTheOpenButtonTakesTheNewestReplay) {
  namespace fs = std::filesystem;
  ui_test::UiScene scene(480, 160);
  const std::string pack = fs::path(ui_test::CommonPackPath()).replace_filename("replay.obr").string();
  ASSERT_NE(scene.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
  const fs::path good = RecordReplay();
  // An older file beside it that would not load.
  const fs::path old = good.parent_path() / "older.vqrep";
  { std::ofstream(old) << "not a replay"; }
  std::error_code ec;
  fs::last_write_time(old, fs::last_write_time(good) - std::chrono::hours(1), ec);
  ASSERT_FALSE(ec);
  PanelApp app;
  auto* panel = scene.Add(new CVqRepPanel(app));
  panel->Create();
  Send(scene, panel, EVENT_REP_OPEN);
  EXPECT_TRUE(panel->Player().IsLoaded());
  EXPECT_EQ(fs::path(CVqRepPanel::NewestReplay(platform::WritableDir() + "replays")).lexically_normal(),
            good.lexically_normal());
  EXPECT_EQ(CVqRepPanel::NewestReplay(platform::WritableDir() + "no such folder"), "");
}

}  // namespace
