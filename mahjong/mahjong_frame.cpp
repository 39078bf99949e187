/*
 * Lays the mahjong skin's geometry over the base frame and runs the player detail card with its
 * two web-page buttons. The drawing overrides let the base draw first and then move single pieces.
 * The card's buttons are made once, on the first detail card, and the clear-score button is then
 * shown or hidden afresh each time statistics are shown. Button clicks come back through OnEvent,
 * which leads to OpenPage by way of the address builders. Positions passed to MoveTo are centres,
 * hence the many half widths and heights.
 */
#include "mahjong/mahjong_frame.h"

#include "engine/canvas_object.h"
#include "engine/object_flags.h"
#include "engine/sprite_object.h"
#include "frame/box_depth.h"
#include "frame/statistics_panel.h"
#include "frame/sys_msg_box.h"
#include "platform/ini.h"
#include "platform/window.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_records.h"
#include "ui/button_object.h"

namespace {
constexpr int kViewEdge = 4;
constexpr double kSlideSpeed = 15;

// The title buttons left of the minimise button: gaps from it and between them.
constexpr int kHelpGap = 12, kSettingsGap = 15, kShopGap = 18;
constexpr int kLeftBorderX = 1;

// The detail card: the buttons' places (pixels in from the panel's edges).
constexpr int kCloseInset = 17, kSideButtonInset = 14, kUpperButtonY = 90, kLowerButtonY = 131, kBuyBottom = 22;
// Without the show and hide bits this button does not follow the panel's visibility, so the code
// here must show and hide it by hand. The recharge button keeps the full mask.
constexpr uint32_t kClearScoreLink = LINK_FOLLOW_ALL & ~(LINK_SHOW | LINK_HIDE);
static_assert(kClearScoreLink == 0x3C0EB);
constexpr uint32_t kCardColour = 3690534;
constexpr PlayerDetailsLayout kCardLayout = {195, 61, kCardColour, 85, 20, kCardColour, kCardColour, 10, 50};
}  // namespace

int CMahjongFrame::OnEvent(const EventRecord* rec) {
  if (rec) {
    switch (rec->code) {
      // The two page events end here with 1 and do not reach the base class.
      case EVENT_CLEAR_SCORE: OpenShopPage(); return 1;
      case EVENT_RECHARGE: OpenPayPage(); return 1;
      case EVENT_STATS_PANEL_CLOSE:
        // The button does not hide with its panel, so it is hidden here; the event then still goes
        // on to the base.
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
  // The base sets its own metrics first; the other order could let it overwrite the narrower tab.
  CGameFrameObject::InitLayoutMetrics();
  SetGlobalInt(METRIC_SCORE_TAB_HEIGHT, kScoreTabHeight);
}

// For a 1000 x 700 view and a 300 x 200 box the centre ends at (846, 600), so the box spans 696 to
// 996 across and its bottom edge lies at 700.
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
  // Starts with the box's top edge on the view's bottom edge, fully out of sight, and before Show
  // so that it does not appear elsewhere first.
  box->MoveTo(x, H + bh / 2);
  box->Show();
  box->Update();
  MoveToAccelerated(box, x, y, kSlideSpeed, 0, kSlideSpeed, nullptr);
  // A player working in another window would miss the request, so the task bar entry flashes.
  if (platform::Window* w = MainWindow())
    if (!w->HasFocus()) w->Flash();
}

std::string CMahjongFrame::PayPageUrl(const std::string& paySite) { return paySite; }

std::string CMahjongFrame::ShopPageUrl(const std::string& shopSite) {
  if (shopSite.empty()) return {};
  // Drops one trailing slash so that the joined path does not get two.
  return (shopSite.back() == '/' ? shopSite.substr(0, shopSite.size() - 1) : shopSite) + "/props";
}

void CMahjongFrame::OpenPage(const std::string& url) {
  CGameApp* app = CGameApp::Current();
  // An empty address opens nothing, so a missing shop setting turns the click into a no-op.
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

// ---- Chrome ---------------------------------------------------------------------

void CMahjongFrame::DrawTopFrame() {
  CGameFrameObject::DrawTopFrame();
  CButtonObject* min = GetMinButton();
  if (!min || !GetTopBorder()) return;
  // Everything is measured leftwards from the minimise button's left edge.
  const double R = min->GetLeft(), c = (GetTopHeight() + 1) / 2;
  CButtonObject* help = GetHelpButton();
  CButtonObject* settings = GetSettingsButton();
  CButtonObject* shop = GetShopButton();
  // A missing button counts as zero width, so the ones further left close up.
  const double hw = help ? help->GetWidth() : 0, sw = settings ? settings->GetWidth() : 0;
  const auto place = [](CButtonObject* b, double x, double y) {
    if (!b) return;
    b->MoveTo(x, y);
    b->Update();
  };
  // Each gap constant counts from the minimise button, not from the neighbour, so adjacent buttons
  // end up 3 pixels apart. With R = 900 and widths of 20, help spans 868 to 888, settings 845 to
  // 865 and the shop 822 to 842.
  place(help, R - hw / 2 - kHelpGap, c + 1);
  place(settings, R - hw - sw / 2 - kSettingsGap, c);
  if (shop) place(shop, R - hw - sw - shop->GetWidth() / 2 - kShopGap, c);
}

void CMahjongFrame::DrawLeftFrame() {
  CGameFrameObject::DrawLeftFrame();
  if (CanvasObject* left = GetLeftBorder()) {
    left->MoveTo(kLeftBorderX, GetViewHeight() / 2.0);
    left->Update();
  }
}

void CMahjongFrame::PlaceAutoPlayBanner() {
  SpriteObject* banner = GetAutoPlayBanner();
  if (!banner) return;
  const PageRect a = GetTableAreaRect();
  // A table area from 50 to 650 puts the banner's centre at 315, 35 above the middle.
  banner->MoveTo(a.left + (a.right - a.left) / 2, a.top + (a.bottom - a.top) / 2 - kAutoPlayRaise);
}

void CMahjongFrame::SlideInExitRequest(CSysMsgBox* box) { SlideInBox(box); }

// ---- The detail card ---------------------------------------------------------------

void CMahjongFrame::BuildDetailButtons() {
  CStatisticsPanel* panel = GetStatisticsPanel();
  CanvasObject* card = panel ? panel->GetSurface() : nullptr;
  // The clear-score button doubles as the mark that the card is already built, which keeps later
  // calls from adding the buttons twice.
  if (!card || clearScoreButton_) return;
  const int id = GetId();
  if (CButtonObject* close = panel->GetCloseButton()) {
    close->MoveTo(card->GetRight() - close->GetWidth() / 2 - kCloseInset,
                  card->GetTop() + close->GetHeight() / 2 + kCloseInset);
  }
  clearScoreButton_ = panel->AddButton(id, kClearScoreImage, EVENT_CLEAR_SCORE, 0, 0, kClearScoreLink);
  rechargeButton_ = panel->AddButton(id, kRechargeImage, EVENT_RECHARGE, 0, 0, LINK_FOLLOW_ALL);
  // In a silver room recharging comes first; the clear-score button takes
  // the recharge button's column.
  CGameApp* app = App();
  const bool silver = app && app->IsSilverRoom();
  const double right = card->GetRight(), top = card->GetTop();
  const double rw = rechargeButton_ ? rechargeButton_->GetWidth() : 0;
  if (clearScoreButton_) {
    const double cw = clearScoreButton_->GetWidth();
    // With the right edge at 500, a recharge width of 60 and a clear-score width of 80, a silver
    // room centres both at 456, recharge above. Elsewhere clear-score is above at 446 and recharge
    // below at 456.
    clearScoreButton_->MoveTo(right - (silver ? rw : cw) / 2 - kSideButtonInset,
                              top + (silver ? kLowerButtonY : kUpperButtonY));
  }
  if (rechargeButton_)
    rechargeButton_->MoveTo(right - rw / 2 - kSideButtonInset, top + (silver ? kUpperButtonY : kLowerButtonY));
  if (CButtonObject* buy = panel->GetBuyButton())
    buy->MoveTo(card->GetX(), card->GetBottom() - kBuyBottom - buy->GetHeight() / 2);
}

void CMahjongFrame::SetClearScoreShown(bool shown) {
  // Until the first detail card is built there is no button, and the call does nothing.
  if (!clearScoreButton_) return;
  if (shown) clearScoreButton_->Show();
  else clearScoreButton_->Hide();
  clearScoreButton_->Update();
}

void CMahjongFrame::ShowPlayerDetails(const UserRecord& user) {
  CStatisticsPanel* panel = EnsureStatisticsPanel(false);
  if (!panel) return;
  BuildDetailButtons();
  CGameApp* app = App();
  const int chair = app ? app->GetUserChair(user.UserId()) : -1;
  // Only a seated player's own negative score offers clearing; a score of 0 does not. This must
  // follow BuildDetailButtons, which creates the button.
  SetClearScoreShown(app && !app->IsLookOn() && chair == app->GetChairNO() && user.Score() < 0);
  panel->ShowPlayerDetails(user, kCardLayout);
}

namespace {

// One's own card with a negative score offers clearing it.
bool OffersClearScore(CGameApp* app, int userId) {
  // Goes by user id where ShowPlayerDetails goes by chair, and reads the score from the stored
  // record; without a record the offer is withheld.
  if (!app || app->IsLookOn() || userId != app->GetUserID()) return false;
  const UserRecord* own = app->FindUserRecord(app->GetUserID());
  return own && own->Score() < 0;
}

}  // namespace

void CMahjongFrame::ShowStatisticsAt(int userId, int x, int y) {
  CGameFrameObject::ShowStatisticsAt(userId, x, y);
  // The button may still be showing from another player's card, so it is decided again after the
  // base has shown the panel.
  SetClearScoreShown(OffersClearScore(App(), userId));
}

void CMahjongFrame::ShowStatisticsBesideUserList(int userId, int pinned) {
  CGameFrameObject::ShowStatisticsBesideUserList(userId, pinned);
  SetClearScoreShown(OffersClearScore(App(), userId));
}
