/*
 * Runs the side bar: it creates the bars, places them, and passes events between them, the app and
 * the server connection. OnCreate picks the set of bars by room kind, OnLayout computes all boxes
 * at once and hands each bar its own, and OnEvent is the hub that decodes parameters and calls the
 * matching method. Typed text goes through SendChat; incoming records are checked for length, read
 * field by field and turned into chat lines. A bar's pointer may be null, as a match room has
 * other bars, so handlers test it first.
 */
#include "frame/sub_system.h"

#include <cstdlib>

#include <cstring>
#include <ctime>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "frame/advert_bar.h"
#include "frame/chat_escape.h"
#include "frame/input_bar.h"
#include "frame/match_list_bar.h"
#include "frame/screenshot.h"
#include "platform/bytes.h"
#include "platform/ini.h"
#include "ui/button_object.h"
#include "ui/tip_object.h"
#include "frame/chat_box.h"
#include "frame/chat_view.h"
#include "frame/game_frame_wnd.h"
#include "frame/strip_pieces.h"
#include "frame/user_list.h"
#include "frame/user_list_bar.h"
#include "platform/clock.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "session/game_records.h"
#include "ui/rich_edit_object.h"

namespace {

constexpr double kSeparatorZ = 10;
constexpr double kSystemButtonAbove = 0.3;
constexpr int kTipWidth = 120;

constexpr const char* kQuickPhrases[] = {
    "快点吧，我等到花儿也谢了!", "我是菜鸟，大侠手下留情!", "小意思，这些赏你的。", "晕，打错牌啦!",
    "不要走，再战三百回合!",     "555~~~你们都欺负我!",     "这牌打的也太给力了吧!", "神马都是浮云，打好牌才是关键。",
    "真不好意思，我要离开一会。", "下次再玩，我要走了。",
};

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

// The input bar's system buttons, in their order on the bar.
struct CSubSystem::SystemButton {
  const char* image;
  const char* name;
  const char* tip;
  int code;
  // Such a button is left out by FillInputBar and added by AddSafeBoxButton once the app says the
  // safe box is enabled.
  bool safeBoxOnly;
};
// The table's order is the order in which the buttons are added. A null name leaves the button
// unnamed; the code comes back to OnEvent on a click.
constexpr CSubSystem::SystemButton kSystemButtons[] = {
    {"btnFace", "系统栏表情按钮", " 表情 ", CSubSystem::kShowFaces, false},
    {"vq清屏按钮", nullptr, "清除聊天", CSubSystem::kClearChat, false},
    {"vq截屏按钮", nullptr, " 截图 ", CSubSystem::kScreenshot, false},
    {"vq投诉按钮", nullptr, " 投诉 ", CSubSystem::kComplaint, false},
    {"vq保险箱按钮", "系统栏划银按钮", " 保险箱 ", CSubSystem::kQuickDeposit, true},
};


// The room kind is read at this moment only, so the columns stay as chosen here. Only the silver
// room gets the wealth column.
void CSubSystem::AddUserColumns(CUserListBar* bar) {
  CGameApp* app = CGameApp::Current();
  const bool silver = app && app->IsSilverRoom();
  bar->AddColumn(kFirstColumn.kind, kFirstColumn.width, kFirstColumn.title, 0, 0, 0);
  if (silver) {
    for (const Column& c : kSilverColumns) bar->AddColumn(c.kind, c.width, c.title, 0, 0, 0);
  } else {
    for (const Column& c : kScoreColumns) bar->AddColumn(c.kind, c.width, c.title, 0, 0, 0);
  }
  bar->AddColumn(kLastColumn.kind, kLastColumn.width, kLastColumn.title, 0, 0, 0);
}

CAdvertBar* CSubSystem::CreateAdvertBar() { return Register(new CAdvertBar, GetZ() + kAdvertZ); }

CUserListBar* CSubSystem::CreateUserListBar() { return SetUpUserListBar(new CUserListBar); }

// The bar must be registered first, and the columns must be in place before CreateParts.
// Register's result replaces the pointer, since it is null when registration fails.
CUserListBar* CSubSystem::SetUpUserListBar(CUserListBar* bar) {
  bar = Register(bar, GetZ() + kUsersZ);
  if (!bar) return nullptr;
  AddUserColumns(bar);
  bar->CreateParts();
  return bar;
}

CMatchListBar* CSubSystem::CreateMatchListBar() { return Register(new CMatchListBar, GetZ() + kAdvertZ); }

CChatBox* CSubSystem::CreateChatBox() { return Register(new CChatBox, GetZ() + kChatZ); }

CInputBar* CSubSystem::CreateInputBar() { return Register(new CInputBar, GetZ() + kInputZ); }

// Needs inputBar_, which gives the button's depth and takes the button in; the callers run only
// once it exists. Returns whether the bar accepted the button.
bool CSubSystem::AddSystemButton(const SystemButton& b) {
  ImageInfo image;
  GetImageInfo(&image, b.image, 0);
  auto* button = AddPictureButton(this, image, GetId(), b.code);
  if (!button) return false;
  if (b.name) button->SetName(b.name);
  button->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
  button->SetSound(CButtonObject::kSoundPress, "SndHitButton");
  button->SetZ(inputBar_->GetZ() + kSystemButtonAbove);
  button->Show();
  auto* tip = new CTipObject;
  AddObject(tip);
  // A tip that was not registered has no other holder, so it is deleted here; the button simply
  // goes without one.
  if (tip->IsRegistered()) {
    tip->BindTo(button, b.tip, kTipWidth);
  } else {
    delete tip;
  }
  if (inputBar_->AddSystemButton(button)) return true;
  // The button exists by now, so one the bar has no use for is hidden rather than left showing
  // outside the bar.
  button->Hide();
  return false;
}

// Called when the input bar is filled and again when the game data arrives. safeBoxButton_ makes
// the second call do nothing if the first succeeded.
void CSubSystem::AddSafeBoxButton() {
  CGameApp* app = CGameApp::Current();
  if (safeBoxButton_ || !inputBar_ || !(app && app->IsSafeBoxEnabled())) return;
  for (const SystemButton& b : kSystemButtons)
    if (b.safeBoxOnly) safeBoxButton_ = AddSystemButton(b);
  // The deposit menu is prepared only when its button is there to open it.
  if (safeBoxButton_) InitQuickDeposit();
}

void CSubSystem::FillInputBar() {
  for (const SystemButton& b : kSystemButtons)
    if (!b.safeBoxOnly) AddSystemButton(b);
  // The room's kind may come only with the game data; then the safe box
  // button is added there.
  AddSafeBoxButton();
  AddQuickChatPhrases();
}

// A match room gets the match list; other rooms get the separator, advert bar and user list. Chat
// box and input bar are required: without either, creation fails with 0, while a missing bar of
// the first group is tolerated.
int CSubSystem::OnCreate() {
  SetName(kName);
  CGameApp* app = CGameApp::Current();
  if (app && app->IsMatch()) {
    matchList_ = CreateMatchListBar();
  } else {
    // Its depth, like the bars', is taken from the side bar's at creation.
    separator_ = CreateCanvas(100, 100, kTransparent);
    if (separator_) separator_->SetZ(GetZ() + kSeparatorZ);
    advert_ = CreateAdvertBar();
    users_ = CreateUserListBar();
  }
  chat_ = CreateChatBox();
  if (!chat_) return 0;
  if (app && chat_->GetView()) chat_->GetView()->SetScreenshotFolder(ScreenshotFolder());
  inputBar_ = CreateInputBar();
  if (!inputBar_) return 0;
  // Runs after the null test above, because adding the buttons uses inputBar_ directly.
  FillInputBar();
  return 1;
}

CRichEditObject* CSubSystem::GetInput() const { return inputBar_ ? inputBar_->GetInput() : nullptr; }

// Gathers everything the box calculation needs, afresh at each layout, so changed metrics or a
// room kind learned later take effect at the next one. Without an app four chairs are assumed.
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
  // A rectangle turned inside out counts as empty instead of giving a negative size.
  const int w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
  // Kept in a member because DrawSeparator reads its box from there; it must be filled before that
  // call.
  boxes_ = LayoutBoxes(Metrics(), r.left, r.top, w, h);
  if (advert_ && boxes_.advert) {
    const BarBox& b = *boxes_.advert;
    advert_->MoveTo(b.cx, b.cy);
    advert_->SetBarSize(b.w, b.h);
  }
  if (matchList_ && boxes_.matchList) {
    const BarBox& b = *boxes_.matchList;
    matchList_->MoveTo(b.cx, b.cy);
    matchList_->SetBarSize(b.w, b.h);
    matchList_->Show();
  }
  if (users_ && boxes_.userList && boxes_.userList->h > 0) {
    const BarBox& b = *boxes_.userList;
    // Boxes hold a centre and a size, but the user list wants edges. The right edge is left plus
    // width, so an odd width survives: centre 100 and width 61 give 70 and 131, where 100 + 61 / 2
    // would give 130.
    users_->Layout(b.cx - b.w / 2, b.cy - b.h / 2, b.cx - b.w / 2 + b.w, b.cy - b.h / 2 + b.h);
  }
  // The chat is the one bar hidden when the layout leaves no box for it; the others keep their
  // last place.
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
  if (inputBar_ && boxes_.input) {
    const BarBox& b = *boxes_.input;
    inputBar_->MoveTo(b.cx, b.cy);
    inputBar_->SetBarSize(b.w, b.h);
    inputBar_->Update();
  }
  return 1;
}

// Composes the separator from three frames of one picture: top and bottom keep their height and
// the middle is stretched between them.
void CSubSystem::DrawSeparator() {
  if (!separator_ || !boxes_.separator || boxes_.separator->h < 1) return;
  const BarBox& b = *boxes_.separator;
  // The canvas is made again at the box's size, since OnCreate gave it only a provisional 100 x
  // 100.
  separator_->Create(b.w, b.h, kTransparent, separator_->GetRenderer());
  separator_->SetSize(b.w, b.h);
  separator_->Clear();
  ImageInfo top, middle, bottom;
  GetImageInfo(&top, kSeparatorImage, 0);
  GetImageInfo(&middle, kSeparatorImage, 1);
  GetImageInfo(&bottom, kSeparatorImage, 2);
  if (top.record) separator_->DrawImage(&top, 0, 0, b.w, top.height, 0, 1.0);
  // At height 300 with a top of 20 and a bottom of 30, the middle is 250 high from y = 20. When
  // the two ends are taller than the box, its height becomes 0 instead of negative.
  if (middle.record)
    separator_->DrawImage(&middle, 0, top.height, b.w, std::max(b.h - top.height - bottom.height, 0), 0, 1.0);
  if (bottom.record) separator_->DrawImage(&bottom, 0, b.h - bottom.height, b.w, bottom.height, 0, 1.0);
  separator_->MoveTo(b.cx, b.cy);
  separator_->Show();
  separator_->Update();
}

SideBarBoxes CSubSystem::LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) {
  return LayoutSideBar(m, left, top, width, height);
}

ChatColours CSubSystem::Colours() {
  return {GetGlobalInt(METRIC_OWN_CHAT_COLOR), GetGlobalInt(METRIC_CHAT_NAME_COLOR),
          GetGlobalInt(METRIC_CHAT_TEXT_COLOR)};
}

// The line passes the gate, then the local commands, and only then goes to the server. The order
// matters: a command handled locally must not be sent out as chat.
void CSubSystem::SendChat(const std::string& text) {
  const int32_t self = OwnUserId();
  const bool unlimited = IsPrivileged(self) || IsOffline();
  // The gate gets the tick count and the sender's standing, and returns the line to send or
  // nothing. Privileged users and offline play are passed as unlimited.
  const std::optional<std::string> line = gate_.Pass(text, IsMember(self), unlimited, Now());
  if (!line) return;
  // Cleared only after the gate let the line through, so refused text stays in the input for
  // another try.
  if (inputBar_) inputBar_->ClearInput();
  if (HandleLocalCommand(*line)) return;
  SendToServer(*line);
  // Offline play formats and shows the player's own line right here.
  if (IsOffline() && chat_) {
    const ChatSender me{UserName(self), IsMember(self), IsPrivileged(self)};
    chat_->AppendText(FormatOwnEcho(me, *line, Colours()).c_str());
  }
}

void CSubSystem::InsertFace(const char* name, bool insertOnly) {
  if (name == nullptr || inputBar_ == nullptr) return;
  // With text already typed, a picked face joins it; with an empty input the face is sent at once
  // as a line of its own.
  if (insertOnly || inputBar_->HasInputText()) {
    inputBar_->InsertText(name);
    return;
  }
  if (chat_) SendChat(name);
}

void CSubSystem::ResumeMatchClock() {
  if (matchList_) matchList_->ResumeClock();
}

void CSubSystem::ClearChat() {
  if (chat_) chat_->Clear();
}

void CSubSystem::ShowFacePanel() {
  if (chat_) chat_->ToggleFacePanel();
}

// Loads the amounts again after showing the menu and then updates it, so it offers the present
// amounts and not those from when it was created.
void CSubSystem::ShowQuickDeposit() {
  if (!inputBar_) return;
  inputBar_->ShowQuickDepositMenu(true);
  inputBar_->LoadQuickDepositAmounts();
  inputBar_->UpdateQuickDepositMenu();
}

// The amounts are loaded before the menu is created.
void CSubSystem::InitQuickDeposit() {
  if (!inputBar_) return;
  inputBar_->LoadQuickDepositAmounts();
  inputBar_->CreateQuickDepositMenu(100, 20);
}

void CSubSystem::AddQuickChatPhrases() {
  if (!inputBar_) return;
  for (const char* p : kQuickPhrases) inputBar_->AddQuickPhrase(p);
}

void CSubSystem::SaveScreenshot() {
  CGameApp* app = CGameApp::Current();
  const platform::LocalTime t = platform::Now();
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  when.tm_year = t.year - 1900;
  when.tm_mon = t.month - 1;
  when.tm_mday = t.day;
  when.tm_hour = t.hour;
  when.tm_min = t.minute;
  when.tm_sec = t.second;
  const std::string folder = ScreenshotFolder();
  const std::string name = MakeScreenshotName(app ? app->GetCodeName() : "zorp", OwnUserId(), when);
  CaptureScreenToJpeg(GetCore() ? GetCore()->GetWindow() : nullptr, folder + name, 75);
  // The folder is our own; a ',' or '>' in it would end the link's tag early.
  std::string shown = folder;
  for (char& c : shown)
    if (c == ',' || c == '>' || c == '<') c = '_';
  if (chat_)
    chat_->AppendText((" <z=vq系统通知><c=255> 游戏截图已保存到<url_text=" + shown + ",临时目录><c=255>\r\n").c_str());
}

void CSubSystem::OpenComplaintPage() {
  CGameApp* app = CGameApp::Current();
  if (!app) return;
  const std::string host = platform::IniReadString(app->GetGameIniPath(), "ADVERT", "WebHost", "");
  if (host.empty()) return;  // no service web host set
  app->OpenUrlByHall(host + "/advice.aspx?gameid=" + std::to_string(app->GetGameID()), 1);
}

// Reads only the sender's id here and passes the whole record on. Fewer than four bytes hold no
// id, so such a record is dropped.
void CSubSystem::OnChatMessage(const uint8_t* record, size_t length) {
  if (!chat_ || record == nullptr || length < 4) return;
  // Little-endian, first byte lowest: 39 30 00 00 in hex is 0x3039, or 12345. The bytes are
  // widened to unsigned first, so shifting the top one by 24 cannot overflow a signed int.
  const int32_t sender = static_cast<int32_t>(uint32_t{record[0]} | uint32_t{record[1]} << 8 |
                                              uint32_t{record[2]} << 16 | uint32_t{record[3]} << 24);
  const ChatSender from{UserName(sender), IsMember(sender), IsPrivileged(sender)};
  chat_->AppendTableChat(record, length, from, Colours());
}

void CSubSystem::OnSystemChat(const uint8_t* record, size_t length) {
  // The length test also guards the subtraction below: with a shorter record the unsigned
  // difference would wrap to a huge number.
  if (!chat_ || !chat_->GetView() || record == nullptr || length < kRoomTextAt) return;
  const int32_t sender = static_cast<int32_t>(platform::GetLeI32(record));
  const int32_t kind = static_cast<int32_t>(platform::GetLeI32(record + 8));
  const char* p = reinterpret_cast<const char*>(record + kRoomTextAt);
  // The text ends at its zero byte or at the record's end, whichever comes first, so it need not
  // be terminated.
  const std::string text(p, strnlen(p, length - kRoomTextAt));
  if (kind == kRoomPlainText) {
    // The room's own message, as the service wrote it.
    chat_->GetView()->AppendText(text.c_str());
  } else if (kind == kRoomUserLine) {
    const std::string name = UserName(sender);
    if (name.empty()) return;  // only lines of users we know
    const ChatSender from{name, IsMember(sender), IsPrivileged(sender)};
    chat_->GetView()->AppendText(FormatRoomChatLine(from, sender == OwnUserId(), text, Colours()).c_str());
  } else {
    // Other kinds add no text, so the view is not scrolled to the end for them either.
    return;
  }
  chat_->GetView()->ScrollToEnd();
}

// Writes one line for each member whose amulet gave points back. The lowest bit of the first word
// must be set, or the whole record is ignored.
void CSubSystem::OnMemberAmulet(const uint8_t* record, size_t length) {
  if (!chat_ || record == nullptr || length < 4 || !(platform::GetLeI32(record) & 0x1)) return;
  CGameApp* app = CGameApp::Current();
  // Never more than kAmuletChairs, because past that the ids would run on into the amounts.
  const int chairs = std::clamp(app ? app->GetChairCount() : 4, 0, kAmuletChairs);
  const int colour = GetGlobalInt(METRIC_CHAT_NAME_COLOR);
  for (int chair = 0; chair < chairs; ++chair) {
    // All ids come first, then all amounts: chair 1 has its id at byte 8 and its amount
    // kAmuletChairs words further on. The amount lies behind the id, so testing its end covers
    // both reads.
    const size_t idAt = 4 + 4 * static_cast<size_t>(chair), amountAt = 4 + 4 * (kAmuletChairs + chair);
    if (amountAt + 4 > length) break;  // a short record: the chairs it holds
    const int32_t user = platform::GetLeI32(record + idAt), amount = platform::GetLeI32(record + amountAt);
    // A chair without a positive amount, or whose user is no member, gets no line; the loop goes
    // on to the next.
    if (amount <= 0 || !IsMember(user)) continue;
    const std::string c = std::to_string(colour);
    // The name is escaped because the line is markup, and a tag character in a name would
    // otherwise be read as formatting.
    chat_->AppendText((" <m=vq蓝钻><c=" + c + ">" + EscapeChatText(UserName(user)) + "<>发动<c=" + c +
                       ">会员积分护身符<>技能，补回<c=255>" + std::to_string(amount) + "<>分\r\n")
                          .c_str());
  }
}

// One record can give two lines: the notice itself, and the base silver when it is positive and
// differs from the current one.
void CSubSystem::OnSafeBoxNotice(const uint8_t* record, size_t length) {
  if (record == nullptr || length < SafeBoxNoticeRecord::kSize) return;
  SafeBoxNoticeRecord notice;
  notice.Load(record);
  const std::string line =
      FormatSafeBoxNoticeLine(notice.Kind(), UserName(notice.UserId()), notice.Amount(), notice.Balance());
  if (!line.empty()) AddSystemLine(line);
  const int32_t base = notice.BaseSilver();
  if (base > 0 && base != CurrentBaseSilver()) AddSystemLine(FormatBaseSilverLine(base));
}

// Fills in what had to wait for the game data: portrait, user list, match name, score parts and,
// if it could not be added earlier, the safe box button.
int CSubSystem::OnGameDataReady() {
  if (matchList_) matchList_->DrawPortrait();
  if (users_) users_->RefreshUsers();
  if (matchList_) matchList_->DrawMatchName();
  if (advert_) {
    advert_->UpdateScoreTab();
    advert_->CreateScoreHistory();
  }
  AddSafeBoxButton();
  if (chat_ && CGameApp::Current()) {
    // The welcome line is added before the download starts, so it does not wait for the notice.
    AddSystemLine(WelcomeLine());
    StartNoticeDownload();
  }
  return 1;
}

void CSubSystem::StartNoticeDownload() {
  CGameApp* app = CGameApp::Current();
  // Nothing is started when there is no app or its main window is of another type.
  if (auto* wnd = app ? dynamic_cast<CGameFrameWnd*>(app->GetMainWnd()) : nullptr) wnd->StartNotifyDownload();
}

std::string CSubSystem::WelcomeLine() {
  CGameApp* app = CGameApp::Current();
  if (!app) return {};
  // -1 takes the place of the table number in a hidden table room, so the real one is not handed
  // to the text; OnUserEvent and OnTablePlaced do the same.
  return FormatWelcomeLine(app->GetAreaName(), app->GetRoomName(), app->IsHiddenTableRoom() ? -1 : app->GetTableNO());
}

void CSubSystem::OnUserEvent(int code, UserRecord* user) {
  if (!user) return;
  CGameApp* app = CGameApp::Current();
  const bool hidden = app && app->IsHiddenTableRoom();
  // Id, table and name are taken before the switch, because the leave case blanks the record they
  // come from.
  const int32_t id = user->UserId();
  const int table = hidden ? -1 : user->Table();
  const std::string name = DisplayName(id);
  switch (code) {
    case EVENT_USER_ENTER:
      AddSystemLine(FormatUserEnterLine(name, table));
      if (advert_) advert_->RebuildScoreHistory();
      return;
    case EVENT_USER_LEAVE:
      AddSystemLine(FormatUserLeaveLine(name, table));
      // The seat is empty now; the scores start again without the player.
      *user = UserRecord{};
      if (advert_) {
        // Reset before the rebuild, or the history would be drawn from the old scores.
        if (app) app->ResetScoreHistory();
        advert_->RebuildScoreHistory();
      }
      return;
    default:
      // Onlookers: a privileged user comes and goes unannounced.
      if (!IsPrivileged(id)) AddSystemLine(FormatLookerLine(name, code == EVENT_LOOKER_ENTER));
      // A permission to see the tiles ends with the onlooker's stay.
      if (code == EVENT_LOOKER_LEAVE && users_ && users_->GetList()) users_->GetList()->ForgetWatcher(user);
      return;
  }
}

void CSubSystem::OnTablePlaced(bool random) {
  CGameApp* app = CGameApp::Current();
  // Three cases: 0 without an app, -1 for a hidden table, otherwise the real number.
  const int table = !app ? 0 : app->IsHiddenTableRoom() ? -1 : app->GetTableNO();
  AddSystemLine(random ? FormatRandomTableLine(table) : FormatTableChangedLine(table));
  if (advert_) {
    if (app) app->ResetScoreHistory();
    advert_->RebuildScoreHistory();
  }
}

// Goes through the app instead of writing to chat_ directly; without an app the line is dropped.
void CSubSystem::AddSystemLine(const std::string& markup) {
  CGameApp* app = CGameApp::Current();
  if (app) app->AddSystemText(markup);
}

std::string CSubSystem::DisplayName(int32_t userId) {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetUserDisplayName(userId) : std::string();
}

// The parameters' meaning depends on the code: pointers, lengths or plain numbers carried as
// integers. Handled codes return 1 even when the bar concerned is absent; unknown ones go to the
// page.
int CSubSystem::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_CHAT_MESSAGE:
      // param1: the record, param2: its length.
      OnChatMessage(reinterpret_cast<const uint8_t*>(rec->param1), static_cast<size_t>(rec->param2));
      return 1;
    case EVENT_SYSTEM_CHAT:
      OnSystemChat(reinterpret_cast<const uint8_t*>(rec->param1), static_cast<size_t>(rec->param2));
      return 1;
    case EVENT_MEMBER_AMULET:
      OnMemberAmulet(reinterpret_cast<const uint8_t*>(rec->param1), static_cast<size_t>(rec->param2));
      return 1;
    case EVENT_SAFEBOX_NOTICE:
      OnSafeBoxNotice(reinterpret_cast<const uint8_t*>(rec->param1), static_cast<size_t>(rec->param2));
      return 1;
    case EVENT_SYSTEM_TEXT:
      if (chat_) chat_->AppendText(reinterpret_cast<const char*>(rec->param1));
      return 1;
    case EVENT_SEND_CHAT: {
      char* text = reinterpret_cast<char*>(rec->param1);
      if (text) SendChat(text);
      // This event hands its text over, so it is released here and must come from malloc. SendChat
      // has its own string by then, and free accepts null.
      std::free(text);
      return 1;
    }
    case EVENT_FACE_PICKED:
    case EVENT_FACE_INSERT:
      InsertFace(reinterpret_cast<const char*>(rec->param1), rec->code == EVENT_FACE_INSERT);
      return 1;
    case EVENT_CLEAR_CHAT_BOX:
    case kClearChat: ClearChat(); return 1;
    case kShowFaces: ShowFacePanel(); return 1;
    case kScreenshot: SaveScreenshot(); return 1;
    case kComplaint: OpenComplaintPage(); return 1;
    case kQuickDeposit: ShowQuickDeposit(); return 1;
    case kPlayerDetails: {
      CGameApp* app = CGameApp::Current();
      auto* c = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
      // param1 is the user's id itself, not a pointer.
      if (c) c->SendRequest201230(static_cast<int32_t>(rec->param1));
      return 1;
    }
    case EVENT_SUBMIT_INPUT:
      if (inputBar_) inputBar_->SubmitInput();
      return 1;
    case EVENT_TOGGLE_PHRASES:
      if (inputBar_) inputBar_->ToggleQuickPhraseList();
      return 1;
    case EVENT_QUICK_PHRASE: {
      if (rec->param1) SendChat(reinterpret_cast<const char*>(rec->param1));
      auto* list = reinterpret_cast<SceneObject*>(rec->param2);
      // The pointer is used only if it equals the input bar's own phrase list, so a sender passing
      // something else has no list hidden.
      if (list && inputBar_ && list == reinterpret_cast<SceneObject*>(inputBar_->GetPhraseList())) {
        list->Hide();
        list->Update();
      }
      return 1;
    }
    case EVENT_USER_ENTER:
    case EVENT_USER_LEAVE:
    case EVENT_LOOKER_ENTER:
    case EVENT_LOOKER_LEAVE:
      // On a leave the handler blanks this very record, so the sender must not count on its
      // contents afterwards.
      OnUserEvent(rec->code, reinterpret_cast<UserRecord*>(rec->param1));
      return 1;
    case EVENT_RANDOM_TABLE:
    case EVENT_TABLE_CHANGED:
      OnTablePlaced(rec->code == EVENT_RANDOM_TABLE);
      return 1;
    case EVENT_NOTICE_TEXT:
      if (chat_) chat_->AppendNotice(reinterpret_cast<const char*>(rec->param1));
      return 1;
    case EVENT_ADVERT_URL: {
      char* url = reinterpret_cast<char*>(rec->param1);
      if (url && advert_) advert_->Navigate(url);
      // Released whether or not there is an advert bar to navigate, as this event also hands over
      // its string.
      std::free(url);
      return 1;
    }
    case EVENT_SCORE_HISTORY:
      if (advert_) advert_->RebuildScoreHistory();
      return 1;
    case EVENT_MATCH_LIST_REFRESH:
      if (matchList_) matchList_->RefreshList();
      return 1;
    case EVENT_MATCH_BEGIN:
      if (matchList_) matchList_->StartClock();
      return 1;
    case kResumeMatchClock: ResumeMatchClock(); return 1;
    case EVENT_MATCH_OVER:
      if (matchList_) matchList_->StopClock();
      return 1;
    case EVENT_SIGNUP_COUNT:
      if (matchList_) matchList_->SetSignUpCount(static_cast<int>(rec->param1));
      return 1;
    case EVENT_REFRESH_USERS:
    case EVENT_REFRESH_LIST:
      if (users_) users_->RefreshUsers();
      return 1;
    default: return CPageObject::OnEvent(rec);
  }
}

// This and the following look-ups ask the app anew at each call. Without an app they answer 0, an
// empty name or false, so nobody counts as a member or privileged.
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

// False when there is no app, when its connection is absent or of another type, or when the
// connection itself reports failure.
bool CSubSystem::SendToServer(const std::string& text) {
  CGameApp* app = CGameApp::Current();
  auto* c = app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
  return c && c->SendChat(text);
}

uint32_t CSubSystem::Now() { return platform::TickCount(); }

// With 0 as the current amount, OnSafeBoxNotice announces each positive base silver it is given.
int32_t CSubSystem::CurrentBaseSilver() { return 0; }
