/*
 * Draws the save dialog's wording around the game name and gives the place of the amount input.
 */
#include "frame/save_deposit_dlg.h"

#include "engine/canvas_object.h"

void CSaveDepositDlg::DrawTexts() {
  CanvasObject* c = GetContent();
  if (!c) return;
  const int h = c->GetPixelHeight();
  c->Clear();
  c->SetTextColor(0, 1.0);
  c->SetFont(12, 400, "宋体");
  c->DrawPlainText(0, h / 7, "从");
  c->DrawPlainText(0, h * 2 / 5 + 5, "划出");
  c->DrawPlainText(135, h * 2 / 5 + 5, "两存入保险箱");
  c->SetFont(20, 800, "宋体");
  c->DrawPlainText(25, h / 7 - 6, GameNameText().c_str());
  DrawRule();
  c->Update();
}

// The input starts at x 80, between the words drawn at 0 and 135.
void CSaveDepositDlg::InputPlace(int, int h, int* x, int* y) {
  *x = 80;
  *y = h / 3 - 3;
}
