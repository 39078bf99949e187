#include "engine/font_render.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FontRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(render_.Create());
    TextStyle s;
    s.size = 12;
    s.weight = 400;
    s.colour = 0;
    s.wrap = 1;
    s.alpha = 255;
    render_.SetStyle(s);
  }
  std::vector<uint32_t> Draw(const char* text, int w = 200, int h = 60) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    render_.DrawText(px.data(), w, h, 0, 0, text);
    return px;
  }
  // Every inked pixel has the colour (the buffer starts transparent, so ink
  // takes the text colour as it is), and there is ink.
  static bool Has(const std::vector<uint32_t>& px, uint32_t rgb) {
    bool any = false;
    for (uint32_t p : px) {
      if ((p >> 24) == 0) continue;
      if ((p & 0xFFFFFF) != rgb) return false;
      any = true;
    }
    return any;
  }
  static int Inked(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += (p >> 24) != 0;
    return n;
  }
  FontRender render_;
};

TEST_F(FontRenderTest, AdvancesAreFixedCells) {
  Draw("ab中");
  EXPECT_EQ(render_.PenX(), 6 + 6 + 12);
  TextStyle s = render_.Style();
  s.pitch = 2;
  render_.SetStyle(s);
  Draw("ab中");
  EXPECT_EQ(render_.PenX(), 6 + (2 + 6) + (4 + 12));
}

TEST_F(FontRenderTest, LineHeightIsTheLargestSizeOnTheLine) {
  Draw("a<size=24>b");
  EXPECT_EQ(render_.ResultHeight(), 24);
  TextStyle s = render_.Style();
  s.size = 16;
  s.rowSpace = 4;
  render_.SetStyle(s);
  EXPECT_EQ(render_.MeasureHeight(200, "abc"), 16);
  EXPECT_EQ(render_.MeasureHeight(200, "abc\ndef"), 36);
  EXPECT_EQ(render_.MeasureHeight(200, "ab<break>cd"), 36);
}

TEST_F(FontRenderTest, ColourTagsSetTheTextColour) {
  EXPECT_TRUE(Has(Draw("<c=255>中"), 0xFF0000));         // COLORREF red
  EXPECT_TRUE(Has(Draw("<rgb=0,0,255>中"), 0x0000FF));   // blue
}

TEST_F(FontRenderTest, TagsThatAreNotTagsAreDrawnAsText) {
  struct Case {
    const char* text;
    int penX;  // 6 per one-byte character at size 12
  } cases[] = {
      {"<rgb=0,255>", 11 * 6},
      {"<>", 2 * 6},
      {"<//x>", 5 * 6},
      {"<nokey;bold>", 12 * 6},
      {"<script:x>a", 6},
      {"<//:note>a", 6},
      {"<bold;nokey;size=20>a", 6},  // bold applied, size not
      {"a\rb", 3 * 6},               // a carriage return is a character
      {"<size=20;bold>a", 10},
  };
  for (const auto& c : cases) {
    SetUp();
    Draw(c.text);
    EXPECT_EQ(render_.PenX(), c.penX) << c.text;
  }
}

TEST_F(FontRenderTest, PlainTextNeverChangesTheStyle) {
  std::vector<uint32_t> px(200 * 40, 0);
  render_.DrawPlainText(px.data(), 200, 40, 0, 0, "<c=255>x");
  EXPECT_EQ(render_.PenX(), 8 * 6);
  EXPECT_FALSE(Has(px, 0xFF0000));
  EXPECT_GT(Inked(px), 0);
}

TEST_F(FontRenderTest, WrapAndCutAtTheWidth) {
  // Ten wide characters in 60 pixels wrap onto two lines of five.
  EXPECT_EQ(render_.MeasureHeight(60, "一二三四五六七八九十"), 24);
  auto px = Draw("一二三四五六七八九十", 60, 40);
  EXPECT_EQ(render_.ResultHeight(), 24);
  TextStyle s = render_.Style();
  s.wrap = 0;
  render_.SetStyle(s);
  Draw("一二三四五六七八九十", 60, 40);
  EXPECT_EQ(render_.PenX(), 60);  // cut after the fifth
  // A character wider than the line ends the call instead of looping.
  EXPECT_GT(render_.MeasureHeight(5, "中"), 0);
}

TEST(FitLabelTextTest, TableOfLabels) {
  struct Case {
    int W, H, padX, padY, fixed;
    const char* label;
    const char* after;
    int x, y, size, pitch, rowSpace;
  } cases[] = {
      {80, 60, 0, 0, 0, "确定取消", "确定取消", 10, 6, 20, 10, 8},  // two rows of two
      {80, 60, 0, 0, 0, "确定吗", "确定吗", 10, 20, 20, 0, 0},      // one row
      {60, 20, 0, 0, 0, "abcdefghij", "abcdef..", 6, 4, 12, 0, 0},  // shortened to the least size
      {100, 50, 0, 0, 10, "abcdefgh", "abcdefgh", 12, 20, 10, 5, 0},  // fixed size: one round
      {10, 10, 0, 0, 40, "ab", "", 0, 0, 40, 0, 0},                 // no room at all
  };
  for (const auto& c : cases) {
    std::string label = c.label;
    TextStyle style;
    LabelOffset at = FitLabelText(c.W, c.H, label, style, c.padX, c.padY, c.fixed);
    EXPECT_EQ(label, c.after) << c.label;
    EXPECT_EQ(at.x, c.x) << c.label;
    EXPECT_EQ(at.y, c.y) << c.label;
    EXPECT_EQ(style.size, c.size) << c.label;
    if (!label.empty()) {
      EXPECT_EQ(style.pitch, c.pitch) << c.label;
      EXPECT_EQ(style.rowSpace, c.rowSpace) << c.label;
    }
  }
}

}  // namespace
