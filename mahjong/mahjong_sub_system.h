// CMahjongSubSystem: the mahjong game's side bar. The frame's side bar with
// the game's own bars (score history in place of the advert, the chat box
// and input bar on the game's pictures) and the mahjong stacking of its
// bars: the divider strip (frame 2 of the separator picture) sits between
// the upper bars and the chat.
#pragma once

#include "frame/sub_system.h"

class CMahjongSubSystem : public CSubSystem {
 public:
  static constexpr int kDividerFrame = 2;

 protected:
  SideBarBoxes LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) override;
  CAdvertBar* CreateAdvertBar() override;
  CChatBox* CreateChatBox() override;
  CInputBar* CreateInputBar() override;
};
