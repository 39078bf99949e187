/*
 * Builds a canvas panel and a user list and keeps both fitted to the object's page rectangle.
 * OnCreate makes the list; OnLayout makes the canvas on its first run, redraws it on later ones
 * and then places the list over it. The data-ready call and the two refresh events end in the same
 * RefreshUsers call. The list can be missing, so those later users test it for null.
 */
#include "frame/side_bar_place.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "frame/skin_scroll_bar.h"
#include "frame/user_list_bar.h"
#include "session/frame_events.h"

namespace {

constexpr double kPanelZ = 10, kListZ = 20;
constexpr uint32_t kEdge = 0x2A8CB8;  // COLORREF, the skin's dark gold
constexpr int kInset = 2;

// The columns of the list: kind, width, title.
struct Column {
  int kind;
  int width;
  const char* title;
};
constexpr Column kColumns[] = {{0, 130, "昵称"}, {1, 56, "积分"}, {2, 64, "银子"}};

}  // namespace

int CSideBarPlace::OnCreate() {
  auto* bar = new CUserListBar;
  AddObject(bar);
  // A list that did not register is deleted at once and users_ stays null; the place then works as
  // a bare panel.
  if (!bar->IsRegistered()) {
    delete bar;
    return 1;
  }
  users_ = bar;
  for (const Column& c : kColumns) users_->AddColumn(c.kind, c.width, c.title, 0, 0, 0);
  users_->SetZ(kListZ);
  users_->CreateParts();
  return 1;
}

int CSideBarPlace::OnLayout() {
  PageRect r;
  GetRect(&r);
  const int w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
  // The buffer is at least 1 by 1 even for an empty rectangle, while SetSize takes the real size
  // and the panel is hidden below.
  if (!panel_) panel_ = CreateCanvas(std::max(w, 1), std::max(h, 1), kShade);
  if (!panel_) return 0;
  panel_->Create(std::max(w, 1), std::max(h, 1), kShade, panel_->GetRenderer());
  panel_->SetSize(w, h);
  panel_->Clear();
  panel_->DrawBorder(kEdge, 1);
  panel_->SetZ(kPanelZ);
  panel_->MoveTo(r.left + w / 2.0, r.top + h / 2.0);
  if (w > 0 && h > 0) panel_->Show();
  else panel_->Hide();
  panel_->Update();
  if (users_) {
    ImageInfo head;
    GetImageInfo(&head, CUserListBar::kHeaderImage, 0);
    ImageInfo sideBar;
    GetImageInfo(&sideBar, kSkinHorzBar.track, 0);
    // The header, the rows on show and the sideways bar under them.
    const int listH = head.height + kVisibleRows * CUserList::RowHeight(this) + sideBar.height;
    // With a header of 20, rows of 18 and a bar of 16, listH is 20 + 6 * 18 + 16 = 144. A place
    // 100 high cuts the list at top + 98 instead.
    users_->Layout(r.left + kInset, r.top + kInset, r.right - kInset, std::min(r.bottom - kInset, r.top + kInset + listH));
  }
  return 1;
}

int CSideBarPlace::OnGameDataReady() {
  if (users_) users_->RefreshUsers();
  return 1;
}

int CSideBarPlace::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_REFRESH_USERS:
    case EVENT_REFRESH_LIST:
      if (users_) users_->RefreshUsers();
      return 1;
    default: return CPageObject::OnEvent(rec);
  }
}
