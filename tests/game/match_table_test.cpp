// The game's table view in a match: after a bout the match panel leads to
// the next one, so neither the result nor its closing brings back the start
// button or clears the table; outside a match both do. When the match ends,
// its final result dialog (and the dim layer under it) lies above the last
// bout's result board, which is still up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "frame/match_panel.h"
#include "frame/match_panel_view.h"
#include "game/game_result_board.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/action_bar.h"
#include "mahjong/mahjong_card.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "ui/rich_text_object.h"
#include "ui/support/ui_scene.h"

namespace {

class TableApp : public CZorpApp {
 public:
  explicit TableApp(bool match) { match_ = match ? 1 : 0; }
};

// A bout's result: every chair's 13 tiles opened, chair 2 wins.
std::vector<uint8_t> Result() {
  std::vector<uint8_t> r(2676 + 88 * 4, 0);
  for (size_t chair = 0; chair < 4; ++chair)
    for (size_t i = 0; i < 32; ++i)
      platform::PutLeI32(r.data() + 704 + 128 * chair + 4 * i, i < 13 ? static_cast<int32_t>(4 * i + chair) : -1);
  platform::PutLeI32(r.data() + 516 + 4 * 2, 1);
  platform::PutLeI32(r.data() + 540, 130);
  platform::PutLeI32(r.data() + 580, 4);
  return r;
}

class MatchTable : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    for (const char* pack : {"common.obr", "frame.obr", "mjtable.obr", "gameresult.obr", "match.obr"}) {
      const std::string path = std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack;
      ASSERT_GT(scene_.Root()->LoadResourcePack(path.c_str()), 0) << path;
    }
    app_ = std::make_unique<TableApp>(GetParam());
    app_->SetChairNO(0);
    view_ = new CZorpView(*app_);
    view_->SetName("MainGame");
    view_->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene_.Add(view_);
    ASSERT_TRUE(view_->IsRegistered());
    ASSERT_NE(view_->ResultBoard(), nullptr);
  }
  void TearDown() override {
    if (view_ && view_->IsRegistered()) scene_.Root()->RemoveObject(view_, false);
  }
  void Send(int32_t code) {
    EventRecord e;
    view_->OnEvent(MakeEventRecord(&e, view_->GetId(), code, 0, 0));
  }
  void EndBout() {
    const std::vector<uint8_t> result = Result();
    ASSERT_EQ(view_->OnRoundEnd(result.data(), result.size()), 1);
  }

  ui_test::UiScene scene_{1024, 768};
  std::unique_ptr<TableApp> app_;
  CZorpView* view_ = nullptr;
};

TEST_P(MatchTable, TheStartButtonComesBackOnlyOutsideAMatch) {
  const bool match = GetParam();
  EndBout();
  EXPECT_TRUE(view_->ResultBoard()->IsShown());
  EXPECT_EQ(view_->Bar().IsStartShown(), !match);
  const int opened = view_->ShownSprites(kCardOpened);
  ASSERT_GT(opened, 0) << "the result opens the hands";
  Send(EVENT_RESULT_CLOSED);
  EXPECT_FALSE(view_->ResultBoard()->IsShown());
  EXPECT_EQ(view_->Bar().IsStartShown(), !match);
  // Outside a match the table clears for the next hand; a match's waits.
  EXPECT_EQ(view_->ShownSprites(kCardOpened), match ? opened : 0);
}

INSTANTIATE_TEST_SUITE_P(MatchOrNot, MatchTable, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Match" : "Normal"; });

class MatchEnd : public MatchTable {};

TEST_P(MatchEnd, TheFinalResultLiesAboveTheLastBoutsBoard) {
  EndBout();
  ASSERT_TRUE(view_->ResultBoard()->IsShown());
  CMatchPanelView panel(scene_.Root());
  MatchPanelModel m;
  m.resultShown = m.dimShown = true;
  m.resultRankText = "第3名";
  const PageRect area{0, 0, 1024, 768};
  panel.Apply(m, area);
  CanvasObject* dialog = panel.ResultDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  const double board = view_->ResultBoard()->GetZ();
  EXPECT_GT(dialog->GetZ(), board);
  // The dim layer covers the board too (its clicks stop there), under the dialog.
  ASSERT_NE(panel.DimLayer(), nullptr);
  EXPECT_GT(panel.DimLayer()->GetZ(), board);
  EXPECT_LT(panel.DimLayer()->GetZ(), dialog->GetZ());
  // The dialog's text rides above it.
  ASSERT_NE(panel.AwardText(), nullptr);
  EXPECT_GT(panel.AwardText()->GetZ(), dialog->GetZ());
  // Showing it again (after it was hidden) raises it above what came since.
  m.resultShown = m.dimShown = false;
  panel.Apply(m, area);
  const double first = dialog->GetZ();
  m.resultShown = m.dimShown = true;
  panel.Apply(m, area);
  EXPECT_GT(dialog->GetZ(), first);
}

INSTANTIATE_TEST_SUITE_P(Match, MatchEnd, testing::Values(true));

}  // namespace
