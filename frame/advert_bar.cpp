/*
 * Runs a two-tab bar where an advert web page and a canvas-drawn score table share the area below
 * the tabs. Tab events switch scoreActive_, which decides whether the page or the table with its
 * scroll bar is visible, and each switch to the table may arm a timer that brings the advert back.
 * Layout turns the bar's centre and the engine metrics into positions, then redraws the table from
 * the application's current data. The web view is created late, by the first non-empty address, so
 * code that touches web_ or its page picture must allow for neither existing.
 */
#include "frame/advert_bar.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/game_core.h"
#include "frame/advert_html_ctrl.h"
#include "frame/html_picture.h"
#include "platform/window.h"
#include "frame/skin_scroll_bar.h"
#include "platform/ini.h"
#include "session/frame_events.h"
#include "session/platform_settings.h"
#include "session/game_app.h"
#include "ui/button_object.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kTableLink = 0x180021;
// The page goes with the bar and comes back with it only if it was shown.
constexpr uint32_t kPageLink = LINK_REMOVE_WITH_PARENT | LINK_UPDATE | LINK_HIDE_WITH_PARENT;
// The page and the table share one depth because only one of them is shown at a time; the tabs and
// the scroll bar lie above both.
constexpr double kTabAbove = 0.2, kTableAbove = 0.1, kScrollAbove = 0.3;
// Colours of a table without an application (COLORREF).
constexpr uint32_t kDefaultBack = 0xE6F0EB, kDefaultGrid = 0x9DB4A8, kDefaultHeader = 0x1E3C28, kDefaultText = 0;
constexpr int kMinStep = 100;

// An unset metric reads as a negative number, so it is raised to 0 before it enters the layout
// sums.
int Metric(GameObject* o, int id) { return std::max(o->GetGlobalInt(id), 0); }

// The horizontal bar's pictures as the engine names them, the skin's own
// names where the engine has none.
SkinScrollBarPictures EngineHorzBar(GameObject* o) {
  GameCore* core = o->GetCore();
  const auto name = [core](int key, const char* fallback) {
    const char* s = core ? core->GetStringProperty(key) : nullptr;
    return s && *s ? s : fallback;
  };
  return {name(PROP_SCROLL_HORZ_BACK, kSkinHorzBar.track), name(PROP_SCROLL_HORZ_BTN, kSkinHorzBar.thumb),
          name(PROP_SCROLL_HORZ_PATTERN, kSkinHorzBar.grip), name(PROP_SCROLL_HORZ_LEFT, kSkinHorzBar.up),
          name(PROP_SCROLL_HORZ_RIGHT, kSkinHorzBar.down)};
}

}  // namespace

CAdvertBar::CAdvertBar() = default;

// The page picture holds a pointer to the web view, so it is detached first; only then may the
// view be destroyed and freed by web_.
CAdvertBar::~CAdvertBar() {
  // The picture may outlive the bar by a moment (children go after it).
  if (CHtmlPicture* page = GetPage()) page->Attach(nullptr);
  if (web_) web_->Destroy();
}

// The page is looked up by id each time instead of being kept as a pointer, so a page that has
// already gone gives null rather than a dangling address.
CHtmlPicture* CAdvertBar::GetPage() {
  return pageId_ ? dynamic_cast<CHtmlPicture*>(FindObjectById(pageId_)) : nullptr;
}

// Needs body_ and a created web_. If registration fails, pageId_ stays 0, and ShowPage and Layout
// then drive the web view's own window instead. The 10 x 10 size is only a placeholder until
// Layout places the page.
void CAdvertBar::CreatePage() {
  auto* page = new CHtmlPicture;
  AddObject(page);
  if (!page->IsRegistered()) {
    delete page;
    return;
  }
  page->Create(10, 10, 0xFFFFFF, body_->GetRenderer());
  page->SetSize(10, 10);
  page->SetZ(GetZ() + kTableAbove);
  page->Attach(web_.get());
  AddChild(page, kPageLink);
  pageId_ = page->GetId();
  page->ShowPage(true);
}

void CAdvertBar::ShowPage(bool show) {
  if (CHtmlPicture* page = GetPage()) page->ShowPage(show);
  else if (web_) web_->ShowWindow(show);
}

// The total takes one column and at least one hand column is kept: 0 hands give 2 columns, 5 give
// 6, and 40 give 31.
int CAdvertBar::ScoreColumns(int hands) { return hands < 1 ? 2 : std::min(hands + 1, kMaxHands + 1); }

// An address in the settings file wins over the application's own. Offline, the Shop entry
// replaces WWW3 even when Shop is empty, and the application's address is then not used at all.
std::string CAdvertBar::ConfiguredAdvertUrl() {
  CGameApp* app = CGameApp::Current();
  if (!app) return {};
  std::string url = platform::IniReadString(app->GetGameIniPath(), "ADVERT", "WWW3", "");
  if (app->IsOfflineMode()) url = platform::IniReadString(app->GetGameIniPath(), "ADVERT", "Shop", "");
  if (!url.empty()) return url;
  if (app->IsOfflineMode()) return {};
  url = app->GetAdvertUrl();
  // "http://" + host + "/advert/...": no host, or one that can never resolve.
  const size_t host = url.find("://");
  const size_t end = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
  if (end == std::string::npos || end == host + 3) return {};
  const std::string name = url.substr(host + 3, end - host - 3);
  const std::string invalid = ".invalid";
  // The length test keeps the start position of compare from wrapping below zero. "x.invalid" is
  // refused, while "xinvalid" passes because the dot is part of the suffix.
  if (name == "invalid" ||
      (name.size() > invalid.size() && name.compare(name.size() - invalid.size(), invalid.size(), invalid) == 0))
    return {};
  return url;
}

// Only a missing body makes creation fail. The tabs, table and scroll bar are optional, which is
// why the other methods test each pointer before using it.
int CAdvertBar::OnCreate() {
  SetName(kName);
  body_ = CreateCanvas(width_, height_, kKey);
  if (!body_) return 0;
  body_->Show();
  SetBody(body_, LINK_FOLLOW_ALL);
  CGameApp* app = CGameApp::Current();
  // Entering a tab with the mouse sends the same code as the one given to the button, so hovering
  // is enough to switch.
  const auto tab = [&](const char* image, int code) -> CButtonObject* {
    ImageInfo info;
    GetImageInfo(&info, image, 0);
    auto* b = AddPictureButton(this, info, GetId(), code);
    if (!b) return nullptr;
    b->Subscribe(EVENT_MOUSE_ENTER, GetId(), code, 0, 0);
    b->SetZ(GetZ() + kTabAbove);
    b->Show();
    return b;
  };
  advertTab_ = tab(kAdvertTabImage, kShowAdvert);
  if (advertTab_) advertTab_->SetCheck(0);
  // Such a room gets the advert tab alone: scoreTab_, scroll_ and table_ stay null and
  // scoreActive_ stays false, so IsAdvertShown can hold from the start.
  if (app && app->IsHiddenTableRoom()) return 1;
  scoreTab_ = tab(app && app->IsSilverRoom() ? kDepositTabImage : kScoreTabImage, kShowScore);
  auto* bar = new CSkinScrollBar;
  AddObject(bar);
  if (bar->IsRegistered()) {
    scroll_ = bar;
    scroll_->Create(GetId(), 100, std::max(GetGlobalInt(METRIC_HSCROLL_HEIGHT), 8), 0, 0);
    SkinHorizontalBar(scroll_, this, EngineHorzBar(this));
    scroll_->SetZ(GetZ() + kScrollAbove);
    scroll_->Show();
  } else {
    delete bar;
  }
  table_ = CreateCanvas(10, 10, kKey);
  if (table_) {
    table_->SetZ(GetZ() + kTableAbove);
    table_->EnableInput(true);
    table_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kTableClick, 0, 0);
    table_->Show();
    AddChild(table_, kTableLink);
  }
  if (app) {
    reshowPeriod_ = platform::IniReadInt(app->GetGameIniPath(), "GAMESET", "AdvertACSencond", 10);
    reshowsLeft_ = platform::IniReadInt(app->GetGameIniPath(), "GAMESET", "AdvertACMaxCount", 3);
  }
  // Must follow the reading of the two settings, because it already uses up one return and starts
  // the wait: with the default of 3, two are left after creation.
  ShowScoreTab();
  return 1;
}

void CAdvertBar::SetBarSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (body_) {
    body_->Create(width_, height_, kKey, body_->GetRenderer());
    body_->SetSize(width_, height_);
    body_->Clear();
    body_->Update();
  }
  Layout();
}

// GetX and GetY give the bar's centre, so half the size is taken off to reach the top left corner.
int CAdvertBar::ViewLeft() { return static_cast<int>(GetX() - width_ / 2.0); }
int CAdvertBar::ViewTop() { return static_cast<int>(GetY() - height_ / 2.0); }

// Has to run after every move or resize, since the parts are placed from absolute scene
// coordinates. It ends by rebuilding the table, whose width depends on the bar's.
void CAdvertBar::Layout() {
  // Registering gives every object a depth of its own and the side bar
  // moves the bar afterwards: the parts are put above it at each layout.
  for (CButtonObject* b : {advertTab_, scoreTab_})
    if (b) b->SetZ(GetZ() + kTabAbove);
  if (table_) table_->SetZ(GetZ() + kTableAbove);
  if (scroll_) scroll_->SetZ(GetZ() + kScrollAbove);
  CHtmlPicture* page = GetPage();
  if (page) page->SetZ(GetZ() + kTableAbove);
  CGameApp* app = CGameApp::Current();
  // At least four rows are reserved, so the bar keeps its height at tables with fewer chairs.
  const int rows = std::max(app ? app->GetChairCount() : 4, 4);
  const int tabs = Metric(this, METRIC_SCORE_TAB_HEIGHT);
  const int ht = Metric(this, METRIC_SCORE_HEADER_HEIGHT) + Metric(this, METRIC_SCORE_ROW_HEIGHT) * rows;
  const int left = ViewLeft(), top = ViewTop();
  // An odd table height moves the tabs down one pixel: a header of 21 and four rows of 20 make
  // 101, so the bottom edge is top + tabs + 1.
  const double tabBottom = top + tabs + (ht % 2 ? 1 : 0);
  if (advertTab_) {
    advertTab_->MoveTo(left + AdvertTabInset() + advertTab_->GetWidth() / 2, tabBottom - advertTab_->GetHeight() / 2);
    advertTab_->Update();
  }
  // The second tab is placed from the first one's width, so without an advert tab it is left where
  // it is.
  if (scoreTab_ && advertTab_) {
    scoreTab_->MoveTo(left + advertTab_->GetWidth() + 1 + scoreTab_->GetWidth() / 2,
                      tabBottom - scoreTab_->GetHeight() / 2);
    scoreTab_->Update();
  }
  if (web_) {
    // The page also covers the scroll bar's strip, which is free while the advert is shown: a
    // table of 100 and a scroll bar of 16 give a page height of 116.
    const int webH = ht + Metric(this, METRIC_HSCROLL_HEIGHT);
    const platform::Rect rect{left, top + tabs, left + width_, top + tabs + webH};
    if (page) page->Place(rect);
    else web_->MoveWindow(rect);
  }
  PlaceTable();
  if (scroll_) {
    scroll_->Resize(width_, std::max(Metric(this, METRIC_HSCROLL_HEIGHT), 1));
    scroll_->MoveTo(left + width_ / 2.0, top + tabs + ht + scroll_->GetHeight() / 2);
    scroll_->Update();
  }
  CreateScoreHistory();
}

void CAdvertBar::PlaceTable() {
  if (!table_) return;
  const int tabs = Metric(this, METRIC_SCORE_TAB_HEIGHT);
  // The table can be wider than the bar, so it is clipped to the area below the tabs; otherwise
  // its scrolled-out columns would be drawn outside the bar.
  table_->SetClipRect(ViewLeft(), ViewTop() + tabs, ViewLeft() + width_, ViewTop() + height_);
  // An offset of 80 puts the table's left edge 80 pixels left of the bar, bringing later columns
  // into view.
  table_->MoveTo(ViewLeft() - tableOffset_ + table_->GetWidth() / 2, ViewTop() + tabs + table_->GetHeight() / 2);
  table_->Update();
}

// The caller sets the grid colour beforehand and the texts' colours afterwards, so an override
// should leave the order of drawing in CreateScoreHistory as it is.
void CAdvertBar::DrawGrid(int width, int height, int columns, int header, int row, int rows) {
  const int cw = Metric(this, METRIC_SCORE_COLUMN_WIDTH);
  table_->DrawLine(kNameColumn, 0, kNameColumn, height);
  for (int k = 0; k < columns; ++k) table_->DrawLine(kNameColumn + k * cw, 0, kNameColumn + k * cw, height);
  for (int k = 0; k <= rows; ++k) table_->DrawLine(0, header + k * row, width, header + k * row);
}

// Redraws the whole table from the application's data and keeps no scores itself. Without an
// application it still draws an empty grid of four rows in the default colours.
void CAdvertBar::CreateScoreHistory() {
  if (!table_) return;
  CGameApp* app = CGameApp::Current();
  const int cw = std::max(Metric(this, METRIC_SCORE_COLUMN_WIDTH), 1);
  const int hh = Metric(this, METRIC_SCORE_HEADER_HEIGHT), rh = Metric(this, METRIC_SCORE_ROW_HEIGHT);
  const int chairs = app ? app->GetChairCount() : 4;
  const int rows = std::max(chairs, 4);
  const int n = app ? app->GetBoutCount() : 0;
  const int columns = ScoreColumns(n);
  // With 5 hands and 60-pixel columns the table is 6 * 60 + 110 = 470 wide; in a bar of 300 that
  // leaves 170 to scroll. A narrower table is stretched to the bar.
  const int wt = std::max(columns * cw + kNameColumn, width_), ht = std::max(hh + rh * rows, 1);
  tableWidth_ = wt;
  const uint32_t back = app ? app->GetAdvBkColor() : kDefaultBack;
  table_->Create(wt, ht, back, table_->GetRenderer());
  table_->SetBackgroundColor(back);
  table_->SetSize(wt, ht);
  table_->Clear();
  ImageInfo title, line;
  GetImageInfo(&title, kTitleImage, 0);
  GetImageInfo(&line, kColumnLine, 0);
  if (title.record) table_->DrawImage(&title, 0, 0, wt, hh, 0, 1.0);
  table_->SetTextColor(app ? app->GetAdvGridColor() : kDefaultGrid, 1.0);
  DrawGrid(wt, ht, columns, hh, rh, rows);
  if (line.record) {
    // Centres the line in the header, one pixel low: a header of 24 and a line of 20 give y = 3. A
    // line much taller than the header starts at 0 instead of above the canvas.
    const int y = (hh - line.height) / 2 < -1 ? 0 : (hh - line.height) / 2 + 1;
    for (int k = 0; k < columns; ++k) table_->DrawImage(&line, kNameColumn + k * cw, y, line.width, line.height, 0, 1.0);
  }
  const int shown = std::min(n, kMaxHands);
  table_->SetTextColor(app ? app->GetAdvHeaderColor() : kDefaultHeader, 1.0);
  table_->SetFont(12, HeaderWeight(), "宋体");
  table_->DrawPlainText(9, 5, "用户名");
  table_->DrawPlainTextCentred(kNameColumn + cw / 2, rh / 2 - 1, app && app->IsSilverRoom() ? "总银子" : "总积分");
  // Column 0 is the total, so hand i goes to column i + 1. With 12 hands played the labels run 12,
  // 11, 10 and so on.
  for (int i = 0; i < shown; ++i)
    table_->DrawPlainTextCentred(kNameColumn + cw / 2 + (i + 1) * cw, rh / 2 - 1,
                                 ("第" + std::to_string(n - i) + "局").c_str());
  table_->SetFont(12, 400, "宋体");
  table_->SetTextColor(app ? app->GetAdvTextColor() : kDefaultText, 1.0);
  int r = 0;
  // Without an application the loop ends at once. Empty chairs are skipped and r counts drawn
  // players only, so the rows close up without gaps.
  for (int chair = 0; app && chair < std::min(chairs, kMaxSeats); ++chair) {
    if (!app->IsChairOccupied(chair)) continue;
    const int y = hh + r * rh;
    table_->DrawPlainText(9, y + 7, app->GetPlayerName(chair).c_str());
    table_->DrawPlainTextCentred(kNameColumn + cw / 2, y + rh / 2, std::to_string(app->GetScoreTotal(chair)).c_str());
    for (int i = 0; i < shown; ++i) {
      // Scores are kept in a ring indexed by the hand's zero-based number: in a ring of 10, the
      // newest of 12 hands would be in slot 11 % 10 = 1. The added length keeps the index from
      // being negative.
      const int ring = ((n - i - 1) % kScoreHistoryBouts + kScoreHistoryBouts) % kScoreHistoryBouts;
      table_->DrawPlainTextCentred(kNameColumn + cw / 2 + (i + 1) * cw, y + rh / 2,
                                   std::to_string(app->GetScoreHistory(chair, ring)).c_str());
    }
    ++r;
  }
  table_->Update();
  // The table may have become narrower, so the old offset is limited again before the scroll bar
  // and the placement use it.
  tableOffset_ = std::clamp(tableOffset_, 0, std::max(wt - width_, 0));
  if (scroll_) scroll_->SetRange(tableOffset_, width_, wt, cw);
  PlaceTable();
}

void CAdvertBar::UpdateScoreTab() {
  CGameApp* app = CGameApp::Current();
  if (!scoreTab_) return;
  ImageInfo info;
  GetImageInfo(&info, app && app->IsSilverRoom() ? kDepositTabImage : kScoreTabImage, 0);
  scoreTab_->SetImage(&info, 0);
  scoreTab_->SetCheck(scoreActive_ ? 1 : 0);
  scoreTab_->Update();
}

void CAdvertBar::RebuildScoreHistory() { CreateScoreHistory(); }

// Relies on tableWidth_ from the last rebuild. It leaves the scroll bar alone, because a position
// may come from the bar itself; the step methods update the bar afterwards.
void CAdvertBar::ScrollScoreHistory(int position) {
  tableOffset_ = std::clamp(position, 0, std::max(tableWidth_ - width_, 0));
  PlaceTable();
}

void CAdvertBar::ScrollScoreBack() {
  int p = tableOffset_ - Metric(this, METRIC_SCORE_COLUMN_WIDTH);
  // A remainder under 100 goes straight to the start: from 150 with 60-pixel columns, 90 becomes
  // 0, while from 200 the result is 140.
  if (p < kMinStep) p = 0;
  ScrollScoreHistory(p);
  if (scroll_) scroll_->SetRange(tableOffset_, width_, std::max(tableWidth_, width_), 1);
}

void CAdvertBar::ScrollScoreForward() {
  int step = Metric(this, METRIC_SCORE_COLUMN_WIDTH);
  // Narrow columns still move by 100 at a time, but an unset column width leaves the step at 0 and
  // the table where it is.
  if (step > 0 && step < kMinStep) step = kMinStep;
  ScrollScoreHistory(tableOffset_ + step);
  if (scroll_) scroll_->SetRange(tableOffset_, width_, std::max(tableWidth_, width_), 1);
}

// A pending return timer is not cancelled here; when it fires, OnReshowTimer sees that the score
// table is no longer active and does nothing.
void CAdvertBar::ShowAdvertTab() {
  CGameApp* app = CGameApp::Current();
  if (app && app->IsHiddenTableRoom()) return;
  if (advertTab_) {
    advertTab_->Show();
    advertTab_->SetCheck(1);
  }
  if (scoreTab_) {
    scoreTab_->Show();
    scoreTab_->SetCheck(0);
  }
  scoreActive_ = false;
  ShowPage(true);
  if (table_) {
    table_->Hide();
    table_->Update();
  }
  if (scroll_) {
    scroll_->Hide();
    scroll_->Update();
  }
}

void CAdvertBar::ShowScoreTab() {
  if (advertTab_) advertTab_->SetCheck(0);
  if (scoreTab_) scoreTab_->SetCheck(1);
  ShowPage(false);
  if (table_) {
    table_->Show();
    table_->Update();
  }
  if (scroll_) {
    scroll_->Show();
    scroll_->Update();
  }
  scoreActive_ = true;
  // Each call takes one from the count and restarts the wait; at 0 the table stays until the
  // player changes the tab.
  if (reshowsLeft_ >= 1) {
    --reshowsLeft_;
    ArmReshow();
  }
}

void CAdvertBar::ArmReshow() {
  // At most one return is pending: an earlier one is cancelled before its id is overwritten and
  // lost.
  if (reshowTimer_) CancelAction(reshowTimer_);
  EventRecord e;
  reshowTimer_ =
      Wait(static_cast<uint32_t>(std::max(reshowPeriod_, 0)) * 1000u, MakeEventRecord(&e, GetId(), kReshow, 0, 0));
}

void CAdvertBar::OnReshowTimer() {
  // The action has fired, so its id is cleared first; otherwise ArmReshow would try to cancel a
  // spent one.
  reshowTimer_ = 0;
  if (!scoreActive_) return;
  MouseState m;
  GetMouseState(&m);
  const bool over = m.x >= ViewLeft() && m.x < ViewLeft() + width_ && m.y >= ViewTop() && m.y < ViewTop() + height_;
  // While the mouse is over the bar the advert waits another full period, without using up one of
  // the remaining returns.
  if (over) {
    ArmReshow();
    return;
  }
  ShowAdvertTab();
}

bool CAdvertBar::IsAdvertShown() { return advertTab_ && advertTab_->IsShown() && !scoreActive_; }

void CAdvertBar::HideWebView() { ShowPage(false); }

// Undoes HideWebView only when the advert tab is the active one, so the page never comes up over
// the score table.
void CAdvertBar::ShowWebView() {
  if (IsAdvertShown()) ShowPage(true);
}

// Safe to repeat: an existing view is kept, and after a failed creation web_ is empty again, so
// the next address makes a new attempt.
bool CAdvertBar::MakeWebView() {
  if (web_) return true;
  if (!body_ || !GetCore()) return false;
  web_ = std::make_unique<CAdvertHtmlCtrl>();
  // Only the hosts of the advert domain list open in the bar.
  web_->EnableUrlFilter(1);
  web_->SetDomainListFile(GetAdvertDomainFile());
  platform::Window* window = GetCore()->GetWindow();
  if (!web_->Create(window ? window->Handle() : 0, platform::Rect{0, 0, 10, 10})) {
    web_.reset();
    return false;
  }
  // The order matters: the page must exist before Layout can place it, and CreatePage leaves it
  // shown, so the last step hides it again if the score table is active.
  CreatePage();
  Layout();
  // The page comes up with the tab the player sees.
  ShowPage(IsAdvertShown());
  return true;
}

void CAdvertBar::LoadAdvertPage() {
  // The room's web host is known only with the game data, after the bar was
  // made: the view is made with the first address there is. No page is made up.
  const std::string url = ConfiguredAdvertUrl();
  if (!url.empty() && MakeWebView()) web_->Navigate(url);
}

// An empty address is ignored and does not create the view.
void CAdvertBar::Navigate(const std::string& url) {
  if (!url.empty() && MakeWebView()) web_->Navigate(url);
}

void CAdvertBar::RefreshPage() {
  if (web_) web_->Refresh();
}

void CAdvertBar::ClickItemByText(const std::string& text) {
  if (web_) web_->ClickElementByText(text);
}

// Codes handled here are still passed on to the base class, whose result is returned.
int CAdvertBar::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_SCROLL:
      if (scroll_) ScrollScoreHistory(scroll_->GetPosition());
      break;
    case EVENT_SCROLL_RIGHT: ScrollScoreForward(); break;
    case EVENT_SCROLL_LEFT: ScrollScoreBack(); break;
    case kShowAdvert: ShowAdvertTab(); break;
    case kShowScore: ShowScoreTab(); break;
    case kReshow: OnReshowTimer(); break;
    case kTableClick:
      // The player works with the table: no return of the advert, not even
      // the one already on its way.
      reshowsLeft_ = 0;
      if (reshowTimer_) CancelAction(reshowTimer_);
      reshowTimer_ = 0;
      break;
    case EVENT_SCORE_HISTORY: RebuildScoreHistory(); break;
    default: break;
  }
  return CUIObject::OnEvent(rec);
}

