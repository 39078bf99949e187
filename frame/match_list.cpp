/*
 * Handles presses on the ranking rows: it keeps one selected row, places one popup menu beside it
 * and runs the menu's commands on that row. Rows and menu buttons send their codes to this
 * object's id, and OnEvent turns them into selection, menu and session calls. ShowPopupMenu builds
 * the menu hidden and has to run before PlacePopupMenu can show it.
 */
#include "frame/match_list.h"

#include <array>

#include "engine/canvas_object.h"
#include "frame/chat_view.h"
#include "frame/match_list_item.h"
#include "platform/bytes.h"
#include "platform/window.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "session/game_links.h"
#include "ui/text_button_object.h"

namespace {

struct MenuEntry {
  const char* text;
  int code;
};
constexpr MenuEntry kMenuEntries[] = {{"查看详细", kListDetails}, {"呼叫玩家", kListCallPlayer}, {"复制玩家名", kListCopyName}};
constexpr size_t kCallRecordSize = 40;

// Null without an application or when its connection is of another type; the callers then send
// nothing.
CGameConnection* Connection() {
  CGameApp* app = CGameApp::Current();
  return app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
}

}  // namespace

void CMatchList::Clear() {
  CRichTextObject::Clear();
  // The selection must not outlast the rows the base class has just cleared.
  selected_ = nullptr;
}

void CMatchList::ResetFont() { ResetChatFont(*this); }

void CMatchList::ShowPopupMenu() {
  if (menu_) return;
  menu_ = CreateCanvas(kMenuWidth, kMenuHeight, kMenuKey);
  if (!menu_) return;
  menu_->SetSize(kMenuWidth, kMenuHeight);
  menu_->Clear();
  menu_->DrawBorder(kMenuBorder, 1);
  menu_->SetZ(GetZ() + 100);
  menu_->Update();
  int y = kMenuItemTop;
  for (const MenuEntry& e : kMenuEntries) {
    auto* b = new CTextButtonObject;
    AddObject(b);
    if (!b->IsRegistered()) {
      delete b;
      // A failed button leaves no gap: y is unchanged, so the next one takes its place.
      continue;
    }
    EventRecord click;
    b->Create(e.text, 100, 30, 12, kMenuKey, 0, MakeEventRecord(&click, GetId(), e.code, 0, 0));
    b->SetZ(menu_->GetZ() + 0.001);
    b->MoveTo(menu_->GetX(), menu_->GetTop() + y);
    menu_->AddChild(b, 0x1BC0EB);
    if (e.code == kListCallPlayer) {
      b->SetName(kCallButtonName);
      call_ = b;
    }
    y += kMenuItemStep;
  }
  menu_->Hide();
  menu_->Update();
}

// Pressing the selected row again changes nothing and plays no sound; null clears the selection.
void CMatchList::SelectItem(CMatchListItem* row) {
  if (row == selected_) return;
  if (selected_) selected_->SetHighlight(false);
  selected_ = row;
  if (row) row->SetHighlight(true);
  PlaySound("SndSelectBlock", 0, nullptr);
}

void CMatchList::PlacePopupMenu(bool show) {
  if (!menu_) return;
  if (!show || !selected_) {
    menu_->Hide();
    menu_->Update();
    return;
  }
  // MoveTo takes the centre. With the list's right edge at 300 the menu's centre is 300 - 51 - 20
  // = 229, so its right edge lies 20 pixels inside.
  menu_->MoveTo(GetRight() - kMenuWidth / 2.0 - 20, selected_->GetY());
  // Tested anew at each opening, because a player's seat can change in between.
  if (call_) call_->Enable(IsAtThisTable(selected_->GetUserId()));
  menu_->Show();
  menu_->Update();
}

void CMatchList::RequestDetails(int32_t userId) {
  if (CGameConnection* c = Connection()) c->SendRequest201230(userId);
}

bool CMatchList::IsAtThisTable(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  return app && app->GetUserChair(userId) != -1;
}

void CMatchList::CallPlayer(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  CGameConnection* c = Connection();
  if (!app || !c) return;
  const int chair = app->GetUserChair(userId);
  c->CallPlayer(userId, chair);
  // The own chat shows the call as the notification of a call would.
  std::array<uint8_t, kCallRecordSize> record{};
  // Six words fill the first 24 bytes: the caller's user, room, table and chair, then the called
  // user and chair. The other 16 bytes stay 0.
  platform::PutLeI32(record.data(), app->GetUserID());
  platform::PutLeI32(record.data() + 4, app->GetRoomID());
  platform::PutLeI32(record.data() + 8, app->GetTableNO());
  platform::PutLeI32(record.data() + 12, app->GetChairNO());
  platform::PutLeI32(record.data() + 16, userId);
  platform::PutLeI32(record.data() + 20, chair);
  if (GameNotifyLink* n = app->GetNotify()) n->Dispatch(201200, record.data(), static_cast<int32_t>(record.size()));
}

int CMatchList::OnEvent(const EventRecord* rec) {
  // Used only under the row codes; the menu buttons send 0 here and work on selected_.
  auto* row = reinterpret_cast<CMatchListItem*>(rec->param1);
  switch (rec->code) {
    case kListRowLeft:
      SelectItem(row);
      PlacePopupMenu(false);
      if (selected_) RequestDetails(selected_->GetUserId());
      return 1;
    case kListRowRight:
      SelectItem(row);
      PlacePopupMenu(true);
      return 1;
    case kListCopyName:
      if (selected_) platform::SetClipboardText(selected_->GetName());
      PlacePopupMenu(false);
      return 1;
    case kListCloseMenu: PlacePopupMenu(false); return 1;
    case kListDetails:
      PlacePopupMenu(false);
      if (selected_) RequestDetails(selected_->GetUserId());
      return 1;
    case kListCallPlayer:
      // A player with no chair here: nothing, and the menu stays.
      if (!selected_ || !IsAtThisTable(selected_->GetUserId())) return 1;
      CallPlayer(selected_->GetUserId());
      PlacePopupMenu(false);
      return 1;
    case kListRowEnter:
    case kListRowLeave:
      // Leaving the selected row keeps its highlight.
      if (row) row->SetHighlight(rec->code == kListRowEnter || row == selected_);
      return 1;
    default: return CRichTextObject::OnEvent(rec);
  }
}
