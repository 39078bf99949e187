/*
 * Picks the tile measures for a screen size and works out the centres of the action buttons, as
 * pure functions over a constant table.
 */
#include "mahjong/view_metrics.h"

#include <cstddef>

namespace mahjong {

namespace {

// Rows by screen class: small, 1024-1365, 1366-1599, 1600 and more.
constexpr std::array<TileMetrics, 4> kMetrics = {{
    {50, 72, 36, 20, 26, 28, 10, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10, 14, 27, 15, 26, 29, 9, 14, 27, 15},
    {54, 78, 36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11, 18, 34, 18, 32, 36, 10, 18, 34, 18},
    {58, 86, 36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11, 20, 39, 21, 36, 43, 11, 20, 39, 21},
    {64, 94, 44, 24, 32, 34, 12, 29, 50, 13, 36, 41, 13, 29, 50, 13, 36, 41, 13, 24, 46, 24, 42, 49, 13, 24, 46, 24},
}};

// Stands in for the button's width and its height separately, whichever is not positive.
constexpr int kMissingButton = 43;

}  // namespace

// A small table area outweighs a wide view: w 1600 with areaH 600 still gives kSmall.
ScreenClass ClassifyScreen(int w, int areaW, int areaH) {
  if (w < 1024 || areaW < 800 || areaH < 601) return ScreenClass::kSmall;
  if (w <= 1365) return ScreenClass::k1024;
  if (w < 1600) return ScreenClass::k1366;
  return ScreenClass::k1600;
}

const TileMetrics& MetricsFor(ScreenClass c) { return kMetrics[static_cast<size_t>(c)]; }

std::array<ButtonCentre, 5> LayoutActionButtons(int left, int /*top*/, int right, int bottom, int viewHeight,
                                                int buttonW, int buttonH, int ownHandDepth, bool chiAllowed) {
  const int c = buttonW > 0 ? buttonW : kMissingButton;
  const int h = buttonH > 0 ? buttonH : kMissingButton;
  const bool low = viewHeight <= 600;
  const int e = low ? 0 : 10, f = low ? 5 : 15;
  const int k = chiAllowed ? 0 : 1;
  const int half = (right - left) / 2;
  // Centres the row in the right half of the table. For 0..1024 with 43-pixel buttons and chi
  // allowed, x0 = 512 + (512 - 215 - 10) / 2 + 21 + 10 = 686, giving centres 676, 729, 772, 815
  // and 858.
  const int x0 = left + half + (half + c * (k - 5) - 10) / 2 + c / 2 + e;
  const int y = bottom - h / 2 - ownHandDepth - f - 35;
  std::array<ButtonCentre, 5> out{};
  out[0] = {x0 - 10, y, true};
  out[1] = {x0 + c, y, true};
  out[2] = {x0 + 2 * c, y, true};
  out[3] = {x0 + 3 * c, y, true};
  // Without chi, k = 1 has already moved the other four right by about half a button.
  if (chiAllowed) out[4] = {x0 + 4 * c, y, true};
  return out;
}

}  // namespace mahjong
