// CLongTextBox: a message box with a typed reason under its text (the
// forced-exit request). The reason is typed into a multi-line edit box
// (caret, selection, clipboard) limited in bytes on whole characters. OK
// sends the reason as a heap copy in param1 of the OK event; the receiver
// frees it.
#pragma once

#include <string>

#include "frame/sys_msg_box.h"

class CanvasObject;
class CLongTextInput;

class CLongTextBox : public CSysMsgBox {
 public:
  static constexpr uint32_t kInputBack = 0xEAF2F2, kInputBorder = 0x5A5151;

  virtual void SetupLongText(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines);
  // The input's limit in bytes (a Chinese character is two); 0 or less: none.
  virtual void SetMaxLength(int bytes);
  int MeasureText(CanvasObject* canvas, const char* text, int fs) override;
  void DrawText(CanvasObject* canvas, const char* text) override;
  void OnOk() override;

  CLongTextInput* GetInputBox() const { return edit_; }
  // The surface the typed text is drawn on (the input's text canvas).
  CanvasObject* GetInputCanvas() const;
  // What the input holds, as OK would send it.
  std::string GetInput() const;
  // The input takes the keys, its caret shown.
  void FocusInput();
  // Typing at the caret, as the keyboard does: a character (one byte, or a
  // GBK lead and trail byte) is taken while it fits the limit; Backspace
  // drops the whole character before the caret.
  void Type(const char* character);
  void Backspace();

 private:
  CLongTextInput* edit_ = nullptr;
  int lines_ = 3;
  int maxBytes_ = 0;
};
