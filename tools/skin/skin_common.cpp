// skins/common.obr: buttons (four frames: normal, hover, pressed, disabled),
// the check box, scroll-bar and slider pieces, digit strips and the panel
// backgrounds of menus and message boxes.
#include <array>
#include <cstdio>
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

// Body gradient (top, bottom), frame and label colour of each button state.
struct ButtonLook {
  uint32_t top, bottom, frame, label, shadow;
};
constexpr ButtonLook kButtonLooks[4] = {
    {0x3FA463, 0x17582F, kGold, kIvory, kFeltDark},          // normal
    {0x5CC67F, 0x23773F, kGoldLight, 0xFFFBEA, kFeltDark},   // hover
    {0x124A27, 0x2E8A4E, kGoldDark, kIvoryShade, 0x0A2E18},  // pressed
    {0xA8A8A0, 0x707068, kGrey, 0xDEDED6, kGreyDark},        // disabled
};

int StateOf(int frame) { return frame < 0 || frame > 3 ? 0 : frame; }

// A shaded, gold-framed button face; pressed faces sink by a pixel.
void ButtonFace(Frame& f, int frame) {
  const ButtonLook& look = kButtonLooks[StateOf(frame)];
  const double w = f.Width(), h = f.Height(), r = h < 24 ? 3 : 6;
  f.RoundRect(0, 0, w, h, r, look.frame, Mix(look.frame, 0, 0.45));
  f.RoundRect(1, 1, w - 1, h - 1, r - 1, look.top, look.bottom);
  if (frame != kPressed) f.RoundFrame(1, 1, w - 1, h - 1, r - 1, Mix(look.top, 0xFFFFFF, 0.25));
}

void DrawButton(Frame& f, int frame, const PictureSpec& spec) {
  ButtonFace(f, frame);
  if (spec.label == nullptr || spec.label[0] == 0) return;
  const ButtonLook& look = kButtonLooks[StateOf(frame)];
  const int sink = frame == kPressed ? 1 : 0;
  const int size = f.Height() >= 28 ? 16 : 12;
  f.Text(f.Width() / 2 + sink, f.Height() / 2 + sink, spec.label, size, 700, look.label, look.shadow);
}

void DrawCloseButton(Frame& f, int frame, const PictureSpec&) {
  ButtonFace(f, frame);
  const ButtonLook& look = kButtonLooks[StateOf(frame)];
  const double w = f.Width(), h = f.Height(), m = w * 0.3, s = frame == kPressed ? 1 : 0;
  f.Line(m + s, m + s, w - m + s, h - m + s, 2.2, look.label);
  f.Line(w - m + s, m + s, m + s, h - m + s, 2.2, look.label);
}

void DrawCheckBox(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 3, kGoldDark, kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, 2, 0xFFFFF6, kIvoryShade);
  if (frame == 1) {
    f.Line(w * 0.22, h * 0.52, w * 0.42, h * 0.75, 2.4, kRed);
    f.Line(w * 0.42, h * 0.75, w * 0.8, h * 0.25, 2.4, kRed);
  }
}

// Arrow buttons; the label names the direction: u, d, l or r.
void DrawArrow(Frame& f, int frame, const PictureSpec& spec) {
  ButtonFace(f, frame);
  const ButtonLook& look = kButtonLooks[StateOf(frame)];
  const double w = f.Width(), h = f.Height(), s = frame == kPressed ? 1 : 0;
  const double cx = w / 2 + s, cy = h / 2 + s, a = w * 0.28;
  switch (spec.label[0]) {
    case 'u': f.Triangle(cx, cy - a, cx + a, cy + a * 0.6, cx - a, cy + a * 0.6, look.label); break;
    case 'd': f.Triangle(cx, cy + a, cx - a, cy - a * 0.6, cx + a, cy - a * 0.6, look.label); break;
    case 'l': f.Triangle(cx - a, cy, cx + a * 0.6, cy - a, cx + a * 0.6, cy + a, look.label); break;
    default: f.Triangle(cx + a, cy, cx - a * 0.6, cy + a, cx - a * 0.6, cy - a, look.label); break;
  }
}

// A sunken felt channel: scroll tracks and the slider's bar.
void DrawTrack(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height(), r = std::min(w, h) / 2;
  f.RoundRect(0, 0, w, h, r, kGoldDark, kGold);
  f.RoundRect(1, 1, w - 1, h - 1, r - 1, kFeltDark, kFelt);
}

// Ivory thumbs: normal, hover, pressed.
void DrawThumb(Frame& f, int frame, const PictureSpec&) {
  constexpr uint32_t kTops[3] = {0xFFF8E4, 0xFFFFF4, kIvoryShade};
  constexpr uint32_t kBottoms[3] = {kIvoryShade, 0xE8DCB8, 0xBFAE86};
  const int s = frame < 0 || frame > 2 ? 0 : frame;
  const double w = f.Width(), h = f.Height(), r = std::min(w, h) / 2 - 1;
  f.RoundRect(1, 1, w - 1, h - 1, r, s == 1 ? kGoldLight : kGold, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, r - 1, kTops[s], kBottoms[s]);
}

// Three ridges across the thumb's middle.
void DrawGrip(Frame& f, int, const PictureSpec&) {
  for (int i = 0; i < 3; ++i) {
    const double y = 1.5 + i * 2.5;
    f.Line(1, y, f.Width() - 1, y, 1, kGoldDark);
  }
}

void DrawFill(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, h / 2, kGoldLight, kGoldDark);
}

void DrawKnob(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, w / 2 - 1, kGoldDark, kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, w / 2 - 2, 0xFFF0B0, kGold);
  f.Line(w / 2, 4, w / 2, h - 4, 1, kGoldDark);
}

// Digit strips: frame i shows the digit i. The label gives the colour set.
void DrawDigit(Frame& f, int frame, const PictureSpec& spec) {
  const bool red = std::strcmp(spec.label, "red") == 0;
  char text[2] = {static_cast<char>('0' + frame % 10), 0};
  const int size = f.Height();
  const uint32_t outline = red ? 0x3A0A0A : kInk, face = red ? 0xFF5040 : kGoldLight;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) f.Text(f.Width() / 2 + dx, f.Height() / 2 + dy, text, size, 700, outline);
  f.Text(f.Width() / 2, f.Height() / 2, text, size, 700, face);
}

// Panels: ivory menus, felt message boxes, both with a gold frame.
void DrawPanel(Frame& f, int, const PictureSpec& spec) {
  const bool felt = std::strcmp(spec.label, "felt") == 0;
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 6, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, 4, felt ? kFeltLight : 0xFFFBEE, felt ? kFeltDark : kIvoryShade);
  f.RoundFrame(4, 4, w - 4, h - 4, 3, felt ? Mix(kGold, kFelt, 0.4) : Mix(kGold, kIvory, 0.5));
}

// The cut points of a three-piece picture with caps of `cap` pixels along
// a side of length n: the drawing takes (n + 1) / 2 + hot as its cap.
constexpr int Hot(int n, int cap) { return cap - (n + 1) / 2; }

const PictureSpec kCommon[] = {
    {"btn_ok", 80, 30, 4, DrawButton, "确定"},
    {"btn_cancel", 80, 30, 4, DrawButton, "取消"},
    {"btn_start", 80, 30, 4, DrawButton, "开始"},
    {"btn_blank", 80, 30, 4, DrawButton, ""},
    {"btn_small", 56, 22, 4, DrawButton, ""},
    {"btn_close", 20, 20, 4, DrawCloseButton, nullptr},
    {"check_box", 16, 16, 2, DrawCheckBox, nullptr},
    {"scroll_up", 16, 16, 4, DrawArrow, "u"},
    {"scroll_down", 16, 16, 4, DrawArrow, "d"},
    {"scroll_left", 16, 16, 4, DrawArrow, "l"},
    {"scroll_right", 16, 16, 4, DrawArrow, "r"},
    {"scroll_track_v", 16, 48, 1, DrawTrack, nullptr, 0, Hot(48, 8)},
    {"scroll_track_h", 48, 16, 1, DrawTrack, nullptr, Hot(48, 8), 0},
    {"scroll_thumb_v", 16, 32, 3, DrawThumb, nullptr, 0, Hot(32, 7)},
    {"scroll_thumb_h", 32, 16, 3, DrawThumb, nullptr, Hot(32, 7), 0},
    {"scroll_grip", 8, 8, 1, DrawGrip, nullptr},
    {"hslider_bar", 200, 12, 1, DrawTrack, nullptr},
    {"hslider_fill", 196, 8, 1, DrawFill, nullptr},
    {"slider_thumb", 12, 18, 1, DrawKnob, nullptr},
    {"digits_gold", 14, 20, 10, DrawDigit, "gold"},
    {"digits_red", 10, 14, 10, DrawDigit, "red"},
    {"menu_back", 120, 80, 1, DrawPanel, "ivory"},
    {"msgbox_back", 300, 160, 1, DrawPanel, "felt"},
};

}  // namespace

std::span<const PictureSpec> CommonPictures() { return kCommon; }

}  // namespace skin
