// The table's tool panels as a player meets them in the real program: our
// table server with three robots (a stacked deal), the scripted hall and the
// client under an X server (xvfb-run, see tools_x11.cmake). Before the bout
// the skill panel waits folded in the bottom-left corner; xdotool unfolds
// it, opens the volume panel, switches the music off and drags the sound
// slider up, closes the panel with a click on the felt, and folds the skill
// panel again. The deal opens it by itself; on the own turn the sort button
// puts the drawn tile into the row. Each state is compared with a golden
// picture in tests/fixtures/tools/ (ZORP_UPDATE_GOLDEN=1 rewrites them);
// the screenshots are kept under <build>/artefacts/tools_x11/.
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

// The window fills the 1024 x 720 work area; the table area runs from x 1
// to the side bar, its bottom at y 716. Places in screen pixels.
constexpr int kStartX = zorp_test::kStartButtonX, kStartY = zorp_test::kStartButtonY;
constexpr int kButtonY = zorp_test::kActionRowY, kGangX = zorp_test::kGangButtonX;  // the action row's kong button
constexpr int kRestX = zorp_test::kFeltRestX, kRestY = zorp_test::kFeltRestY;  // the pointer waits on the felt
// The skill panel's row (its centre line) and its buttons' centres, open;
// folded, only its right end with the arrow back is left.
constexpr int kSkillY = 701;
constexpr int kVolumeX = 108, kSortX = 170, kFoldX = 220, kUnfoldX = 24;
// The volume panel over the volume button: the sound slider's thumb at
// value 0 (a fresh [GAMESET]), and the music switch.
constexpr int kSoundSliderX = 128, kSliderBottomY = 631, kSliderMiddleY = 581;
constexpr int kMusicSwitchX = 88, kSwitchY = 649;
// Golden regions: the bottom-left corner with the skill panel, the volume
// panel, and the own row without the panel.
constexpr int kCornerX = 0, kCornerY = 682, kCornerW = 248, kCornerH = 38;
constexpr int kVolumeBoxX = 50, kVolumeBoxY = 490, kVolumeBoxW = 120, kVolumeBoxH = 186;
constexpr int kRowX = 0, kRowY = 596, kRowW = 760, kRowH = 84;
constexpr int kSlideMs = 900, kSettleMs = 400, kSortMs = 3000;
// 111m with 1m as the first draw: the drawn tile stands apart at the right
// end and belongs beside its three; the sort moves it there and leaves the
// red dragon at the end.
constexpr const char* kStackHand = "111m 234p 567s 789s 5z";
constexpr const char* kStackDraws = "1m 5z 5z 5z";

using zorp_test::IsGold;
void Click(int x, int y) { zorp_test::ClickAndRest(x, y); }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class ToolsX11 : public zorp_test::TableScreenTest {
 protected:
  ToolsX11() : TableScreenTest("tools_x11", "tools") {}
  // The screen after a pause, kept, and its region against the golden picture.
  void Expect(int x, int y, int w, int h, const std::string& golden, int pauseMs = kSettleMs) {
    Pause(pauseMs);
    ASSERT_TRUE(Grab());
    Keep(std::to_string(++shots_) + "_" + golden);
    Region(x, y, w, h, golden);
  }

  int shots_ = 0;
};

TEST_F(ToolsX11, APlayerUsesTheSkillAndVolumePanelsAndSortsTheHand) {
  OpenTable({"--robots", "3", "--table", "7", "--minor", "1", "--seed", "1", "--delay", "300", "--stack-hand", kStackHand,
             "--stack-draws", kStackDraws},
            240);
  if (HasFatalFailure()) return;

  // Before the bout the skill panel waits folded; the arrow brings it out.
  Expect(kCornerX, kCornerY, kCornerW, kCornerH, "skill_folded");
  Click(kUnfoldX, kSkillY);
  Expect(kCornerX, kCornerY, kCornerW, kCornerH, "skill_open", kSlideMs);

  // The volume panel over its button: both switches on, the sliders at the
  // settings' volumes.
  Click(kVolumeX, kSkillY);
  Expect(kVolumeBoxX, kVolumeBoxY, kVolumeBoxW, kVolumeBoxH, "volume_open");
  // Music off; the sound slider dragged half way up.
  Click(kMusicSwitchX, kSwitchY);
  ASSERT_TRUE(zorp_test::Xdotool("mousemove --sync " + std::to_string(kSoundSliderX) + " " +
                                 std::to_string(kSliderBottomY) + " mousedown 1 mousemove --sync " +
                                 std::to_string(kSoundSliderX) + " " + std::to_string(kSliderBottomY - 20) +
                                 " mousemove --sync " + std::to_string(kSoundSliderX) + " " +
                                 std::to_string(kSliderMiddleY) + " mouseup 1 mousemove --sync " +
                                 std::to_string(kRestX) + " " + std::to_string(kRestY)));
  Expect(kVolumeBoxX, kVolumeBoxY, kVolumeBoxW, kVolumeBoxH, "volume_set");
  // A click on the felt closes the panel; the volume button comes up again.
  Click(kRestX, kRestY);
  Expect(kVolumeBoxX, kVolumeBoxY, kVolumeBoxW, kVolumeBoxH, "volume_closed");
  Expect(kCornerX, kCornerY, kCornerW, kCornerH, "skill_open", 0);
  // Folded again, as before the bout.
  Click(kFoldX, kSkillY);
  Expect(kCornerX, kCornerY, kCornerW, kCornerH, "skill_folded", kSlideMs);

  // The bout: the deal opens the skill panel; the own first draw (1m, the
  // kong it offers lights the kong button) stands apart at the right end.
  Click(kStartX, kStartY);
  ASSERT_TRUE(WaitFor([&] { return IsGold(At(kGangX - 14, kButtonY)); }, 20000))
      << "no own draw\n" << run_->Logs();
  Expect(kCornerX, kCornerY, kCornerW, kCornerH, "skill_open", kSlideMs);
  Expect(kRowX, kRowY, kRowW, kRowH, "hand_drawn", 0);
  // The sort button: the glow sweeps over the row, and the drawn 1m stands
  // with its three, the red dragon at the end.
  Click(kSortX, kSkillY);
  Expect(kRowX, kRowY, kRowW, kRowH, "hand_sorted", kSortMs);
}

}  // namespace
