/*
 * Draws user rows onto one canvas and turns the mouse events on it into hover, selection and menu
 * commands. Rows are copies addressed by index, so clearing them drops the selection, while the
 * allowed onlookers are kept by user id and outlive a refill. The canvas and the menu entries are
 * both given this object's id and private codes, which OnEvent sorts out. A right click selects a
 * row before the menu opens, and the menu's text and its later commands then work on that selected
 * row.
 */
#include "frame/user_list.h"

#include <algorithm>
#include <cstdio>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/game_frame_object.h"
#include "frame/gbk_cut.h"
#include "frame/popup_menu.h"
#include "frame/popup_menu_item.h"
#include "frame/skin_panel.h"
#include "frame/statistics_panel.h"
#include "platform/window.h"
#include "session/format_text.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "session/hall_link.h"
#include "platform/hall.h"
#include "session/platform_settings.h"

namespace {

// Metrics of a row and of its cells.
constexpr int kTextX = 4, kTextY = 12, kIconX = 1, kIconY = 1, kIconW = 32, kIconH = 30, kNameX = 34, kLookOnY = 3;
constexpr int kSmallCharacter = 1, kIconFirstRow = 1;
constexpr int kMenuWidth = 162, kMenuItemHeight = 30, kMenuFontSize = 12, kMenuAbove = 100, kMenuRightGap = 10;
constexpr size_t kShortCut = 10, kLongCut = 12;
constexpr uint32_t kWatchLineColour = 2906200;
constexpr const char* kSelectSound = "SndSelectBlock";
constexpr const char* kCallSound = "SndFa";

// The menu's entries: text at creation, the code its click sends, a bold
// face, and a separator under the entries that end a group.
struct MenuEntry {
  const char* text;
  int code;
  int bold, separator;
};
// The order must match the MenuItem enum, because ShowMenu fetches entries by those indexes.
// Entries with an empty text are filled there from the selected user.
constexpr MenuEntry kMenu[] = {
    {"", CUserList::kMenuInert, 0, 1},           {"查看详细", CUserList::kDetails, 1, 1},
    {"", CUserList::kMenuInert, 0, 0},           {"", CUserList::kMenuInert, 0, 0},
    {"", CUserList::kMenuInert, 0, 1},           {"允许旁观看牌", CUserList::kToggleWatch, 1, 0},
    {"呼叫玩家", CUserList::kCallPlayer, 1, 0},   {"复制玩家名", CUserList::kCopyName, 1, 0},
};

}  // namespace

// The height comes from the row picture, so drawing, hit testing and the scroll step all follow
// the skin. RowAtPoint checks it before dividing by it.
int CUserList::RowHeight(GameObject* any) {
  ImageInfo info;
  any->GetImageInfo(&info, kRowImage, 0);
  return info.height;
}

void CUserList::Create(int width, int height) {
  // The canvas is at least one pixel each way even when the requested size is zero or negative.
  canvas_ = CreateCanvas(std::max(width, 1), std::max(height, 1), CanvasObject::kDefaultKey);
  if (!canvas_) return;
  canvas_->SetSize(width, height);
  canvas_->SetTextColor(0, 1.0);
  SetBody(canvas_, LINK_FOLLOW_ALL);
  canvas_->EnableInput(true);
  canvas_->SetFocusable(true);
  const int id = GetId();
  canvas_->Subscribe(EVENT_LBUTTON_DOWN, id, kLeftDown, 0, 0);
  canvas_->Subscribe(EVENT_RBUTTON_DOWN, id, kRightDown, 0, 0);
  canvas_->Subscribe(EVENT_MOUSE_MOVE, id, kMouseMove, 0, 0);
  canvas_->Subscribe(EVENT_MOUSE_LEAVE, id, kMouseLeave, 0, 0);
}

// Builds the menu once and leaves it hidden; a second call does nothing. menu_ is set only after
// the menu is registered, so a failed registration leaves it null and the other methods skip the
// menu.
void CUserList::CreateMenu() {
  if (menu_) return;
  auto* menu = new CPopupMenu;
  AddObject(menu);
  if (!menu->IsRegistered()) {
    delete menu;
    return;
  }
  menu_ = menu;
  menu_->Create(kMenuWidth, kMenuItemHeight, kMenuFontSize, 0xF0F0F0);
  EventRecord click;
  for (const MenuEntry& e : kMenu) {
    menu_->AddItem(e.text, MakeEventRecord(&click, GetId(), e.code, 0, 0), 0, 0, e.bold);
    // The mark goes to the entry added last, so it has to follow AddItem directly.
    if (e.separator) menu_->MarkLastSeparator();
  }
  menu_->SetZ(GetZ() + kMenuAbove);
  menu_->Hide();
  menu_->Update();
}

void CUserList::HideMenu() {
  if (!menu_) return;
  menu_->Hide();
  menu_->Update();
}

// The index is stored unchecked; OnEvent calls this only for a row that holds a user. Nothing is
// redrawn, since a selected row has no look of its own.
void CUserList::SelectRow(int index) {
  selected_ = index;
  PlaySound(kSelectSound, 0, nullptr);
}

// The selection is an index into the old rows and would point at another user after a refill. A
// menu command that arrives afterwards finds no selected user and acts on nobody.
void CUserList::ClearRows() {
  rows_.clear();
  selected_ = -1;
}

int CUserList::AddRow(const UserListRow& row) {
  rows_.push_back(row);
  return GetRowCount();
}

// The canvas is created anew at the new pixel size, so the caller has to follow with RedrawAll, as
// the side bar's refresh does.
void CUserList::Resize(double w, double h) {
  SceneObject::Resize(w, h);
  if (!canvas_) return;
  const int iw = std::max(static_cast<int>(w), 1), ih = std::max(static_cast<int>(h), 1);
  canvas_->Create(iw, ih, CanvasObject::kDefaultKey, canvas_->GetRenderer());
  canvas_->SetSize(iw, ih);
}

void CUserList::RedrawAll() {
  if (!canvas_) return;
  canvas_->Clear();
  for (int i = 0; i < GetRowCount(); ++i) DrawRow(i);
  canvas_->Update();
}

// Paints one row from its background to its last column without calling Update, so that RedrawAll
// can draw many rows and update once. An index outside the list is ignored.
void CUserList::DrawRow(int index) {
  const UserListRow* row = Row(index);
  if (!row || !canvas_) return;
  CGameApp* app = CGameApp::Current();
  const int R = RowHeight(this), top = index * R, width = canvas_->GetPixelWidth();
  canvas_->ClearRect(0, top, width, top + R);
  canvas_->SetTextColor(app ? app->GetPlayerViewTextColor() : 0, 1.0);
  ImageInfo back;
  // Hover or mark wins over the alternating look: a lit row takes picture 0, otherwise look 2
  // takes picture 1 and look 1 takes picture 2.
  GetImageInfo(&back, kRowImage, row->hover || row->mark ? 0 : row->look == 2 ? 1 : 2);
  if (back.record && width > 0 && R > 0) canvas_->DrawImage(&back, 0, top, width, R, 0, 1.0);
  const UserRecord& u = row->user;
  // A filler row has user id 0 and ends here, with its background drawn and no text.
  if (u.UserId() < 1) return;
  const bool own = app && u.UserId() == app->GetUserID();
  canvas_->SetFont(12, own ? 700 : 400, "宋体");
  const bool onlooker = u.LookOn() != 0;
  int x = 0;
  // Until SetColumns has been called the loop runs over an empty list and the row shows just its
  // background.
  for (const UserListColumn& col : columns_ ? *columns_ : std::vector<UserListColumn>{}) {
    std::string text;
    switch (col.kind) {
      // This column draws its picture and name itself and leaves text empty, so the shared text
      // output after the switch is skipped for it.
      case 0: {
        if (onlooker) {
          ImageInfo eye;
          GetImageInfo(&eye, kLookOnImage, 0);
          // The onlooker picture is centred in the icon cell: one 20 wide starts at x + 1 + (32 -
          // 20) / 2, which is x + 7.
          if (eye.record)
            canvas_->DrawImage(&eye, x + kIconX + (kIconW - eye.width) / 2, top + kLookOnY + (kIconH - eye.height) / 2,
                               eye.width, eye.height, 0, 1.0);
        } else {
          ImageInfo face;
          const std::string name = LoadCharacterImage(this, u.Word(UserRecord::kValue76), kSmallCharacter);
          if (!name.empty()) GetImageInfo(&face, name.c_str(), 0);
          if (face.record) {
            face.height = std::min(face.height, kIconH);  // its top rows only
            canvas_->DrawImage(&face, x + kIconX, top + kIconY, kIconW, face.height, 0, 1.0);
          }
        }
        canvas_->DrawPlainText(x + kNameX, top + kTextY, u.Nickname().c_str());
        break;
      }
      case 1: text = FormatText("%d", u.Score()); break;
      case 2: text = FormatText("%d", u.Silver()); break;
      case 3: text = CutGbkMarked(u.TitleText(), kShortCut, ".."); break;
      case 4: text = CutGbkMarked(GetWealthTitle(u.Silver()), kShortCut, ".."); break;
      case 5:
        // The chair an onlooker watches comes from outside: only a chair of
        // this table names a player.
        if (onlooker && app && u.Chair() >= 0 && u.Chair() < std::min(app->GetChairCount(), kMaxSeats))
          text = CutGbk(app->GetPlayerName(u.Chair()), kShortCut);
        break;
      case 7: text = CutGbkMarked(u.SecondName(), kLongCut, ".."); break;
      case 8: text = u.Word(UserRecord::kValue68) == 0 ? "帅哥" : u.Word(UserRecord::kValue68) == 1 ? "美女" : ""; break;
      default: break;
    }
    if (!text.empty()) canvas_->DrawPlainText(x + kTextX, top + kTextY, text.c_str());
    // The position advances for an unknown kind too, so the columns after it stay under their
    // titles.
    x += col.width;
  }
}

// Returns the row under a point, or -1. The canvas itself is moved when the list scrolls, so its
// top already contains the scroll offset: with the top at 100 and rows of 30, y = 165 gives 65 /
// 30, row 2. The point must be in the same coordinates as the canvas edges.
int CUserList::RowAtPoint(int x, int y) {
  if (!canvas_) return -1;
  ViewRect clip;
  canvas_->GetClipRect(&clip);
  // The canvas reaches beyond the visible area when scrolled; without the clip test, rows hidden
  // behind the header or the bars would answer the mouse.
  if ((canvas_->GetFlags() & OBJ_CLIP) && !clip.Contains(x, y)) return -1;
  if (x < canvas_->GetLeft() || x >= canvas_->GetRight() || y < canvas_->GetTop() || y >= canvas_->GetBottom()) return -1;
  const int R = RowHeight(this);
  if (R < 1) return -1;
  return static_cast<int>((y - canvas_->GetTop()) / R);
}

std::string CUserList::GetRowName(int i) const { return Row(i) ? Row(i)->user.Nickname() : std::string(); }
// A bad index gives 0, just like a filler row, so the single test for an id below 1 in OnEvent
// covers both.
int32_t CUserList::GetRowUserId(int i) const { return Row(i) ? Row(i)->user.UserId() : 0; }
int32_t CUserList::GetRowCharacter(int i) const { return Row(i) ? Row(i)->user.Word(UserRecord::kValue76) : 0; }
int32_t CUserList::GetRowSilver(int i) const { return Row(i) ? Row(i)->user.Silver() : 0; }
int32_t CUserList::GetRowScore(int i) const { return Row(i) ? Row(i)->user.Score() : 0; }
std::string CUserList::GetRowTitle(int i) const { return Row(i) ? Row(i)->user.TitleText() : std::string(); }

// Changes just the local set and sends nothing to the server.
void CUserList::ForgetWatcher(const UserRecord* user) {
  if (user) watchers_.erase(user->UserId());
}

// Opens the menu for the selected row or, with show 0, hides it. The row must be selected
// beforehand, since the texts and the enabled states are taken from it.
void CUserList::ShowMenu(int show, int x, int y) {
  if (!menu_) return;
  if (!show) {
    HideMenu();
    return;
  }
  SetFocusObject(menu_->GetBody()->GetId());
  const double mw = menu_->GetWidth(), mh = menu_->GetHeight();
  double cx = 0, cy = 0;
  // A negative coordinate means there is no click point, and the menu is placed by the list's
  // right edge instead.
  if (x < 0 || y < 0) {
    cx = GetRight() - kMenuRightGap;
    cy = GetTop() + mh / 2;
  } else {
    // MoveTo takes the centre, so half the size is added: with a width of 162 and x = 200 the
    // centre is 282 and the menu's left edge is 201, just beside the pointer.
    cx = x + static_cast<int>((mw + 1) / 2) + 1;
    cy = y + static_cast<int>((mh + 1) / 2) + 1;
    if (auto* side = FindObjectByName("SubSystem")) {
      // The centre is held half a menu width inside the side panel's right edge, and likewise at
      // the bottom, so the menu does not run over them.
      if (side->GetRight() > 0) cx = std::min(cx, side->GetRight() - mw / 2);
      if (side->GetBottom() > 0) cy = std::min(cy, side->GetBottom() - mh / 2);
    }
  }
  menu_->MoveTo(cx, cy);
  menu_->Show();
  menu_->Update();
  CGameApp* app = CGameApp::Current();
  const int row = selected_;
  const UserRecord* u = Row(row) ? &Row(row)->user : nullptr;
  // Without a selected user the menu stays open with the texts and states it had.
  if (!u || !app) return;
  if (auto* item = menu_->ItemAt(kItemName)) {
    // The user's small character picture, its rows 1..30, as the entry's icon.
    ImageInfo icon;
    const std::string name = LoadCharacterImage(this, u->Word(UserRecord::kValue76), kSmallCharacter);
    if (!name.empty()) GetImageInfo(&icon, name.c_str(), 0);
    if (icon.record && icon.height > kIconFirstRow) {
      icon.sourceY += kIconFirstRow;
      icon.height = std::min(icon.height - kIconFirstRow, kIconH);
    }
    item->SetIcon(icon);
    item->SetPlainText(true);
    item->SetText(u->Nickname().c_str());
  }
  if (auto* item = menu_->ItemAt(kItemSilver)) item->SetText(FormatText("银子：%d两", u->Silver()).c_str());
  if (auto* item = menu_->ItemAt(kItemScore)) item->SetText(FormatText("积分：%d分", u->Score()).c_str());
  if (auto* item = menu_->ItemAt(kItemTitle)) item->SetText(FormatText("级别：%s", u->TitleText().c_str()).c_str());
  const int32_t id = u->UserId();
  const int chair = app->GetUserChair(id);
  // A player may call others at the table but not himself. His own chair number alone does not
  // rule a user out, because an onlooker carries the chair he watches: on chair 2, the player
  // himself fails the test while an onlooker on chair 2 passes.
  const bool callable = !app->IsLookOn() && chair != -1 && !(chair == app->GetChairNO() && !app->IsLookOnUser(id));
  if (auto* item = menu_->ItemAt(kItemCall)) item->Enable(callable ? 1 : 0);
  // The permission concerns this player's own tiles, so it needs a running game, a viewer who
  // plays, and a target who is an onlooker on the viewer's chair.
  const bool watchable =
      app->IsGamePlaying() && app->IsLookOnUser(id) && !app->IsLookOn() && u->Chair() == app->GetChairNO();
  if (auto* item = menu_->ItemAt(kItemWatch)) {
    // The text names what the click will do, so it is the opposite of the present permission.
    item->SetText(watchable && IsWatchAllowed(id) ? "禁止旁观看牌" : "允许旁观看牌");
    item->Enable(watchable ? 1 : 0);
  }
}

// Repaints just the one row, which keeps mouse movement cheap on a long list.
void CUserList::Mark(int index, int on) {
  if (Row(index)) {
    rows_[static_cast<size_t>(index)].hover = on;
    DrawRow(index);
    if (canvas_) canvas_->Update();
  }
}

// Gives false when there is no application, no connection, or a connection of another type; the
// cast of a null pointer yields null, so one test covers these.
bool CUserList::SendCallPlayer(int32_t userId, int32_t chair) {
  CGameApp* app = CGameApp::Current();
  auto* connection = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
  return connection && connection->CallPlayer(userId, chair);
}

bool CUserList::SendWatchPermission(int32_t userId, int32_t allow) {
  CGameApp* app = CGameApp::Current();
  auto* connection = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
  return connection && connection->SetWatchPermission(userId, allow);
}

void CUserList::OpenUserCard(int32_t userId) {
  if (CGameFrameObject* frame = GetGameFrame()) frame->RequestUserCard(userId, 1);
}

int CUserList::OnEvent(const EventRecord* rec) {
  const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
  CGameApp* app = CGameApp::Current();
  // This is the selection from before the event. The mouse cases therefore work with the index
  // they compute, and the menu commands use this row.
  const UserListRow* row = Row(selected_);
  const bool hasUser = row && row->user.UserId() > 0;
  switch (rec->code) {
    case kLeftDown: {
      const int i = state ? RowAtPoint(state->x, state->y) : -1;
      if (GetRowUserId(i) < 1) return 1;
      SelectRow(i);
      HideMenu();
      OpenUserCard(GetRowUserId(i));
      return 1;
    }
    case kRightDown: {
      const int i = state ? RowAtPoint(state->x, state->y) : -1;
      if (GetRowUserId(i) < 1) return 1;
      SelectRow(i);
      // A null state gives index -1 and has returned above, so reading it here is valid.
      ShowMenu(1, state->x, state->y);
      return 1;
    }
    case kCopyName:
      if (hasUser) platform::SetClipboardText(row->user.Nickname());
      HideMenu();
      return 1;
    case kHideMenu:
    case kMenuInert: HideMenu(); return 1;
    case kDetails:
      HideMenu();
      if (hasUser) OpenUserCard(row->user.UserId());
      return 1;
    case kCallPlayer: {
      HideMenu();
      if (!hasUser || !app) return 1;
      const int32_t id = row->user.UserId();
      const int chair = app->GetUserChair(id);
      // The user may have left his chair while the menu was open, so the chair is looked up again
      // before the sound and the request.
      if (chair < 0) return 1;
      PlaySound(kCallSound, 0, nullptr);
      SendCallPlayer(id, chair);
      return 1;
    }
    case kToggleWatch: {
      HideMenu();
      // The user must still be an onlooker at the time of the click, whatever the menu showed when
      // it opened.
      if (!hasUser || !app || !app->IsLookOnUser(row->user.UserId())) return 1;
      const int32_t id = row->user.UserId();
      const bool allow = !IsWatchAllowed(id);
      // The set changes only after the request was accepted; otherwise the menu would show a
      // permission the server does not have.
      if (!SendWatchPermission(id, allow ? 1 : 0)) return 1;
      if (allow) watchers_.insert(id);
      else watchers_.erase(id);
      std::string own;
      if (const UserRecord* me = app->FindUserRecord(app->GetUserID())) own = me->Nickname();
      // The line reads own name, allow or forbid, the onlooker's name, then the closing words, in
      // the colour set by the leading tag.
      app->AddSystemText(FormatText(" <c=%d>%s%s%s看牌 \r\n", kWatchLineColour, own.c_str(), allow ? "允许" : "禁止",
                                    row->user.Nickname().c_str()));
      return 1;
    }
    case kMouseLeave:
      if (hovered_ >= 0) Mark(hovered_, 0);
      hovered_ = -1;
      return 1;
    case kMouseMove: {
      const int i = state ? RowAtPoint(state->x, state->y) : -1;
      // A point on no user, or on the row already lit, changes nothing: the lit row stays lit
      // until another user's row is entered or the mouse leaves the canvas.
      if (GetRowUserId(i) < 1 || i == hovered_) return 1;
      if (hovered_ >= 0) Mark(hovered_, 0);
      hovered_ = i;
      Mark(i, 1);
      return 1;
    }
    default: return CUIObject::OnEvent(rec);
  }
}
