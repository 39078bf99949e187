// The own hand as a player handles it in the real program: our table server
// with three robots (seeded), the scripted hall and the client under an X
// server, driven with xdotool. The right button drags an own tile to
// another place in the row; a press on the bare felt ends auto-play, also
// where a closed result board lay under the resting pointer; a stacked deal with two concealed kongs opens the kong choice, and a click
// on one of its lit tiles makes that kong. The rows are compared with golden
// pictures in tests/fixtures/hand/ (ZORP_UPDATE_GOLDEN=1 rewrites them);
// screenshots are kept under <build>/artefacts/hand_x11/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/table_screen.h"

namespace fs = std::filesystem;

namespace {

// The window fills the 1024 x 720 work area; the places a player clicks.
constexpr int kStartX = zorp_test::kStartButtonX, kStartY = zorp_test::kStartButtonY;
constexpr int kButtonY = zorp_test::kActionRowY;  // the action row's centres
constexpr int kPassX = zorp_test::kPassButtonX, kGangX = zorp_test::kGangButtonX, kChiX = zorp_test::kChiButtonX;
constexpr int kHandY = 635;  // the own tiles' middle
constexpr int kTableRight = 760;
constexpr int kOwnTileWidth = 50;
constexpr int kHandLeft = 27, kFaceTopY = 612;  // the leftmost own tile's left edge; high on every face
constexpr int kDrawnX = kHandLeft + 13 * kOwnTileWidth + 12 + kOwnTileWidth / 2;
constexpr int kRestX = zorp_test::kFeltRestX, kRestY = zorp_test::kFeltRestY;  // the pointer waits here
constexpr int kFeltX = 150, kFeltY = 520;       // the bare felt, clear of every object
// The result board's close button ("继续"); the board's fan rows lie under
// the resting pointer.
constexpr int kResultCloseX = 383, kResultCloseY = 554;
// The auto-play switch on the skill panel in the bottom-left corner.
constexpr int kAutoPlayX = 42, kAutoPlayY = 701;
constexpr int kSwitchX = 12, kSwitchY = 691, kSwitchW = 60, kSwitchH = 20;
// The own row, above the skill panel.
constexpr int kRowX = 0, kRowY = 596, kRowW = 760, kRowH = 88;
constexpr int kSeed = 1;
// The banker's 14 with four 1-characters and four 2-characters.
constexpr const char* kTwoKongHand = "1111m 2222m 345p 678s";
constexpr const char* kTwoKongDraws = "9s 9s";

using zorp_test::IsGold;
using zorp_test::IsIvory;
std::string N(int v) { return std::to_string(v); }

class HandX11 : public zorp_test::TableScreenTest {
 protected:
  HandX11() : TableScreenTest("hand_x11", "hand") {}
  bool Lit(int x) { return IsGold(At(x - 14, kButtonY)); }
  void Click(int x, int y) { zorp_test::ClickAndRest(x, y); }
  // How many lines of the program's daily log hold the text.
  int LogCount(const std::string& text) {
    const std::string log = run_->GameLog();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
  }
  // The x of each own tile left lit (not dimmed), left to right.
  std::vector<int> LitTiles() {
    std::vector<int> lit;
    for (int k = 0; k < 14; ++k) {
      // The 13 of the hand, then the drawn tile after its gap.
      const int left = kHandLeft + kOwnTileWidth * k + (k == 13 ? 12 : 0);
      if (IsIvory(At(left + 3, kFaceTopY))) lit.push_back(left + kOwnTileWidth / 2);
    }
    return lit;
  }
  // The own drawn tile stands apart at the right of the row.
  bool DrawnTileShown() { return IsIvory(At(kDrawnX, kFaceTopY)); }
  // The pointer rests on the felt and the row has settled (no tile raised).
  void Settle() {
    // xdotool's --sync waits for a move: never onto the point it is on.
    ASSERT_TRUE(zorp_test::MoveTo(kRestX - 7, kRestY));
    ASSERT_TRUE(zorp_test::MoveTo(kRestX, kRestY));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Grab());
  }

  void Launch(const std::vector<std::string>& extra = {});
};

void HandX11::Launch(const std::vector<std::string>& extra) {
  artefacts_ = run_->Artefacts(testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::string> options = {"--robots", "3", "--table", "7", "--minor", "1", "--seed", N(kSeed),
                                      "--delay", "300"};
  options.insert(options.end(), extra.begin(), extra.end());
  OpenTable(options, 240);
  if (HasFatalFailure()) return;
  Click(kStartX, kStartY);
}

// The seeded deal: the chi the first throw offers runs out, the own seat
// draws, and while its throw clock runs the player drags the leftmost tile
// past the drawn one.
TEST_F(HandX11, ARightButtonDragMovesAnOwnTileToAnotherPlace) {
  Launch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Lit(kChiX) && Lit(kPassX); }, 15000)) << "no chi offered\n" << run_->Logs();
  ASSERT_TRUE(WaitFor([&] { return !Lit(kPassX) && DrawnTileShown(); }, 15000)) << "no own draw\n" << run_->Logs();
  Settle();
  if (HasFatalFailure()) return;
  Keep("before_drag");
  const std::vector<uint32_t> before = Part(kRowX, kRowY, kRowW, kRowH);
  // Right button down on the leftmost tile, carried along the row, let go
  // right of the drawn tile: it becomes the rightmost tile.
  const int from = kHandLeft + kOwnTileWidth / 2;
  ASSERT_TRUE(zorp_test::Xdotool("mousemove --sync " + N(from) + " " + N(kHandY) + " mousedown 3"));
  for (int x = from + 60; x < 735; x += 60) ASSERT_TRUE(zorp_test::MoveTo(x, kHandY));
  ASSERT_TRUE(zorp_test::Xdotool("mousemove --sync 735 " + N(kHandY) + " mouseup 3"));
  Settle();
  if (HasFatalFailure()) return;
  Keep("after_drag");
  EXPECT_NE(Part(kRowX, kRowY, kRowW, kRowH), before) << "the row did not change";
  Region(kRowX, kRowY, kRowW, kRowH, "dragged_row");
}

// Auto-play switched on by its button, off by a press on the bare felt:
// right of the middle, where the pointer rests, and low on the left.
TEST_F(HandX11, APressOnTheBareFeltEndsAutoPlay) {
  Launch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Lit(kChiX) && Lit(kPassX); }, 15000)) << "no chi offered\n" << run_->Logs();
  Settle();
  if (HasFatalFailure()) return;
  const std::vector<uint32_t> off = Part(kSwitchX, kSwitchY, kSwitchW, kSwitchH);
  struct Spot {
    int x, y;
    const char* name;
  };
  const Spot spots[] = {{kRestX, kRestY, "right_of_middle"}, {kFeltX, kFeltY, "low_left"}};
  int round = 0;
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.name);
    // Auto-play switched off waits five seconds before it may start again.
    if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    ++round;
    Click(kAutoPlayX, kAutoPlayY);
    ASSERT_TRUE(zorp_test::WaitUntil([&] { return LogCount("view: auto-play on") == round; }, 5000)) << run_->Logs();
    ASSERT_TRUE(WaitFor([&] { return Part(kSwitchX, kSwitchY, kSwitchW, kSwitchH) != off; }, 3000));
    Keep(std::string("auto_play_on_") + spot.name);
    // A press on the felt, away from every tile, button and board; the
    // pointer stays there (it may rest there already: step aside first).
    ASSERT_TRUE(zorp_test::MoveTo(spot.x - 7, spot.y));
    ASSERT_TRUE(zorp_test::Xdotool("mousemove --sync " + N(spot.x) + " " + N(spot.y) + " click 1"));
    ASSERT_TRUE(zorp_test::WaitUntil([&] { return LogCount("view: auto-play off") == round; }, 5000))
        << "auto-play still on\n" << run_->Logs();
    ASSERT_TRUE(WaitFor([&] { return Part(kSwitchX, kSwitchY, kSwitchW, kSwitchH) == off; }, 3000));
    Keep(std::string("auto_play_off_") + spot.name);
  }
}

// A whole bout in auto-play ends with the result board under the resting
// pointer (its fan rows right of the table's middle); the board is closed,
// the next bout dealt, and a press right there, the pointer not moved, ends
// auto-play: nothing of the closed board takes it.
TEST_F(HandX11, APressWhereTheClosedResultBoardLayEndsAutoPlay) {
  Launch({"--delay", "150"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return !StartShown(); }, 10000)) << "no deal\n" << run_->Logs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Click(kAutoPlayX, kAutoPlayY);
  ASSERT_TRUE(zorp_test::WaitUntil([&] { return LogCount("view: auto-play on") == 1; }, 5000)) << run_->Logs();
  // The start button comes back with the result board.
  ASSERT_TRUE(WaitFor([&] { return StartShown(); }, 120000)) << "the bout did not end\n" << run_->Logs();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(Grab());
  Keep("result_board");
  Click(kResultCloseX, kResultCloseY);
  Click(kStartX, kStartY);
  ASSERT_TRUE(WaitFor([&] { return !StartShown(); }, 10000)) << "no second deal\n" << run_->Logs();
  // The own row dealt: the bout runs.
  ASSERT_TRUE(WaitFor([&] { return IsIvory(At(kHandLeft + 3, kFaceTopY)); }, 10000)) << run_->Logs();
  // Auto-play is the seat's state and lasts into the next bout; on again if not.
  if (LogCount("view: auto-play off") >= LogCount("view: auto-play on")) {
    Click(kAutoPlayX, kAutoPlayY);
    ASSERT_TRUE(zorp_test::WaitUntil([&] { return LogCount("view: auto-play on") == 2; }, 5000)) << run_->Logs();
  }
  const int offs = LogCount("view: auto-play off");
  ASSERT_TRUE(Grab());
  Keep("second_bout");
  ASSERT_TRUE(zorp_test::Xdotool("click 1"));
  EXPECT_TRUE(zorp_test::WaitUntil([&] { return LogCount("view: auto-play off") > offs; }, 5000))
      << "auto-play still on\n" << run_->Logs();
  ASSERT_TRUE(Grab());
  Keep("pressed");
}

// Two concealed kongs in the banker's first hand: the kong button opens the
// choice with the eight tiles of the two kongs lit; a click on a
// 1-character makes its kong, and the choice closes.
TEST_F(HandX11, TwoConcealedKongsOpenTheChoiceAndAClickedTileMakesItsKong) {
  Launch({"--stack-hand", kTwoKongHand, "--stack-draws", kTwoKongDraws});
  if (HasFatalFailure()) return;
  // Pass whatever the others' throws offer until the own draw offers the kong.
  bool offered = false;
  zorp_test::WaitUntil(
      [&] {
        if (!Grab()) return false;
        if (Lit(kGangX)) return offered = true;
        if (Lit(kPassX)) Click(kPassX, kButtonY);
        return false;
      },
      60000, 250);
  ASSERT_TRUE(offered) << "no kong offered\n" << run_->Logs();
  Settle();
  if (HasFatalFailure()) return;
  Keep("kong_offered");
  ASSERT_EQ(LitTiles().size(), 14u) << "the whole row lit before the choice";
  Click(kGangX, kButtonY);
  ASSERT_TRUE(WaitFor([&] { return LitTiles().size() == 8; }, 3000)) << LitTiles().size() << " tiles lit";
  Settle();
  if (HasFatalFailure()) return;
  Keep("kong_choice");
  Region(kRowX, kRowY, kRowW, kRowH, "kong_choice_row");
  const std::vector<uint32_t> choice = Part(kRowX, kRowY, kRowW, kRowH);
  // The leftmost lit tile: the row reads ascending, so a 1-character.
  Click(LitTiles().front(), kHandY);
  // The kong is laid out, the choice closed and the replacement drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Settle();
  if (HasFatalFailure()) return;
  EXPECT_NE(Part(kRowX, kRowY, kRowW, kRowH), choice) << "no kong made";
  Keep("kong_made");
  Region(kRowX, kRowY, kRowW, kRowH, "kong_made_row");
}

}  // namespace
