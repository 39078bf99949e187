// CTakeDepositDlg ("TakeDepositDlg", title "划拨到游戏"): how much silver
// comes from the safe box into the game.
#pragma once

#include "frame/deposit_dlg.h"

class CTakeDepositDlg : public CDepositDlg {
 public:
  static constexpr const char* kName = "TakeDepositDlg";
  static constexpr const char* kTitle = "划拨到游戏";
  static constexpr int kOk = 80000010, kCancel = 80000011;
  static constexpr double kDepth = 89960;

  CTakeDepositDlg() : CDepositDlg(kName, kTitle, kOk, kCancel) {}

 protected:
  void DrawTexts() override;
  void InputPlace(int w, int h, int* x, int* y) override;
};
