/*
 * Builds a list row from a picture sprite with a text canvas on top, and switches the picture's
 * frame as the mouse and the list act on it. The sprite's enter and leave events come back through
 * OnEvent, while a press goes to the owner as EVENT_ROW_SELECT carrying this row's pointer. The
 * selected flag decides whether hovering may change the look and whether the detail counts in
 * height, placement and showing. Create has to run first, since without the sprite looks and
 * fitting do nothing.
 */
#include "frame/option_item.h"

#include <algorithm>
#include <cstdint>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kKeepColour = 0xFF00FF;
constexpr double kLabelAbove = 0.01;
constexpr double kDetailAbove = 0.01;
constexpr const char* kFace = "宋体";
constexpr int kWeight = 400;
constexpr int kFallbackFontSize = 12;

// Clamps before the cast, so -5 gives 0, 20.7 gives 20 and anything too large gives kMaxSide.
int Side(double n) { return static_cast<int>(std::clamp(n, 0.0, double{CanvasObject::kMaxSide})); }

}  // namespace

void COptionItem::Create(int ownerId, ImageInfo image, int width, int height) {
  owner_ = ownerId;
  height_ = Side(height);
  row_ = CreateSprite(&image);
  if (row_ == nullptr) return;
  row_->Resize(Side(width), Side(height));
  SetBody(row_, LINK_FOLLOW_ALL);
  // The buffer is at least 1 by 1 even for an empty row; the Resize below still gives the label
  // the row's own size.
  label_ = CreateCanvas(std::max(Side(width), 1), std::max(Side(height), 1), kKey);
  if (label_ != nullptr) {
    label_->Resize(Side(width), Side(height));
    label_->SetZ(row_->GetZ() + kLabelAbove);
    row_->AddChild(label_, LINK_FOLLOW_ALL);
  }
  row_->Subscribe(EVENT_MOUSE_ENTER, GetId(), EVENT_MOUSE_ENTER, 0, 0);
  row_->Subscribe(EVENT_MOUSE_LEAVE, GetId(), EVENT_MOUSE_LEAVE, 0, 0);
  row_->Subscribe(EVENT_LBUTTON_DOWN, owner_, EVENT_ROW_SELECT, reinterpret_cast<std::intptr_t>(this), 0);
  SetIndex(index_);
}

void COptionItem::SetData(const void* data, unsigned length) {
  // A null pointer empties the copy, whatever length says.
  if (data == nullptr) length = 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  data_.assign(bytes, bytes + length);
}

void COptionItem::SetLook(int frame) {
  if (row_ == nullptr) return;
  // A frame the picture lacks leaves the current one on show, so a picture of two frames has no
  // hover or selected look.
  if (frame < row_->GetFrameCount()) row_->SetFrame(frame);
  row_->Update();
}

void COptionItem::SetIndex(int index) {
  index_ = index;
  // The second modulo keeps the stripe at 0 or 1 for negative indexes: -3 % 2 is -1, plus 2 is 1,
  // and 1 % 2 is 1.
  SetLook(selected_ ? kFrameSelected : ((index % 2) + 2) % 2);
}

void COptionItem::OnEnter() {
  if (!selected_) SetLook(kFrameHover);
}

void COptionItem::OnLeave() {
  if (!selected_) SetIndex(index_);
}

// Changes the look only. The selected flag is left to SetSelected, so until that is called leaving
// the row brings the stripe back.
void COptionItem::OnClick() { SetLook(kFrameSelected); }

void COptionItem::DrawLabel(const char* text, uint32_t colour, int size) {
  if (label_ == nullptr) return;
  if (size == 0) {
    GameCore* core = GetCore();
    size = core != nullptr ? core->GetIntProperty(PROP_OPTION_FONT_SIZE) : 0;
    if (size <= 0) size = kFallbackFontSize;
  }
  if (colour != kKeepColour) label_->SetTextColor(colour, 1.0);
  label_->SetFont(size, kWeight, kFace);
  label_->Clear();
  if (text != nullptr)
    label_->DrawTextCentred(label_->GetPixelWidth() / 2, label_->GetPixelHeight() / 2, text);
  label_->Update();
}

void COptionItem::SetSelected(int on) {
  if (on) {
    selected_ = 1;
    if (data_.empty()) return;
    // The detail is made on the first selection that has data, then kept and only hidden or shown.
    if (detail_ == nullptr && row_ != nullptr) {
      detail_ = CreateDetail();
      if (detail_ != nullptr) {
        detail_->SetZ(row_->GetZ() + kDetailAbove);
        row_->AddChild(detail_, kDetailLink);
      }
    }
    SetIndex(index_);
    AfterLayout();
    if (detail_ != nullptr) {
      detail_->Show();
      detail_->Update();
    }
    return;
  }
  selected_ = 0;
  if (detail_ != nullptr) {
    detail_->Hide();
    detail_->Update();
  }
  SetIndex(index_);
}

int COptionItem::GetItemHeight() {
  const double row = row_ != nullptr ? row_->GetHeight() : 0;
  const double detail = selected_ && detail_ != nullptr ? detail_->GetHeight() : 0;
  return Side(row + detail);
}

void COptionItem::MoveTo(double x, double y) {
  if (!selected_ || detail_ == nullptr || row_ == nullptr) {
    CRichItemObject::MoveTo(x, y);
    return;
  }
  // The row and its detail make one block centred on y.
  const double rowH = row_->GetHeight(), detailH = detail_->GetHeight();
  // With a row of 20, a detail of 60 and y = 100, f is 40: the row's centre goes to 70 (60 to 80)
  // and the detail's to 110 (80 to 140), so they touch without overlapping.
  const int f = static_cast<int>((rowH + detailH) / 2);
  CRichItemObject::MoveTo(x, y - f + rowH / 2);
  detail_->MoveTo(x, y + f - detailH / 2);
  detail_->SetZ(row_->GetZ() + kDetailAbove);
  detail_->Update();
}

void COptionItem::ShowItem() {
  CRichItemObject::ShowItem();
  if (detail_ == nullptr) return;
  if (selected_) detail_->Show();
  else detail_->Hide();
  detail_->Update();
}

void COptionItem::OnFit(int width, int) {
  if (row_ == nullptr) return;
  // The row's own height, not whatever a resized view left on it.
  const int w = Side(width);
  row_->Resize(w, height_);
  if (label_ != nullptr) {
    label_->ResizeBuffer(std::max(w, 1), std::max(height_, 1));
    label_->Resize(w, height_);
  }
  SetIndex(index_);
  AfterLayout();
}

int COptionItem::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return CRichItemObject::OnEvent(rec);
  switch (rec->code) {
    case EVENT_MOUSE_ENTER: OnEnter(); return 0;
    case EVENT_MOUSE_LEAVE: OnLeave(); return 0;
    case EVENT_CLICK: OnClick(); return 0;
    default: return CRichItemObject::OnEvent(rec);
  }
}
