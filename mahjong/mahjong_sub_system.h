// CMahjongSubSystem: the mahjong game's side bar. The frame's side bar with
// the game's own bars (score history in place of the advert, the chat box
// and input bar on the game's pictures) and the mahjong stacking of its
// bars: the divider strip (frame 2 of the separator picture) sits between
// the upper bars and the chat.
#pragma once

#include "frame/sub_system.h"

class CanvasObject;

class CMahjongSubSystem : public CSubSystem {
 public:
  static constexpr int kDividerFrame = 2;
  static constexpr double kDividerZ = 25;

  int OnLayout() override;

 protected:
  SideBarBoxes LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) override;
  CAdvertBar* CreateAdvertBar() override;
  CUserListBar* CreateUserListBar() override;
  CChatBox* CreateChatBox() override;
  CInputBar* CreateInputBar() override;
  // The base silver of the bout's table record.
  int32_t CurrentBaseSilver() override;

 private:
  // Frame 2 of the separator on the seam between the score board and the
  // user list; normal rooms only.
  void DrawDivider();
  CanvasObject* divider_ = nullptr;
};
