// CDigitInputBox: a single-line amount input: the skin "InputBoxBkg"
// stretched to the box's width behind a CDigitEdit. The dialogs read its
// text back and convert it themselves (frame/amount_text).
#pragma once

#include <string>

#include "ui/ui_object.h"

class CanvasObject;
class CDigitEdit;

class CDigitInputBox : public CUIObject {
 public:
  static constexpr const char* kBackImage = "InputBoxBkg";
  static constexpr uint32_t kKey = 0xFF00FF;
  static constexpr uint32_t kEditBack = 0xDCF0E6;  // COLORREF
  static constexpr uint32_t kEditStyle = 0x42000;
  static constexpr int kEditInset = 4;
  static constexpr double kBackAbove = 0.1, kEditAbove = 0.2;
  static constexpr uint32_t kPartLink = 0x1980A2;

  int OnCreate() override;
  virtual void SetWidth(int pixels);
  virtual void Layout();
  virtual void Activate();
  virtual void Clear();
  // Adds to what is there (callers clear first), then activates.
  virtual void SetText(const char* text);
  virtual std::string GetText();
  void SetMaxLength(int bytes);

  CDigitEdit* GetEdit() const { return edit_; }
  CanvasObject* GetBackground() const { return back_; }

 protected:
  // The edit's width for a box width (the combo box leaves room for its button).
  virtual int EditWidth(int width) { return width - kEditInset; }

  int width_ = 0;
  CDigitEdit* edit_ = nullptr;
  CanvasObject* body_ = nullptr;
  CanvasObject* back_ = nullptr;
};
