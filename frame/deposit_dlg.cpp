/*
 * Builds the shared amount dialog and turns its button events into the owner's callbacks. Create
 * comes first: it makes the panel, lets the derived class draw its texts and place the input, then
 * adds the buttons. The input can be missing when it could not be registered, so the methods that
 * use it check for null.
 */
#include "frame/deposit_dlg.h"

#include <string>

#include "engine/canvas_object.h"
#include "frame/dialog_button.h"
#include "frame/digit_combo_box.h"
#include "ui/button_object.h"

namespace {
constexpr double kPartsAbove = 0.02;
constexpr int kButtonGap = 12;
}  // namespace

void CDepositDlg::Create(const std::string& gameName) {
  gameName_ = gameName;
  CreateDialogPanel(this, name_, title_, kWidth, kHeight);
  DrawTexts();
  CanvasObject* content = GetContent();
  auto* box = new CDigitComboBox;
  AddObject(box);
  // Only a registered input is kept in input_; otherwise it is deleted below and the dialog goes
  // on without one.
  if (box->IsRegistered()) {
    input_ = box;
    input_->SetWidth(kInputWidth);
    input_->SetMaxLength(kMaxBytes);
    if (content) {
      int x = 0, y = 0;
      InputPlace(content->GetPixelWidth(), content->GetPixelHeight(), &x, &y);
      input_->SetZ(content->GetZ() + kPartsAbove);
      // InputPlace answers in content coordinates, so the content's left and top are added.
      input_->MoveTo(content->GetLeft() + x, content->GetTop() + y);
      content->AddChild(input_, LINK_FOLLOW_ALL);
    }
    input_->Show();
    input_->Update();
  } else {
    delete box;
  }
  CButtonObject* ok = MakeDialogButton(this, content, kButton, "确定", ok_);
  CButtonObject* cancel = MakeDialogButton(this, content, kButton, "取消", cancel_);
  if (content && ok && cancel) {
    const PanelRect c = GetContentRect();
    // Seven eighths down the content, less 2: a content height of 160 puts the buttons 138 below
    // its top.
    const double y = GetTop() + c.top + c.Height() * 7 / 8 - 2;
    // Each button moves out by half its own width plus the gap, so 24 pixels stay free between the
    // two whatever their widths.
    ok->MoveTo(content->GetX() - kButtonGap - ok->GetWidth() / 2, y);
    cancel->MoveTo(content->GetX() + cancel->GetWidth() / 2 + kButtonGap, y);
  }
  // The close button shares Cancel's code, so OnEvent handles both alike.
  CButtonObject* close = MakeDialogButton(this, content, kCloseImage, "", cancel_);
  if (close) close->MoveTo(GetRight() - 7 - close->GetWidth() / 2, GetTop() + 1 + close->GetHeight() / 2);
}

void CDepositDlg::SetGameName(const std::string& name) {
  gameName_ = name;
  DrawTexts();
}

void CDepositDlg::DrawRule() {
  CanvasObject* c = GetContent();
  if (!c) return;
  c->SetTextColor(kRuleColour, 1.0);
  // A content height of 150 puts the line at 100 + 15 = 115.
  const int y = c->GetPixelHeight() * 2 / 3 + 15;
  c->DrawLine(0, y, c->GetPixelWidth() - 1, y);
}

void CDepositDlg::FillHistory(const std::vector<int32_t>& amounts) {
  if (!input_) return;
  for (int32_t a : amounts) input_->AddHistory(std::to_string(a));
}

void CDepositDlg::RememberAmount(int32_t amount) {
  if (!input_) return;
  // The list holds texts, so the amount is compared in its decimal form.
  for (const std::string& s : input_->History())
    if (s == std::to_string(amount)) return;
  input_->AddHistory(std::to_string(amount));
}

void CDepositDlg::ActivateInput() {
  if (input_) input_->Activate();
}

void CDepositDlg::Close() {
  Hide();
  Update();
}

int CDepositDlg::OnEvent(const EventRecord* rec) {
  if (rec->code == ok_) {
    // The text goes out as typed, and the dialog stays open until the owner closes it.
    if (input_ && onOk) onOk(input_->GetText());
    return 1;
  }
  if (rec->code == cancel_) {
    // Closed before the callback, so onCancel runs with the dialog already hidden.
    Close();
    if (onCancel) onCancel();
    return 1;
  }
  return CSkinPanel::OnEvent(rec);
}
