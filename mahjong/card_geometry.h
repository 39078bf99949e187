// Where a tile shows and with which picture: the image, frame and place of
// one tile object from its fields, the view's size, the table area and the
// tile metrics of the view's screen class. Kept apart from the engine
// object so the table's layout is checked without a display.
#pragma once

#include <array>
#include <string>

// The fields of a tile object that decide its look and place.
struct CardFields {
  int CardTileId = 200;
  int FaceUp = 0;
  int ImageFacing = 0;
  int InHand = 0;
  int Selected = 0;
  int Shown = 0;
  int Disabled = 0;
  int MeldLayout = 0;
  int MeldKind = 0;
  int Position = -1;
  int JokerMark = 0;
  int SlotIndex = -1;
  int GroupIndex = 0;
  int Hovered = 0;
  int Depth = 2400;
  int State = 0;
};

enum CardState { kCardNone = 0, kCardWall = 1, kCardHand = 2, kCardDiscard = 5, kCardThrown = 6, kCardOpened = 7 };

inline constexpr int kNoTile = 200;
inline constexpr int kBackFrame = 47;
inline constexpr int kLargeJokerFrame = 42;
inline constexpr int kFullHandSize = 14;

// The named rows of the view's 28 tile metrics.
enum TileMetric {
  OwnTileWidth = 0, OwnHandDepth = 1, DiscardGap = 5, WallLift = 6, MeldUpright0 = 7, MeldSideways1 = 8,
  KongLift0 = 9, MeldUpright1 = 10, KongLift1 = 12, MeldUpright2 = 13, MeldSideways3 = 14, KongLift2 = 15,
  MeldUpright3 = 16, MeldSideways02 = 17, KongLift3 = 18, SideTileOverlap = 20, LeftTileStep = 21,
  TopTileWidth = 22, TopMargin = 23, TopWallGap = 24, RightTileOverlap = 26, RightTileStep = 27,
};
using TileMetrics = std::array<int, 28>;

// Screen classes of the metrics: small, 1024-1365, 1366-1599, 1600 and more.
enum ScreenClass { kScreenSmall, kScreen1024, kScreen1366, kScreen1600 };
ScreenClass ScreenClassOf(int viewWidth, int areaWidth, int areaHeight);
const TileMetrics& MetricsOf(ScreenClass c);

struct TableGeometry {
  int viewWidth = 1024, viewHeight = 768;
  int left = 0, top = 0, right = 1024, bottom = 768;  // the table area
  bool sideBarUnfolded = false;
  TileMetrics metrics{};
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int V(TileMetric m) const { return metrics[static_cast<size_t>(m)]; }
  // The metrics of the class the view and table area fall in.
  static TableGeometry For(int viewWidth, int viewHeight, int left, int top, int right, int bottom);
};

// The margins a refresh derives from the view height.
struct CardMargins {
  int SideMargin = 15, ScreenMargin = 0, SideWallGap = 3, TopInset = 3, BottomInset = 50;
};
CardMargins MarginsFor(int viewHeight);

// The picture a tile shows: a strip name and a frame; an empty name keeps
// the previous picture.
struct CardImage {
  std::string name;
  int frame = 0;
};
int GetImageFrame(int tileId);
CardImage ChooseCardImage(const CardFields& card, const TableGeometry& g);
// The large strip of the view's width class ("800_largecard" ... "1600_largecard").
std::string LargeCardStrip(const TableGeometry& g);
// The factor the body is drawn at beside an unfolded side bar.
double CardScale(const TableGeometry& g);

struct CardPoint {
  int x = 0, y = 0;
};
// The places of states 1, 2, 5, 6 and 7; hand and discard places also set
// card.Depth. w, h are the body's size after scaling.
CardPoint CalcWallPos(const CardFields& card, const TableGeometry& g, int w, int h);
CardPoint CalcHandPos(CardFields& card, const TableGeometry& g, int w, int h);
CardPoint CalcDiscardPos(CardFields& card, const TableGeometry& g, int w, int h);
CardPoint CalcThrownPos(int position, const TableGeometry& g, int w, int h);
CardPoint CalcOpenTilePos(CardFields& card, const TableGeometry& g, int w, int h);
int CalcMeldRowStart(int position, const TableGeometry& g);
