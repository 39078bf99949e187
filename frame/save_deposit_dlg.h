// CSaveDepositDlg ("SaveDepositDlg", title "存入保险箱"): how much silver
// goes from the game into the safe box.
#pragma once

#include "frame/deposit_dlg.h"

class CSaveDepositDlg : public CDepositDlg {
 public:
  static constexpr const char* kName = "SaveDepositDlg";
  static constexpr const char* kTitle = "存入保险箱";
  static constexpr int kOk = 80000007, kCancel = 80000008;
  static constexpr double kDepth = 89970;

  CSaveDepositDlg() : CDepositDlg(kName, kTitle, kOk, kCancel) {}

 protected:
  void DrawTexts() override;
  void InputPlace(int w, int h, int* x, int* y) override;
};
