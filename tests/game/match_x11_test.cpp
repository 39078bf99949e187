// A whole match with the program: the scripted hall starts it in match mode
// ([Test] IsMatch=1 and the hall's match start data), the table server runs a
// knock-out match of eight (robots play the player's hands). The player signs
// up by clicking, waits through the countdown, plays the rounds and sees the
// final result dialog with its rank and rewards; a player who gives up
// before the start is offered the sign-up again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/support/x11_screen.h"

namespace fs = std::filesystem;

namespace {

// Places in the 1024 x 720 window: the sign-up button under the entry
// picture, the give-up button in the table area's bottom-left corner, the
// result dialog's rank and award lines.
constexpr int kSignUpX = 383, kSignUpY = 439;
constexpr int kGiveUpX = 49, kGiveUpY = 697;
// The bout's result board ("继续" closes it) lies over the match's dialog.
constexpr int kBoardCloseX = 383, kBoardCloseY = 553;
constexpr int kRankLeft = 233, kRankTop = 325, kRankW = 210, kRankH = 130;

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

void Click(int x, int y) {
  std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 >/dev/null 2>&1")
                  .c_str());
}

std::string LogText(const fs::path& home) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(home, ec)) {
    if (e.path().filename().string().rfind("Game2", 0) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

bool WaitLog(const fs::path& home, const std::string& line, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (LogText(home).find(line) != std::string::npos) return true;
    ::usleep(100000);
  }
  return false;
}

// The server, the hall and the program of one match; all stopped at the end.
class MatchRun {
 public:
  MatchRun(const std::string& name, int startSeconds) : root_(fs::path(testing::TempDir()) / (name + std::to_string(::getpid()))) {
    fs::create_directories(root_ / "home");
    std::ofstream(root_ / "home" / "zorp.ini") << "[Test]\nIsMatch=1\n";
    const fs::path log = root_ / "server.log";
    std::system((std::string(ZORP_TABLESERVER_PATH) + " --port 0 --table 7 --minor 1 --delay 0 --seed 3 --match" +
                 " --match-players 8 --match-autoplay --match-start " + std::to_string(startSeconds) + " >" +
                 log.string() + " 2>&1 & echo $! >" + (root_ / "server.pid").string())
                    .c_str());
    for (int i = 0; i < 50 && port_.empty(); ++i) {
      ::usleep(100000);
      port_ = Capture("sed -n 's/^tableserver listening on 127\\.0\\.0\\.1:\\([0-9]*\\)$/\\1/p' " + log.string());
    }
    if (port_.empty()) return;
    std::system(("ZORP_HOME=" + Home().string() + " ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                 ZORP_HALL_PATH + " --match --client " + ZORP_CLIENT_PATH + " --server 127.0.0.1 --port " + port_ +
                 " --chair 0 --timeout 110 >" + (root_ / "hall.log").string() + " 2>&1 & echo $! >" +
                 (root_ / "hall.pid").string())
                    .c_str());
  }
  ~MatchRun() {
    for (const char* pid : {"hall.pid", "server.pid"})
      std::system(("kill $(cat " + (root_ / pid).string() + ") 2>/dev/null").c_str());
    for (int i = 0; i < 50 && LogText(Home()).find("zorp end") == std::string::npos; ++i) ::usleep(100000);
    if (!testing::Test::HasFailure()) {
      std::error_code ec;
      fs::remove_all(root_, ec);
    }
  }
  bool Started() const { return !port_.empty(); }
  fs::path Home() const { return root_ / "home"; }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
  std::string port_;
};

TEST(MatchProgramX11, SignUpCountdownRoundsAndTheResult) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  MatchRun run("match_x11_", 12);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(WaitLog(run.Home(), "match: entry state 210521", 20)) << LogText(run.Home());
  ::usleep(1000000);
  Click(kSignUpX, kSignUpY);
  ASSERT_TRUE(WaitLog(run.Home(), "match: signed up", 10)) << LogText(run.Home());
  // Entered again: the countdown runs to the start.
  ASSERT_TRUE(WaitLog(run.Home(), "match: entered", 10)) << LogText(run.Home());
  ASSERT_TRUE(WaitLog(run.Home(), "match: begins", 30)) << LogText(run.Home());
  ASSERT_TRUE(WaitLog(run.Home(), "match: knock-out round 1", 20)) << LogText(run.Home());
  ASSERT_TRUE(WaitLog(run.Home(), "match: result, rank ", 60)) << LogText(run.Home());
  const std::string log = LogText(run.Home());
  const int rank = std::atoi(log.c_str() + log.find("match: result, rank ") + 20);
  EXPECT_GE(rank, 1);
  EXPECT_LE(rank, 8);
  // The dialog: its rank, the player's character and the award lines, once
  // the player closed the last bout's result board.
  ::usleep(1000000);
  Click(kBoardCloseX, kBoardCloseY);
  ::usleep(800000);
  std::vector<uint32_t> px;
  ASSERT_TRUE(zorp_test::GrabScreen(kRankLeft, kRankTop, kRankW, kRankH, (run.Root() / "result.png").string(), px));
  zorp_test::ExpectGoldenPicture(px, kRankW, kRankH, std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/table/match_result_program.png",
                                 "match result in the program");
}

TEST(MatchProgramX11, GiveUpBeforeTheStartOffersTheSignUpAgain) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  // Over a minute to the start: the give-up button stays offered.
  MatchRun run("match_giveup_x11_", 600);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(WaitLog(run.Home(), "match: entry state 210521", 20)) << LogText(run.Home());
  ::usleep(1000000);
  Click(kSignUpX, kSignUpY);
  ASSERT_TRUE(WaitLog(run.Home(), "match: entered", 10)) << LogText(run.Home());
  ::usleep(1500000);
  Click(kGiveUpX, kGiveUpY);
  ASSERT_TRUE(WaitLog(run.Home(), "match: gave up", 10)) << LogText(run.Home());
  // Entered again after giving up: the own cancellation, with the sign-up button.
  EXPECT_TRUE(WaitLog(run.Home(), "match: entry state 210537", 10)) << LogText(run.Home());
}

}  // namespace
