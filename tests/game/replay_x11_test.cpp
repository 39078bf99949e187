// The program records a bout it plays against the table server (started by
// the scripted hall, [REPLAY] Record=1 in its game ini) and a fresh program
// started for the file shows the table at chosen records as it was live:
// the table area of each replay screenshot equals the live one, but for the
// replay's own panel and the clock's running seconds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/x11_screen.h"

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

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void Xdotool(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

std::string WaitWindow(const std::string& search) {
  std::string w;
  for (int i = 0; i < 150 && w.empty(); ++i) {
    w = Capture("xdotool search --onlyvisible " + search + " 2>/dev/null | head -1");
    if (w.empty()) ::usleep(100000);
  }
  return w;
}

// The program's daily log in its folder.
std::string LogText(const fs::path& home) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(home, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Game2", 0) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// The count of records the recording holds so far (its last log line).
int RecordsSoFar(const fs::path& home) {
  const std::string log = LogText(home);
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
  const fs::path root = fs::path(testing::TempDir()) / ("replay_x11_" + std::to_string(::getpid()));
  const fs::path live = root / "live", watch = root / "watch";
  fs::create_directories(live);
  fs::create_directories(watch);
  std::ofstream(live / "zorp.ini") << "[REPLAY]\nRecord=1\n";
  const std::string quiet = " ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ";

  // The table server on a free port: three robots, a fixed deal.
  const fs::path serverLog = root / "server.log";
  ASSERT_EQ(std::system((std::string(ZORP_TABLESERVER_PATH) + " --port 0 --robots 3 --table 7 --minor 1 --seed 5 >" +
                         serverLog.string() + " 2>&1 & echo $! >" + (root / "server.pid").string())
                            .c_str()),
            0);
  std::string port;
  for (int i = 0; i < 50 && port.empty(); ++i) {
    ::usleep(100000);
    port = Capture("sed -n 's/^tableserver listening on 127\\.0\\.0\\.1:\\([0-9]*\\)$/\\1/p' " + serverLog.string());
  }
  ASSERT_FALSE(port.empty()) << Capture("cat " + serverLog.string());
  const std::string hall = "ZORP_HOME=" + live.string() + quiet + ZORP_HALL_PATH + " --client " + ZORP_CLIENT_PATH +
                           " --server 127.0.0.1 --port " + port + " --chair 0 --timeout 120 >" +
                           (root / "hall.log").string() + " 2>&1 & echo $! >" + (root / "hall.pid").string();
  ASSERT_EQ(std::system(hall.c_str()), 0);
  const std::string window = WaitWindow("--name '^zorp$'");
  ASSERT_FALSE(window.empty()) << Capture("cat " + (root / "hall.log").string());
  ::usleep(2000000);

  // Live: the start button deals; the table waits for the own throw. Then a
  // throw by click, and the robots play to the own turn again.
  Xdotool("mousemove --sync " + std::to_string(kStartX) + " " + std::to_string(kStartY) + " click 1");
  std::vector<int> steps;
  std::vector<std::vector<uint32_t>> shots;
  steps.push_back(WaitQuiet(live, 2500));
  shots.push_back(Grab(root / "live1.png"));
  ASSERT_GT(steps.back(), 0) << "nothing recorded:\n" << LogText(live);
  Xdotool("mousemove --sync " + std::to_string(kDrawnX) + " " + std::to_string(kDrawnY) + " click 1");
  ::usleep(500000);
  steps.push_back(WaitQuiet(live, 2500));
  shots.push_back(Grab(root / "live2.png"));
  EXPECT_GT(steps[1], steps[0]) << "the throw and the robots' moves were recorded";
  EXPECT_GT(TableDifference(shots[0], shots[1]), 0) << "the table moved between the two records";

  // The hall goes: the program ends and keeps the bout that was running.
  std::system(("kill $(cat " + (root / "hall.pid").string() + ")").c_str());
  for (int i = 0; i < 100 && LogText(live).find("zorp end") == std::string::npos; ++i) ::usleep(100000);
  const fs::path file = FindReplay(live);
  ASSERT_FALSE(file.empty()) << LogText(live);

  // A fresh program for the file, at each chosen record.
  for (size_t k = 0; k < steps.size(); ++k) {
    const std::string pidFile = (root / "client.pid").string();
    const std::string run = "ZORP_HOME=" + watch.string() + quiet + ZORP_CLIENT_PATH + " --replay '" + file.string() +
                            "' --replay-step " + std::to_string(steps[k]) + " >" + (root / "client.log").string() +
                            " 2>&1 & echo $! >" + pidFile;
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string pid = Capture("cat " + pidFile);
    const std::string w = WaitWindow("--pid " + pid);
    ASSERT_FALSE(w.empty()) << Capture("cat " + (root / "client.log").string());
    ::usleep(2500000);
    const std::vector<uint32_t> shown = Grab(root / ("replay" + std::to_string(k + 1) + ".png"));
    EXPECT_EQ(TableDifference(shown, shots[k]), 0) << "record " << steps[k] << ": see " << root;
    EXPECT_NE(LogText(watch).find("open at record " + std::to_string(steps[k]) + " of "), std::string::npos)
        << LogText(watch);
    std::system(("kill " + pid).c_str());
    for (int i = 0; i < 50 && !Capture("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null").empty(); ++i)
      ::usleep(100000);
  }
  std::system(("kill $(cat " + (root / "server.pid").string() + ") 2>/dev/null").c_str());
  if (!HasFailure()) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
}

}  // namespace
