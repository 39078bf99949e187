// skins/replay.obr: the replay panel. A felt board with a gold frame, round
// four-state buttons with play, stop, reset, step and open marks, and the
// progress bar (frame 0 the channel, frame 1 its fill).
#include <algorithm>
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

// The sizes the panel lays out from.
constexpr int kBoardW = 400, kBoardH = 56, kButton = 28, kBarW = 160, kBarH = 12;

// Face colours (top, bottom), ring and mark of each button state.
struct Look {
  uint32_t top, bottom, ring, mark;
};
constexpr Look kLooks[4] = {
    {0x3FA463, 0x17582F, kGold, kIvory},
    {0x5CC67F, 0x23773F, kGoldLight, 0xFFFBEA},
    {0x124A27, 0x2E8A4E, kGoldDark, kIvoryShade},
    {0xA8A8A0, 0x707068, kGrey, 0xDEDED6},
};

void DrawBoard(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 10, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, 8, kFeltLight, kFeltDark);
  f.RoundFrame(4, 4, w - 4, h - 4, 6, Mix(kGold, kFelt, 0.4));
}

// A round button; the label names its mark.
void DrawRepButton(Frame& f, int frame, const PictureSpec& spec) {
  const Look& look = kLooks[std::clamp(frame, 0, 3)];
  const double w = f.Width(), s = frame == kPressed ? 1 : 0, c = w / 2 + s, a = w * 0.22;
  f.Disc(w / 2, w / 2, w / 2, look.ring, Mix(look.ring, 0, 0.4));
  f.Disc(w / 2, w / 2, w / 2 - 2, look.top, look.bottom);
  const uint32_t m = look.mark;
  const char* mark = spec.label;
  if (std::strcmp(mark, "play") == 0) {
    f.Triangle(c - a * 0.7, c - a, c + a, c, c - a * 0.7, c + a, m);
  } else if (std::strcmp(mark, "stop") == 0) {
    f.RoundRect(c - a, c - a, c - a * 0.25, c + a, 1, m, m);
    f.RoundRect(c + a * 0.25, c - a, c + a, c + a, 1, m, m);
  } else if (std::strcmp(mark, "reset") == 0) {
    f.RoundRect(c - a * 0.85, c - a * 0.85, c + a * 0.85, c + a * 0.85, 2, m, m);
  } else if (std::strcmp(mark, "prev") == 0) {
    f.RoundRect(c - a, c - a, c - a * 0.6, c + a, 1, m, m);
    f.Triangle(c + a, c - a, c + a, c + a, c - a * 0.5, c, m);
  } else if (std::strcmp(mark, "next") == 0) {
    f.RoundRect(c + a * 0.6, c - a, c + a, c + a, 1, m, m);
    f.Triangle(c - a, c - a, c - a, c + a, c + a * 0.5, c, m);
  } else {  // open: a folder
    f.RoundRect(c - a, c - a * 0.7, c - a * 0.1, c - a * 0.3, 1, m, m);
    f.RoundRect(c - a, c - a * 0.45, c + a, c + a * 0.75, 2, m, Mix(m, look.bottom, 0.3));
  }
}

// Frame 0 the sunken channel, frame 1 the gold fill the bar shows its share of.
void DrawProgress(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  if (frame == 0) {
    f.RoundRect(0, 0, w, h, h / 2, kGoldDark, kGold);
    f.RoundRect(1, 1, w - 1, h - 1, h / 2 - 1, kFeltDark, kFelt);
  } else {
    f.RoundRect(0, 0, w, h, h / 2, kGoldLight, kGoldDark);
  }
}

const PictureSpec kReplay[] = {
    {"Rep_bitBoard", kBoardW, kBoardH, 1, DrawBoard, nullptr},
    {"Rep_btnPlay", kButton, kButton, 4, DrawRepButton, "play"},
    {"Rep_btnStop", kButton, kButton, 4, DrawRepButton, "stop"},
    {"Rep_btnReset", kButton, kButton, 4, DrawRepButton, "reset"},
    {"Rep_btnPreStep", kButton, kButton, 4, DrawRepButton, "prev"},
    {"Rep_btnNextStep", kButton, kButton, 4, DrawRepButton, "next"},
    {"Rep_btnOpenFile", kButton, kButton, 4, DrawRepButton, "open"},
    {"Rep_Rrogressbar", kBarW, kBarH, 2, DrawProgress, nullptr},
};

}  // namespace

std::span<const PictureSpec> ReplayPictures() { return kReplay; }

}  // namespace skin
