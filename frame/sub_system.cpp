#include "frame/sub_system.h"

#include <cstdlib>

#include "engine/canvas_object.h"
#include "frame/chat_box.h"
#include "frame/chat_view.h"
#include "frame/strip_pieces.h"
#include "frame/user_list_bar.h"
#include "platform/clock.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "ui/rich_edit_object.h"

namespace {

constexpr double kSeparatorZ = 10, kUsersZ = 20, kChatZ = 20, kInputFaceZ = 25, kInputZ = 30;

// The user list's columns: kind, width, title; the silver room's and the
// score room's, each between "用户名" and "旁观对象".
struct Column {
  int kind;
  int width;
  const char* title;
};
constexpr Column kFirstColumn = {0, 138, "用户名"};
constexpr Column kSilverColumns[] = {{2, 60, "银子"}, {1, 60, "积分"}, {4, 80, "财富等级"}, {3, 80, "级别"}};
constexpr Column kScoreColumns[] = {{1, 60, "积分"}, {3, 80, "级别"}, {2, 60, "银子"}};
constexpr Column kLastColumn = {5, 80, "旁观对象"};

int ImageHeight(GameObject* o, const char* name) {
  ImageInfo info;
  o->GetImageInfo(&info, name, 0);
  return info.height;
}

}  // namespace

int CSubSystem::OnCreate() {
  SetName(kName);
  CGameApp* app = CGameApp::Current();
  if (!(app && app->IsMatch())) {
    auto* bar = new CUserListBar;
    AddObject(bar);
    if (bar->IsRegistered()) {
      users_ = bar;
      const bool silver = app && app->IsSilverRoom();
      users_->AddColumn(kFirstColumn.kind, kFirstColumn.width, kFirstColumn.title, 0, 0, 0);
      if (silver) {
        for (const Column& c : kSilverColumns) users_->AddColumn(c.kind, c.width, c.title, 0, 0, 0);
      } else {
        for (const Column& c : kScoreColumns) users_->AddColumn(c.kind, c.width, c.title, 0, 0, 0);
      }
      users_->AddColumn(kLastColumn.kind, kLastColumn.width, kLastColumn.title, 0, 0, 0);
      users_->SetZ(kUsersZ);
      users_->CreateParts();
    } else {
      delete bar;
    }
  }
  if (!(app && app->IsMatch())) separator_ = CreateCanvas(100, 100, kTransparent);
  inputFace_ = CreateCanvas(100, 60, kTransparent);
  auto* chat = new CChatBox;
  AddObject(chat);
  if (!chat->IsRegistered()) {
    delete chat;
    return 0;
  }
  chat_ = chat;
  chat_->SetZ(kChatZ);
  if (app && chat_->GetView()) chat_->GetView()->SetScreenshotFolder(app->GetAppDir() + "temp/");
  auto* input = new CRichEditObject;
  AddObject(input);
  if (!input->IsRegistered()) {
    delete input;
    return 0;
  }
  input_ = input;
  input_->Create(kInputWidth, std::max(ImageHeight(this, kInputBoxImage) - 4, 16), kInputStyle);
  input_->SetBackgroundColour(kTransparent);
  input_->SetColour(kInputColour);
  input_->SetZ(kInputZ);
  input_->SetSubmitEvent(GetId(), EVENT_SEND_CHAT, 0);
  input_->Show();
  return 1;
}

SideBarMetrics CSubSystem::Metrics() {
  SideBarMetrics m;
  m.tabHeight = GetGlobalInt(50007);
  m.headerHeight = GetGlobalInt(50008);
  m.rowHeight = GetGlobalInt(50009);
  m.scrollHeight = GetGlobalInt(50011);
  CGameApp* app = CGameApp::Current();
  m.chairs = app ? app->GetChairCount() : 4;
  m.match = app && app->IsMatch();
  m.hiddenTables = app && app->IsHiddenTableRoom();
  m.matchListBar = ImageHeight(this, "SystemMatchListBar");
  m.userListHead = ImageHeight(this, CUserListBar::kHeaderImage);
  m.userRow = ImageHeight(this, "UserListBlock");
  m.inputBar = ImageHeight(this, kInputImage);
  m.viewHeight = GetViewHeight();
  return m;
}

int CSubSystem::OnLayout() {
  PageRect r;
  GetRect(&r);
  const int w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
  boxes_ = LayoutBoxes(Metrics(), r.left, r.top, w, h);
  if (users_ && boxes_.userList && boxes_.userList->h > 0) {
    const BarBox& b = *boxes_.userList;
    users_->Layout(b.cx - b.w / 2, b.cy - b.h / 2, b.cx - b.w / 2 + b.w, b.cy - b.h / 2 + b.h);
  }
  if (chat_) {
    if (boxes_.chat) {
      chat_->MoveTo(boxes_.chat->cx, boxes_.chat->cy);
      chat_->SetBoxSize(boxes_.chat->w, boxes_.chat->h);
      chat_->Show();
    } else {
      chat_->Hide();
    }
  }
  DrawSeparator();
  DrawInputBar();
  if (input_ && boxes_.input) {
    const BarBox& b = *boxes_.input;
    const int left = b.cx - b.w / 2, top = b.cy - b.h / 2;
    const int width = std::max(b.w - 2 * kInputLeft, 1);
    input_->ResizeView(width, static_cast<int>(input_->GetHeight()));
    input_->MoveTo(left + kInputLeft + width / 2.0, top + kInputTop + input_->GetHeight() / 2);
    input_->Update();
  }
  return 1;
}

void CSubSystem::DrawSeparator() {
  if (!separator_ || !boxes_.separator || boxes_.separator->h < 1) return;
  const BarBox& b = *boxes_.separator;
  separator_->Create(b.w, b.h, kTransparent, separator_->GetRenderer());
  separator_->SetSize(b.w, b.h);
  separator_->Clear();
  ImageInfo top, middle, bottom;
  GetImageInfo(&top, kSeparatorImage, 0);
  GetImageInfo(&middle, kSeparatorImage, 1);
  GetImageInfo(&bottom, kSeparatorImage, 2);
  if (top.record) separator_->DrawImage(&top, 0, 0, b.w, top.height, 0, 1.0);
  if (middle.record)
    separator_->DrawImage(&middle, 0, top.height, b.w, std::max(b.h - top.height - bottom.height, 0), 0, 1.0);
  if (bottom.record) separator_->DrawImage(&bottom, 0, b.h - bottom.height, b.w, bottom.height, 0, 1.0);
  separator_->SetZ(GetZ() + kSeparatorZ);
  separator_->MoveTo(b.cx, b.cy);
  separator_->Show();
  separator_->Update();
}

void CSubSystem::DrawInputBar() {
  if (!inputFace_ || !boxes_.input || boxes_.input->h < 1) return;
  const BarBox& b = *boxes_.input;
  inputFace_->Create(b.w, b.h, kTransparent, inputFace_->GetRenderer());
  inputFace_->SetSize(b.w, b.h);
  inputFace_->Clear();
  const auto strip = [&](const char* name, int x, int y, int w) {
    ImageInfo info;
    GetImageInfo(&info, name, 0);
    if (!info.record) return;
    for (const StripPiece& p : StripPieces(info.width, w)) {
      ImageInfo piece = info;
      piece.sourceX += p.sourceX;
      piece.width = p.sourceWidth;
      inputFace_->DrawImage(&piece, x + p.x, y, p.width, info.height, 0, 1.0);
    }
  };
  strip(kInputImage, 0, 0, b.w);
  strip(kInputBoxImage, kInputLeft, kInputTop, std::max(b.w - 2 * kInputLeft, 1));
  inputFace_->SetZ(GetZ() + kInputFaceZ);
  inputFace_->MoveTo(b.cx, b.cy);
  inputFace_->Show();
  inputFace_->Update();
}

SideBarBoxes CSubSystem::LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) {
  return LayoutSideBar(m, left, top, width, height);
}

ChatColours CSubSystem::Colours() {
  return {GetGlobalInt(METRIC_OWN_CHAT_COLOR), GetGlobalInt(METRIC_CHAT_NAME_COLOR),
          GetGlobalInt(METRIC_CHAT_TEXT_COLOR)};
}

void CSubSystem::SendChat(const std::string& text) {
  const int32_t self = OwnUserId();
  const bool unlimited = IsPrivileged(self) || IsOffline();
  const std::optional<std::string> line = gate_.Pass(text, IsMember(self), unlimited, Now());
  if (!line) return;
  if (input_) input_->Clear();
  if (HandleLocalCommand(*line)) return;
  SendToServer(*line);
  if (IsOffline() && chat_) {
    const ChatSender me{UserName(self), IsMember(self), IsPrivileged(self)};
    chat_->AppendText(FormatOwnEcho(me, *line, Colours()).c_str());
  }
}

void CSubSystem::InsertFace(const char* name, bool insertOnly) {
  if (name == nullptr || input_ == nullptr) return;
  if (insertOnly || input_->GetNodeCount() > 0) {
    input_->AppendText(name);
    input_->Activate();
    return;
  }
  if (chat_) SendChat(name);
}

void CSubSystem::OnChatMessage(const uint8_t* record, size_t length) {
  if (!chat_ || record == nullptr || length < 4) return;
  const int32_t sender = static_cast<int32_t>(uint32_t{record[0]} | uint32_t{record[1]} << 8 |
                                              uint32_t{record[2]} << 16 | uint32_t{record[3]} << 24);
  const ChatSender from{UserName(sender), IsMember(sender), IsPrivileged(sender)};
  chat_->AppendTableChat(record, length, from, Colours());
}

int CSubSystem::OnGameDataReady() {
  if (users_) users_->RefreshUsers();
  return 1;
}

void CSubSystem::ClearChat() {
  if (chat_) chat_->Clear();
}

int CSubSystem::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_CHAT_MESSAGE:
      // param1: the record, param2: its length.
      OnChatMessage(reinterpret_cast<const uint8_t*>(rec->param1), static_cast<size_t>(rec->param2));
      return 1;
    case EVENT_SYSTEM_TEXT:
      if (chat_) chat_->AppendText(reinterpret_cast<const char*>(rec->param1));
      return 1;
    case EVENT_SEND_CHAT: {
      char* text = reinterpret_cast<char*>(rec->param1);
      if (text) SendChat(text);
      std::free(text);
      return 1;
    }
    case EVENT_FACE_PICKED:
    case EVENT_FACE_INSERT:
      InsertFace(reinterpret_cast<const char*>(rec->param1), rec->code == EVENT_FACE_INSERT);
      return 1;
    case EVENT_CLEAR_CHAT_BOX: ClearChat(); return 1;
    case EVENT_REFRESH_USERS:
    case EVENT_REFRESH_LIST:
      if (users_) users_->RefreshUsers();
      return 1;
    default: return CPageObject::OnEvent(rec);
  }
}

int32_t CSubSystem::OwnUserId() {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetUserID() : 0;
}

std::string CSubSystem::UserName(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetUserName(userId) : std::string();
}

bool CSubSystem::IsMember(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  return app && app->IsMemberUser(userId);
}

bool CSubSystem::IsPrivileged(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  return app && app->IsPrivilegedUser(userId);
}

bool CSubSystem::IsOffline() {
  CGameApp* app = CGameApp::Current();
  return app && app->IsOfflineMode();
}

bool CSubSystem::HandleLocalCommand(const std::string& text) {
  CGameApp* app = CGameApp::Current();
  return app && app->HandleLocalCommand(text);
}

bool CSubSystem::SendToServer(const std::string& text) {
  CGameApp* app = CGameApp::Current();
  auto* c = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
  return c && c->SendChat(text);
}

uint32_t CSubSystem::Now() { return platform::TickCount(); }
