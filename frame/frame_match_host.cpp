/*
 * Answers the match panel's requests by forwarding them to the application, its connection or the
 * frame. Calls that need an application give null, zero, false, an empty string or no action when
 * there is none, while the frame pointer must stay valid for as long as this object is used.
 * Timers go out as frame events carrying the timer kind, and CGameFrameObject::OnMatchEvent hands
 * that kind back to the panel.
 */
#include "frame/frame_match_host.h"

#include "frame/game_frame_object.h"
#include "net/qmt_log.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"

namespace {

CGameConnection* Connection(CGameApp* app) {
  // Null when there is no application or its link is not a CGameConnection, so callers test it
  // before sending.
  return app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
}

}  // namespace

int32_t CFrameMatchHost::TimerCode(MatchTimer timer) {
  switch (timer) {
    case MatchTimer::KnockoutTimeout: return EVENT_KNOCKOUT_TIMEOUT;
    case MatchTimer::CloseFrame: return EVENT_CLOSE_FRAME;
    case MatchTimer::BeginFadeDone: return EVENT_MATCH_BEGIN_DONE;
    // The remaining kinds share one code; the receiver tells them apart by param1.
    default: return EVENT_COUNTDOWN_TICK;
  }
}

MatchStateBlock* CFrameMatchHost::MatchState() { return app_ ? &app_->MatchState() : nullptr; }
const MatchBlock* CFrameMatchHost::Match() { return app_ ? &app_->GetMatch() : nullptr; }
int32_t CFrameMatchHost::GetUserID() { return app_ ? app_->GetUserID() : 0; }
ServerPlayerRecord* CFrameMatchHost::FindServerPlayer(int32_t id) {
  // Id 0 counts as no player and is not looked up.
  return app_ && id != 0 ? app_->FindServerPlayer(id) : nullptr;
}
int32_t CFrameMatchHost::KnockoutStage() { return app_ ? app_->GetTableHeader().KnockoutStage() : 0; }
bool CFrameMatchHost::IsGamePlaying() { return app_ && app_->IsGamePlaying(); }
void CFrameMatchHost::StoreMatchResult(int32_t value, int32_t rank) {
  if (app_) app_->SetMatchResult(value, rank);
}
std::string CFrameMatchHost::MatchAwardUrl() { return app_ ? app_->GetMatchAwardUrl() : std::string(); }
void CFrameMatchHost::SortRanking() {
  if (app_) app_->SortRanking();
}
bool CFrameMatchHost::MatchSignUp() {
  CGameConnection* c = Connection(app_);
  return c && c->MatchSignUp();
}
bool CFrameMatchHost::MatchGiveUp() {
  CGameConnection* c = Connection(app_);
  return c && c->MatchGiveUp();
}
void CFrameMatchHost::SendRequest201221() {
  if (CGameConnection* c = Connection(app_)) c->SendRequest201221();
}
void CFrameMatchHost::SendRequest201161() {
  // The call takes a string to write to; the host interface returns nothing, so the text is
  // dropped here.
  std::string text;
  if (CGameConnection* c = Connection(app_)) c->SendRequest201161(&text);
}
void CFrameMatchHost::EnterMatchGame() {
  if (app_) app_->EnterMatchGame();
}
void CFrameMatchHost::OpenUrlByHall(const std::string& url, int sign) {
  if (app_) app_->OpenUrlByHall(url, sign);
}
void CFrameMatchHost::AddSystemText(const std::string& markup) {
  if (app_) app_->AddSystemText(markup);
}
void CFrameMatchHost::ShowSystemBoard(const std::string& text, uint32_t colour, int size) {
  frame_->ShowSystemBoard(text.c_str(), static_cast<int>(colour), size);
}
void CFrameMatchHost::PlaySound(const char* name) { frame_->PlaySound(name, 0, nullptr); }
void CFrameMatchHost::DeliverEvent(const char* object, int32_t code, intptr_t param) {
  frame_->DeliverEvent(object, code, param);
}
void CFrameMatchHost::CloseWindow() { frame_->PostClose(); }

uint64_t CFrameMatchHost::StartTimer(MatchTimer timer, uint32_t delayMs, int repeats) {
  EventRecord event;
  MakeEventRecord(&event, frame_->GetId(), TimerCode(timer), static_cast<std::intptr_t>(timer), 0);
  // The tick alone uses repeats; other kinds fire once after delayMs whatever count is passed.
  // Either way the handle is what CancelTimer takes.
  if (timer == MatchTimer::CountdownTick) return frame_->RepeatEvent(delayMs, repeats, &event);
  return frame_->Wait(delayMs, &event);
}

void CFrameMatchHost::CancelTimer(uint64_t handle) { frame_->CancelAction(handle); }

void CFrameMatchHost::PostQueuedShow() {
  EventRecord event;
  MakeEventRecord(&event, frame_->GetId(), EVENT_MATCH_END_SHOW, 0, 0);
  // The show comes back as EVENT_MATCH_END_SHOW, which the frame passes to OnQueuedShow, instead
  // of being called from here.
  frame_->Wait(0, &event);
}

void CFrameMatchHost::Log(const std::string& line) { QmtLog("%s", line.c_str()); }

void CFrameMatchHost::ModelChanged() { frame_->ApplyMatchModel(); }
