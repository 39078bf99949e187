/*
 * Filters text on its way into the edit, typed or put in by code, and hands only amount characters
 * to the base.
 */
#include "frame/digit_edit.h"

#include <string>

#include "engine/input_module_events.h"
#include "frame/amount_text.h"

void CDigitEdit::AppendText(const char* text) {
  if (text == nullptr) return;
  std::string digits;
  for (const char* p = text; *p; ++p)
    if (IsAmountChar(static_cast<unsigned char>(*p))) digits += *p;
  if (digits.empty()) return;
  // The bold tags go on after the filter, which would strip their signs: "1,250" goes in as a bold
  // 1250.
  CRichEditObject::AppendText((kBoldOpen + digits + kBoldClose).c_str());
}

void CDigitEdit::OnChar(const MouseState& m) {
  if (m.character[1] != 0 || !IsAmountChar(m.character[0])) return;
  CRichEditObject::OnChar(m);
}

void CDigitEdit::Activate() {
  SetFocusObject(GetId());
  ClearHint();
  SetCaretNode(LastNode());
  if (GetCaretSurface() != nullptr) PlaceCaret(GetCaretNode());
}
