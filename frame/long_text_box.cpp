/*
 * Adds an edit field below the text of a message box and sends what was typed along with the OK
 * event. MeasureText fixes the width and reserves height for the field, so it has to run before
 * DrawText, which builds the field on its first successful pass. Typing, backspace and focus go to
 * the field and do nothing while it does not exist.
 */
#include "frame/long_text_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/canvas_object.h"
#include "frame/long_text_input.h"
#include "frame/skin_panel.h"

namespace {

// The input's surface is this much larger than its text area, for the border.
constexpr int kInputPad = 6;
constexpr const char* kFace = "宋体";

}  // namespace

void CLongTextBox::SetupLongText(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines) {
  // Zero or less keeps the current count; it is set ahead of Setup so that measuring there uses
  // the new value.
  lines_ = lines > 0 ? lines : lines_;
  Setup(text, ok, cancel, 0, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS, nullptr, nullptr, nullptr);
}

void CLongTextBox::SetMaxLength(int bytes) {
  // Kept as well, because the field may not exist until DrawText builds it.
  maxBytes_ = bytes;
  if (edit_) edit_->SetMaxLength(bytes);
}

int CLongTextBox::MeasureText(CanvasObject* canvas, const char* text, int fs) {
  textWidth_ = GetLineChars() * fs;
  // With fs 12, three input lines and a text 40 high over a minimum of 24, this gives 40 + 36 + 6
  // = 82.
  textHeight_ = std::max(canvas->MeasureText(text, textWidth_), GetMinLines() * fs) + lines_ * fs + kInputPad;
  return 1;
}

void CLongTextBox::DrawText(CanvasObject* canvas, const char* text) {
  canvas->Clear();
  canvas->SetFont(GetFontSize(), 400, kFace);
  canvas->SetTextColor(0, 1.0);
  canvas->DrawText(0, 0, text);
  canvas->Update();
  if (edit_) return;
  auto* edit = new CLongTextInput;
  AddObject(edit);
  if (!edit->IsRegistered()) {
    delete edit;
    return;
  }
  const int fs = GetFontSize(), w = textWidth_, h = lines_ * fs;
  edit->Create(w + kInputPad, h + kInputPad, 0);
  edit->ResizeView(w, h);
  edit->SetBackgroundColour(kInputBack);
  edit->SetFontSize(fs);
  edit->SetTextColor(0);
  if (CanvasObject* back = edit->GetBackSurface()) {
    back->DrawBorder(kInputBorder, 1);
    back->Update();
  }
  edit->MoveTo(canvas->GetX(), canvas->GetBottom() - edit->GetHeight() / 2.0);
  edit->SetZ(canvas->GetZ());
  edit->SetKeyTarget(GetId(), MSGBOX_KEY);
  if (maxBytes_ > 0) edit->SetMaxLength(maxBytes_);
  edit->Show();
  AddChild(edit, kPartLink);
  edit_ = edit;
}

CanvasObject* CLongTextBox::GetInputCanvas() const { return edit_ ? edit_->GetTextSurface() : nullptr; }

std::string CLongTextBox::GetInput() const {
  std::string out;
  if (!edit_) return out;
  if (char* text = edit_->GetPlainText()) {
    out = text;
    // GetPlainText hands its buffer to the caller, so it is freed once copied.
    std::free(text);
  }
  return out;
}

void CLongTextBox::FocusInput() {
  if (edit_) edit_->Activate();
}

void CLongTextBox::Type(const char* character) {
  if (!edit_ || !character || !character[0]) return;
  const auto lead = static_cast<unsigned char>(character[0]);
  // Control characters are keys, never text.
  if (lead < 0x20 || lead == 0x7F) return;
  // A lead byte above 0x80 takes its second byte along, so B0 A1 goes in whole, while 'A' goes in
  // alone.
  const char text[3] = {character[0], lead > 0x80 ? character[1] : '\0', '\0'};
  edit_->AppendText(text);
}

void CLongTextBox::Backspace() {
  if (edit_) edit_->Backspace();
}

void CLongTextBox::OnOk() {
  if (IsAnswered()) return;
  EventRecord ok = OkEvent();
  char* copy = edit_ ? edit_->GetPlainText() : nullptr;
  // Without a field or its text, param1 points to an empty string and is null only if malloc
  // fails.
  if (!copy && (copy = static_cast<char*>(std::malloc(1)))) copy[0] = '\0';
  ok.param1 = reinterpret_cast<std::intptr_t>(copy);
  // Nobody to own the copy when the event goes nowhere.
  if (ok.target == 0 || ok.code == 0) std::free(copy);
  Answer(ok);
}
