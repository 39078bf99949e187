// The face panel's grid: the index text, pages with their two button cells,
// which face a point picks, and the skin's own index.
#include <gtest/gtest.h>

#include "frame/face_grid.h"

namespace {

TEST(FaceGrid, IndexText) {
  auto e = FaceGrid::ParseIndex("打牌=1|noequals|抱歉=2|=5|笑脸=x|");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].name, "#打牌");
  EXPECT_EQ(e[0].number, 1);
  EXPECT_EQ(e[1].code, "抱歉");
  EXPECT_EQ(e[1].number, 2);
  EXPECT_EQ(e[2].number, 0);
  EXPECT_TRUE(FaceGrid::ParseIndex("").empty());
  EXPECT_EQ(FaceGrid::ParseIndex("开心=9").size(), 1u);  // the rest after the last '|'
}

TEST(FaceGrid, PagesAndPicks) {
  FaceGrid g;
  g.SetGrid(10, 8, 36);
  for (int i = 0; i < 100; ++i) g.AddFace({"f" + std::to_string(i), "#f" + std::to_string(i), i});
  EXPECT_EQ(g.PerPage(), 78);
  EXPECT_EQ(g.Pages(), 2);
  EXPECT_FALSE(g.PreviousEnabled());
  EXPECT_TRUE(g.NextEnabled());
  EXPECT_EQ(g.EntryAt(0, 0), 0);
  EXPECT_EQ(g.EntryAt(35, 35), 0);
  EXPECT_EQ(g.EntryAt(36, 0), 1);
  EXPECT_EQ(g.EntryAt(7 * 36 + 1, 7 * 36 + 1), 77);
  EXPECT_EQ(g.EntryAt(8 * 36 + 1, 7 * 36 + 1), -1);  // the button cells never pick
  EXPECT_EQ(g.EntryAt(9 * 36 + 1, 7 * 36 + 1), -1);
  EXPECT_EQ(g.EntryAt(360, 0), -1);
  EXPECT_EQ(g.EntryAt(-1, 0), -1);
  g.NextPage();
  EXPECT_EQ(g.Page(), 1);
  EXPECT_FALSE(g.NextEnabled());
  EXPECT_EQ(g.EntryAt(0, 0), 78);
  EXPECT_EQ(g.EntryAt(21 * 36 % 360 + 1, 2 * 36 + 1), 99);
  EXPECT_EQ(g.EntryAt(36 * 2 + 1, 2 * 36 + 1), -1);  // past the last face
  g.NextPage();
  EXPECT_EQ(g.Page(), 1);
  g.PreviousPage();
  g.PreviousPage();
  EXPECT_EQ(g.Page(), 0);

  FaceGrid tiny;
  tiny.SetGrid(1, 2, 10);
  EXPECT_EQ(tiny.Pages(), 0);
  EXPECT_EQ(tiny.EntryAt(0, 0), -1);
}

// The preview box goes beside the hovered face: right of a wide grid's three
// left columns, left of the others; up or down on a grid two columns wide.
TEST(FaceGrid, PreviewBoxPlace) {
  FaceGrid wide, narrow;
  wide.SetGrid(10, 8, 36);
  narrow.SetGrid(2, 6, 36);
  const struct {
    const FaceGrid* grid;
    int column, row;
    double x, y;
  } cases[] = {
      {&wide, 0, 0, 324, 36},   {&wide, 2, 7, 324, 36},   {&wide, 3, 0, 36, 36},  {&wide, 9, 7, 36, 36},
      {&narrow, 0, 0, 36, 180}, {&narrow, 1, 1, 36, 180}, {&narrow, 0, 2, 36, 36}, {&narrow, 1, 5, 36, 36},
  };
  for (const auto& c : cases) {
    const FaceGrid::Point at = c.grid->PreviewCentre(c.column, c.row, 0, 0, 360, 216);
    EXPECT_DOUBLE_EQ(at.x, c.x) << c.column << "," << c.row;
    EXPECT_DOUBLE_EQ(at.y, c.y) << c.column << "," << c.row;
  }
}

}  // namespace
