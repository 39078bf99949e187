// The real program's own windows under an X server, started by the scripted
// hall: the wait dialog that tells the player why the game cannot start
// (drawn by the UI thread from the communication thread's state, centred on
// the desktop, its bar moving), and, under a window manager, the title bar's
// minimise button iconifying the window as the desktop knows it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/support/x11_screen.h"
#include "frame/comm_wait_dlg.h"
#include "frame/support/game_server.h"
#include "frame/support/local_site.h"
#include "frame/wait_bar.h"
#include "frame/wait_dlg_window.h"
#include "net/support/full_listener.h"
#include "net/support/version_only_server.h"
#include "support/real_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenW = 1024, kScreenH = 720;

using zorp_test::AnyVisibleWindow;
using zorp_test::Capture;
using zorp_test::FindVisibleWindow;
using zorp_test::FindVisibleWindowOfSize;
using zorp_test::Geometry;

// The wait dialog at (x, y), grabbed until its text (the part above the
// bar) is the golden picture's or two seconds have passed: a window can be
// mapped a frame before its text is drawn. The last grab, alpha set.
std::vector<uint32_t> GrabDialogText(const fs::path& file, int x, int y, const std::string& golden) {
  const int w = CWaitDlgWindow::kWidth, h = CWaitDlgWindow::kHeight;
  std::vector<uint32_t> shot;
  for (int i = 0; i < 20; ++i) {
    if (!zorp_test::GrabScreen(x, y, w, h, file.string(), shot)) shot.clear();
    for (uint32_t& p : shot) p = (p & 0xFFFFFFu) | 0xFF000000u;
    if (shot.size() == static_cast<size_t>(w) * h &&
        zorp_test::SameAsGoldenPicture(
            std::vector<uint32_t>(shot.begin(), shot.begin() + static_cast<size_t>(CWaitDlgWindow::kBarY) * w), w,
            CWaitDlgWindow::kBarY, golden))
      break;
    ::usleep(100000);
  }
  return shot;
}

void Xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(ProgramWaitX11, TheWaitDialogSaysWhyTheGameCannotStart) {
  zorp_test::RealProgram run("wait_dialog_x11");
  // Nothing listens at the game server's port: the connection is refused.
  ASSERT_TRUE(run.StartHall(UnusedPort(), {"--timeout", "20"}));
  const int w = CWaitDlgWindow::kWidth, h = CWaitDlgWindow::kHeight;
  const std::string dialog = FindVisibleWindowOfSize("^zorp$", w, h, 10000);
  ASSERT_FALSE(dialog.empty()) << run.HallLog();
  // Its own small window, centred on the desktop.
  const int x = (kScreenW - w) / 2, y = (kScreenH - h) / 2;
  EXPECT_EQ(Geometry(dialog), std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                                  std::to_string(h));
  // The text over the dialog's face, above the bar: a golden picture.
  const std::string golden = std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/wait_dialog_no_server.png";
  const std::vector<uint32_t> shot = GrabDialogText(run.Root() / "wait.png", x, y, golden);
  ASSERT_EQ(shot.size(), static_cast<size_t>(w) * h);
  const std::vector<uint32_t> text(shot.begin(), shot.begin() + static_cast<size_t>(CWaitDlgWindow::kBarY) * w);
  zorp_test::ExpectGoldenPicture(text, w, CWaitDlgWindow::kBarY, golden, "wait_dialog_no_server");
  // The bar: six bands of the skin's default colours, in some turn of
  // their rotation (it moves every 200 ms).
  CWaitBar bar;
  bar.SetColors(CCommWaitDlg::kDefaultFront, CCommWaitDlg::kDefaultBack);
  std::vector<uint32_t> bands;
  for (int i = 0; i < CWaitBar::kBands; ++i) {
    int l = 0, r = 0;
    CWaitBar::BandSpan(i, CWaitDlgWindow::kBarW, l, r);
    const uint32_t p = shot[static_cast<size_t>(CWaitDlgWindow::kBarY + 6) * w + CWaitDlgWindow::kBarX + (l + r) / 2];
    // Back to COLORREF for the comparison.
    bands.push_back(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
  }
  std::vector<uint32_t> want(bar.Bands().begin(), bar.Bands().end());
  bool turned = false;
  for (int k = 0; k < CWaitBar::kBands && !turned; ++k) {
    turned = bands == want;
    std::rotate(want.rbegin(), want.rbegin() + 1, want.rend());
  }
  EXPECT_TRUE(turned) << "the bar's bands are not the wait colours";
  // Two seconds on, the program gives up: the dialog goes and no game
  // window ever opened.
  std::string left = dialog;
  for (int i = 0; i < 100 && !left.empty(); ++i) {
    ::usleep(100000);
    left = FindVisibleWindowOfSize("^zorp$", w, h, 0);
  }
  EXPECT_TRUE(left.empty()) << "the program ends after its wait";
  EXPECT_FALSE(AnyVisibleWindow("^zorp$"));
}

// A server too busy to accept: the connect gets no answer for its ten
// seconds. Meanwhile the dialog says that the program connects, its bar
// keeps moving (the UI thread draws it while it waits), and a program asked
// to end (SIGTERM, as the session does) goes at once instead of sitting out
// the time-out.
TEST(ProgramWaitX11, TheWaitDialogSaysItConnectsWhileTheServerIsSlow) {
  qmt_test::FullListener busy;
  ASSERT_TRUE(busy.ok());
  zorp_test::RealProgram run("wait_dialog_connecting_x11");
  ASSERT_TRUE(run.StartHall(busy.Port(), {"--timeout", "30"}));
  const int w = CWaitDlgWindow::kWidth, h = CWaitDlgWindow::kHeight;
  const std::string dialog = FindVisibleWindowOfSize("^zorp$", w, h, 10000);
  ASSERT_FALSE(dialog.empty()) << run.HallLog();
  const int x = (kScreenW - w) / 2, y = (kScreenH - h) / 2;
  const auto grab = [&](const char* name) {
    std::vector<uint32_t> shot;
    EXPECT_TRUE(zorp_test::GrabScreen(x, y, w, h, (run.Root() / name).string(), shot));
    for (uint32_t& p : shot) p = (p & 0xFFFFFFu) | 0xFF000000u;
    return shot;
  };
  const auto bar = [&](const std::vector<uint32_t>& shot) {
    return zorp_test::Crop(shot, w, CWaitDlgWindow::kBarX, CWaitDlgWindow::kBarY, CWaitDlgWindow::kBarW,
                           CWaitDlgWindow::kBarH);
  };
  const std::string golden = std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/frame/wait_dialog_connecting.png";
  const std::vector<uint32_t> first = GrabDialogText(run.Root() / "connecting.png", x, y, golden);
  ASSERT_EQ(first.size(), static_cast<size_t>(w) * h);
  const std::vector<uint32_t> text(first.begin(), first.begin() + static_cast<size_t>(CWaitDlgWindow::kBarY) * w);
  zorp_test::ExpectGoldenPicture(text, w, CWaitDlgWindow::kBarY, golden, "wait_dialog_connecting");
  // The bar turns every 200 ms: some later picture of it differs.
  bool moved = false;
  for (int i = 0; i < 10 && !moved; ++i) {
    ::usleep(150000);
    moved = bar(grab("connecting_later.png")) != bar(first);
  }
  EXPECT_TRUE(moved) << "the dialog is not redrawn while the program waits";
  EXPECT_FALSE(run.GameLog().find("无法连接游戏服务器") != std::string::npos) << "still connecting";
  const int pid = std::atoi(zorp_test::CaptureLine("xdotool getwindowpid " + dialog).c_str());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(run.WaitGameLog("the program ends while it connects to the game server", 3000)) << run.GameLog();
  std::string left = dialog;
  for (int i = 0; i < 30 && !left.empty(); ++i) {
    ::usleep(100000);
    left = FindVisibleWindowOfSize("^zorp$", w, h, 0);
  }
  EXPECT_TRUE(left.empty()) << "the program ends without its time-out";
  EXPECT_FALSE(AnyVisibleWindow("^zorp$"));
}

// A server that takes the connection and answers the version check, then
// never answers the enter (its wait is thirty seconds): the game window
// stands while the program waits, and a program asked to end meanwhile
// goes at once instead of sitting out that wait.
TEST(ProgramWaitX11, AProgramWaitingForItsEnterEndsAtOnce) {
  qmt_test::VersionOnlyServer server;
  zorp_test::RealProgram run("enter_wait_x11");
  ASSERT_TRUE(run.StartHall(server.Port(), {"--timeout", "60"}));
  const std::string window = run.WaitWindow(15000);
  ASSERT_FALSE(window.empty()) << run.Logs();
  ASSERT_TRUE(zorp_test::WaitUntil([&] { return server.Enters() > 0; }, 10000)) << run.Logs();
  ::usleep(500000);
  EXPECT_EQ(run.GameLog().find("服务器未回应登入请求"), std::string::npos) << "still waiting";
  const int pid = std::atoi(zorp_test::CaptureLine("xdotool getwindowpid " + window).c_str());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(run.WaitGameLog("the program ends while it enters the game", 3000)) << run.GameLog();
  EXPECT_TRUE(run.WaitWindowGone(3000)) << "the program ends without the enter's time-out";
  EXPECT_EQ(server.Enters(), 1);
}

// A light window manager on the test's X server, ended by its id.
class WindowManager {
 public:
  explicit WindowManager(const fs::path& home) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("HOME", home.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // It manages the screen once it names itself on the root window.
  bool Ready(int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 100) {
      if (Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos) return true;
      ::usleep(100000);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

std::string WmState(const std::string& window) { return Capture("xprop -id " + window + " WM_STATE 2>/dev/null"); }

TEST(ProgramWmX11, TheMinimiseButtonIconifiesTheWindow) {
  zorp_test::RealProgram run("program_wm_x11");
  WindowManager wm(run.Root());
  ASSERT_TRUE(wm.Ready(10000)) << "openbox did not take the screen";
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(run.StartHall(server.Port(), {"--timeout", "20"}));
  const std::string window = FindVisibleWindow("^zorp$", 10000);
  ASSERT_FALSE(window.empty()) << run.HallLog();
  std::string g;
  for (int i = 0; i < 50 && (g = Geometry(window)) != "0 0 1024 720"; ++i) ::usleep(100000);
  ASSERT_EQ(g, "0 0 1024 720");
  EXPECT_NE(WmState(window).find("Normal"), std::string::npos) << WmState(window);
  ::usleep(1000000);
  // The title bar's minimise button, left of the fit and close buttons.
  Xdotool("mousemove --sync 965 13");
  ::usleep(200000);
  Xdotool("click 1");
  std::string state;
  for (int i = 0; i < 50 && (state = WmState(window)).find("Iconic") == std::string::npos; ++i) ::usleep(100000);
  EXPECT_NE(state.find("Iconic"), std::string::npos) << state;
  EXPECT_FALSE(AnyVisibleWindow("^zorp$")) << "an icon is not shown";
  // Activated again, it comes back as it was and its close button ends it.
  Xdotool("windowactivate --sync " + window);
  for (int i = 0; i < 50 && (state = WmState(window)).find("Normal") == std::string::npos; ++i) ::usleep(100000);
  EXPECT_NE(state.find("Normal"), std::string::npos) << state;
  ::usleep(500000);
  Xdotool("mousemove --sync 1009 13");
  ::usleep(200000);
  Xdotool("click 1");
  EXPECT_TRUE(run.WaitWindowGone(10000)) << "the close button ends the program";
}

}  // namespace
