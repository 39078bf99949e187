/*
 * Shows a box with optional OK and cancel buttons and an optional countdown, and posts at most one
 * answer. The buttons and the timer send their events to the box's own id; OnEvent passes the
 * caller's stored event to Answer, which posts it and calls Close. Close stops the timer, fades
 * the box out and then destroys it, while closed_ turns away any further answer during the fade.
 */
#include "ui/message_box_object.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/input_module_events.h"
#include "ui/text_button_object.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr int kButtonKeyProperty = PROP_MSGBOX_BUTTON_COLORKEY;
constexpr int kButtonWidth = 80, kButtonHeight = 30, kButtonFont = 18;
constexpr uint32_t kButtonBorder = 0;
constexpr double kButtonAbove = 0.001, kLabelAbove = 0.002;
// Buttons and the label follow the box without being scaled with it.
constexpr uint32_t kPieceLink = 0x1BC0AB;
constexpr int kLabelWidth = 40, kLabelHeight = 20, kLabelGap = 5;
constexpr int kLabelFont = 20;
constexpr uint32_t kLabelColour = 0xFFFFFF;
constexpr uint32_t kTickMs = 1000;
constexpr double kFadeStep = -0.1;
constexpr const char* kFace = "宋体";
constexpr const char* kOkText = "确定";
constexpr const char* kCancelText = "取消";

}  // namespace

CTextButtonObject* CMessageBoxObject::MakeButton(const char* text, int code) {
  auto* button = new CTextButtonObject;
  AddObject(button);
  // A button that could not be registered still belongs to this method and has to be deleted here.
  if (!button->IsRegistered()) {
    delete button;
    return nullptr;
  }
  EventRecord click;
  // The click goes to the box rather than straight to the caller's target, so the box can close
  // itself along with the answer.
  MakeEventRecord(&click, GetId(), code, 0, 0);
  button->Create(text, kButtonWidth, kButtonHeight, kButtonFont, static_cast<uint32_t>(GetGlobalInt(kButtonKeyProperty)),
                 kButtonBorder, &click);
  button->SetZ(GetZ() + kButtonAbove);
  AddChild(button, kPieceLink);
  return button;
}

CanvasObject* CMessageBoxObject::Create(int width, int height, const EventRecord* ok, const EventRecord* cancel,
                                        int seconds) {
  surface_ = CreateCanvas(width, height, kKey);
  if (surface_ == nullptr) return nullptr;
  SetBody(surface_, LINK_FOLLOW_ALL);
  if (ok != nullptr) {
    ok_ = MakeButton(kOkText, EVENT_MSGBOX_OK);
    okEvent_ = *ok;
  }
  if (cancel != nullptr) {
    cancel_ = MakeButton(kCancelText, EVENT_MSGBOX_CANCEL);
    cancelEvent_ = *cancel;
  }
  surface_->Subscribe(EVENT_DRAG, GetId(), EVENT_DRAG_MOVE, 0, 0);
  surface_->EnableInput(true);
  if (seconds > 0) {
    secondsLeft_ = std::min(seconds, kMaxSeconds);
    label_ = CreateCanvas(kLabelWidth, kLabelHeight, kKey);
    if (label_ != nullptr) {
      label_->SetZ(GetZ() + kLabelAbove);
      label_->Show();
      label_->Update();
      // With an 80-pixel OK button the label's centre lands 40 + 20 + 5 = 65 pixels right of the
      // button's, which leaves a gap of 5 between them.
      if (ok_ != nullptr && ok_->GetSurface() != nullptr)
        label_->MoveTo(ok_->GetX() + ok_->GetSurface()->GetPixelWidth() / 2 + kLabelWidth / 2 + kLabelGap,
                       ok_->GetY());
      AddChild(label_, kPieceLink);
    }
    DrawCountdown();
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), EVENT_MSGBOX_TICK, 0, 0);
    tick_ = Wait(kTickMs, &tick);
  }
  SetTopMost();
  BringToFront();
  Update();
  return surface_;
}

void CMessageBoxObject::DrawCountdown() {
  if (label_ == nullptr) return;
  label_->SetFont(kLabelFont, 400, kFace);
  label_->SetTextColor(kLabelColour, 1.0);
  label_->Clear();
  label_->DrawText(0, 0, std::to_string(secondsLeft_).c_str());
  label_->Update();
}

void CMessageBoxObject::Close() {
  if (closed_) return;
  // Set before the rest and not reset here, so a second call cannot queue another fade and
  // destroy.
  closed_ = true;
  // The tick is a wait without an owner: cancelling the box's own actions
  // would not reach it, so it goes by its handle.
  if (tick_ != 0) CancelAction(tick_);
  tick_ = 0;
  if (label_ != nullptr) CancelObjectActions(label_->GetId());
  BeginGroup();
  FadeTo(this, kFadeStep, 0.0, 0, nullptr);
  // The destroy sits in a later group than the fade, so that the box stays until it has faded.
  NextGroup();
  DestroyDelayed(this, nullptr);
  EndGroup();
}

void CMessageBoxObject::Answer(const EventRecord& e) {
  if (closed_) return;
  PostEvent(&e);
  Close();
}

int CMessageBoxObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return SceneObject::OnEvent(rec);
  switch (rec->code) {
    case EVENT_MSGBOX_OK:
      Answer(okEvent_);
      return 0;
    case EVENT_MSGBOX_CANCEL:
      Answer(cancelEvent_);
      return 0;
    case EVENT_DRAG:
      if (rec->param2 != 0) {
        const auto* m = reinterpret_cast<const MouseState*>(rec->param2);
        MoveBy(m->dx, m->dy);
        Update();
      }
      return 0;
    case EVENT_MSGBOX_TICK: {
      // A tick of a closed box (one already queued when it closed) is spent.
      if (closed_) return 1;
      // Each wait brings one tick, so a tick that counts down starts the next. With 2 seconds the
      // label shows 2, 1 and 0, and the third tick, finding 0, gives the cancel event as the
      // answer.
      if (secondsLeft_ > 0) {
        --secondsLeft_;
        DrawCountdown();
        EventRecord tick;
        MakeEventRecord(&tick, GetId(), EVENT_MSGBOX_TICK, 0, 0);
        tick_ = Wait(kTickMs, &tick);
        return 0;
      }
      // This wait is spent, so its handle is cleared before Close would try to cancel it.
      tick_ = 0;
      Answer(cancelEvent_);
      return 1;
    }
    default:
      return SceneObject::OnEvent(rec);
  }
}
