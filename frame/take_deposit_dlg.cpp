/*
 * Lays out the dialog for taking silver out of the safe box: the wording and the input field share
 * the row near one seventh of the height, with the target game's name below.
 */
#include "frame/take_deposit_dlg.h"

#include "engine/canvas_object.h"

void CTakeDepositDlg::DrawTexts() {
  CanvasObject* c = GetContent();
  if (!c) return;
  const int w = c->GetPixelWidth(), h = c->GetPixelHeight();
  c->Clear();
  c->SetTextColor(0, 1.0);
  c->SetFont(12, 400, "宋体");
  c->DrawPlainText(0, h / 7, "从保险箱中取出");
  c->DrawPlainText(w - 26, h / 7, "两");
  c->DrawPlainText(0, h * 2 / 5 + 5, "到");
  c->SetFont(20, 800, "宋体");
  c->DrawPlainText(30, h * 2 / 5 - 1, GameNameText().c_str());
  DrawRule();
  c->Update();
}

void CTakeDepositDlg::InputPlace(int, int h, int* x, int* y) {
  *x = 145;
  *y = h / 7 - 5;
}
