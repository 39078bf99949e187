/*
 * Runs the table view: server notifications and the player's clicks change the card pool in
 * table_, and SyncSprites then copies that pool onto the sprites. Most play notifications pass
 * through notes_, which works on the claim state in flow_ and is given this view to act on. Own
 * moves instead take effect from the reply to their request. Position 3 is the own seat
 * throughout. lastThrower_ holds the position whose throw still lies in front of its seat, and
 * roundActive_ gates the clock. SetPlayRequests has to run again whenever the chair or the round's
 * rules change.
 */
#include "mahjong/mahjong_view.h"

#include <algorithm>

#include "engine/engine_tools.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/advert_bar.h"
#include "frame/game_frame_object.h"
#include "frame/splitter_bar.h"
#include "frame/vqrep_panel.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_connection.h"
#include "mahjong/mahjong_data.h"
#include "mahjong/own_play_records.h"
#include "mahjong/table_panels.h"
#include "mahjong/tool_panel.h"
#include "mahjong/view_texts.h"
#include "mahjong/voice_names.h"
#include "platform/bytes.h"
#include "rules/rules_kit.h"
#include "rules/tile.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "ui/button_object.h"
#include "ui/ui_events.h"

namespace {

// Without a connection (looking on, a headless scene) the senders go nowhere
// and say so: the table never acts on a request that did not leave.
class NoPlayLink : public play::PlayLink {
 public:
  bool Send(int32_t, const std::vector<uint8_t>&, int, int32_t*, std::vector<uint8_t>*) override { return false; }
};

NoPlayLink g_noLink;

// The show-permission notice: player at 0, its chair at 12, the onlooker at
// 16 and the allow flag at 20.
constexpr size_t kPermissionChair = 12, kPermissionLooker = 16, kPermissionAllow = 20, kPermissionSize = 24;
// The view's own events.
constexpr int kReplacementEvent = 80001102;        // 200 ms after an own kong: the replacement draw
constexpr int kFlowerReplacementEvent = 80001103;  // 200 ms after an own flower: its replacement
constexpr uint32_t kReplacementMs = 200;
// The own draw's slide into the row: from this many pixels up and left.
constexpr int kDrawSlide = 10;
constexpr double kDrawSlideSpeed = 4.0, kDrawSlideAcceleration = 1.0;
// An onlooker's ask-to-see button rests this long after a request.
constexpr uint32_t kAskRestMs = 15000;
constexpr char kAskSound[] = "SndHitButton";
constexpr char kRankingCommand[] = "刷新排名";
// The clock-out message goes out on the 3rd, 13th, 23rd ... tick at zero.
constexpr int kClockOutEvery = 10, kClockOutFirst = 3;
constexpr char kThrowSound[] = "SndThrow.wav", kCatchSound[] = "SndCatch.wav", kOpenSound[] = "SndTanPai.wav";

// A word that lies past the record's end reads as -1, which the callers take as no chair or no
// tile. With n = 24, the word at 20 is read and the word at 24 gives -1.
int32_t Word(const uint8_t* r, size_t n, size_t at) { return r && at + 4 <= n ? platform::GetLeI32(r + at) : -1; }

// A meld record from the words of a notification or an execute body: 12
// chair, 16 source chair, 20 the claimed tile, 24-32 the other tiles.
MeldRecord MeldFromWords(const int32_t* w) {
  MeldRecord r;
  r.chair = w[3], r.source = w[4], r.claimed = w[5];
  for (int i = 0; i < 3; ++i) r.others[i] = w[6 + i];
  return r;
}

MeldRecord MeldFromBytes(const uint8_t* record, size_t length) {
  int32_t w[9];
  // Nine words cover bytes 0 to 35. A shorter record fills the rest with -1, so MeldFromWords
  // always gets a complete array.
  for (size_t i = 0; i < 9; ++i) w[i] = Word(record, length, 4 * i);
  return MeldFromWords(w);
}

}  // namespace

// table_ is built from the clamped chairCount_, not from the argument, so chairCount_ must stay
// declared ahead of table_. The call with a null sender gives flow_ and notes_ a value from the
// start, and later code uses them without waiting for a connection.
CMahjongView::CMahjongView(CMahjongData* data, int chairCount)
    : data_(data), chairCount_(std::clamp(chairCount, 2, 4)), table_(data, kWallTiles, chairCount_) {
  SetPlayRequests(nullptr);
  panels_ = std::make_unique<CTablePanels>(*this, data_);
}

CMahjongView::~CMahjongView() = default;

void CMahjongView::SetOwnChair(int chair) {
  table_.SetOwnChair(chair);
  // ClaimRules carries its own copy of the chair, so the flow is rebuilt after the table has taken
  // the new one; otherwise claims would still be judged for the old seat.
  if (flow_) SetPlayRequests(ownRequests_);
}

ClaimRules CMahjongView::MakeRules() {
  // This is a snapshot: a change in the table record reaches the flow when SetPlayRequests builds
  // it again. A joker id of 0 or less becomes -1, meaning no joker, and a time of 0 or less leaves
  // the default of ClaimRules in force.
  ClaimRules rules;
  rules.ownChair = table_.OwnChair();
  rules.chairCount = chairCount_;
  rules.ruleFlags = GetRuleFlags();
  rules.lookOn = IsLookingOn();
  if (data_ && data_->GetTableRecord()) {
    rules.joker1 = data_->GetJoker1() > 0 ? data_->GetJoker1() : -1;
    rules.joker2 = data_->GetJoker2() > 0 ? data_->GetJoker2() : -1;
    rules.chiAllowed = data_->IsChiAllowed();
    rules.quickPass = data_->IsQuickPassOn();
    if (data_->GetThrowSeconds() > 0) rules.throwSeconds = data_->GetThrowSeconds();
    if (data_->GetClaimSeconds() > 0) rules.claimSeconds = data_->GetClaimSeconds();
  }
  return rules;
}

void CMahjongView::SetPlayRequests(play::PlayRequests* requests) {
  ownRequests_ = requests;
  if (!requests) {
    fallback_ = std::make_unique<play::PlayRequests>(&g_noLink, play::TableBody{}, std::string());
    requests = fallback_.get();
  }
  // Auto-play is the server's state of the seat: it outlives the senders.
  const bool autoPlay = flow_ && flow_->AutoPlayOn();
  // Apart from auto-play nothing is carried over, so a pending claim ends with the old flow.
  // notes_ keeps a plain pointer to flow_ and must be rebuilt right after it, before any
  // notification is handled.
  flow_ = std::make_unique<ClaimFlow>(requests, this, MakeRules());
  flow_->SetAutoPlayOn(autoPlay);
  notes_ = std::make_unique<PlayNotifications>(flow_.get(), this, requests);
}

int CMahjongView::OnCreate() {
  CMainGameBase::OnCreate();
  clock_.Create(this);
  CreateTileSprites();
  bar_.Create(this);
  CreateToolPanel();
  panels_->Create(chairCount_);
  CreateReplayRecorder();
  if (CVqRepPanel* recorder = GetRecorder()) {
    // The recorder calls this when it needs the round, so it gets the values of that moment and
    // not those at creation.
    recorder->roundSource = [this] {
      if (!data_) return VqRepRound{};
      return VqRepRound{data_->GetRoundNo(), data_->GetBankerChair(), data_->GetBaseScore(), data_->GetBaseSilver()};
    };
  }
  if (!data_ || !data_->IsBoutRunning()) ClearTableSprites();
  LayoutWidgets();
  return 0;
}

void CMahjongView::CreateTileSprites() {
  if (!sprites_.empty()) return;
  for (int i = 0; i < kTilePoolSize; ++i) {
    CMahjongCard* card = NewTileSprite();
    // A sprite that was not taken in still belongs to this method and is deleted here.
    if (AddObject(card) != 1) {
      delete card;
      continue;
    }
    card->SetGeometrySource([this] { return Geometry(); });
    card->Reset();
    if (card->Body()) card->Body()->Subscribe(EVENT_CLICK, GetId(), kTileClickEvent, i, 0);
    SubscribeTileMouse(card, i);
    sprites_.push_back(card);
  }
}

int CMahjongView::OnEvent(const EventRecord* rec) {
  // Panels and tools see an event first, and even a null one. What they leave goes to the mouse
  // handling of the hand, then to the codes below, and the rest to the base class. A result of 1
  // means the event is used up.
  if (panels_->OnEvent(rec) || OnToolEvent(rec)) return 1;
  if (!rec) return CMainGameBase::OnEvent(rec);
  if (OnHandMouse(rec)) return 1;
  switch (rec->code) {
    case EVENT_FRAME_LINK_OPEN:
      AnswerShowCards(static_cast<int32_t>(rec->param1), static_cast<int>(rec->param2));
      return 1;
    case kTileClickEvent: {
      const CMahjongCard* card = TileSprite(static_cast<int>(rec->param1));
      // Only a shown tile standing in the own hand answers a click; melds, discards and the other
      // seats' tiles are ignored.
      if (card && card->Shown && card->InHand && card->Position == 3) OnOwnTileClick(card->CardTileId);
      return 1;
    }
    case TableClock::kTickEvent: OnClockTick(); return 1;
    case TableClock::kArrowStepEvent: clock_.StepArrow(); return 1;
    case kReplacementEvent:
    case kFlowerReplacementEvent: ShowPendingReplacement(); return 1;
    case ActionBar::kStartEvent: OnStartButton(); return 1;
    case EVENT_MATCH_RESULT_OPEN: HideRoundWidgets(); return 1;
    case kDrawArrivedEvent:
      // The slide is forgotten before the sync, so that SyncSprites treats the sprite like the
      // others and sets it at its exact place.
      slidingDraw_ = nullptr;
      SyncSprites();
      return 1;
    case ActionBar::kAskEvent: AskToSeeCards(); return 1;
    default: break;
  }
  if (const int kind = ActionBar::KindOfEvent(rec->code)) {
    OnActionButton(kind);
    return 1;
  }
  return CMainGameBase::OnEvent(rec);
}

int CMahjongView::OnLayout() {
  SyncSprites();
  LayoutWidgets();
  panels_->Layout();
  return 0;
}

void CMahjongView::LayoutWidgets() {
  const TableGeometry g = Geometry();
  const PageRect area{g.left, g.top, g.right, g.bottom};
  clock_.Layout(area);
  bar_.Layout(area, g.viewHeight, g.V(OwnHandDepth), flow_->Rules().chiAllowed);
  LayoutToolPanel();
}

TableGeometry CMahjongView::Geometry() {
  if (hasFixed_) return fixed_;
  const PageRect area = GetTableAreaRect();
  // A view without a size yet is laid out as 1024 by 768, and an empty table area is replaced by
  // the whole view, so the geometry never starts from an empty rectangle.
  const int w = GetViewWidth() > 0 ? GetViewWidth() : 1024, h = GetViewHeight() > 0 ? GetViewHeight() : 768;
  TableGeometry g = area.right <= area.left || area.bottom <= area.top
                        ? TableGeometry::For(w, h, 0, 0, w, h)
                        : TableGeometry::For(w, h, area.left, area.top, area.right, area.bottom);
  // A narrow view draws its tiles smaller while the side bar takes its room.
  const CGameFrameObject* frame = GetGameFrame();
  CSplitterBar* bar = frame ? frame->GetSplitter() : nullptr;
  g.sideBarUnfolded = bar && bar->IsUnfolded();
  return g;
}

CMahjongCard* CMahjongView::TileSprite(int index) const {
  return index >= 0 && index < TileSpriteCount() ? sprites_[static_cast<size_t>(index)] : nullptr;
}

void CMahjongView::SyncSprites() {
  // Sprite i shows pool card i. The adjustments below are made on a copy of the card's fields, so
  // hiding a tile that is not yet dealt changes the picture and leaves the table's own state
  // alone.
  const TableGeometry g = Geometry();
  for (size_t i = 0; i < sprites_.size() && i < table_.Pool().size(); ++i) {
    CardFields fields = table_.Pool()[i];
    // A wall card is in use only while it stands in the wall.
    if (fields.State == kCardWall && !fields.Shown) fields.State = kCardNone;
    if (fields.State == kCardHand && !panels_->IsDealt(fields.Position)) fields.Shown = 0;
    if (sprites_[i] == slidingDraw_) {
      // The own draw still slides into its place: left to its slide while
      // it stays the drawn tile.
      if (fields.Shown && fields.State == kCardHand && fields.InHand && fields.Position == 3 && fields.SlotIndex == 0) {
        static_cast<CardFields&>(*sprites_[i]) = fields;
        continue;
      }
      // The tile has left the drawn place, for instance because it was thrown before it arrived.
      // The slide is stopped first, or it would go on moving the sprite after Refresh has placed
      // it.
      CancelObjectActions(slidingDraw_->GetId());
      slidingDraw_ = nullptr;
    }
    static_cast<CardFields&>(*sprites_[i]) = fields;
    sprites_[i]->Refresh(g);
  }
}

int CMahjongView::ShownSprites(int state) const {
  int n = 0;
  for (const CMahjongCard* c : sprites_) n += c->Shown && c->State == state;
  return n;
}

void CMahjongView::ShowStartButton(bool show, bool slogan) { bar_.ShowStart(show && !IsLookingOn(), slogan); }

bool CMahjongView::OnStartButton() {
  if (IsLookingOn() || roundActive_) return false;
  ShowStartButton(false);
  ResetTable();
  panels_->ShowReadyMarks();
  if (SendStartRequest()) return true;
  // Nothing went out: the player may try again.
  ShowStartButton(true);
  return false;
}

bool CMahjongView::OnOwnTileClick(int32_t tile) {
  // Nothing is played while the dice roll and the hands are dealt.
  if (!flow_ || IsLookingOn() || panels_->IsOpening() || table_.FindHandTile(3, tile) < 0) return false;
  // A player's own click ends auto-play first.
  if (flow_->AutoPlayOn()) ToggleAutoPlay();
  return PlayOwnTile(tile);
}

bool CMahjongView::PlayOwnTile(int32_t tile) {
  // One click has several meanings. While a chi or gang choice is open the tile answers that
  // choice, and a click on a disabled tile is swallowed with true, so nothing is thrown in the
  // middle of a choice. Otherwise a flower is sent for replacement and another tile is thrown.
  // OnClockTick uses the same path for auto-play.
  const CTileTable::Card* c = table_.HandCard(3, table_.FindHandTile(3, tile));
  if (!c || !flow_ || IsLookingOn()) return false;
  if (flow_->PendingClaim() == play::CLAIM_KIND_CHI) {
    if (!c->Disabled) flow_->OnChiChoiceClick(tile);
    return true;
  }
  if (flow_->PendingClaim() == play::CLAIM_KIND_GANG) {
    if (!c->Disabled) flow_->OnGangChoiceClick(tile);
    return true;
  }
  if (c->Disabled || !c->InHand) return false;
  if (IsFlowerTile(tile, flow_->Rules().joker1, flow_->Rules().joker2, GetRuleFlags())) return ReplaceFlower(tile);
  return flow_->ThrowTile(tile);
}

bool CMahjongView::ReplaceFlower(int32_t tile) {
  if (!ownRequests_ || IsLookingOn() || table_.FindHandTile(3, tile) < 0) return false;
  PlayActionVoice("hua0");
  play::DrawReply draw;
  // The hand is left untouched until the reply is there; a failed request returns with the flower
  // still in the row.
  if (!ownRequests_->SendFlower(tile, &draw)) return false;
  ShowOwnFlower(tile, draw);
  return true;
}

// The server tells only the other seats of an own flower: the reply is laid
// out here, and a recording keeps it, since no notice of it comes.
void CMahjongView::ShowOwnFlower(int32_t tile, const play::DrawReply& draw) {
  RecordOwnPlay(own_play::kOwnFlower, own_play::FlowerRecord(tile, draw));
  const ClaimRules& rules = flow_->Rules();
  flow_->CancelPendingClaim();
  flow_->SetMayDraw(false);
  SetClock(rules.throwSeconds);
  flow_->SetTurnArrow(kTurnArrowOwn);
  PlayTableSound(kCatchSound);
  table_.ClearSelectionMarks();
  // This also moves a drawn tile that stands apart into the row, which leaves the drawn place free
  // for the replacement.
  RemoveFlower(OwnChair(), tile);
  // The server tells only the other seats: the own board counts it here.
  panels_->CountFlower(OwnChair());
  if (draw.tile >= 0) {
    ScheduleReplacement(draw, kFlowerReplacementEvent);
  } else {
    // No replacement left: the turn passes on.
    SetClock(rules.claimSeconds);
    clock_.TurnArrow(kTurnArrowOwn, kTurnArrowAfterOwn);
    flow_->SetTurnArrow(kTurnArrowAfterOwn);
  }
  SyncSprites();
}

void CMahjongView::OnActionButton(int kind) {
  if (!flow_ || IsLookingOn() || !bar_.IsEnabled(kind)) return;
  flow_->OnActionButton(kind);
  SyncSprites();
}

void CMahjongView::ToggleAutoPlay() {
  notes_->ToggleAutoPlay(GetTime(), roundActive_);
}

CMahjongCard* CMahjongView::NewTileSprite() { return new CMahjongCard; }

int32_t CMahjongView::ChooseAutoThrow() {
  // OwnRow lists the drawn tile first, so that tile goes unless it is a joker; then the first
  // non-joker of the row is taken. A hand of jokers alone gives -1 and nothing is thrown. A flower
  // may be returned, and PlayOwnTile then replaces it.
  for (const OwnTile& t : OwnRow()) {
    if (t.id < 0 || !t.inHand) continue;
    if (!IsJokerTile(t.id, flow_->Rules().joker1, flow_->Rules().joker2, GetRuleFlags())) return t.id;
  }
  return -1;
}

// ---- the clock -------------------------------------------------------------------

void CMahjongView::SetClock(int seconds) {
  // A negative time leaves the clock as it is. Any other value also restarts the count of ticks at
  // zero, so the next run-out resolves a pending claim again.
  if (seconds < 0) return;
  clock_.SetValue(seconds);
  timeoutTicks_ = 0;
}

void CMahjongView::OnClockTick() {
  if (!roundActive_ || !flow_ || panels_->IsOpening()) return;
  const int s = clock_.Value();
  if (s >= 1) {
    timeoutTicks_ = 0;
    clock_.CountDown();
    // Auto-play is stepped only while the clock still shows at least one second, and a tile is
    // chosen here only when the step answers 2.
    if (flow_->AutoPlayOn() && !IsLookingOn() && flow_->AutoPlayStep() == 2) {
      const int32_t tile = ChooseAutoThrow();
      if (tile >= 0) PlayOwnTile(tile);
    }
    return;
  }
  // Only the first tick at zero settles the open claim. With the clock at 1, one tick counts it
  // down to 0, the next resolves the claim and sets timeoutTicks_ to 1, and two ticks later the
  // count is 3 and the clock-out message leaves.
  if (timeoutTicks_ == 0) {
    flow_->ResolvePendingClaim();
    SyncSprites();
  }
  ++timeoutTicks_;
  if (timeoutTicks_ % kClockOutEvery == kClockOutFirst && ownRequests_ && !IsLookingOn())
    ownRequests_->SendGameMessage(play::kMsgClockOut, nullptr, 0);
}

void CMahjongView::BeginPlay() {
  const ClaimRules& rules = flow_->Rules();
  const bool mustThrow = data_ && data_->IsMustThrow();
  SetClock(mustThrow ? rules.throwSeconds : rules.claimSeconds);
  const int current = data_ ? data_->GetCurrentChair() : -1;
  const int p = ChairToPosition(current);
  flow_->SetMayDraw(true);
  if (p >= 0) {
    // Arrow directions count two to a position, so position 2 points at 4. With no current chair p
    // is -1 and the arrow stays where it was.
    clock_.SetArrow(2 * p);
    flow_->SetTurnArrow(p == 3 ? kTurnArrowOwn : 2 * p);
  }
}

void CMahjongView::InitActionBar() {
  flow_->SetAllButtons(false);
  bar_.ShowBar(!IsLookingOn(), flow_->Rules().chiAllowed);
  // The gang and hu buttons are worked out only for a player whose turn it is; for anyone else the
  // buttons stay off, as set above.
  if (IsLookingOn() || !data_ || data_->GetCurrentChair() != OwnChair()) return;
  MarkFlowersSelectable();
  flow_->UpdateGangButton();
  flow_->UpdateHuButton(data_->GetOwnClaimFlags());
}

// ---- the table's notifications ------------------------------------------------

int CMahjongView::WriteRoundHeader() {
  // The order matters: the table is emptied, the flow is rebuilt with the new round's jokers and
  // times, the wall is set up, and only then are the hands dealt from it and the own one sorted.
  table_.ResetAll();
  SetPlayRequests(ownRequests_);
  table_.AllocWallSprites();
  table_.ShowWallSprites(true);
  table_.StartDeal();
  table_.SortHand(3);
  lastThrower_ = -1;
  // A replacement timer from the round before may still fire; with the flag cleared,
  // ShowPendingReplacement does nothing.
  hasReplacement_ = false;
  roundActive_ = true;
  ShowStartButton(false);
  HideWaitSolo();
  panels_->OnRoundStart();
  SyncSprites();
  LayoutWidgets();
  // The buttons and the clock wait for the dice and the deal (OnDealFinished):
  // the turn's time runs from the moment the hands are on the table.
  flow_->SetAllButtons(false);
  clock_.Stop();
  clock_.Show(false);
  RefreshRanking();
  return 1;
}

void CMahjongView::RefreshRanking() {
  CGameApp* app = CGameApp::Current();
  if (!app || app->GetRankingUrl().empty()) return;
  if (auto* bar = dynamic_cast<CAdvertBar*>(FindObjectByName(CAdvertBar::kName))) bar->ClickItemByText(kRankingCommand);
}

int CMahjongView::OnTableRefresh() {
  // The table was filled anew: nobody is ready yet, and all wait.
  HideReadyMarks();
  ShowWaitSolo();
  SyncSprites();
  return 1;
}

void CMahjongView::ClearTableSprites() {
  table_.ClearTableSprites();
  panels_->ClearRound();
  lastThrower_ = -1;
  SyncSprites();
}

int CMahjongView::OnEnterRunningGame() {
  RestoreGameView();
  return 1;
}

void CMahjongView::RestoreGameView() {
  // The rules are rebuilt from the table record first, since the action bar and the clock set up
  // further down both read them.
  SetPlayRequests(ownRequests_);
  // The server waits for a returning player's view before it counts on him.
  if (ownRequests_ && !IsLookingOn()) ownRequests_->SendGameMessage(play::kMsgViewRebuilt, nullptr, 0);
  table_.RestoreGameView();
  lastThrower_ = -1;
  // A throw still lying in front of its seat has to be found again, or SettleThrown would not move
  // it to the discards when play goes on.
  for (int p = 0; p < 4; ++p)
    if (const CTileTable::Card* c = table_.ThrownCard(p); c && c->Shown) lastThrower_ = p;
  roundActive_ = true;
  ShowStartButton(false);
  panels_->OnRestored();
  ShowWaitTip();
  SyncSprites();
  LayoutWidgets();
  InitActionBar();
  BeginPlay();
  clock_.Show(true);
  clock_.Start();
}

void CMahjongView::ResetTable() {
  table_.ResetAll();
  // A fresh wall stands on the table until the next hand is dealt from it.
  table_.AllocWallSprites();
  table_.ShowWallSprites(true);
  flow_->SetAllButtons(false);
  bar_.ShowBar(false, flow_->Rules().chiAllowed);
  clock_.Stop();
  clock_.Show(false);
  panels_->ResetTable();
  HideHuEffect();
  ResetTools();
  SyncSprites();
}

int CMahjongView::OnCardsThrown(const uint8_t* r, size_t n) {
  const int thrower = Word(r, n, 4);
  const int p = ChairToPosition(thrower);
  // An own throw was already shown by AnimateOwnThrow, and its echo must not swing the arrow a
  // second time. This is worked out before notes_ handles the record, because that may change
  // whether a drawn tile is held.
  const bool ownEcho = thrower == OwnChair() && !flow_->HasDrawnTile();
  notes_->OnCardsThrown(r, n);
  if (p >= 0 && !ownEcho) clock_.TurnArrow(2 * p, 2 * PrevChair4(p));
  SyncSprites();
  return 1;
}

int CMahjongView::OnCardCaught(const uint8_t* r, size_t n) {
  const int chair = Word(r, n, 0);
  // The own draw was shown from its reply already.
  if (chair == OwnChair() && !IsLookingOn() && flow_->HasDrawnTile()) return 1;
  // A new draw means nobody claimed the last throw, so it moves to the discards before the drawn
  // tile is shown.
  SettleThrown();
  notes_->OnCardCaught(r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnPassed(const uint8_t*, size_t) {
  // SetClock puts timeoutTicks_ back to 0, so the line that sets it to 1 has to follow this call.
  SetClock(0);
  timeoutTicks_ = 1;  // the clock's own run-out must not resolve a second time
  notes_->OnPassed();
  SyncSprites();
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
  panels_->OnFlower(r, n);
  SyncSprites();
  return 1;
}

int CMahjongView::OnAskSeeCards(const uint8_t* r, size_t n) {
  if (!r || n < 4) return 0;
  if (CGameFrameObject* frame = GetGameFrame()) frame->ShowSeeCardsRequest(platform::GetLeI32(r), GetId());
  return 1;
}

int CMahjongView::OnShowCardsPermission(const uint8_t* r, size_t n) {
  CGameApp* app = CGameApp::Current();
  if (!r || n < kPermissionSize || !app) return 0;
  const int32_t player = platform::GetLeI32(r), looker = platform::GetLeI32(r + kPermissionLooker);
  const bool allow = platform::GetLeI32(r + kPermissionAllow) != 0;
  app->AddSystemText(mahjong::ShowCardsPermissionLine(app->GetUserName(player), allow, app->GetUserName(looker)));
  // A withdrawn permission takes back the hand this onlooker was shown.
  if (!allow && IsLookingOn() && looker == app->GetUserID() && platform::GetLeI32(r + kPermissionChair) == OwnChair()) {
    table_.HideHandTiles(3);
    SyncSprites();
    PlayTableSound(kOpenSound);
  }
  return 1;
}

void CMahjongView::AskToSeeCards() {
  CGameApp* app = CGameApp::Current();
  CButtonObject* button = bar_.AskButton();
  // A request makes sense only for an onlooker, during a bout, and while the watched hand is not
  // already open.
  if (!app || !IsLookingOn() || !data_ || !data_->IsBoutRunning() || table_.HasHandTile(3)) return;
  if (button && !button->IsInputEnabled()) return;  // still resting from the last request
  auto* connection = dynamic_cast<CMahjongConnection*>(app->GetConnection());
  if (!connection || !connection->AskSeeCards()) return;
  PlayEffectSound(kAskSound);
  if (button) {
    bar_.EnableAsk(false);
    EventRecord e;
    // The timed event wakes the button when the rest is over. If no timer can be started the
    // button is enabled at once, since nothing else here would bring it back.
    if (!Wait(kAskRestMs, MakeEventRecord(&e, button->GetId(), EVENT_ENABLED, 0, 0))) bar_.EnableAsk(true);
  }
  app->AddSystemText(mahjong::AskSeeCardsLine(app->GetPlayerDisplayName(OwnChair())));
}

void CMahjongView::AnswerShowCards(int32_t userId, int allow) {
  CGameApp* app = CGameApp::Current();
  if (!app) return;
  if (auto* connection = dynamic_cast<CGameConnection*>(app->GetConnection()))
    connection->SetWatchPermission(userId, allow ? 1 : 0);
  // The notice the server sends the others, heard here at once.
  uint8_t record[kPermissionSize] = {};
  // The record is laid out like the server's notice, so OnShowCardsPermission writes the same line
  // for both and the text is made in one place.
  platform::PutLeI32(record, app->GetUserID());
  platform::PutLeI32(record + 4, app->GetRoomID());
  platform::PutLeI32(record + 8, app->GetTableNO());
  platform::PutLeI32(record + 12, app->GetChairNO());
  platform::PutLeI32(record + kPermissionLooker, userId);
  platform::PutLeI32(record + kPermissionAllow, allow ? 1 : 0);
  OnShowCardsPermission(record, sizeof record);
}

int CMahjongView::OnGameMessage(const uint8_t* r, size_t n) {
  notes_->OnGameMessage(r, n, GetTime());
  return 1;
}

int CMahjongView::OnShowCards(int chair, const int32_t* tiles, int count) {
  // The watched player's hand, shown to this onlooker as the live own row.
  if (chair != OwnChair() || !tiles) return 1;
  // The array is filled with -1 before the copy, so slots without a tile read as empty: a count of
  // 13 leaves 19 of them. A count outside 0 to 32 is clamped and cannot run past the array.
  int32_t ids[32];
  std::fill(ids, ids + 32, -1);
  std::copy(tiles, tiles + std::clamp(count, 0, 32), ids);
  table_.SetHandTiles(3, ids);
  table_.SortHand(3);
  SyncSprites();
  PlayTableSound(kOpenSound);
  return 1;
}

int CMahjongView::OnRoundEnd(const uint8_t* r, size_t n) {
  FlashWindow();
  // From here on OnClockTick returns at once, so neither auto-play nor a late run-out acts on a
  // finished round.
  roundActive_ = false;
  // A record too short for the flag gives -1, not 0, and stays silent too.
  if (Word(r, n, kResultQuietFlag) == 0) PlayTableSound(kOpenSound);
  HideRoundWidgets();
  flow_->SetAllButtons(false);
  bar_.ShowBar(false, flow_->Rules().chiAllowed);
  if (panels_->InfoPanel()) panels_->UpdateInfoPanel(false);
  table_.ClearSelectionMarks();
  const bool selfDrawn = data_ && data_->IsSelfDrawnWin();
  const int32_t winTile = Word(r, n, kResultWinTile);
  for (int chair = 0; chair < chairCount_; ++chair) {
    const int p = ChairToPosition(chair);
    if (p < 0) continue;
    int32_t ids[32];
    // Each chair has 32 words, 128 bytes: slot 1 of chair 2 lies 256 + 4 = 260 bytes after
    // kResultHands.
    for (size_t i = 0; i < 32; ++i) ids[i] = Word(r, n, kResultHands + 128 * static_cast<size_t>(chair) + 4 * i);
    // A chair without a positive win value did not win, and a missing word counts the same. Its
    // hand is laid open by one of two shifts, depending on whether a drawn tile stands apart in
    // slot 0.
    if (Word(r, n, kResultWinValues + 4 * static_cast<size_t>(chair)) <= 0) {
      const CTileTable::Card* drawn = table_.HandCard(p, 0);
      if (drawn && drawn->Shown && drawn->InHand) table_.ShiftHandLeft(p, ids);
      else table_.ShiftHandRight(p, ids);
      continue;
    }
    ShowHuEffect(p);
    // After a self-drawn win the winning tile is among the hand's words and is also laid out alone
    // by ShowOpenTile. The first match is blanked, just one, so the tile does not appear twice.
    if (selfDrawn) {
      for (int32_t& id : ids)
        if (id == winTile) {
          id = -1;
          break;
        }
    }
    table_.ShiftHandRight(p, ids);
    table_.ShowOpenTile(p, winTile);
  }
  SyncSprites();
  if (!IsMatch()) ShowStartButton(true, false);
  ShowResult(r, n);
  RefreshRanking();
  return 1;
}

// ---- what the notifications ask of the table ------------------------------------

void CMahjongView::SettleThrown() {
  // lastThrower_ is a screen position, not a chair. It is reset to -1 here, so a second call
  // before the next throw has no effect.
  if (lastThrower_ >= 0) table_.MoveToDiscards(lastThrower_);
  lastThrower_ = -1;
}

std::vector<OwnTile> CMahjongView::OwnRow() {
  std::vector<OwnTile> row;
  for (int slot = 0; slot < kHandSlotsUsed; ++slot) {
    const CTileTable::Card* c = table_.HandCard(3, slot);
    // Slot 0 always gives an entry, with id -1 when nothing is drawn, so callers can rely on the
    // first entry being the drawn tile's place. Other slots are listed only when shown, melds
    // among them with inHand false.
    if (slot == 0) {
      row.push_back({c && c->Shown && c->InHand ? c->CardTileId : -1, c && c->Shown && c->InHand, 0,
                     c && c->Selected != 0});
      continue;
    }
    if (!c || !c->Shown) continue;
    row.push_back({c->CardTileId, c->InHand != 0, c->InHand ? 0 : c->MeldKind, c->Selected != 0});
  }
  return row;
}

void CMahjongView::AnimateOwnThrow(int32_t tile) {
  RecordOwnPlay(own_play::kOwnThrow, own_play::ThrowRecord(tile));
  // The throw before this one is settled while lastThrower_ still names it; setting the own
  // position first would leave that tile lying in front of its seat.
  SettleThrown();
  const int slot = table_.FindHandTile(3, tile);
  if (slot < 0) return;
  table_.ClearSelectionMarks();
  table_.ThrowTile(3, slot);
  lastThrower_ = 3;
  SyncSprites();
  PlayTableSound(kThrowSound);
  PlayTableVoice(mahjong::TileVoiceFile(IsFemaleChair(OwnChair()), tile));
}

bool CMahjongView::PreviousThrowShown() {
  // The chair before the own one in turn is the next chair: position 0.
  const CTileTable::Card* c = table_.ThrownCard(0);
  return c && c->Shown && c->State == kCardThrown;
}

void CMahjongView::ShowThrown(int chair, int32_t tile) {
  const int p = ChairToPosition(chair);
  if (p < 0) return;
  SettleThrown();
  int slot = table_.FindHandTile(p, tile);
  if (slot < 0 || !table_.HandCard(p, slot)->InHand) {
    // The others' hands are backs: the drawn tile goes, else the row's last.
    const CTileTable::Card* drawn = table_.HandCard(p, 0);
    slot = drawn && drawn->Shown && drawn->InHand ? 0 : table_.GetLastHandIndex(p);
  }
  CTileTable::Card* c = table_.HandCard(p, slot);
  if (!c) return;
  // A hidden hand has no tile with this id, so the back chosen above takes on the thrown tile's
  // face before it moves out.
  c->CardTileId = tile;
  table_.ThrowTile(p, slot);
  lastThrower_ = p;
  PlayTableSound(kThrowSound);
  PlayTableVoice(mahjong::TileVoiceFile(IsFemaleChair(chair), tile));
}

bool CMahjongView::IsFemaleChair(int chair) { return panels_ && panels_->SeatOf(chair).female; }

void CMahjongView::ChairVoice(int chair, const char* name) {
  PlayTableVoice(mahjong::ActionVoiceFile(IsFemaleChair(chair), name ? std::string(name) : std::string()));
}

void CMahjongView::ShowDrawn(int chair, int32_t wallIndex, int32_t tile) {
  const int p = ChairToPosition(chair);
  // A kong without a replacement (the wall is empty) draws nothing.
  if (p < 0 || wallIndex < 0) return;
  // A drawn tile still standing apart (a missed throw echo) joins the row first.
  table_.InsertDrawnTileSorted(p);
  // The real tile id goes only into the own row; other positions get the same fixed id whatever
  // the notice carried.
  table_.DrawTile(p, wallIndex, p == 3 ? tile : 200);
  PlayTableSound(kCatchSound);
}

void CMahjongView::ShowOwnDraw(const play::DrawReply& draw) {
  RecordOwnPlay(own_play::kOwnDraw, own_play::DrawRecord(draw));
  SettleThrown();
  table_.InsertDrawnTileSorted(3);
  table_.DrawTile(3, draw.wallIndex, draw.tile);
  clock_.TurnArrow(clock_.Arrow(), kTurnArrowOwn);
  // The sync puts the new tile at its final place, and that place is read back below as the
  // slide's goal. A tile due at 500, 600 is set to 490, 590 and slides from there. If the move
  // cannot start, another sync puts it right.
  SyncSprites();
  // The drawn tile slides into its place from a little up and left of it.
  if (slidingDraw_) CancelObjectActions(slidingDraw_->GetId());
  slidingDraw_ = nullptr;
  if (CMahjongCard* drawn = OwnSprite(0)) {
    const double x = drawn->GetX(), y = drawn->GetY();
    drawn->MoveTo(x - kDrawSlide, y - kDrawSlide);
    drawn->Update();
    EventRecord arrived;
    MakeEventRecord(&arrived, GetId(), kDrawArrivedEvent, 0, 0);
    if (MoveToAccelerated(drawn, static_cast<int>(x), static_cast<int>(y), kDrawSlideSpeed, kDrawSlideAcceleration, 0,
                          &arrived))
      slidingDraw_ = drawn;
    else
      SyncSprites();
  }
  PlayTableSound(kCatchSound);
}

void CMahjongView::PlaceReportedMeld(int32_t id, int chair, const uint8_t* record, size_t length) {
  const int p = ChairToPosition(chair);
  if (p < 0) return;
  const MeldRecord r = MeldFromBytes(record, length);
  switch (id) {
    case play::kNtfPengDone: table_.PlaceMeld(p, kMeldPeng, r, false); break;
    case play::kNtfChiDone: table_.PlaceMeld(p, kMeldChi, r, false); break;
    case play::kNtfMnGangDone: table_.PlaceMnGang(p, r, false); break;
    case play::kNtfAnGangDone: table_.PlaceAnGang(p, r, false); break;
    case play::kNtfPnGangDone: table_.PlacePnGang(p, r, false); break;
    default: return;
  }
  // A claimed tile left the thrower's place: nothing stays to settle.
  if (id == play::kNtfPengDone || id == play::kNtfChiDone || id == play::kNtfMnGangDone) lastThrower_ = -1;
}

void CMahjongView::PlaceMeld(MeldPlace kind, const play::MeldCopy& body) {
  RecordOwnPlay(own_play::kOwnMeld, own_play::MeldRecord(kind, body));
  // The request's body uses the same word order as a notification's record, so own and reported
  // melds share MeldFromWords; the body must hold at least nine words.
  MeldRecord r = MeldFromWords(body.data());
  switch (kind) {
    case MeldPlace::kPeng: table_.PlaceMeld(3, kMeldPeng, r, false); break;
    case MeldPlace::kChi: table_.PlaceMeld(3, kMeldChi, r, false); break;
    case MeldPlace::kMnGang: table_.PlaceMnGang(3, r, false); break;
    case MeldPlace::kAnGang: table_.PlaceAnGang(3, r, false); break;
    case MeldPlace::kPnGang: table_.PlacePnGang(3, r, false); break;
  }
  // These three kinds take the tile another seat has thrown, so no throw is left to settle. The
  // other two are made from own tiles and leave lastThrower_ alone.
  if (kind == MeldPlace::kPeng || kind == MeldPlace::kChi || kind == MeldPlace::kMnGang) {
    lastThrower_ = -1;
    // The row closed over the meld's tiles: a flower still held goes first.
    MarkFlowersSelectable();
  }
  SyncSprites();
}

void CMahjongView::ShowReplacementLater(const play::DrawReply& draw) {
  RecordOwnPlay(own_play::kOwnReplacement, own_play::DrawRecord(draw));
  ScheduleReplacement(draw, kReplacementEvent);
}

void CMahjongView::ScheduleReplacement(const play::DrawReply& draw, int code) {
  // One replacement waits at a time. When no timer can be started it is shown at once, so the tile
  // is not lost.
  replacement_ = draw;
  hasReplacement_ = true;
  EventRecord e;
  if (!Wait(kReplacementMs, MakeEventRecord(&e, GetId(), code, 0, 0))) ShowPendingReplacement();
}

void CMahjongView::ShowPendingReplacement() {
  if (!hasReplacement_) return;
  // The flag is cleared before anything is shown, so a second timer event cannot draw the same
  // tile twice.
  hasReplacement_ = false;
  if (replacement_.tile < 0) return;
  table_.InsertDrawnTileSorted(3);
  table_.DrawTile(3, replacement_.wallIndex, replacement_.tile);
  SyncSprites();
  // A flower has to be replaced before anything else. While one is held the buttons stay off, and
  // gang and hu are worked out only when the hand has none.
  if (MarkFlowersSelectable() > 0) return;
  flow_->UpdateGangButton();
  flow_->UpdateHuButton(replacement_.options);
  SyncSprites();
}

void CMahjongView::RemoveFlower(int chair, int32_t tile) {
  const int p = ChairToPosition(chair);
  if (p < 0) return;
  // Removing by id works only for a hand whose tiles are known; for a hidden one c stays null and
  // a back is picked below.
  CTileTable::Card* c = table_.HasHandTile(p) ? table_.RemoveHandTile(p, tile) : nullptr;
  if (!c) {
    // A hidden hand: the drawn back goes, else the row's last.
    const CTileTable::Card* drawn = table_.HandCard(p, 0);
    const int slot = drawn && drawn->Shown && drawn->InHand ? 0 : table_.GetLastHandIndex(p);
    if (slot >= 0) c = table_.RemoveHandTile(p, table_.HandCard(p, slot)->CardTileId);
  }
  // The card goes back to a blank state, so the sprite bound to it no longer stands for a tile of
  // this seat.
  if (c) *c = CTileTable::Card{};
  table_.InsertDrawnTileSorted(p);
}

void CMahjongView::FlashWindow() {
  // An onlooker is not called to act.
  if (!IsLookingOn()) FlashMainWindow();
}

void CMahjongView::TurnTo(int chair) {
  const int p = ChairToPosition(chair);
  // The arrow swings on from wherever it points now; a chair without a position leaves it alone.
  if (p >= 0) clock_.TurnArrow(clock_.Arrow(), 2 * p);
}

void CMahjongView::SetSelected(int32_t id, bool selected) {
  const int slot = table_.FindHandTile(3, id);
  if (CTileTable::Card* c = table_.HandCard(3, slot)) c->Selected = selected ? 1 : 0;
  SyncSprites();
}

void CMahjongView::ClearSelection() {
  table_.ClearSelectionMarks();
  SyncSprites();
}

int CMahjongView::MarkFlowersSelectable() {
  if (!flow_ || IsLookingOn()) return 0;
  const ClaimRules& rules = flow_->Rules();
  auto isFlower = [&](const CTileTable::Card* c) {
    return IsFlowerTile(c->CardTileId, rules.joker1, rules.joker2, GetRuleFlags()) != 0;
  };
  // Counting comes first so that a hand without flowers is left exactly as it was, with its marks
  // and buttons. Only when one is found does the second pass disable the other hand tiles, which
  // makes PlayOwnTile refuse them.
  int flowers = 0;
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    const CTileTable::Card* c = table_.HandCard(3, slot);
    if (c && c->Shown && c->InHand && isFlower(c)) ++flowers;
  }
  if (flowers == 0) return 0;
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    CTileTable::Card* c = table_.HandCard(3, slot);
    if (!c || !c->Shown || !c->InHand) continue;
    c->Disabled = isFlower(c) ? 0 : 1;
    c->Selected = 0;
  }
  flow_->SetAllButtons(false);
  SyncSprites();
  return flowers;
}

void CMahjongView::ButtonChanged(int kind, bool enabled) { bar_.Enable(kind, enabled); }

void CMahjongView::ChoiceImage(int kind, bool cancel) {
  bar_.ChoiceImage(kind, cancel);
  if (cancel) {
    // The kind whose choice is open is remembered, so the marks are cleared only when that same
    // button returns to its normal picture and not when another one is reset.
    choiceKind_ = kind;
    MarkChoice(kind);
  } else if (choiceKind_ == kind) {
    choiceKind_ = 0;
    ClearSelection();
  }
}

void CMahjongView::MarkChoice(int kind) {
  std::vector<int32_t> open;
  if (kind == kButtonChi) {
    const play::ClaimRecord& chi = flow_->Record(kButtonChi);
    for (int i = 0; i < play::kTileListEntries; ++i)
      if (chi[play::ClaimRecord::kList + i] >= 0) open.push_back(chi[play::ClaimRecord::kList + i]);
  } else {
    // Tiles whose value the row holds four times (hand and pengs).
    TileCounts counts;
    const std::vector<OwnTile> row = OwnRow();
    // Three tiles in a peng and the fourth in the hand count 4, so the hand tile is opened; four
    // alike in the hand open all four, and three open none. Only tiles in the hand are opened,
    // since a meld's tiles cannot be picked.
    for (const OwnTile& t : row)
      if (t.id >= 0 && (t.inHand || t.meldKind == kMeldPeng)) counts.Add(GetTileValue(t.id, GetRuleFlags()), 1);
    for (const OwnTile& t : row)
      if (t.id >= 0 && t.inHand && counts[GetTileValue(t.id, GetRuleFlags())] >= 4) open.push_back(t.id);
  }
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    CTileTable::Card* c = table_.HandCard(3, slot);
    if (!c || !c->Shown || !c->InHand) continue;
    // Tiles outside the list are disabled, and PlayOwnTile passes only enabled ones on to the open
    // choice.
    c->Disabled = std::find(open.begin(), open.end(), c->CardTileId) == open.end() ? 1 : 0;
  }
  SyncSprites();
}
