/*
 * Runs the main window: a message handle, the pump, brings hall records, server messages, timers
 * and close requests to the UI thread, where HandleMessage and OnTimer act on them. Hall records
 * come through the endpoint's callback, pass a check against the hall's identity and go to the
 * game, match, user or leave handlers. Server messages are queued by PostNetMessage and dispatched
 * to the application's notify object by OnNetMessage. CreateFrame has to come first, because the
 * posters and timers all need its pump. Closing asks RunCloseRules, and the teardown in OnDestroy
 * and Cleanup is kept to a single run by destroyed_.
 */
#include "frame/game_frame_wnd.h"

#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "engine/engine_tools.h"
#include "engine/page_object.h"
#include "frame/advert_bar.h"
#include "frame/sub_system.h"
#include "net/qmt_log.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/notice_download.h"
#include "session/vqrep_player.h"

namespace {

// A hall frame handed from the endpoint's thread to the UI thread.
constexpr uint32_t kMsgHallFrame = 0x8700;
// Server messages are waiting in the window's queue.
constexpr uint32_t kMsgNetWake = 0x8701;

// The notice host comes from the hall's room block: only a plain host name
// or address with an optional port may become the start of an address.
bool IsPlainHost(const std::string& host) {
  // The 63 characters include the port. "host1:8080" passes, while "-a", ".a" and anything with a
  // slash, a space or an "@" is refused, so the text cannot bring its own path or user part into
  // the address.
  if (host.empty() || host.size() > 63 || host[0] == '-' || host[0] == '.') return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
  return true;
}

// Holds pointers to the endpoint callback's own arguments. That works because the record is sent,
// not posted: the callback waits for the handler's result, so both objects outlive their use on
// the UI thread.
struct HallDelivery {
  const platform::HallFrame* frame;
  const platform::HallPeer* peer;
};

}  // namespace

// Handle and user id are the first parts of the identity that hall records are checked against;
// CreateFrame adds the process id.
CGameFrameWnd::CGameFrameWnd(CGameApp& app) : app_(app) {
  hall_.handle = app.GetHallWnd();
  hall_.uid = static_cast<uint32_t>(geteuid());
}

CGameFrameWnd::~CGameFrameWnd() {
  // The communication thread must not relay to a window that is going.
  app_.StopCommThread();
  // Cleanup returns at once if OnDestroy has already run it, and still lets the pump and endpoint
  // go when no window was created.
  DestroyWindow();
  Cleanup();
}

// Takes over the frame's page in both outcomes: on success the engine receives it, on failure it
// is deleted here. After a false return the caller must not use the frame's page again.
bool CGameFrameWnd::CreateFrame(const std::string& caption, GameFrameLink* frame) {
  frame_ = frame;
  pump_ = platform::AllocateHandle();
  platform::SetMessageProc(pump_, [this](uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
    return HandleMessage(message, wparam, lparam);
  });
  hall_.pid = platform::HallEndpointPid(hall_.handle);
  // The callback runs on the endpoint's thread, so it captures a copy of the handle and leaves the
  // window object alone.
  const platform::WindowHandle pump = pump_;
  if (!endpoint_.Open(
          [pump](const platform::HallFrame& f, const platform::HallPeer& p) {
            HallDelivery d{&f, &p};
            return static_cast<uint32_t>(
                platform::SendWindowMessage(pump, kMsgHallFrame, reinterpret_cast<std::intptr_t>(&d), 0));
          },
          0, [](const std::string& what) { QmtLog("%s", what.c_str()); })) {
    // A missing endpoint is not fatal: the window is still created, but no hall records will reach
    // it.
    QmtLog("main window: no hall-link endpoint");
  }
  // The frame draws its own chrome: the window has no decorations and
  // starts covering the desktop's work area unless a size was chosen.
  platform::Rect rect{0, 0, width_, height_};
  // An empty work area leaves the default of 800 by 600 in place.
  if (!sizeChosen_) {
    const platform::Rect work = platform::GetWorkArea();
    if (work.Width() > 0 && work.Height() > 0) rect = work;
  }
  // A system caption is added only when there is no page to draw a title bar.
  const uint32_t style = kWindowVisible | (frame && frame->GetPage() ? 0 : kWindowCaption);
  if (!Create(caption.c_str(), style, 0, rect, nullptr)) {
    QmtLog("main window: %s", platform::LastWindowError().c_str());
    Cleanup();
    // The engine never took the frame's page: it goes here.
    if (frame) delete frame->GetPage();
    frame_ = nullptr;
    return false;
  }
  SetMainWindow(GetWindow());
  StartTimer(TIMER_HALL_WATCH, kHallWatchMs);
  StartEngine(frame ? frame->GetPage() : nullptr, nullptr);
  return true;
}

std::intptr_t CGameFrameWnd::HandleMessage(uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  (void)lparam;
  switch (message) {
    case kMsgHallFrame: {
      // The value returned here travels back through SendWindowMessage as the answer to the hall,
      // so it has to be OnHallFrame's result.
      const auto* d = reinterpret_cast<const HallDelivery*>(wparam);
      return OnHallFrame(*d->frame, *d->peer);
    }
    case kMsgNetWake:
      DrainNetMessages();
      return 0;
    case WM_CLOSE:
      // A close request still queued after the teardown is dropped here.
      if (!destroyed_ && RunCloseRules()) DestroyWindow();
      return 0;
    case WM_GAME_INIT_DONE:
      OnGameInitDone();
      return 0;
    case WM_NOTICE_DOWNLOADED:
      OnNoticeDownloaded(static_cast<int>(wparam));
      return 0;
    case WM_URL_OPENED:
      app_.PostStatusText("", false);
      return 0;
    case WM_GAME_SYSTEM_TEXT: {
      // The message owns its text: the sender must allocate it with new char[] and give it up on
      // posting, and it is freed here.
      std::unique_ptr<char[]> text(reinterpret_cast<char*>(wparam));
      if (text) app_.AddSystemText(text.get());
      return 0;
    }
    default:
      return 0;
  }
}

platform::HallHandle CGameFrameWnd::GetHallHandle() const { return endpoint_.Handle(); }

// Posting lets the caller return before the window can go. The close rules still run and may
// refuse.
void CGameFrameWnd::PostClose() { platform::PostWindowMessage(pump_, WM_CLOSE, 0, 0); }

void CGameFrameWnd::PostConfirmedClose() {
  // Set before the post so that RunCloseRules finds it and lets the window go without asking the
  // server or telling the hall.
  closeConfirmed_ = true;
  PostClose();
}

void CGameFrameWnd::SetTitle(const std::string& title) {
  if (GetWindow()) GetWindow()->SetTitle(platform::GbkToUtf8(title));
}

std::function<void()> CGameFrameWnd::UrlOpenedPoster() {
  const platform::WindowHandle pump = pump_;
  // The returned function holds only the pump's handle, so it can be called without reaching into
  // the window object.
  return [pump] { platform::PostWindowMessage(pump, WM_URL_OPENED, 0, 0); };
}

bool CGameFrameWnd::PostNetMessage(QmtNetHeader* header, QmtMessage* message) {
  // On false nothing has been queued or freed here, so the two records have not changed hands.
  if (!netQueue_.Post({WM_QMT_NETMSG, reinterpret_cast<std::intptr_t>(header), reinterpret_cast<std::intptr_t>(message)})) {
    return false;
  }
  // The wake follows the queueing, so its handler finds the message. One wake empties the whole
  // queue; the wakes left over find nothing and do no harm.
  platform::PostWindowMessage(pump_, kMsgNetWake, 0, 0);
  return true;
}

void CGameFrameWnd::DrainNetMessages() {
  platform::ThreadMessage m;
  while (netQueue_.TryGet(m)) {
    OnNetMessage(reinterpret_cast<QmtNetHeader*>(m.wparam), reinterpret_cast<QmtMessage*>(m.lparam));
  }
}

void CGameFrameWnd::OnNetMessage(QmtNetHeader* header, QmtMessage* message) {
  // Stamped before the connection check, so messages of an older connection count too.
  lastMessageTick_ = platform::TickCount();
  GameServerLink* connection = app_.GetConnection();
  // A message can wait in the queue while its connection is replaced. Comparing the ids keeps such
  // leftovers from reaching the current game; they are just freed below.
  if (header && message && connection && header->connectionId == connection->GetId()) {
    const int32_t id = message->header.Id();
    if (id == QMT_NOTICE_CLOSED || id == QMT_NOTICE_ERROR) {
      OnServerDisconnected();
    } else if (GameNotifyLink* notify = app_.GetNotify()) {
      // Recorded before the dispatch, so the replay has the message even if its handler throws.
      if (CVqRepPlayer* recorder = app_.GetReplayRecorder()) recorder->RecordLive(id, message->data, message->dataLength);
      GameCore* core = GetCore();
      // The core stays locked for the whole dispatch. Both the normal path and the catch must
      // unlock it, or the engine would stay locked after a failed handler.
      if (core) core->Lock();
      try {
        notify->Dispatch(id, message->data, message->dataLength);
        if (core) core->Unlock();
      } catch (...) {
        if (core) core->Unlock();
        QmtLog("notification %d raised in its handler", id);
        connection->ReportDispatchError(id, message->data, message->dataLength);
      }
      notify->SetLastMessage(id, message->data, message->dataLength);
    }
  }
  // Reached on every path, including stale messages and handlers that threw, because the records
  // belong to this method.
  QmtDeleteNetRecords(header, message);
}

void CGameFrameWnd::OnServerDisconnected() {
  // Read once, before the connection is closed, and used for both the flag and the text. Only a
  // player in a running game is told to return to the room; onlookers and idle players get the
  // plain notice.
  const bool playing = app_.IsGamePlaying();
  app_.SetDisconnectedInGame(playing ? 1 : 0);
  app_.CloseConnection();
  const std::string text = !playing || app_.IsLookOn()
                               ? std::string("与服务器连接断开。")
                               : FormatText("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。", app_.GetAreaName().c_str(),
                                        app_.GetRoomName().c_str());
  app_.ShowLeaveNotice(text, 30, 49, "obf大哭");
}

// ---- Hall copy data ------------------------------------------------------------

uint32_t CGameFrameWnd::OnHallFrame(const platform::HallFrame& frame, const platform::HallPeer& peer) {
  if (destroyed_) return 0;
  if (frame.kind != platform::kHallCopyData) {
    QmtLog("main window: a posted message 0x%x from the hall link ignored", frame.message);
    return 0;
  }
  // The verdict has two levels. A record that is not accepted is counted and answered with 0; one
  // accepted but not handled is logged, still passed to OnCopyData and answered with 0; a handled
  // one is answered with 1.
  const CopyDataVerdict v = CheckHallCopyData(frame, peer, hall_, MainWindowCopyDataRules(), app_.IsMatch());
  if (!v.accepted) {
    ++refused_;
    QmtLog("main window: %s", v.refusal.c_str());
    return 0;
  }
  if (v.handled) {
    switch (frame.lparam) {
      case HALL_DATA_START:
        // The same record id starts a match or an ordinary game, depending on the application's
        // mode.
        if (app_.IsMatch()) OnHallMatchStart(v.plain); else OnHallGameStart(v.plain);
        break;
      case HALL_DATA_USER_ENTER:
        OnHallUserEnter(v.plain);
        break;
      case HALL_DATA_LEAVE_TABLE:
        OnHallPlayerLeave(v.plain);
        break;
      case HALL_DATA_SHOW_USER:
        OnHallShowUserCard(v.plain);
        break;
      default:
        break;  // deciphered and dropped
    }
  } else {
    QmtLog("main window: %s", v.refusal.c_str());
  }
  // The base class gets the record as it arrived, not the deciphered one. The pointer refers to
  // the frame's buffer and is valid only during this call.
  CopyData raw;
  raw.id = frame.lparam;
  raw.size = static_cast<uint32_t>(frame.data.size());
  raw.data = frame.data.data();
  OnCopyData(raw);
  return v.handled ? 1 : 0;
}

std::intptr_t CGameFrameWnd::OnCopyData(const CopyData& data) { return COrbilonWnd::OnCopyData(data); }

void CGameFrameWnd::OnHallGameStart(const std::vector<uint8_t>& data) {
  if (app_.OnGameData(data.data(), data.size())) {
    // Posted, not called, so the waiting hall gets its answer before the game is entered.
    platform::PostWindowMessage(pump_, WM_GAME_INIT_DONE, 0, 0);
    return;
  }
  app_.PostStatusText("游戏程序初始化失败!");
  // Leaves the failure text up for two seconds before the close request.
  app_.SleepMs(2000);
  PostClose();
}

void CGameFrameWnd::OnHallMatchStart(const std::vector<uint8_t>& data) {
  if (!app_.OnMatchGameData(data.data(), data.size())) {
    app_.PostStatusText("比赛程序初始化失败!");
    app_.SleepMs(2000);
    PostClose();
    return;
  }
  // A period of 0 (or less) would make the notice timer run without pause.
  const int32_t period = app_.GetRoom().NoticePeriod();
  if (period > 0) {
    StartTimer(TIMER_NOTICE, static_cast<uint32_t>(period) * 1000u);
  } else {
    QmtLog("match notices: a period of %d seconds is ignored", period);
  }
  platform::PostWindowMessage(pump_, WM_GAME_INIT_DONE, 0, 0);
}

void CGameFrameWnd::OnGameInitDone() {
  // Without the frame's scene object, nobody else enters the game.
  if (!frame_) {
    app_.EnterGame();
    return;
  }
  frame_->OnGameDataReady();
  // The room's web host came with the game data: only now is the advert
  // address known.
  LoadAdvertPage(frame_->GetPage());
}

void CGameFrameWnd::LoadAdvertPage(GameObject* root) {
  // A missing root, a missing "SubSystem" or an object of another type all end in null, and then
  // nothing is loaded.
  auto* side = root ? dynamic_cast<CSubSystem*>(root->FindObjectByName("SubSystem")) : nullptr;
  if (side && side->GetAdvertBar()) side->GetAdvertBar()->LoadAdvertPage();
}

void CGameFrameWnd::OnHallUserEnter(const std::vector<uint8_t>& data) {
  UserRecord record;
  record.Load(data.data());
  // The record must be stored before the frame hears of the onlooker; when there is no room for
  // it, the frame is not told.
  if (!app_.AddLooker(record)) {
    QmtLog("looker-on %d not stored: all %d records are taken", record.UserId(), kMaxLookers);
    return;
  }
  if (frame_) frame_->NotifyLookerEnter(record);
}

void CGameFrameWnd::OnHallPlayerLeave(const std::vector<uint8_t>& data) {
  HallLeaveRecord record;
  record.Load(data.data());
  if (!leaveHandling_) return;
  // Both the table and the hall window must match, so a leave meant for another table does not end
  // this game.
  if (record.Word(HallLeaveRecord::kTable) != app_.GetTableNO() ||
      static_cast<platform::HallHandle>(record.Word(HallLeaveRecord::kHallWindow)) != app_.GetHallWnd()) {
    return;
  }
  // An onlooker holds no seat, so no leave is sent to the server for one, yet the game's end is
  // announced all the same.
  if (!app_.IsLookOn()) {
    if (GameServerLink* c = app_.GetConnection()) {
      c->SendLeaveTable(record.Word(HallLeaveRecord::kUserId), record.Word(HallLeaveRecord::kChair));
    }
  }
  OnPlayerLeft(record);
}

void CGameFrameWnd::OnPlayerLeft(const HallLeaveRecord& record) {
  app_.PostStatusTextEx(FormatText("%s已经退出,游戏结束。", app_.GetPlayerDisplayName(record.Word(HallLeaveRecord::kChair)).c_str()), 3);
  // The window stays for three seconds so that the text can be read; OnTimer then posts the close.
  StartTimer(TIMER_CLOSE, kCloseDelayMs);
}

void CGameFrameWnd::OnHallShowUserCard(const std::vector<uint8_t>& data) {
  if (!frame_) return;
  UserRecord record;
  record.Load(data.data());
  frame_->ShowPlayerDetails(record);
  // A panel already showing this user keeps its place; otherwise it opens at the cursor, converted
  // from screen to client coordinates.
  if (frame_->IsStatisticsShownFor(record.UserId())) return;
  int x = 0, y = 0;
  platform::GetCursorScreenPos(x, y);
  if (GetWindow()) GetWindow()->ScreenToClient(x, y);
  frame_->ShowStatisticsAt(record.UserId(), x, y);
}

// ---- Timers --------------------------------------------------------------------

void CGameFrameWnd::StartTimer(uint32_t id, uint32_t periodMs) {
  // The id is also the index into the six periods, so 5, the report timer, is the highest that
  // fits.
  if (id >= 6 || !pump_) return;
  timers_[id] = periodMs;
  platform::SetTimer(pump_, id, periodMs, [this](platform::WindowHandle, uint32_t timer) { OnTimer(timer); });
}

void CGameFrameWnd::StopTimer(uint32_t id) {
  // A period of 0 marks a stopped timer, which makes a second stop harmless; Cleanup relies on
  // this.
  if (id >= 6 || !timers_[id]) return;
  timers_[id] = 0;
  platform::KillTimer(pump_, id);
}

bool CGameFrameWnd::IsTimerRunning(uint32_t id) const { return id < 6 && timers_[id] != 0; }
uint32_t CGameFrameWnd::GetTimerPeriod(uint32_t id) const { return id < 6 ? timers_[id] : 0; }

void CGameFrameWnd::SetReportTimer(int seconds) {
  StopTimer(TIMER_REPORT);
  // Zero or a negative number just leaves the timer stopped; 60 gives a period of 60000 ms.
  if (seconds > 0) StartTimer(TIMER_REPORT, static_cast<uint32_t>(seconds) * 1000u);
}

void CGameFrameWnd::OnTimer(uint32_t id) {
  switch (id) {
    case TIMER_HALL_WATCH:
      // Checked once a second. Offline play has no hall to watch. A vanished hall ends the program
      // without going through the close rules.
      if (!app_.IsOfflineMode() && !platform::HallWindowExists(app_.GetHallWnd())) {
        QmtLog("the hall window is gone: the program ends");
        platform::PostQuit(0);
      }
      break;
    case TIMER_NOTICE:
      StartNotifyDownload();
      break;
    case TIMER_CLOSE:
      // The platform timer repeats, so it is stopped at its first tick. The flag is read again
      // because it may have been cleared during the delay.
      StopTimer(TIMER_CLOSE);
      if (leaveHandling_) PostClose();
      break;
    case TIMER_REPORT:
      if (GameServerLink* c = app_.GetConnection()) c->ReportNetStats();
      break;
    default:
      break;
  }
}

// ---- Match notices -------------------------------------------------------------

void CGameFrameWnd::StartNotifyDownload() {
  if (destroyed_) return;
  const std::string host = app_.GetNoticeHost();
  if (!IsPlainHost(host)) {
    QmtLog("match notices: the notice host \"%s\" is not a host name", host.c_str());
    return;
  }
  if (!notices_) {
    // The job's thread names its finished job to the UI thread by id; once
    // the window's handle is gone the post fails and the list keeps the job.
    const platform::WindowHandle pump = pump_;
    notices_ = std::make_unique<CNoticeDownloads>(
        [pump](int jobId) { platform::PostWindowMessage(pump, WM_NOTICE_DOWNLOADED, jobId, 0); });
  }
  const int gameId = app_.GetGameID();
  // Game 12 asks for /notify/game/12.txt. With a room word of 7 the local file is 7_12.txt, so
  // rooms with different words keep separate files.
  const std::string path = FormatText("/notify/game/%d.txt", gameId);
  const std::string local = app_.GetTempDir() + FormatText("%d_%d.txt", app_.GetRoom().RoomWord12(), gameId);
  notices_->Start(host, path, local);
  ++noticeStarts_;
}

void CGameFrameWnd::OnNoticeDownloaded(int jobId) {
  std::string text;
  // Counts each finished job reported, including those whose text Take does not hand over and
  // which are therefore not shown.
  ++noticesFinished_;
  if (!notices_ || !notices_->Take(jobId, &text)) return;
  ShowNotifyText(text);
}

void CGameFrameWnd::ShowNotifyText(const std::string& text) {
  ++noticesShown_;
  // The pointer is lent for the duration of the call; a receiver that keeps the notice has to copy
  // it.
  if (frame_) frame_->DeliverEvent("SubSystem", EVENT_NOTICE_TEXT, reinterpret_cast<std::intptr_t>(text.c_str()));
}

// ---- Closing -------------------------------------------------------------------

bool CGameFrameWnd::RunCloseRules() {
  // The frame left the table already: asking again would send a second leave.
  if (closeConfirmed_) return true;
  GameServerLink* connection = app_.GetConnection();
  // Only a match under way holds the window open, with the quit board. One not yet started or
  // already finished goes on to the leave request below.
  if (app_.IsMatch()) {
    if (app_.IsMatchStarted() && !app_.IsMatchFinished()) {
      if (frame_) frame_->ShowQuitBoard();
      return false;
    }
  } else if (!app_.IsLookOn() && connection && connection->QueryGameRunning()) {
    const uint32_t tick = app_.GetExitRequestTick();
    // Unsigned subtraction stays right when the tick counter wraps: a request at 0xFFFFFF00 seen
    // at 0x100 gives 512 ms. A tick of 0 means that no request was made.
    const uint32_t elapsed = platform::TickCount() - tick;
    if (app_.IsGamePlaying() && tick != 0 && elapsed < kExitWaitMs) {
      // After 12500 ms the division gives 12, so the player reads that 18 seconds are left.
      app_.AddSystemText(FormatText(" <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n", 2906200,
                                static_cast<int>(30 - elapsed / 1000)));
      return false;
    }
    // Comes after the waiting check, so a forced exit is not offered while the other players still
    // have time to answer.
    if (app_.CanRequestForceExit()) {
      if (frame_) frame_->ShowForceExitDialog();
      return false;
    }
    if (app_.IsRandomTableRoom()) {
      app_.ShowMessageBox("生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)", 0, 0, 5,
                          49, "obf打牌");
      return false;
    }
    // The window stays open here; the OK button only sends the leave event, and closing takes a
    // later request.
    app_.ShowMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", EVENT_LEAVE_GAME, 0, 5, 53,
                        "obf疑问");
    return false;
  }
  std::string text;
  // A true result means the server side objects: its text is shown and the window stays.
  if (connection && connection->RequestLeave(&text, app_.GetUserID(), app_.GetChairNO())) {
    app_.ShowMessageBox(text, 0, 0, 5, 0, "");
    return false;
  }
  // The exit is reported to the hall first, then the communication thread is stopped.
  app_.NotifyHallExit(this);
  app_.StopCommThread();
  return true;
}

bool CGameFrameWnd::OnClose() { return !destroyed_ && RunCloseRules(); }

void CGameFrameWnd::Cleanup() {
  if (destroyed_) return;
  destroyed_ = true;
  // Timers are killed while the pump still exists, since KillTimer needs its handle.
  for (uint32_t id : {TIMER_HALL_WATCH, TIMER_NOTICE, TIMER_CLOSE, TIMER_REPORT}) StopTimer(id);
  // Senders waiting on the UI thread are released before their thread is joined.
  if (pump_) platform::RemoveHandle(pump_);
  // Stops the transfers and joins their threads.
  notices_.reset();
  endpoint_.Close();
  netQueue_.Close();
  platform::ThreadMessage m;
  // Messages still queued will not reach OnNetMessage, so their records are freed here.
  while (netQueue_.TryGet(m)) {
    QmtDeleteNetRecords(reinterpret_cast<QmtNetHeader*>(m.wparam), reinterpret_cast<QmtMessage*>(m.lparam));
  }
}

void CGameFrameWnd::OnDestroy() {
  // Must be read before Cleanup sets the flag. It limits the saving of the replay and the quit
  // message to the first teardown, and a failed CreateFrame, which has already cleaned up, posts
  // no quit from here.
  const bool first = !destroyed_;
  // A bout that had not ended when the window closed is kept all the same.
  if (CVqRepPlayer* recorder = app_.GetReplayRecorder(); first && recorder && recorder->IsRecording()) {
    QmtLog("replay: saved %s", recorder->Save(true).c_str());
  }
  Cleanup();
  COrbilonWnd::OnDestroy();
  if (first) platform::PostQuit(0);
}
