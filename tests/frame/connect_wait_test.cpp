// The start-up's connect to the game server as the UI thread lives it: the
// communication thread's wait dialog says it is connecting and the UI
// thread keeps drawing it while a server too busy to accept is awaited; the
// results and texts are those of a refused, unanswered or good connect, and
// a program asked to end meanwhile stops waiting at once.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "frame/game_comm_thread.h"
#include "frame/support/frame_home.h"
#include "frame/support/game_server.h"
#include "frame/wait_dlg_window.h"
#include "net/support/full_listener.h"
#include "net/qmt_key.h"
#include "net/qmt_util.h"
#include "net/support/version_only_server.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "tools/hall/scripted_hall.h"

namespace {

const std::string kConnecting = "正在连接游戏服务器......";
const std::string kNoServer = "无法连接游戏服务器，请稍后再试。";

// The game's version, as the table server of the tests has it, and the
// own user's record for the enter.
struct VersionHost : GameConnectionHost {
  int GetVersionMajor() override { return 1; }
  int GetVersionMinor() override { return 1; }
  bool GetOwnUserFlags(int32_t* flags) override {
    *flags = 0;
    return true;
  }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0);
    return true;
  }
};

class ConnectApp : public CGameApp {
 public:
  ConnectApp() : CGameApp("zorp", 21464, 1, 1), connection(&host) {}
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return &connection; }
  void SleepMs(uint32_t ms) override { slept += ms; }

  VersionHost host;
  CGameConnection connection;
  uint32_t slept = 0;
};

// The application as the scripted hall starts it for a server at port,
// with its communication thread running; closed and stopped at the end.
struct HallStartedApp {
  static HallScriptOptions ForPort(int port) {
    HallScriptOptions options;
    options.port = port;
    return options;
  }
  explicit HallStartedApp(int port) : hall(ForPort(port)) {}
  ~HallStartedApp() {
    app.CloseConnection();
    app.StopCommThread();
  }
  bool Start() {
    if (!hall.Open()) return false;
    app.SetCommandLine(hall.CommandLine());
    if (!app.ParseCommandLine()) return false;
    app.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
    if (!app.StartCommThread()) return false;
    comm = static_cast<CGameCommThread*>(app.GetCommThread());
    return true;
  }
  // Pumps until the dialog is hidden (text null) or shows text, at most
  // five seconds; whether it got there.
  bool DialogSettles(const char* text) {
    const auto settled = [&] {
      const bool state = text ? comm->WaitDialog().IsShown() && comm->WaitDialog().Text() == text
                              : !comm->WaitDialog().IsShown();
      return state && comm->WaitWindow()->IsShown() == (text != nullptr);
    };
    const uint32_t start = platform::TickCount();
    while (!settled() && platform::TickCount() - start < 5000) platform::PumpOnce(5);
    return settled();
  }

  FrameHome home;
  ScriptedHall hall;
  ConnectApp app;
  CGameCommThread* comm = nullptr;
};

// What the UI thread's pump saw while the connect waited.
struct PumpWatch {
  int passes = 0;
  int drawnConnecting = 0;  // passes with the connecting text on screen
};

TEST(ConnectWait, TheWaitDialogIsDrawnWhileTheServerIsAwaited) {
  qmt_test::FullListener busy;
  ASSERT_TRUE(busy.ok());
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  const struct {
    const char* what;
    int port;
    bool driveClock;  // a second of ticks passes with every pump pass
    int quitAfter;    // passes with the text drawn before the program is asked to end; 0 never
    bool result;
    uint32_t slept;
    const char* text;  // the dialog's text afterwards; null: hidden
  } cases[] = {
      {"asked to end while the server is awaited", busy.Port(), false, 5, false, 0, nullptr},
      {"the server never answers", busy.Port(), true, 0, false, 2000, kNoServer.c_str()},
      {"the server refuses", qmt_test::UnusedPort(), false, 0, false, 2000, kNoServer.c_str()},
      {"the server answers", server.Port(), false, 0, true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HallStartedApp started(c.port);
    ASSERT_TRUE(started.Start());
    ConnectApp& app = started.app;
    CGameCommThread* comm = started.comm;

    platform::ManualClock clock;
    clock.SetTicks(platform::TickCount());
    std::unique_ptr<platform::ScopedClock> scoped;
    if (c.driveClock) scoped = std::make_unique<platform::ScopedClock>(&clock);
    PumpWatch watch;
    // Runs after the dialog's own hook on every pass of the UI thread's pump.
    const int hook = platform::AddPumpHook([&] {
      ++watch.passes;
      if (c.driveClock) clock.Advance(1000);
      const CWaitDlgWindow* view = comm->WaitWindow();
      if (view && view->IsShown() && comm->WaitDialog().Text() == kConnecting) ++watch.drawnConnecting;
      if (c.quitAfter && watch.drawnConnecting == c.quitAfter) platform::PostQuit(0);
    });
    const bool result = app.ConnectServer();
    const PumpWatch during = watch;
    platform::RemovePumpHook(hook);
    scoped.reset();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(app.slept, c.slept);
    if (c.quitAfter) {
      // It stopped at the pass that asked, not at its time-out.
      EXPECT_EQ(during.drawnConnecting, c.quitAfter);
    }
    if (c.port == busy.Port()) {
      EXPECT_GE(during.drawnConnecting, 5) << "the connecting text is drawn meanwhile";
    }
    // The hall hears that the game ends whenever it cannot start.
    EXPECT_EQ(started.hall.WaitFor(HallEvent::Exit, c.result ? 0 : 5000), !c.result);
    platform::ResetQuit();
    // The dialog's last word: hidden, or the failure's text.
    EXPECT_TRUE(started.DialogSettles(c.text)) << comm->WaitDialog().Text();
  }
}

// A server that takes the connection and answers the version check, then
// never answers the enter: the UI thread keeps pumping while the enter
// waits, which fails after its thirty seconds with today's text and pause,
// and a program asked to end meanwhile stops waiting at once, without the
// failure's pause.
TEST(ConnectWait, TheEnterKeepsTheWindowsDrawnWhileTheServerIsSilent) {
  const struct {
    const char* what;
    bool driveClock;
    int quitAfter;
    uint32_t slept;
    const char* text;
  } cases[] = {
      {"the enter is never answered", true, 0, 2000, "服务器未回应登入请求!"},
      {"asked to end while the enter waits", false, 5, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qmt_test::VersionOnlyServer server;
    HallStartedApp started(server.Port());
    ASSERT_TRUE(started.Start());
    ConnectApp& app = started.app;
    ASSERT_TRUE(app.ConnectServer());

    platform::ManualClock clock;
    clock.SetTicks(platform::TickCount());
    std::unique_ptr<platform::ScopedClock> scoped;
    if (c.driveClock) scoped = std::make_unique<platform::ScopedClock>(&clock);
    int passes = 0;
    const int hook = platform::AddPumpHook([&] {
      if (server.Enters() == 0) return;  // the enter has not reached the server yet
      ++passes;
      if (c.driveClock) clock.Advance(1000);
      if (c.quitAfter && passes == c.quitAfter) platform::PostQuit(0);
    });
    const bool entered = app.EnterNormalGame();
    const int during = passes;
    platform::RemovePumpHook(hook);
    scoped.reset();

    EXPECT_FALSE(entered);
    EXPECT_EQ(server.Enters(), 1);
    EXPECT_EQ(app.slept, c.slept);
    if (c.quitAfter) {
      EXPECT_EQ(during, c.quitAfter) << "it stopped at the pass that asked";
    } else {
      EXPECT_GE(during, 29) << "the windows are pumped while the enter waits";
      EXPECT_LE(during, 31);
    }
    platform::ResetQuit();
    EXPECT_TRUE(started.DialogSettles(c.text)) << started.comm->WaitDialog().Text();
  }
}

// The connection's packet key is the setting of the game ini: a server with
// another key than the built-in one is reached only when the ini names it.
TEST(ConnectWait, TheConnectionUsesThePacketKeyOfTheGameIni) {
  QmtKeyTable key{};
  for (size_t i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
  std::string hex;
  QmtBytesToHex(key.data(), 16, hex);
  const struct {
    const char* what;
    std::string setting;  // empty: none
    bool result;
  } cases[] = {
      {"the ini names the server's key", hex, true},
      {"no setting: the built-in key, which the server cannot read", "", false},
      {"a malformed setting: the built-in key too", "xyz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qmt_test::VersionOnlyServer server(key.data());
    HallStartedApp started(server.Port());
    ASSERT_TRUE(started.Start());
    if (!c.setting.empty()) {
      ASSERT_TRUE(platform::IniWriteString(started.app.GetGameIniPath(), "NETWORK", "PacketKey", c.setting));
    }
    // The unread request's wait runs on a clock a second a pass.
    platform::ManualClock clock;
    clock.SetTicks(platform::TickCount());
    platform::ScopedClock scoped(&clock);
    const int hook = platform::AddPumpHook([&] { clock.Advance(1000); });
    EXPECT_EQ(started.app.ConnectServer(), c.result);
    platform::RemovePumpHook(hook);
  }
}

}  // namespace
