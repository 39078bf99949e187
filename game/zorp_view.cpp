#include "game/zorp_view.h"

#include "frame/vqrep_panel.h"
#include "game/zorp_app.h"
#include "net/qmt_log.h"
#include "session/frame_events.h"
#include "session/platform_settings.h"

CZorpView::CZorpView(CZorpApp& app) : CMahjongView(app.GetTableData(), 4), app_(app) {
  app_.SetMainGameView(this);
}

CZorpView::~CZorpView() {
  if (app_.GetMainGameView() == this) {
    app_.SetMainGameView(nullptr);
    app_.SetVoicePlayer(nullptr);
  }
}

void CZorpView::TakeSeat() {
  SetOwnChair(app_.GetChairNO());
  Table().SetLookOn(app_.IsLookOn());
  auto* connection = dynamic_cast<CGameConnection*>(app_.GetConnection());
  // A replay is watched: nothing is sent from its table.
  if (!connection || app_.IsLookOn() || app_.IsReplayMode()) {
    SetPlayRequests(nullptr);
    return;
  }
  link_ = std::make_unique<ConnectionPlayLink>(connection);
  requests_ = std::make_unique<play::PlayRequests>(
      link_.get(), play::TableBody{app_.GetUserID(), app_.GetRoomID(), app_.GetTableNO(), app_.GetChairNO()},
      GetMachineId());
  SetPlayRequests(requests_.get());
}

void CZorpView::PlayTableSound(const std::string& file) {
  if (!file.empty()) app_.PlayVoice(file);
}

int CZorpView::OnCreate() {
  // The game's voices and effects play through this view's engine.
  app_.SetVoicePlayer([this](const std::string& name) { PlaySound(name.c_str(), 1, nullptr); });
  TakeSeat();
  return CMahjongView::OnCreate();
}

bool CZorpView::IsLookingOn() { return app_.IsLookOn(); }

bool CZorpView::SendStartRequest() {
  auto* connection = dynamic_cast<CGameConnection*>(app_.GetConnection());
  std::string text;
  if (connection && connection->SendStart(&text)) return true;
  if (!text.empty()) QmtLog("view: the start request failed: %s", text.c_str());
  return false;
}

int CZorpView::OnEvent(const EventRecord* rec) {
  if (rec && rec->code == EVENT_ENTER_GAME) {
    TakeSeat();
    // A player starts the bout with the start button; a looker-on waits.
    ShowStartButton(!app_.IsGamePlaying());
    return 1;
  }
  if (rec && rec->code == EVENT_PLAYERS_RESTORED) {
    // A replay sets the own seat to the recording player's.
    TakeSeat();
    return 1;
  }
  if (rec && rec->code == EVENT_ENTER_RUNNING_GAME) {
    TakeSeat();
    OnEnterRunningGame();
    return 1;
  }
  return CMahjongView::OnEvent(rec);
}

void CZorpView::AddSystemText(const std::string& markup) { app_.AddSystemText(markup); }

int CZorpView::WriteRoundHeader() {
  TakeSeat();
  return CMahjongView::WriteRoundHeader();
}

int CZorpView::OnGameDataReady() {
  if (app_.IsReplayMode()) OpenReplay();
  return CMahjongView::OnGameDataReady();
}

void CZorpView::OpenReplay() {
  CVqRepPanel* panel = GetRecorder();
  if (!panel) return;
  panel->MoveTo(kReplayPanelX + panel->GetWidth() / 2, kReplayPanelY + panel->GetHeight() / 2);
  panel->SetTopMost();
  panel->SetZ(kReplayPanelDepth);
  panel->Show();
  panel->Update();
  if (app_.replayFile.empty()) return;
  CVqRepPlayer& player = panel->Player();
  if (!player.OpenFile(app_.replayFile)) {
    QmtLog("replay: %s was not opened", app_.replayFile.c_str());
    return;
  }
  // Opened at a chosen record (the last one for a step past the end).
  if (app_.replayStep != 0) {
    player.SeekToIndex(app_.replayStep < 0 ? player.RecordCount() : app_.replayStep);
    player.UpdateButtons();
  }
  player.DrawProgressText();
  QmtLog("replay: %s open at record %d of %d", app_.replayFile.c_str(), player.RecordIndex(), player.RecordCount());
}
