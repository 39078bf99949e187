// The frame's skinned widgets, in skins/frame.obr beside the chrome: the
// vertical and horizontal scroll bars the lists take by name, the table's vertical volume
// slider (track, thumb and the fill that grows from the bottom) and the
// list box's rows.
#include <algorithm>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

// A state index from a frame number: 0 normal, 1 hover, 2 pressed, 3 disabled.
int Look(int frame, int looks) { return frame < 0 || frame >= looks ? 0 : frame; }

// A narrow sunken channel, dark felt inside a thin gold rim.
void DrawChannel(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height(), r = std::min(w, h) / 2;
  f.RoundRect(0, 0, w, h, r, Mix(kGoldDark, 0, 0.2), kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, r - 1, Mix(kFeltDark, 0, 0.3), kFeltDark);
}

// The bar's thumb: an ivory bead lengthwise, brighter on hover, sunk when pressed.
void DrawBead(Frame& f, int frame, const PictureSpec&) {
  constexpr uint32_t kRims[3] = {kGold, kGoldLight, kGoldDark};
  constexpr uint32_t kTops[3] = {0xFFF6DC, 0xFFFFF2, kIvoryShade};
  constexpr uint32_t kBottoms[3] = {kIvoryShade, 0xEADFBE, 0xB9A77E};
  const int s = Look(frame, 3);
  const double w = f.Width(), h = f.Height(), r = std::min(w, h) / 2 - 1;
  // Lengthwise: a wide picture is the horizontal bar's.
  const double ax = w > h ? 0 : 1, ay = w > h ? 1 : 0;
  f.RoundRect(ax, ay, w - ax, h - ay, r, kRims[s], kGoldDark);
  f.RoundRect(ax + 1, ay + 1, w - ax - 1, h - ay - 1, r - 1, kTops[s], kBottoms[s]);
}

// Three short gold ridges, centred on the thumb.
void DrawRidges(Frame& f, int, const PictureSpec& spec) {
  for (int i = 0; i < 3; ++i) {
    const double at = 1.5 + i * 2.5;
    if (spec.label && spec.label[0] == 'h') f.Line(at, 1.5, at, f.Height() - 1.5, 1, kGoldDark);
    else f.Line(1.5, at, f.Width() - 1.5, at, 1, kGoldDark);
  }
}

// Arrow buttons of four looks; the label is the direction: u, d, l or r.
void DrawBarArrow(Frame& f, int frame, const PictureSpec& spec) {
  constexpr uint32_t kTops[4] = {0x3FA463, 0x5CC67F, 0x124A27, 0xA8A8A0};
  constexpr uint32_t kBottoms[4] = {0x17582F, 0x23773F, 0x2E8A4E, 0x707068};
  constexpr uint32_t kMarks[4] = {kIvory, 0xFFFBEA, kIvoryShade, 0xDEDED6};
  const int s = Look(frame, 4);
  const double w = f.Width(), h = f.Height(), sink = s == kPressed ? 1 : 0;
  f.RoundRect(0, 0, w, h, 3, s == kHover ? kGoldLight : kGold, kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, 2, kTops[s], kBottoms[s]);
  const double cx = w / 2 + sink, cy = h / 2 + sink, a = w * 0.26;
  switch (spec.label[0]) {
    case 'u': f.Triangle(cx, cy - a, cx + a, cy + a * 0.6, cx - a, cy + a * 0.6, kMarks[s]); break;
    case 'd': f.Triangle(cx, cy + a, cx - a, cy - a * 0.6, cx + a, cy - a * 0.6, kMarks[s]); break;
    case 'l': f.Triangle(cx - a, cy, cx + a * 0.6, cy - a, cx + a * 0.6, cy + a, kMarks[s]); break;
    default: f.Triangle(cx + a, cy, cx - a * 0.6, cy + a, cx - a * 0.6, cy - a, kMarks[s]); break;
  }
}

// The volume fill: gold rising into light gold at the top.
void DrawRisingFill(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, w / 2, kGoldLight, Mix(kGold, kRed, 0.25));
}

// The volume slider's knob: a flat gold lozenge across the track.
void DrawLozenge(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, h / 2 - 1, kGoldDark, kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, h / 2 - 2, 0xFFF0B0, kGold);
  f.Line(4, h / 2, w - 4, h / 2, 1, kGoldDark);
}

// List rows: two alternating ivory looks, an unused frame, hover and
// selected.
void DrawListRow(Frame& f, int frame, const PictureSpec&) {
  constexpr uint32_t kTops[5] = {0xFBF4E0, 0xF1E6C8, 0xFBF4E0, 0xFFF6C8, 0xF2D27A};
  constexpr uint32_t kBottoms[5] = {0xF3E9CE, 0xE7D9B4, 0xF3E9CE, 0xF7E7A8, kGold};
  const int s = Look(frame, 5);
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kTops[s], kBottoms[s]);
  f.Line(0, h - 0.5, w, h - 0.5, 1, Mix(kIvoryShade, kGoldDark, 0.3));
  if (s >= kHover) f.RoundFrame(0, 0, w, h, 2, s == 4 ? kGoldDark : kGold);
}

// Cut points of a three-piece picture with caps of `cap` pixels along a
// side of length n (the drawing takes (n + 1) / 2 + hot as its cap).
constexpr int Hot(int n, int cap) { return cap - (n + 1) / 2; }

// Sizes: the bar is 12 wide with 12-pixel arrows; the volume track's
// height is the thumb's travel, the fill as tall as the track.
constexpr int kBarWidth = 12;
constexpr int kVolumeTravel = 100;

const PictureSpec kWidgets[] = {
    {"ScrollBar_VertBack", kBarWidth, 48, 1, DrawChannel, nullptr, 0, Hot(48, 6)},
    {"ScrollBar_VertBtn", kBarWidth, 32, 3, DrawBead, nullptr, 0, Hot(32, 6)},
    {"ScrollBar_VertPattern", 8, 8, 1, DrawRidges, nullptr},
    {"ScrollBar_VertUpBtn", kBarWidth, kBarWidth, 4, DrawBarArrow, "u"},
    {"ScrollBar_VertDownBtn", kBarWidth, kBarWidth, 4, DrawBarArrow, "d"},
    {"ScrollBar_HorzBack", 48, kBarWidth, 1, DrawChannel, nullptr, Hot(48, 6), 0},
    {"ScrollBar_HorzBtn", 32, kBarWidth, 3, DrawBead, nullptr, Hot(32, 6), 0},
    {"ScrollBar_HorzPattern", 8, 8, 1, DrawRidges, "h"},
    {"ScrollBar_HorzLeftBtn", kBarWidth, kBarWidth, 4, DrawBarArrow, "l"},
    {"ScrollBar_HorzRightBtn", kBarWidth, kBarWidth, 4, DrawBarArrow, "r"},
    {"slider_bk", 8, kVolumeTravel, 1, DrawChannel, nullptr},
    {"slider_bar", 18, 10, 1, DrawLozenge, nullptr},
    {"slider_fill", 6, kVolumeTravel, 1, DrawRisingFill, nullptr},
    {"list_row", 200, 24, 5, DrawListRow, nullptr},
};

}  // namespace

std::span<const PictureSpec> WidgetPictures() { return kWidgets; }

}  // namespace skin
