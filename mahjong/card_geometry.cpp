/*
 * Turns a tile's state, position, slot and group into a picture strip with a frame and into a
 * centre point on the table. TableGeometry::For fixes the area and the metrics of its screen
 * class, and the calculations take their sizes from there. Position 3 is the bottom edge, 1 the
 * top, 0 the left and 2 the right. The hand, meld, discard and open-tile calculations also write
 * the tile's Depth. GroupIndex is a group's number for melds but a tile count for the wall, hand
 * and open rows.
 */
#include "mahjong/card_geometry.h"

#include "rules/tile.h"

namespace {

// The tile metrics by screen class (small, 1024, 1366, 1600); rows the tile
// object does not read stay 0 until the table view's panels need them.
constexpr int kMetricRows[][5] = {
    // row, small, 1024, 1366, 1600
    {OwnTileWidth, 50, 54, 58, 64},    {OwnHandDepth, 72, 78, 86, 94},   {DiscardGap, 28, 28, 28, 34},
    {WallLift, 10, 10, 10, 12},        {MeldUpright0, 20, 25, 25, 29},   {MeldSideways1, 36, 44, 44, 50},
    {KongLift0, 10, 11, 11, 13},       {MeldUpright1, 26, 32, 32, 36},   {KongLift1, 10, 11, 11, 13},
    {MeldUpright2, 20, 25, 25, 29},    {MeldSideways3, 36, 44, 44, 50},  {KongLift2, 10, 11, 11, 13},
    {MeldUpright3, 26, 32, 32, 36},    {MeldSideways02, 28, 35, 35, 41}, {KongLift3, 10, 11, 11, 13},
    {SideTileOverlap, 27, 34, 39, 46}, {LeftTileStep, 15, 18, 21, 24},   {TopTileWidth, 26, 32, 36, 42},
    {TopMargin, 29, 36, 43, 49},       {TopWallGap, 9, 10, 11, 13},      {RightTileOverlap, 27, 34, 39, 46},
    {RightTileStep, 15, 18, 21, 24},
};

// Turns one row per metric into one array per screen class. A row's first cell is the metric's
// index, hence c + 1: OwnTileWidth for the second class is row[2], 54.
std::array<TileMetrics, 4> BuildMetrics() {
  std::array<TileMetrics, 4> all{};
  for (const auto& row : kMetricRows) {
    for (size_t c = 0; c < 4; ++c) all[c][static_cast<size_t>(row[0])] = row[c + 1];
  }
  return all;
}

bool ValidTile(int id) { return id >= 0 && id < 144; }
// Wraps any position into 0 to 3, negative ones too: 5 gives 1 and -1 gives 3.
std::string Digit(int d) { return std::string(1, static_cast<char>('0' + ((d % 4) + 4) % 4)); }

// The prefix of the 800/1024/1366/1600 strips by the view width alone.
const char* WidthClass(int w) { return w < 1024 ? "800" : w < 1366 ? "1024" : w < 1600 ? "1366" : "1600"; }

}  // namespace

ScreenClass ScreenClassOf(int viewWidth, int areaWidth, int areaHeight) {
  // One short side is enough: a view 1366 px wide whose area is 600 px high still gets the small
  // metrics.
  if (viewWidth < 1024 || areaWidth < 800 || areaHeight < 601) return kScreenSmall;
  if (viewWidth <= 1365) return kScreen1024;
  if (viewWidth < 1600) return kScreen1366;
  return kScreen1600;
}

const TileMetrics& MetricsOf(ScreenClass c) {
  static const std::array<TileMetrics, 4> all = BuildMetrics();
  return all[static_cast<size_t>(c)];
}

TableGeometry TableGeometry::For(int viewWidth, int viewHeight, int left, int top, int right, int bottom) {
  TableGeometry g;
  g.viewWidth = viewWidth, g.viewHeight = viewHeight;
  g.left = left, g.top = top, g.right = right, g.bottom = bottom;
  // The class depends on the view's width and on both sides of the area. sideBarUnfolded is not
  // set here, so CardScale sees its initial value until a caller changes it.
  g.metrics = MetricsOf(ScreenClassOf(viewWidth, right - left, bottom - top));
  return g;
}

// Takes the view's height, not the area's. Fields not assigned here keep their CardMargins
// defaults. A height of 768 gives a ScreenMargin of 7, and 767 gives 5.
CardMargins MarginsFor(int h) {
  CardMargins m;
  if (h <= 600) {
    m.ScreenMargin = 0, m.BottomInset = 50;
  } else {
    m.ScreenMargin = h < 768 ? 5 : h < 900 ? 7 : 9;
    m.BottomInset = 65;
  }
  return m;
}

// The suits follow one another in the strip: rank 1 of suits 0 to 4 lands on frames 0, 9, 18, 27
// and 34. An unknown suit also gives 0, which is a real tile's frame, so ChooseCardImage uses the
// result only for valid ids.
int GetImageFrame(int tileId) {
  const int rank = GetTileRank(tileId);
  switch (GetTileSuit(tileId)) {
    case 0: return rank - 1;
    case 1: return rank + 8;
    case 2: return rank + 17;
    case 3: return rank + 26;
    case 4: return rank + 33;
    default: return 0;
  }
}

std::string LargeCardStrip(const TableGeometry& g) {
  if (g.viewWidth < 1024 || g.Width() < 800) return "800_largecard";
  return std::string(WidthClass(g.viewWidth)) + "_largecard";
}

CardImage ChooseCardImage(const CardFields& c, const TableGeometry& g) {
  const int W = g.viewWidth;
  const bool small = W < 1024 || g.Width() < 800 || g.Height() <= 600;
  const bool valid = ValidTile(c.CardTileId);
  const int F = GetImageFrame(c.CardTileId);
  const int p = c.Position;
  const bool sideways = p == 0 || p == 2;
  const std::string cls = small ? "800" : WidthClass(W);
  // The middle and back sets exist at 800, 1366 and 1600 only.
  const std::string mid = small ? "800" : W < 1600 ? "1366" : "1600";
  switch (c.State) {
    case kCardWall:
      if (c.FaceUp && valid) return {(W < 1600 ? "800_middle" : "1366_middle") + Digit(p), F};
      if (W < 1600) return {sideways ? "1366_deal02" : "1366_deal13", 0};
      return {sideways ? "1366_back02" : "1366_back13", 0};
    case kCardHand:
      if (c.MeldKind) {
        if (c.ImageFacing == p && c.FaceUp && valid) return {};  // keeps its picture
        // The strip's digit is the position opposite the facing: ImageFacing 1 in a large enough
        // area of a 1024 px view gives "1366_middle3".
        if (c.FaceUp && valid) return {mid + "_middle" + Digit(c.ImageFacing + 2), F};
        if (small) return {sideways ? "1366_deal02" : "1366_deal13", 0};
        return {mid + (sideways ? "_back02" : "_back13"), 0};
      }
      if (p == 3) return {cls + "_largecard", c.FaceUp && valid ? F : kBackFrame};
      if (p >= 0 && p <= 2) return {cls + "_side" + Digit(p), 0};
      return {};
    case kCardThrown: return {cls + "_largecard", valid ? F : kBackFrame};
    case kCardDiscard:
    case kCardOpened:
      if (!valid) return {};
      return {mid + "_middle" + Digit(p), F};
    default: return {};
  }
}

double CardScale(const TableGeometry& g) {
  if (!g.sideBarUnfolded || g.viewWidth >= 1024) return 1.0;
  return g.viewWidth <= 800 ? 0.75 : 0.83;
}

// Gives an x for positions 1 and 3 and a y for 0 and 2, from which MeldPos lays its groups. At the
// bottom a row of 14 tiles with a 12 px gap is centred: 1024 px and 54 px tiles give (1024 - 756 -
// 12) / 2 = 128, the same left edge as in CalcHandPos.
int CalcMeldRowStart(int p, const TableGeometry& g) {
  const int L = g.left, T = g.top, TW = g.Width(), TH = g.Height();
  switch (p) {
    case 0:
      return (14 * g.V(LeftTileStep) + g.V(SideTileOverlap) + 12) / 2 + TH / 2 + T - 2 * g.V(LeftTileStep) -
             8 * g.V(MeldUpright0) - 4 * g.V(MeldSideways02) - g.V(SideTileOverlap) - 62;
    case 1:
      return L + TW / 2 + 2 * (g.V(TopTileWidth) + 4 * g.V(MeldUpright1) + 2 * g.V(MeldSideways1)) -
             (14 * g.V(TopTileWidth) + 10) / 2 + 50;
    case 2:
      return TH / 2 + T + g.V(RightTileOverlap) + 4 * (g.V(MeldSideways02) + 2 * g.V(MeldUpright2) + g.V(RightTileStep)) -
             (14 * g.V(RightTileStep) + g.V(RightTileOverlap) + 12) / 2 - 8;
    default: return L + (TW - 14 * g.V(OwnTileWidth) - 12) / 2;
  }
}

CardPoint CalcWallPos(const CardFields& c, const TableGeometry& g, int w, int h) {
  const CardMargins m = MarginsFor(g.viewHeight);
  const int L = g.left, T = g.top, R = g.right, B = g.bottom, TW = g.Width(), TH = g.Height();
  const int i = c.SlotIndex, n = c.GroupIndex;
  // Two slots share a stack: the even one is the upper tile, the odd one is drawn WallLift px
  // further down. Slots 4 and 5 both give k = 2.
  const bool lower = (i % 2) != 0;
  const int k = lower ? (i - 1) / 2 : i / 2;
  const int lift = lower ? g.V(WallLift) : 0;
  const int s = h - g.V(WallLift);
  switch (c.Position) {
    case 3:
      // n tiles make n / 2 stacks, so half the wall's width is w * n / 4. With L = 0, TW = 1024, w
      // = 30 and n = 36, stack 0 is centred at 512 + 270 - 15 = 767 and stack 17 at 257.
      return {static_cast<int>(L + TW / 2.0 + w * n / 4.0 - w / 2.0) - w * k,
              B - h / 2 - 35 - m.ScreenMargin - g.V(OwnHandDepth) - m.BottomInset + lift};
    case 1:
      return {static_cast<int>(L + (TW - w * n / 2.0 + w) / 2.0) + w * k,
              T + 35 + m.ScreenMargin + m.TopInset + g.V(TopMargin) + g.V(TopWallGap) + h / 2 + lift};
    case 2:
      return {R - m.SideWallGap - m.SideMargin - g.V(MeldSideways3) - 35 - w / 2,
              s / 2 - (n * s) / 4 + TH / 2 + k * s - 35 + lift};
    case 0:
      return {L + m.SideWallGap + m.SideMargin + g.V(MeldSideways1) + 35 + w / 2,
              (n * s) / 4 + TH / 2 - s / 2 - k * s - 35 + lift};
    default: return {};
  }
}

namespace {

// U is an upright tile's extent along the row, S a sideways tile's, and K how far a fourth tile is
// raised.
struct MeldExtents {
  int U, S, K;
};
MeldExtents ExtentsOf(int p, const TableGeometry& g) {
  switch (p) {
    case 0: return {g.V(MeldUpright0), g.V(MeldSideways02), g.V(KongLift0)};
    case 1: return {g.V(MeldUpright1), g.V(MeldSideways1), g.V(KongLift1)};
    case 2: return {g.V(MeldUpright2), g.V(MeldSideways02), g.V(KongLift2)};
    default: return {g.V(MeldUpright3), g.V(MeldSideways3), g.V(KongLift3)};
  }
}

CardPoint MeldPos(CardFields& c, const TableGeometry& g, int w, int h) {
  const CardMargins m = MarginsFor(g.viewHeight);
  const int L = g.left, T = g.top, R = g.right, B = g.bottom;
  const int p = c.Position, i = c.SlotIndex, n = c.GroupIndex;
  const MeldExtents e = ExtentsOf(p, g);
  // A group is as long as one sideways and two upright tiles even with a fourth, because that one
  // lies over the middle tile. U = 32 and S = 44 put groups 108 px apart.
  const int step = e.S + 2 * e.U;
  int o;
  // With MeldLayout set the sideways tile is slot 2, at the end: U = 32 gives offsets 0, 32, 64
  // and 32. Otherwise it is slot 0, and with S = 44 they are 0, 44, 76 and 44.
  if (c.MeldLayout) {
    o = i < 3 ? i * e.U : e.U;
  } else {
    o = i == 0 ? 0 : i == 1 ? e.S : i == 2 ? e.S + e.U : e.S;
  }
  const int C = CalcMeldRowStart(p, g);
  const int kong = i == 3 ? e.K : 0;
  (void)L, (void)T;
  switch (p) {
    case 3:
      c.Depth = i == 3 ? 2800 : 2800 - i;
      return {C + n * step + o + w / 2, B - m.ScreenMargin - 35 - h / 2 - kong};
    case 1:
      c.Depth = 2400 + i;
      // Positions 1 and 2 lay their groups towards smaller coordinates, 3 and 0 towards larger
      // ones, so each seat's melds start at its own left.
      return {C - n * step - o - w / 2, T + m.ScreenMargin + 35 + h / 2 - kong};
    case 2:
      c.Depth = i == 3 ? 2400 : 2400 - 3 * n - i;
      return {R - m.SideMargin - 35 - w / 2, C - n * step - o - h / 2 - 35 - kong};
    case 0:
      c.Depth = 2400 + 3 * n + i;
      return {g.left + m.SideMargin + 35 + w / 2, C + n * step + o + h / 2 - kong};
    default: return {};
  }
}

}  // namespace

CardPoint CalcHandPos(CardFields& c, const TableGeometry& g, int w, int h) {
  if (c.MeldKind) return MeldPos(c, g, w, h);
  const CardMargins m = MarginsFor(g.viewHeight);
  const int L = g.left, T = g.top, R = g.right, B = g.bottom, TW = g.Width(), TH = g.Height();
  const int i = c.SlotIndex, n = c.GroupIndex;
  const int s = h - g.V(SideTileOverlap);
  switch (c.Position) {
    case 3: {
      c.Depth = 2800 - i;
      // Slot 0 is the rightmost tile, set off by 12 px. With L = 0, TW = 1024, w = 54 and n = 14
      // it is centred at 869, slot 1 at 803 and slot 13 at 155.
      const int x = L + TW / 2 + (w * n + 12) / 2 - w * i - w / 2 - (i > 0 ? 12 : 0);
      // A selected tile is raised even when disabled; hovering raises only an enabled one.
      const bool raised = c.Selected || (c.Hovered && !c.Disabled);
      return {x, B - m.ScreenMargin - 35 - h / 2 - (raised ? 10 : 0)};
    }
    case 1:
      c.Depth = 2400 + i;
      return {L + TW / 2 - (w * n + 10) / 2 + w * i + w / 2 + (i > 0 ? 10 : 0), T + m.ScreenMargin + 35 + h / 2};
    case 2:
      c.Depth = 2400 + i;
      // 23 against 35 makes the 12 px gap after slot 0. With h = 52 and an overlap of 34 the tiles
      // step 18 px, but slots 0 and 1 lie 30 px apart.
      return {R - m.SideMargin - 35 - w / 2,
              TH / 2 + T - (s * n + g.V(SideTileOverlap) + 12) / 2 + h / 2 + s * i - (i > 0 ? 23 : 35)};
    case 0:
      c.Depth = 2400 - i;
      return {L + m.SideMargin + 35 + w / 2,
              T + (s * n + g.V(SideTileOverlap) + 12) / 2 + TH / 2 - h / 2 - s * i - (i > 0 ? 47 : 35)};
    default: return {};
  }
}

CardPoint CalcDiscardPos(CardFields& c, const TableGeometry& g, int w, int h) {
  const CardMargins m = MarginsFor(g.viewHeight);
  const int L = g.left, T = g.top, R = g.right, B = g.bottom, TW = g.Width(), TH = g.Height();
  const int i = c.SlotIndex;
  const int D = g.V(DiscardGap) + g.V(WallLift) + 3;
  const int s = h - g.V(KongLift3);
  const int K = g.V(KongLift3);
  switch (c.Position) {
    case 3: {
      const int Y0 = B - (m.BottomInset + m.ScreenMargin + g.V(OwnHandDepth) + D + 35);
      // The comma operator sets Depth before the point is returned. Rows of 12, 10 and 9 are each
      // centred: with L = 0, TW = 1024 and w = 30, slots 0, 12 and 22 sit at x = 347, 377 and 392.
      // The third row lies over the first two and also takes any later slot.
      if (i < 12) return c.Depth = 200, CardPoint{L + (TW - 12 * w) / 2 + w * i + w / 2, Y0 - h / 2};
      if (i < 22) return c.Depth = 100, CardPoint{L + (TW - 10 * w) / 2 + w * (i - 12) + w / 2, Y0 - h / 2 - h + K};
      return c.Depth = 300, CardPoint{L + (TW - 9 * w) / 2 + w * (i - 22) + w / 2, Y0 - h};
    }
    case 1: {
      const int Y0 = T + 35 + m.ScreenMargin + m.TopInset + g.V(TopMargin) + g.V(TopWallGap) + g.V(WallLift) + D;
      // The first two depths are swapped against position 3, so at both edges the row lower on the
      // screen has 200.
      if (i < 12) return c.Depth = 100, CardPoint{L + TW / 2 + 6 * w - w * i - w / 2, Y0 + h / 2};
      if (i < 22) return c.Depth = 200, CardPoint{L + TW / 2 + 5 * w - w * (i - 12) - w / 2, Y0 + h + h / 2 - K};
      return c.Depth = 300, CardPoint{static_cast<int>(L + TW / 2 + 4.5 * w) - w * (i - 22) - w / 2, Y0 + h};
    }
    case 2: {
      const int X0 = R - m.SideWallGap - m.SideMargin - g.V(MeldSideways3) - D - 35;
      const int M = T + TH / 2;
      // The side columns are centred for 10, 8 and 7 tiles. Slots run up the screen here and depth
      // falls with them: 100 to 91, 200 to 193, then from 282 down.
      if (i < 10) return c.Depth = 100 - i, CardPoint{X0 - w / 2, M + (10 * s - K) / 2 - s * i - h / 2 - 35};
      if (i < 18) return c.Depth = 210 - i, CardPoint{X0 - w / 2 - w, M + (8 * s - K) / 2 - s * (i - 10) - h / 2 - 35};
      return c.Depth = 300 - i, CardPoint{X0 - w, M + (7 * s - K) / 2 - s * (i - 18) - K - h / 2 - 35};
    }
    case 0: {
      const int X0 = L + 35 + m.SideMargin + m.SideWallGap + D + g.V(MeldSideways1);
      // Slots run down the screen here, so depth rises instead: 100 to 109, 200 to 207, then from
      // 300 up.
      if (i < 10) return c.Depth = 100 + i, CardPoint{X0 + w / 2, T + (TH - 10 * s - K + h) / 2 + s * i - 35};
      if (i < 18) return c.Depth = 190 + i, CardPoint{X0 + w + w / 2, T + (TH - 8 * s - K + h) / 2 + s * (i - 10) - 35};
      return c.Depth = 282 + i, CardPoint{X0 + w, T + (TH - 7 * s - K + h) / 2 + s * (i - 18) - 35};
    }
    default: return {};
  }
}

CardPoint CalcThrownPos(int p, const TableGeometry& g, int w, int h) {
  const int L = g.left, T = g.top, R = g.right, B = g.bottom, TW = g.Width(), TH = g.Height();
  switch (p) {
    // Multiplying before dividing keeps the extra third: w = 54 gives 72, while 4 / 3 in integers
    // would leave 54.
    case 0: return {L + g.V(LeftTileStep) + 35 + w * 4 / 3, T + TH / 2 - 35};
    case 1: return {L + TW / 2, T + g.V(TopMargin) + 35 + h * 2 / 3};
    case 2: return {R - g.V(RightTileStep) - 35 - w * 4 / 3, T + TH / 2 - 35};
    case 3: return {L + TW / 2, B - g.V(OwnHandDepth) - 35 - h};
    default: return {};
  }
}

CardPoint CalcOpenTilePos(CardFields& c, const TableGeometry& g, int w, int h) {
  const int L = g.left, T = g.top, R = g.right, B = g.bottom, TW = g.Width(), TH = g.Height();
  const int i = c.SlotIndex, n = c.GroupIndex;
  switch (c.Position) {
    case 0: {
      c.Depth = 2400 - i;
      const int s = h - g.V(KongLift0);
      return {L + 45 + w / 2, B - (TH - s * n - g.V(KongLift0) - 8) / 2 - s * i - h / 2 - (i > 0 ? 8 : 0)};
    }
    case 1:
      c.Depth = 2400 + i;
      // Slot 0 is set off by 8 px. With L = 0, TW = 1024, w = 32 and n = 14 it is centred at 300
      // and slot 1 at 340; position 3 mirrors this from the right, at 724 and 684.
      return {L + (TW - (w * n + 8)) / 2 + w * i + w / 2 + (i > 0 ? 8 : 0), T + 45 + h / 2};
    case 2: {
      c.Depth = 2400 + i;
      const int s = h - g.V(KongLift2);
      return {R - 45 - w / 2, T + (TH - (g.V(KongLift2) + s * n + 8)) / 2 + s * i + h / 2 + (i > 0 ? 8 : 0)};
    }
    case 3:
      c.Depth = 2800 - i;
      return {R - (TW - (w * n + 8)) / 2 - w * i - w / 2 - (i > 0 ? 8 : 0), B - 45 - h / 2};
    default: return {};
  }
}
