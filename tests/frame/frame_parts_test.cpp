// The frame's small rules: texts cut on whole GBK characters, the nine-part
// cut of a panel frame found from its transparency, and the boxes' one
// depth rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "frame/box_depth.h"
#include "frame/gbk_cut.h"
#include "frame/skin_panel.h"
#include "frame/statistics_panel.h"
#include "session/frame_events.h"

namespace {

TEST(GbkCut, CutsOnWholeCharacters) {
  // "西家abc" in GBK: two double-byte characters, then three bytes.
  const std::string name = "\xCE\xF7\xBC\xD2" "abc";
  struct Case {
    size_t limit;
    const char* want;
  };
  const Case cases[] = {
      {0, ""}, {1, ""}, {2, "\xCE\xF7"}, {3, "\xCE\xF7"}, {4, "\xCE\xF7\xBC\xD2"}, {5, "\xCE\xF7\xBC\xD2" "a"},
      {7, "\xCE\xF7\xBC\xD2" "abc"}, {100, "\xCE\xF7\xBC\xD2" "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutGbk(name, c.limit), c.want) << c.limit;
  // A lead byte whose trail is missing at the end of the text is dropped.
  EXPECT_EQ(CutGbk("ab\xCE", 10), "ab");
  // The marker counts against the limit and is added only after a cut.
  EXPECT_EQ(CutGbkMarked(name, 7, ".."), name);
  EXPECT_EQ(CutGbkMarked(name, 5, ".."), "\xCE\xF7" "..");
  EXPECT_EQ(CutGbkMarked(name, 6, ".."), "\xCE\xF7\xBC\xD2" "..");
}

// A w x h frame: opaque everywhere but the window [wl, wr) x [wt, wb).
std::vector<int> FrameAlpha(int w, int h, int wl, int wt, int wr, int wb) {
  std::vector<int> a(static_cast<size_t>(w * h), 255);
  for (int y = wt; y < wb; ++y)
    for (int x = wl; x < wr; ++x) a[static_cast<size_t>(y * w + x)] = 0;
  return a;
}

TEST(SkinPanelCut, WindowFromTransparency) {
  const int w = 40, h = 30;
  const std::vector<int> a = FrameAlpha(w, h, 6, 10, 34, 24);
  const auto slices = CutPanelFrame(0, 0, w, h, [&](int x, int y) { return a[static_cast<size_t>(y * w + x)] != 0; });
  EXPECT_EQ(slices[kSliceC], (PanelRect{6, 10, 34, 24}));
  EXPECT_EQ(slices[kSliceTL], (PanelRect{0, 0, 6, 10}));
  EXPECT_EQ(slices[kSliceBR], (PanelRect{34, 24, 40, 30}));
  EXPECT_EQ(slices[kSliceT], (PanelRect{6, 0, 34, 10}));
}

TEST(SkinPanelCut, NoWindowCutsOnTheCentreLines) {
  const int w = 40, h = 30;
  const auto slices = CutPanelFrame(0, 0, w, h, [](int, int) { return true; });
  EXPECT_EQ(slices[kSliceTL], (PanelRect{0, 0, 20, 15}));
  EXPECT_EQ(slices[kSliceBR], (PanelRect{20, 15, 40, 30}));
  EXPECT_EQ(slices[kSliceT].Width(), 0) << "the edges are empty";
  EXPECT_EQ(slices[kSliceL].Height(), 0);
}

// A stand-in for the engine's global integers.
class Globals : public GameObject {
 public:
  void SetGlobalInt(int key, int value) override { values[key] = value; }
  int GetGlobalInt(int key) override { return values.count(key) ? values[key] : -1; }
  std::map<int, int> values;
};

TEST(BoxDepth, OneRuleForEveryBox) {
  Globals g;
  g.SetGlobalInt(METRIC_BOX_COUNTER, 1);
  // Message boxes and request boxes take their depth the same way: each
  // new one is above every older one.
  EXPECT_DOUBLE_EQ(NextBoxDepth(&g), 90020);
  EXPECT_DOUBLE_EQ(NextBoxDepth(&g), 90030);
  EXPECT_DOUBLE_EQ(NextBoxDepth(&g), 90040);
  EXPECT_EQ(g.GetGlobalInt(METRIC_BOX_COUNTER), 4);
  // An unset counter starts where the frame starts it.
  Globals fresh;
  EXPECT_DOUBLE_EQ(NextBoxDepth(&fresh), 90020);
}

TEST(StatisticsRate, PercentOfTheBoutsOrTheTextWithout) {
  EXPECT_EQ(FormatRate(3, 4, "100%"), "75.00%");
  EXPECT_EQ(FormatRate(0, 0, "100%"), "100%") << "no bouts: no division";
  EXPECT_EQ(FormatRate(0, 0, "0.00%"), "0.00%");
  EXPECT_EQ(FormatRate(1, 3, "100%"), "33.33%");
}

}  // namespace
