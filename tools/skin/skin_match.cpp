// skins/match.obr: the match panel over the table. The entry states' and the
// waiting pictures are captions on a gold-framed band (the waiting ones with
// running dots), the begin and end shows a banner that swells in, the
// buttons the boxes' gold buttons, the glyph strips one character a frame
// (the j-th character of the strip's text is frame j) and the result
// dialog a board on the transparent key colour.
#include <cstring>

#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

constexpr int kBandWidth = 300, kBandHeight = 64;
constexpr int kGlyphWidth = 22, kGlyphHeight = 26;

// Characters of a GBK text: a lead byte from 0x81 takes its trail byte.
int GbkLength(const char* s) {
  int n = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++n) p += (*p >= 0x81 && p[1]) ? 2 : 1;
  return n;
}

std::string GbkChar(const char* s, int index) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  for (int i = 0; *p; ++i) {
    const int len = (*p >= 0x81 && p[1]) ? 2 : 1;
    if (i == index) return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    p += len;
  }
  return {};
}

// A caption band; waiting pictures (label starting '~') run three dots.
void DrawBand(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const bool waiting = spec.label[0] == '~';
  const char* text = waiting ? spec.label + 1 : spec.label;
  f.RoundRect(0, 0, w, h, 12, kGoldLight, kGoldDark);
  f.RoundRect(3, 3, w - 3, h - 3, 10, 0x24523A, 0x0F2A1C);
  f.Text(static_cast<int>(w / 2) - (waiting ? 14 : 0), static_cast<int>(h / 2), text, 18, 700, kGoldLight, 0);
  if (!waiting) return;
  const double x = w / 2 + 9.0 * GbkLength(text) - 6;
  for (int i = 0; i < 3; ++i) f.Disc(x + i * 9, h / 2 + 6, 2.5, i < frame % 4 ? kGoldLight : kGreyDark, kGoldDark);
}

// The begin and end banners: the plate grows over the frames.
void DrawBanner(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const double t = (frame + 1.0) / spec.frames, mx = w * (1 - t) / 2, my = h * (1 - t) / 2;
  f.RoundRect(mx, my, w - mx, h - my, 14 * t + 2, kGoldLight, kRed);
  f.RoundRect(mx + 4, my + 4, w - mx - 4, h - my - 4, 12 * t, 0x8A1A1A, 0x4A0A0A);
  if (frame == spec.frames - 1) f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2), spec.label, 28, 700, kGoldLight, 0);
}

void DrawButton(Frame& f, int frame, const PictureSpec& spec) {
  const int s = frame < 0 || frame > 3 ? 0 : frame;
  const uint32_t tops[4] = {0xF2D27A, 0xFFE9A6, 0xB8902E, 0xBDBDB5};
  const uint32_t bottoms[4] = {0xB8902E, 0xD4A93A, 0xF2D27A, 0x8A8A84};
  const double w = f.Width(), h = f.Height(), d = s == kPressed ? 1 : 0;
  f.RoundRect(0, 0, w, h, 6, kGoldDark, kInk);
  f.RoundRect(1, 1, w - 1, h - 1, 5, tops[s], bottoms[s]);
  f.Text(static_cast<int>(w / 2 + d), static_cast<int>(h / 2 + d), spec.label, 16, 700, s == kDisabled ? kGreyDark : kInk);
}

// One character of the strip's text a frame, gold with a shadow.
void DrawGlyph(Frame& f, int frame, const PictureSpec& spec) {
  const std::string c = GbkChar(spec.label, frame);
  f.Text(f.Width() / 2, f.Height() / 2, c.c_str(), 20, 700, kGoldLight, 0);
}

void DrawRankGlyph(Frame& f, int frame, const PictureSpec& spec) {
  const std::string c = GbkChar(spec.label, frame);
  f.Text(f.Width() / 2, f.Height() / 2, c.c_str(), 30, 700, 0xFFE040, 0x801010);
}

// The result dialog: a board on the key colour (its corners stay clear).
void DrawResultDialog(Frame& f, int, const PictureSpec&) {
  const double w = f.Width(), h = f.Height();
  uint32_t* px = f.Pixels();
  for (int i = 0; i < f.Width() * f.Height(); ++i) px[i] = 0xFFFF00FF;
  f.RoundRect(0, 0, w, h, 14, kGoldLight, kGoldDark);
  f.RoundRect(4, 4, w - 4, h - 4, 12, 0x6A1414, 0x2A0606);
  f.RoundFrame(8, 8, w - 8, h - 8, 10, kGold);
  f.RoundRect(12, 12, 66, 66, 6, kGoldLight, kGoldDark);
}

#define GLYPHS(name, text) {name, kGlyphWidth, kGlyphHeight, GbkLength(text), DrawGlyph, text}

const PictureSpec* Pictures(size_t* count) {
  static const PictureSpec kMatch[] = {
      {"animation_WaitArrangeTable", kBandWidth, kBandHeight, 4, DrawBand, "~正在分配桌子"},
      {"animation_WaitCaclRank", kBandWidth, kBandHeight, 4, DrawBand, "~正在计算排名"},
      {"animation_WaitFinal", kBandWidth, kBandHeight, 4, DrawBand, "~等待决赛开始"},
      {"animation_NoSignUp", kBandWidth, kBandHeight, 4, DrawBand, "~您还没有报名"},
      {"bit_SelfCancel", kBandWidth, kBandHeight, 1, DrawBand, "您已退出本场比赛"},
      {"bit_Washout", kBandWidth, kBandHeight, 1, DrawBand, "很遗憾，您已被淘汰"},
      {"bit_MatchEnd", kBandWidth, kBandHeight, 1, DrawBand, "本场比赛已经结束"},
      {"bit_MatchStarted", kBandWidth, kBandHeight, 1, DrawBand, "比赛已经开始"},
      {"bit_MatchLate", kBandWidth, kBandHeight, 1, DrawBand, "报名已经截止"},
      {"bit_SystemCancel", kBandWidth, kBandHeight, 1, DrawBand, "比赛已被取消"},
      {"bit_WaitSignUpCheck", kBandWidth, kBandHeight, 1, DrawBand, "报名审核中"},
      {"bit_SystemRejected", kBandWidth, kBandHeight, 1, DrawBand, "报名未通过审核"},
      {"animation_MatchBegin", 320, 90, 6, DrawBanner, "比赛开始"},
      {"animation_MatchEnd", 320, 90, 6, DrawBanner, "比赛结束"},
      {"btn_signup", 110, 38, 4, DrawButton, "报名"},
      {"btn_giveup", 90, 32, 4, DrawButton, "退赛"},
      {"btn_Award", 90, 30, 4, DrawButton, "领奖"},
      {"btn_ExChange", 90, 30, 4, DrawButton, "兑奖"},
      GLYPHS("word_waitmatchstart", "比赛倒计时:天时分秒小报名费银两通宝"),
      GLYPHS("word_washturn", "定局淘汰第轮"),
      GLYPHS("word_resttable", "还有桌游戏中前名晋级，"),
      GLYPHS("digit_waitmatchstart", "0123456789"),
      {"digit_MatchRank", 24, 36, 10, DrawRankGlyph, "0123456789"},
      {"char_第", 36, 36, 1, DrawRankGlyph, "第"},
      {"char_名", 36, 36, 1, DrawRankGlyph, "名"},
      {"MatchResultDlg", 300, 230, 1, DrawResultDialog, nullptr},
  };
#undef GLYPHS
  *count = std::size(kMatch);
  return kMatch;
}

}  // namespace

std::span<const PictureSpec> MatchPictures() {
  size_t n = 0;
  const PictureSpec* p = Pictures(&n);
  return {p, n};
}

}  // namespace skin
