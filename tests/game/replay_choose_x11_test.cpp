// The replay panel's open button in the program: the desktop's open-file
// dialog comes up over the window, in the replays folder, and the replay the
// player names in it (ctrl+L, the path, Enter) is the one that opens; Escape
// closes it and opens nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "session/game_app.h"
#include "session/vqrep_recorder.h"
#include "support/real_program.h"

namespace fs = std::filesystem;

namespace {

// The panel stands at (100, 100) of the window; its open button is 30 pixels
// in from the board's right end (the board is 400 wide), on its centre line.
constexpr int kOpenX = 100 + 400 - 30, kOpenY = 100 + 28;
// The dialog's title on a desktop in the C locale.
constexpr const char* kDialogTitle = "^Open$";

class ReplayApp : public CGameApp {
 public:
  ReplayApp() : CGameApp("zorp", 21464, 1, 1) {
    SetUserID(501);
    SetChairNO(0);
  }
  int GetChairCount() override { return 4; }
};

// A replay of the seats alone (no records), saved under the home's replays
// folder and renamed to name; its path.
fs::path RecordReplay(const fs::path& home, const std::string& name) {
  ::setenv("ZORP_HOME", home.c_str(), 1);
  ReplayApp app;
  CVqRepRecorder r(app, nullptr);
  r.BeginRecord();
  r.WriteGameRecord();
  const fs::path saved = r.Save(true);
  const fs::path to = home / "replays" / name;
  std::error_code ec;
  fs::rename(saved, to, ec);
  EXPECT_FALSE(ec) << saved << " -> " << to;
  return to;
}

// Lines of the log holding the text.
int CountIn(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

std::vector<int> GeometryOf(const std::string& window) {
  std::istringstream in(zorp_test::Geometry(window));
  std::vector<int> g(4, -1);
  for (int& v : g) in >> v;
  return g;
}

TEST(ReplayChooseX11, TheOpenButtonOpensTheReplayNamedInTheDialog) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  // The toolkit's settings stay in memory: there is no settings service
  // under Xvfb, and a test must not write the tester's.
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  zorp_test::RealProgram run("replay_choose_x11");
  const fs::path home = run.Home();
  const fs::path first = RecordReplay(home, "first.vqrep");
  const fs::path second = RecordReplay(home, "second.vqrep");
  ASSERT_TRUE(fs::exists(first) && fs::exists(second));

  ASSERT_TRUE(run.StartClient({"--replay", first.string()}));
  const std::string window = run.WaitClientWindow(15000);
  ASSERT_FALSE(window.empty()) << run.ClientLog();
  ASSERT_TRUE(run.WaitGameLog("replay: " + first.string() + " open at record", 10000)) << run.GameLog();
  const std::vector<int> at = GeometryOf(window);
  ::usleep(500000);

  // Escape: nothing opens and the program goes on.
  zorp_test::Click(at[0] + kOpenX, at[1] + kOpenY);
  std::string dialog = zorp_test::FindVisibleWindow(kDialogTitle, 10000);
  ASSERT_FALSE(dialog.empty()) << "no dialog came:\n" << run.GameLog();
  zorp_test::Xdotool("windowfocus --sync " + dialog);
  ::usleep(300000);
  zorp_test::Key("Escape");
  EXPECT_TRUE(zorp_test::WaitUntil([] { return !zorp_test::AnyVisibleWindow(kDialogTitle); }, 5000));

  // The path typed into the dialog's location box is the one that opens.
  // (A synced move to where the pointer already is would wait for nothing.)
  zorp_test::MoveTo(at[0] + kOpenX - 40, at[1] + kOpenY + 200);
  zorp_test::Click(at[0] + kOpenX, at[1] + kOpenY);
  dialog = zorp_test::FindVisibleWindow(kDialogTitle, 10000);
  ASSERT_FALSE(dialog.empty()) << "no dialog came the second time:\n" << run.GameLog();
  zorp_test::Xdotool("windowfocus --sync " + dialog);
  ::usleep(300000);
  zorp_test::Key("ctrl+l");
  ::usleep(200000);
  zorp_test::Type(second.string(), 10);
  ::usleep(200000);
  zorp_test::Key("Return");
  ASSERT_TRUE(run.WaitGameLog("replay: " + second.string() + " opened", 10000)) << run.GameLog();
  EXPECT_TRUE(zorp_test::WaitUntil([] { return !zorp_test::AnyVisibleWindow(kDialogTitle); }, 5000));
  const std::string log = run.GameLog();
  EXPECT_EQ(CountIn(log, "replay: " + first.string() + " opened"), 0) << log;
  EXPECT_EQ(CountIn(log, " opened"), 1) << "the cancelled dialog opened nothing:\n" << log;
  EXPECT_EQ(CountIn(log, "no file dialog"), 0) << log;
  run.EndClient();
  EXPECT_TRUE(run.WaitClientWindowGone(5000));
}

}  // namespace
