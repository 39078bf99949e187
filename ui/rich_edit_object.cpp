/*
 * Turns character and key events into edits of a rich text and hands the finished text to a
 * receiver. OnEvent passes EVENT_KEY_DOWN through OnKeyEvent to OnKey, and EVENT_CHAR to OnChar;
 * typed characters and the line break of Enter go in through the overridden AppendText, which
 * keeps the maximum length. Submit copies the text, records it in the history and sends it to the
 * target given to SetSubmitEvent. Until both a target and a code are set, Enter adds a line break
 * instead.
 */
#include "ui/rich_edit_object.h"

#include <cstdlib>
#include <cstring>

#include "engine/input_module_events.h"
#include "platform/window.h"

namespace {

// Virtual keys the box handles itself.
enum EditKey : unsigned {
  KEY_BACK = 8, KEY_TAB = 9, KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39,
  KEY_DOWN = 40, KEY_DELETE = 46, KEY_V = 86,
};
constexpr char kObjectText[] = "[控件]";
constexpr char kLineBreak[] = "\r\n";

}  // namespace

void CRichEditObject::Create(int width, int height, uint32_t style) {
  CRichTextObject::Create(width, height, style | kEditStyle, kCreateValue);
  // The font follows the box: a height of 20 gives size 18, subject to the limits SetFontSize
  // applies.
  SetFontSize(height - 2);
  SetFocusable(true);
  Unsubscribe(EVENT_CHAR);
  SubscribeSelf(EVENT_CHAR);
  Refresh();
}

void CRichEditObject::SetSubmitEvent(int targetId, int code, int hideAfterSubmit) {
  submitTarget_ = targetId;
  submitCode_ = code;
  hideAfterSubmit_ = hideAfterSubmit;
}

void CRichEditObject::AppendText(const char* text) {
  if (text == nullptr || *text == '\0') return;
  if (maxLength_ <= 0) {
    CRichTextObject::AppendText(text);
    return;
  }
  // The selection goes first, so that what it frees counts.
  PrepareAppend();
  // Length is counted as the parser charges it: one per single-byte character, two per double-byte
  // one. With a maximum of 10 and "ab" plus one double-byte character in the box, the room is 6.
  const int room = maxLength_ - GetTextLength();
  if (room <= 0) {
    OnMaxLength();
    return;
  }
  // The text is cut to the room left, on a whole character, as it is parsed:
  // what stood in the box stays, and no node is added to be removed again.
  SetParseBudget(room);
  CRichTextObject::AppendText(text);
  // -1 lifts the limit again. What is left of the budget would otherwise cut a later text that
  // bypasses this method, such as the hint.
  SetParseBudget(-1);
  Refresh();
}

void CRichEditObject::OnChar(const MouseState& m) {
  const auto lead = m.character[0];
  // Control characters come as keys (Enter, Backspace, Tab, Ctrl+letter).
  if (lead < 0x20 || lead == 0x7F) return;
  char text[3] = {static_cast<char>(lead), 0, 0};
  if (lead > 0x80) text[1] = static_cast<char>(m.character[1]);
  AppendText(text);
  if (GetStyle() & RTS_SUBMIT_EACH_EDIT) Submit();
}

void CRichEditObject::ClearHint() {
  if (!hintShown_) return;
  hintShown_ = 0;
  Clear();
}

void CRichEditObject::OnKeyEvent(const MouseState& m) {
  ClearHint();
  // OnKey returns 0 for keys it leaves alone, and those go on to OnKeyDown.
  if (!OnKey(m.keyDown, m.keyFlags)) OnKeyDown(m.keyDown, m.keyFlags);
}

void CRichEditObject::RecallHistory(int step) {
  const int count = static_cast<int>(history_.size());
  Clear();
  // Steps round in a ring: with three lines and index 0, step -1 gives (0 - 1 + 3) % 3 = 2, the
  // newest line. The history must not be empty, which OnKey checks before it calls this.
  historyIndex_ = ((historyIndex_ + step + count) % count + count) % count;
  AppendText(history_[historyIndex_].c_str());
  SelectAll();
}

int CRichEditObject::OnKey(unsigned key, uint32_t flags) {
  const bool recall = (GetStyle() & RTS_HORIZONTAL) && (GetStyle() & RTS_HISTORY) && !history_.empty();
  switch (key) {
    case KEY_BACK:
      Backspace();
      if (GetStyle() & RTS_SUBMIT_EACH_EDIT) Submit();
      return 1;
    case KEY_TAB: TabToPartner(); return 1;
    case KEY_ENTER: OnEnter(); return 1;
    case KEY_ESCAPE: DropFocus(); return 1;
    case KEY_LEFT: CaretLeft(); return 1;
    case KEY_UP:
      if (recall) RecallHistory(-1);
      else CaretUp();
      return 1;
    case KEY_RIGHT: CaretRight(); return 1;
    case KEY_DOWN:
      if (recall) RecallHistory(1);
      else CaretDown();
      return 1;
    case KEY_DELETE:
      DeleteForward();
      if (GetStyle() & RTS_SUBMIT_EACH_EDIT) Submit();
      return 1;
    case KEY_V:
      // A plain V is reported as unhandled here; its letter arrives separately as EVENT_CHAR.
      if (!(flags & platform::kKeyControlDown)) return 0;
      Paste();
      return 1;
    default: return 0;
  }
}

void CRichEditObject::OnEnter() {
  if ((GetStyle() & RTS_HORIZONTAL) && submitTarget_ != 0 && submitCode_ != 0) {
    Submit();
    if (hideAfterSubmit_) {
      Hide();
      Update();
    }
    return;
  }
  AppendText(kLineBreak);
}

void CRichEditObject::Submit() {
  char* text = GetPlainText();
  if (text == nullptr) return;
  // Recorded before the receiver is checked, so a line enters the history even when nobody takes
  // it.
  AddHistory(text);
  // The text belongs to the receiver; without one nobody would free it.
  if (submitTarget_ == 0 || submitCode_ == 0 || FindObjectById(submitTarget_) == nullptr) {
    std::free(text);
    return;
  }
  EventRecord e;
  SendEvent(MakeEventRecord(&e, submitTarget_, submitCode_, reinterpret_cast<std::intptr_t>(text),
                            reinterpret_cast<std::intptr_t>(this)));
}

void CRichEditObject::AddHistory(const std::string& text) {
  if (!(GetStyle() & RTS_HISTORY)) return;
  history_.push_back(text);
  while (history_.size() > kMaxHistory) history_.pop_front();
  historyIndex_ = static_cast<int>(history_.size()) - 1;
}

void CRichEditObject::Paste() {
  CRichTextObject::Paste();
  if (GetStyle() & RTS_SUBMIT_EACH_EDIT) Submit();
}

void CRichEditObject::TabToPartner() {
  if (partner_ != nullptr) partner_->Activate();
}

void CRichEditObject::DropFocus() { SetFocusObject(0); }

char* CRichEditObject::GetPlainText() {
  std::string out;
  for (const RichNode* n = FirstNode(); n != nullptr; n = n->next) {
    if (n->IsChar()) {
      char bytes[2];
      out.append(bytes, n->CharBytes(bytes));
    } else {
      out += kObjectText;
    }
  }
  // Allocated with malloc because the receiver of the submit event releases it with free. The
  // extra byte holds the terminating zero, which the copy from c_str() includes.
  auto* text = static_cast<char*>(std::malloc(out.size() + 1));
  if (text == nullptr) return nullptr;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return text;
}

void CRichEditObject::SetMasked(bool on) {
  SetStyleWord(on ? GetStyle() | RTS_MASKED : GetStyle() & ~RTS_MASKED);
  Refresh();
}

void CRichEditObject::Activate() {
  BringToFront();
  SetFocusObject(GetId());
  ClearHint();
  if (GetCaretSurface() != nullptr) PlaceCaret(GetCaretNode());
}

void CRichEditObject::EnableInput() {
  SetStyleWord(GetStyle() | RTS_SELECT);
  for (int code : {EVENT_CHAR, EVENT_KEY_DOWN}) {
    // Unsubscribing first keeps a single subscription per code when input is enabled twice in a
    // row.
    Unsubscribe(code);
    SubscribeSelf(code);
  }
}

void CRichEditObject::DisableInput() {
  SetStyleWord(GetStyle() & ~RTS_SELECT);
  Unsubscribe(EVENT_CHAR);
  Unsubscribe(EVENT_KEY_DOWN);
}

void CRichEditObject::SetHintText(const char* text, uint32_t colour) {
  Clear();
  const uint32_t before = GetColour();
  SetColour(colour);
  // The base method is called directly, so the hint is not held to the maximum length. Nodes take
  // their colour as they are made, so the old colour can be put back right after.
  CRichTextObject::AppendText(text);
  hintShown_ = 1;
  SetColour(before);
}

void CRichEditObject::OnMouseDown(int x, int y) {
  CRichTextObject::OnMouseDown(x, y);
  ClearHint();
}

int CRichEditObject::OnEvent(const EventRecord* rec) {
  const auto* m = reinterpret_cast<const MouseState*>(rec->param2);
  if (rec->code == EVENT_KEY_DOWN) {
    if (m != nullptr) OnKeyEvent(*m);
    return 1;
  }
  if (rec->code == EVENT_CHAR) {
    if (m != nullptr) OnChar(*m);
    return 1;
  }
  return CRichTextObject::OnEvent(rec);
}
