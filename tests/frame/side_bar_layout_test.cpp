// The side area's stacking at the window widths that change the side bar's
// width, for the frame's bars and the mahjong game's.
#include <gtest/gtest.h>

#include "frame/side_bar_layout.h"

namespace {

// Checks the layout arithmetic alone, without a window or skin: each stacking test takes these
// metrics, changes single fields and compares the resulting boxes with sums written out from them.
// Boxes are given by centre and size, so expected positions add half a height to the top edge.
// Boxes that a mode leaves out are empty, which is why presence is asserted before they are read.
SideBarMetrics Metrics() {
  SideBarMetrics m;
  m.tabHeight = 24;
  m.headerHeight = 20;
  m.rowHeight = 20;
  m.scrollHeight = 12;
  m.chairs = 4;
  m.userListHead = 22;
  m.userRow = 20;
  m.inputBar = 60;
  m.matchListBar = 300;
  m.viewHeight = 768;
  return m;
}

TEST(SideBarLayout, WidthAtTheNamedWindowWidths) {
  // At 1152 and 1279 the fitted width equals two ninths of the area, rounded down (256 and 284);
  // at 1280 it drops to 282 and is the same at 1920. The restored width stays 250.
  const struct {
    int area;
    int fitted, restored;
  } cases[] = {{800, 250, 250}, {1024, 250, 250}, {1125, 250, 250}, {1152, 256, 250},
               {1279, 284, 250}, {1280, 282, 250}, {1920, 282, 250}};
  for (const auto& c : cases) {
    EXPECT_EQ(SideBarWidthFor(true, c.area), c.fitted) << c.area;
    EXPECT_EQ(SideBarWidthFor(false, c.area), c.restored) << c.area;
  }
}

TEST(SideBarLayout, FrameStacking) {
  const SideBarMetrics m = Metrics();
  // The sums are 137 here and 134 for the user list; the expectations below reuse both numbers.
  EXPECT_EQ(AdvertBarHeight(m), 12 + 80 + 20 + 24 + 1);
  EXPECT_EQ(UserListBarHeight(m), 5 * 20 + 22 + 12);
  const SideBarBoxes b = LayoutSideBar(m, 1000, 30, 282, 700);
  ASSERT_TRUE(b.advert && b.userList && b.separator && b.chat && b.input);
  EXPECT_EQ(b.advert->w, 280);
  EXPECT_EQ(b.advert->cy, 30 + 137 / 2);
  EXPECT_EQ(b.userList->cy, 30 + 137 + 134 / 2);
  EXPECT_EQ(b.separator->h, 134 + 137 + 2);
  EXPECT_EQ(b.chat->h, 700 - 137 - 134 - 60 - 1);
  EXPECT_EQ(b.chat->cx, 1000 + 283 / 2);
  // The chat box's bottom edge sits on the input bar.
  EXPECT_EQ(b.chat->cy + b.chat->h / 2, 30 + 700 - 60);
  EXPECT_EQ(b.input->cy, 30 + 700 - 30);

  SideBarMetrics hidden = m;
  hidden.hiddenTables = true;
  // The negative height fits the same sums as before: the chat gets 700 - 137 + 2 - 60 - 1 = 504,
  // and the separator -2 + 137 + 2 = 137.
  EXPECT_EQ(UserListBarHeight(hidden), -2);
  EXPECT_EQ(ChatBoxHeight(hidden, 700), 700 - 137 - 60 + 1);
  EXPECT_EQ(LayoutSideBar(hidden, 0, 0, 250, 700).separator->h, 137);

  SideBarMetrics match = m;
  match.match = true;
  const SideBarBoxes mb = LayoutSideBar(match, 0, 0, 250, 700);
  EXPECT_FALSE(mb.advert || mb.separator || mb.userList);
  EXPECT_EQ(mb.chat->h, 700 - 300 - 60);
  // Too low an area hides the chat box.
  EXPECT_FALSE(LayoutSideBar(m, 0, 0, 250, 300).chat);
}

TEST(SideBarLayout, MahjongStacking) {
  SideBarMetrics m = Metrics();
  const SideBarBoxes b = LayoutMahjongSideBar(m, 0, 0, 250, 700, 9);
  ASSERT_TRUE(b.divider && b.chat);
  EXPECT_EQ(b.advert->w, 242);
  EXPECT_EQ(b.userList->cy, 137 + 2 + 134 / 2);
  EXPECT_EQ(b.separator->h, 134 + 137 + 6);
  EXPECT_EQ(b.divider->cy, 137 - 2);
  EXPECT_EQ(b.chat->h, 700 - 3 - 137 - 134 - 60);
  // The lower view costs the chat box three more pixels: 363 instead of 366.
  m.viewHeight = 600;
  EXPECT_EQ(MahjongChatBoxHeight(m, 700), 700 - 6 - 137 - 134 - 60);
  m.match = true;
  const SideBarBoxes mb = LayoutMahjongSideBar(m, 0, 0, 250, 700, 9);
  EXPECT_FALSE(mb.separator || mb.divider);
  // The view height is still 600, but a match takes nothing off for it: 340, as in the frame's
  // layout.
  EXPECT_EQ(mb.chat->h, 700 - 300 - 60);
}

}  // namespace
