// CDigitEdit: the single-line edit of the amount inputs. It lets through
// only the characters '0'..'9' that a key produced (so Shift+1, which makes
// '!', is refused, whatever its key code), shows its text in bold, and takes
// only the digits of a text put in by the program or pasted.
#pragma once

#include "ui/rich_edit_object.h"

class CDigitEdit : public CRichEditObject {
 public:
  static constexpr const char* kBoldOpen = "<e=b>";
  static constexpr const char* kBoldClose = "<>";

  void AppendText(const char* text) override;
  void OnChar(const MouseState& m) override;
  // Focus and caret at the end; a showing hint is cleared. Unlike the base
  // it does not bring the edit to the front.
  void Activate() override;
};
