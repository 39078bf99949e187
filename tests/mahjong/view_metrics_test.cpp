// The view's screen classes at their edges and the action bar's places.
#include "mahjong/view_metrics.h"

#include <gtest/gtest.h>

namespace mahjong {
namespace {

TEST(ViewMetrics, ScreenClassesAtTheirEdges) {
  struct Case {
    int w, areaW, areaH;
    ScreenClass expect;
  } cases[] = {
      {1366, 1000, 700, ScreenClass::k1366}, {1365, 1000, 700, ScreenClass::k1024},
      {1599, 1000, 700, ScreenClass::k1366}, {1600, 1000, 700, ScreenClass::k1600},
      {1023, 1000, 700, ScreenClass::kSmall}, {1920, 1000, 599, ScreenClass::kSmall},
      {1920, 799, 900, ScreenClass::kSmall}, {1024, 800, 601, ScreenClass::k1024},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyScreen(c.w, c.areaW, c.areaH), c.expect) << c.w << " " << c.areaW << "x" << c.areaH;
  EXPECT_EQ(MetricsFor(ScreenClass::k1366)[OwnTileWidth], 58);
  EXPECT_EQ(MetricsFor(ScreenClass::kSmall)[OwnHandDepth], 72);
  EXPECT_EQ(MetricsFor(ScreenClass::k1600)[RightTileStep], 24);
  EXPECT_EQ(MetricsFor(ScreenClass::k1024)[TopMargin], 36);
}

TEST(ViewMetrics, ActionBarShiftsHalfAButtonWithoutChi) {
  const auto with = LayoutActionButtons(0, 0, 1000, 700, 700, 40, 40, 78, true);
  const auto without = LayoutActionButtons(0, 0, 1000, 700, 700, 40, 40, 78, false);
  // x0 = 500 + (500 - 200 - 10) / 2 + 20 + 10 = 675; y = 700 - 20 - 78 - 15 - 35.
  EXPECT_EQ(with[0].x, 665);
  EXPECT_EQ(with[1].x, 715);
  EXPECT_EQ(with[4].x, 835);
  EXPECT_EQ(with[0].y, 552);
  EXPECT_TRUE(with[4].placed);
  EXPECT_FALSE(without[4].placed);
  EXPECT_EQ(without[0].x - with[0].x, 20);
  // A missing pass button counts 43 x 43; a low view drops the margins.
  const auto low = LayoutActionButtons(0, 0, 800, 600, 600, 0, 0, 72, true);
  EXPECT_EQ(low[1].x - low[0].x, 43 + 10);
  EXPECT_EQ(low[0].y, 600 - 21 - 72 - 5 - 35);
}

}  // namespace
}  // namespace mahjong
