/*
 * Builds a modal-style box from a skin panel and reduces whatever the player does to one answer.
 * Setup measures the text, sizes the panel around it, then hangs text, face, buttons and countdown
 * on the panel; the later steps place themselves from the text size and panel position set
 * earlier, so the order matters. Clicks, keys and ticks come back to OnEvent as codes and lead to
 * OnOk or OnCancel, which both end in Answer. The shared answered_ flag lets only the first answer
 * through.
 */
#include "frame/sys_msg_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "platform/window.h"
#include "session/game_app.h"
#include "ui/button_object.h"

namespace {

// Metrics of the box.
constexpr int kFontSizeProperty = 5;  // the engine's text size
constexpr int kDefaultFontSize = 14;
constexpr int kButtonGap = 10;        // half the room between OK and Cancel
constexpr int kCloseRight = 7, kCloseTop = 1;
constexpr int kTitleSize = 12, kTitleX = 5, kTitleY = 6;
constexpr double kPartAbove = 0.02, kLabelAbove = 0.01, kFaceBackBelow = 0.0000001;
constexpr int kTickMs = 1000, kSpareTicks = 3;
constexpr int kLoopFrames = 0;  // frame animation mode: with -1 passes, endless
constexpr uint32_t kFrameMs = 200;
constexpr const char* kEnterSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";

}  // namespace

int CSysMsgBox::GetFontSize() {
  const int fs = GetGlobalInt(kFontSizeProperty);
  return fs > 0 ? fs : kDefaultFontSize;
}

// Taken from the standard OK picture even when Setup is given another one, so a custom picture
// does not change the panel's height.
int CSysMsgBox::GetButtonHeight() {
  ImageInfo info;
  GetImageInfo(&info, kOkImage, 0);
  return info.height;
}

int CSysMsgBox::GetFaceWidth() { return face_ ? static_cast<int>(face_->GetWidth()) : 0; }

std::string CSysMsgBox::GetBoxTitle() {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetGameName() : std::string();
}

void CSysMsgBox::DrawTitleText(CanvasObject* surface) {
  surface->SetFont(kTitleSize, 400, "宋体");
  surface->DrawPlainText(kTitleX, kTitleY, GetTitle().c_str());
}

// Zero means "not measured", and Setup then measures by itself. With a nonzero result Setup uses
// textWidth_ and textHeight_ as they stand, so they must be set by then.
int CSysMsgBox::MeasureText(CanvasObject*, const char*, int) { return 0; }

void CSysMsgBox::Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds, int flags,
                       const char* face, const char* okImage, const char* cancelImage) {
  if (!text) text = "";
  flags_ = flags;
  const int fs = GetFontSize(), m = GetMargin(), spacing = GetSpacing();
  int fw = 0;
  if ((flags_ & MSGBOX_FACE) && face) {
    ImageInfo info;
    GetImageInfo(&info, face, 0);
    fw = info.width;
  }
  // A scratch canvas, needed only to measure with; it is created again at the final size below.
  text_ = CreateCanvas(10, 10, kKeyColour);
  if (!text_) return;
  text_->SetTextColor(0, 1.0);
  text_->SetFont(fs, 400, "宋体");
  text_->SetSpacing(0, fs / 3);
  if (MeasureText(text_, text, fs) == 0) {
    // The width is fixed by the characters per line: 20 of them at size 14 give 280 pixels. The
    // height follows the wrapped text but never drops below the minimum number of lines.
    textWidth_ = GetLineChars() * fs;
    textHeight_ = std::max(text_->MeasureText(text, textWidth_), GetMinLines() * fs);
  }
  // The style is carried over the second Create, since DrawText sets font and colour again but not
  // the line spacing the height was measured with.
  const TextStyle style = text_->Style();
  text_->Create(textWidth_, textHeight_, kKeyColour, text_->GetRenderer());
  text_->SetTextStyle(&style);
  text_->SetSize(textWidth_, textHeight_);
  const int bh = GetButtonHeight();
  // With a face the margin is split in three halves: before the face, between face and text, and
  // after the text. For a margin of 20, a face of 60 and a text of 280 the width is 370: face at
  // 10 to 70, text at 80 to 360. Without a face a full margin stands on both sides.
  const int width = textWidth_ + fw + m + ((flags_ & MSGBOX_FACE) ? m / 2 : m);
  // The button row starts one text size below the text, so 2 * spacing - fs remains under it: at
  // size 14 and spacing 12, 10 pixels.
  const int height = textHeight_ + bh + fs + 2 * spacing;
  ImageInfo frame, back;
  GetImageInfo(&frame, GetTemplateName(), 0);
  GetImageInfo(&back, GetTemplateName(), 1);
  CreateWithBack(&frame, &back, width, height);
  SetTitle(GetBoxTitle().c_str());
  // The text hangs in the panel's window at the margin, in its own size
  // (as the panel's content it would be stretched over the whole window).
  const PanelRect c = GetContentRect();
  text_->SetZ(GetZ() + kLabelAbove);
  text_->Show();
  AddChild(text_, kPartLink);
  // MoveTo places an object by its centre, hence the half sizes here and in the other placements.
  text_->MoveTo(GetLeft() + c.left + fw + m + textWidth_ / 2.0, GetTop() + c.top + fs + textHeight_ / 2.0);
  DrawText(text_, text);
  CreateFace(face);
  CreateButtons(ok, cancel, okImage, cancelImage);
  StartCountdown(seconds);
  // Keys reach the box through its body once it has the focus.
  if (SceneObject* body = GetBody()) {
    body->SetFocusable(true);
    body->Subscribe(EVENT_KEY_DOWN, GetId(), MSGBOX_KEY, 0, 0);
  }
}

void CSysMsgBox::DrawText(CanvasObject* canvas, const char* text) {
  canvas->Clear();
  canvas->SetFont(GetFontSize(), 400, "宋体");
  canvas->SetTextColor(0, 1.0);
  const int h = canvas->MeasureText(text, textWidth_);
  // Text shorter than the canvas is centred vertically: 20 pixels of text in 56 start at 18. The
  // lower bound of 0 keeps the first line visible.
  canvas->DrawText(0, std::max(0, (textHeight_ - h) / 2), text);
  canvas->Update();
}

CButtonObject* CSysMsgBox::MakeButton(const char* image, int code) {
  ImageInfo info;
  GetImageInfo(&info, image, 0);
  auto* button = AddPictureButton(this, info, GetId(), code);
  if (!button) return nullptr;
  button->SetSound(CButtonObject::kSoundEnter, kEnterSound);
  button->SetSound(CButtonObject::kSoundPress, kPressSound);
  return button;
}

CButtonObject* CSysMsgBox::CreateOkButton(const char* image) { return MakeButton(image ? image : kOkImage, MSGBOX_OK); }

CButtonObject* CSysMsgBox::CreateCancelButton(const char* image) {
  return MakeButton(image ? image : kCancelImage, MSGBOX_CANCEL);
}

// The answers' records are copied, so the caller's need not outlive Setup; a null one leaves the
// member unchanged.
void CSysMsgBox::CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okImage,
                               const char* cancelImage) {
  const PanelRect c = GetContentRect();
  const int fs = GetFontSize();
  const double centreX = GetX();
  ok_ = CreateOkButton(okImage);
  if (ok_) {
    const double rowY = GetTop() + c.top + fs + textHeight_ + fs + ok_->GetHeight() / 2;
    const bool two = (flags_ & MSGBOX_TWO_BUTTONS) != 0;
    // With centre 200 and both buttons 80 wide, OK is centred at 150 and Cancel at 250, leaving 20
    // pixels between their edges.
    ok_->MoveTo(two ? centreX - static_cast<int>(ok_->GetWidth()) / 2 - kButtonGap : centreX, rowY);
    ok_->SetZ(GetZ() + kPartAbove);
    ok_->Update();
    AddChild(ok_, kPartLink);
    if (ok) okEvent_ = *ok;
    if (two) {
      cancel_ = CreateCancelButton(cancelImage);
      if (cancel_) {
        cancel_->MoveTo(centreX + static_cast<int>(cancel_->GetWidth()) / 2 + kButtonGap, rowY);
        cancel_->SetZ(GetZ() + kPartAbove);
        cancel_->Update();
        AddChild(cancel_, kPartLink);
      }
      if (cancel) cancelEvent_ = *cancel;
    }
  }
  CreateCloseButton();
}

// Closing counts as Cancel only where there is a Cancel button, otherwise as OK, the same rule as
// for Escape.
void CSysMsgBox::CreateCloseButton() {
  close_ = MakeButton(kCloseImage, (flags_ & MSGBOX_TWO_BUTTONS) ? MSGBOX_CANCEL : MSGBOX_OK);
  if (!close_) return;
  close_->MoveTo(GetRight() - kCloseRight - static_cast<int>(close_->GetWidth()) / 2,
                 GetTop() + kCloseTop + static_cast<int>(close_->GetHeight()) / 2);
  close_->SetZ(GetZ() + kPartAbove);
  close_->Update();
  AddChild(close_, kPartLink);
}

void CSysMsgBox::CreateFace(const char* face) {
  if (!(flags_ & MSGBOX_FACE) || !face) return;
  ImageInfo info;
  GetImageInfo(&info, face, 0);
  face_ = CreateSprite(&info);
  if (!face_) return;
  const PanelRect c = GetContentRect();
  const int fs = GetFontSize();
  face_->MoveTo(GetLeft() + c.left + GetMargin() / 2 + info.width / 2.0, GetTop() + c.top + fs + info.height / 2.0);
  face_->SetZ(GetZ() + kPartAbove);
  AddChild(face_, kPartLink);
  if (flags_ & MSGBOX_FACE_ANIMATED) AnimateFrames(face_, kLoopFrames, -1, 0, kFrameMs, nullptr);
  face_->Update();
}

void CSysMsgBox::DrawCountdownNumber() {
  if (!label_) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d", countdown_);
  label_->Clear();
  label_->SetFont(GetFontSize(), 400, "宋体");
  label_->SetTextColor(0, 1.0);
  label_->DrawTextCentred(label_->GetPixelWidth() / 2, label_->GetPixelHeight() / 2, number);
  label_->Update();
}

void CSysMsgBox::StartCountdown(int seconds) {
  countdown_ = seconds;
  // Zero or less means no time limit: neither label nor ticks are made.
  if (seconds <= 0) return;
  const int fs = GetFontSize();
  char number[16];
  const int digits = std::snprintf(number, sizeof number, "%d", seconds);
  // Half the text size per digit, sized for the starting number: 120 at size 14 gets 21 pixels,
  // and later numbers are no longer.
  const int width = std::max(1, digits * fs / 2);
  label_ = CreateCanvas(width, fs, kKeyColour);
  if (label_) {
    label_->SetSize(width, fs);
    label_->SetZ((text_ ? text_->GetZ() : GetZ()) + kLabelAbove);
    const double textBottom = text_ ? text_->GetBottom() : GetY();
    const double textRight = text_ ? text_->GetRight() : GetRight();
    label_->MoveTo(textRight - width, textBottom + fs + GetButtonHeight() / 2);
    label_->Show();
    AddChild(label_, kPartLink);
    DrawCountdownNumber();
  }
  EventRecord tick;
  RepeatEvent(kTickMs, seconds + kSpareTicks, MakeEventRecord(&tick, GetId(), MSGBOX_TICK, 0, 0));
}

void CSysMsgBox::OnCountdownTick() {
  if (answered_) return;
  --countdown_;
  DrawCountdownNumber();
  // Zero stays on show for one tick. From 10, the tenth tick shows 0 and the eleventh answers; 13
  // are scheduled, so the repeat cannot run out first.
  if (countdown_ < 0) {
    if (flags_ & MSGBOX_TIMEOUT_CANCELS) OnCancel();
    else OnOk();
  }
}

void CSysMsgBox::SetLink(const char* address, int sign) {
  link_ = address ? address : "";
  linkSigned_ = sign;
}

// The flag is set before the event is sent, so a nested or late answer finds it and returns. A
// record without target or code closes the box silently. Removal comes last because e refers to a
// member of this box.
void CSysMsgBox::Answer(const EventRecord& e) {
  if (answered_) return;
  answered_ = true;
  CancelObjectActions(GetId());
  if (e.target != 0 && e.code != 0) SendEvent(&e);
  RemoveObject(this, true);
}

void CSysMsgBox::OnOk() {
  // Checked here as well as in Answer, so that a second OK does not open the link again.
  if (answered_) return;
  if (!link_.empty()) {
    // The desktop's browser opens the page; the box closes either way.
    if (CGameApp* app = CGameApp::Current()) app->OpenUrl(link_, linkSigned_ != 0);
  }
  Answer(okEvent_);
}

void CSysMsgBox::OnCancel() { Answer(cancelEvent_); }

int CSysMsgBox::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case MSGBOX_TICK: OnCountdownTick(); break;
    case MSGBOX_OK: OnOk(); break;
    case MSGBOX_CANCEL: OnCancel(); break;
    // Keys stop here and are not passed to the panel. A missing state reads as key 0, which
    // matches neither Return nor Escape.
    case MSGBOX_KEY: {
      const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
      const uint32_t key = state ? state->keyDown : 0;
      if (key == platform::vk::kReturn) OnOk();
      else if (key == platform::vk::kEscape) (flags_ & MSGBOX_TWO_BUTTONS) ? OnCancel() : OnOk();
      return 1;
    }
    default: break;
  }
  return CSkinPanel::OnEvent(rec);
}
