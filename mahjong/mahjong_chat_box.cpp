/*
 * Fits the chat view to the box and paints its background; without a view only the face panel is
 * placed.
 */
#include "mahjong/mahjong_chat_box.h"

#include "engine/image_record.h"
#include "frame/chat_view.h"

void CMahjongChatBox::DrawBackground() {
  PlaceFacePanel();
  CChatView* view = GetView();
  if (view == nullptr) return;
  const int w = BoxWidth(), h = BoxHeight();
  view->MoveTo(GetX(), GetY());
  view->SetZ(GetZ() + 0.1);
  view->ResizeBackground(w, h);
  ImageInfo top, middle, bottom;
  GetImageInfo(&top, kTopImage, 0);
  GetImageInfo(&middle, kMiddleImage, 0);
  GetImageInfo(&bottom, kBottomImage, 0);
  if (top.record) view->DrawBackImage(top, 0, 0, w, top.height);
  // A zero height would loop forever. With h 300, top 30, middle 50 and bottom 40, pieces start at
  // 30 to 230; the last overruns 260 and the bottom piece, drawn later, covers it.
  if (middle.record && middle.height > 0)
    for (int y = top.height; y < h - bottom.height; y += middle.height) view->DrawBackImage(middle, 0, y, w, middle.height);
  if (bottom.record) view->DrawBackImage(bottom, 0, h - bottom.height, w, bottom.height);
  view->SetMargins(kMarginX, kMarginY);
  view->ResizeView(w - kViewInsetW, h - kViewInsetH);
  view->Update();
}
