/*
 * Places the bar's children from its top-left corner: system buttons in a row, then the input box
 * with the edit and phrase button inside it, and the send button at the right edge.
 */
#include "mahjong/mahjong_input_bar.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "ui/button_object.h"
#include "ui/rich_edit_object.h"

void CMahjongInputBar::Layout() {
  PlaceDepths();
  const double L = GetX() - width_ / 2.0, T = GetY() - height_ / 2.0, R = L + width_;
  int x = 20;
  for (int i = 0; i < kMaxSystemButtons; ++i) {
    CButtonObject* b = GetSystemButton(i);
    // A missing button takes no room, so the next one moves up.
    if (!b) continue;
    b->MoveTo(L + x, T + 2 + b->GetHeight() / 2);
    b->Update();
    x += static_cast<int>(b->GetWidth()) + 10;
  }
  DrawBody();
  ImageInfo back;
  GetImageInfo(&back, InputBackImage(), 0);
  const int hb = back.height;
  const int sendW = send_ ? static_cast<int>(send_->GetWidth()) : 0;
  const int quickW = quickChat_ ? static_cast<int>(quickChat_->GetWidth()) : 0;
  // A 260-pixel bar with a 50-pixel send button leaves 190; the floor of 1 keeps the width
  // positive on very narrow bars.
  const int bw = std::max(width_ - sendW - 20, 1);
  const double cy = T + 31 + (3 * hb) / 4;
  CanvasObject* box = PlaceInputBackground(bw, L + 25, cy - hb / 2.0);
  if (box) box->MoveTo(L + 25 + bw / 2, cy);
  if (box && input_) {
    input_->ResizeView(std::max(bw - quickW - 15, 1), static_cast<int>(input_->GetHeight()));
    // Shifts the edit left by half the phrase button's width to leave that button room inside the
    // box.
    input_->MoveTo(box->GetX() - quickW / 2.0 + 3, cy);
    input_->Update();
  }
  if (box && quickChat_) {
    quickChat_->MoveTo(box->GetRight() - quickW / 2.0 - 5, cy);
    quickChat_->Update();
  }
  if (send_) {
    send_->MoveTo(R - sendW / 2.0, cy);
    send_->Update();
  }
  PlaceDialogs();
}
