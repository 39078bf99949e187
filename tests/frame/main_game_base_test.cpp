// The table scene's base on a headless engine: the start time-out comes from
// the table information only in a room that kicks idle players, the idle
// time-out runs only there and with a positive time-out, starting it again
// restarts the full period, stopping it leaves nothing to fire, and when it
// fires the player gets the leave notice. The scene consumes every event.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/main_game_base.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_links.h"
#include "ui/support/ui_scene.h"

namespace {

struct NoticeFrame : GameFrameLink {
  void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) override {
    notices.push_back({text, seconds, flags, face});
  }
  struct Notice {
    std::string text;
    int seconds;
    uint32_t flags;
    std::string face;
  };
  std::vector<Notice> notices;
};

class IdleApp : public CGameApp {
 public:
  IdleApp() : CGameApp("zorp", 21464, 1, 0) { SetGameFrame(&frame); }
  ~IdleApp() override { SetGameFrame(nullptr); }
  int GetChairCount() override { return 4; }
  void* GetTableInfoBuffer() override { return info.data(); }
  void SetTimeout(int32_t seconds) { platform::PutLeI32(info.data() + CMainGameBase::kTimeoutOffset, seconds); }
  void SetConfig(int32_t bits) { Room().SetWord(RoomBlock::kRoomConfig, bits); }
  std::array<uint8_t, 64> info{};
  NoticeFrame frame;
};

TEST(MainGameBase, StartTimeoutOnlyInRoomsThatKickIdlePlayers) {
  ui_test::UiScene scene;
  IdleApp app;
  auto* base = scene.Add(new CMainGameBase);
  app.SetTimeout(25);
  const struct {
    int32_t config;
    int timeout;
  } cases[] = {{0, -1}, {0x40, -1}, {0x80, -1}, {0xC0, 25}, {0xC2, 25}};
  for (const auto& c : cases) {
    auto* fresh = scene.Add(new CMainGameBase);
    app.SetConfig(c.config);
    fresh->LoadStartTimeout();
    EXPECT_EQ(fresh->GetStartTimeout(), c.timeout) << c.config;
  }
  // Loaded again on every entry: a later table's time-out replaces it.
  app.SetConfig(0xC0);
  base->LoadStartTimeout();
  app.SetTimeout(7);
  base->LoadStartTimeout();
  EXPECT_EQ(base->GetStartTimeout(), 7);
}

TEST(MainGameBase, IdleTimeoutArmsRestartsStopsAndSendsThePlayerAway) {
  ui_test::UiScene scene;
  IdleApp app;
  auto* base = scene.Add(new CMainGameBase);
  // No time-out loaded, or not a room that kicks: nothing is armed.
  app.SetConfig(0xC0);
  base->StartIdleKick();
  EXPECT_EQ(base->GetIdleKick(), 0u) << "no time-out yet";
  app.SetTimeout(0);
  base->LoadStartTimeout();
  base->StartIdleKick();
  EXPECT_EQ(base->GetIdleKick(), 0u) << "a time-out of 0";
  app.SetTimeout(2);
  base->LoadStartTimeout();
  app.SetConfig(0x40);
  base->StartIdleKick();
  EXPECT_EQ(base->GetIdleKick(), 0u) << "only one of the two bits";

  app.SetConfig(0xC0);
  base->StartIdleKick();
  EXPECT_NE(base->GetIdleKick(), 0u);
  scene.RunFor(1500);
  // Starting again restarts the whole period.
  base->StartIdleKick();
  scene.RunFor(1000);
  EXPECT_TRUE(app.frame.notices.empty()) << "2.5 s after the first start, 1 s after the second";
  scene.RunFor(1200);
  ASSERT_EQ(app.frame.notices.size(), 1u);
  const NoticeFrame::Notice& n = app.frame.notices[0];
  EXPECT_EQ(n.text, "由于您长时间没有开始游戏，系统请您离开游戏");
  EXPECT_EQ(n.seconds, 10);
  EXPECT_EQ(n.flags, 48u);
  EXPECT_EQ(n.face, "obf抱歉");
  EXPECT_EQ(base->GetIdleKick(), 0u) << "done with";

  // Stopped before it fires: no notice.
  base->StartIdleKick();
  scene.RunFor(1000);
  base->StopIdleKick();
  EXPECT_EQ(base->GetIdleKick(), 0u);
  scene.RunFor(3000);
  EXPECT_EQ(app.frame.notices.size(), 1u);

  // Every event is the scene's own.
  EventRecord e;
  EXPECT_EQ(base->OnEvent(MakeEventRecord(&e, base->GetId(), 12345, 0, 0)), 1);
}

}  // namespace
