// Drawing a mixed GBK line through the text renderer with a warm glyph cache,
// against rasterising the same glyphs without the cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/font_render.h"
#include "platform/font.h"

namespace {

// 40 characters: Chinese, ASCII and digits.
const char* const kLine = "大四喜 Big Four 三元 x8 番种 sum 1234 胡了 自摸 OK!";

// Characters of a GBK text: a byte above 0x80 starts a pair.
int64_t CountChars(const char* s) {
  int64_t n = 0;
  for (size_t i = 0; s[i] != '\0'; ++n) i += static_cast<unsigned char>(s[i]) > 0x80 && s[i + 1] != '\0' ? 2 : 1;
  return n;
}
const int64_t kLineChars = CountChars(kLine);

void BM_DrawLineWarmCache(benchmark::State& state) {
  FontRender render;
  if (!render.Create()) {
    state.SkipWithError("no font");
    return;
  }
  TextStyle s;
  s.size = 16;
  s.colour = 0xFFFFFF;
  render.SetStyle(s);
  std::vector<uint32_t> px(640 * 32, 0);
  render.DrawText(px.data(), 640, 32, 0, 0, kLine);  // warm the cache
  for (auto _ : state) {
    std::fill(px.begin(), px.end(), 0u);
    render.DrawText(px.data(), 640, 32, 0, 0, kLine);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations() * kLineChars);
}
BENCHMARK(BM_DrawLineWarmCache);

// The cache lookups alone, the part of a warm draw that the key decides.
void BM_WarmGlyphLookups(benchmark::State& state) {
  platform::FontRasterizer fonts;
  if (!fonts.Ok()) {
    state.SkipWithError("no font");
    return;
  }
  platform::FontSpec spec{"宋体", 16, 400, false, false};
  const size_t n = std::strlen(kLine);
  for (auto _ : state) {
    for (size_t i = 0; i < n;) {
      const auto lead = static_cast<unsigned char>(kLine[i]);
      const bool wide = lead > 0x80 && i + 1 < n;
      benchmark::DoNotOptimize(
          fonts.Render(spec, lead, wide ? static_cast<unsigned char>(kLine[i + 1]) : 0, wide ? 16 : 8));
      i += wide ? 2 : 1;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLineChars);
}
BENCHMARK(BM_WarmGlyphLookups);

void BM_RasteriseLineUncached(benchmark::State& state) {
  platform::FontRasterizer fonts;
  if (!fonts.Ok()) {
    state.SkipWithError("no font");
    return;
  }
  platform::FontSpec spec{"", 16, 400, false, false};
  platform::Glyph g;
  const size_t n = std::strlen(kLine);
  for (auto _ : state) {
    for (size_t i = 0; i < n;) {
      const auto lead = static_cast<unsigned char>(kLine[i]);
      const bool wide = lead > 0x80 && i + 1 < n;
      fonts.RenderUncached(spec, lead, wide ? static_cast<unsigned char>(kLine[i + 1]) : 0, wide ? 16 : 8, g);
      benchmark::DoNotOptimize(g.coverage.data());
      i += wide ? 2 : 1;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLineChars);
}
BENCHMARK(BM_RasteriseLineUncached);

}  // namespace

BENCHMARK_MAIN();
