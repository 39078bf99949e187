// CLongTextBox: a message box with a typed reason under its text (the
// forced-exit request). OK sends the reason as a heap copy in param1 of the
// OK event; the receiver frees it.
#pragma once

#include <string>

#include "frame/sys_msg_box.h"

class CLongTextBox : public CSysMsgBox {
 public:
  static constexpr uint32_t kInputBack = 0xEAF2F2, kInputBorder = 0x5A5151;
  // The input's typed characters and keys, as the box's own codes.
  enum Code { kChar = 80000005, kInputKey = 80000006 };

  int OnEvent(const EventRecord* rec) override;
  virtual void SetupLongText(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines);
  // The input's limit in bytes (a Chinese character is two).
  virtual void SetMaxLength(int bytes) { maxBytes_ = bytes > 0 ? bytes : maxBytes_; }
  int MeasureText(CanvasObject* canvas, const char* text, int fs) override;
  void DrawText(CanvasObject* canvas, const char* text) override;
  void OnOk() override;

  const std::string& GetInput() const { return input_; }
  CanvasObject* GetInputCanvas() const { return edit_; }
  // Typing: a character (one byte, or a GBK lead and trail byte) is taken
  // while it fits the limit; Backspace drops the last whole character.
  void Type(const char* character);
  void Backspace();

 private:
  void DrawInput();

  CanvasObject* edit_ = nullptr;
  int lines_ = 3;
  int maxBytes_ = 60;
  std::string input_;
};
