// The table view's size metrics: the 28 tile measures of the four screen
// classes, and where the five action buttons sit on the table.
#pragma once

#include <array>
#include <cstdint>

namespace mahjong {

enum class ScreenClass { kSmall = 0, k1024 = 1, k1366 = 2, k1600 = 3 };

// Names of the measures that are read; the others are kept for their place.
enum TileMetric : int {
  OwnTileWidth = 0,
  OwnHandDepth = 1,
  DiscardGap = 5,
  WallLift = 6,
  MeldUpright0 = 7,
  MeldSideways1 = 8,
  KongLift0 = 9,
  MeldUpright1 = 10,
  KongLift1 = 12,
  MeldUpright2 = 13,
  MeldSideways3 = 14,
  KongLift2 = 15,
  MeldUpright3 = 16,
  MeldSideways02 = 17,
  KongLift3 = 18,
  SideTileOverlap = 20,
  LeftTileStep = 21,
  TopTileWidth = 22,
  TopMargin = 23,
  TopWallGap = 24,
  RightTileOverlap = 26,
  RightTileStep = 27,
  kTileMetricCount = 28,
};

using TileMetrics = std::array<int32_t, kTileMetricCount>;

// The class of a view w pixels wide whose table area is areaW x areaH.
ScreenClass ClassifyScreen(int w, int areaW, int areaH);
const TileMetrics& MetricsFor(ScreenClass c);

struct ButtonCentre {
  int x = 0, y = 0;
  bool placed = false;
};

// Centres of pass, hu, kong, peng and chi (kinds 5, 4, 2, 1, 3 -> indices
// 0..4) on the page rectangle; chi has no place when the table forbids it.
// buttonW and buttonH are the pass button's size (43 x 43 when it is missing).
std::array<ButtonCentre, 5> LayoutActionButtons(int left, int top, int right, int bottom, int viewHeight,
                                                int buttonW, int buttonH, int ownHandDepth, bool chiAllowed);

}  // namespace mahjong
