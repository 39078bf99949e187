// A whole match with the program: the scripted hall starts it in match mode
// ([Test] IsMatch=1 and the hall's match start data), the table server runs a
// knock-out match of eight (robots play the player's hands). The player signs
// up by clicking, waits through the countdown, plays the rounds and sees the
// final result dialog with its rank and rewards; a player who gives up
// before the start is offered the sign-up again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/support/x11_screen.h"
#include "support/real_program.h"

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

using zorp_test::Click;

// The server, the hall and the program of one match; all stopped at the end.
class MatchRun {
 public:
  MatchRun(const std::string& name, int startSeconds) : run_(name) {
    std::ofstream(Home() / "zorp.ini") << "[Test]\nIsMatch=1\n";
    const int port = run_.StartServer({"--table", "7", "--minor", "1", "--delay", "0", "--seed", "3", "--match",
                                       "--match-players", "8", "--match-autoplay", "--match-start",
                                       std::to_string(startSeconds)});
    if (port < 0) return;
    started_ = run_.StartHall(port, {"--match", "--server", "127.0.0.1", "--chair", "0", "--timeout", "110"});
  }
  ~MatchRun() {
    run_.EndHall();
    run_.StopServer();
    run_.WaitGameLog("zorp end", 5000);
  }
  bool Started() const { return started_; }
  const fs::path& Home() const { return run_.Home(); }
  const fs::path& Root() const { return run_.Root(); }
  bool WaitLog(const std::string& line, int seconds) const { return run_.WaitGameLog(line, seconds * 1000); }
  std::string LogText() const { return run_.GameLog(); }

 private:
  zorp_test::RealProgram run_;
  bool started_ = false;
};

TEST(MatchProgramX11, SignUpCountdownRoundsAndTheResult) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  MatchRun run("match_x11", 12);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitLog("match: entry state 210521", 20)) << run.LogText();
  ::usleep(1000000);
  Click(kSignUpX, kSignUpY);
  ASSERT_TRUE(run.WaitLog("match: signed up", 10)) << run.LogText();
  // Entered again: the countdown runs to the start.
  ASSERT_TRUE(run.WaitLog("match: entered", 10)) << run.LogText();
  ASSERT_TRUE(run.WaitLog("match: begins", 30)) << run.LogText();
  ASSERT_TRUE(run.WaitLog("match: knock-out round 1", 20)) << run.LogText();
  ASSERT_TRUE(run.WaitLog("match: result, rank ", 60)) << run.LogText();
  const std::string log = run.LogText();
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
  MatchRun run("match_giveup_x11", 600);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitLog("match: entry state 210521", 20)) << run.LogText();
  ::usleep(1000000);
  Click(kSignUpX, kSignUpY);
  ASSERT_TRUE(run.WaitLog("match: entered", 10)) << run.LogText();
  ::usleep(1500000);
  Click(kGiveUpX, kGiveUpY);
  ASSERT_TRUE(run.WaitLog("match: gave up", 10)) << run.LogText();
  // Entered again after giving up: the own cancellation, with the sign-up button.
  EXPECT_TRUE(run.WaitLog("match: entry state 210537", 10)) << run.LogText();
}

}  // namespace
