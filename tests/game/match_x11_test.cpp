// A whole match with the program: the scripted hall starts it in match mode
// ([Test] IsMatch=1 and the hall's match start data), the table server runs a
// knock-out match of eight (robots play the player's hands). The player signs
// up by clicking, waits through the countdown, plays the rounds and sees the
// final result dialog with its rank and rewards; a player who gives up
// before the start is offered the sign-up again. The side bar's match list
// bar shows the sign-up count, then the running clock with the standings,
// and the final standings with the clock stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  // delayMs: how long the robots think before each move.
  MatchRun(const std::string& name, int startSeconds, int delayMs = 0) : run_(name) {
    std::ofstream(Home() / "zorp.ini") << "[Test]\nIsMatch=1\n";
    const int port = run_.StartServer({"--table", "7", "--minor", "1", "--delay", std::to_string(delayMs), "--seed",
                                       "3", "--match", "--match-players", "8", "--match-autoplay", "--match-start",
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
  std::string ServerLog() const { return run_.ServerLog(); }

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

// The match list bar at the side bar's top: its text line under the title,
// the own rank over the players still in, and the ranking list.
constexpr int kBarLeft = 772, kBarW = 244;
constexpr int kTextTop = 80, kTextH = 22;
constexpr int kStandingTop = 100, kStandingH = 305;  // the digits and the list

std::vector<uint32_t> Grab(const MatchRun& run, const char* name, int top, int height) {
  std::vector<uint32_t> px;
  EXPECT_TRUE(zorp_test::GrabScreen(kBarLeft, top, kBarW, height, (run.Root() / (std::string(name) + ".png")).string(), px));
  return px;
}

size_t Count(const std::vector<uint32_t>& px, const std::function<bool(int r, int g, int b)>& is) {
  size_t n = 0;
  for (uint32_t p : px) n += is((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  return n;
}

TEST(MatchListBarX11, SignUpCountThenClockAndStandingsThenTheFinalList) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  // Robots that think a little: the rounds last long enough to watch.
  MatchRun run("match_list_x11", 8, 150);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitLog("match: entry state 210521", 20)) << run.LogText();
  ::usleep(1000000);
  Click(kSignUpX, kSignUpY);
  ASSERT_TRUE(run.WaitLog("match: entered", 10)) << run.LogText();
  ::usleep(1500000);
  // Signed up: the count of players stands in white; no standings yet.
  const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  const auto gold = [](int r, int g, int b) { return r > 180 && g > 140 && b < 120; };
  const auto band = [](int r, int g, int b) { return r > 200 && g > 220 && b > 190; };  // the rows' light bands
  EXPECT_GT(Count(Grab(run, "signup", kTextTop, kTextH), white), 10u) << "the sign-up count";
  EXPECT_LT(Count(Grab(run, "signup_list", kStandingTop, kStandingH), band), 100u);
  ASSERT_TRUE(run.WaitLog("match: knock-out round 1", 30)) << run.LogText();
  ::usleep(2500000);
  ASSERT_EQ(run.LogText().find("match: result"), std::string::npos) << "the match ended too soon to watch";
  // Playing: the clock runs, the own rank and the list of the eight stand.
  const std::vector<uint32_t> clock1 = Grab(run, "clock1", kTextTop, kTextH);
  ::usleep(1500000);
  const std::vector<uint32_t> clock2 = Grab(run, "clock2", kTextTop, kTextH);
  EXPECT_NE(clock1, clock2) << "the clock runs";
  EXPECT_LT(Count(clock1, white), 3u) << "the clock's text, not the sign-up count";
  const std::vector<uint32_t> standing = Grab(run, "playing", kStandingTop, kStandingH);
  EXPECT_GT(Count(standing, gold), 30u) << "the rank digits";
  EXPECT_GT(Count(standing, band), static_cast<size_t>(kBarW) * 100) << "the ranking rows";
  // Out or through: the own clock stands; the list follows the others'
  // play to the end of the match and keeps its final standings.
  ASSERT_TRUE(run.WaitLog("match: result, rank ", 90)) << run.LogText();
  ::usleep(1500000);
  const std::vector<uint32_t> over1 = Grab(run, "over1", kTextTop, kTextH);
  ::usleep(1500000);
  EXPECT_EQ(over1, Grab(run, "over2", kTextTop, kTextH)) << "the clock stopped with the match";
  ASSERT_TRUE(zorp_test::WaitUntil([&] { return run.ServerLog().find("match over") != std::string::npos; }, 60000))
      << "the match's last round";
  ::usleep(1500000);
  const std::vector<uint32_t> final = Grab(run, "final", kStandingTop, kStandingH);
  zorp_test::ExpectGoldenPicture(final, kBarW, kStandingH,
                                 std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/table/match_list_final.png",
                                 "the match list bar's final standings");
}

}  // namespace
