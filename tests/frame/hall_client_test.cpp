// The real program started by the scripted hall, as the hall starts it: the
// ready post, the start data, the exit notice on close, the end when the hall
// vanishes, the question of a command line without the hall, and a start
// record the program refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include "frame/support/frame_home.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "session/hall_link.h"
#include "frame/support/game_server.h"
#include "tools/hall/scripted_hall.h"

namespace {

constexpr uint32_t kWait = 20000;

int32_t Word(const HallEvent& e, size_t offset) { return platform::GetLeI32(e.data.data() + offset); }

// The hall's options with the port of the game server the program
// connects to at start-up.
HallScriptOptions HallFor(const GameServerFixture& server) {
  HallScriptOptions o;
  o.port = server.Port();
  return o;
}

TEST(HallClient, StartsPostsReadyTakesTheStartDataAndSendsItsExitNoticeOnClose) {
  FrameHome home;
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  ScriptedHall hall(HallFor(server));
  ASSERT_TRUE(hall.Open());
  ASSERT_GT(hall.Launch(ZORP_CLIENT_PATH), 0);
  HallEvent ready, sent;
  ASSERT_TRUE(hall.WaitFor(HallEvent::Ready, kWait, &ready));
  EXPECT_NE(ready.wparam, 0u);
  EXPECT_EQ(ready.wparam, ready.sender);
  EXPECT_EQ(ready.lparam, 7u);  // the table of the command line
  ASSERT_TRUE(hall.WaitFor(HallEvent::StartSent, kWait, &sent));
  EXPECT_TRUE(sent.delivered);
  EXPECT_EQ(sent.result, 1u);  // taken by the start-data handler
  // The desktop asks the program to end (as a window's close does).
  hall.SignalClient(SIGTERM);
  HallEvent exit;
  ASSERT_TRUE(hall.WaitFor(HallEvent::Exit, kWait, &exit));
  ASSERT_EQ(exit.data.size(), 188u);
  EXPECT_EQ(static_cast<uint32_t>(Word(exit, 0)), ready.wparam);
  EXPECT_EQ(Word(exit, 4), 1001);
  EXPECT_EQ(Word(exit, 8), 7);
  EXPECT_EQ(Word(exit, 12), 1);
  EXPECT_EQ(Word(exit, 16), 0);
  EXPECT_EQ(Word(exit, 20), 0);
  EXPECT_EQ(Word(exit, 24), 0);
  EXPECT_EQ(Word(exit, 28), 1);
  for (size_t o = 32; o < 188; o += 4) EXPECT_EQ(Word(exit, o), 0) << o;
  int code = -1;
  ASSERT_TRUE(hall.WaitClient(kWait, &code));
  EXPECT_EQ(code, 0);
}

TEST(HallClient, EndsWithoutExitNoticeWhenTheHallVanishes) {
  FrameHome home;
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  ScriptedHall hall(HallFor(server));
  ASSERT_TRUE(hall.Open());
  ASSERT_GT(hall.Launch(ZORP_CLIENT_PATH), 0);
  ASSERT_TRUE(hall.WaitFor(HallEvent::StartSent, kWait));
  hall.Vanish();
  const uint32_t gone = platform::TickCount();
  int code = -1;
  ASSERT_TRUE(hall.WaitClient(kWait, &code));
  const uint32_t took = platform::TickCount() - gone;
  // The hall watch runs every second; sanitizers slow the start and end.
  EXPECT_LT(took, 4000u) << "the client took " << took << " ms to notice";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(hall.WaitFor(HallEvent::Exit, 0));
  EXPECT_NE(home.GameLog().find("the hall window is gone"), std::string::npos);
}

TEST(HallClient, EightFieldsAskTheQuestionAndNothingReachesTheHall) {
  FrameHome home;
  HallScriptOptions o;
  o.fields = 8;
  ScriptedHall hall(o);
  ASSERT_TRUE(hall.Open());
  ASSERT_GT(hall.Launch(ZORP_CLIENT_PATH), 0);
  int code = -1;
  ASSERT_TRUE(hall.WaitClient(kWait, &code));
  EXPECT_NE(code, 0);
  EXPECT_TRUE(hall.Events().empty());
  EXPECT_NE(home.GameLog().find("该程序必须从游戏大厅中启动,是否启动游戏大厅？"), std::string::npos);
}

TEST(HallClient, RefusedStartDataEndsTheProgramWithItsExitNotice) {
  FrameHome home;
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  ScriptedHall hall(HallFor(server));
  ASSERT_TRUE(hall.Open());
  StartDataParts parts = hall.DefaultStart();
  for (auto& s : parts.seats) {
    if (s.UserId() == 1001) s.SetWord(UserRecord::kChair, 2);  // not the chair of the command line
  }
  hall.SetStartData(WriteStartData(parts));
  ASSERT_GT(hall.Launch(ZORP_CLIENT_PATH), 0);
  HallEvent sent;
  ASSERT_TRUE(hall.WaitFor(HallEvent::StartSent, kWait, &sent));
  ASSERT_TRUE(hall.WaitFor(HallEvent::Exit, kWait));
  int code = -1;
  ASSERT_TRUE(hall.WaitClient(kWait, &code));
  EXPECT_EQ(code, 0);
  const std::string log = home.GameLog();
  EXPECT_NE(log.find("start data refused"), std::string::npos);
  EXPECT_NE(log.find("wait text: 游戏程序初始化失败!"), std::string::npos);
}

}  // namespace
