// skins/frame.obr: the game window's own pictures. The chrome of the
// borderless window (borders, title ornaments, title buttons, the game
// icon), the felt of the table with its halo and corners, the splitter and
// its arrows, the auto-play banner, the frames of the boxes (their window
// cut by transparency), the boxes' buttons and faces, the boards, the
// statistics panel and the user list's pieces, and the character figures.
#include <cmath>
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

constexpr uint32_t kChrome = 0x1B3B2A, kChromeLight = 0x2F6246, kChromeDark = 0x0B1E14;

int StateOf(int frame) { return frame < 0 || frame > 3 ? 0 : frame; }

// The band of the title bar: dark green with a gold rule at its foot.
void DrawTop(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kChromeLight, kChromeDark);
  f.Line(0, h - 1.5, w, h - 1.5, 1, kGoldDark);
  f.Line(0, 0.5, w, 0.5, 1, Mix(kChromeLight, 0xFFFFFF, 0.2));
}

// Side and bottom borders: a dark rail with a gold inner edge (label: the
// side the table lies on: l, r or b).
void DrawBorder(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kChromeDark, kChromeDark);
  switch (spec.label[0]) {
    case 'l': f.Line(w - 0.5, 0, w - 0.5, h, 1, kGoldDark); break;
    case 'r': f.Line(0.5, 0, 0.5, h, 1, kGoldDark); break;
    default: f.Line(0, 0.5, w, 0.5, 1, kGoldDark); break;
  }
}

// Title ornaments: a gold scroll line fading out from the given side.
void DrawOrnament(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height(), cy = h / 2;
  const char side = spec.label[0];
  for (int x = 0; x < f.Width(); ++x) {
    double t = side == 'l' ? 1.0 - x / w : side == 'r' ? x / w : 1.0 - std::fabs(x - w / 2) / (w / 2);
    const double y = cy + std::sin(x * 0.35) * h * 0.12;
    f.Blend(x, static_cast<int>(y), kGold, 0.6 * t);
  }
  if (side == 'm') f.Disc(w / 2, cy, 3, kGoldLight, kGoldDark);
}

// Title buttons (label: x close, f fit, m max, n min, s settings, h help,
// p shop): a small rounded key, lit on hover, sunk on press.
void DrawTitleButton(Frame& f, int frame, const PictureSpec& spec) {
  const int s = StateOf(frame);
  const uint32_t tops[4] = {kChromeLight, 0x3F8A60, kChromeDark, 0x5A5A5A};
  const uint32_t bottoms[4] = {kChromeDark, 0x1F4A32, kChromeLight, 0x3A3A3A};
  const bool close = spec.label[0] == 'x';
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  f.RoundRect(0, 0, w, h, 3, s == kHover ? kGoldLight : kGoldDark, kGoldDark);
  f.RoundRect(1, 1, w - 1, h - 1, 2, close && s == kHover ? kRed : tops[s], close && s == kHover ? 0x701010 : bottoms[s]);
  const uint32_t ink = s == kDisabled ? kGrey : kIvory;
  const double cx = w / 2 + d, cy = h / 2 + d;
  switch (spec.label[0]) {
    case 'x':
      f.Line(cx - 4, cy - 4, cx + 4, cy + 4, 1.8, ink);
      f.Line(cx + 4, cy - 4, cx - 4, cy + 4, 1.8, ink);
      break;
    case 'n': f.Line(cx - 4, cy + 3, cx + 4, cy + 3, 2, ink); break;
    case 'm':
      f.RoundFrame(cx - 5, cy - 4, cx + 5, cy + 5, 0, ink);
      f.Line(cx - 5, cy - 3, cx + 5, cy - 3, 1.5, ink);
      break;
    case 'f':
      f.RoundFrame(cx - 2, cy - 5, cx + 5, cy + 2, 0, ink);
      f.RoundFrame(cx - 5, cy - 2, cx + 2, cy + 5, 0, ink);
      break;
    case 's': f.Disc(cx, cy, 4.5, ink, ink), f.Disc(cx, cy, 2, kChromeDark, kChromeDark); break;
    case 'h': f.Text(static_cast<int>(cx), static_cast<int>(cy), "?", 12, 700, ink); break;
    default: f.Triangle(cx - 5, cy - 2, cx + 5, cy - 2, cx, cy + 5, ink); break;
  }
}

// The game's icon: a red-dotted ivory tile.
void DrawIcon(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(1, 0, w - 1, h, 3, kIvory, kIvoryShade);
  f.RoundFrame(1, 0, w - 1, h, 3, kGoldDark);
  f.Disc(w / 2, h / 2, w * 0.22, kRed, 0x701010);
}

// The felt: a woven tile of two greens.
void DrawFeltTile(Frame& f, int, const PictureSpec&) {
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const bool weave = ((x / 4) + (y / 4)) % 2 == 0;
      f.Blend(x, y, weave ? kFelt : Mix(kFelt, kFeltDark, 0.25), 1.0);
    }
}

// A soft light on the table's middle, transparent at its rim.
void DrawHalo(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), r = w / 2;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      if (d < 1) f.Blend(x, y, kFeltLight, 0.45 * (1 - d) * (1 - d));
    }
}

// Table corners: a gold quarter ring in the corner the label names (lt, rt,
// lb, rb).
void DrawCorner(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width();
  const double cx = spec.label[0] == 'l' ? 0 : w, cy = spec.label[1] == 't' ? 0 : w;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double edge = std::fabs(d - w * 0.7);
      if (edge < 2) f.Blend(x, y, kGold, 1.0 - edge / 2);
      else if (d < w * 0.7) f.Blend(x, y, kFeltDark, 0.35);
    }
}

// The splitter's body: a dark rail as tall as any window.
void DrawSplitter(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kChromeDark, kChromeDark);
  f.Line(w / 2, 0, w / 2, h, 1, Mix(kGoldDark, kChromeDark, 0.4));
}

// Splitter arrows, two frames (normal, hover); label l or r.
void DrawSplitterArrow(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height(), cy = h / 2;
  f.RoundRect(0, 0, w, h, 2, frame == 1 ? kChromeLight : kChromeDark, kChromeDark);
  f.RoundFrame(0, 0, w, h, 2, frame == 1 ? kGoldLight : kGoldDark);
  const uint32_t ink = frame == 1 ? kGoldLight : kGold;
  if (spec.label[0] == 'l') f.Triangle(1, cy, w - 1, cy - 6, w - 1, cy + 6, ink);
  else f.Triangle(w - 1, cy, 1, cy - 6, 1, cy + 6, ink);
}

// The auto-play banner: four frames whose dots run.
void DrawAutoPlay(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, h / 2, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, h / 2 - 2, 0x2A2A2A, 0x101010);
  f.Text(static_cast<int>(w / 2) - 10, static_cast<int>(h / 2), "托管中", 16, 700, kGoldLight, 0);
  for (int i = 0; i < 3; ++i)
    f.Disc(w / 2 + 32 + i * 9, h / 2 + 4, 2.5, i <= frame % 4 - 1 ? kGoldLight : kGreyDark, kGoldDark);
}

// A box frame: frame 0 is the border with a fully transparent window, frame
// 1 the back drawn into the window. The label picks ivory (message box) or
// felt (notice box).
void DrawBoxTemplate(Frame& f, int frame, const PictureSpec& spec) {
  const bool felt = spec.label[0] == 'f';
  const double w = f.Width(), h = f.Height();
  if (frame == 1) {
    f.RoundRect(0, 0, w, h, 0, felt ? 0xEAF5E6 : 0xFFFBEE, felt ? 0xCFE6C8 : kIvoryShade);
    return;
  }
  constexpr double kTitle = 26, kSide = 6;
  f.RoundRect(0, 0, w, h, 6, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, 4, felt ? kFeltLight : kChromeLight, felt ? kFelt : kChromeDark);
  // The window: clear the pixels inside so that the panel finds it.
  uint32_t* px = f.Pixels();
  for (int y = static_cast<int>(kTitle); y < f.Height() - static_cast<int>(kSide); ++y)
    for (int x = static_cast<int>(kSide); x < f.Width() - static_cast<int>(kSide); ++x) px[y * f.Width() + x] = 0;
}

// Buttons of the boxes and boards (label: the caption).
void DrawBoxButton(Frame& f, int frame, const PictureSpec& spec) {
  const int s = StateOf(frame);
  const uint32_t tops[4] = {0xF2D27A, 0xFFE9A6, 0xB8902E, 0xBDBDB5};
  const uint32_t bottoms[4] = {0xB8902E, 0xD4A93A, 0xF2D27A, 0x8A8A84};
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  f.RoundRect(0, 0, w, h, 4, kGoldDark, kInk);
  f.RoundRect(1, 1, w - 1, h - 1, 3, tops[s], bottoms[s]);
  if (spec.label && spec.label[0])
    f.Text(static_cast<int>(w / 2 + d), static_cast<int>(h / 2 + d), spec.label, 12, 700, s == kDisabled ? kGreyDark : kInk);
}

// Small red cross of the boxes and the panel.
void DrawCross(Frame& f, int frame, const PictureSpec&) {
  const int s = StateOf(frame);
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  f.Disc(w / 2, h / 2, w / 2 - 0.5, s == kHover ? 0xE04040 : kRed, 0x701010);
  f.Line(w * 0.3 + d, h * 0.3 + d, w * 0.7 + d, h * 0.7 + d, 1.8, kIvory);
  f.Line(w * 0.7 + d, h * 0.3 + d, w * 0.3 + d, h * 0.7 + d, 1.8, kIvory);
}

// Faces of the boxes: a round face whose mouth the label sets (s smile, q
// question, o sorry); two frames blink.
void DrawFace(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), c = w / 2;
  f.Disc(c, c, c - 1, 0xFFE08A, 0xD4A020);
  const double eye = frame == 1 ? 0.8 : 2.5;
  f.RoundRect(c - 9, c - 6 - eye, c - 5, c - 6 + eye, 1, kInk, kInk);
  f.RoundRect(c + 5, c - 6 - eye, c + 9, c - 6 + eye, 1, kInk, kInk);
  switch (spec.label[0]) {
    case 's': f.Line(c - 8, c + 7, c + 8, c + 7, 2, kInk), f.Line(c - 8, c + 7, c - 10, c + 4, 2, kInk); break;
    case 'q': f.Disc(c, c + 9, 3, kInk, kInk); break;
    default: f.Line(c - 7, c + 10, c + 7, c + 6, 2, kInk); break;
  }
}

void DrawFaceBack(Frame& f, int, const PictureSpec&) {
  const double w = f.Width();
  f.RoundRect(0, 0, w, w, 6, kGoldLight, kGoldDark);
  f.RoundRect(2, 2, w - 2, w - 2, 5, 0xFFFBEE, kIvoryShade);
}

// Boards: a gold-framed dark panel (the system board, the statistics panel).
void DrawBoard(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 10, kGoldLight, kGoldDark);
  f.RoundRect(3, 3, w - 3, h - 3, 8, 0x24523A, 0x0F2A1C);
  f.RoundFrame(6, 6, w - 6, h - 6, 6, Mix(kGold, kFelt, 0.5));
}

// A caption picture: gold text on nothing (label: the text).
void DrawCaption(Frame& f, int, const PictureSpec& spec) {
  f.Text(f.Width() / 2, f.Height() / 2, spec.label, 20, 700, kGoldLight, 0);
}

// Rank badges: frame n shows n + 1 stars' worth of gold.
void DrawRank(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, h / 2, Mix(kGoldDark, kRed, frame / 10.0), kInk);
  char text[4] = {static_cast<char>('1' + frame % 9), 0};
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), text, 12, 700, kGoldLight);
}

// The user list: its header band, the divider, the row looks (0 hover, 1
// and 2 the alternating looks), the onlooker mark, the scroll corner.
void DrawListHeader(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 0, kChromeLight, kChromeDark);
  f.Line(0, h - 0.5, w, h - 0.5, 1, kGoldDark);
}

void DrawDivide(Frame& f, int, const PictureSpec&) {
  f.Line(0.5, 0, 0.5, f.Height(), 1, kChromeDark);
  f.Line(1.5, 0, 1.5, f.Height(), 1, kGoldDark);
}

void DrawListRow(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  const uint32_t looks[3] = {0xF8E7B0, 0xF5EBD0, 0xEDE0BC};
  f.RoundRect(0, 0, w, h, 0, looks[frame % 3], Mix(looks[frame % 3], kIvoryShade, 0.4));
  f.Line(0, h - 0.5, w, h - 0.5, 1, kIvoryShade);
}

void DrawLookOn(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), c = w / 2;
  f.Disc(c, c, c - 1, 0xFFFFFF, kIvoryShade);
  f.Disc(c, c, c * 0.45, 0x3060A0, 0x102040);
  f.Disc(c, c, c * 0.18, 0x000000, 0x000000);
}

// A character figure (label: the id as a digit and the colour of its
// clothes), drawn at any size: head, body, arms.
void DrawCharacter(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const uint32_t cloth = spec.label[0] == '1' ? 0xB03050 : 0x3050B0;
  const double head = std::min(w, h) * (h > w * 1.5 ? 0.22 : 0.3);
  const double cx = w / 2, hy = h > w * 1.5 ? head * 1.2 : head * 1.1;
  f.RoundRect(cx - head * 1.4, hy + head * 0.8, cx + head * 1.4, h, head * 0.5, cloth, Mix(cloth, 0, 0.4));
  f.Disc(cx, hy, head, 0xFFE0C0, 0xE0B090);
  f.RoundRect(cx - head, hy - head, cx + head, hy - head * 0.3, head * 0.5, kInk, kInk);
}

constexpr int kListWidth = 250;

const PictureSpec kFrame[] = {
    {"Frame_Top", 8, 25, 1, DrawTop, nullptr},
    {"Frame_Bottom", 8, 4, 1, DrawBorder, "b"},
    {"Frame_Left", 4, 8, 1, DrawBorder, "l"},
    {"Frame_Right", 4, 8, 1, DrawBorder, "r"},
    {"FramePatternLeft", 260, 25, 1, DrawOrnament, "l"},
    {"FramePatternRight", 260, 25, 1, DrawOrnament, "r"},
    {"FramePatternMiddle", 160, 25, 1, DrawOrnament, "m"},
    {"btnFrameClose", 22, 18, 4, DrawTitleButton, "x"},
    {"btnFrameFit", 22, 18, 4, DrawTitleButton, "f"},
    {"btnFrameMax", 22, 18, 4, DrawTitleButton, "m"},
    {"btnFrameMin", 22, 18, 4, DrawTitleButton, "n"},
    {"btnSet2", 22, 18, 4, DrawTitleButton, "s"},
    {"btnHelp2", 22, 18, 4, DrawTitleButton, "h"},
    {"btnShop2", 22, 18, 4, DrawTitleButton, "p"},
    {"GameIcon", 16, 18, 1, DrawIcon, nullptr},
    {"TablePatten", 64, 64, 1, DrawFeltTile, nullptr},
    {"TableHalo", 256, 256, 1, DrawHalo, nullptr},
    {"TableCornerLT", 48, 48, 1, DrawCorner, "lt"},
    {"TableCornerRT", 48, 48, 1, DrawCorner, "rt"},
    {"TableCornerLB", 48, 48, 1, DrawCorner, "lb"},
    {"TableCornerRB", 48, 48, 1, DrawCorner, "rb"},
    {"左右分隔条_bg", 8, 1600, 1, DrawSplitter, nullptr},
    {"箭头左", 8, 85, 2, DrawSplitterArrow, "l"},
    {"箭头右", 8, 85, 2, DrawSplitterArrow, "r"},
    {"animation_autoplaying", 180, 36, 4, DrawAutoPlay, nullptr},
    {"系统信息框模板", 120, 100, 2, DrawBoxTemplate, "i"},
    {"系统通知框模板", 120, 100, 2, DrawBoxTemplate, "f"},
    {"系统信息框_确定", 70, 26, 4, DrawBoxButton, "确定"},
    {"系统信息框_取消", 70, 26, 4, DrawBoxButton, "取消"},
    {"系统信息框_关闭", 18, 18, 4, DrawCross, nullptr},
    {"系统通知框_按钮", 70, 26, 4, DrawBoxButton, ""},
    {"同意", 70, 26, 4, DrawBoxButton, "同意"},
    {"拒绝", 70, 26, 4, DrawBoxButton, "拒绝"},
    {"系统通知框_头像背景", 40, 40, 1, DrawFaceBack, nullptr},
    {"obf打牌", 48, 48, 2, DrawFace, "s"},
    {"obf疑问", 48, 48, 2, DrawFace, "q"},
    {"obf抱歉", 48, 48, 2, DrawFace, "o"},
    {"bit_systemboard", 330, 200, 1, DrawBoard, nullptr},
    {"bit_SureQuit", 284, 60, 1, DrawCaption, "确定要退出比赛吗？"},
    {"btn_gameset_ok", 50, 24, 4, DrawBoxButton, "确定"},
    {"btn_gameset_cancel", 50, 24, 4, DrawBoxButton, "取消"},
    {"bit_playerdetail", 330, 310, 1, DrawBoard, nullptr},
    {"btn_redcrossEx", 18, 18, 4, DrawCross, nullptr},
    {"btn_buycharacter", 90, 24, 4, DrawBoxButton, "购买形象"},
    {"btn_clearzero", 48, 22, 4, DrawBoxButton, "清零"},
    {"btn_recharge", 48, 22, 4, DrawBoxButton, "充值"},
    {"bit_Duan", 40, 18, 9, DrawRank, nullptr},
    {"PlayerBoardSmall", 270, 36, 3, DrawSeatPlate, nullptr},
    {"SystemUserListBar", kListWidth, 24, 1, DrawListHeader, nullptr},
    {"SystemDivide", 2, 20, 1, DrawDivide, nullptr},
    {"UserListBlock", kListWidth, 32, 3, DrawListRow, nullptr},
    {"bit_LookOn", 24, 24, 1, DrawLookOn, nullptr},
    {"滚动角", 16, 16, 1, DrawListHeader, nullptr},
    {"Character0Type1", 32, 32, 1, DrawCharacter, "0"},
    {"Character0Type2", 48, 48, 1, DrawCharacter, "0"},
    {"Character0Type3", 135, 270, 1, DrawCharacter, "0"},
    {"Character1Type1", 32, 32, 1, DrawCharacter, "1"},
    {"Character1Type2", 48, 48, 1, DrawCharacter, "1"},
    {"Character1Type3", 135, 270, 1, DrawCharacter, "1"},
};

}  // namespace

std::span<const PictureSpec> FramePictures() { return kFrame; }

}  // namespace skin
