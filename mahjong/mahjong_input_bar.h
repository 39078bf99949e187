// CMahjongInputBar: the mahjong side bar's input bar: the frame's bar on the
// game's input picture ("InputBarBoxBK", a 20-pixel edit), laid out with
// the buttons 2 pixels from the top and the input box lower in the bar, a
// wider phrase list that opens 8 pixels above its button, and the green
// quick-deposit menu.
#pragma once

#include "frame/input_bar.h"

inline constexpr DepositMenuColours kMahjongDepositColours = {0xE6EDD4, 0x708359, 0xE6EDD4, 0xCBD6C0,
                                                              0xCBD6C0, 0xDAE3D0, 0xE9EFDD};

class CMahjongInputBar : public CInputBar {
 public:
  static constexpr const char* kGameInputBackImage = "InputBarBoxBK";
  void Layout() override;

 protected:
  const char* InputBackImage() override { return kGameInputBackImage; }
  int InputBoxHeight() override { return 20; }
  DepositMenuColours DepositColours() override { return kMahjongDepositColours; }
  int PhraseListGap() override { return 8; }
  int PhraseListWidth() override { return 208; }
};
