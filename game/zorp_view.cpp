#include "game/zorp_view.h"

#include "game/zorp_app.h"
#include "game/zorp_player_board.h"
#include "mahjong/table_panels.h"
#include "net/qmt_log.h"
#include "session/frame_events.h"
#include "session/platform_settings.h"

CZorpView::CZorpView(CZorpApp& app) : CMahjongView(app.GetTableData(), 4), app_(app) {
  app_.SetMainGameView(this);
  Panels().SetBoardMaker([] { return new CZorpPlayerBoard; });
}

CZorpView::~CZorpView() {
  if (app_.GetMainGameView() == this) app_.SetMainGameView(nullptr);
}

void CZorpView::TakeSeat() {
  SetOwnChair(app_.GetChairNO());
  Table().SetLookOn(app_.IsLookOn());
  auto* connection = dynamic_cast<CGameConnection*>(app_.GetConnection());
  if (!connection || app_.IsLookOn()) {
    SetPlayRequests(nullptr);
    return;
  }
  link_ = std::make_unique<ConnectionPlayLink>(connection);
  requests_ = std::make_unique<play::PlayRequests>(
      link_.get(), play::TableBody{app_.GetUserID(), app_.GetRoomID(), app_.GetTableNO(), app_.GetChairNO()},
      GetMachineId());
  SetPlayRequests(requests_.get());
}

int CZorpView::OnCreate() {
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
    Panels().OnEvent(rec);
    // The table has no start button yet: entering the table is the player's start.
    if (OnStartButton()) QmtLog("view: the start request went out (chair %d)", OwnChair());
    return 1;
  }
  if (rec && rec->code == EVENT_ENTER_RUNNING_GAME) {
    TakeSeat();
    Panels().OnEvent(rec);
    OnEnterRunningGame();
    return 1;
  }
  return CMahjongView::OnEvent(rec);
}

int CZorpView::WriteRoundHeader() {
  TakeSeat();
  return CMahjongView::WriteRoundHeader();
}
