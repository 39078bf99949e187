/*
 * Builds and paints the safe box panel and turns its clicks into steps for the owner. Create
 * stores the balance, makes the buttons and the banner and then draws; each later DrawContent
 * repaints the content canvas from the stored balance and places the buttons again. Clicks come
 * back to OnEvent as codes: the transfer codes leave through onStep, the close code hides the
 * panel, and a banner click opens the payment page through the application. No silver moves here,
 * the panel shows the figure it was given.
 */
#include "frame/safe_box_dlg.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/dialog_button.h"
#include "session/game_app.h"
#include "ui/button_object.h"

namespace {

constexpr uint32_t kBannerKey = 0xFF00FF;
constexpr double kBannerAbove = 0.01;
constexpr const char* kHave = "您在保险箱存有现银：";
constexpr const char* kHint = "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。";

}  // namespace

void CSafeBoxDlg::Create(int32_t balance) {
  // A negative balance starts as 0 here, while SetBalance ignores one and keeps the old figure.
  balance_ = std::max(balance, 0);
  CreateDialogPanel(this, kName, kTitle, kWidth, kHeight);
  take_ = MakeButton(kBigButton, "划拨到游戏", kTake);
  save_ = MakeButton(kBigButton, "存入保险箱", kSave);
  close_ = MakeButton(kButton, "关闭", kClose);
  // Buttons and banner have to exist before DrawContent: it moves the banner into place, and
  // PlaceButtons does nothing until all three buttons are there.
  MakeBanner();
  DrawContent();
}

void CSafeBoxDlg::MakeBanner() {
  CanvasObject* content = GetContent();
  ImageInfo info;
  GetImageInfo(&info, kBanner, 0);
  // Leaving here keeps banner_ null, and DrawContent then paints the picture straight onto the
  // content canvas if it has one, without a click.
  if (!content || !info.record || info.width <= 0 || info.height <= 0) return;
  banner_ = CreateCanvas(info.width, info.height, kBannerKey);
  if (!banner_) return;
  banner_->DrawImage(&info, 0, 0, info.width, info.height, 0, 1.0);
  banner_->SetZ(content->GetZ() + kBannerAbove);
  banner_->EnableInput(true);
  banner_->Subscribe(EVENT_CLICK, GetId(), kBannerClick, 0, 0);
  content->AddChild(banner_, LINK_FOLLOW_ALL);
  banner_->Show();
  banner_->Update();
}

void CSafeBoxDlg::OpenPayPage() {
  CGameApp* app = CGameApp::Current();
  const std::string url = app ? app->GetPayUrl() : std::string();
  if (!url.empty()) OpenByHall(url, kPayPageFlag);
}

void CSafeBoxDlg::OpenByHall(const std::string& url, int flag) {
  if (CGameApp* app = CGameApp::Current()) app->OpenUrlByHall(url, flag);
}

CButtonObject* CSafeBoxDlg::MakeButton(const char* image, const char* text, int code) {
  return MakeDialogButton(this, GetContent(), image, text, code);
}

// Only stores the figure; the panel shows it after the next DrawContent.
void CSafeBoxDlg::SetBalance(int32_t balance) {
  if (balance < 0) return;
  balance_ = balance;
}

void CSafeBoxDlg::SetTransfersEnabled(bool on) {
  if (take_) take_->Enable(on);
  if (save_) save_->Enable(on);
}

void CSafeBoxDlg::PlaceButtons() {
  CanvasObject* content = GetContent();
  if (!content || !take_ || !save_ || !close_) return;
  ImageInfo banner, lines;
  GetImageInfo(&banner, kBanner, 0);
  GetImageInfo(&lines, kFrameLines, 0);
  const int a = banner.height + 15;
  const double bandTop = content->GetTop() + a + lines.height + 45, bandBottom = content->GetBottom();
  // Centres the row in a band at most 40 high. With 40 or more free below bandTop the centre is
  // bandTop + 20; with only 30 free it is bandTop + 15.
  const double y = (bandTop + std::min(bandBottom, bandTop + 40)) / 2;
  const double total = take_->GetWidth() + save_->GetWidth() + close_->GetWidth() + 2 * kButtonGap;
  // x is the left edge of the next button, while MoveTo takes a centre, hence the half widths.
  // Widths 90, 90 and 60 with two gaps of 24 make 288, so the row starts 144 left of the content's
  // centre and the first button is centred 99 left of it.
  double x = content->GetX() - total / 2;
  for (CButtonObject* b : {take_, save_, close_}) {
    b->MoveTo(x + b->GetWidth() / 2, y);
    b->Update();
    x += b->GetWidth() + kButtonGap;
  }
}

void CSafeBoxDlg::DrawContent() {
  CanvasObject* c = GetContent();
  if (!c) return;
  const int w = c->GetPixelWidth(), h = c->GetPixelHeight();
  c->Clear();
  ImageInfo banner, lines;
  GetImageInfo(&banner, kBanner, 0);
  GetImageInfo(&lines, kFrameLines, 0);
  if (banner_) {
    // The banner object is placed by its centre in the panel's coordinates, the painted fallback
    // by its top left corner inside the canvas; both begin 1 pixel below the content's top.
    banner_->MoveTo(c->GetX(), c->GetTop() + 1 + banner.height / 2.0);
    banner_->Update();
  } else if (banner.record) {
    c->DrawImage(&banner, (w - banner.width) / 2, 1, banner.width, banner.height, 0, 1.0);
  }
  c->SetTextColor(kLineColour, 1.0);
  c->DrawLine(0, 0, w - 1, 0);
  c->DrawLine(0, banner.height + 1, w - 1, banner.height + 1);
  c->DrawLine(0, 0, 0, h - 1);
  c->DrawLine(w - 1, 0, w - 1, h - 1);
  const int a = banner.height + 15;
  if (lines.record) c->DrawImage(&lines, 5, a + 5, lines.width, lines.height, 0, 1.0);
  c->SetTextColor(0, 1.0);
  c->SetFont(12, 400, "宋体");
  c->DrawPlainText(13, a, kHave);
  const std::string amount = std::to_string(balance_) + " 两";
  c->SetFont(25, 1200, "宋体");
  c->DrawPlainText((w - 13 * static_cast<int>(amount.size())) / 2, a + 18, amount.c_str());
  c->SetFont(12, 400, "宋体");
  c->DrawTextBlock(kHint, a + lines.height + 20);
  c->Update();
  PlaceButtons();
}

int CSafeBoxDlg::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case kTake:
    case kSave:
    case kRefresh:
      // Calling an empty std::function throws, so an owner that set no handler is allowed for.
      if (onStep) onStep(rec->code);
      return 1;
    case kClose:
      Hide();
      Update();
      return 1;
    case kBannerClick:
      OpenPayPage();
      // Unlike the codes above, the banner click also goes on to the base panel.
      return CSkinPanel::OnEvent(rec);
    default: return CSkinPanel::OnEvent(rec);
  }
}
