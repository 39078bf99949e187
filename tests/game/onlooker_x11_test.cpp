// An onlooker as a user meets it: our table server with four robots (seeded,
// and thinking so long that the deal stands still), the scripted hall, which
// starts the real client as the onlooker of chair 0, under an X server
// (xvfb-run, see onlooker_x11.cmake). The watched hand lies face down in the
// own row with the ask-to-see button beside it; a click on the button asks
// the robot, which lets the onlooker see, and the row turns face up; the
// button rests for fifteen seconds before it can be pressed again. The rows
// are compared with golden pictures in tests/fixtures/onlooker/
// (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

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

}  // namespace
