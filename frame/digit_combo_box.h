// CDigitComboBox: the amount input of the save and take dialogs: an amount
// input with a drop-down button ("btnQuickChat") that lists the last six
// values used, newest last. A picked value replaces the text.
#pragma once

#include <deque>
#include <string>

#include "frame/digit_input_box.h"

class CButtonObject;
class CInputHistoryList;

class CDigitComboBox : public CDigitInputBox {
 public:
  static constexpr const char* kButtonImage = "btnQuickChat";
  static constexpr int kToggle = 80000031, kPicked = 80000032;
  static constexpr size_t kMaxHistory = 6;
  static constexpr uint32_t kListColour = 0x2E7412, kItemColour = 0xA40755;  // COLORREF
  static constexpr int kItemHeight = 20, kFontSize = 12;
  static constexpr double kListZ = 95000;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  void Layout() override;
  virtual void AddHistory(const std::string& text);
  virtual void ToggleHistory();

  const std::deque<std::string>& History() const { return history_; }
  CInputHistoryList* GetList() const { return list_; }
  CButtonObject* GetButton() const { return button_; }

 protected:
  int EditWidth(int width) override;

 private:
  CButtonObject* button_ = nullptr;
  CInputHistoryList* list_ = nullptr;
  // Each entry's text lives here as long as its list item, whose click
  // carries a pointer to it.
  std::deque<std::string> history_;
};
