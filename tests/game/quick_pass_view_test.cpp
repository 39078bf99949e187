// Quick pass end to end: the table server asked for it marks every start
// record, and the real table view, auto-playing a bout, ends the claim wait
// on every throw of the chair before it that offers the own seat nothing:
// the clock drops to one second instead of the claim time. Without quick
// pass the same throws keep the claim clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/server/live_table_test.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/claim_flow.h"
#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "ui/button_object.h"

namespace {

int32_t W(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? platform::GetLeI32(b.data() + at) : 0;
}

class QuickPassView : public LiveTableTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    quickPass_ = GetParam();
    OpenTable(quickPass_ ? "zorp_quick_pass_on" : "zorp_quick_pass_off", 1, {"frame.obr", "mjtable.obr", "gameresult.obr"});
  }
};

TEST_P(QuickPassView, AThrowNobodyMayClaimEndsTheClaimWait) {
  const bool quickPass = GetParam();
  EventRecord e;
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_ENTER_GAME, 0, 0));
  ASSERT_TRUE(view_->Bar().IsStartShown());
  view_->Bar().StartButton()->FireClick();
  int unclaimable = 0;
  bool result = false, pressed = false;
  size_t seen = 0;
  auto last = std::chrono::steady_clock::now();
  while (!result) {
    const std::vector<qmt_test::Delivered> items = sink_.Items();
    if (items.size() == seen) {
      ASSERT_LT(std::chrono::steady_clock::now() - last, std::chrono::seconds(10)) << "stalled";
      scene_.RunFor(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    last = std::chrono::steady_clock::now();
    for (; seen < items.size() && !result; ++seen) {
      const qmt_test::Delivered& m = items[seen];
      if (m.IsNotice()) continue;
      app_->GetNotify()->Dispatch(m.id, m.data.data(), static_cast<int32_t>(m.data.size()));
      if (m.id == 211040) {
        EXPECT_EQ(app_->GetTableData()->IsQuickPassOn(), quickPass) << "the start record carries it";
        if (!pressed) view_->AutoPlayButton()->FireClick();
        pressed = true;
      } else if (m.id == 222170 && W(m.data, 4) == 1 && W(m.data, 24) == 0) {
        // Chair 1 threw, the own seat (chair 0) is next and may claim nothing.
        ++unclaimable;
        EXPECT_EQ(view_->Flow()->ClaimWindowOpen(), !quickPass);
        EXPECT_EQ(view_->Clock().Value(), quickPass ? 1 : view_->Flow()->Rules().claimSeconds);
      } else if (m.id == 211080) {
        result = true;
      }
    }
  }
  EXPECT_GT(unclaimable, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, QuickPassView, testing::Bool());

}  // namespace
