/*
 * Shows a small text canvas above a target while the mouse is on it. BindTo draws the text and
 * subscribes the tip to the target's enter and leave events, which arrive in OnEvent as show and
 * hide requests. A show request places the tip by the target's current position and fades it in; a
 * hide request stops the fade and hides it. The canvas is made in OnCreate, so text set before
 * registration is lost.
 */
#include "ui/tip_object.h"

#include <cstring>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"

namespace {

constexpr int kStartSide = 10;
constexpr uint32_t kKey = 0xFFFFFF;
constexpr int kFontSize = 12;
constexpr int kFontWeight = 400;
constexpr const char* kFace = "宋体";
constexpr uint32_t kTextColour = 0;
constexpr uint32_t kBorderColour = 0xE7BFC8;
constexpr int kMargin = 3;
constexpr double kFadeStep = 0.2;

}  // namespace

int CTipObject::OnCreate() {
  CanvasObject* canvas = CreateCanvas(kStartSide, kStartSide, kKey);
  if (canvas == nullptr) return 0;
  canvas->SetTopMost();
  // FitText computes with this font size, so it is set before any text arrives.
  canvas->SetFont(kFontSize, kFontWeight, kFace);
  canvas->SetTextColor(kTextColour, 1.0);
  canvas->Update();
  SetBody(canvas, LINK_FOLLOW_ALL);
  return 0;
}

// Before a body is bound GetBody returns the tip itself, which is no canvas, so the cast gives
// null.
CanvasObject* CTipObject::GetSurface() { return dynamic_cast<CanvasObject*>(GetBody()); }

int CTipObject::FitText(const char* text, int maxWidth) {
  CanvasObject* canvas = GetSurface();
  if (canvas == nullptr) return 0;
  const int n = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
  // Estimates half the font size per byte: 10 bytes at size 12 give 60. With a maxWidth of 50 the
  // width becomes 50 and the text is measured for wrapping at that; the canvas is then 56 wide
  // with its two margins of 3.
  int w = n * canvas->Style().size / 2;
  if (w > maxWidth) w = maxWidth;
  if (w < 0) w = 0;
  const int h = canvas->MeasureText(text != nullptr ? text : "", w);
  canvas->ResizeBuffer(w + 2 * kMargin, h + 2 * kMargin);
  canvas->SetSize(w + 2 * kMargin, h + 2 * kMargin);
  canvas->SetMargins(kMargin, kMargin);
  return kMargin;
}

void CTipObject::ClearBack() {
  CanvasObject* canvas = GetSurface();
  if (canvas == nullptr) return;
  canvas->Clear();
  canvas->DrawBorder(kBorderColour, 1);
}

void CTipObject::SetText(const char* text, int maxWidth) {
  CanvasObject* canvas = GetSurface();
  if (canvas == nullptr) return;
  // Sizing comes first, so that the border is drawn at the final edges.
  const int margin = FitText(text, maxWidth);
  ClearBack();
  canvas->DrawText(margin, margin, text != nullptr ? text : "");
  canvas->Update();
}

void CTipObject::BindTo(SceneObject* target, const char* text, int maxWidth) {
  if (target == nullptr) return;
  // Drawn once here and not at each show, so binding a second target replaces the text for the
  // first one too.
  SetText(text, maxWidth);
  EventRecord show, hide;
  // The target goes by id: the show event is queued, and the target may be
  // gone by the time it arrives.
  MakeEventRecord(&show, GetId(), EVENT_SHOW, target->GetId(), 0);
  MakeEventRecord(&hide, GetId(), EVENT_HIDE, 0, 0);
  target->AddSubscription(EVENT_MOUSE_ENTER, &show);
  target->AddSubscription(EVENT_MOUSE_LEAVE, &hide);
}

void CTipObject::PlaceNear(SceneObject* target) {
  if (target == nullptr) return;
  const double hw = GetWidth() / 2, hh = GetHeight() / 2;
  // Puts the tip's left edge at the target's centre and its bottom on the target's top. A 56 by 20
  // tip for a target at x 100 with top 40 is centred at 128, 30.
  double x = static_cast<int>(target->GetX() + hw);
  double y = static_cast<int>(target->GetTop() - hh);
  const int view = GetViewWidth();
  if (view < x + hw) x = static_cast<int>(view - hw);
  // Tested after the right edge, so in a view narrower than the tip the left edge stays visible.
  if (x - hw < 0) x = static_cast<int>(hw);
  if (y - hh < 0) y = static_cast<int>(hh);
  BringToFront();
  MoveTo(x, y);
  Update();
}

void CTipObject::FadeIn(double step, int hideAfter) {
  // Drops a fade still under way, which would otherwise compete with the new one. A tip already
  // shown keeps its present alpha and does not blink back to 0.
  CancelObjectActions(GetId());
  if (!IsShown()) {
    SetAlpha(0);
    Show();
  }
  BeginGroup();
  FadeTo(this, step, 1.0, 0, nullptr);
  if (hideAfter != 0) {
    NextGroup();
    ShowDelayed(this, false, nullptr);
  }
  EndGroup();
}

void CTipObject::HideTip() {
  CancelObjectActions(GetId());
  Hide();
  Update();
}

int CTipObject::OnEvent(const EventRecord* rec) {
  if (rec != nullptr && rec->code == EVENT_SHOW) {
    // If the target is no longer found, PlaceNear leaves the tip where it was, and the fade still
    // runs.
    PlaceNear(FindObjectById(static_cast<int>(rec->param1)));
    FadeIn(kFadeStep, 0);
    return 1;
  }
  if (rec != nullptr && rec->code == EVENT_HIDE) {
    HideTip();
    return 1;
  }
  return SceneObject::OnEvent(rec);
}
