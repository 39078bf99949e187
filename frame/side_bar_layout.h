// Where the bars of the side area go: their heights from the layout metrics
// and skin pictures, and their centres and sizes inside the side area, for
// the frame's own stacking and for the mahjong game's (narrower bars, the
// user list two pixels below the score board, a gap above the chat box that
// depends on the view height). Pure arithmetic, so that every window width
// can be checked without a window.
#pragma once

#include <optional>

// The inputs: engine globals 50007..50011 (LayoutMetricId), skin picture
// heights (frame 0) and the room's kind.
struct SideBarMetrics {
  int tabHeight = 0;      // G(50007)
  int headerHeight = 0;   // G(50008)
  int rowHeight = 0;      // G(50009)
  int scrollHeight = 0;   // G(50011)
  int chairs = 4;
  int operateBar = 0;     // "SystemOperateBar", 0 without an operate bar
  int matchListBar = 0;   // "SystemMatchListBar"
  int userListHead = 0;   // "SystemUserListBar"
  int userRow = 0;        // "UserListBlock"
  int inputBar = 0;       // "SystemInputBar"
  bool match = false;
  bool hiddenTables = false;
  int viewHeight = 0;     // the mahjong gap rule
};

struct BarBox {
  int cx = 0, cy = 0;
  int w = 0, h = 0;
};

struct SideBarBoxes {
  std::optional<BarBox> advert, matchList, userList, separator, divider, chat, input;
};

int AdvertBarHeight(const SideBarMetrics& m);
int UserListBarHeight(const SideBarMetrics& m);
int ChatBoxHeight(const SideBarMetrics& m, int areaHeight);
int MahjongChatBoxHeight(const SideBarMetrics& m, int areaHeight);

// The frame's stacking inside (left, top, width, height).
SideBarBoxes LayoutSideBar(const SideBarMetrics& m, int left, int top, int width, int height);
// The mahjong game's; dividerHeight = frame 2 of "bit_SystemBar".
SideBarBoxes LayoutMahjongSideBar(const SideBarMetrics& m, int left, int top, int width, int height,
                                  int dividerHeight);

// The side bar's width for a main window: fitted (covering the work area of
// that width) or restored.
int SideBarWidthFor(bool fitted, int workAreaWidth);
