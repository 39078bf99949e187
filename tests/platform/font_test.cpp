#include "platform/font.h"

#include <gtest/gtest.h>

namespace {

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
  auto fullRows = [](const platform::Glyph& g) {
    int rows = 0;
    for (int y = 0; y < g.height; ++y) {
      bool full = true;
      for (int x = 0; x < g.width; ++x) full = full && g.At(x, y) == 255;
      rows += full;
    }
    return rows;
  };
  EXPECT_EQ(fullRows(plain), 0);
  EXPECT_GE(fullRows(under), 1);  // the line runs across the whole cell
  platform::Glyph empty;
  EXPECT_TRUE(fonts.RenderUncached({"", 0, 400, false, false}, lead, trail, 0, empty));
  EXPECT_TRUE(empty.coverage.empty());
}

}  // namespace
