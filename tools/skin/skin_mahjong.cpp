// The table's pictures: the tile sets of every width class (48 frames: the
// 34 kinds, the eight flowers, the joker, four blanks and the back), the
// lying and side sets, the wall's backs, dice, the clock and the seat-board
// plates. Faces are drawn, not lettered from a font alone: circles are
// dots, bamboos sticks; numbers, winds and dragons are the Chinese signs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

constexpr int kBackFrame = 47;  // frame 47 of a tile strip is the back
constexpr double kPi = 3.14159265358979;
constexpr uint32_t kTileFace = 0xFBF6E6, kTileShade = 0xE2D7B8, kTileBack = 0x1F7A4A, kTileBackDark = 0x0F4A2A;
constexpr uint32_t kBlack = 0x1A1A1A, kTileRed = 0xC0282A, kTileGreen = 0x167A3A, kTileBlue = 0x1D4F9A;

constexpr const char* kNumbers[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kHonours[7] = {"东", "南", "西", "北", "中", "发", ""};
constexpr const char* kFlowers[8] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};
constexpr uint32_t kFlowerColours[8] = {0x2E8B3A, 0xC0282A, 0xC77A12, 0x1D4F9A, 0xB0306A, 0x5A7A1A, 0x167A3A, 0xC79A12};

// Dot places of 1..9 in a unit square (circles and dice).
struct Dot {
  double x, y;
};
const std::vector<Dot>& Places(int n) {
  static const std::vector<Dot> kPlaces[10] = {
      {},
      {{0.5, 0.5}},
      {{0.5, 0.25}, {0.5, 0.75}},
      {{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.8}},
      {{0.28, 0.25}, {0.72, 0.25}, {0.28, 0.75}, {0.72, 0.75}},
      {{0.25, 0.2}, {0.75, 0.2}, {0.5, 0.5}, {0.25, 0.8}, {0.75, 0.8}},
      {{0.3, 0.18}, {0.7, 0.18}, {0.3, 0.5}, {0.7, 0.5}, {0.3, 0.82}, {0.7, 0.82}},
      {{0.2, 0.15}, {0.5, 0.25}, {0.8, 0.35}, {0.3, 0.62}, {0.7, 0.62}, {0.3, 0.86}, {0.7, 0.86}},
      {{0.3, 0.12}, {0.7, 0.12}, {0.3, 0.37}, {0.7, 0.37}, {0.3, 0.63}, {0.7, 0.63}, {0.3, 0.88}, {0.7, 0.88}},
      {{0.2, 0.18}, {0.5, 0.18}, {0.8, 0.18}, {0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}, {0.2, 0.82}, {0.5, 0.82}, {0.8, 0.82}},
  };
  return kPlaces[std::clamp(n, 0, 9)];
}

// One bamboo stick from (x0, y0) to (x1, y1): a dark rind, a lighter core
// and a node band at both ends and in the middle, so that even on the
// smallest lying tile it reads as a stick and not as a dot.
void Stick(Frame& f, double x0, double y0, double x1, double y1, double wide, uint32_t c) {
  const double dx = x1 - x0, dy = y1 - y0, len = std::max(1.0, std::hypot(dx, dy));
  const double nx = -dy / len * wide * 0.75, ny = dx / len * wide * 0.75;  // across the stick
  f.Line(x0, y0, x1, y1, wide, Mix(c, kBlack, 0.35));
  f.Line(x0, y0, x1, y1, std::max(1.0, wide * 0.45), Mix(c, 0xFFFFFF, 0.25));
  for (const double t : {0.0, 0.5, 1.0}) {
    const double px = x0 + dx * t, py = y0 + dy * t;
    f.Line(px - nx, py - ny, px + nx, py + ny, std::max(1.0, wide * 0.35), Mix(c, kBlack, 0.45));
  }
}

// The bamboo faces. Sticks stand in the classic figures: one tall sprig for
// 1, a pair one over the other for 2, a triangle for 3, the 8 as an M over a
// W; the sprig's leaves, the middle of 5 and 7 and the middle column of 9
// are red.
struct StickPlace {
  double x, y, tilt;  // centre in the unit square; tilt moves the top end sideways
  bool red;
};
void BambooFace(Frame& f, int n, double x, double y, double w, double h) {
  static const std::vector<StickPlace> kSticks[10] = {
      {},
      {{0.5, 0.5, 0, false}},
      {{0.5, 0.25, 0, false}, {0.5, 0.75, 0, false}},
      {{0.5, 0.25, 0, false}, {0.27, 0.75, 0, false}, {0.73, 0.75, 0, false}},
      {{0.27, 0.25, 0, false}, {0.73, 0.25, 0, false}, {0.27, 0.75, 0, false}, {0.73, 0.75, 0, false}},
      {{0.18, 0.25, 0, false}, {0.82, 0.25, 0, false}, {0.5, 0.5, 0, true}, {0.18, 0.75, 0, false}, {0.82, 0.75, 0, false}},
      {{0.18, 0.25, 0, false}, {0.5, 0.25, 0, false}, {0.82, 0.25, 0, false},
       {0.18, 0.75, 0, false}, {0.5, 0.75, 0, false}, {0.82, 0.75, 0, false}},
      {{0.5, 0.17, 0, true}, {0.18, 0.5, 0, false}, {0.5, 0.5, 0, false}, {0.82, 0.5, 0, false},
       {0.18, 0.83, 0, false}, {0.5, 0.83, 0, false}, {0.82, 0.83, 0, false}},
      {{0.12, 0.25, 0, false}, {0.38, 0.25, 0.1, false}, {0.62, 0.25, -0.1, false}, {0.88, 0.25, 0, false},
       {0.12, 0.75, 0, false}, {0.38, 0.75, -0.1, false}, {0.62, 0.75, 0.1, false}, {0.88, 0.75, 0, false}},
      {{0.18, 0.17, 0, false}, {0.5, 0.17, 0, true}, {0.82, 0.17, 0, false},
       {0.18, 0.5, 0, false}, {0.5, 0.5, 0, true}, {0.82, 0.5, 0, false},
       {0.18, 0.83, 0, false}, {0.5, 0.83, 0, true}, {0.82, 0.83, 0, false}},
  };
  n = std::clamp(n, 1, 9);
  const int rows = n == 1 ? 1 : n >= 7 ? 3 : 2;
  const double fx = x + w * 0.1, fw = w * 0.8, fy = y + h * 0.06, fh = h * 0.88;
  const double half = fh / rows * (rows == 1 ? 0.42 : rows == 2 ? 0.34 : 0.3);  // a clear gap between rows
  const double wide = std::max(2.0, fw * (n == 1 ? 0.24 : n == 8 ? 0.13 : n >= 5 ? 0.15 : 0.18));
  for (const StickPlace& s : kSticks[n]) {
    const double cx = fx + fw * s.x, cy = fy + fh * s.y, lean = fw * s.tilt;
    Stick(f, cx - lean, cy + half, cx + lean, cy - half, wide, s.red ? kTileRed : kTileGreen);
  }
  if (n == 1) {  // two leaves at the top of the sprig
    const double cx = fx + fw * 0.5, top = fy + fh * 0.5 - half;
    f.Triangle(cx, top + wide, cx - fw * 0.42, top - wide * 0.2, cx - fw * 0.1, top + wide * 2.2, kTileRed);
    f.Triangle(cx, top + wide * 1.6, cx + fw * 0.42, top + wide * 0.4, cx + fw * 0.1, top + wide * 2.8, kTileRed);
  }
}

// The face of one kind in the rectangle (x, y, w, h) of an upright tile.
void Face(Frame& f, int frame, double x, double y, double w, double h) {
  const int size = std::max(8, static_cast<int>(std::min(w * 0.8, h * 0.42)));
  const int cx = static_cast<int>(x + w / 2), cy = static_cast<int>(y + h / 2);
  if (frame >= 0 && frame <= 8) {  // characters: the number over 万
    f.Text(cx, static_cast<int>(y + h * 0.28), kNumbers[frame], size, 700, kBlack);
    f.Text(cx, static_cast<int>(y + h * 0.72), "万", size, 700, kTileRed);
  } else if (frame >= 9 && frame <= 17) {  // bamboos: the table's suit 1 (ids 36-71)
    BambooFace(f, frame - 8, x, y, w, h);
  } else if (frame >= 18 && frame <= 26) {  // circles: the table's suit 2 (ids 72-107)
    const int n = frame - 17;
    const double r = std::min(w, h) * (n == 1 ? 0.3 : n <= 4 ? 0.17 : 0.12);
    for (const Dot& d : Places(n)) {
      const double px = x + w * (0.12 + 0.76 * d.x), py = y + h * (0.1 + 0.8 * d.y);
      const uint32_t ring = (n == 1 || (n == 5 && d.x == 0.5)) ? kTileRed : n % 2 ? kTileBlue : kTileGreen;
      f.Disc(px, py, r, ring, ring);
      f.Disc(px, py, r * 0.62, kTileFace, kTileFace);
      f.Disc(px, py, r * 0.3, ring, ring);
    }
  } else if (frame >= 27 && frame <= 32) {  // winds, 中 and 发
    const uint32_t c = frame == 31 ? kTileRed : frame == 32 ? kTileGreen : kBlack;
    f.Text(cx, cy, kHonours[frame - 27], static_cast<int>(std::min(w * 0.9, h * 0.6)), 700, c);
  } else if (frame == 33) {  // the white dragon: a framed blank
    f.RoundFrame(x + w * 0.15, y + h * 0.15, x + w * 0.85, y + h * 0.85, 2, kTileBlue);
    f.RoundFrame(x + w * 0.15 + 2, y + h * 0.15 + 2, x + w * 0.85 - 2, y + h * 0.85 - 2, 1, kTileBlue);
  } else if (frame >= 34 && frame <= 41) {  // flowers
    const uint32_t c = kFlowerColours[frame - 34];
    f.Disc(cx, cy, std::min(w, h) * 0.42, Mix(c, kTileFace, 0.75), Mix(c, kTileFace, 0.55));
    f.Text(cx, cy, kFlowers[frame - 34], static_cast<int>(std::min(w * 0.8, h * 0.55)), 700, c);
  } else if (frame == 42) {  // the joker
    f.Disc(cx, cy, std::min(w, h) * 0.45, 0xE04030, 0xA01818);
    f.Text(cx, cy, "财", static_cast<int>(std::min(w * 0.75, h * 0.5)), 700, kGoldLight);
  }
}

// An upright tile: ivory face over a green back seen at the bottom edge.
void UprightTile(Frame& f, int frame, int depth) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 4, kTileBack, kTileBackDark);
  if (frame == kBackFrame) {
    f.RoundFrame(1, 1, w - 1, h - depth - 1, 3, Mix(kTileBack, 0xFFFFFF, 0.35));
    return;
  }
  f.RoundRect(0, 0, w, h - depth, 4, kTileFace, kTileShade);
  f.RoundFrame(0, 0, w, h - depth, 4, Mix(kTileShade, kBlack, 0.25));
  Face(f, frame, 2, 2, w - 4, h - depth - 4);
}

// The stripes of the large (own hand and thrown) tiles.
void DrawLargeTile(Frame& f, int frame, const PictureSpec&) { UprightTile(f, frame, f.Height() / 8); }

// Lying tiles of a meld or discard seen from position p (the digit of the
// name): 1 and 3 upright, 0 and 2 turned a quarter.
void DrawLyingTile(Frame& f, int frame, const PictureSpec& spec) {
  const int p = spec.label[0] - '0';
  if (p == 1 || p == 3) {
    UprightTile(f, frame, f.Height() / 6);
    return;
  }
  // Draw upright at the turned size, then turn it into place.
  Frame up(f.Height(), f.Width(), f.Renderer());
  UprightTile(up, frame, up.Height() / 6);
  const int W = f.Width(), H = f.Height();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // p 0 turns clockwise, p 2 counter-clockwise: the face looks at the seat.
      const int ux = p == 0 ? y : H - 1 - y;
      const int uy = p == 0 ? W - 1 - x : x;
      f.Pixels()[static_cast<size_t>(y) * W + x] = up.Pixels()[static_cast<size_t>(uy) * up.Width() + ux];
    }
  }
}

// Backs: hidden hands of the other seats and the wall.
void DrawBack(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const bool upright = spec.label[0] == 'u';
  f.RoundRect(0, 0, w, h, 3, kTileFace, kTileShade);
  if (upright) {
    f.RoundRect(0, 0, w, h * 0.78, 3, kTileBack, kTileBackDark);
  } else {
    f.RoundRect(0, 0, w * 0.78, h, 3, kTileBack, kTileBackDark);
  }
  f.RoundFrame(1, 1, w - 1, h - 1, 2, Mix(kTileBack, 0xFFFFFF, 0.3));
}

// A die tumbling in its frames and landing on the value (the label digit).
void DrawDie(Frame& f, int frame, const PictureSpec& spec) {
  const int value = spec.label[0] - '0';
  const int shown = frame + 1 >= 8 ? value : (value + frame) % 6 + 1;
  const double w = f.Width(), h = f.Height(), lift = frame + 1 >= 8 ? 0 : 3 * std::sin(frame * 0.9);
  f.RoundRect(2, 2 + lift, w - 2, h - 2 + lift, 6, 0xFFFFFF, 0xD8D8D8);
  f.RoundFrame(2, 2 + lift, w - 2, h - 2 + lift, 6, kGreyDark);
  for (const Dot& d : Places(shown)) {
    const uint32_t c = shown == 1 || shown == 4 ? kTileRed : kBlack;
    f.Disc(6 + (w - 12) * d.x, 6 + lift + (h - 12) * d.y, (w - 12) * 0.1, c, c);
  }
}

// Banker dice: six small faces.
void DrawSmallDie(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 3, 0xFFFFFF, 0xD8D8D8);
  f.RoundFrame(0, 0, w, h, 3, kGreyDark);
  for (const Dot& d : Places(frame + 1)) f.Disc(3 + (w - 6) * d.x, 3 + (h - 6) * d.y, 1.5, kTileRed, kTileRed);
}

// The clock: digits and the hand pointing at a seat (8 directions).
void DrawClockDigit(Frame& f, int frame, const PictureSpec&) {
  const char text[2] = {static_cast<char>('0' + frame % 10), 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) f.Text(f.Width() / 2 + dx, f.Height() / 2 + dy, text, f.Height() - 4, 700, kInk);
  f.Text(f.Width() / 2, f.Height() / 2, text, f.Height() - 4, 700, kGoldLight);
}

void DrawClockHand(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
  f.Disc(cx, cy, r, Mix(kFeltDark, 0, 0.3), kFeltDark);
  f.Disc(cx, cy, r - 3, kFelt, kFeltDark);
  // Direction 2p points at position p: 0 left, 2 top, 4 right, 6 bottom.
  const double angle = kPi - frame * kPi / 4;
  const double tx = cx + std::cos(angle) * r * 0.95, ty = cy - std::sin(angle) * r * 0.95;
  const double bx = cx + std::cos(angle) * r * 0.45, by = cy - std::sin(angle) * r * 0.45;
  const double nx = std::sin(angle) * r * 0.22, ny = std::cos(angle) * r * 0.22;
  f.Triangle(tx, ty, bx + nx, by + ny, bx - nx, by - ny, kGoldLight);
}

void DrawFlag(Frame& f, int, const PictureSpec& spec) {
  f.RoundRect(0, 0, f.Width(), f.Height(), 4, kTileRed, Mix(kTileRed, 0, 0.3));
  f.Text(f.Width() / 2, f.Height() / 2, spec.label, f.Height() - 6, 700, kGoldLight);
}

void DrawAnimation(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height(), t = 0.6 + 0.4 * std::sin(frame * kPi / 4);
  f.RoundRect(0, 0, w, h, 6, Mix(kGold, kFeltDark, 1 - t), Mix(kGoldDark, kFeltDark, 1 - t));
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), spec.label, static_cast<int>(h * 0.5), 700, kIvory, kInk);
}

void DrawDigitStrip(Frame& f, int frame, const PictureSpec& spec) {
  const char text[2] = {static_cast<char>('0' + frame % 10), 0};
  f.Text(f.Width() / 2, f.Height() / 2, text, f.Height() - 2, 700, std::strcmp(spec.label, "red") ? kGoldLight : kTileRed, kInk);
}

void DrawShadow(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
      f.Blend(x, y, 0x000000, std::max(0.0, 0.45 * (1 - dx * dx - dy * dy)));
    }
}

void DrawThrowBack(Frame& f, int, const PictureSpec&) {
  f.RoundRect(0, 0, f.Width(), f.Height(), 8, kGoldLight, kGoldDark);
  f.RoundRect(3, 3, f.Width() - 3, f.Height() - 3, 6, Mix(kFeltLight, 0xFFFFFF, 0.3), kFelt);
}

void DrawInfoPanel(Frame& f, int, const PictureSpec&) {
  f.RoundRect(0, 0, f.Width(), f.Height(), 6, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, f.Width() - 2, f.Height() - 2, 5, Mix(kFeltDark, 0, 0.2), kFeltDark);
}

void DrawCaption(Frame& f, int, const PictureSpec& spec) {
  f.Text(f.Width() / 2, f.Height() / 2, spec.label, f.Height() - 4, 700, kGoldLight, kInk);
}

}  // namespace

// The seat board's plate: 0 plain, 1 marked, 2 under the pointer. The left
// end carries the banker's dice, then the player's picture; the name sits in
// the middle and the flower flag at the right.
void DrawSeatPlate(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  const uint32_t top = frame == 1 ? Mix(kRed, kFeltDark, 0.35) : frame == 2 ? Mix(kFeltLight, kFeltDark, 0.35) : Mix(kFeltDark, 0, 0.1);
  const uint32_t bottom = frame == 1 ? Mix(kRed, 0, 0.45) : frame == 2 ? kFelt : Mix(kFeltDark, 0, 0.45);
  f.RoundRect(0, 0, w, h, h / 2, frame == 2 ? kGoldLight : kGold, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, h / 2 - 2, top, bottom);
  // The picture's frame (32 x 32 at x 50, 33 above the bottom edge).
  f.RoundRect(48, h - 35, 84, h - 1, 4, Mix(bottom, 0, 0.5), Mix(bottom, 0, 0.7));
  f.RoundFrame(48, h - 35, 84, h - 1, 4, Mix(kGold, bottom, 0.4));
  f.Line(h / 2, h - 3.5, w - h / 2, h - 3.5, 1, Mix(kGold, bottom, 0.6));
}

namespace {

const PictureSpec kMahjong[] = {
    // The own hand and the thrown tile, by width class.
    {"800_largecard", 50, 72, 48, DrawLargeTile, nullptr},
    {"1024_largecard", 54, 78, 48, DrawLargeTile, nullptr},
    {"1366_largecard", 58, 86, 48, DrawLargeTile, nullptr},
    {"1600_largecard", 64, 94, 48, DrawLargeTile, nullptr},
    // Lying tiles (melds, discards, the wall's faces) seen from each position.
    {"800_middle0", 36, 28, 48, DrawLyingTile, "0"},
    {"800_middle1", 26, 36, 48, DrawLyingTile, "1"},
    {"800_middle2", 36, 28, 48, DrawLyingTile, "2"},
    {"800_middle3", 26, 36, 48, DrawLyingTile, "3"},
    {"1366_middle0", 44, 35, 48, DrawLyingTile, "0"},
    {"1366_middle1", 32, 44, 48, DrawLyingTile, "1"},
    {"1366_middle2", 44, 35, 48, DrawLyingTile, "2"},
    {"1366_middle3", 32, 44, 48, DrawLyingTile, "3"},
    {"1600_middle0", 50, 41, 48, DrawLyingTile, "0"},
    {"1600_middle1", 36, 50, 48, DrawLyingTile, "1"},
    {"1600_middle2", 50, 41, 48, DrawLyingTile, "2"},
    {"1600_middle3", 36, 50, 48, DrawLyingTile, "3"},
    // The other seats' hidden hands.
    {"800_side0", 25, 42, 1, DrawBack, "s"},
    {"800_side1", 26, 38, 1, DrawBack, "u"},
    {"800_side2", 25, 42, 1, DrawBack, "s"},
    {"1024_side0", 28, 52, 1, DrawBack, "s"},
    {"1024_side1", 32, 46, 1, DrawBack, "u"},
    {"1024_side2", 28, 52, 1, DrawBack, "s"},
    {"1366_side0", 31, 60, 1, DrawBack, "s"},
    {"1366_side1", 36, 52, 1, DrawBack, "u"},
    {"1366_side2", 31, 60, 1, DrawBack, "s"},
    {"1600_side0", 34, 70, 1, DrawBack, "s"},
    {"1600_side1", 42, 60, 1, DrawBack, "u"},
    {"1600_side2", 34, 70, 1, DrawBack, "s"},
    // The wall and face-down melds.
    {"1366_deal02", 30, 24, 1, DrawBack, "s"},
    {"1366_deal13", 24, 32, 1, DrawBack, "u"},
    {"1366_back02", 44, 35, 1, DrawBack, "s"},
    {"1366_back13", 32, 44, 1, DrawBack, "u"},
    {"1600_back02", 50, 41, 1, DrawBack, "s"},
    {"1600_back13", 36, 50, 1, DrawBack, "u"},
    {"shadow", 58, 20, 1, DrawShadow, nullptr},
    {"throw_cardbk", 86, 114, 1, DrawThrowBack, nullptr},
    // Dice: "dice%d_00" for the first die of a pair, "dice%d_01" the second.
    {"dice1_00", 40, 40, 8, DrawDie, "1"}, {"dice1_01", 40, 40, 8, DrawDie, "1"},
    {"dice2_00", 40, 40, 8, DrawDie, "2"}, {"dice2_01", 40, 40, 8, DrawDie, "2"},
    {"dice3_00", 40, 40, 8, DrawDie, "3"}, {"dice3_01", 40, 40, 8, DrawDie, "3"},
    {"dice4_00", 40, 40, 8, DrawDie, "4"}, {"dice4_01", 40, 40, 8, DrawDie, "4"},
    {"dice5_00", 40, 40, 8, DrawDie, "5"}, {"dice5_01", 40, 40, 8, DrawDie, "5"},
    {"dice6_00", 40, 40, 8, DrawDie, "6"}, {"dice6_01", 40, 40, 8, DrawDie, "6"},
    {"banker_dice", 14, 14, 6, DrawSmallDie, nullptr},
    // The clock.
    {"digit_Clock_big", 20, 28, 10, DrawClockDigit, nullptr},
    {"clock_hand_big", 72, 72, 8, DrawClockHand, nullptr},
    // Seat boards.
    {"flag_hua", 22, 22, 1, DrawFlag, "花"},
    {"digit_flower", 10, 14, 10, DrawDigitStrip, "gold"},
    {"animation_Ready", 64, 28, 8, DrawAnimation, "准备"},
    {"animation_AutoPlay", 64, 28, 8, DrawAnimation, "托管"},
    {"animation_Offline", 64, 28, 8, DrawAnimation, "断线"},
    // The info panel.
    {"gameinfo_bk_big", 150, 80, 1, DrawInfoPanel, nullptr},
    {"gameinfo_bk_small", 120, 52, 1, DrawInfoPanel, nullptr},
    {"info_deposite_big", 60, 20, 1, DrawCaption, "底注"},
    {"info_deposite_small", 50, 16, 1, DrawCaption, "底注"},
    {"info_joker_big", 60, 20, 1, DrawCaption, "财神"},
    {"info_joker_small", 50, 16, 1, DrawCaption, "财神"},
    {"digit_basesdeposit_big", 14, 20, 10, DrawDigitStrip, "gold"},
    {"digit_basesdeposit_small", 10, 14, 10, DrawDigitStrip, "gold"},
    {"deposit_liang_big", 20, 20, 1, DrawCaption, "两"},
    {"deposit_liang_small", 14, 14, 1, DrawCaption, "两"},
};

}  // namespace

std::span<const PictureSpec> MahjongPictures() { return kMahjong; }

}  // namespace skin
