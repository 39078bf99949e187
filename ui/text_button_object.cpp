/*
 * Paints a button onto one canvas and turns the mouse events of that canvas into state changes and
 * a click event. Create makes the canvas, binds it as the body and subscribes the button to its
 * input; OnEvent then passes each subscribed code to its handler, and the handlers repaint through
 * DrawState. The text, font size and border colour are kept in the button because a repaint starts
 * from a cleared canvas.
 */
#include "ui/text_button_object.h"

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "ui/ui_events.h"

namespace {

// Input codes the canvas hands to the button under the same codes.
constexpr int kSurfaceInputs[] = {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_LBUTTON_DOWN, EVENT_CLICK};
constexpr uint32_t kBlack = 0;
constexpr double kPressedTint = 0.5;
constexpr double kDisabledTint = 0.2;

// Flips the three colour bytes and clears the top one: 0x102030 becomes 0xEFDFCF.
uint32_t Inverted(uint32_t colour) { return ~colour & 0xFFFFFF; }

}  // namespace

CanvasObject* CTextButtonObject::Create(const char* text, int width, int height, int fontSize, uint32_t keyColour,
                                        uint32_t borderColour, const EventRecord* click) {
  keyColour_ = keyColour;
  borderColour_ = borderColour;
  text_ = text != nullptr ? text : "";
  fontSize_ = fontSize;
  surface_ = CreateCanvas(width, height, keyColour);
  // Without a canvas nothing is bound or subscribed, and the drawing methods do nothing.
  if (surface_ == nullptr) return nullptr;
  surface_->DrawBorder(borderColour, 1);
  surface_->SetTopMost();
  surface_->EnableInput(true);
  surface_->Update();
  SetBody(surface_, LINK_FOLLOW_ALL);
  // The mouse hits the canvas, not the button, so the button hears of input only through these
  // subscriptions.
  for (int code : kSurfaceInputs) surface_->Subscribe(code, GetId(), code, 0, 0);
  if (click != nullptr) click_ = *click;
  DrawState(kNormal);
  return surface_;
}

void CTextButtonObject::DrawState(int state) {
  if (surface_ == nullptr) return;
  if (state >= kNormal && state <= kDisabled) {
    surface_->Clear();
    const auto label = [&] { surface_->DrawFittedLabel(text_.c_str(), fontSize_, 0, 0); };
    switch (state) {
      case kNormal:
        surface_->DrawBorder(borderColour_, 1);
        label();
        break;
      case kHover:
        surface_->DrawBorder(Inverted(borderColour_), 1);
        label();
        break;
      // The border comes after the tint, so it keeps its full inverted colour while the label is
      // darkened.
      case kPressed:
        label();
        surface_->Tint(kBlack, kPressedTint);
        surface_->DrawBorder(Inverted(borderColour_), 1);
        break;
      // Only kDisabled gets here, as the range check has dropped other values. The tint comes last
      // so that it dims the border as well.
      default:
        label();
        surface_->DrawBorder(borderColour_, 1);
        surface_->Tint(kBlack, kDisabledTint);
        break;
    }
  }
  surface_->Update();
}

void CTextButtonObject::OnMouseEnter() {
  // A disabled button ignores the mouse, so hovering cannot paint over its disabled look.
  if (!IsInputEnabled()) return;
  DrawState(kHover);
  if (handCursor_) ShowHandCursor();
}

void CTextButtonObject::OnMouseLeave() {
  if (!IsInputEnabled()) return;
  DrawState(kNormal);
  if (handCursor_) ShowArrowCursor();
}

void CTextButtonObject::OnMouseDown() {
  if (IsInputEnabled()) DrawState(kPressed);
}

void CTextButtonObject::OnClick() {
  // The pointer is still over the button after a click, so the look goes back to hover, not
  // normal.
  DrawState(kHover);
  // A record with code 0 means that there is nothing to send.
  if (click_.code != 0) SendEvent(&click_);
}

void CTextButtonObject::SetClickEvent(const EventRecord* e) {
  // Null keeps the earlier event; a record with code 0 silences the button.
  if (e != nullptr) click_ = *e;
}

int CTextButtonObject::HitTestSurface(int x, int y) { return surface_ != nullptr ? surface_->HitTest(x, y) : 0; }

void CTextButtonObject::SetTextColour(uint32_t colour) {
  if (surface_ != nullptr) surface_->SetTextColor(colour, 1.0);
  DrawState(kNormal);
}

void CTextButtonObject::SetText(const char* text) {
  text_ = text != nullptr ? text : "";
  DrawState(kNormal);
}

int CTextButtonObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return SceneObject::OnEvent(rec);
  // For mouse events param2 carries the address of a MouseState; it may be 0, so it is checked
  // before use.
  const auto* mouse = reinterpret_cast<const MouseState*>(rec->param2);
  switch (rec->code) {
    case EVENT_MOUSE_ENTER:
      OnMouseEnter();
      return 0;
    case EVENT_MOUSE_LEAVE:
      OnMouseLeave();
      return 0;
    case EVENT_LBUTTON_DOWN:
      OnMouseDown();
      return 0;
    case EVENT_CLICK:
      // The position is tested again here, so a click counts only if the pointer is on the canvas
      // and input is on.
      if (mouse != nullptr && HitTestSurface(mouse->x, mouse->y) && IsInputEnabled()) OnClick();
      return 0;
    case EVENT_ENABLED: {
      MouseState now;
      // CUIObject::Enable sends 0 in param2, so the current mouse state is fetched to choose the
      // hover look when the pointer already rests on the canvas.
      if (mouse == nullptr) mouse = GetMouseState(&now);
      DrawState(surface_ != nullptr && mouse->hovered == surface_->GetId() ? kHover : kNormal);
      if (surface_ != nullptr) surface_->EnableInput(true);
      Update();
      return 0;
    }
    case EVENT_DISABLED:
      if (surface_ != nullptr) surface_->EnableInput(false);
      DrawState(kDisabled);
      Update();
      return 0;
    default:
      return SceneObject::OnEvent(rec);
  }
}
