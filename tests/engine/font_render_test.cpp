#include "engine/font_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/canvas_object.h"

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

// Every attribute of the tag language, read back from the style the tags
// leave (a text that runs to its end keeps what its last tags set).
TEST_F(FontRenderTest, EveryTagAttributeSetsItsField) {
  using Get = int (*)(const TextStyle&);
  const Get colour = [](const TextStyle& s) { return static_cast<int>(s.colour); };
  const Get size = [](const TextStyle& s) { return s.size; };
  const Get weight = [](const TextStyle& s) { return s.weight; };
  const Get italic = [](const TextStyle& s) { return s.italic; };
  const Get underline = [](const TextStyle& s) { return s.underline; };
  const Get rowSpace = [](const TextStyle& s) { return s.rowSpace; };
  const Get pitch = [](const TextStyle& s) { return s.pitch; };
  const Get left = [](const TextStyle& s) { return s.leftMargin; };
  const Get right = [](const TextStyle& s) { return s.rightMargin; };
  struct Case {
    const char* text;
    Get get;
    int want;
  } cases[] = {
      {"<color=255>", colour, 255},
      {"<c=65280>", colour, 65280},
      {"<rgb=1,2,3>", colour, 0x030201},
      {"<rgb=257,2,3>", colour, 0x030201},       // each part cut to 8 bits
      {"<c=255;/color>", colour, 0},             // back to the start colour
      {"<c=255;c=100;/color>", colour, 255},     // back to the colour before
      {"<size=20>", size, 20},
      {"<size=400>", size, 300},
      {"<size=20;/size>", size, 12},
      {"<SIZE=20>", size, 20},                   // keys are case-blind
      {"<italic;size=20>", italic, 0},           // a size change drops italic
      {"<underline;italic>", underline, 1},
      {"<underline;italic>", italic, 1},
      {"<italic;/italic>", italic, 0},
      {"<underline;/underline>", underline, 0},
      {"<underline;bold>", underline, 0},
      {"<bold>", weight, 700},
      {"<bold=600>", weight, 600},
      {"<bold;/bold>", weight, 400},
      {"<rowspace=5>", rowSpace, 5},
      {"<rowspace=5;/rowspace>", rowSpace, 0},
      {"<pitch=3>", pitch, 3},
      {"<pitch=3;/pitch>", pitch, 0},
      {"<rightmargin=7>", right, 7},
      {"<rightmargin=7;/rightmargin>", right, 0},
      {"<leftmargin=9>", left, 9},
      {"<leftmargin=9;/leftmargin>", left, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    Draw(c.text);
    EXPECT_EQ(c.get(render_.Style()), c.want) << c.text;
    // Swallowed, nothing drawn as text; a left margin moves the line's start.
    EXPECT_EQ(render_.PenX(), c.get == left ? 9 : 0) << c.text;
  }
  struct FaceCase {
    const char* text;
    const char* face;
  } faces[] = {{"<fontname=\"黑体\">", "黑体"}, {"<fontname=黑体;/fontname>", ""}, {"<FontName=Arial>", "arial"}};
  for (const auto& c : faces) {
    SetUp();
    render_.DrawText(nullptr, 0, 0, 0, 0, c.text);
    EXPECT_STREQ(render_.Style().face, c.face) << c.text;
  }
  SetUp();
  Draw("<script:run x>a");
  ASSERT_FALSE(render_.ScriptTags().empty());
  EXPECT_EQ(render_.ScriptTags().front(), "script:run x");
  EXPECT_EQ(render_.PenX(), 6);
}

// Rows and columns holding ink.
struct InkBox {
  int top = -1, bottom = -1, left = -1, right = -1;
};
InkBox InkIn(const std::vector<uint32_t>& px, int w, int x0, int x1) {
  InkBox b;
  for (size_t i = 0; i < px.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(w)), y = static_cast<int>(i / static_cast<size_t>(w));
    if ((px[i] >> 24) == 0 || x < x0 || x >= x1) continue;
    if (b.top < 0) b.top = y;
    b.bottom = y;
    b.left = b.left < 0 ? x : std::min(b.left, x);
    b.right = std::max(b.right, x);
  }
  return b;
}

TEST_F(FontRenderTest, LinesBreakEndAndRestoreAsLaidOut) {
  // Smaller characters sit on the bottom of a line that a larger one raised.
  auto px = Draw("中<size=24>国", 200, 60);
  const InkBox small = InkIn(px, 200, 0, 12), big = InkIn(px, 200, 12, 36);
  EXPECT_GE(small.top, 12);
  EXPECT_LE(small.bottom, 23);
  EXPECT_LT(big.top, 6);
  EXPECT_EQ(render_.ResultHeight(), 24);

  // A break continues on the next line.
  SetUp();
  px = Draw("中<break>国", 200, 60);
  EXPECT_EQ(render_.PenX(), 12);
  EXPECT_EQ(render_.ResultHeight(), 24);
  EXPECT_GE(InkIn(px, 200, 0, 12).bottom, 12);

  // A tag that ends the text still lets the line be drawn, and its effect stays.
  SetUp();
  px = Draw("中<c=255>", 200, 60);
  EXPECT_TRUE(Has(px, 0x000000));
  EXPECT_EQ(render_.Style().colour, 255u);

  // Cut without wrapping: the call ends early and the start style comes back.
  SetUp();
  TextStyle s = render_.Style();
  s.wrap = 0;
  render_.SetStyle(s);
  px = Draw("<c=255>一二三四五六七", 60, 40);
  EXPECT_TRUE(Has(px, 0xFF0000));
  EXPECT_EQ(render_.Style().colour, 0u);
  EXPECT_LT(InkIn(px, 60, 0, 60).right, 60);
  // Colour tags on the way do not change what comes back.
  Draw("<c=255><c=65280>一二三四五六七", 60, 40);
  EXPECT_EQ(render_.Style().colour, 0u);

  // Wrapping: a line that does not fit the height is not drawn.
  SetUp();
  px = Draw("<c=255>一二三四五六七八九十", 60, 20);
  EXPECT_LE(InkIn(px, 60, 0, 60).bottom, 11);
  EXPECT_EQ(render_.ResultHeight(), 12);
  EXPECT_EQ(render_.Style().colour, 0u);

  // Wrapped lines start at the left margin, and so does the first when x is smaller.
  SetUp();
  s = render_.Style();
  s.leftMargin = 10;
  render_.SetStyle(s);
  Draw("一二三四", 40, 40);
  EXPECT_EQ(render_.PenX(), 10 + 12 + 12);
  EXPECT_EQ(render_.ResultHeight(), 24);
}

TEST_F(FontRenderTest, CallsThatCanPlaceNothingEnd) {
  struct Case {
    int size, rightMargin, leftMargin, width;
    const char* text;
  } cases[] = {
      {12, 50, 0, 60, "中"},    // the right margin leaves less than a character
      {12, 0, 70, 60, "中文"},  // the left margin lies beyond the width
      {12, 0, 0, 5, "中"},      // a character wider than the whole line
      {300, 0, 0, 60, "中"},    // the largest size draws nothing
      {-8, 0, 0, 60, "中a"},    // a negative size
  };
  for (const auto& c : cases) {
    SetUp();
    TextStyle s = render_.Style();
    s.size = c.size;
    s.rightMargin = c.rightMargin;
    s.leftMargin = c.leftMargin;
    render_.SetStyle(s);
    EXPECT_GE(render_.MeasureHeight(c.width, c.text), 0) << c.text;
    auto px = Draw(c.text, c.width, 40);
    EXPECT_EQ(Inked(px), 0) << c.size << " " << c.rightMargin << " " << c.leftMargin;
  }
}

// Runs work on a thread of its own; a call that never returns fails the
// test and ends the process, which could not end with the thread inside.
void WithinSeconds(int seconds, const char* what, const std::function<void()>& work) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread([&work, &done] {
    work();
    done.set_value();
  }).detach();
  if (finished.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    std::fprintf(stderr, "%s did not return within %d s\n", what, seconds);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// Tags that keep a line from ever taking a character (a line height of 0 or
// less, a left margin past the width) end the call instead of starting the
// same line again forever, and a canvas's draw gives the renderer's lock back.
TEST_F(FontRenderTest, EveryTagPathEnds) {
  const char* const hostile[] = {
      "<rowspace=-20>W<leftmargin=300>",
      "<size=0><leftmargin=300>W",
      "<size=-4><leftmargin=300>W",
      "<size=0>WWWW",
      "<rowspace=-12>W\nW\nW",
      "W<leftmargin=300><rowspace=-20>W",
      "<rightmargin=250>W<break>W",
      "<size=-4>W<break><break>W",
  };
  WithinSeconds(20, "a hostile tag text", [&] {
    for (const char* text : hostile) {
      SetUp();
      Draw(text);
      SetUp();
      render_.MeasureHeight(200, text);
    }
    CanvasObject canvas;
    canvas.Create(200, 60, 0xFF00FF, &render_);
    for (const char* text : hostile) canvas.DrawText(0, 0, text);
    render_.Lock();  // free again after every draw
    render_.Unlock();
  });

  // Random runs of the same pieces, drawn and measured at several widths.
  const char* const pieces[] = {"<rowspace=-20>", "<rowspace=-1>", "<rowspace=3>", "<size=0>",
                                "<size=-4>", "<size=30>", "<size=1>", "<leftmargin=300>",
                                "<leftmargin=199>", "<leftmargin=-7>", "<rightmargin=250>",
                                "<rightmargin=-40>", "<break>", "<pitch=-9>", "<pitch=60>",
                                "<bold>", "W", "中", "\n", " ", "<size=12;/rowspace;/leftmargin>"};
  std::mt19937 rng(14);
  WithinSeconds(60, "a random tag text", [&] {
    for (int round = 0; round < 400; ++round) {
      std::string text;
      const int n = 1 + static_cast<int>(rng() % 9);
      for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
      const int widths[] = {0, 1, 7, 200};
      const int w = widths[rng() % std::size(widths)];
      SetUp();
      std::vector<uint32_t> px(static_cast<size_t>(std::max(w, 1)) * 60, 0);
      render_.DrawText(px.data(), w, 60, 0, 0, text.c_str());
      SetUp();
      render_.MeasureHeight(w, text.c_str());
    }
  });
}

// Coverage k blends as (text x k + target x (255 - k)) / 256 over opaque
// pixels, takes the text colour and alpha k on clear ones, and alpha other
// than 255 scales k by alpha / 256.
TEST_F(FontRenderTest, CoverageBlendsIntoTheTarget) {
  TextStyle s = render_.Style();
  s.colour = 0x0000FF;  // red
  render_.SetStyle(s);
  const auto clear = Draw("中a", 40, 16);
  std::vector<uint32_t> opaque(40 * 16, 0xFF204060);
  render_.DrawText(opaque.data(), 40, 16, 0, 0, "中a");
  s.alpha = 128;
  render_.SetStyle(s);
  const auto faint = Draw("中a", 40, 16);
  int partial = 0;
  for (size_t i = 0; i < clear.size(); ++i) {
    const uint32_t k = clear[i] >> 24;
    if (k == 0) {
      EXPECT_EQ(opaque[i], 0xFF204060u);
      continue;
    }
    partial += k < 255;
    EXPECT_EQ(clear[i] & 0xFFFFFF, 0xFF0000u);
    const uint32_t r = (255 * k + 0x20 * (255 - k)) >> 8, g = (0x40 * (255 - k)) >> 8, b = (0x60 * (255 - k)) >> 8;
    EXPECT_EQ(opaque[i], 0xFF000000u | r << 16 | g << 8 | b) << i;
    EXPECT_EQ(faint[i] >> 24, (k * 128) >> 8) << i;
  }
  EXPECT_GT(partial, 0);  // antialiased edges exercise the blend
}

TEST_F(FontRenderTest, GlyphsAtTheEdgesAreClipped) {
  // ASan checks that nothing is written outside; ink still lands inside.
  for (const auto& at : {std::pair{-6, -6}, std::pair{4, 10}, std::pair{-30, 0}, std::pair{0, -30}}) {
    std::vector<uint32_t> px(20 * 16, 0);
    render_.DrawText(px.data(), 20, 16, at.first, at.second, "中国");
    if (at.first > -24 && at.second > -12) {
      EXPECT_GT(Inked(px), 0) << at.first << "," << at.second;
    }
  }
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
      // The ellipsis never splits a character: an even count of high bytes
      // among the last four drops four, an odd count three.
      {60, 20, 0, 0, 0, "确定取消返回", "确定取..", 6, 4, 12, 0, 0},
      {60, 20, 0, 0, 0, "确定取消a", "确定取..", 6, 4, 12, 0, 0},
      {30, 20, 0, 0, 0, "ab确cde", "ab..", 5, 5, 10, 0, 0},  // odd, then even, then too short to cut
      {60, 20, 0, 0, 0, "确定a取消", "确定a..", 6, 4, 12, 1, 0},
      {60, 20, 0, 0, 0, "ab确cdefg", "ab确c..", 6, 4, 12, 1, 0},
      // Fixed sizes shorten until the label fits: to one character, or to nothing.
      {40, 30, 0, 0, 16, "确定取消", "确..", 4, 7, 16, 0, 0},
      {40, 30, 0, 0, 30, "abc", "a", 12, 0, 30, 0, 0},
      {40, 30, 0, 0, 30, "取消", "", 0, 0, 30, 0, 0},
      // Two rows of four; given paddings keep a short box on one row.
      {120, 80, 0, 0, 0, "开始游戏准备就绪", "开始游戏准备就绪", 12, 10, 24, 0, 12},
      {120, 40, 6, 4, 0, "确定取消", "确定取消", 8, 7, 26, 0, 0},
      // Paddings that leave no room give size 0, never a negative size or spacing.
      {20, 20, 30, 30, 0, "确定", "确定", 10, 10, 0, 0, 0},
      // Two one-byte characters are spaced; one two-byte character is not.
      {50, 30, 0, 0, 0, "OK", "OK", 10, 5, 20, 10, 0},
      {50, 30, 0, 0, 0, "好", "好", 15, 5, 20, 0, 0},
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
      EXPECT_EQ(style.leftMargin, at.x) << c.label;
    }
  }
}

}  // namespace
