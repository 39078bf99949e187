#include "game/zorp_view.h"

#include "frame/vqrep_panel.h"
#include "engine/engine_log.h"
#include "engine/input_module_events.h"
#include "engine/music_module.h"
#include "engine/sprite_object.h"
#include "frame/game_frame_object.h"
#include "frame/volume_slider.h"
#include "game/game_result_board.h"
#include "game/game_set_board.h"
#include "game/zorp_app.h"
#include "game/round_header.h"
#include "game/zorp_card.h"
#include "game/zorp_cursor.h"
#include "game/zorp_player_board.h"
#include "mahjong/table_panels.h"
#include "mahjong/tool_panel.h"
#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "rules/tile.h"
#include "session/frame_events.h"
#include "session/game_records.h"
#include "session/platform_settings.h"
#include "ui/button_object.h"

namespace {

constexpr const char* kSelfDrawnVoice = "zimo";
constexpr const char* kWinOnThrowVoice = "hu1";
constexpr const char* kMusic = "SndBKMusic";
constexpr int kMusicLoops = 10000;
constexpr const char* kAutoPlayOnText = " <m=vq系统通知> #r游戏托管已启动,单击鼠标解除!\r\n";
constexpr const char* kAutoPlayOffText = " <z=vq系统通知> #b游戏托管已解除!\r\n";

// What a running bout's table record tells a returning player beyond the
// tiles: every chair's score history and totals and its status word.
constexpr int kRestoreChairs = 4;
constexpr size_t kRecordScoreHistory = 5016;  // [8 chairs][30 bouts]
constexpr size_t kRecordScoreTotals = 5976;   // [8]
constexpr size_t kRecordChairStatus = 6024;   // [8]
constexpr int32_t kChairTimeUp = 0x8, kChairGone = 0x20;
static_assert(kRecordChairStatus + 4 * 8 <= kTableRecordBytes);

}  // namespace

CZorpView::CZorpView(CZorpApp& app) : CMahjongView(app.GetTableData(), 4), app_(app) {
  app_.SetMainGameView(this);
  Panels().SetBoardMaker([] { return new CZorpPlayerBoard; });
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

CMahjongCard* CZorpView::NewTileSprite() { return new CZorpCard; }

void CZorpView::PlayTableSound(const std::string& file) {
  if (!file.empty()) app_.PlayEffect(file);
}

void CZorpView::PlayTableVoice(const std::string& file) {
  if (!file.empty()) app_.PlayVoice(file);
}

int CZorpView::OnCreate() {
  // The game's voices and effects play through this view's engine.
  app_.SetVoicePlayer([this](const std::string& name) { PlayEffectSound(name.c_str()); });
  SetVolumes(static_cast<float>(app_.BKVolume) * 0.01f, static_cast<float>(app_.SoundVolume) * 0.01f);
  TakeSeat();
  weights_ = LoadAIWeights(app_.GetGameIniPath());
  const int rc = CMahjongView::OnCreate();
  CreateChildPanel();
  CreateExtraPanels();
  PlayBackgroundMusic();
  return rc;
}

void CZorpView::CreateExtraPanels() {
  settingsBoard_ = new CGameSetBoard(&app_);
  AddObject(settingsBoard_);
  if (!settingsBoard_->IsRegistered()) {
    delete settingsBoard_;
    settingsBoard_ = nullptr;
  }
  resultBoard_ = new CGameResultBoard;
  AddObject(resultBoard_);
  if (!resultBoard_->IsRegistered()) {
    delete resultBoard_;
    resultBoard_ = nullptr;
  }
  PlaceExtraPanels();
}

void CZorpView::CreateChildPanel() {
  auto* cursor = new CZorpCursor;
  AddObject(cursor);
  if (!cursor->IsRegistered()) {
    delete cursor;
    return;
  }
  cursor_ = cursor;
  SetInputListener(cursor->GetId());
  cursor->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kTableClickEvent, 0, 0);
  cursor->Subscribe(EVENT_RBUTTON_DOWN, GetId(), kTableClickEvent, 0, 0);
  cursor->AddFromResource(CZorpCursor::kArrowResource, CursorObject::kArrowId);
  cursor->AddFromResource(CZorpCursor::kHandResource, CursorObject::kHandId);
  cursor->Use(CursorObject::kArrowId);
}

void CZorpView::OwnTileCursor(bool overTile) {
  if (cursor_) cursor_->Use(overTile ? CursorObject::kHandId : CursorObject::kArrowId);
}

void CZorpView::PlaceExtraPanels() {
  PageRect r{};
  GetRect(&r);
  if (r.right <= r.left || r.bottom <= r.top) r = PageRect{0, 0, 1024, 768};
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  if (resultBoard_) {
    resultBoard_->MoveTo(cx, cy);
    resultBoard_->Update();
  }
  if (settingsBoard_) {
    settingsBoard_->MoveTo(cx, cy);
    settingsBoard_->Update();
  }
}

int CZorpView::OnLayout() {
  PlaceExtraPanels();
  return CMahjongView::OnLayout();
}

bool CZorpView::IsLookingOn() { return app_.IsLookOn(); }

bool CZorpView::IsMatch() { return app_.IsMatch(); }

bool CZorpView::SendStartRequest() {
  auto* connection = dynamic_cast<CGameConnection*>(app_.GetConnection());
  std::string text;
  if (connection && connection->SendStart(&text)) return true;
  if (!text.empty()) QmtLog("view: the start request failed: %s", text.c_str());
  // Outside the offline table a lost start leaves the table unusable: the
  // player reads why, and the window closes.
  if (connection && !app_.IsOfflineMode()) {
    app_.ShowInfoBox(text);
    if (GameMainWnd* wnd = app_.GetMainWnd()) wnd->PostClose();
  }
  return false;
}

int CZorpView::OnEvent(const EventRecord* rec) {
  if (!rec) return CMahjongView::OnEvent(rec);
  switch (rec->code) {
    case EVENT_ENTER_GAME:
      TakeSeat();
      Panels().OnEvent(rec);
      // In a room whose bouts the server starts, a player waits for the
      // table to fill (a relaunched client is started by the button again).
      if ((app_.GetRoomConfig() & kRoomConfigBit1) != 0 && !app_.IsRelaunched()) {
        if (!app_.IsLookOn() && !app_.IsGamePlaying()) ShowWaitSolo();
        return 1;
      }
      // A player starts the bout with the start button; a looker-on waits.
      ShowStartButton(!app_.IsGamePlaying());
      app_.RefreshAdvertBar();
      return 1;
    case EVENT_ENTER_RUNNING_GAME:
      TakeSeat();
      Panels().OnEvent(rec);
      OnEnterRunningGame();
      return 1;
    case EVENT_PLAYERS_RESTORED:
      // A replay sets the own seat to the recording player's.
      TakeSeat();
      return 1;
    case EVENT_RESULT_CLOSED:
      OnResultClosed();
      return 1;
    case EVENT_OPEN_SETTINGS:
      ToggleSettingsBoard();
      return 1;
    case EVENT_SETTINGS_APPLIED:
      PlayBackgroundMusic();
      return 1;
    default:
      return CMahjongView::OnEvent(rec);
  }
}

int CZorpView::WriteRoundHeader() {
  TakeSeat();
  if (!app_.IsReplayMode() && Data()) {
    RoundHeaderFacts f;
    f.match = app_.IsMatch();
    f.knockoutRound = app_.GetTableHeader().KnockoutStage();
    f.silverRoom = app_.IsSilverRoom();
    f.hand = Data()->GetRoundNo();
    f.baseSilver = Data()->GetBaseSilver();
    f.baseScore = Data()->GetBaseScore();
    AddSystemText(ZorpRoundHeaderLine(f));
  }
  if (resultBoard_ && resultBoard_->IsShown()) {
    resultBoard_->Hide();
    resultBoard_->Update();
  }
  return CMahjongView::WriteRoundHeader();
}

void CZorpView::AddSystemText(const std::string& markup) { app_.AddSystemText(markup); }

void CZorpView::ShowGameResult(const uint8_t* record, size_t length) {
  if (!resultBoard_) return;
  resultBoard_->SetResult(record, length);
  // The board's rows in the run log, so a hand can be checked against the
  // fan calculator after the table is gone.
  const ResultBoardModel& m = resultBoard_->Model();
  std::string fans;
  for (const ResultFanRow& f : m.Fans()) fans += " " + f.name + "=" + std::to_string(f.count);
  WriteRunLog("result board: chair %d winner %d thrower %d total %d fans%s", m.ShownChair(), m.Winner(), m.Thrower(),
              static_cast<int>(m.FanTotal()), fans.c_str());
  resultBoard_->Show();
  resultBoard_->Update();
  // The winner says how the hand was won: "zimo" when nobody threw the tile.
  if (m.Winner() >= 0) ChairVoice(m.Winner(), m.Thrower() == -1 ? kSelfDrawnVoice : kWinOnThrowVoice);
}

void CZorpView::OnResultClosed() {
  if (resultBoard_) {
    resultBoard_->Hide();
    resultBoard_->Update();
  }
  // Between bouts the table clears for the next hand and the start button
  // stays; a match's table waits as it is for the match's next bout.
  if (Data() && Data()->IsBoutRunning()) return;
  if (!IsMatch()) ResetTable();
  // The reset hid every board's animation: who is ready for the next hand
  // shows so again.
  Panels().ShowReadyMarks();
}

void CZorpView::RestoreGameView() {
  CMahjongView::RestoreGameView();
  const uint8_t* record = app_.gameData.tableRecord.data();
  // The chairs the server counts as gone (inactive, or out of time) show so.
  for (int chair = 0; chair < kRestoreChairs; ++chair) {
    if (chair == OwnChair() && !IsLookingOn()) continue;
    const int32_t status = platform::GetLeI32(record + kRecordChairStatus + 4 * static_cast<size_t>(chair));
    if ((status & (kChairGone | kChairTimeUp)) == 0) continue;
    if (CPlayerBoard* b = Panels().BoardOfChair(chair)) b->ShowOffline(1);
  }
  // The score history of the bouts played before the player came back.
  app_.SetScoreHistory(record + kRecordScoreHistory, record + kRecordScoreTotals,
                       Data() ? Data()->GetRoundNo() - 1 : 0);
  app_.RefreshAdvertBar();
}

void CZorpView::PlayBackgroundMusic() {
  MusicModule* music = GetMusicModule();
  if (!music) return;
  const bool silent = app_.KeepSilence != 0;
  music->SetMute(silent);
  if (!app_.BKMusic) {
    music->FreeSound(kMusic);
    SetMusicChannel(0);
    return;
  }
  if (music->IsActive(MusicChannel())) return;
  // The music starts even while the table keeps silent, and stays muted then.
  music->SetMute(false);
  SetMusicChannel(music->PlaySound(kMusic, kMusicLoops, nullptr));
  // The volume panel's switch may have silenced the music before.
  music->SetChannelAttribute(MusicChannel(), kChannelVolume, MusicOn() ? MusicVolume() : 0.0f);
  music->SetMute(silent);
}

CButtonObject* CZorpView::AutoPlayButton() const {
  return const_cast<CZorpView*>(this)->Tools().Button(CToolPanel::kAutoPlayEvent);
}

void CZorpView::ToggleVolumePanel() {
  CMahjongView::ToggleVolumePanel();
  if (!Tools().IsVolumePanelShown()) return;
  // The sliders open on the volumes the settings keep.
  if (CVolumeSlider* s = Tools().MusicSlider()) s->SetValue(std::clamp(app_.BKVolume, 0, 100));
  if (CVolumeSlider* s = Tools().SoundSlider()) s->SetValue(std::clamp(app_.SoundVolume, 0, 100));
}

void CZorpView::ApplyMusicVolume() {
  CMahjongView::ApplyMusicVolume();
  if (const CVolumeSlider* s = Tools().MusicSlider()) app_.BKVolume = s->GetValue();
}

void CZorpView::ApplySoundVolume() {
  CMahjongView::ApplySoundVolume();
  if (const CVolumeSlider* s = Tools().SoundSlider()) app_.SoundVolume = s->GetValue();
}

void CZorpView::ToggleSettingsBoard() {
  if (!settingsBoard_) return;
  if (settingsBoard_->IsShown()) {
    settingsBoard_->Hide();
  } else {
    settingsBoard_->SetZ(CGameSetBoard::kDepth);
    settingsBoard_->Show();
  }
  settingsBoard_->Update();
}

void CZorpView::AutoPlayShown(int chair, bool on) {
  CMahjongView::AutoPlayShown(chair, on);
  if (chair != OwnChair() || IsLookingOn()) return;
  if (auto* frame = dynamic_cast<CGameFrameObject*>(FindObjectByName("GameFrame"))) frame->ShowAutoPlay(on);
  if (CButtonObject* b = AutoPlayButton()) {
    b->SetCheck(on ? 1 : 0);
    b->Update();
  }
  AddSystemText(on ? kAutoPlayOnText : kAutoPlayOffText);
  QmtLog("view: auto-play %s", on ? "on" : "off");
}

int CZorpView::ChooseAutoDiscard() {
  AutoIds ids;
  ids.fill(-1);
  std::array<bool, kAutoSlots> held{};
  for (int slot = 0; slot < kAutoHandSlots; ++slot) {
    const CTileTable::Card* c = Table().HandCard(3, slot);
    if (!c || !c->Shown || !c->InHand || c->CardTileId < 0 || c->CardTileId >= kNoTile) continue;
    held[static_cast<size_t>(slot)] = true;
    if (!c->JokerMark) ids[static_cast<size_t>(slot)] = c->CardTileId;
  }
  // What the player can see: every discard face up, every meld and opened
  // tile, and the own hand.
  AutoRemaining remaining;
  remaining.fill(4);
  AutoMeldSuits meldSuits{};
  const auto seen = [&](int id) {
    const int v = GetTileValue(id, kTableOptions);
    if (v > 0 && v < kAutoValues) --remaining[static_cast<size_t>(v)];
  };
  for (int chair = 0; chair < ChairCount(); ++chair) {
    const int p = ChairToPosition(chair);
    if (p < 0) continue;
    for (int i = 0; i < kDiscardSlots; ++i) {
      const CTileTable::Card* c = Table().DiscardCard(p, i);
      if (c && c->Shown && c->FaceUp) seen(c->CardTileId);
    }
    for (int slot = 0; slot < kHandSlotsUsed; ++slot) {
      const CTileTable::Card* c = Table().HandCard(p, slot);
      if (!c || !c->Shown || c->InHand) continue;
      seen(c->CardTileId);
      if (p == 3) {
        const int v = GetTileValue(c->CardTileId, kTableOptions);
        if (v > 0) ++meldSuits[static_cast<size_t>(std::min(v / 10, kAutoSuits - 1))];
      }
    }
  }
  for (int slot = 0; slot < kHandSlotsUsed; ++slot) {
    const CTileTable::Card* c = Table().HandCard(3, slot);
    if (c && c->Shown && c->InHand) seen(c->CardTileId);
  }
  for (int& r : remaining) r = std::max(r, 0);
  return ::ChooseAutoDiscard(weights_, ids, held, remaining, meldSuits, kTableOptions);
}

int32_t CZorpView::ChooseAutoThrow() {
  // Flowers go out for replacements before anything is thrown.
  for (int slot = 0; slot < kHandSlotsUsed; ++slot) {
    const CTileTable::Card* c = Table().HandCard(3, slot);
    if (c && c->Shown && c->InHand && IsFlowerTile(c->CardTileId, -1, -1, kTableOptions)) return c->CardTileId;
  }
  const int slot = ChooseAutoDiscard();
  const CTileTable::Card* c = slot >= 0 ? Table().HandCard(3, slot) : nullptr;
  return c ? c->CardTileId : -1;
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
