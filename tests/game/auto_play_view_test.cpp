// Auto-play in the game's real table view: the application connects to the
// table server with three robots, the view deals and shows the bout on the
// real skin, the player presses the auto-play switch (229510 with 19840329
// goes out, the server's echo turns auto-play on), and from then on the
// view passes on every offer, replaces its flowers and throws by the [AI]
// weights on its own ticks. The settings button opens the settings board. Seeded bouts must each end with a zero-sum
// result on the result board, every throw taken, without a stall.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game/game_result_board.h"
#include "game/game_set_board.h"
#include "game/server/live_table_test.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/action_bar.h"
#include "mahjong/mahjong_card.h"
#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "rules/tile.h"
#include "session/frame_events.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kBouts = 8;

int32_t W(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? platform::GetLeI32(b.data() + at) : 0;
}

// The ids of the last notifications, for a stall's message.
std::string Tail(const std::vector<qmt_test::Delivered>& items) {
  std::string s = "; last:";
  for (size_t i = items.size() > 12 ? items.size() - 12 : 0; i < items.size(); ++i)
    s += " " + std::to_string(items[i].id) + "(" + std::to_string(W(items[i].data, 0)) + "," +
         std::to_string(W(items[i].data, 4)) + ")";
  return s;
}

class AutoPlayView : public LiveTableTest {
 protected:
  void SetUp() override { OpenTable("zorp_auto_view", kBouts, {"frame.obr", "mjtable.obr", "gameresult.obr"}); }
  void Send(int32_t code) {
    EventRecord e;
    view_->OnEvent(MakeEventRecord(&e, view_->GetId(), code, 0, 0));
  }

};

TEST_F(AutoPlayView, SwitchOnPlaysSeededBoutsToTheEnd) {
  ASSERT_NE(view_->AutoPlayButton(), nullptr);
  ASSERT_NE(view_->ResultBoard(), nullptr);
  EXPECT_EQ(view_->AutoPlayButton()->GetClickEvent().code, EVENT_AUTO_PLAY_BUTTON);
  // The title bar's settings button opens and closes the settings board.
  ASSERT_NE(view_->SettingsBoard(), nullptr);
  EXPECT_FALSE(view_->SettingsBoard()->IsShown());
  Send(EVENT_OPEN_SETTINGS);
  EXPECT_TRUE(view_->SettingsBoard()->IsShown());
  Send(EVENT_OPEN_SETTINGS);
  EXPECT_FALSE(view_->SettingsBoard()->IsShown());
  Send(EVENT_ENTER_GAME);
  ASSERT_TRUE(view_->Bar().IsStartShown());
  view_->Bar().StartButton()->FireClick();  // the player's start

  int results = 0, ownThrows = 0, switchEchoes = 0;
  bool pressed = false;
  size_t seen = 0;
  auto last = std::chrono::steady_clock::now();
  while (results < kBouts) {
    const std::vector<qmt_test::Delivered> items = sink_.Items();
    if (items.size() == seen) {
      ASSERT_LT(std::chrono::steady_clock::now() - last, std::chrono::seconds(10))
          << "stalled after " << results << " bouts, " << ownThrows << " own throws" << Tail(items);
      scene_.RunFor(100);  // the view's ticks: auto-play acts on them
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    last = std::chrono::steady_clock::now();
    for (; seen < items.size(); ++seen) {
      const qmt_test::Delivered& m = items[seen];
      if (m.IsNotice()) continue;
      app_->GetNotify()->Dispatch(m.id, m.data.data(), static_cast<int32_t>(m.data.size()));
      if (m.id == 211040 && !pressed) {
        // The bout runs: the player presses the auto-play switch.
        EXPECT_FALSE(view_->Flow()->AutoPlayOn());
        view_->AutoPlayButton()->FireClick();
        pressed = true;
      } else if (m.id == 229500 && W(m.data, 8) == 19840329 && W(m.data, 20) == 0) {
        ++switchEchoes;
        EXPECT_TRUE(view_->Flow()->AutoPlayOn()) << "the server's echo turns auto-play on";
      } else if (m.id == 222170 && W(m.data, 4) == 0) {
        ++ownThrows;
        EXPECT_FALSE(IsFlowerTile(W(m.data, 84), -1, -1, CZorpView::kTableOptions)) << "a flower is never thrown";
      } else if (m.id == 211080) {
        ++results;
        int64_t sum = 0;
        for (size_t chair = 0; chair < 4; ++chair) sum += W(m.data, 160 + 4 * chair);
        EXPECT_EQ(sum, 0) << "bout " << results;
        ASSERT_TRUE(view_->ResultBoard()->IsShown()) << "the result board shows at the hand's end";
        EXPECT_EQ(view_->ResultBoard()->Model().Winner(), W(m.data, 536) >= 0 && W(m.data, 536) < 4 ? W(m.data, 536) : -1);
        // The player closes the board and starts the next hand.
        if (results < kBouts) {
          Send(EVENT_RESULT_CLOSED);
          EXPECT_FALSE(view_->ResultBoard()->IsShown());
          ASSERT_TRUE(view_->Bar().IsStartShown());
          view_->Bar().StartButton()->FireClick();
        }
      }
    }
  }
  EXPECT_EQ(switchEchoes, 1);
  EXPECT_TRUE(view_->Flow()->AutoPlayOn()) << "auto-play stays on from bout to bout";
  EXPECT_GT(ownThrows, 4 * kBouts) << "the view threw its own tiles";
}

}  // namespace
