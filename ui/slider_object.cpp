/*
 * Shows a value from 0 to 1 by painting the left share of a fill picture over a bar sprite, with
 * an optional thumb at the edge of the painted part. Create comes first, then SetThumbImage, then
 * EnableDrag, which does nothing without a thumb. Dragging, presses on the bar and timed animation
 * steps all reach OnEvent, change value_ and call Redraw, which clamps it and moves the thumb.
 * User input is also reported to the owner.
 */
#include "ui/slider_object.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr double kThumbAbove = 0.01;
constexpr uint64_t kSerialStride = 100;
constexpr int kDefaultFontKey = PROP_DEFAULT_FONT_SIZE;
constexpr int kLabelWeight = 400;
constexpr const char* kLabelFace = "宋体";

const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

}  // namespace

void CSliderObject::Create(ImageInfo bar, ImageInfo fill, double value) {
  SpriteObject* sprite = CreateSprite(&bar);
  if (sprite == nullptr) return;
  SetBody(sprite, LINK_FOLLOW_ALL);
  fillImage_ = fill;
  fill_ = CreateCanvas(fill.width, fill.height, kKey);
  // Without the fill canvas the bar picture remains, but the value is never drawn and OnEvent
  // leaves all events to the base class.
  if (fill_ == nullptr) return;
  fill_->MoveTo(sprite->GetX(), sprite->GetY());
  fill_->SetZ(sprite->GetZAbove());
  sprite->AddChild(fill_, LINK_FOLLOW_ALL);
  SetValue(value);
}

void CSliderObject::LoopThumb() {
  if (thumb_ != nullptr) AnimateFrames(thumb_, 0, -1, 0, 0, nullptr);
}

void CSliderObject::SetThumbImage(ImageInfo thumb, int owner) {
  if (fill_ == nullptr) return;
  if (thumb_ != nullptr) thumb_->SetImage(&thumb, true);
  else thumb_ = CreateSprite(&thumb);
  if (thumb_ == nullptr) return;
  thumb_->SetZ(fill_->GetZ() + kThumbAbove);
  // A hidden slider leaves its thumb hidden and still; Show starts the frame loop later.
  if (IsShown()) {
    thumb_->Show();
    LoopThumb();
  }
  thumb_->Update();
  GetBody()->AddChild(thumb_, LINK_FOLLOW_ALL);
  owner_ = owner;
  Redraw();
}

void CSliderObject::Redraw() {
  // NaN counts as empty, like anything below 0.
  value_ = value_ >= 0 ? std::min(value_, 1.0) : 0.0;
  if (fill_ == nullptr) return;
  fill_->Clear();
  // The share is cut in whole picture pixels: a fill 120 wide at 0.5 draws 60. At 0 nothing is
  // drawn and the cleared canvas stays empty.
  const int w = static_cast<int>(fillImage_.width * value_);
  if (w > 0) {
    ImageInfo part = fillImage_;
    part.width = w;
    fill_->DrawImage(&part, 0, 0, w, 0, 0, 1.0);
  }
  fill_->Update();
  if (thumb_ != nullptr) {
    thumb_->MoveTo(fill_->GetLeft() + w, fill_->GetY());
    thumb_->Update();
  }
}

void CSliderObject::SetValue(double value) {
  // A value set from outside must not pull the thumb away from the pointer; the thumb's click
  // event ends this state.
  if (dragging_) return;
  value_ = std::min(value, 1.0);
  Redraw();
  done_ = EventRecord{};
}

void CSliderObject::EnableDrag(int on) {
  if (thumb_ == nullptr || fill_ == nullptr) return;
  SceneObject* bar = GetBody();
  if (on) {
    thumb_->Subscribe(EVENT_DRAG, GetId(), SLIDER_THUMB_DRAG, 0, 0);
    thumb_->Subscribe(EVENT_CLICK, GetId(), SLIDER_THUMB_CLICK, 0, 0);
    // The fill lies over the bar, so a press can land on either and both need the subscription.
    fill_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), SLIDER_BAR_DOWN, 0, 0);
    bar->Subscribe(EVENT_LBUTTON_DOWN, GetId(), SLIDER_BAR_DOWN, 0, 0);
  } else {
    thumb_->Unsubscribe(EVENT_DRAG);
    thumb_->Unsubscribe(EVENT_CLICK);
    fill_->Unsubscribe(EVENT_LBUTTON_DOWN);
    bar->Unsubscribe(EVENT_LBUTTON_DOWN);
  }
}

uint64_t CSliderObject::AnimateTo(double target, double step, int interval, const EventRecord* done) {
  done_ = done != nullptr ? *done : EventRecord{};
  // The sign is dropped because OnEvent picks the direction from the target. A step of 0 would
  // never arrive, so the default replaces it.
  step_ = step != 0 && std::isfinite(step) ? std::fabs(step) : kDefaultStep;
  target_ = target;
  interval_ = interval;
  // Makes a step still waiting from an earlier animation stale: if that one carries 103, the
  // serial is now 203 and OnEvent ignores it.
  serial_ += kSerialStride;
  EventRecord e;
  MakeEventRecord(&e, GetId(), SLIDER_STEP, static_cast<std::intptr_t>(serial_), 0);
  // A negative interval becomes 0, as the unsigned cast would turn it into a very long wait.
  return WaitTime(static_cast<uint32_t>(std::max(interval_, 0)), &e);
}

// Needs fill_, which OnEvent has checked. With the left edge at 100 and a width of 200, x 150
// gives 0.25 and x 350 is held to 1.
double CSliderObject::ValueAt(double x) {
  const double left = fill_->GetLeft(), width = fill_->GetWidth();
  // An empty fill has no share to point at.
  if (!(width > 0)) return 0;
  x = std::clamp(x, left, fill_->GetRight());
  return (x - left) / width;
}

void CSliderObject::ReportPosition() {
  EventRecord e;
  MakeEventRecord(&e, owner_, EVENT_SLIDER_POS, reinterpret_cast<std::intptr_t>(&value_), 0);
  SendEvent(&e);
}

int CSliderObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr || fill_ == nullptr) return SceneObject::OnEvent(rec);
  const MouseState* mouse = MouseOf(rec);
  switch (rec->code) {
    case SLIDER_STEP: {
      if (static_cast<uint64_t>(rec->param1) != serial_ || (serial_ >> 32) != 0) return 1;
      // The last stretch is jumped, so the value lands exactly on the target: from 0 to 0.5 by 0.2
      // the steps give 0.2, 0.4 and 0.5.
      if (std::fabs(value_ - target_) < step_) {
        value_ = target_;
        Redraw();
        // Copied and cleared before sending, because the receiver may start a new animation whose
        // own done event must not be wiped afterwards.
        const EventRecord done = done_;
        done_ = EventRecord{};
        SendEvent(&done);
      } else {
        value_ += value_ < target_ ? step_ : -step_;
        Redraw();
        ++serial_;
        EventRecord e;
        MakeEventRecord(&e, GetId(), SLIDER_STEP, static_cast<std::intptr_t>(serial_), 0);
        WaitTime(static_cast<uint32_t>(std::max(interval_, 0)), &e);
      }
      return 1;
    }
    case SLIDER_THUMB_DRAG: {
      if (thumb_ == nullptr || mouse == nullptr) return 1;
      dragging_ = 1;
      const double left = fill_->GetLeft(), width = fill_->GetWidth();
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // does not allow.
      const double x = std::clamp(thumb_->GetX() + mouse->dx, left, std::max(left, fill_->GetRight()));
      value_ = ValueAt(x);
      Redraw();
      // Uses the three-value layout of a scroll bar's report: offset, a page of 0 and the fill's
      // width as total.
      report_[0] = x - left;
      report_[1] = 0.0;
      report_[2] = width;
      EventRecord e;
      MakeEventRecord(&e, owner_, EVENT_SCROLL, reinterpret_cast<std::intptr_t>(report_), 0);
      SendEvent(&e);
      return 1;
    }
    case SLIDER_THUMB_CLICK:
      dragging_ = 0;
      ReportPosition();
      return 1;
    case SLIDER_BAR_DOWN:
      if (mouse == nullptr) return 1;
      value_ = ValueAt(mouse->x);
      Redraw();
      ReportPosition();
      return 1;
    default:
      return SceneObject::OnEvent(rec);
  }
}

void CSliderObject::Show() {
  SceneObject::Show();
  LoopThumb();
}

void CSliderObject::Hide() {
  SceneObject::Hide();
  // Stops the frame loop while the slider is hidden; Show starts it again.
  if (thumb_ != nullptr) CancelObjectActions(thumb_->GetId());
}

CanvasObject* CSliderObject::GetLabel() { return label_ != nullptr ? label_ : CreateLabel(); }

CanvasObject* CSliderObject::CreateLabel() {
  if (fill_ == nullptr) return nullptr;
  label_ = CreateCanvas(fill_->GetPixelWidth(), fill_->GetPixelHeight(), kKey);
  if (label_ == nullptr) return nullptr;
  label_->Resize(fill_->GetWidth(), fill_->GetHeight());
  label_->SetZ(fill_->GetZAbove());
  label_->MoveTo(GetX(), GetY());
  const int fitted = static_cast<int>(label_->GetHeight() * 2 / 3);
  int size = GetGlobalInt(kDefaultFontKey);
  // An unset default (-1, or -2 without a core) must not give a negative font.
  if (size <= 0 || fitted < size) size = fitted;
  label_->SetFont(size, kLabelWeight, kLabelFace);
  if (fill_->IsShown()) label_->Show();
  fill_->AddChild(label_, LINK_FOLLOW_ALL);
  return label_;
}

void CSliderObject::SetLabelText(const char* text, uint32_t colour, int size) {
  CanvasObject* label = GetLabel();
  // A null text leaves the old label text in place, though the label itself has been created by
  // now.
  if (label == nullptr || text == nullptr) return;
  // A copy, since the size applies to this text only and the font is put back after drawing. The
  // colour is not restored.
  const TextStyle kept = label->Style();
  if (size != 0) label->SetFont(size, kept.weight, kept.face);
  label->SetTextColor(colour, 1.0);
  label->Clear();
  label->DrawTextCentred(static_cast<int>(label->GetWidth() / 2), static_cast<int>(label->GetHeight() / 2), text);
  label->SetFont(kept.size, kept.weight, kept.face);
  label->Update();
}
