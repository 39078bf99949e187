/*
 * Runs a worker thread that drains one message queue, passes network messages to the current
 * response sink and keeps the wait dialog's text and timing. The UI thread, the worker and the
 * hall endpoint's callback share one State object, held by shared pointer so that it can outlive
 * CGameCommThread. Start opens the endpoint and the dialog window before the worker runs;
 * WM_COMM_QUIT or a closed queue ends the loop, after which the leftovers are freed and ended is
 * signalled. WaitForEnd joins on that signal.
 */
#include "frame/game_comm_thread.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "net/qmt_log.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "session/hall_link.h"

struct CGameCommThread::State {
  CGameApp* app = nullptr;
  platform::ThreadQueue queue;
  QmtQueueSink sink{&queue};
  platform::Event ended{true, false};
  std::atomic<bool> running{false};
  std::thread thread;
  platform::HallEndpoint dialogEndpoint;
  CCommWaitDlg dialog;
  QmtMessageSink* response = nullptr;
  HallIdentity hall;
  std::string skinIniPath;

  // The hall's sign reply, on the dialog endpoint's thread.
  uint32_t OnHallFrame(const platform::HallFrame& frame, const platform::HallPeer& peer) {
    if (frame.kind != platform::kHallCopyData) return 0;
    const CopyDataVerdict v = CheckHallCopyData(frame, peer, hall, WaitDialogCopyDataRules(), false);
    if (!v.accepted || !v.handled) {
      QmtLog("wait dialog: %s", v.refusal.c_str());
      return 0;
    }
    HallSignReply reply;
    reply.Load(v.plain.data());
    const uint32_t token = static_cast<uint32_t>(reply.Word(HallSignReply::kToken));
    if (!app->AnswerSignRequest(token, reply.Word(HallSignReply::kUserId),
                                reply.Text(HallSignReply::kSign, HallSignReply::kSignSize))) {
      QmtLog("wait dialog: a sign reply for no waiting request ignored");
      return 0;
    }
    return 1;
  }

  // Releases what a message owns, by its id: two records for a network message, a char array for a
  // wait text. A new message id that carries memory needs a branch here too, or the drain at the
  // end of Run leaks it.
  void Free(const platform::ThreadMessage& m) {
    if (m.id == WM_QMT_NETMSG) {
      QmtDeleteNetRecords(reinterpret_cast<QmtNetHeader*>(m.wparam), reinterpret_cast<QmtMessage*>(m.lparam));
    } else if (m.id == WM_COMM_WAIT_TEXT) {
      delete[] reinterpret_cast<char*>(m.wparam);
    }
  }

  void Run() {
    dialog.OnInitDialog(skinIniPath);
    dialog.Hide();
    uint64_t shown = dialog.Version();
    // The UI thread draws the dialog: wake it when there is something new.
    const auto changed = [&] {
      if (dialog.Version() == shown) return;
      shown = dialog.Version();
      platform::WakePump();
    };
    for (;;) {
      changed();
      const uint32_t due = dialog.NextDue(platform::TickCount());
      platform::ThreadMessage m;
      // Sleeps until just past the dialog's next due time, or one second when nothing is due. Due
      // in 40 ms waits 41, so OnTimer runs after the moment has passed and not a shade before it.
      const bool got = queue.Wait(m, due == 0xFFFFFFFFu ? 1000 : due + 1);
      dialog.OnTimer(platform::TickCount());
      if (!got) {
        if (queue.IsClosed()) break;
        continue;
      }
      if (m.id == WM_COMM_QUIT) break;
      switch (m.id) {
        case WM_COMM_SET_WND:
          response = reinterpret_cast<QmtMessageSink*>(m.wparam);
          break;
        case WM_QMT_NETMSG: {
          auto* header = reinterpret_cast<QmtNetHeader*>(m.wparam);
          auto* message = reinterpret_cast<QmtMessage*>(m.lparam);
          // Ownership moves to the sink when it accepts; with no sink, or a refusal, both records
          // are freed here.
          if (!response || !response->PostNetMessage(header, message)) QmtDeleteNetRecords(header, message);
          break;
        }
        case WM_COMM_WAIT_TEXT:
          if (m.wparam) {
            // The text is copied before its buffer is freed. A null pointer is the request to hide
            // the dialog.
            const std::string text(reinterpret_cast<const char*>(m.wparam));
            delete[] reinterpret_cast<char*>(m.wparam);
            QmtLog("wait text: %s", text.c_str());
            dialog.ShowText(text, static_cast<int>(m.lparam), platform::TickCount());
          } else {
            dialog.Hide();
          }
          break;
        default:
          break;
      }
    }
    // Close comes before the drain, and ended comes last, since a waiter takes it as the sign that
    // the rest is done.
    queue.Close();
    platform::ThreadMessage rest;
    while (queue.TryGet(rest)) Free(rest);
    dialogEndpoint.Close();
    running = false;
    ended.Set();
  }
};

CGameCommThread::CGameCommThread(CGameApp& app) : state_(std::make_shared<State>()) {
  state_->app = &app;
  state_->skinIniPath = app.GetSkinIniPath();
  state_->hall.handle = app.GetHallWnd();
  state_->hall.uid = static_cast<uint32_t>(geteuid());
}

CGameCommThread::~CGameCommThread() {
  // The hook's lambda holds a raw pointer to the window, so it is removed before view_ is
  // destroyed.
  if (pumpHook_) platform::RemovePumpHook(pumpHook_);
  view_.reset();
  if (!state_->thread.joinable()) return;
  if (state_->ended.Wait(0)) {
    state_->thread.join();
    return;
  }
  // It did not end when asked: nothing can stop a thread from outside here,
  // so it keeps its state and ends on its own.
  state_->queue.Close();
  std::shared_ptr<State> keep = state_;
  state_->thread.detach();
  // This helper thread holds a shared reference until the worker signals ended, so the raw pointer
  // the worker runs on stays valid.
  std::thread([keep] { keep->ended.Wait(); }).detach();
}

bool CGameCommThread::Start() {
  State* s = state_.get();
  s->hall.pid = platform::HallEndpointPid(s->hall.handle);
  if (!s->dialogEndpoint.Open([s](const platform::HallFrame& f, const platform::HallPeer& p) { return s->OnHallFrame(f, p); },
                              0, [](const std::string& what) { QmtLog("%s", what.c_str()); })) {
    QmtLog("wait dialog: no hall-link endpoint");
  }
  // The UI thread starts the thread and draws its dialog from its pump.
  platform::BindPumpThread();
  view_ = std::make_unique<CWaitDlgWindow>(s->dialog);
  CWaitDlgWindow* view = view_.get();
  pumpHook_ = platform::AddPumpHook([view] { view->Sync(); });
  s->running = true;
  s->thread = std::thread([s] { s->Run(); });
  return true;
}

bool CGameCommThread::PostThreadMessage(uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  return state_->queue.Post({message, wparam, lparam});
}

bool CGameCommThread::WaitForEnd(uint32_t timeoutMs) {
  if (!state_->thread.joinable()) return true;
  if (!state_->ended.Wait(timeoutMs)) return false;
  state_->thread.join();
  return true;
}

platform::HallHandle CGameCommThread::GetWaitDialogHandle() const { return state_->dialogEndpoint.Handle(); }
QmtMessageSink* CGameCommThread::GetNetSink() { return &state_->sink; }
const CCommWaitDlg& CGameCommThread::WaitDialog() const { return state_->dialog; }
bool CGameCommThread::IsRunning() const { return state_->running; }
