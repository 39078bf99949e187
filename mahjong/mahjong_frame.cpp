#include "mahjong/mahjong_frame.h"

#include "frame/box_depth.h"
#include "platform/ini.h"
#include "platform/window.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "ui/button_object.h"

namespace {
constexpr int kViewEdge = 4;
constexpr double kSlideSpeed = 15;
}  // namespace

int CMahjongFrame::OnEvent(const EventRecord* rec) {
  if (rec) {
    switch (rec->code) {
      case EVENT_CLEAR_SCORE: OpenShopPage(); return 1;
      case EVENT_RECHARGE: OpenPayPage(); return 1;
      case EVENT_STATS_PANEL_CLOSE:
        if (clearScoreButton_) {
          clearScoreButton_->Hide();
          clearScoreButton_->Update();
        }
        break;
      default: break;
    }
  }
  return CGameFrameObject::OnEvent(rec);
}

void CMahjongFrame::InitLayoutMetrics() {
  CGameFrameObject::InitLayoutMetrics();
  SetGlobalInt(METRIC_SCORE_TAB_HEIGHT, kScoreTabHeight);
}

void CMahjongFrame::SlideInTarget(int viewWidth, int viewHeight, int boxWidth, int boxHeight, int* x, int* y) {
  *x = viewWidth - boxWidth / 2 - kViewEdge;
  *y = viewHeight - boxHeight / 2;
}

void CMahjongFrame::SlideInBox(SceneObject* box) {
  if (!box) return;
  box->SetZ(NextBoxDepth(this));
  const int W = GetViewWidth(), H = GetViewHeight();
  const int bw = static_cast<int>(box->GetWidth()), bh = static_cast<int>(box->GetHeight());
  int x = 0, y = 0;
  SlideInTarget(W, H, bw, bh, &x, &y);
  box->MoveTo(x, H + bh / 2);
  box->Show();
  box->Update();
  MoveToAccelerated(box, x, y, kSlideSpeed, 0, kSlideSpeed, nullptr);
  if (platform::Window* w = MainWindow())
    if (!w->HasFocus()) w->Flash();
}

std::string CMahjongFrame::PayPageUrl(const std::string& paySite) { return paySite; }

std::string CMahjongFrame::ShopPageUrl(const std::string& shopSite) {
  if (shopSite.empty()) return {};
  return (shopSite.back() == '/' ? shopSite.substr(0, shopSite.size() - 1) : shopSite) + "/props";
}

void CMahjongFrame::OpenPage(const std::string& url) {
  CGameApp* app = CGameApp::Current();
  if (!app || url.empty()) return;
  if (app->IsOfflineMode()) {
    app->OpenUrl(url, false);
  } else {
    app->OpenUrlByHall(url, 1);
  }
}

void CMahjongFrame::OpenPayPage() {
  CGameApp* app = CGameApp::Current();
  if (app) OpenPage(PayPageUrl(app->GetPayUrl()));
}

void CMahjongFrame::OpenShopPage() {
  CGameApp* app = CGameApp::Current();
  if (!app) return;
  // The shop site is a setting beside the pay site.
  OpenPage(ShopPageUrl(platform::IniReadString(app->GetGameIniPath(), "ADVERT", "Shop", "")));
}
