/*
 * Builds a panel that shows a random code and collects the result typed for it. Create stores the
 * code, adds the help link, the input and two buttons, then draws the texts; SetRandomCode swaps
 * the code and redraws. The buttons' events arrive in OnEvent, and OK goes on to OnOk, which
 * parses the input and hands mode and result to onResult.
 */
#include "frame/key_result_dlg.h"

#include <string>

#include "engine/canvas_object.h"
#include "frame/amount_text.h"
#include "frame/chat_view.h"
#include "frame/dialog_button.h"
#include "frame/digit_input_box.h"
#include "frame/safe_box_flow.h"
#include "ui/button_object.h"

namespace {
constexpr double kPartsAbove = 0.02;
constexpr uint32_t kRuleColour = 0x64A08C;  // COLORREF
constexpr const char* kExplain = "根据您的保护密码和系统提供的随机密码来得到计算结果。";
}  // namespace

void CKeyResultDlg::Create(int32_t randomCode, const std::string& helpHost) {
  code_ = randomCode;
  CreateDialogPanel(this, kName, kTitle, kWidth, kHeight);
  CanvasObject* content = GetContent();
  link_ = new CChatView;
  AddObject(link_);
  if (link_->IsRegistered()) {
    link_->Create(180, 30, 0x40F, 0x200);
    link_->SetBackgroundColour(0xFF00FF);
    link_->SetMaxFontSize(30);
    link_->SetFontSize(12);
    link_->SetColour(0);
    link_->SetLineSpacing(5);
    // Our own mark-up around a host from the settings: the host must not
    // close the tag.
    std::string host = helpHost;
    for (char& c : host)
      if (c == ',' || c == '>' || c == '<') c = '_';
    link_->AppendText(("<url_text=" + host + kHelpPath + "," + kHelpLabel + "><c=255>\r\n").c_str());
    if (content) {
      link_->SetZ(content->GetZ() + kPartsAbove);
      link_->MoveTo(content->GetX() - 36, content->GetY() + 12);
      content->AddChild(link_, LINK_FOLLOW_ALL);
    }
    link_->Show();
  } else {
    // An object that did not get registered is still owned here, and the null pointer lets later
    // code skip it.
    delete link_;
    link_ = nullptr;
  }
  input_ = new CDigitInputBox;
  AddObject(input_);
  if (input_->IsRegistered()) {
    input_->SetWidth(kInputWidth);
    input_->SetMaxLength(kResultBytes);
    if (content) {
      input_->SetZ(content->GetZ() + kPartsAbove);
      // The input sits 9 below the link, or at the content's own y when there is no link.
      const double below = link_ ? link_->GetBottom() + 9 : content->GetY();
      input_->MoveTo(content->GetRight() - 55, below);
      content->AddChild(input_, LINK_FOLLOW_ALL);
    }
    input_->Show();
  } else {
    delete input_;
    input_ = nullptr;
  }
  CButtonObject* ok = MakeDialogButton(this, content, kButton, "确定", kOk);
  CButtonObject* cancel = MakeDialogButton(this, content, kButton, "取消", kCancel);
  if (content && ok && cancel) {
    const double y = content->GetBottom() - ok->GetHeight() / 2 - 5;
    ok->MoveTo(content->GetLeft() + 70, y);
    cancel->MoveTo(content->GetRight() - 70, y);
  }
  DrawTexts();
}

// Leaves digits already typed in the input; emptying it takes a separate ClearInput call.
void CKeyResultDlg::SetRandomCode(int32_t code) {
  code_ = code;
  result_ = 0;
  DrawTexts();
}

void CKeyResultDlg::ClearInput() {
  if (input_) input_->Clear();
}

void CKeyResultDlg::DrawTexts() {
  CanvasObject* c = GetContent();
  if (!c) return;
  const int w = c->GetPixelWidth();
  c->Clear();
  ImageInfo key;
  GetImageInfo(&key, kKeyImage, 0);
  if (key.record) c->DrawImage(&key, 0, 0, key.width, key.height, 0, 1.0);
  c->SetFont(12, 400, "宋体");
  c->SetTextColor(0, 1.0);
  c->DrawPlainText(key.width + 10, 14, kExplain);
  c->DrawPlainText(4, key.height + 20, "随机密码");
  const std::string code = FormatRandomCode(code_);  // "dddd+dddd"
  c->SetFont(25, 1600, "宋体");
  for (int i = 0; i < 8; ++i) {
    // Skips the plus sign at index 4: i = 3 reads index 3 and lands at x 122, i = 4 reads index 5
    // and lands at 80 + 56 + 18 = 154, which leaves room for the plus drawn at 138.
    const char digit[2] = {code[static_cast<size_t>(i < 4 ? i : i + 1)], 0};
    c->DrawPlainText(80 + 14 * i + (i < 4 ? 0 : 18), key.height + 30, digit);
  }
  c->DrawPlainText(138, key.height + 30, "+");
  c->SetFont(12, 400, "宋体");
  c->DrawPlainText(100, key.height + 98, "计算结果");
  c->SetTextColor(kRuleColour, 1.0);
  c->DrawLine(0, key.height + 126, w - 1, key.height + 126);
  c->Update();
}

void CKeyResultDlg::OnOk() {
  if (!input_) return;
  const auto result = ParseKeyResult(input_->GetText());
  if (!result) {
    if (onMessage) onMessage(kBadResult);  // the dialog stays
    return;
  }
  result_ = *result;
  // Hidden before the callback runs, so a callback that shows the dialog again is not undone here.
  Hide();
  Update();
  if (onResult) onResult(mode_, result_);
}

int CKeyResultDlg::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case kOk: OnOk(); return 1;
    case kCancel:
      // Cancelling runs neither callback and leaves the last confirmed result in place.
      Hide();
      Update();
      return 1;
    default: return CSkinPanel::OnEvent(rec);
  }
}
