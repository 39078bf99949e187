#include "frame/volume_slider.h"

#include <algorithm>

#include "engine/canvas_object.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
// Between the track and the thumb (at + 0.1).
constexpr double kFillAbove = 0.05;

}  // namespace

void CVolumeSlider::Create(const ImageInfo* track, const ImageInfo* thumb, int orientation,
                           const EventRecord* change, int value, int enabled) {
  CSkinSlider::Create(track, thumb, orientation, change, value, enabled);
  CanvasObject* body = GetTrack();
  if (body == nullptr) return;
  // A missing picture leaves the fill empty.
  GetImageInfo(&fillImage_, kFillPicture, 0);
  fill_ = CreateCanvas(std::clamp(fillImage_.width, 1, CanvasObject::kMaxSide),
                       std::clamp(fillImage_.height, 1, CanvasObject::kMaxSide), kKey);
  if (fill_ == nullptr) return;
  fill_->SetZ(body->GetZ() + kFillAbove);
  body->AddChild(fill_, LINK_FOLLOW_ALL);
  Redraw();
}

void CVolumeSlider::HideTip() {
  if (CanvasObject* tip = GetTip()) {
    tip->Hide();
    tip->Update();
  }
}

void CVolumeSlider::Redraw() {
  CSkinSlider::Redraw();
  HideTip();
  if (fill_ == nullptr || !HasImages()) return;
  // The fill's bottom rows, as many as the value's share of the track, never
  // more than the fill picture holds.
  const int travel = TrackImage().height;
  int rows = static_cast<int>(GetValue() * 0.01 * travel);
  rows = fillImage_.record != nullptr ? std::clamp(rows, 0, std::max(fillImage_.height, 0)) : 0;
  fillRows_ = rows;
  fill_->Clear();
  const double bottom = GetBottom();
  if (rows > 0) {
    ImageInfo part = fillImage_;
    part.sourceY = fillImage_.sourceY + fillImage_.height - rows;
    part.height = rows;
    fill_->ResizeBuffer(std::max(part.width, 1), rows);
    fill_->Resize(part.width, rows);
    fill_->Clear();
    fill_->DrawImage(&part, 0, 0, -1, -1, 0, 1.0);
  } else {
    fill_->Resize(fillImage_.width, 0);
  }
  fill_->MoveTo(GetX(), bottom - rows / 2);
  fill_->Update();
}

int CVolumeSlider::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return CSkinSlider::OnEvent(rec);
  switch (rec->code) {
    case SKINSLIDER_THUMB_ENTER:
    case SKINSLIDER_THUMB_LEAVE:
      if (!IsEnabledSlider()) return 1;
      SetHover(rec->code == SKINSLIDER_THUMB_ENTER);
      DrawThumb();
      HideTip();
      return 1;
    case SKINSLIDER_THUMB_DOWN:
    case SKINSLIDER_THUMB_CLICK:
      HideTip();
      return 1;
    default:
      // Drags and track presses step as the base does and redraw through
      // this class's Redraw.
      return CSkinSlider::OnEvent(rec);
  }
}
