// skins/side.obr: the side bar's pictures: its bar backgrounds and strips,
// the input bar's boxes and buttons, the system buttons, the advert and
// match-list bars' tabs, digits and blocks, the safe-box dialogs' banner,
// frame, key and buttons, and the faces of the face panel (an animated
// picture "obf" + code and a thumbnail "obfs" + code each) with their index
// text. Every face is drawn here from its number: a hue, eyes and a mouth.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

// The full width of the side bar, shared by the strip and by the band pictures stacked in it, so
// that their edges line up. The match-list block is narrower at 238.
constexpr int kBarWidth = 250;
// The face codes: two characters each, first from one row, second from the
// other; 10 x 8 = 80 faces, a full page of the panel (78) and a second page.
constexpr const char* kFaceFirst[] = {"开", "笑", "哭", "怒", "惊", "喜", "羞", "困", "酷", "晕"};
// The length of this row, 8, is also the divisor that Build and FaceIndexText use to split a face
// number: i / 8 picks from the first row, i % 8 from this one. Face 13 gives 1 and 5, so its code
// is 笑鼻. Adding an entry here means changing that 8 in both places.
constexpr const char* kFaceSecond[] = {"心", "脸", "眼", "嘴", "眉", "鼻", "头", "手"};
// Must stay the product of the two row lengths. A larger count would let i / 8 run past the end of
// kFaceFirst.
constexpr int kFaceCount = 80;

// Frame 1 is the flat look: equal top and bottom colours and square corners, so it shows no
// shading and no rounding at its ends. The other frames get a gradient and corners of 3. The side
// lines sit half a pixel in, so that a line of width 1 covers exactly the outermost column.
void DrawBarStrip(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  const uint32_t top = frame == 1 ? 0x2E6A48 : 0x3C7A56, bottom = frame == 1 ? 0x2E6A48 : 0x1F4E34;
  f.RoundRect(0, 0, w, h, frame == 1 ? 0 : 3, top, bottom);
  f.Line(0.5, 0, 0.5, h, 1, kGoldDark);
  f.Line(w - 0.5, 0, w - 0.5, h, 1, kGoldDark);
}

// The label is a small code rather than a caption. A first letter l gives the light colours and
// anything else the dark ones; a second letter t draws the gold line along the top, b along the
// bottom. "l" alone has its terminator in second place and so gets no line, and a null label means
// dark without a line.
void DrawPanelBand(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const bool light = spec.label && spec.label[0] == 'l';
  f.RoundRect(0, 0, w, h, 0, light ? 0xF3F7EC : 0x2F6B4A, light ? 0xE2EBD6 : 0x1D4A32);
  if (spec.label && spec.label[1] == 't') f.Line(0, 0.5, w, 0.5, 1, kGoldDark);
  if (spec.label && spec.label[1] == 'b') f.Line(0, h - 0.5, w, h - 0.5, 1, kGoldDark);
}

void DrawInputBox(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 3, 0x8CA47C, 0x6E8A60);
  f.RoundRect(1, 1, w - 1, h - 1, 2, 0xFFFFFF, 0xF1F6EA);
}

// Draws the key that the glyph buttons also build on. The four colour pairs are indexed by frame %
// 4, so the frame must not be negative. A null or empty label leaves the face blank, which
// DrawGlyphButton depends on.
void DrawSmallButton(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const uint32_t top[] = {0xF6E7B5, 0xFFF3C8, 0xC9AE62, 0xB0B0B0};
  const uint32_t bottom[] = {0xC99A3A, 0xDDB04C, 0x9C7A2C, 0x8A8A8A};
  f.RoundRect(0, 0, w, h, 4, top[frame % 4], bottom[frame % 4]);
  f.RoundFrame(0, 0, w, h, 4, kGoldDark);
  if (spec.label && *spec.label) f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), spec.label, 12, 400, kInk);
}

// System and tool buttons: a rounded key with a glyph.
void DrawGlyphButton(Frame& f, int frame, const PictureSpec& spec) {
  // The key is drawn first, through a copy of the spec with an empty label; with the original
  // label the glyph's code letter would be printed as a caption. The draw pointer can be null
  // because DrawSmallButton does not read it.
  DrawSmallButton(f, frame, PictureSpec{spec.name, spec.width, spec.height, spec.frames, nullptr, ""});
  const double w = f.Width(), h = f.Height(), c = w / 2, m = h / 2;
  switch (spec.label[0]) {
    case 'f':  // face
      f.Disc(c, m, h / 2 - 4, 0xFFE08A, 0xD4A020);
      f.Disc(c - 3, m - 2, 1.2, kInk, kInk);
      f.Disc(c + 3, m - 2, 1.2, kInk, kInk);
      f.Line(c - 3, m + 3, c + 3, m + 3, 1.2, kInk);
      break;
    case 'c':  // clear: a broom stroke
      f.Line(c - 5, m + 5, c + 5, m - 5, 2, kInk);
      f.Line(c - 6, m + 2, c - 2, m + 6, 2, kRed);
      break;
    case 's':  // screenshot: a camera
      f.RoundRect(c - 6, m - 4, c + 6, m + 5, 2, kInk, kInk);
      f.Disc(c, m, 2.5, 0xFFFFFF, 0xC0C0C0);
      break;
    case 'p':  // complaint: an exclamation mark
      f.Line(c, m - 6, c, m + 2, 2, kRed);
      f.Disc(c, m + 5, 1.3, kRed, kRed);
      break;
    case 'b':  // safe box
      f.RoundRect(c - 6, m - 5, c + 6, m + 6, 1, kGreyDark, kInk);
      f.Disc(c, m, 2, kGoldLight, kGold);
      break;
    case 'q':  // quick chat: a down arrow
      f.Triangle(c - 4, m - 2, c + 4, m - 2, c, m + 3, kInk);
      break;
    case 'n':  // send
      f.Text(static_cast<int>(c), static_cast<int>(m), "发送", 12, 400, kInk);
      break;
    // The two paging arrows are the only glyphs that turn grey in frame 3. The others keep their
    // colours there and rely on the grey key beneath.
    case '<':
      f.Triangle(c + 3, m - 5, c + 3, m + 5, c - 4, m, frame == 3 ? kGrey : kInk);
      break;
    case '>':
      f.Triangle(c - 3, m - 5, c - 3, m + 5, c + 4, m, frame == 3 ? kGrey : kInk);
      break;
    default: break;
  }
}

// Frames 2 and 4 are the lit looks, with a light ground and bold dark text. The body is drawn 6
// pixels taller than the picture, more than its corner radius of 5, so the lower rounding falls
// outside and the tab meets what lies below it with a straight edge.
void DrawTab(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const bool on = frame == 2 || frame == 4;
  f.RoundRect(0, 0, w, h + 6, 5, on ? 0xF3F7EC : 0x5E9A74, on ? 0xE2EBD6 : 0x2F6B4A);
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), spec.label, 12, on ? 700 : 400, on ? kInk : kIvory);
}

// Frame n holds the digit n: the number objects take one frame a digit.
void DrawDigits(Frame& f, int frame, const PictureSpec& spec) {
  // The second element ends the string for Text. The text size follows the picture's height less
  // 4, so the 20-pixel digits use 16 and the 14-pixel ones 10.
  const char d[2] = {static_cast<char>('0' + frame % 10), 0};
  f.Text(f.Width() / 2, f.Height() / 2, d, f.Height() - 4, 700, spec.label[0] == 'r' ? kGoldLight : kIvory, 0);
}

void DrawRule(Frame& f, int, const PictureSpec&) { f.Line(f.Width() / 2.0, 0, f.Width() / 2.0, f.Height(), 1, kGoldDark); }

void DrawSlash(Frame& f, int, const PictureSpec&) {
  f.Line(f.Width() - 2, 2, 2, f.Height() - 2, 2, kIvory);
}

void DrawMatchBlock(Frame& f, int frame, const PictureSpec&) {
  const uint32_t looks[] = {0xFFF2B8, 0xE8F0DC, 0xF4F8EE, 0xE0E8D8, 0xF0F4EA, 0xD8E8C8};
  f.RoundRect(0, 0, f.Width(), f.Height(), 0, looks[frame % 6], Mix(looks[frame % 6], 0xA0B890, 0.2));
}

void DrawBanner(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(0, 0, w, h, 4, 0x3C7A56, 0x1F4E34);
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), "安全存银 随存随取", 14, 700, kGoldLight, 0);
}

void DrawSafeFrame(Frame& f, int, const PictureSpec&) {
  f.RoundFrame(0, 0, f.Width(), f.Height(), 6, 0x96AFA5);
}

// The shaft begins at h / 1.5, which is the right edge of the round head: centre h / 3 plus radius
// h / 3. At 48 x 32 that is about 21, and the single tooth hangs at x = 42. The hole is painted
// white, not left open.
void DrawKey(Frame& f, int, const PictureSpec&) {
  const double h = f.Height();
  f.Disc(h / 3, h / 2, h / 3, kGoldLight, kGoldDark);
  f.Disc(h / 3, h / 2, h / 8, 0xFFFFFF, 0xFFFFFF);
  f.Line(h / 1.5, h / 2, f.Width() - 2, h / 2, 3, kGold);
  f.Line(f.Width() - 6, h / 2, f.Width() - 6, h / 2 + 6, 3, kGold);
}

void DrawIconBox(Frame& f, int, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  f.RoundRect(1, 1, w - 1, h - 1, 2, spec.label[0] == 'g' ? kGoldLight : kGreyDark, spec.label[0] == 'g' ? kGold : kInk);
}

void DrawNoticeBadge(Frame& f, int, const PictureSpec&) {
  f.RoundRect(0, 0, f.Width(), f.Height(), 3, kRed, 0x801010);
  f.Text(f.Width() / 2, f.Height() / 2, "系统", 12, 700, 0xFFFFFF);
}

// Two triangles share the edge at h / 2.5, 6.4 pixels down in a 16-pixel picture; the lower one is
// mixed with dark blue to read as the underside.
void DrawDiamond(Frame& f, int frame, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  const uint32_t c = frame == 0 ? 0x3A7BD5 : 0x6FA8F0;
  f.Triangle(w / 2, 1, w - 1, h / 2.5, 1, h / 2.5, c);
  f.Triangle(1, h / 2.5, w - 1, h / 2.5, w / 2, h - 1, Mix(c, 0x102A60, 0.3));
}

// A face from its number: hue, eyes and mouth vary; frame 1 blinks.
void DrawNumberedFace(Frame& f, int frame, const PictureSpec& spec) {
  // The label is the decimal text that Build made from the face's number. It must not be negative,
  // since its remainders index the colour table below.
  const int n = std::atoi(spec.label);  // the face's number
  // All offsets are in units of s, 1 for the 48-pixel picture and 2/3 for the 32-pixel thumbnail,
  // so both show the same face.
  const double w = f.Width(), c = w / 2, s = w / 48.0;
  const uint32_t hues[] = {0xFFE08A, 0xFFC6A0, 0xC8E6A0, 0xA0D8F0, 0xF0B0D0, 0xFFD060, 0xE0C0FF, 0xB0F0D0};
  const uint32_t skin = hues[n % 8];
  f.Disc(c, c, c - 1, skin, Mix(skin, kGoldDark, 0.5));
  // Half the eye's height. Only numbers divisible by 3 close their eyes in frame 1; the others are
  // animated just by the mouth, which drops one unit there.
  const double eye = frame == 1 && n % 3 == 0 ? 0.8 * s : 2.5 * s;
  const double ex = (5 + n % 3) * s, ey = (6 + (n / 3) % 2) * s;
  f.RoundRect(c - ex - 4 * s, c - ey - eye, c - ex, c - ey + eye, s, kInk, kInk);
  f.RoundRect(c + ex, c - ey - eye, c + ex + 4 * s, c - ey + eye, s, kInk, kInk);
  const double my = c + (7 + frame) * s;
  // The mouth changes every 8 numbers and the hue with each number, so the two together repeat
  // after 40. The eye spacing, n % 3, then differs because 40 leaves 1, so none of the numbers 0
  // to 82 share a face.
  switch ((n / 8) % 5) {
    case 0: f.Line(c - 8 * s, my, c + 8 * s, my, 2 * s, kInk); break;
    case 1: f.Disc(c, my + 2 * s, 3 * s, kInk, kRed); break;
    case 2: f.Triangle(c - 7 * s, my - 2 * s, c + 7 * s, my - 2 * s, c, my + 5 * s, kInk); break;
    case 3: f.Line(c - 7 * s, my + 3 * s, c + 7 * s, my - 3 * s, 2 * s, kInk); break;
    default: f.Line(c - 8 * s, my, c, my + 4 * s, 2 * s, kInk), f.Line(c, my + 4 * s, c + 8 * s, my, 2 * s, kInk); break;
  }
}

// PictureSpec holds bare pointers, so the generated names and numbers live in static vectors that
// outlast this call. Calling it again would clear them and leave the earlier table's pointers
// dangling; SidePictures therefore calls it once.
std::vector<PictureSpec> Build() {
  static std::vector<std::string> names, numbers;
  std::vector<PictureSpec> v = {
      {"bit_SystemBar", kBarWidth, 8, 3, DrawBarStrip, nullptr},
      {"SystemOperateBar", kBarWidth, 40, 1, DrawPanelBand, "dt"},
      {"SystemMatchListBar", kBarWidth, 380, 1, DrawPanelBand, "dt"},
      {"SystemInputBar", kBarWidth, 60, 1, DrawPanelBand, "dt"},
      {"SystemChatBox1", kBarWidth, 8, 1, DrawPanelBand, "lt"},
      {"SystemChatBox2", kBarWidth, 16, 1, DrawPanelBand, "l"},
      {"SystemChatBox3", kBarWidth, 8, 1, DrawPanelBand, "lb"},
      {"InputBoxBkg", 120, 22, 1, DrawInputBox, nullptr},
      {"InputBarBoxBK", 120, 24, 1, DrawInputBox, nullptr},
      {"btnQuickChat", 18, 20, 4, DrawGlyphButton, "q"},
      {"btnSendChat", 44, 22, 4, DrawGlyphButton, "n"},
      {"btnFace", 22, 22, 4, DrawGlyphButton, "f"},
      {"vq清屏按钮", 22, 22, 4, DrawGlyphButton, "c"},
      {"vq截屏按钮", 22, 22, 4, DrawGlyphButton, "s"},
      {"vq投诉按钮", 22, 22, 4, DrawGlyphButton, "p"},
      {"vq保险箱按钮", 22, 22, 4, DrawGlyphButton, "b"},
      {"obf向前翻页", 24, 24, 4, DrawGlyphButton, "<"},
      {"obf向后翻页", 24, 24, 4, DrawGlyphButton, ">"},
      {"btnAdvertTab", 80, 22, 5, DrawTab, "广告"},
      {"btnDepositTab", 80, 22, 5, DrawTab, "银子记录"},
      {"btnScoreTab", 80, 22, 5, DrawTab, "积分记录"},
      {"bitHistoryTitle", 64, 20, 1, DrawPanelBand, "lb"},
      {"jf_line", 2, 16, 1, DrawRule, nullptr},
      {"digitUserRank", 14, 20, 10, DrawDigits, "r"},
      {"digitUserRest", 10, 14, 10, DrawDigits, "s"},
      {"bitDivision", 12, 16, 1, DrawSlash, nullptr},
      {"MatchListBlock", 238, 22, 6, DrawMatchBlock, nullptr},
      {"保险箱广告", 360, 50, 1, DrawBanner, nullptr},
      {"保险箱框线", 340, 50, 1, DrawSafeFrame, nullptr},
      {"保险箱按钮", 90, 26, 4, DrawSmallButton, ""},
      {"保险箱钥匙", 48, 32, 1, DrawKey, nullptr},
      {"快速设银图标", 16, 16, 1, DrawIconBox, "g"},
      {"保险箱图标", 16, 16, 1, DrawIconBox, "k"},
      {"vq系统通知", 30, 16, 1, DrawNoticeBadge, nullptr},
      {"vq蓝钻", 16, 16, 2, DrawDiamond, nullptr},
  };
  names.clear();
  names.reserve(2 * kFaceCount + 6);
  // Each face adds two neighbouring names, the picture at 2 * i and the thumbnail at 2 * i + 1.
  // Face 13 has entries 26 and 27.
  for (int i = 0; i < kFaceCount; ++i) {
    const std::string code = std::string(kFaceFirst[i / 8]) + kFaceSecond[i % 8];
    names.push_back("obf" + code);
    names.push_back("obfs" + code);
  }
  // These three codes get thumbnails only and land at 160 to 162, after the pairs.
  for (const char* shared : {"打牌", "疑问", "抱歉"}) names.push_back(std::string("obfs") + shared);
  numbers.clear();
  // One number for each face and three more, 80 to 82, for the shared thumbnails.
  for (int i = 0; i < kFaceCount + 3; ++i) numbers.push_back(std::to_string(i));
  // Pointers are taken only from here on, when both vectors are complete. A later push_back could
  // move the strings and invalidate every c_str() already stored.
  for (int i = 0; i < kFaceCount; ++i) {
    v.push_back({names[2 * i].c_str(), 48, 48, 2, DrawNumberedFace, numbers[i].c_str()});
    v.push_back({names[2 * i + 1].c_str(), 32, 32, 1, DrawNumberedFace, numbers[i].c_str()});
  }
  // Entry k = 160 takes numbers[80] and 162 takes numbers[82], continuing after the ordinary
  // faces.
  for (size_t k = 2 * kFaceCount; k < names.size(); ++k)
    v.push_back({names[k].c_str(), 32, 32, 1, DrawNumberedFace, numbers[kFaceCount + (k - 2 * kFaceCount)].c_str()});
  return v;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the returned span and
// the strings behind it stay valid.
std::span<const PictureSpec> SidePictures() {
  static const std::vector<PictureSpec> pictures = Build();
  return pictures;
}

// Writes code=index pairs separated by bars. The indexes are not the numbers the faces are drawn
// from: the shared codes hold 1 to 3 here but are drawn as 80 to 82.
std::string FaceIndexText() {
  // The pictures of 打牌, 疑问 and 抱歉 live in the frame's pack (the message
  // boxes show them); their thumbnails are here.
  std::string text = "打牌=1|疑问=2|抱歉=3";
  // Indexes 1 to 3 are taken, so face i gets i + 4: 开心 is 4 and the last, 晕手, is 83. The order
  // must match Build's, which makes the codes by the same division.
  for (int i = 0; i < kFaceCount; ++i)
    text += "|" + std::string(kFaceFirst[i / 8]) + kFaceSecond[i % 8] + "=" + std::to_string(i + 4);
  return text;
}

}  // namespace skin
