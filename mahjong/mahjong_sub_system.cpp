/*
 * Supplies the side bar with the mahjong bars and paints the strip that divides it. The strip's
 * picture is looked up at two points: LayoutBoxes passes its height on so that room is kept for
 * it, and DrawDivider paints it into the divider box. OnLayout runs the frame's layout first,
 * because DrawDivider works from the boxes.
 */
#include "mahjong/mahjong_sub_system.h"

#include "engine/canvas_object.h"
#include "engine/image_record.h"
#include "mahjong/mahjong_app.h"
#include "mahjong/mahjong_chat_box.h"
#include "mahjong/mahjong_data.h"
#include "mahjong/mahjong_input_bar.h"
#include "mahjong/mahjong_user_list_bar.h"
#include "mahjong/score_history_bar.h"

SideBarBoxes CMahjongSubSystem::LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) {
  ImageInfo divider;
  GetImageInfo(&divider, kSeparatorImage, kDividerFrame);
  // Without the picture the height passed on is 0.
  return LayoutMahjongSideBar(m, left, top, width, height, divider.record ? divider.height : 0);
}

CAdvertBar* CMahjongSubSystem::CreateAdvertBar() { return Register(new CScoreHistoryBar, GetZ() + kAdvertZ); }

CUserListBar* CMahjongSubSystem::CreateUserListBar() { return SetUpUserListBar(new CMahjongUserListBar); }

CChatBox* CMahjongSubSystem::CreateChatBox() { return Register(new CMahjongChatBox, GetZ() + kChatZ); }

CInputBar* CMahjongSubSystem::CreateInputBar() { return Register(new CMahjongInputBar, GetZ() + kInputZ); }

int32_t CMahjongSubSystem::CurrentBaseSilver() {
  auto* app = dynamic_cast<CMahjongApp*>(CGameApp::Current());
  CMahjongData* data = app ? app->GetTableData() : nullptr;
  return data ? data->GetBaseSilver() : 0;
}

int CMahjongSubSystem::OnLayout() {
  CSubSystem::OnLayout();
  DrawDivider();
  return 1;
}

void CMahjongSubSystem::DrawDivider() {
  if (!Boxes().divider || Boxes().divider->h < 1) return;
  if (!divider_) {
    // The canvas is made once and its size here is provisional: each later call gives the same
    // object a surface of the box's size further down.
    divider_ = CreateCanvas(100, 25, kTransparent);
    if (!divider_) return;
    divider_->SetZ(GetZ() + kDividerZ);
  }
  const BarBox& b = *Boxes().divider;
  ImageInfo frame;
  GetImageInfo(&frame, kSeparatorImage, kDividerFrame);
  divider_->Create(b.w, b.h, kTransparent, divider_->GetRenderer());
  divider_->SetSize(b.w, b.h);
  divider_->Clear();
  if (frame.record) divider_->DrawImage(&frame, 0, 0, frame.width, frame.height, 0, 1.0);
  divider_->MoveTo(b.cx, b.cy);
  divider_->Show();
  divider_->Update();
}
