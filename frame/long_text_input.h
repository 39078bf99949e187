// CLongTextInput: the long-text box's multi-line input, the engine's edit box
// (caret, selection, clipboard, a byte limit on whole characters). Enter
// starts a new line, as in any multi-line edit box; the reason goes with the
// OK button, and Escape is the box's Cancel.
#pragma once

#include "ui/rich_edit_object.h"

class CLongTextInput : public CRichEditObject {
 public:
  // Where Escape goes: that event to that object, with a mouse state
  // holding the key, as the box's body sends its keys.
  void SetKeyTarget(int targetId, int code) {
    keyTarget_ = targetId;
    keyCode_ = code;
  }
  int OnKey(unsigned key, uint32_t flags) override;

 private:
  int keyTarget_ = 0, keyCode_ = 0;
};
