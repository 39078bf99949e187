/*
 * Gives the bar its picture as a body, and spreads the buttons over it again whenever a place is
 * filled.
 */
#include "frame/operate_bar.h"

#include "engine/sprite_object.h"
#include "ui/button_object.h"

int COperateBar::OnCreate() {
  SetName(kName);
  ImageInfo info;
  GetImageInfo(&info, kImage, 0);
  if (info.record == nullptr) return 0;
  SpriteObject* body = CreateSprite(&info);
  if (body == nullptr) return 0;
  body->Show();
  SetBody(body, LINK_FOLLOW_ALL);
  Layout();
  return 1;
}

void COperateBar::SetButton(int place, CButtonObject* button) {
  if (place < 0 || place >= static_cast<int>(buttons_.size())) return;
  buttons_[static_cast<size_t>(place)] = button;
  Layout();
}

void COperateBar::Layout() {
  if (buttons_[0] == nullptr) return;
  const double bw = buttons_[0]->GetWidth();
  // The gaps before, between and after the buttons are equal: a 340 wide bar with 80 wide buttons
  // gives (340 - 240) / 4 = 25, so the centres lie 65, 170 and 275 from the left.
  const double g = (GetWidth() - 3 * bw) / 4;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (!buttons_[i]) continue;
    buttons_[i]->MoveTo(GetLeft() + g * static_cast<double>(i + 1) + bw * static_cast<double>(i) + bw / 2, GetY());
    buttons_[i]->Update();
  }
}
