/*
 * Works out the places of the side bar's boxes from the metrics and the bar's rectangle, and draws
 * nothing. The advert and user list heights follow from the metrics, the input bar sits at the
 * bottom, and the chat box gets the height left over. In a match the match list takes the place of
 * advert, user list and separator. Boxes hold a centre and a size, hence the half heights. The
 * mahjong layout has the same structure with an inset width, larger gaps and a divider.
 */
#include "frame/side_bar_layout.h"

#include <algorithm>

namespace {

constexpr int kRestoredWidth = 250;
constexpr int kWideWidth = 282;
constexpr int kWideArea = 1280;
constexpr int kMahjongInset = 8;
constexpr int kTallView = 600;

// The advert bar keeps room for four rows even with 2 chairs; the user list goes by the real chair
// count.
int Rows(const SideBarMetrics& m) { return std::max(m.chairs, 4); }

}  // namespace

int AdvertBarHeight(const SideBarMetrics& m) {
  return m.scrollHeight + m.rowHeight * Rows(m) + m.headerHeight + m.tabHeight + 1;
}

int UserListBarHeight(const SideBarMetrics& m) {
  // The -2 cancels the 2 that LayoutSideBar adds to the separator, which is then exactly as high
  // as the advert bar.
  if (m.hiddenTables) return -2;
  return (m.chairs + 1) * m.userRow + m.userListHead + m.scrollHeight;
}

int ChatBoxHeight(const SideBarMetrics& m, int h) {
  if (m.match) return h - m.operateBar - m.matchListBar - m.inputBar;
  // With h 700, advert 200, operate bar 30, user list 150 and input 100, this leaves 219. It can
  // be negative in a low window.
  return h - AdvertBarHeight(m) - m.operateBar - UserListBarHeight(m) - m.inputBar - 1;
}

int MahjongChatBoxHeight(const SideBarMetrics& m, int h) {
  if (m.match) return h - m.operateBar - m.matchListBar - m.inputBar;
  const int gap = m.viewHeight > kTallView ? 3 : 6;
  return h - gap - AdvertBarHeight(m) - m.operateBar - UserListBarHeight(m) - m.inputBar;
}

SideBarBoxes LayoutSideBar(const SideBarMetrics& m, int L, int T, int W, int H) {
  SideBarBoxes b;
  const int cx = L + W / 2;
  const int op = m.operateBar;
  if (m.match) {
    b.matchList = BarBox{cx, T + op + m.matchListBar / 2, W, m.matchListBar};
  } else {
    const int adv = AdvertBarHeight(m), ul = UserListBarHeight(m);
    b.advert = BarBox{cx, T + adv / 2, W - 2, adv};
    b.userList = BarBox{cx, T + op + adv + ul / 2, W - 2, ul};
    const int s = ul + adv + 2;
    b.separator = BarBox{cx, T + op + s / 2, W, s};
  }
  const int chat = ChatBoxHeight(m, H);
  // Without at least one pixel of height the chat box keeps its default value. For an odd W the
  // centre is rounded up: 251 gives L + 126, where cx is L + 125.
  if (chat >= 1) b.chat = BarBox{L + (W + 1) / 2, T + H - m.inputBar - chat / 2, W, chat};
  b.input = BarBox{cx, T + H - m.inputBar / 2, W, m.inputBar};
  return b;
}

SideBarBoxes LayoutMahjongSideBar(const SideBarMetrics& m, int L, int T, int W, int H, int dividerHeight) {
  SideBarBoxes b;
  const int cx = L + W / 2;
  const int op = m.operateBar, bw = W - kMahjongInset;
  if (m.match) {
    b.matchList = BarBox{cx, T + op + m.matchListBar / 2, bw, m.matchListBar};
  } else {
    const int adv = AdvertBarHeight(m), ul = UserListBarHeight(m);
    b.advert = BarBox{cx, T + adv / 2, bw, adv};
    b.userList = BarBox{cx, T + op + adv + 2 + ul / 2, bw, ul};
    const int s = ul + adv + 6;
    b.separator = BarBox{cx, T + op + s / 2, W, s};
    // Subtracting half the divider's height keeps its lower edge about 2 pixels past op + adv,
    // whatever that height is.
    b.divider = BarBox{cx, T + op + adv - (dividerHeight - 5) / 2, W, dividerHeight};
  }
  const int chat = MahjongChatBoxHeight(m, H);
  if (chat >= 1) b.chat = BarBox{L + (W + 1) / 2, T + H - m.inputBar - chat / 2, bw, chat};
  b.input = BarBox{cx, T + H - m.inputBar / 2, bw, m.inputBar};
  return b;
}

int SideBarWidthFor(bool fitted, int w) {
  if (!fitted) return kRestoredWidth;
  if (w >= kWideArea) return kWideWidth;
  // Two ninths of the width, but at least 250: 1200 gives 266, while 1000 gives 222 and is raised
  // to 250.
  return std::max(w * 2 / 9, kRestoredWidth);
}
