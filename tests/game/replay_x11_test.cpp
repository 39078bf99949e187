// The program records a bout it plays against the table server (started by
// the scripted hall, [REPLAY] Record=1 in its game ini) and a fresh program
// started for the file shows the table at chosen records as it was live:
// the table area of each replay screenshot equals the live one, but for the
// replay's own panel and the clock's running seconds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/x11_screen.h"
#include "support/real_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenW = 1024, kScreenH = 720;
// The table area of the window at 1024 x 720 (left of the side bar).
struct Box {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box kTable{4, 24, 764, 714};
// What differs by design: the replay panel (placed at 100, 100) and the
// clock's digits, which keep counting the seconds since the last record.
constexpr Box kPanel{96, 96, 504, 160};
constexpr Box kClock{338, 290, 430, 380};
// The own drawn tile, right of the row: a click throws it.
constexpr int kDrawnX = 713, kDrawnY = 636;
// The start button under the empty table.
constexpr int kStartX = 383, kStartY = 596;

using zorp_test::Click;
using zorp_test::GameLogIn;

// The count of records the recording holds so far (its last log line).
int RecordsSoFar(const fs::path& home) {
  const std::string log = GameLogIn(home);
  static const std::string line = "replay: record ";
  int last = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
    last = std::atoi(log.c_str() + at + line.size());
  return last;
}

// Waits until no record came for quiet ms (the table waits for the player).
int WaitQuiet(const fs::path& home, int quietMs) {
  int last = -1, still = 0;
  for (int i = 0; i < 300 && still < quietMs; i += 1) {
    const int n = RecordsSoFar(home);
    still = n == last && n > 0 ? still + 100 : 0;
    last = n;
    ::usleep(100000);
  }
  return last;
}

std::vector<uint32_t> Grab(const fs::path& png) {
  std::vector<uint32_t> px;
  EXPECT_TRUE(zorp_test::GrabScreen(0, 0, kScreenW, kScreenH, png.string(), px)) << png;
  return px;
}

// Pixels of the table area that differ, outside the boxes that may.
int TableDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.size() != static_cast<size_t>(kScreenW) * kScreenH) return -1;
  int n = 0;
  for (int y = kTable.top; y < kTable.bottom; ++y)
    for (int x = kTable.left; x < kTable.right; ++x) {
      if (kPanel.Holds(x, y) || kClock.Holds(x, y)) continue;
      const size_t i = static_cast<size_t>(y) * kScreenW + x;
      n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    }
  return n;
}

fs::path FindReplay(const fs::path& home) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(home / "replays", ec))
    if (e.path().extension() == ".vqrep") return e.path();
  return {};
}

TEST(ReplayProgramX11, ReplayedTableEqualsTheLiveOneAtChosenRecords) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  zorp_test::RealProgram run("replay_x11");
  const fs::path root = run.Root(), live = root / "live", watch = root / "watch";
  run.SetHome(live);
  std::ofstream(live / "zorp.ini") << "[REPLAY]\nRecord=1\n";

  // The table server on a free port: three robots, a fixed deal.
  const int port = run.StartServer({"--robots", "3", "--table", "7", "--minor", "1", "--seed", "5"});
  ASSERT_GT(port, 0) << run.ServerLog();
  ASSERT_TRUE(run.StartHall(port, {"--server", "127.0.0.1", "--chair", "0", "--timeout", "120"}));
  const std::string window = run.WaitWindow(15000);
  ASSERT_FALSE(window.empty()) << run.HallLog();
  ::usleep(2000000);

  // Live: the start button deals; the table waits for the own throw. Then a
  // throw by click, and the robots play to the own turn again.
  Click(kStartX, kStartY);
  std::vector<int> steps;
  std::vector<std::vector<uint32_t>> shots;
  steps.push_back(WaitQuiet(live, 2500));
  shots.push_back(Grab(root / "live1.png"));
  ASSERT_GT(steps.back(), 0) << "nothing recorded:\n" << GameLogIn(live);
  Click(kDrawnX, kDrawnY);
  ::usleep(500000);
  steps.push_back(WaitQuiet(live, 2500));
  shots.push_back(Grab(root / "live2.png"));
  EXPECT_GT(steps[1], steps[0]) << "the throw and the robots' moves were recorded";
  EXPECT_GT(TableDifference(shots[0], shots[1]), 0) << "the table moved between the two records";

  // The hall goes: the program ends and keeps the bout that was running.
  run.EndHall();
  run.WaitGameLog("zorp end", 10000);
  const fs::path file = FindReplay(live);
  ASSERT_FALSE(file.empty()) << GameLogIn(live);

  // A fresh program for the file, at each chosen record.
  run.SetHome(watch);
  for (size_t k = 0; k < steps.size(); ++k) {
    ASSERT_TRUE(run.StartClient({"--replay", file.string(), "--replay-step", std::to_string(steps[k])}));
    const std::string w = run.WaitClientWindow(15000);
    ASSERT_FALSE(w.empty()) << run.ClientLog();
    ::usleep(2500000);
    const std::vector<uint32_t> shown = Grab(root / ("replay" + std::to_string(k + 1) + ".png"));
    EXPECT_EQ(TableDifference(shown, shots[k]), 0) << "record " << steps[k] << ": see " << root;
    EXPECT_NE(GameLogIn(watch).find("open at record " + std::to_string(steps[k]) + " of "), std::string::npos)
        << GameLogIn(watch);
    run.EndClient();
    run.WaitClientWindowGone(5000);
  }
}

}  // namespace
