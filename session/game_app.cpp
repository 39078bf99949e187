/*
 * Runs the game program between the hall that starts it and the game server it plays on. The
 * command line supplies user, table and hall window; InitInstance then starts the communication
 * thread, connects and checks the version, and the Enter methods bring the player into the game.
 * Wait texts travel to the communication thread as heap copies, while hall notices go out as
 * window messages. Sign requests wait on blocks guarded by signMutex_ until AnswerSignRequest
 * fills them. Offline mode skips the command line, the connection and the ready and exit notices.
 */
#include "session/game_app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "net/qmt_log.h"
#include "net/qmt_socket.h"
#include "net/qmt_util.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "platform/shell.h"
#include "session/append_url_query.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/hall_link.h"
#include "session/platform_settings.h"

namespace {

// The constructor points this at the newest object; the destructor clears it only if it still
// names the one being destroyed.
CGameApp* g_app = nullptr;

constexpr int kMaxFields = 30;
// Fields 0 to 8 are required; members read from field 9 on keep their earlier values when the line
// is shorter.
constexpr int kMinFields = 9;
constexpr size_t kHostMax = 31;
constexpr size_t kGameNameMax = 127;

// Decimal atoi semantics (blanks, a sign, digits; anything else ends the
// number; an empty field is 0), wrapping instead of overflowing.
int32_t FieldInt(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  // Unsigned arithmetic makes overflow wrap. "4294967295" comes out as -1, so a hall handle that
  // MakeRelaunchLine printed with %u returns with the same bits after the cast.
  uint32_t v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<uint32_t>(*s++ - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// The limit counts bytes, not characters.
std::string Clip(const char* s, size_t max) {
  std::string t(s);
  if (t.size() > max) t.resize(max);
  return t;
}

}  // namespace

// GetGameIniPath builds its name from codeName_, so it is usable only once the initialiser list
// has run. A skin path from the game's settings wins over skins/skin.ini beside the program; with
// neither, skinIniPath_ keeps its default. ReadSkinColours follows that choice.
CGameApp::CGameApp(const std::string& codeName, int defaultPort, int versionMajor, int versionMinor)
    : versionMajor_(versionMajor), versionMinor_(versionMinor), defaultPort_(defaultPort), codeName_(codeName) {
  serverPort_ = defaultPort_;
  match_ = platform::IniReadInt(GetGameIniPath(), "Test", "IsMatch", 0);
  const std::string gameIni = GetGameIniPath();
  const std::string fromIni =
      platform::FileExists(gameIni) ? platform::IniReadString(gameIni, "SKIN", "Path", "") : std::string();
  if (!fromIni.empty()) {
    skinIniPath_ = fromIni;
  } else if (platform::FileExists(GetAppDir() + "skins/skin.ini")) {
    skinIniPath_ = GetAppDir() + "skins/skin.ini";
  }
  ReadSkinColours();
  g_app = this;
}

// The communication thread is told to quit before the window goes, because NotifyHallReady handed
// it the window's net target. With reconnect_ set a successor process is started, and
// NotifyHallExit sends nothing.
CGameApp::~CGameApp() {
  StopCommThread();
  FreeSignRequests();
  if (reconnect_) Relaunch();
  mainWnd_.reset();
  if (g_app == this) g_app = nullptr;
}

CGameApp* CGameApp::Current() { return g_app; }

// ---- Start-up and shut-down --------------------------------------------------

bool CGameApp::InitInstance() {
  // The first failing step ends start-up. ConnectServer comes last because it shows its wait texts
  // through comm_ and gives the connection that thread's net sink.
  QmtLogInit("Game", 0xA001D);
  if (!ParseCommandLine()) return false;
  if (!QmtRegisterSocketWindowClass()) {
    ShowErrorBox("Windows通信端口初始化失败。");
    return false;
  }
  if (!StartCommThread()) {
    ShowErrorBox("通讯线程创建失败。");
    return false;
  }
  return ConnectServer();
}

int CGameApp::ExitInstance() {
  QmtLogTerm();
  QmtUnregisterSocketWindowClass();
  // The destructor calls this again; by then comm_ is null and the second call returns at once.
  StopCommThread();
  StopSoundResources();
  return 0;
}

bool CGameApp::CreateMainWnd() {
  if (!mainWndFactory_) return false;
  mainWnd_ = mainWndFactory_(*this);
  if (!mainWnd_) return false;
  GameFrameLink* frame = CreateGameFrame();
  // A null result keeps whatever frame_ already holds, and the failure branch below likewise
  // clears frame_ only when it was set here.
  if (frame) frame_ = frame;
  if (!mainWnd_->CreateFrame(gameName_, frame_)) {
    mainWnd_.reset();
    if (frame) frame_ = nullptr;  // a frame the window did not run is gone with it
    return false;
  }
  // Comes after CreateFrame has succeeded, since it gives out the window's net target and hall
  // handle, which a discarded window could not back.
  NotifyHallReady(mainWnd_.get());
  return true;
}

// The frame object went with the window's engine.
void CGameApp::DestroyMainWnd() {
  mainWnd_.reset();
  frame_ = nullptr;
}

// Fills the members by field position. MakeRelaunchLine writes the same order, so a field added or
// moved in one must change in the other. A line with too few fields fails after offering to start
// the hall.
bool CGameApp::ParseCommandLine() {
  if (IsOfflineMode()) return true;
  std::string line = commandLine_;
  if (!line.empty() && line.front() == '"') {
    // Only the opening quote is tested; the last character is then dropped as its partner, so a
    // quoted line must end in its quote. A lone quote leaves an empty line, which the check keeps
    // away from pop_back.
    line.erase(0, 1);
    if (!line.empty()) line.pop_back();
  }
  // The splitter gets a writable, terminated copy, which stays in scope until the last field has
  // been read.
  std::vector<char> copy(line.begin(), line.end());
  copy.push_back('\0');
  char* fields[kMaxFields] = {};
  char* rest = nullptr;
  const int n = QmtSplitString(copy.data(), fields, kMaxFields, &rest);
  if (n < kMinFields) {
    QmtLog("command line of %d field(s): the program must be started by the hall", n);
    if (AskQuestion("该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)")) RunGameHall();
    return false;
  }
  gameId_ = FieldInt(fields[0]);
  serverHost_ = Clip(fields[1], kHostMax);
  hallValue2_ = FieldInt(fields[2]);
  hallWnd_ = static_cast<platform::HallHandle>(FieldInt(fields[3]));
  hallValue4_ = FieldInt(fields[4]);
  userId_ = FieldInt(fields[5]);
  tableNo_ = FieldInt(fields[6]);
  chairNo_ = FieldInt(fields[7]);
  lookOn_ = FieldInt(fields[8]);
  // Each count test guards its pointer: FieldInt and Clip read through what they are given, and
  // entries beyond the parsed fields start out null.
  if (n > 9) relaunched_ = FieldInt(fields[9]);
  if (n > 10) gameName_ = Clip(fields[10], kGameNameMax);
  if (n > 11) serverPort_ = FieldInt(fields[11]);
  // A missing field 11 leaves the constructor's port in place; an empty or zero field reads as 0
  // and falls back here.
  if (serverPort_ == 0) serverPort_ = defaultPort_;
  if (n > 12) room_.SetWord(RoomBlock::kRoomOption, FieldInt(fields[12]));
  if (n > 13) room_.SetWord(RoomBlock::kRoomConfig, FieldInt(fields[13]));
  if (n > 14) room_.SetWord(RoomBlock::kRoomExtraFlags, FieldInt(fields[14]));
  return true;
}

// Writes fifteen fields in ParseCommandLine's order, inside the quotes it strips. Field 8 is fixed
// at 0 and field 9 at 1, whatever lookOn_ and relaunched_ hold, so the new process does not start
// as a looker-on.
std::string CGameApp::MakeRelaunchLine() const {
  return FormatText("\"%d|%s|%d|%u|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", gameId_, serverHost_.c_str(), hallValue2_,
                hallWnd_, hallValue4_, userId_, tableNo_, chairNo_, 0, 1, gameName_.c_str(), serverPort_,
                room_.RoomOption(), room_.RoomConfig(), room_.RoomExtraFlags());
}

// comm_ is set only after Start succeeds, so a non-null comm_ means a started thread; a thread
// object that failed is destroyed on return. Calling again while one exists succeeds without
// making another.
bool CGameApp::StartCommThread() {
  if (comm_) return true;
  if (!commFactory_) return false;
  std::unique_ptr<GameCommLink> thread = commFactory_(*this);
  if (!thread || !thread->Start()) return false;
  comm_ = std::move(thread);
  return true;
}

void CGameApp::StopCommThread() {
  if (!comm_) return;
  // Moving the pointer out first makes comm_ null during the wait, so status texts and sign
  // requests made meanwhile give up instead of using a thread that is quitting.
  std::unique_ptr<GameCommLink> thread = std::move(comm_);
  if (thread->PostThreadMessage(WM_COMM_QUIT, 0, 0) && !thread->WaitForEnd(1000)) {
    QmtLog("communication thread did not end within 1000 ms");
  }
  // The thread object decides how to let go of a thread that did not end.
  thread.reset();
}

// True means start-up may go on, which includes offline play. Before false is returned the hall
// has been sent the exit notice, unless offline, reconnecting or without a hall window.
bool CGameApp::ConnectServer() {
  if (IsOfflineMode()) return true;
  GameServerLink* connection = GetConnection();
  if (!connection) {
    // A build without the game-server connection plays nothing but the hall link.
    QmtLog("no game-server connection in this program");
    return true;
  }
  PostStatusText("正在连接游戏服务器......");
  // Proxy, packet key and codec are set up before Connect, which is the first call here to reach
  // the server.
  connection->LoadProxySettings(GetHallIniPath());
  connection->LoadPacketKey(GetGameIniPath());
  connection->InitCodec();
  if (comm_) connection->SetNotifyThread(comm_->GetNetSink());
  // The windows stay drawn while a slow server is awaited, from the name
  // lookup to the last request that waits for its reply; a program asked to
  // end meanwhile stops waiting for it.
  const bool pumped = platform::OnPumpThread();
  // The hook returns true to go on waiting and false to give up. It captures nothing, so it can
  // stay installed after this function returns.
  if (pumped) connection->SetWaitHook([] {
    // A request made on another thread waits plainly.
    if (!platform::OnPumpThread()) return true;
    platform::PumpWindowEvents();
    return !platform::EndRequested();
  });
  bool proxyFailed = false;
  std::string text;
  const bool connected = connection->Connect("", serverHost_, serverPort_, &proxyFailed);
  // The version is asked for only over a made connection. The required numbers are stored in
  // members because NotifyHallExit passes them on to the hall.
  const bool accepted = connected && connection->CheckVersion(&text, &requiredMajor_, &requiredMinor_);
  if (accepted) {
    PostStatusText("", false);
    return true;
  }
  // Three endings are told apart: an end request clears the text at once, a refused version shows
  // the reply text for 3000 ms, and a failed connection shows its own text for 2000 ms, naming the
  // proxy when that was what failed.
  if (pumped && platform::EndRequested()) {
    // Asked to end while it waited: no failure text to sit out.
    QmtLog("the program ends while it connects to the game server");
    PostStatusText("", false);
  } else if (connected) {
    PostStatusText(text);
    SleepMs(3000);
  } else {
    PostStatusText(proxyFailed ? FormatText("无法连接代理服务器【%s】，请检查设置是否正确。", connection->GetProxyHost().c_str())
                               : std::string("无法连接游戏服务器，请稍后再试。"));
    SleepMs(2000);
  }
  // With no window given, the notice carries 0 as its window handle.
  NotifyHallExit(nullptr);
  return false;
}

void CGameApp::CloseConnection() {
  if (GameServerLink* c = GetConnection()) c->Disconnect();
}

// The shared failure road of both Enter methods. The text stands for 2000 ms unless the program
// was asked to end, and in either case the main window is then asked to close.
void CGameApp::ShowEnterFailure(const std::string& text) {
  if (platform::OnPumpThread() && platform::EndRequested()) {
    // Asked to end while the enter waited: no failure text to sit out.
    QmtLog("the program ends while it enters the game");
    PostStatusText("", false);
  } else {
    PostStatusText(text);
    SleepMs(2000);
  }
  if (mainWnd_) mainWnd_->PostClose();
}

// Offline play and a program without a connection count as entered. After a false result the
// failure text and the close request are already done, so the caller only has to stop.
bool CGameApp::EnterNormalGame() {
  if (IsOfflineMode()) return true;
  GameServerLink* connection = GetConnection();
  if (!connection) return true;
  std::string text;
  if (!connection->EnterGame(&text)) {
    ShowEnterFailure(text);
    return false;
  }
  PostStatusText("", false);
  if (mainWnd_) mainWnd_->StartReportTimer();
  return true;
}

// Differs from EnterNormalGame in calling EnterMatch and in not starting the report timer.
bool CGameApp::EnterMatchGame() {
  if (IsOfflineMode()) return true;
  GameServerLink* connection = GetConnection();
  if (!connection) return true;
  std::string text;
  if (!connection->EnterMatch(&text)) {
    ShowEnterFailure(text);
    return false;
  }
  PostStatusText("", false);
  return true;
}

// A chairNo_ of -1 becomes 0 before the frame is told. The running and restored handlers do the
// same, and also call SetGamePlaying ahead of the frame's handler.
void CGameApp::OnEnterGameIdle() {
  if (chairNo_ == -1) chairNo_ = 0;
  if (frame_) frame_->OnEnterGame();
}

void CGameApp::OnEnterGameRunning() {
  if (chairNo_ == -1) chairNo_ = 0;
  SetGamePlaying();
  if (frame_) frame_->OnEnterRunningGame();
}

void CGameApp::OnEnterGameRestored() {
  if (chairNo_ == -1) chairNo_ = 0;
  SetGamePlaying();
  if (frame_) frame_->OnEnterGameOther();
}

void CGameApp::OnMatchReply(int32_t replyId) {
  if (frame_) frame_->ShowMatchReply(replyId);
}

void CGameApp::ShowTextAndClose(const std::string& text) {
  PostStatusText(text);
  // Holds the caller for five seconds so the text can be read before it is cleared and the window
  // closes.
  SleepMs(5000);
  PostStatusText("", false);
  if (mainWnd_) mainWnd_->PostClose();
}

// The reply needs 16 bytes because the carried amount lies at offset 8 and the limit at 12, both
// little-endian. Without the safe box only a notice appears; with it the OK button raises
// EVENT_SILVER_OFFER. Carrying 300 against a limit of 1000 shows 700 missing.
void CGameApp::OnSilverTooLow(const uint8_t* reply, size_t length) {
  if (!reply || length < 16) return;
  const int carried = platform::GetLeI32(reply + 8);
  const int limit = platform::GetLeI32(reply + 12);
  if (!IsSafeBoxEnabled()) {
    ShowLeaveNotice("对不起，您的银子不够啦！", 10, 48, "obf没钱");
    return;
  }
  // The offer depends on the frame having an InputBar object; without one nothing is shown.
  if (!frame_ || !frame_->HasObject("InputBar")) return;
  ShowMessageBox(FormatText("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", limit, carried,
                        limit - carried),
                 EVENT_SILVER_OFFER, 0, 10, 53, "obf财神");
}

// Reads the same reply layout as OnSilverTooLow with the difference turned round: carrying 5000
// against a limit of 3000 shows 2000 too many.
void CGameApp::OnSilverTooHigh(const uint8_t* reply, size_t length) {
  if (!reply || length < 16) return;
  const int carried = platform::GetLeI32(reply + 8);
  const int limit = platform::GetLeI32(reply + 12);
  if (!IsSafeBoxEnabled()) {
    ShowLeaveNotice("客官，您的银子也太多了，快去存起来吧！", 10, 48, "obf财神");
    return;
  }
  if (!frame_ || !frame_->HasObject("InputBar")) return;
  ShowMessageBox(FormatText("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？", limit, carried,
                        carried - limit),
                 EVENT_SILVER_OFFER, 0, 10, 53, "obf财神");
}

// Turning replay on also turns offline mode on; turning it off leaves offline_ unchanged.
void CGameApp::SetReplayMode(int flag) {
  replay_ = flag;
  if (flag) offline_ = 1;
}

// The members are set to match the values MakeRelaunchLine writes as constants. The whole line
// goes as a single argument, and the result tells only whether a process was started.
bool CGameApp::Relaunch() {
  relaunched_ = 1;
  lookOn_ = 0;
  return platform::SpawnProgram(platform::ExecutablePath(), {MakeRelaunchLine()}) != 0;
}

bool CGameApp::RunSelf(const std::string& arguments) {
  relaunched_ = 1;
  lookOn_ = 0;
  return platform::SpawnProgram(platform::ExecutablePath(), {arguments}) != 0;
}

bool CGameApp::RunGameHall() {
  const std::string hall = GetPlatformExePath();
  return !hall.empty() && platform::SpawnProgram(platform::ToNativePath(hall), {}) != 0;
}

void CGameApp::LeaveTable() {
  // The leave request must go out before CloseConnection ends the link that carries it.
  if (GameServerLink* c = GetConnection()) c->SendLeaveTable(userId_, chairNo_);
  CloseConnection();
}

// Logs the question and answers no, so a caller such as ParseCommandLine takes the declining
// branch.
bool CGameApp::AskQuestion(const std::string& text) {
  QmtLog("question: %s", text.c_str());
  return false;
}

void CGameApp::ShowErrorBox(const std::string& text) { QmtLog("error: %s", text.c_str()); }

void CGameApp::ShowInfoBox(const std::string& text) { QmtLog("notice: %s", text.c_str()); }

void CGameApp::SleepMs(uint32_t ms) {
  if (!platform::OnPumpThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  // The wait text is on screen meanwhile: the windows stay drawn (no input,
  // no posted messages) while the failure road waits.
  const uint32_t start = platform::TickCount();
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 4294967290
  // to 4 gives 10. Each sleep is the smaller of 10 ms and the time left, and the loop condition
  // keeps that difference above zero.
  for (uint32_t done = 0; done < ms; done = platform::TickCount() - start) {
    platform::PumpWindowEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(10, ms - done)));
  }
}

// ---- Paths -------------------------------------------------------------------

std::string CGameApp::GetAppDir() { return platform::ProgramDir(); }

std::string CGameApp::GetTempDir() {
  const std::string dir = platform::WritableDir() + "temp/";
  // Runs on every call, so a directory removed meanwhile is made again.
  platform::MakeDirs(dir);
  return dir;
}

bool IsSafeUploadHost(const std::string& host) {
  // Labels of letters, digits and inner hyphens: no scheme, user, port,
  // path, blank or control byte can ride along into the FTP connection.
  if (host.empty() || host.size() > 253) return false;
  // Counts the characters of the current label. "a-b.c" passes; "-a" fails because a hyphen needs
  // a character before it, "a..b" because the second dot finds a count of 0, and "a-.b" because
  // the dot follows a hyphen.
  size_t label = 0;
  char previous = '.';
  for (char c : host) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == '.') {
      if (label == 0 || previous == '-') return false;
      label = 0;
    } else if (alnum || (c == '-' && label > 0)) {
      // The count rises inside the test, so the 63rd character of a label passes and the 64th
      // fails.
      if (++label > 63) return false;
    } else {
      return false;
    }
    previous = c;
  }
  // Inside the loop a label's end is checked only at a dot, so the last label is checked here:
  // "a." leaves a count of 0 and "a-" a final hyphen, and both fail.
  return label > 0 && previous != '-';
}

// An empty result means no upload. A missing setting gives it silently, while a rejected one is
// logged without its value.
std::string CGameApp::GetReplayUploadHost() {
  const std::string host = platform::IniReadString(GetGameIniPath(), "REPLAY", "UploadHost", "");
  if (host.empty()) return {};
  if (IsSafeUploadHost(host)) return host;
  QmtLog("replay: the upload host in [REPLAY] is not a host name; no upload");
  return {};
}

// The game's own settings lie in the writable directory under codeName_; the hall, user, portrait
// and character paths below start from the platform directory.
std::string CGameApp::GetGameIniPath() { return platform::WritableDir() + codeName_ + ".ini"; }
std::string CGameApp::GetHallIniPath() { return GetPlatformDir() + "GameHall.ini"; }
// Depends on userId_, so with a hall start it is right only after ParseCommandLine.
std::string CGameApp::GetUserDataPath() { return FormatText("%susers/%d.dat", GetPlatformDir().c_str(), userId_); }
std::string CGameApp::GetPortraitDir() { return GetPlatformDir() + "Share/Image/portrait/"; }
std::string CGameApp::GetCharacterDir(int n) {
  return FormatText("%sShare/Image/Character/%d/", GetPlatformDir().c_str(), n);
}

// ---- Hall --------------------------------------------------------------------

platform::HallHandle CGameApp::GetSenderHandle() const { return mainWnd_ ? mainWnd_->GetHallHandle() : 0; }

// The two steps have separate conditions: the communication thread gets the window's net target
// even offline, while the hall is told only online and while its window exists. A match reports
// the user number, other games the table number.
void CGameApp::NotifyHallReady(GameMainWnd* window) {
  if (comm_ && window) comm_->PostThreadMessage(WM_COMM_SET_WND, reinterpret_cast<std::intptr_t>(window->GetNetTarget()), 0);
  if (IsOfflineMode() || !window || !platform::HallWindowExists(hallWnd_)) return;
  const platform::HallHandle self = window->GetHallHandle();
  if (IsMatch()) {
    platform::HallPost(hallWnd_, self, HALL_MSG_MATCH_READY, self, static_cast<uint32_t>(userId_));
  } else {
    platform::HallPost(hallWnd_, self, HALL_MSG_GAME_READY, self, static_cast<uint32_t>(tableNo_));
  }
}

void CGameApp::NotifyHallExit(GameMainWnd* window) {
  if (reconnect_ || IsOfflineMode()) return;
  const platform::HallHandle self = window ? window->GetHallHandle() : 0;
  HallExitNotice notice;
  notice.SetWord(HallExitNotice::kWindow, static_cast<int32_t>(self));
  notice.SetWord(HallExitNotice::kUserId, userId_);
  notice.SetWord(HallExitNotice::kTable, tableNo_);
  notice.SetWord(HallExitNotice::kChair, chairNo_);
  notice.SetWord(HallExitNotice::kRequiredMajor, requiredMajor_);
  notice.SetWord(HallExitNotice::kLookOn, lookOn_);
  notice.SetWord(HallExitNotice::kDisconnectedInGame, disconnectedInGame_);
  notice.SetWord(HallExitNotice::kGameId, gameId_);
  notice.SetWord(HallExitNotice::kRequiredMinor, requiredMinor_);
  if (!platform::HallWindowExists(hallWnd_)) return;
  // disconnectedInGame_ picks the message number and also travels inside the record.
  const uint32_t id = disconnectedInGame_ ? HALL_DATA_EXIT_IN_GAME : HALL_DATA_EXIT;
  // The send waits at most kHallSendTimeoutMs, so a hall that hangs cannot hold up the exit for
  // longer; a failure is only logged.
  if (!platform::HallSendCopyData(hallWnd_, self, self, id, notice.bytes.data(), notice.kSize, kHallSendTimeoutMs)) {
    QmtLog("exit notice to the hall not answered");
  }
}

// False means there was no hall window or the record could not be enciphered. The outcome of the
// send itself is not part of the result.
bool CGameApp::OpenUrlByHall(const std::string& url, int flag) {
  if (!platform::HallWindowExists(hallWnd_)) return false;
  const platform::HallHandle self = GetSenderHandle();
  HallUrlRecord record;
  record.SetWord(HallUrlRecord::kWindow, static_cast<int32_t>(self));
  record.SetWord(HallUrlRecord::kUserId, userId_);
  record.SetWord(HallUrlRecord::kGameId, gameId_);
  record.SetWord(HallUrlRecord::kHallValue, hallValue2_);
  record.SetWord(HallUrlRecord::kFlag, flag);
  record.SetText(HallUrlRecord::kUrl, HallUrlRecord::kUrlSize, url);
  const std::vector<uint8_t> sealed = EncipherHallData(record.bytes.data(), record.kSize);
  if (sealed.empty()) return false;
  platform::HallSendCopyData(hallWnd_, self, self, HALL_DATA_OPEN_URL, sealed.data(), sealed.size(),
                             kHallSendTimeoutMs);
  return true;
}

// Registers a block under a new token, posts the token to the hall and blocks the caller until
// AnswerSignRequest sets the event or kSignWaitMs has passed. An empty string stands for no hall,
// no thread, a failed post or no answer in time.
std::string CGameApp::RequestSign() {
  if (!platform::HallWindowExists(hallWnd_) || !comm_) return {};
  HallSignRequest* request = nullptr;
  {
    std::lock_guard<std::mutex> g(signMutex_);
    auto block = std::make_unique<HallSignRequest>();
    block->userId = userId_;
    block->token = ++nextSignToken_;
    block->waiting = true;
    // The block is owned through a unique_ptr, so its address holds while other requests lengthen
    // the list, and this pointer can be used outside the lock. The block stays listed after the
    // call, until FreeSignRequests.
    request = block.get();
    signRequests_.push_back(std::move(block));
  }
  const platform::HallHandle dialog = comm_->GetWaitDialogHandle();
  std::string answer;
  if (platform::HallPost(hallWnd_, dialog, HALL_MSG_GET_SIGN, dialog, request->token)) {
    // The window stays alive while the answer is awaited.
    const uint32_t start = platform::TickCount();
    bool answered = false;
    // Waiting in slices of 10 ms lets the pump thread redraw in between. The event is tested
    // before the clock, so an answer arriving in the last slice still counts.
    while (!(answered = request->event.Wait(10)) && platform::TickCount() - start < kSignWaitMs) {
      if (platform::OnPumpThread()) platform::PumpWindowEvents();
    }
    std::lock_guard<std::mutex> g(signMutex_);
    if (answered) answer = std::string(request->answer, strnlen(request->answer, sizeof request->answer));
  }
  // The guard in the block above is already released, so the mutex is not locked twice. Clearing
  // waiting makes AnswerSignRequest pass over this block, and a late answer for its token then
  // returns false.
  std::lock_guard<std::mutex> g(signMutex_);
  request->waiting = false;
  return answer;
}

// Matches by token among the blocks still waiting. A different userId also wakes the waiter and
// returns true, but leaves the answer buffer untouched, so the caller need not sit out the full
// time.
bool CGameApp::AnswerSignRequest(uint32_t token, int32_t userId, const std::string& sign) {
  std::lock_guard<std::mutex> g(signMutex_);
  for (auto& block : signRequests_) {
    if (block->token != token || !block->waiting) continue;
    if (block->userId == userId) {
      std::memset(block->answer, 0, sizeof block->answer);
      // At most 255 bytes are taken, so a sign of 300 bytes is cut; the buffer is zeroed first so
      // nothing of an earlier answer remains behind a shorter one.
      std::memcpy(block->answer, sign.data(), sign.size() < 255 ? sign.size() : 255);
    }
    block->event.Set();
    return true;
  }
  return false;
}

// Destroys the blocks together with their events, so no RequestSign may still be waiting when this
// runs.
void CGameApp::FreeSignRequests() {
  std::lock_guard<std::mutex> g(signMutex_);
  signRequests_.clear();
}

// Includes finished requests, because RequestSign leaves its blocks in the list.
size_t CGameApp::GetSignRequestCount() {
  std::lock_guard<std::mutex> g(signMutex_);
  return signRequests_.size();
}

// ---- Wait text ---------------------------------------------------------------

void CGameApp::PostStatusText(const std::string& text, bool show) {
  if (!comm_) return;
  if (!show) {
    // A null pointer in place of a text takes the wait text down; the text argument is ignored
    // here.
    comm_->PostThreadMessage(WM_COMM_WAIT_TEXT, 0, 0);
    return;
  }
  // The text crosses to another thread, so it goes as a heap copy with its terminator. Once posted
  // the copy belongs to the receiver; only a failed post leaves it here to be deleted.
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  if (!comm_->PostThreadMessage(WM_COMM_WAIT_TEXT, reinterpret_cast<std::intptr_t>(copy), 0)) delete[] copy;
}

// Works as PostStatusText does when showing, but sends the seconds where that sends 0.
void CGameApp::PostStatusTextEx(const std::string& text, int seconds) {
  if (!comm_) return;
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  if (!comm_->PostThreadMessage(WM_COMM_WAIT_TEXT, reinterpret_cast<std::intptr_t>(copy), seconds)) delete[] copy;
}

// ---- Web pages, chat and boxes -----------------------------------------------

std::string CGameApp::MakeSignedUrl(const std::string& url, bool sign) {
  if (!sign) return url;
  // Signing can block for as long as RequestSign waits. Without an answer the query is still added
  // with an empty sign, for example "uid=7&sign=".
  return AppendUrlQuery(url, FormatText("uid=%d&sign=%s", userId_, RequestSign().c_str()));
}

// Signing is finished on the calling thread; only opening the browser moves to the detached
// thread.
void CGameApp::OpenUrl(const std::string& url, bool sign) {
  PostStatusTextEx(FormatText("正在打开%s...", url.substr(0, 32).c_str()), 15);
  std::string address = MakeSignedUrl(url, sign);
  if (address.size() > 1023) address.resize(1023);
  // The poster is fetched here and captured by value along with the address, so the detached
  // thread touches neither this object nor mainWnd_, which may be gone before it ends.
  std::function<void()> done = mainWnd_ ? mainWnd_->UrlOpenedPoster() : std::function<void()>();
  std::thread([address, done] {
    if (!platform::OpenUrl(address)) QmtLog("no browser for the address");
    if (done) done();
  }).detach();
}

void CGameApp::AddSystemText(const std::string& markup) {
  // The event carries a bare pointer into the caller's string, so a receiver that keeps the text
  // must copy it before DeliverEvent returns.
  if (frame_) frame_->DeliverEvent("SubSystem", EVENT_SYSTEM_TEXT, reinterpret_cast<std::intptr_t>(markup.c_str()));
}

// Like the two methods below, this leaves the box to the frame and does nothing while frame_ is
// null, so a call before CreateMainWnd or after DestroyMainWnd is dropped.
void CGameApp::ShowMessageBox(const std::string& text, int32_t okEvent, int32_t cancelEvent, int seconds,
                              uint32_t flags, const std::string& face) {
  if (frame_) frame_->ShowMessageBox(text, okEvent, cancelEvent, seconds, flags, face);
}

void CGameApp::ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) {
  if (frame_) frame_->ShowLeaveNotice(text, seconds, flags, face);
}

void CGameApp::ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds,
                                  uint32_t flags, const std::string& face, const std::string& okImage,
                                  const std::string& cancelImage) {
  if (frame_) frame_->ShowLinkMessageBox(text, link, sign, seconds, flags, face, okImage, cancelImage);
}
