/*
 * Assembles the side bar's user list: a header, the rows, two scroll bars and the pieces that fill
 * the corners. Columns are added first, CreateParts then builds the parts from their total width,
 * and Layout gives them their places. RefreshUsers copies the application's seats and onlookers
 * into the rows. Scrolling goes through position_ and side_, which are limited to the rows'
 * overhang, and PlaceList moves the row canvas and the header to match. Every optional part is
 * tested for null, because building may stop early.
 */
#include "frame/user_list_bar.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/skin_panel.h"
#include "frame/skin_scroll_bar.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "ui/ui_events.h"

namespace {

constexpr int kFirstTitleX = 3, kTitleX = 4, kTitleY = 3, kDivideY = 2, kLookers = 64, kExtraRows = 3;
constexpr double kAbove = 0.005, kBarAbove = 0.01, kCornerAbove = 0.001;

}  // namespace

int CUserListBar::OnCreate() {
  SetName(kName);
  return 1;
}

// Returns the new number of columns. Call it before CreateParts, which sizes the canvases from the
// width summed here. The title is kept as a pointer, so its text must outlive the bar; null
// becomes an empty title.
int CUserListBar::AddColumn(int kind, int width, const char* title, int a, int b, int c) {
  columns_.push_back(UserListColumn{kind, width, title ? title : "", a, b, c});
  totalWidth_ += width;
  return static_cast<int>(columns_.size());
}

// Counts the seated players and the onlookers, but never gives fewer than the chairs plus three:
// with 4 chairs, 2 players and 1 onlooker the result is 7. RefreshUsers pads the list to the same
// minimum with filler rows.
int CUserListBar::GetRowCount() {
  CGameApp* app = CGameApp::Current();
  if (!app) return 0;
  int n = 0;
  for (int c = 0; c < kMaxSeats; ++c) n += app->IsChairOccupied(c) ? 1 : 0;
  for (int i = 0; i < kLookers; ++i) n += app->Looker(i).UserId() != 0 ? 1 : 0;
  return std::max(n, app->GetChairCount() + kExtraRows);
}

// The order matters: the list needs the header's height known, and the corner pieces take their
// size from both bars. A part that fails to register is deleted and ends the building, leaving the
// later parts null.
void CUserListBar::CreateParts() {
  ImageInfo head;
  GetImageInfo(&head, kHeaderImage, 0);
  if (!head.record) return;  // no header picture: the bar stays empty
  headerHeight_ = head.height;
  const int R = CUserList::RowHeight(this);
  list_ = new CUserList;
  AddObject(list_);
  if (!list_->IsRegistered()) {
    delete list_;
    list_ = nullptr;
    return;
  }
  list_->Create(std::max(totalWidth_, 1), std::max(GetRowCount() * R, 1));
  // The list keeps a pointer to this vector rather than a copy, so the bar must keep the columns
  // alive while the list draws.
  list_->SetColumns(&columns_);
  list_->CreateMenu();
  list_->SetZ(GetZ() + kAbove);
  list_->Show();
  header_ = CreateCanvas(std::max(totalWidth_, 1), headerHeight_, CanvasObject::kDefaultKey);
  if (header_) {
    header_->SetSize(std::max(totalWidth_, 1), headerHeight_);
    header_->SetZ(GetZ() + kAbove);
    header_->Show();
    header_->EnableInput(true);
    header_->SetFocusable(true);
    // The wheel over the header is sent here as the same scroll codes that move the rows by one
    // step.
    header_->Subscribe(EVENT_WHEEL_UP, GetId(), EVENT_SCROLL_UP, 0, 0);
    header_->Subscribe(EVENT_WHEEL_DOWN, GetId(), EVENT_SCROLL_DOWN, 0, 0);
  }
  // The rows' canvas takes its own mouse input, so the wheel has to be subscribed there as well.
  if (SceneObject* body = list_->GetBody()) {
    body->Subscribe(EVENT_WHEEL_UP, GetId(), EVENT_SCROLL_UP, 0, 0);
    body->Subscribe(EVENT_WHEEL_DOWN, GetId(), EVENT_SCROLL_DOWN, 0, 0);
  }
  ImageInfo thumb;
  GetImageInfo(&thumb, kSkinVertBar.thumb, 0);
  vbar_ = new CSkinScrollBar;
  AddObject(vbar_);
  if (!vbar_->IsRegistered()) {
    delete vbar_;
    vbar_ = nullptr;
    return;
  }
  // The length of 100 is provisional; Layout sets the real one.
  vbar_->Create(GetId(), std::max(thumb.width, 1), 100, 1, 0);
  SkinVerticalBar(vbar_, this);
  vbar_->SetZ(GetZ() + kBarAbove);
  vbar_->Show();
  ImageInfo track;
  GetImageInfo(&track, kSkinHorzBar.track, 0);
  hbar_ = new CSkinScrollBar;
  AddObject(hbar_);
  if (!hbar_->IsRegistered()) {
    delete hbar_;
    hbar_ = nullptr;
    return;
  }
  hbar_->Create(GetId(), 100, std::max(track.height, 1), 0, 0);
  SkinHorizontalBar(hbar_, this);
  hbar_->SetZ(GetZ() + kBarAbove);
  hbar_->Show();
  // The header's end above the upright bar, and the corner between the bars.
  const int barW = static_cast<int>(vbar_->GetWidth()), barH = static_cast<int>(hbar_->GetHeight());
  strip_ = CreateCanvas(std::max(barW, 1), headerHeight_, CanvasObject::kDefaultKey);
  corner_ = CreateCanvas(std::max(barW, 1), std::max(barH, 1), CanvasObject::kDefaultKey);
  for (CanvasObject* c : {strip_, corner_}) {
    if (!c) continue;
    c->SetSize(c->GetPixelWidth(), c->GetPixelHeight());
    c->SetZ(GetZ() + kCornerAbove);
    c->Show();
  }
}

// Paints the header, the strip above the upright bar and the corner. The x position adds up the
// same column widths as the list's rows do, so the titles stand over their cells.
void CUserListBar::DrawFrame() {
  if (!header_) return;
  CGameApp* app = CGameApp::Current();
  header_->Clear();
  header_->SetTextColor(app ? app->GetPlayerViewHeaderColor() : 0xFFFFFF, 1.0);
  header_->SetFont(12, TitleWeight(), "宋体");
  ImageInfo head, divide;
  GetImageInfo(&head, kHeaderImage, 0);
  GetImageInfo(&divide, kDivideImage, 0);
  if (head.record) header_->DrawImage(&head, 0, 0, header_->GetPixelWidth(), head.height, 0, 1.0);
  int x = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i == 0) {
      header_->DrawText(x + kFirstTitleX, kTitleY, columns_[i].title);
    } else {
      if (divide.record) header_->DrawImage(&divide, x, kDivideY, divide.width, divide.height, 0, 1.0);
      header_->DrawText(x + kTitleX, kTitleY, columns_[i].title);
    }
    x += columns_[i].width;
  }
  header_->Update();
  if (strip_) {
    strip_->Clear();
    if (head.record) strip_->DrawImage(&head, 0, 0, strip_->GetPixelWidth(), head.height, 0, 1.0);
    strip_->Update();
  }
  ImageInfo corner;
  GetImageInfo(&corner, kCornerImage, 0);
  if (corner_ && corner.width >= 1) {
    corner_->Clear();
    corner_->DrawImage(&corner, 0, 0, corner.width, corner.height, 0, 1.0);
    corner_->Update();
  }
}

// Without an application the bars count as shown.
bool CUserListBar::BarsHidden() const {
  CGameApp* app = CGameApp::Current();
  return app && app->IsHiddenTableRoom();
}

// Hidden bars take no space, so the rows and the header's width calculation gain their room.
int CUserListBar::VertBarWidth() const { return vbar_ && !BarsHidden() ? static_cast<int>(vbar_->GetWidth()) : 0; }
int CUserListBar::HorzBarHeight() const { return hbar_ && !BarsHidden() ? static_cast<int>(hbar_->GetHeight()) : 0; }

// Puts the rows and the header where the two scroll offsets say. It changes neither offset, so it
// can be called again at any time.
void CUserListBar::PlaceList() {
  if (list_) {
    SceneObject* body = list_->GetBody();
    // The rows' canvas is larger than the view; the clip keeps the scrolled part from covering the
    // header and the bars.
    body->SetClipRect(left_, top_ + headerHeight_, right_ - VertBarWidth(), bottom_ - HorzBarHeight());
    body->AddFlags(OBJ_CLIP);
    // MoveTo takes the centre. With top 50, header 20, position 60 and height 600 the centre is at
    // 310 and the canvas starts at 10, so its first 60 pixels lie above the rows' area and are
    // clipped.
    list_->MoveTo(left_ - side_ + list_->GetWidth() / 2, top_ + headerHeight_ - position_ + list_->GetHeight() / 2);
    list_->Update();
  }
  if (header_) {
    // The header scrolls sideways with the rows.
    header_->MoveTo(left_ - side_ + header_->GetWidth() / 2, top_ + headerHeight_ / 2.0);
    header_->Update();
  }
}

// Limits the position, reports it to the bar and moves the rows: with 300 pixels of rows and 200
// visible, a wish for 150 becomes 100. Callers may pass a value beyond either end.
void CUserListBar::SetScroll(double position) {
  const double total = list_ ? list_->GetHeight() : 0, page = VisibleHeight();
  // Nothing to scroll when the rows fit: position 0 (the bar then places its
  // thumb without dividing by an empty span).
  position_ = total > page ? std::clamp(position, 0.0, total - page) : 0.0;
  if (vbar_ && page > 0) vbar_->SetRange(position_, page, total, CUserList::RowHeight(this));
  PlaceList();
}

// The limit uses the width really seen, while page is just what the bar is told; the two differ
// after an arrow step.
void CUserListBar::SetSideScroll(double position, double page) {
  const double total = list_ ? list_->GetWidth() : 0, seen = right_ - left_ - VertBarWidth();
  side_ = total > seen ? std::clamp(position, 0.0, total - seen) : 0.0;
  if (hbar_ && page > 0) hbar_->SetRange(side_, page, total, kSideStep);
  PlaceList();
}

// Takes the bar's rectangle and puts everything in place. The bars are shown or hidden first,
// because their space decides the width left for the columns.
void CUserListBar::Layout(int left, int top, int right, int bottom) {
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  // The rectangle is stored even when nothing can be laid out yet.
  if (right_ - left_ < 0 || !header_) return;
  const bool hidden = BarsHidden();
  for (SceneObject* part : std::initializer_list<SceneObject*>{strip_, corner_, vbar_, hbar_}) {
    if (!part) continue;
    if (hidden) part->Hide(); else part->Show();
    part->Update();
  }
  const int barW = VertBarWidth(), barH = HorzBarHeight();
  // The width only grows here: columns of 200 in a bar of 260 with an upright bar of 16 become
  // 244. A narrower bar keeps the width and scrolls sideways.
  if (right_ - left_ - barW > totalWidth_) {
    totalWidth_ = right_ - left_ - barW;
    header_->Create(totalWidth_, headerHeight_, CanvasObject::kDefaultKey, header_->GetRenderer());
    header_->SetSize(totalWidth_, headerHeight_);
  }
  // The header shifts sideways with the rows, so without the clip it would stick out past the
  // bar's edges.
  header_->SetClipRect(left_, top_, right_, top_ + headerHeight_);
  header_->AddFlags(OBJ_CLIP);
  if (strip_) {
    strip_->MoveTo(right_ - strip_->GetWidth() / 2, top_ + headerHeight_ / 2.0);
    strip_->Update();
  }
  if (vbar_ && !hidden) {
    vbar_->Resize(barW, std::max(VisibleHeight(), 1));
    vbar_->MoveTo(right_ - barW / 2.0, top_ + headerHeight_ + VisibleHeight() / 2.0);
    vbar_->Update();
  }
  if (hbar_ && !hidden) {
    const int length = std::max(right_ - left_ - barW, 1);
    hbar_->Resize(length, barH);
    hbar_->MoveTo(left_ + length / 2.0, bottom_ - barH / 2.0);
    hbar_->Update();
  }
  if (corner_) {
    corner_->MoveTo(right_ - corner_->GetWidth() / 2, bottom_ - corner_->GetHeight() / 2);
    corner_->Update();
  }
  // Both bars take their ranges for the new lengths and place the rows.
  SetScroll(position_);
  SetSideScroll(side_, right_ - left_ - barW);
  DrawFrame();
  // The rows' canvas still has the old width; the refill resizes it to totalWidth_ and limits both
  // offsets again.
  RefreshUsers();
}

// Rebuilds the rows from the application: seated players by chair, then onlookers, then fillers.
// The scroll position is kept as far as the new length allows.
void CUserListBar::RefreshUsers() {
  CGameApp* app = CGameApp::Current();
  if (!list_ || !app) return;
  list_->ClearRows();
  int k = 0;
  const auto add = [&](const UserRecord* u) {
    UserListRow row;
    if (u) row.user = *u;
    // k counts rows of all three kinds, so the looks run 1, 2, 1, 2 without a break between the
    // groups.
    row.look = k % 2 + 1;
    list_->AddRow(row);
    ++k;
  };
  for (int c = 0; c < kMaxSeats; ++c)
    if (app->IsChairOccupied(c)) add(&app->Seat(c));
  for (int i = 0; i < kLookers; ++i)
    if (app->Looker(i).UserId() != 0) add(&app->Looker(i));
  while (k < app->GetChairCount() + kExtraRows) add(nullptr);
  const int R = CUserList::RowHeight(this);
  // The new size must be set before the scroll calls, which limit their positions by the list's
  // size. If the list became shorter, the position is pulled back to its new end.
  list_->Resize(std::max(totalWidth_, 1), std::max(k * R, 1));
  SetScroll(position_);
  SetSideScroll(side_, right_ - left_ - VertBarWidth());
  // Drawing comes last because the resize creates the canvas anew.
  list_->RedrawAll();
}

void CUserListBar::ScrollLeft() {
  const double p = std::max(side_ - kSideStep, 0.0);
  if (p == side_) return;
  // After an arrow step the bar's page is the bar's whole width.
  SetSideScroll(p, right_ - left_);
  if (hbar_) hbar_->NotifyOwner();
}

void CUserListBar::ScrollRight() {
  // The bar's span counts the whole-width page of an arrow step, which
  // would take a second step back; the rows' own overhang limits it.
  SetSideScroll(side_ + kSideStep, right_ - left_);
  if (hbar_) hbar_->NotifyOwner();
}

void CUserListBar::ScrollUp() {
  const double p = std::max(position_ - CUserList::RowHeight(this), 0.0);
  // Already at the top, so there is nothing to move or report.
  if (p == position_) return;
  SetScroll(p);
}

// The lower end needs no test here, since SetScroll limits the position.
void CUserListBar::ScrollDown() { SetScroll(position_ + CUserList::RowHeight(this)); }

void CUserListBar::ScrollTo(double position) { SetScroll(position); }

// The position comes from the bottom bar itself, so its range is not set again; just the rows and
// the header move. When the columns fit, the upper limit is 0.
void CUserListBar::ScrollSideways(double position) {
  side_ = list_ ? std::clamp(position, 0.0, std::max(list_->GetWidth() - (right_ - left_ - VertBarWidth()), 0.0)) : 0.0;
  PlaceList();
}

int CUserListBar::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_SCROLL: {
      // param2 names the bar: 1 the upright one, 0 the one along the bottom.
      if (rec->param2) {
        if (vbar_) ScrollTo(vbar_->GetPosition());
      } else if (hbar_) {
        ScrollSideways(hbar_->GetPosition());
      }
      return 1;
    }
    case EVENT_SCROLL_LEFT: ScrollLeft(); return 1;
    case EVENT_SCROLL_RIGHT: ScrollRight(); return 1;
    case EVENT_SCROLL_UP: ScrollUp(); return 1;
    case EVENT_SCROLL_DOWN: ScrollDown(); return 1;
    case EVENT_REFRESH_LIST:
    case EVENT_REFRESH_USERS: RefreshUsers(); return 1;
    case EVENT_CLEAR_WATCHERS:
      // The allowed onlookers are forgotten here, and the event still goes on to the base class.
      if (list_) list_->ClearWatchers();
      return CUIObject::OnEvent(rec);
    default: return CUIObject::OnEvent(rec);
  }
}
