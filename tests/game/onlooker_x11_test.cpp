// Onlookers as users meet them: our table server (seeded, its robots thinking
// so long that the deal stands still), the scripted hall, which starts the
// real client, under an X server (xvfb-run, see onlooker_x11.cmake). An
// onlooker of a robot finds the watched hand face down with the ask-to-see
// button; a click asks the robot, which lets it see, the row turns face up
// and the button rests fifteen seconds. A player of ours with an onlooker of
// its chair (two programs on one screen) gets the ask box, agrees, and the
// onlooker's row shows the player's tiles; the onlooker goes and the
// player's user list drops it. Regions are compared with golden pictures in
// tests/fixtures/onlooker/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/table_screen.h"

namespace {

using zorp_test::IsGold;
using zorp_test::IsIvory;

// The own row (above the skill panel's place) and a line of pixels through
// every tile in it; a gold pixel of the ask button at the bottom left.
constexpr int kRowX = 0, kRowY = 596, kRowW = 760, kRowH = 88;
constexpr int kHandScanY = 652, kTableRight = 760;
constexpr int kAskX = 15, kAskY = 699;
constexpr int kAskRestMs = 15000;
// The player's ask box, slid in at the side bar's foot, with its agree and
// refuse buttons; the user list, whose fifth row is the onlooker's (its
// icon dark on the row).
constexpr int kAskBoxX = 778, kAskBoxY = 590, kAskBoxW = 242, kAskBoxH = 126;
constexpr int kAgreeX = 835, kRefuseX = 930, kAgreeY = 683;
constexpr int kUsersX = 775, kUsersY = 215, kUsersW = 230, kUsersH = 160;
constexpr int kOnlookerIconX = 790, kOnlookerRowY = 360;
constexpr int kHallSeconds = 150;

class OnlookerX11 : public zorp_test::TableScreenTest {
 protected:
  OnlookerX11() : TableScreenTest("onlooker_x11", "onlooker") {}
  int FacesInRow() {
    int faces = 0;
    for (int x = 0; x < kTableRight; ++x) faces += IsIvory(At(x, kHandScanY));
    return faces;
  }
  bool AskLit() { return IsGold(At(kAskX, kAskY)); }
  bool OnlookerRowShown() { return At(kOnlookerIconX, kOnlookerRowY).r < 60; }
};

TEST_F(OnlookerX11, AnOnlookerAsksARobotAndSeesItsTiles) {
  // A minute before the banker's first move: the test is done by then.
  const int port = run_->StartServer({"--robots", "4", "--table", "7", "--minor", "1", "--seed", "1", "--delay",
                                      "60000"});
  ASSERT_GT(port, 0) << Logs();
  ASSERT_TRUE(run_->StartHall(port, {"--server", "127.0.0.1", "--chair", "0", "--lookon", "1", "--robot-seats",
                                     "--timeout", std::to_string(kHallSeconds)}));
  // The running bout as the onlooker enters it: the hand face down, the
  // button lit.
  ASSERT_TRUE(WaitFor([&] { return AskLit(); }, 30000)) << "no ask button\n" << Logs();
  Keep("watching");
  EXPECT_EQ(FacesInRow(), 0) << "the watched tiles are hidden";
  Region(kRowX, kRowY, kRowW, kRowH, "hidden_row");

  zorp_test::ClickAndRest(kAskX, kAskY);
  ASSERT_TRUE(WaitFor([&] { return FacesInRow() > 0; }, 10000)) << "the robot showed nothing\n" << Logs();
  Keep("shown");
  Region(kRowX, kRowY, kRowW, kRowH, "shown_row");
  EXPECT_FALSE(AskLit()) << "the button rests after a request";
  EXPECT_TRUE(WaitFor([&] { return AskLit(); }, kAskRestMs + 5000)) << "the button never came back";
}

// A player of ours and an onlooker of its chair, two programs on one
// screen (the one on top is the one grabbed): the onlooker, the user the
// player's start data names, asks; the player's table slides in the ask
// box and the player lets it see; the onlooker's row turns face up; the
// onlooker goes, and the player's user list forgets it.
TEST_F(OnlookerX11, APlayerLetsItsOnlookerSeeAndTheOnlookerGoes) {
  const int port = run_->StartServer({"--robots", "3", "--table", "7", "--minor", "1", "--seed", "1", "--delay",
                                      "60000"});
  ASSERT_GT(port, 0) << Logs();
  ASSERT_TRUE(run_->StartHall(port, {"--server", "127.0.0.1", "--chair", "0", "--robot-seats", "--timeout",
                                     std::to_string(kHallSeconds)}));
  ASSERT_TRUE(WaitFor([&] { return StartShown(); }, 30000)) << "no start button\n" << Logs();
  const std::string player = run_->WaitWindow();
  ASSERT_FALSE(player.empty());
  zorp_test::ClickAndRest(zorp_test::kStartButtonX, zorp_test::kStartButtonY);
  ASSERT_TRUE(WaitFor([&] { return FacesInRow() > 0; }, 15000)) << "no deal\n" << Logs();
  Keep("player_dealt");

  zorp_test::RealProgram looker("onlooker_x11_looker");
  ASSERT_TRUE(looker.StartHall(port, {"--server", "127.0.0.1", "--uid", "3001", "--chair", "0", "--lookon", "1",
                                      "--robot-seats", "--timeout", std::to_string(kHallSeconds)}));
  // The onlooker's window, the second of the program's, comes on top.
  std::string watcher;
  ASSERT_TRUE(zorp_test::WaitUntil(
      [&] {
        std::istringstream ids(zorp_test::Capture("xdotool search --onlyvisible --name '^zorp$' 2>/dev/null"));
        for (std::string id; std::getline(ids, id);)
          if (!id.empty() && id != player) watcher = id;
        return !watcher.empty();
      },
      60000))
      << "no onlooker window\n" << looker.Logs();
  ASSERT_TRUE(WaitFor([&] { return AskLit() && FacesInRow() == 0; }, 30000)) << "no ask button\n" << looker.Logs();
  Keep("looker_watching");
  zorp_test::ClickAndRest(kAskX, kAskY);
  // The player's table: the ask box slides in; the player agrees.
  ASSERT_TRUE(zorp_test::Xdotool("windowraise " + player));
  ASSERT_TRUE(WaitFor([&] { return IsGold(At(kAgreeX, kAgreeY)) && IsGold(At(kRefuseX, kAgreeY)); }, 15000))
      << "no ask box\n" << Logs();
  ::sleep(1);  // the box at rest
  ASSERT_TRUE(Grab());
  Keep("player_asked");
  EXPECT_TRUE(OnlookerRowShown());
  Region(kAskBoxX, kAskBoxY, kAskBoxW, kAskBoxH, "ask_box");
  Region(kUsersX, kUsersY, kUsersW, kUsersH, "users_with_onlooker");
  zorp_test::ClickAndRest(kAgreeX, kAgreeY);
  // The onlooker's row turns face up: the player's tiles, as a robot's of
  // the same deal were shown.
  ASSERT_TRUE(zorp_test::Xdotool("windowraise " + watcher));
  ASSERT_TRUE(WaitFor([&] { return FacesInRow() > 0; }, 10000)) << "the onlooker saw nothing\n" << looker.Logs();
  Keep("looker_shown");
  Region(kRowX, kRowY, kRowW, kRowH, "shown_row");
  // The onlooker goes: the player's user list forgets it.
  looker.StopAll();
  ASSERT_TRUE(WaitFor([&] { return !OnlookerRowShown(); }, 15000))
      << "the onlooker stays in the list\n" << Logs();
  Keep("player_after_leave");
  Region(kUsersX, kUsersY, kUsersW, kUsersH, "users_after_leave");
}

}  // namespace
