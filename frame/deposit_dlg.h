// CDepositDlg: what the save and take dialogs share: the panel on the box
// template, an amount input with the drop-down list of earlier amounts, OK
// and Cancel under a rule line and the close button. Their texts and the
// input's place are their own; OK hands the typed text to the owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/skin_panel.h"

class CDigitComboBox;

class CDepositDlg : public CSkinPanel {
 public:
  static constexpr const char* kTemplate = "系统信息框模板";
  static constexpr const char* kButton = "系统通知框_按钮";
  static constexpr const char* kCloseImage = "系统信息框_关闭";
  static constexpr int kWidth = 260, kHeight = 190;
  static constexpr int kInputWidth = 100, kMaxBytes = 8;
  static constexpr uint32_t kRuleColour = 0x64A08C;  // COLORREF

  CDepositDlg(const char* name, const char* title, int okCode, int cancelCode)
      : name_(name), title_(title), ok_(okCode), cancel_(cancelCode) {}

  virtual void Create(const std::string& gameName);
  void SetGameName(const std::string& name);
  // The amounts used before, oldest first, into the drop-down list.
  void FillHistory(const std::vector<int32_t>& amounts);
  void RememberAmount(int32_t amount);
  void ActivateInput();
  virtual void Close();
  int OnEvent(const EventRecord* rec) override;

  // OK with the input's text.
  std::function<void(const std::string& text)> onOk;
  std::function<void()> onCancel;

  CDigitComboBox* GetInput() const { return input_; }
  int OkCode() const { return ok_; }

 protected:
  virtual void DrawTexts() = 0;
  // The input's centre on the content canvas.
  virtual void InputPlace(int w, int h, int* x, int* y) = 0;
  const std::string& GameNameText() const { return gameName_; }
  void DrawRule();

 private:
  const char* name_;
  const char* title_;
  int ok_, cancel_;
  std::string gameName_;
  CDigitComboBox* input_ = nullptr;
};
