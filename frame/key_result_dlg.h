// CKeyResultDlg ("KeyResultDlg", title "保护密码计算结果"): shows the
// server's random code in two groups of four and asks for the result the
// player works out from it and the protection code. The client never
// computes or compares it: the take request carries it to the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/skin_panel.h"

class CChatView;
class CDigitInputBox;

class CKeyResultDlg : public CSkinPanel {
 public:
  static constexpr const char* kName = "KeyResultDlg";
  static constexpr const char* kTitle = "保护密码计算结果";
  static constexpr const char* kTemplate = "系统信息框模板";
  static constexpr const char* kKeyImage = "保险箱钥匙";
  static constexpr const char* kButton = "系统通知框_按钮";
  static constexpr const char* kHelpPath = "/security/calculate.html";
  static constexpr const char* kHelpLabel = "如何得到保护密码的计算结果";
  static constexpr const char* kBadResult = "保护密码计算结果错误。";
  static constexpr int kWidth = 300, kHeight = 220;
  static constexpr int kOk = 80000013, kCancel = 80000014;
  static constexpr int kResultBytes = 11, kInputWidth = 90;

  // helpHost: the web host of the help page (a setting), e.g.
  // "https://www.example.com".
  virtual void Create(int32_t randomCode, const std::string& helpHost);
  void SetRandomCode(int32_t code);
  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }
  // The result confirmed last, 0 until then and after each new code.
  int32_t GetResult() const { return result_; }
  void ClearInput();
  virtual void DrawTexts();
  virtual void OnOk();
  int OnEvent(const EventRecord* rec) override;

  // Confirmed: (mode, result). A refused result: the message to show.
  std::function<void(int mode, int32_t result)> onResult;
  std::function<void(const std::string& text)> onMessage;

  CDigitInputBox* GetInput() const { return input_; }
  CChatView* GetLinkView() const { return link_; }

 private:
  int mode_ = 0;
  int32_t result_ = 0;
  int32_t code_ = 0;
  CDigitInputBox* input_ = nullptr;
  CChatView* link_ = nullptr;
};
