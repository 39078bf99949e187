// skins/gameresult.obr: the game's two boards over the table. The result board is a gold-framed plate on the
// key colour with its list bands, row looks, icons and digits; the settings
// board a smaller plate with its two-look check box.
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

constexpr uint32_t kKeyPixel = 0xFFFF00FF;
constexpr uint32_t kPaper = 0xF4EFD8, kPaperShade = 0xE2D8B4, kListGreen = 0xCDE1B4;

void KeyFill(Frame& f) {
  uint32_t* px = f.Pixels();
  for (int i = 0; i < f.Width() * f.Height(); ++i) px[i] = kKeyPixel;
}

// A board: gold rim, a red title band with the caption, paper inside.
void DrawPlate(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 14, kGoldLight, kGoldDark);
  f.RoundRect(4, 4, w - 4, h - 4, 12, 0x7A1C1C, 0x3A0A0A);
  f.RoundRect(10, 40, w - 10, h - 10, 8, kPaper, kPaperShade);
  f.RoundFrame(10, 40, w - 10, h - 10, 8, kGoldDark);
  f.Text(static_cast<int>(w / 2), 22, spec.label, 18, 700, kGoldLight, 0);
}

// The same board for a canvas body: its corners in the key colour.
void DrawKeyedPlate(Frame& f, int frame, const PictureSpec& spec) {
  KeyFill(f);
  DrawPlate(f, frame, spec);
}

// A list's title band (also the total row): gold to dark gold.
void DrawBand(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 3, Mix(kGoldLight, kPaper, 0.3), kGold);
  f.Line(0, h - 0.5, w, h - 0.5, 1, kGoldDark);
}

// Row looks: 0 and 1 alternate, 2 hover, 3 the list's hover, 4 selected.
void DrawRow(Frame& f, int frame, const PictureSpec&) {
  constexpr uint32_t kLooks[5] = {0xF7F3E2, 0xE9F1DA, 0xFFE9A6, 0xFFE9A6, 0xF2C46A};
  const double w = f.Width(), h = f.Height();
  const uint32_t c = kLooks[frame < 0 || frame > 4 ? 0 : frame];
  f.RoundRect(0, 0, w, h, 0, c, Mix(c, kPaperShade, 0.4));
  f.Line(0, h - 0.5, w, h - 0.5, 1, kPaperShade);
}

void DrawSeparator(Frame& f, int, const PictureSpec&) {
  f.Line(0.5, 0, 0.5, f.Height(), 1, kGoldDark);
  f.Line(1.5, 0, 1.5, f.Height(), 1, kGoldLight);
}

// A round seal with one or two characters.
void DrawSeal(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const bool hu = std::strcmp(spec.label, "胡") == 0;
  f.RoundRect(0, 0, w, h, h / 2, hu ? 0xE04040 : 0x6A8AA8, hu ? 0x8A1010 : 0x2A4A6A);
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), spec.label, 14, 700, kIvory, 0);
}

void DrawCaption(Frame& f, int, const PictureSpec& spec) {
  f.Text(f.Width() / 2, f.Height() / 2, spec.label, 14, 700, kInk);
}

// Characters of a GBK text: a lead byte from 0x81 takes its trail byte.
std::string GbkChar(const char* s, int index) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  for (int i = 0; *p; ++i) {
    const int len = (*p >= 0x81 && p[1]) ? 2 : 1;
    if (i == index) return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    p += len;
  }
  return {};
}

// One character a frame, red with a gold shadow.
void DrawDigit(Frame& f, int frame, const PictureSpec& spec) {
  const std::string c = GbkChar(spec.label, frame);
  f.Text(f.Width() / 2, f.Height() / 2, c.c_str(), 22, 700, kRed, 0xF2D27A);
}

// The check box: an ivory square, a red tick when checked (frame 1).
void DrawCheck(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(1, 1, w - 1, h - 1, 2, kGoldDark, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, 1, 0xFFFFF2, kIvoryShade);
  if (frame == 1) {
    f.Line(4, h / 2, w * 0.42, h - 4.5, 2, kRed);
    f.Line(w * 0.42, h - 4.5, w - 3.5, 3.5, 2, kRed);
  }
}

const PictureSpec kResult[] = {
    {"bit_Result_BK", 640, 440, 1, DrawKeyedPlate, "本局结果"},
    {"nextbout_deposit", 80, 18, 1, DrawCaption, "下局底注"},
    {"digit_basesdeposit_big", 16, 26, 10, DrawDigit, "0123456789"},
    {"deposit_liang_big", 26, 26, 1, DrawDigit, "两"},
    {"list_title", 586, 24, 1, DrawBand, nullptr},
    {"list_item01", 331, 28, 1, DrawBand, nullptr},
    {"list_itemBK", 586, 28, 5, DrawRow, nullptr},
    {"btn_ResultClose", 90, 30, 4, DrawGoldButton, "继续"},
    {"splite_line", 2, 108, 1, DrawSeparator, nullptr},
    {"icon_hu", 44, 26, 1, DrawSeal, "胡"},
    {"icon_standoff", 44, 26, 1, DrawSeal, "流局"},
    {"bit_gamesetboard", 440, 250, 1, DrawPlate, "游戏设置"},
    {"复选框", 16, 16, 2, DrawCheck, nullptr},
};

}  // namespace

void DrawGoldButton(Frame& f, int frame, const PictureSpec& spec) {
  const int s = frame < 0 || frame > 3 ? 0 : frame;
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  DrawGoldKey(f, s, 6);
  f.Text(static_cast<int>(w / 2 + d), static_cast<int>(h / 2 + d), spec.label, 14, 700,
         s == kDisabled ? colour::kGreyDark : colour::kInk);
}

void DrawGoldKey(Frame& f, int look, double radius) {
  const int s = look < 0 || look > 3 ? 0 : look;
  const uint32_t tops[4] = {0xF2D27A, 0xFFE9A6, 0xB8902E, 0xBDBDB5};
  const uint32_t bottoms[4] = {0xB8902E, 0xD4A93A, 0xF2D27A, 0x8A8A84};
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, radius, colour::kGoldDark, colour::kInk);
  f.RoundRect(1, 1, w - 1, h - 1, radius - 1, tops[s], bottoms[s]);
}

std::span<const PictureSpec> ResultPictures() { return kResult; }

}  // namespace skin
