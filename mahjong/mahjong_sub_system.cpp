#include "mahjong/mahjong_sub_system.h"

#include "engine/image_record.h"
#include "mahjong/mahjong_chat_box.h"
#include "mahjong/mahjong_input_bar.h"
#include "mahjong/score_history_bar.h"

SideBarBoxes CMahjongSubSystem::LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) {
  ImageInfo divider;
  GetImageInfo(&divider, kSeparatorImage, kDividerFrame);
  return LayoutMahjongSideBar(m, left, top, width, height, divider.record ? divider.height : 0);
}

CAdvertBar* CMahjongSubSystem::CreateAdvertBar() { return Register(new CScoreHistoryBar, GetZ() + kAdvertZ); }

CChatBox* CMahjongSubSystem::CreateChatBox() { return Register(new CMahjongChatBox, GetZ() + kChatZ); }

CInputBar* CMahjongSubSystem::CreateInputBar() { return Register(new CMahjongInputBar, GetZ() + kInputZ); }
