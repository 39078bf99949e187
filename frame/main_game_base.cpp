/*
 * Arms a timer from the start time-out in the table information, shows a leave notice when it
 * fires, and makes the replay recorder. LoadStartTimeout has to run before StartIdleKick, because
 * the time-out starts at -1 and values of 0 or less arm nothing. The timer comes back as
 * EVENT_IDLE_KICK to this object's own id, and idleKick_ is non-zero while one is pending.
 */
#include "frame/main_game_base.h"

#include "frame/game_frame_object.h"
#include "frame/vqrep_panel.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"

namespace {

constexpr const char* kIdleText = "由于您长时间没有开始游戏，系统请您离开游戏";
constexpr int kIdleNoticeSeconds = 10;
constexpr uint32_t kIdleNoticeFlags = 48;
constexpr const char* kIdleFace = "obf抱歉";
constexpr size_t kTableInfoSize = 60;  // the reply block's bytes up to the time-out's end

bool HasIdleKickBits() {
  CGameApp* app = CGameApp::Current();
  // Both bits must be set: 0xC0 passes, 0x40 alone does not.
  return app && (app->GetRoomConfig() & CMainGameBase::kIdleKickBits) == CMainGameBase::kIdleKickBits;
}

}  // namespace

CMainGameBase::~CMainGameBase() = default;

int CMainGameBase::CreateReplayRecorder() {
  CGameApp* app = CGameApp::Current();
  if (!app || !(app->IsRecordReplay() || app->IsReplayMode())) return 0;
  auto* panel = new CVqRepPanel(*app);
  AddObject(panel);
  if (!panel->IsRegistered()) {
    // An unregistered panel has no owner but this method, so it is deleted here.
    delete panel;
    return 0;
  }
  recorder_ = panel;
  panel->Create();
  panel->SetTopMost();
  panel->SetZ(kReplayDepth);
  panel->Player().SetMaxGap(CVqRepPlayer::kTableSceneMaxGap);
  panel->SetUploadHost(app->GetReplayUploadHost());
  panel->onStateRestored = [this] { OnReplayStateRestored(); };
  panel->onPlayersRestored = [this] {
    if (auto* frame = dynamic_cast<CGameFrameObject*>(GetParent())) frame->NotifyPlayersRestored();
  };
  app->SetReplayRecorder(&panel->Player());
  if (app->IsReplayMode()) panel->Show();
  else panel->Hide();
  panel->Update();
  return 1;
}

void CMainGameBase::LoadStartTimeout() {
  CGameApp* app = CGameApp::Current();
  if (!app || !HasIdleKickBits()) return;
  const auto* info = static_cast<const uint8_t*>(app->GetTableInfoBuffer());
  static_assert(kTimeoutOffset + 4 <= kTableInfoSize);
  // Reads bytes 56 to 59; without a buffer the earlier value stays.
  if (info) startTimeout_ = platform::GetLeI32(info + kTimeoutOffset);
}

void CMainGameBase::StartIdleKick() {
  // A restart drops the pending timer first, so at most one runs.
  StopIdleKick();
  if (!HasIdleKickBits() || startTimeout_ <= 0) return;
  EventRecord done;
  idleKick_ = Wait(static_cast<uint32_t>(startTimeout_) * 1000u, MakeEventRecord(&done, GetId(), EVENT_IDLE_KICK, 0, 0));
}

void CMainGameBase::StopIdleKick() {
  if (idleKick_ == 0) return;
  CancelAction(idleKick_);
  idleKick_ = 0;
}

void CMainGameBase::RequestStartCheck() {
  CGameApp* app = CGameApp::Current();
  if (!app || !(app->GetRoomConfig() & kStartCheckBit)) return;
  if (auto* connection = dynamic_cast<CGameConnection*>(app->GetConnection())) {
    std::string text;
    connection->RequestReadyEx(&text);
  }
}

int CMainGameBase::OnEvent(const EventRecord* rec) {
  if (rec->code == EVENT_IDLE_KICK) {
    // The timer has fired, so its handle is forgotten without CancelAction.
    idleKick_ = 0;
    if (CGameApp* app = CGameApp::Current()) app->ShowLeaveNotice(kIdleText, kIdleNoticeSeconds, kIdleNoticeFlags, kIdleFace);
  }
  // The table scene consumes every event.
  return 1;
}
