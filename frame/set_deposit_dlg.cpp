/*
 * Shows six amount inputs and stores their values as the quick amounts on OK. Create builds the
 * panel, inputs and buttons but fills in no amounts; that is left to SetAmounts. OK reads the
 * inputs back into amounts_, writes them to the file and hides the panel, while Cancel only hides
 * it. amounts_ also stands in for an input that could not be made.
 */
#include "frame/set_deposit_dlg.h"

#include <string>

#include "engine/canvas_object.h"
#include "frame/dialog_button.h"
#include "frame/amount_text.h"
#include "frame/digit_input_box.h"
#include "frame/silver_transfer.h"
#include "ui/button_object.h"

namespace {
constexpr double kPartsAbove = 0.02;
constexpr int kButtonGap = 12;
}  // namespace

void CSetDepositDlg::Create(const std::string& userDataPath) {
  path_ = userDataPath;
  CreateDialogPanel(this, kName, kTitle, kWidth, kHeight);
  DrawTexts();
  CanvasObject* content = GetContent();
  for (size_t i = 0; i < inputs_.size(); ++i) {
    auto* box = new CDigitInputBox;
    AddObject(box);
    // A box that did not register is deleted and its slot stays null, so users of inputs_, and
    // callers of Input, have to check for null.
    if (!box->IsRegistered()) {
      delete box;
      continue;
    }
    box->SetWidth(kInputWidth);
    box->SetMaxLength(kMaxBytes);
    if (content) {
      box->SetZ(content->GetZ() + kPartsAbove);
      // Uses the same row constants as DrawTexts, which keeps each input beside its number. Row
      // index 2 is 40 + 50 + 7 = 97 below the content's top.
      box->MoveTo(content->GetLeft() + 110, content->GetTop() + kRowTop + kRowStep * static_cast<int>(i) + 7);
      content->AddChild(box, LINK_FOLLOW_ALL);
    }
    box->Show();
    box->Update();
    inputs_[i] = box;
  }
  CButtonObject* ok = MakeButton(kButton, "确定", kOk);
  CButtonObject* cancel = MakeButton(kButton, "取消", kCancel);
  if (content && ok && cancel) {
    const PanelRect c = GetContentRect();
    const double y = GetTop() + c.top + c.Height() * 9 / 10 + 2;
    // MoveTo takes centres, so half a width is added to the gap. The inner edges end up 12 on
    // either side of the content's centre, 24 apart.
    ok->MoveTo(content->GetX() - kButtonGap - ok->GetWidth() / 2, y);
    cancel->MoveTo(content->GetX() + cancel->GetWidth() / 2 + kButtonGap, y);
  }
}

CButtonObject* CSetDepositDlg::MakeButton(const char* image, const char* text, int code) {
  return MakeDialogButton(this, GetContent(), image, text, code);
}

void CSetDepositDlg::DrawTexts() {
  CanvasObject* c = GetContent();
  if (!c) return;
  const int w = c->GetPixelWidth(), h = c->GetPixelHeight();
  c->Clear();
  c->SetFont(12, 400, "宋体");
  c->SetTextColor(0, 1.0);
  c->DrawTextBlock(kHint, 0);
  for (int i = 0; i < 6; ++i) {
    const int y = kRowTop + kRowStep * i;
    c->DrawPlainText(40, y, (std::to_string(i + 1) + ".").c_str());
    c->DrawPlainText(165, y, "两");
  }
  c->SetTextColor(kRuleColour, 1.0);
  c->DrawLine(0, h * 5 / 6 + 5, w - 1, h * 5 / 6 + 5);
  c->Update();
}

void CSetDepositDlg::SetAmounts(const std::array<int32_t, 6>& amounts) {
  amounts_ = amounts;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    if (!inputs_[i]) continue;
    inputs_[i]->Clear();
    inputs_[i]->SetText(std::to_string(amounts[i]).c_str());
  }
}

// Text that does not parse counts as 0, whereas a missing input keeps its last known amount, so
// saving does not wipe that slot.
std::array<int32_t, 6> CSetDepositDlg::ReadAmounts() {
  std::array<int32_t, 6> out{};
  for (size_t i = 0; i < inputs_.size(); ++i)
    out[i] = inputs_[i] ? ParseAmount(inputs_[i]->GetText()).value_or(0) : amounts_[i];
  return out;
}

void CSetDepositDlg::SaveAmounts() {
  amounts_ = ReadAmounts();
  // Without a path the amounts stay in memory only; the panel closes either way.
  if (!path_.empty()) StoreQuickAmounts(path_, amounts_);
  Close();
}

void CSetDepositDlg::Close() {
  Hide();
  Update();
}

int CSetDepositDlg::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case kOk: SaveAmounts(); return 1;
    case kCancel: Close(); return 1;
    default: return CSkinPanel::OnEvent(rec);
  }
}
