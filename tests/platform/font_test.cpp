/*
 * Checks how the rasterizer turns a style and a character of one or two bytes into a coverage
 * bitmap with a fixed cell. Each test makes its own rasterizer, so its cache starts empty, and
 * ends early if Ok() fails. Shapes are judged by counts and row limits, not against stored
 * pictures: Ink counts well covered pixels and InkRows finds where they begin and end. Render is
 * tested for its caching, with RenderUncached, which fills a glyph the test owns, as the
 * reference.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts pixels above a quarter of full coverage, so faint smoothed edges are left out: 64 does
// not count, 65 does.
int Ink(const platform::Glyph& g) {
  int n = 0;
  for (uint8_t c : g.coverage) n += c > 64;
  return n;
}

TEST(FontTest, ChineseFacesResolveToAnInstalledCjkFont) {
  platform::FontRasterizer fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.LastError();
  for (const char* face : {"宋体", "黑体", "幼圆", ""}) {
    EXPECT_FALSE(fonts.FontFileFor(face, 400).empty()) << face;
  }
}

TEST(FontTest, GlyphFillsItsFixedCell) {
  platform::FontRasterizer fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.LastError();
  platform::FontSpec spec{"宋体", 16, 400, false, false};
  const std::string wide = "中";
  const platform::Glyph* g = fonts.Render(spec, static_cast<unsigned char>(wide[0]), static_cast<unsigned char>(wide[1]), 16);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->width, 16);
  EXPECT_EQ(g->height, 16);
  EXPECT_GT(Ink(*g), 20);
  const platform::Glyph* a = fonts.Render(spec, 'A', 0, 8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 8);
  EXPECT_GT(Ink(*a), 5);
  const platform::Glyph* blank = fonts.Render(spec, ' ', 0, 8);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(Ink(*blank), 0);
  // The same pointer must come back although 'A' and the blank were rendered in between: adding
  // entries neither moves nor replaces a cached glyph.
  EXPECT_EQ(fonts.Render(spec, static_cast<unsigned char>(wide[0]), static_cast<unsigned char>(wide[1]), 16), g);
}

TEST(FontTest, StylesChangeTheCoverage) {
  platform::FontRasterizer fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.LastError();
  const std::string wide = "国";
  auto lead = static_cast<unsigned char>(wide[0]);
  auto trail = static_cast<unsigned char>(wide[1]);
  platform::Glyph plain, bold, under;
  ASSERT_TRUE(fonts.RenderUncached({"", 20, 400, false, false}, lead, trail, 20, plain));
  ASSERT_TRUE(fonts.RenderUncached({"", 20, 700, false, false}, lead, trail, 20, bold));
  ASSERT_TRUE(fonts.RenderUncached({"", 20, 400, false, true}, lead, trail, 20, under));
  EXPECT_GT(Ink(bold), Ink(plain));
  // Counts rows in which every pixel has full coverage (255). One lighter pixel rules a row out.
  auto fullRows = [](const platform::Glyph& g) {
    int rows = 0;
    for (int y = 0; y < g.height; ++y) {
      bool full = true;
      for (int x = 0; x < g.width; ++x) full = full && g.At(x, y) == 255;
      rows += full;
    }
    return rows;
  };
  // The plain glyph has no such row, so one found in the underlined glyph must come from the line.
  EXPECT_EQ(fullRows(plain), 0);
  EXPECT_GE(fullRows(under), 1);  // the line runs across the whole cell
  // Size 0 in a cell of width 0 is a success with no pixels, not a failure.
  platform::Glyph empty;
  EXPECT_TRUE(fonts.RenderUncached({"", 0, 400, false, false}, lead, trail, 0, empty));
  EXPECT_TRUE(empty.coverage.empty());
}

// Ink rows of a glyph: first and last row holding coverage above a quarter.
std::pair<int, int> InkRows(const platform::Glyph& g) {
  // Both stay -1 when no pixel passes the limit, as for a blank glyph.
  int first = -1, last = -1;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y) > 64) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(FontTest, GlyphSitsInItsCellAsADesktopTextCallPlacesIt) {
  platform::FontRasterizer fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.LastError();
  platform::FontSpec spec{"宋体", 24, 400, false, false};
  platform::Glyph cap, desc, wide;
  const std::string zhong = "中";
  ASSERT_TRUE(fonts.RenderUncached(spec, 'A', 0, 12, cap));
  ASSERT_TRUE(fonts.RenderUncached(spec, 'g', 0, 12, desc));
  ASSERT_TRUE(fonts.RenderUncached(spec, static_cast<unsigned char>(zhong[0]), static_cast<unsigned char>(zhong[1]), 24, wide));
  const auto [capTop, capBottom] = InkRows(cap);
  const auto [descTop, descBottom] = InkRows(desc);
  const auto [wideTop, wideBottom] = InkRows(wide);
  // The cell's top is the line's top: capitals start near it, the baseline
  // (the bottom of a capital) lies at the ascent, descenders below it, inside.
  EXPECT_LE(capTop, 24 / 4);
  // Rows count from 0 at the top, so in this 24-row cell a capital starts at row 6 or above and
  // ends at row 12 or below.
  EXPECT_GE(capBottom, 24 / 2);
  EXPECT_GT(descBottom, capBottom);
  EXPECT_LT(descBottom, 24);
  EXPECT_GT(descTop, capTop);
  // A Chinese character fills most of its cell.
  EXPECT_LE(wideTop, 3);
  // Row 19 or below; with a top no lower than row 3, the character spans at least 17 of the 24
  // rows.
  EXPECT_GE(wideBottom, 24 - 5);
}

TEST(FontTest, CacheKeepsEveryStyleApartAndTakesLongFaceNames) {
  platform::FontRasterizer fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.LastError();
  const std::string guo = "国";
  const auto lead = static_cast<unsigned char>(guo[0]);
  const auto trail = static_cast<unsigned char>(guo[1]);
  // Each later entry differs from the first in one field: weight, italic, underline, size, then
  // face. A cache key that left out a field would merge two of them.
  const platform::FontSpec specs[] = {
      {"", 20, 400, false, false}, {"", 20, 700, false, false}, {"", 20, 400, true, false},
      {"", 20, 400, false, true},  {"", 22, 400, false, false}, {"黑体", 20, 400, false, false},
  };
  std::vector<std::vector<uint8_t>> seen;
  for (const auto& spec : specs) {
    const platform::Glyph* g = fonts.Render(spec, lead, trail, 20);
    ASSERT_NE(g, nullptr);
    platform::Glyph direct;
    ASSERT_TRUE(fonts.RenderUncached(spec, lead, trail, 20, direct));
    EXPECT_EQ(g->coverage, direct.coverage) << spec.weight << spec.italic << spec.underline << spec.size;
  }
  // Six styles give six entries; the uncached renders add none. The count shows merged styles even
  // where two faces happen to draw the same pixels.
  EXPECT_EQ(fonts.CacheSize(), std::size(specs));
  // Same spec again: the cached glyph, no new entry.
  EXPECT_EQ(fonts.Render(specs[2], lead, trail, 20), fonts.Render(specs[2], lead, trail, 20));
  EXPECT_EQ(fonts.CacheSize(), std::size(specs));
  // A different cell width or character is its own entry.
  ASSERT_NE(fonts.Render(specs[0], lead, trail, 10), nullptr);
  ASSERT_NE(fonts.Render(specs[0], 'A', 0, 10), nullptr);
  // Width 10 and the letter 'A' each add one entry, so 6 becomes 8.
  EXPECT_EQ(fonts.CacheSize(), std::size(specs) + 2);
  // Italic slants: the coverage differs from the upright glyph.
  EXPECT_NE(fonts.Render(specs[0], lead, trail, 20)->coverage, fonts.Render(specs[2], lead, trail, 20)->coverage);
  // A face name longer than any style holds still renders (falls back to the default face).
  const std::string longFace(40, 'x');
  const platform::Glyph* g = fonts.Render({longFace, 20, 400, false, false}, lead, trail, 20);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(Ink(*g), 20);
}

}  // namespace
