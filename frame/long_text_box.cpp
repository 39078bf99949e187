#include "frame/long_text_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/gbk_cut.h"
#include "frame/skin_panel.h"
#include "platform/window.h"

namespace {

constexpr int kInputPad = 6, kTextInset = 2;
constexpr double kInputAbove = 0.01;
constexpr uint32_t kBackspace = 0x08;

}  // namespace

void CLongTextBox::SetupLongText(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines) {
  lines_ = lines > 0 ? lines : lines_;
  Setup(text, ok, cancel, 0, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS, nullptr, nullptr, nullptr);
  if (edit_) {
    edit_->EnableInput(true);
    edit_->SetFocusable(true);
    edit_->Subscribe(EVENT_CHAR, GetId(), kChar, 0, 0);
    edit_->Subscribe(EVENT_KEY_DOWN, GetId(), kInputKey, 0, 0);
  }
}

int CLongTextBox::MeasureText(CanvasObject* canvas, const char* text, int fs) {
  textWidth_ = GetLineChars() * fs;
  textHeight_ = std::max(canvas->MeasureText(text, textWidth_), GetMinLines() * fs) + lines_ * fs + kInputPad;
  return 1;
}

void CLongTextBox::DrawText(CanvasObject* canvas, const char* text) {
  canvas->Clear();
  canvas->SetFont(GetFontSize(), 400, "宋体");
  canvas->SetTextColor(0, 1.0);
  canvas->DrawText(0, 0, text);
  canvas->Update();
  if (edit_) return;
  const int w = textWidth_, h = lines_ * GetFontSize();
  edit_ = CreateCanvas(w, h, kInputBack);
  if (!edit_) return;
  edit_->SetSize(w, h);
  edit_->MoveTo(canvas->GetX(), canvas->GetBottom() - h / 2.0);
  edit_->SetZ(canvas->GetZ() + kInputAbove);
  edit_->Show();
  AddChild(edit_, kPartLink);
  DrawInput();
}

void CLongTextBox::DrawInput() {
  if (!edit_) return;
  edit_->Clear();
  edit_->DrawBorder(kInputBorder, 1);
  edit_->SetFont(GetFontSize(), 400, "宋体");
  edit_->SetTextColor(0, 1.0);
  edit_->SetMargins(kTextInset, kTextInset);
  // What was typed is the player's text: drawn plain, never as mark-up.
  edit_->DrawPlainText(kTextInset, kTextInset, input_.c_str());
  edit_->Update();
}

void CLongTextBox::Type(const char* character) {
  if (!character || !character[0]) return;
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x20) return;
  const size_t n = lead >= 0x81 && lead <= 0xFE && character[1] ? 2 : 1;
  if (input_.size() + n > static_cast<size_t>(maxBytes_)) return;
  input_.append(character, n);
  DrawInput();
}

void CLongTextBox::Backspace() {
  if (input_.empty()) return;
  // The last whole character: cut to one byte less, on a boundary.
  input_ = CutGbk(input_, input_.size() - 1);
  DrawInput();
}

void CLongTextBox::OnOk() {
  if (IsAnswered()) return;
  EventRecord ok = OkEvent();
  char* copy = static_cast<char*>(std::malloc(input_.size() + 1));
  if (copy) std::memcpy(copy, input_.c_str(), input_.size() + 1);
  ok.param1 = reinterpret_cast<std::intptr_t>(copy);
  // Nobody to own the copy when the event goes nowhere.
  if (ok.target == 0 || ok.code == 0) std::free(copy);
  Answer(ok);
}

int CLongTextBox::OnEvent(const EventRecord* rec) {
  const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
  switch (rec->code) {
    case kChar:
      if (state) Type(reinterpret_cast<const char*>(state->character));
      return 1;
    case kInputKey:
      if (state && state->keyDown == kBackspace) {
        Backspace();
        return 1;
      }
      break;
    default: break;
  }
  if (rec->code == kInputKey) {
    EventRecord key = *rec;
    key.code = MSGBOX_KEY;
    return CSysMsgBox::OnEvent(&key);
  }
  return CSysMsgBox::OnEvent(rec);
}
