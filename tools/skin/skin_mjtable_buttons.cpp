// Also skins/mjtable.obr: the table's action buttons (chi, peng, kong, hu,
// pass and the cancel of a choice), the start button and its slogan. Each
// button is a four-frame strip: normal, hover, pressed, disabled.
#include "tools/skin/skin_table.h"

namespace skin {

namespace {

using namespace colour;

// A round gold key with the action's sign; the disabled look is grey.
void DrawActionButton(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height(), cx = w / 2, cy = h / 2, r = (w < h ? w : h) / 2 - 1;
  const uint32_t inner[] = {kGoldLight, 0xFFF0B0, kGold, 0xB8B8B8};
  const uint32_t outer[] = {kGoldDark, kGold, 0x6E5214, kGreyDark};
  const uint32_t ink[] = {kRed, 0xD83030, 0x8A1818, kGreyDark};
  const int s = frame % 4;
  f.Disc(cx, cy + 1, r, 0x000000, 0x000000);
  f.Disc(cx, cy, r, outer[s], outer[s]);
  f.Disc(cx, cy - (s == kPressed ? 0 : 1), r - 3, inner[s], outer[s]);
  f.Text(static_cast<int>(cx), static_cast<int>(cy + (s == kPressed ? 1 : 0)), spec.label, static_cast<int>(h * 0.46),
         700, ink[s], s == kDisabled ? -1 : 0xFFF6D8);
}

void DrawStartButton(Frame& f, int frame, const PictureSpec& spec) {
  const double w = f.Width(), h = f.Height();
  const uint32_t top[] = {0xF6D77A, 0xFFE9A0, 0xC9A042, 0xB8B8B8};
  const uint32_t bottom[] = {0xC08A26, 0xD89C30, 0x8C6A1C, 0x8A8A8A};
  const int s = frame % 4;
  f.RoundRect(0, 0, w, h, h / 2, kGoldDark, kGoldDark);
  f.RoundRect(2, 2, w - 2, h - 2, h / 2 - 2, top[s], bottom[s]);
  f.Text(static_cast<int>(w / 2), static_cast<int>(h / 2) + (s == kPressed ? 1 : 0), spec.label,
         static_cast<int>(h * 0.5), 700, s == kDisabled ? kGreyDark : kInk, -1);
}

void DrawSlogan(Frame& f, int, const PictureSpec& spec) {
  f.Text(f.Width() / 2, f.Height() / 2, spec.label, f.Height() - 10, 700, kGoldLight, kInk);
}

const PictureSpec kButtons[] = {
    {"btn_Chi_big", 56, 56, 4, DrawActionButton, "吃"},
    {"btn_Peng_big", 56, 56, 4, DrawActionButton, "碰"},
    {"btn_Gang_big", 56, 56, 4, DrawActionButton, "杠"},
    {"btn_Hu_big", 56, 56, 4, DrawActionButton, "胡"},
    {"btn_Guo_big", 56, 56, 4, DrawActionButton, "过"},
    {"btn_Xiao_big", 56, 56, 4, DrawActionButton, "消"},
    {"btn_StartGame", 128, 44, 4, DrawStartButton, "开始"},
    {"btn_AskCardView", 96, 32, 4, DrawStartButton, "求看牌"},
    {"bit_slogan", 260, 26, 1, DrawSlogan, "点击开始，与三位高手同桌"},
};

}  // namespace

std::span<const PictureSpec> ActionButtonPictures() { return kButtons; }

}  // namespace skin
