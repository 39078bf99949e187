#include "mahjong/mahjong_view.h"

#include <algorithm>

#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/game_frame_object.h"
#include "frame/vqrep_panel.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_data.h"

namespace {

// Without a connection (looking on, a headless scene) the senders go nowhere
// and say so: the table never acts on a request that did not leave.
class NoPlayLink : public play::PlayLink {
 public:
  bool Send(int32_t, const std::vector<uint8_t>&, int, int32_t*, std::vector<uint8_t>*) override { return false; }
};

NoPlayLink g_noLink;

}  // namespace

CMahjongView::CMahjongView(CMahjongData* data, int chairCount)
    : data_(data), chairCount_(std::clamp(chairCount, 2, 4)), table_(data, kWallTiles, chairCount_) {
  SetPlayRequests(nullptr);
}

CMahjongView::~CMahjongView() = default;

void CMahjongView::SetOwnChair(int chair) {
  table_.SetOwnChair(chair);
  if (flow_) SetPlayRequests(ownRequests_);
}

void CMahjongView::SetPlayRequests(play::PlayRequests* requests) {
  ownRequests_ = requests;
  if (!requests) {
    fallback_ = std::make_unique<play::PlayRequests>(&g_noLink, play::TableBody{}, std::string());
    requests = fallback_.get();
  }
  ClaimRules rules;
  rules.ownChair = table_.OwnChair();
  rules.chairCount = chairCount_;
  flow_ = std::make_unique<ClaimFlow>(requests, this, rules);
  notes_ = std::make_unique<PlayNotifications>(flow_.get(), this, requests);
}

int CMahjongView::OnCreate() {
  CMainGameBase::OnCreate();
  CreateTileSprites();
  CreateReplayRecorder();
  if (CVqRepPanel* recorder = GetRecorder()) {
    recorder->roundSource = [this] {
      if (!data_) return VqRepRound{};
      return VqRepRound{data_->GetRoundNo(), data_->GetBankerChair(), data_->GetBaseScore(), data_->GetBaseSilver()};
    };
  }
  if (!data_ || !data_->IsBoutRunning()) ClearTableSprites();
  return 0;
}

void CMahjongView::CreateTileSprites() {
  if (!sprites_.empty()) return;
  for (int i = 0; i < kTilePoolSize; ++i) {
    auto* card = new CMahjongCard;
    if (AddObject(card) != 1) {
      delete card;
      continue;
    }
    card->SetGeometrySource([this] { return Geometry(); });
    card->Reset();
    if (card->Body()) card->Body()->Subscribe(EVENT_CLICK, GetId(), kTileClickEvent, i, 0);
    sprites_.push_back(card);
  }
}

int CMahjongView::OnEvent(const EventRecord* rec) {
  if (rec && rec->code == kTileClickEvent) {
    const CMahjongCard* card = TileSprite(static_cast<int>(rec->param1));
    if (card && card->Shown && card->InHand && card->Position == 3) OnOwnTileClick(card->CardTileId);
    return 1;
  }
  return CMainGameBase::OnEvent(rec);
}

int CMahjongView::OnLayout() {
  SyncSprites();
  return 0;
}

TableGeometry CMahjongView::Geometry() {
  if (hasFixed_) return fixed_;
  const PageRect area = GetTableAreaRect();
  const int w = GetViewWidth() > 0 ? GetViewWidth() : 1024, h = GetViewHeight() > 0 ? GetViewHeight() : 768;
  if (area.right <= area.left || area.bottom <= area.top) return TableGeometry::For(w, h, 0, 0, w, h);
  return TableGeometry::For(w, h, area.left, area.top, area.right, area.bottom);
}

CMahjongCard* CMahjongView::TileSprite(int index) const {
  return index >= 0 && index < TileSpriteCount() ? sprites_[static_cast<size_t>(index)] : nullptr;
}

void CMahjongView::SyncSprites() {
  const TableGeometry g = Geometry();
  for (size_t i = 0; i < sprites_.size() && i < table_.Pool().size(); ++i) {
    CardFields fields = table_.Pool()[i];
    // A wall card is in use only while it stands in the wall.
    if (fields.State == kCardWall && !fields.Shown) fields.State = kCardNone;
    static_cast<CardFields&>(*sprites_[i]) = fields;
    sprites_[i]->Refresh(g);
  }
}

int CMahjongView::ShownSprites(int state) const {
  int n = 0;
  for (const CMahjongCard* c : sprites_) n += c->Shown && c->State == state;
  return n;
}

bool CMahjongView::OnStartButton() {
  if (IsLookingOn() || (data_ && data_->IsBoutRunning())) return false;
  ResetTable();
  return SendStartRequest();
}

bool CMahjongView::OnOwnTileClick(int32_t tile) {
  if (!flow_ || table_.FindHandTile(3, tile) < 0) return false;
  return flow_->ThrowTile(tile);
}

// ---- the table's notifications ------------------------------------------------

int CMahjongView::WriteRoundHeader() {
  table_.ResetAll();
  SetPlayRequests(ownRequests_);
  table_.AllocWallSprites();
  table_.ShowWallSprites(true);
  table_.StartDeal();
  lastThrower_ = -1;
  SyncSprites();
  return 1;
}

int CMahjongView::OnTableRefresh() {
  SyncSprites();
  return 1;
}

void CMahjongView::ClearTableSprites() {
  table_.ClearTableSprites();
  lastThrower_ = -1;
  SyncSprites();
}

int CMahjongView::OnEnterRunningGame() {
  RestoreGameView();
  return 1;
}

void CMahjongView::RestoreGameView() {
  table_.RestoreGameView();
  SyncSprites();
}

void CMahjongView::ResetTable() {
  table_.ResetAll();
  SyncSprites();
}

int CMahjongView::OnCardsThrown(const uint8_t* r, size_t n) {
  notes_->OnCardsThrown(r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnCardCaught(const uint8_t* r, size_t n) {
  SettleThrown();
  notes_->OnCardCaught(r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnPassed(const uint8_t*, size_t) {
  notes_->OnPassed();
  return 1;
}

int CMahjongView::Claimed(int32_t id, const uint8_t* r, size_t n) {
  notes_->OnClaimed(id, r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::MeldDone(int32_t id, const uint8_t* r, size_t n) {
  notes_->OnMeldDone(id, r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnFlower(const uint8_t* r, size_t n) {
  notes_->OnFlower(r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnShowCards(int chair, const int32_t* tiles, int count) {
  const int p = ChairToPosition(chair);
  if (p < 0 || !tiles) return 1;
  int32_t ids[32];
  std::fill(ids, ids + 32, -1);
  std::copy(tiles, tiles + std::clamp(count, 0, 32), ids);
  table_.ShiftHandRight(p, ids);
  SyncSprites();
  return 1;
}

// ---- what the notifications ask of the table ------------------------------------

void CMahjongView::SettleThrown() {
  if (lastThrower_ >= 0) table_.MoveToDiscards(lastThrower_);
  lastThrower_ = -1;
}

std::vector<OwnTile> CMahjongView::OwnRow() {
  std::vector<OwnTile> row;
  for (int slot = 0; slot < kHandSlotsUsed; ++slot) {
    const CTileTable::Card* c = table_.HandCard(3, slot);
    if (slot == 0) {
      row.push_back({c && c->Shown && c->InHand ? c->CardTileId : -1, c && c->Shown && c->InHand, 0, false});
      continue;
    }
    if (!c || !c->Shown) continue;
    row.push_back({c->CardTileId, c->InHand != 0, c->InHand ? 0 : c->MeldKind, c->Selected != 0});
  }
  return row;
}

void CMahjongView::AnimateOwnThrow(int32_t tile) {
  SettleThrown();
  const int slot = table_.FindHandTile(3, tile);
  if (slot < 0) return;
  table_.ThrowTile(3, slot);
  if (slot > 0) table_.InsertDrawnTileSorted(3);
  lastThrower_ = 3;
  SyncSprites();
}

bool CMahjongView::PreviousThrowShown() {
  const CTileTable::Card* c = table_.ThrownCard(ChairToPosition(PrevChair(OwnChair())));
  return c && c->Shown && c->State == kCardThrown;
}

void CMahjongView::ShowThrown(int chair, int32_t tile) {
  const int p = ChairToPosition(chair);
  if (p < 0) return;
  SettleThrown();
  int slot = table_.FindHandTile(p, tile);
  if (slot < 0) {
    // The others' hands are backs: the drawn tile goes, else the row's last.
    const CTileTable::Card* drawn = table_.HandCard(p, 0);
    slot = drawn && drawn->Shown && drawn->InHand ? 0 : table_.GetLastHandIndex(p);
  }
  CTileTable::Card* c = table_.HandCard(p, slot);
  if (!c) return;
  c->CardTileId = tile;
  table_.ThrowTile(p, slot);
  if (slot > 0) table_.InsertDrawnTileSorted(p);
  lastThrower_ = p;
}

void CMahjongView::ShowDrawn(int chair, int32_t wallIndex, int32_t tile) {
  const int p = ChairToPosition(chair);
  if (p < 0) return;
  // A drawn tile still standing apart (a missed throw echo) joins the row first.
  table_.InsertDrawnTileSorted(p);
  table_.DrawTile(p, wallIndex, p == 3 ? tile : 200);
}

void CMahjongView::ShowOwnDraw(const play::DrawReply& draw) {
  table_.InsertDrawnTileSorted(3);
  table_.DrawTile(3, draw.wallIndex, draw.tile);
  SyncSprites();
}

void CMahjongView::PlaceReportedMeld(int32_t id, int chair, const uint8_t* record, size_t length) {
  (void)id, (void)chair, (void)record, (void)length;
  // The placing of melds reported by the server follows the table record,
  // which the server resends with every meld: rebuild from it.
  SettleThrown();
  table_.RestoreGameView();
}
