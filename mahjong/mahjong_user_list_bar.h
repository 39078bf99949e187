// CMahjongUserListBar: the mahjong side bar's user list, the frame's list
// with bold column titles.
#pragma once

#include "frame/user_list_bar.h"

class CMahjongUserListBar : public CUserListBar {
 public:
  static constexpr int kBoldTitleWeight = 600;

 protected:
  int TitleWeight() override { return kBoldTitleWeight; }
};
