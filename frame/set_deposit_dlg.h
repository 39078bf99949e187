// CSetDepositDlg ("SetDepositDlg", title "快速设银"): the six quick amounts
// of the input bar's menu in six amount inputs. OK stores them in the user
// data file ("FIXDEPOSIT", Fix0..Fix5; an emptied or invalid input is 0),
// Cancel and close store nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/skin_panel.h"

class CButtonObject;
class CDigitInputBox;

class CSetDepositDlg : public CSkinPanel {
 public:
  static constexpr const char* kName = "SetDepositDlg";
  static constexpr const char* kTitle = "快速设银";
  static constexpr const char* kTemplate = "系统信息框模板";
  static constexpr const char* kButton = "系统通知框_按钮";
  static constexpr const char* kClose = "系统信息框_关闭";
  static constexpr const char* kHint = "你可以直接把游戏当前银子设置为下面六个设定值中的一个。";
  static constexpr int kWidth = 260, kHeight = 270;
  static constexpr int kOk = 80000015, kCancel = 80000016;
  static constexpr int kRowTop = 40, kRowStep = 25, kInputWidth = 90, kMaxBytes = 8;
  static constexpr uint32_t kRuleColour = 0x64A08C;  // COLORREF

  // userDataPath: the file the amounts are stored in.
  virtual void Create(const std::string& userDataPath);
  void SetAmounts(const std::array<int32_t, 6>& amounts);
  // The amounts as the inputs hold them now.
  std::array<int32_t, 6> ReadAmounts();
  virtual void SaveAmounts();
  virtual void Close();
  int OnEvent(const EventRecord* rec) override;

  CDigitInputBox* Input(int i) const { return inputs_[static_cast<size_t>(i)]; }

 private:
  void DrawTexts();
  CButtonObject* MakeButton(const char* image, const char* text, int code);

  std::string path_;
  std::array<int32_t, 6> amounts_{};
  std::array<CDigitInputBox*, 6> inputs_{};
};
