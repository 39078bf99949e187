// Glyph rasterising for the text renderer: one GBK character at a pixel size,
// weight, italic and underline, as 8-bit coverage of its fixed cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FontSpec {
  std::string_view face;  // GBK face name as the program writes it; empty = default
  int size = 12;     // em height in pixels
  int weight = 400;  // 700 = bold
  bool italic = false;
  bool underline = false;
};

// Coverage of one character's cell: width x height bytes, row-major, top row
// first, the glyph drawn from the cell's top-left as a desktop text call would.
struct Glyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
  uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Rasterises and caches glyphs. Faces are found through fontconfig with the
// Simplified Chinese language, so "宋体", "黑体", "幼圆" and an empty face all
// land on an installed CJK font. Not thread-safe on its own: one user at a time.
class FontRasterizer {
 public:
  FontRasterizer();
  ~FontRasterizer();
  FontRasterizer(const FontRasterizer&) = delete;
  FontRasterizer& operator=(const FontRasterizer&) = delete;

  // False when no usable font was found; LastError() says why.
  bool Ok() const;
  const std::string& LastError() const;

  // The glyph of a one-byte (trail = 0) or two-byte GBK character in a cell of
  // cellWidth x spec.size pixels; nullptr when nothing can be drawn. A cached
  // glyph is found without allocating; the pointer lasts until the next call.
  const Glyph* Render(const FontSpec& spec, unsigned char lead, unsigned char trail, int cellWidth);

  // The same without the cache (for measuring what the cache saves).
  bool RenderUncached(const FontSpec& spec, unsigned char lead, unsigned char trail, int cellWidth, Glyph& out);

  // The file the face resolves to (for diagnostics); empty when none.
  std::string FontFileFor(std::string_view face, int weight);

  size_t CacheSize() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Another part of the process (the desktop's toolkit) uses fontconfig from
// now on to the end: its caches stay, whatever rasterisers come and go.
void HoldFontconfigToTheEnd();

}  // namespace platform
