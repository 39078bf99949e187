// CMahjongChatBox: the mahjong side bar's chat box, its background in three
// pieces: "SystemChatBox1" on top, "SystemChatBox2" repeated, and
// "SystemChatBox3" closing it at the bottom.
#pragma once

#include "frame/chat_box.h"

class CMahjongChatBox : public CChatBox {
 public:
  static constexpr const char* kBottomImage = "SystemChatBox3";
  void DrawBackground() override;
};
