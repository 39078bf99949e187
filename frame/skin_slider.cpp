/*
 * Builds a slider out of three canvases: the track is the body, the thumb is the track's child and
 * the tip is the thumb's child. The thumb's and track's mouse input is subscribed back to the
 * slider under its private codes, so a drag or press arrives in OnEvent, is turned into a value,
 * redraws the slider and is then reported through FireChange. SetValue takes the same road without
 * the report. The drawing and input methods test the canvases for null, so they do nothing of
 * their own until Create has made them.
 */
#include "frame/skin_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
// Both heights are counted from the track's depth, so the tip (0.2) lies above the thumb (0.1) and
// the thumb above the track.
constexpr double kThumbAbove = 0.1;
constexpr double kTipAbove = 0.2;
// The tip: to the left of a vertical thumb, above a horizontal one.
constexpr double kTipLeftOfThumb = 18;
constexpr double kTipAboveThumb = 20;
constexpr uint32_t kTipFill = 0xF7F2F1;
constexpr uint32_t kTipText = 0x575757;
constexpr int kTipFontSize = 12, kTipWeight = 400;
constexpr const char* kTipFace = "宋体";
constexpr int kTipFrameRight = 23, kTipFrameBottom = 18;
constexpr int kTipTextX = 12, kTipTextY = 10;
constexpr uint32_t kDisabledTint = 0x000000;
constexpr double kDisabledAmount = 0.2;

// Create subscribes each pair on the thumb; OnEvent must know every code listed here, or it passes
// to the base class.
constexpr struct {
  int input, code;
} kThumbInputs[] = {
    {EVENT_MOUSE_ENTER, SKINSLIDER_THUMB_ENTER}, {EVENT_MOUSE_LEAVE, SKINSLIDER_THUMB_LEAVE},
    {EVENT_LBUTTON_DOWN, SKINSLIDER_THUMB_DOWN}, {EVENT_CLICK, SKINSLIDER_THUMB_CLICK},
    {EVENT_DRAG, SKINSLIDER_THUMB_DRAG},
};

const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

// A picture side as a canvas side: never negative, never past the limit.
int Side(int n) { return std::clamp(n, 0, CanvasObject::kMaxSide); }

}  // namespace

void CSkinSlider::Create(const ImageInfo* track, const ImageInfo* thumb, int orientation, const EventRecord* change,
                         int value, int enabled) {
  // The pictures are copied, so the caller's structs may go away after the call; a null leaves the
  // member as it was.
  if (track != nullptr) trackImage_ = *track;
  if (thumb != nullptr) thumbImage_ = *thumb;
  track_ = CreateCanvas(Side(trackImage_.width), Side(trackImage_.height), kKey);
  thumb_ = CreateCanvas(Side(thumbImage_.width), Side(thumbImage_.height), kKey);
  tip_ = CreateCanvas(kTipWidth, kTipHeight, kKey);
  // Stops before the subscriptions, the body and the settings. With one canvas null, OnEvent hands
  // everything to the base class.
  if (track_ == nullptr || thumb_ == nullptr || tip_ == nullptr) return;
  for (const auto& in : kThumbInputs) thumb_->Subscribe(in.input, GetId(), in.code, 0, 0);
  track_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), SKINSLIDER_TRACK_DOWN, 0, 0);
  if (change != nullptr) change_ = *change;
  orientation_ = orientation;
  enabled_ = enabled;
  // A starting value out of range is pulled in (130 becomes 100), whereas SetValue ignores such a
  // value.
  value_ = std::clamp(value, 0, kMaxValue);
  SetBody(track_, LINK_FOLLOW_ALL);
  tip_->SetBackgroundColor(kTipFill);
  tip_->SetFont(kTipFontSize, kTipWeight, kTipFace);
  tip_->SetTextColor(kTipText, 1.0);
  tip_->SetZ(track_->GetZ() + kTipAbove);
  // Placed while the thumb is still at its first position; the link made below then carries the
  // tip along when Redraw moves the thumb.
  if (IsVertical()) tip_->MoveTo(thumb_->GetLeft() - kTipLeftOfThumb, thumb_->GetY());
  else tip_->MoveTo(thumb_->GetX(), thumb_->GetTop() - kTipAboveThumb);
  tip_->Hide();
  thumb_->SetZ(track_->GetZ() + kThumbAbove);
  thumb_->AddChild(tip_, LINK_FOLLOW_ALL);
  track_->AddChild(thumb_, LINK_FOLLOW_ALL);
  // Comes last because it reads the pictures, orientation, enabled flag and value, and moves the
  // thumb to the value's place.
  Redraw();
}

void CSkinSlider::Show() {
  CUIObject::Show();
  // The tip rides on the thumb's links; it is on show only while the mouse
  // is on the thumb.
  if (tip_ != nullptr && !hover_) {
    tip_->Hide();
    tip_->Update();
  }
}

// Starts from a cleared canvas and a fresh picture each time, so a tint is never laid over an
// earlier one. Disabled wins over hover.
void CSkinSlider::DrawThumb() {
  if (thumb_ == nullptr) return;
  thumb_->Clear();
  if (thumbImage_.record != nullptr) thumb_->DrawImage(&thumbImage_, 0, 0, -1, -1, 0, 1.0);
  if (!enabled_) thumb_->Tint(kDisabledTint, kDisabledAmount);
  else if (hover_) thumb_->Tint(HoverTint(), HoverAmount());
  thumb_->Update();
}

void CSkinSlider::DrawTip() {
  if (tip_ == nullptr) return;
  tip_->Clear();
  tip_->DrawRect(1, 1, kTipFrameRight, kTipFrameBottom, false);
  char text[16];
  std::snprintf(text, sizeof text, "%d", value_);
  tip_->DrawTextCentred(kTipTextX, kTipTextY, text);
  tip_->Update();
}

void CSkinSlider::Redraw() {
  if (track_ == nullptr || thumb_ == nullptr) return;
  track_->Clear();
  if (HasImages()) track_->DrawImage(&trackImage_, 0, 0, -1, -1, 0, 1.0);
  if (!enabled_) track_->Tint(kDisabledTint, kDisabledAmount);
  track_->Update();
  DrawThumb();
  // Without both pictures the thumb stays where it is, since the travel is measured from the track
  // picture's size.
  if (HasImages()) {
    // Puts the thumb's centre at the value's share of the track. A vertical track counts from the
    // bottom: at value 25 and height 200 the centre is 50 pixels above the bottom edge.
    const double share = value_ * 0.01;
    if (IsVertical()) thumb_->MoveTo(GetX(), track_->GetBottom() - share * trackImage_.height);
    else thumb_->MoveTo(track_->GetLeft() + share * trackImage_.width, GetY());
    thumb_->Update();
  }
  if (tip_ == nullptr) return;
  if (!enabled_) {
    tip_->Hide();
    // A hidden tip is not redrawn here; the enter event draws the current value before showing it.
    tip_->Update();
  } else if (tip_->IsShown()) {
    DrawTip();
  }
}

void CSkinSlider::SetValue(int value) {
  if (value < 0 || value > kMaxValue) return;
  value_ = value;
  Redraw();
}

// The receiver gets a pointer to report_, a copy, so writing through it leaves value_ alone. The
// stored event is copied too and stays as Create took it.
void CSkinSlider::FireChange() {
  if (change_.target == 0) return;
  report_ = value_;
  EventRecord e = change_;
  e.param1 = reinterpret_cast<std::intptr_t>(&report_);
  SendEvent(&e);
}

bool CSkinSlider::Take(int v) {
  v = std::clamp(v, 0, kMaxValue);
  if (v == value_) return false;
  value_ = v;
  return true;
}

// Maps the mouse's place on the track to a value; the distance moved plays no part.
bool CSkinSlider::ValueFromDrag(const EventRecord* rec) {
  const MouseState* m = MouseOf(rec);
  if (m == nullptr || track_ == nullptr || thumb_ == nullptr) return false;
  const bool vertical = IsVertical();
  const double length = vertical ? track_->GetHeight() : track_->GetWidth();
  // A track of no length has no values to map onto.
  if (!(length > 0)) return false;
  const double centre = vertical ? thumb_->GetY() : thumb_->GetX();
  const double near = vertical ? track_->GetTop() : track_->GetLeft();
  const double far = vertical ? track_->GetBottom() : track_->GetRight();
  // Tests the thumb's centre, not the mouse, so a mouse beyond the track's end still yields the
  // end value.
  if (centre < near || centre > far) return false;
  // For a vertical track from 100 to 300 and the mouse at 250: (300 - 250) * 100 / 200 = 25. A
  // horizontal one counts from the left.
  const double raw = vertical ? (far - m->y) * kMaxValue / length : (m->x - near) * kMaxValue / length;
  // Clamped before the cast, as turning a double outside int's range into an int is undefined;
  // Take then trims -1 and 101 to 0 and 100.
  return Take(static_cast<int>(std::clamp(raw, -1.0, kMaxValue + 1.0)));
}

// Steps the value towards the side of the thumb that was pressed: above a vertical thumb raises
// it, left of a horizontal one lowers it. A press level with the thumb gives step 0 and no change.
bool CSkinSlider::ValueFromPress(const EventRecord* rec) {
  const MouseState* m = MouseOf(rec);
  if (m == nullptr || track_ == nullptr || thumb_ == nullptr) return false;
  if (!((IsVertical() ? track_->GetHeight() : track_->GetWidth()) > 0)) return false;
  int step = 0;
  if (IsVertical()) {
    if (m->y < thumb_->GetTop()) step = kTrackStep;
    else if (m->y > thumb_->GetBottom()) step = -kTrackStep;
  } else {
    if (m->x < thumb_->GetLeft()) step = -kTrackStep;
    else if (m->x > thumb_->GetRight()) step = kTrackStep;
  }
  // From 90 a step up asks for 110, is cut to 100 and counts as a change; the next one finds 100
  // again and returns false, so nothing is reported.
  return step != 0 && Take(value_ + step);
}

// The first switch picks out the slider's own codes and deals with the click, which hides the tip
// even on a disabled slider. The second runs only when enabled.
int CSkinSlider::OnEvent(const EventRecord* rec) {
  if (rec == nullptr || track_ == nullptr || thumb_ == nullptr || tip_ == nullptr) return CUIObject::OnEvent(rec);
  switch (rec->code) {
    case SKINSLIDER_THUMB_CLICK:
      tip_->Hide();
      tip_->Update();
      return 1;
    case SKINSLIDER_THUMB_ENTER:
    case SKINSLIDER_THUMB_LEAVE:
    case SKINSLIDER_THUMB_DOWN:
    case SKINSLIDER_THUMB_DRAG:
    case SKINSLIDER_TRACK_DOWN:
      break;
    default:
      return CUIObject::OnEvent(rec);
  }
  // A disabled slider still answers 1 for its own codes, so they do not reach the base class.
  if (!enabled_) return 1;
  switch (rec->code) {
    case SKINSLIDER_THUMB_ENTER:
      hover_ = 1;
      DrawThumb();
      DrawTip();
      tip_->Show();
      tip_->Update();
      break;
    case SKINSLIDER_THUMB_LEAVE:
      // Cleared before DrawThumb, which chooses the tint from hover_.
      hover_ = 0;
      DrawThumb();
      tip_->Hide();
      tip_->Update();
      break;
    case SKINSLIDER_THUMB_DOWN:
      tip_->Show();
      tip_->Update();
      break;
    case SKINSLIDER_THUMB_DRAG:
      // Redraw comes before the report, so a receiver that asks the slider back finds the new
      // value and the thumb already moved.
      if (ValueFromDrag(rec)) {
        Redraw();
        FireChange();
      }
      break;
    case SKINSLIDER_TRACK_DOWN:
      if (ValueFromPress(rec)) {
        Redraw();
        FireChange();
      }
      break;
  }
  return 1;
}
