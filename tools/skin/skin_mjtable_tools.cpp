// Also skins/mjtable.obr: the table's tool panels. The skill panel is a
// dark plate in the bottom-left corner carrying the auto-play, volume and
// sort buttons and the arrow that folds it away; the volume panel a small
// upright plate with the two volume captions, over which the sliders and
// the two speaker switches sit. The sort's glow and its spark are drawn
// here too, and the win's seal and the waiting hint. Buttons are four-frame strips: normal, hover, pressed, disabled.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

constexpr uint32_t kKeyPixel = 0xFFFF00FF;

void KeyFill(Frame& f) {
  uint32_t* px = f.Pixels();
  std::fill(px, px + f.Width() * f.Height(), kKeyPixel);
}

// A plate on the key colour: a gold rim round dark felt. The rim's outer
// edge is square: an anti-aliased edge would blend into the key colour and
// leave a pink fringe on the table.
void DrawToolPlate(Frame& f, int, const PictureSpec& spec) {
  KeyFill(f);
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, 6, Mix(kFeltDark, 0, 0.25), Mix(kFeltDark, 0, 0.55));
  // The volume plate names its two columns at the top.
  if (spec.label && std::strcmp(spec.label, "volume") == 0) {
    f.Text(static_cast<int>(w * 0.3), 14, "音乐", 12, 700, kGoldLight, 0);
    f.Text(static_cast<int>(w * 0.7), 14, "音效", 12, 700, kGoldLight, 0);
  }
}

// The fold arrow: "l" points left (fold away), "r" right (bring back).
void DrawFoldArrow(Frame& f, int frame, const PictureSpec& spec) {
  const int s = frame < 0 || frame > 3 ? 0 : frame;
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  DrawGoldKey(f, s, 5);
  const double cx = w / 2 + d, cy = h / 2 + d, a = w * 0.26;
  const uint32_t ink = s == kDisabled ? kGreyDark : kInk;
  if (spec.label[0] == 'l') f.Triangle(cx - a, cy, cx + a * 0.7, cy - a * 1.3, cx + a * 0.7, cy + a * 1.3, ink);
  else f.Triangle(cx + a, cy, cx - a * 0.7, cy + a * 1.3, cx - a * 0.7, cy - a * 1.3, ink);
}

// The speaker switch: a speaker with its waves ("on"), or crossed out in red.
void DrawSpeaker(Frame& f, int frame, const PictureSpec& spec) {
  const int s = frame < 0 || frame > 3 ? 0 : frame;
  const double h = f.Height(), d = s == kPressed ? 1 : 0;
  DrawGoldKey(f, s, 5);
  const double x = 5 + d, cy = h / 2 + d;
  const uint32_t ink = s == kDisabled ? kGreyDark : kInk;
  f.RoundRect(x, cy - 3, x + 4, cy + 3, 0, ink, ink);
  f.Triangle(x + 3, cy - 3, x + 9, cy - 7.5, x + 9, cy + 7.5, ink);
  f.Triangle(x + 3, cy - 3, x + 9, cy + 7.5, x + 3, cy + 3, ink);
  if (std::strcmp(spec.label, "on") == 0) {
    f.Line(x + 11.5, cy - 3, x + 11.5, cy + 3, 1.5, ink);
    f.Line(x + 14.5, cy - 6, x + 14.5, cy + 6, 1.5, ink);
  } else {
    f.Line(x + 10.5, cy - 4.5, x + 16, cy + 4.5, 2, kRed);
    f.Line(x + 10.5, cy + 4.5, x + 16, cy - 4.5, 2, kRed);
  }
}

// The sort's glow over the own hand: a soft gold oval fading to nothing.
void DrawGlow(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height(), cx = w / 2, cy = h / 2;
  uint32_t* px = f.Pixels();
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
      const double t = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
      const auto a = static_cast<uint32_t>(std::lround(200 * t * t));
      px[y * f.Width() + x] = a << 24 | (0xFFF0B0 & 0xFFFFFF);
    }
}

// One spark of the sort's effect: a bright point in a gold halo.
void DrawSpark(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), c = w / 2;
  uint32_t* px = f.Pixels();
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      const double t = std::max(0.0, 1.0 - r);
      const auto a = static_cast<uint32_t>(std::lround(255 * t));
      const uint32_t rgb = r < 0.35 ? 0xFFFFF0 : 0xFFD860;
      px[y * f.Width() + x] = a << 24 | rgb;
    }
}

// The win's seal: a red disc in a gold ring carrying "胡".
void DrawHuSeal(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), c = w / 2;
  f.Disc(c, c, c - 1, kGoldLight, kGoldDark);
  f.Disc(c, c, c - 7, 0xE03A2A, 0x8E1410);
  f.Text(static_cast<int>(c), static_cast<int>(c), spec.label, static_cast<int>(w * 0.5), 900, kGoldLight, 0x3A0A06);
}

// The waiting hint: a dark plate with its caption and three dots that light
// one after another, one more on each frame (frame 0: none lit).
void DrawWaitSolo(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, h / 2, Mix(kFeltDark, 0, 0.35), Mix(kFeltDark, 0, 0.6));
  f.RoundFrame(0, 0, w, h, h / 2, kGold);
  f.Text(static_cast<int>(w / 2 - 14), static_cast<int>(h / 2), spec.label, 14, 700, kGoldLight, 0);
  for (int i = 0; i < 3; ++i) {
    const double x = w - 40 + 9 * i;
    f.Disc(x, h / 2 + 4, 2.5, i < frame ? kGoldLight : kGreyDark, i < frame ? kGold : kGreyDark);
  }
}

const PictureSpec kTools[] = {
    {"bit_skillbk", 236, 34, 1, DrawToolPlate, nullptr},
    {"btn_AutoPlay", 64, 26, 4, DrawGoldButton, "托管"},
    {"btn_Volume", 56, 26, 4, DrawGoldButton, "音量"},
    {"btn_Sort", 56, 26, 4, DrawGoldButton, "理牌"},
    {"btn_HideSkill", 22, 26, 4, DrawFoldArrow, "l"},
    {"btn_ShowSkill", 22, 26, 4, DrawFoldArrow, "r"},
    {"bit_volumebk", 100, 170, 1, DrawToolPlate, "volume"},
    {"btn_VolumeOn", 26, 24, 4, DrawSpeaker, "on"},
    {"btn_VolumeOff", 26, 24, 4, DrawSpeaker, "off"},
    {"bit_SortHand", 162, 72, 1, DrawGlow, nullptr},
    {"bit_particular", 9, 9, 1, DrawSpark, nullptr},
    {"bit_hu", 120, 120, 1, DrawHuSeal, "胡"},
    {"waitsolo", 220, 34, 4, DrawWaitSolo, "请等待其他玩家开始"},
};

}  // namespace

std::span<const PictureSpec> ToolPanelPictures() { return kTools; }

}  // namespace skin
