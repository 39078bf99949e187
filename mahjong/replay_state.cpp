// The table's state for the replay player's checkpoints: the tile table's
// places and cards, the claims between notifications and the view's own
// few words, each block marked and sized so a block of another build or
// object is refused whole.
#include <array>
#include <cstring>

#include "mahjong/claim_flow.h"
#include "mahjong/own_play_records.h"
#include "session/game_app.h"
#include "session/vqrep_player.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/state_bytes.h"
#include "mahjong/tile_table.h"

namespace {

// Each mark is the first word of its block and is compared before the fields behind it are taken
// over.
constexpr uint32_t kTableMark = 0x4C425454;  // "TTBL"
constexpr uint32_t kFlowMark = 0x574F4C46;   // "FLOW"
constexpr uint32_t kViewMark = 0x57454956;   // "VIEW"

}  // namespace

// ---- the tile table ---------------------------------------------------------------------

void CTileTable::SaveState(std::vector<uint8_t>* out) const {
  // The bytes carry no field names, so this order must match RestoreState exactly, and a field
  // added here must also go into StateSize and RestoreState, or every restore of the table fails.
  state_bytes::Put(out, kTableMark, pool_, wall_, hands_, throwSlots_, discards_, clock_, timeoutTicks_, own_,
                   lookOn_);
}

// Put writes the values back to back without padding between them, so the plain sum of the sizes
// is the exact length of a saved block.
size_t CTileTable::StateSize() {
  return sizeof(kTableMark) + sizeof(pool_) + sizeof(wall_) + sizeof(hands_) + sizeof(throwSlots_) +
         sizeof(discards_) + sizeof(clock_) + sizeof(timeoutTicks_) + sizeof(own_) + sizeof(lookOn_);
}

bool CTileTable::RestoreState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0;
  // The length must match exactly, not just suffice. All checks run before a member is written, so
  // a refused block leaves the table as it was.
  if (length != StateSize() || !r.Get(mark) || mark != kTableMark) return false;
  return r.Get(pool_, wall_, hands_, throwSlots_, discards_, clock_, timeoutTicks_, own_, lookOn_);
}

// ---- the claims ---------------------------------------------------------------------------

void ClaimFlow::SaveState(std::vector<uint8_t>* out) const {
  state_bytes::Put(out, kFlowMark, rules_, records_, enabled_, claimReplyPending_, pendingClaim_, mayDraw_,
                   turnArrow_, autoPlayOn_, autoPlayTicks_, gangNormal_, chiNormal_, pengPossible_, gangPossible_,
                   huPossible_, huTile_);
}

size_t ClaimFlow::StateSize() {
  std::vector<uint8_t> probe;
  // Measures a block by saving a throwaway flow, which spares a second list of the fields. The
  // null pointers do no harm to the save, as SaveState copies just the listed members, and their
  // sizes don't depend on their values.
  ClaimFlow flow(nullptr, nullptr, ClaimRules{});
  flow.SaveState(&probe);
  return probe.size();
}

bool ClaimFlow::RestoreState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0;
  // Same order of checks as for the tile table: the claims stay untouched unless length and mark
  // both fit.
  if (length != StateSize() || !r.Get(mark) || mark != kFlowMark) return false;
  return r.Get(rules_, records_, enabled_, claimReplyPending_, pendingClaim_, mayDraw_, turnArrow_, autoPlayOn_,
               autoPlayTicks_, gangNormal_, chiNormal_, pengPossible_, gangPossible_, huPossible_, huTile_);
}

// ---- the view -----------------------------------------------------------------------------

// What the clock and the buttons show, set back through their own calls.
struct WidgetState {
  // Goes through Put and memcpy as raw bytes, so it must stay trivially copyable: no strings,
  // vectors or the like.
  int clockValue = 0, clockArrow = 0;
  bool clockShown = false, barShown = false, startShown = false;
  // Indexed by button kind 1 to 5; entry 0 stays false.
  std::array<bool, 6> enabled{};
};

void CMahjongView::SaveViewState(std::vector<uint8_t>* out) {
  std::vector<uint8_t> table, flow;
  table_.SaveState(&table);
  if (flow_) flow_->SaveState(&flow);
  WidgetState w;
  w.clockValue = clock_.Value();
  w.clockArrow = clock_.Arrow();
  w.clockShown = clock_.IsShown();
  w.barShown = bar_.IsBarShown();
  w.startShown = bar_.IsStartShown();
  for (int kind = 1; kind <= 5; ++kind) w.enabled[static_cast<size_t>(kind)] = bar_.IsEnabled(kind);
  // The head holds the lengths of the two blocks that follow, so the reader can split the tail.
  // Without claims the flow length is 0 and nothing follows the table.
  state_bytes::Put(out, kViewMark, static_cast<uint32_t>(table.size()), static_cast<uint32_t>(flow.size()),
                   lastThrower_, w, roundActive_, choiceKind_, timeoutTicks_, hasReplacement_, replacement_);
  out->insert(out->end(), table.begin(), table.end());
  out->insert(out->end(), flow.begin(), flow.end());
}

bool CMahjongView::RestoreViewState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0, tableBytes = 0, flowBytes = 0;
  // These locals stand in for the members until the checks have passed. Their types must match
  // what SaveViewState wrote, since only the sizes keep the bytes aligned.
  int lastThrower = -1, choiceKind = 0, timeoutTicks = 0;
  WidgetState w;
  bool roundActive = false, hasReplacement = false;
  play::DrawReply replacement;
  if (!r.Get(mark, tableBytes, flowBytes, lastThrower, w, roundActive, choiceKind, timeoutTicks, hasReplacement,
             replacement) ||
      mark != kViewMark) {
    return false;
  }
  // What the reader has consumed so far: of a 500 byte block with 440 left, the head is 60 and the
  // table's block starts at in + 60.
  const size_t head = length - r.Left();
  // The cast widens the sum, so with a 64-bit size_t two large 32-bit lengths can't wrap round to
  // a matching value.
  if (r.Left() != static_cast<size_t>(tableBytes) + flowBytes || tableBytes != CTileTable::StateSize()) return false;
  // A block with claims needs a flow to take them; one saved without claims is accepted either way
  // and leaves an existing flow alone.
  if (flowBytes != 0 && (!flow_ || flowBytes != ClaimFlow::StateSize())) return false;
  // The table first: its own seat is the one the claims were made for.
  if (!table_.RestoreState(in + head, tableBytes)) return false;
  if (flowBytes) flow_->RestoreState(in + head + tableBytes, flowBytes);
  lastThrower_ = lastThrower;
  roundActive_ = roundActive;
  choiceKind_ = choiceKind;
  timeoutTicks_ = timeoutTicks;
  hasReplacement_ = hasReplacement;
  replacement_ = replacement;
  // The widgets are not touched yet. Their state waits here as bytes until OnReplayStateRestored
  // applies it.
  restoredWidgets_.assign(reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + sizeof w);
  return true;
}

void CMahjongView::OnReplayStateRestored() {
  // Empty unless a restore came before; clearing it below means a second call only syncs the
  // sprites.
  if (restoredWidgets_.size() == sizeof(WidgetState)) {
    WidgetState w;
    std::memcpy(&w, restoredWidgets_.data(), sizeof w);
    restoredWidgets_.clear();
    for (int kind = 1; kind <= 5; ++kind) bar_.Enable(kind, w.enabled[static_cast<size_t>(kind)]);
    bar_.ShowBar(w.barShown, flow_ ? flow_->Rules().chiAllowed : true);
    bar_.ShowStart(w.startShown);
    // choiceKind_ already holds the restored value here, so the button whose choice was open gets
    // its choice image back and the other one loses it.
    for (int kind : {kButtonGang, kButtonChi}) bar_.ChoiceImage(kind, choiceKind_ == kind);
    clock_.SetValue(w.clockValue);
    clock_.SetArrow(w.clockArrow);
    clock_.Show(w.clockShown);
    // Timers are not part of the saved state, so a shown clock needs a new tick and a hidden one
    // must have its old tick cancelled.
    if (w.clockShown) clock_.Start();
    else clock_.Stop();
  }
  SyncSprites();
}

// ---- the own seat's moves -------------------------------------------------------------

void CMahjongView::RecordOwnPlay(int32_t id, const std::vector<uint8_t>& record) {
  CGameApp* app = CGameApp::Current();
  if (CVqRepPlayer* recorder = app ? app->GetReplayRecorder() : nullptr)
    recorder->RecordLive(id, record.data(), static_cast<int32_t>(record.size()));
}

int CMahjongView::OnOwnPlayRecord(int32_t id, const uint8_t* r, size_t n) {
  // The Read functions below get only the pointer, so this check is what keeps them inside the
  // record. The result 0 means too short or an unknown id; 1 means the record was taken, even if
  // it changed nothing.
  if (n < own_play::MinimumLength(id)) return 0;
  switch (id) {
    case own_play::kOwnDraw:
      // The claims follow the draw as when the server's reply came.
      if (flow_) flow_->OnDrawTaken(own_play::ReadDraw(r));
      else ShowOwnDraw(own_play::ReadDraw(r));
      return 1;
    case own_play::kOwnReplacement: ShowReplacementLater(own_play::ReadDraw(r)); return 1;
    case own_play::kOwnMeld:
      if (const std::optional<MeldPlace> kind = own_play::ReadMeldKind(r)) PlaceMeld(*kind, own_play::ReadMeldBody(r));
      return 1;
    case own_play::kOwnFlower: {
      const int32_t flower = own_play::ReadFlowerTile(r);
      // The flower must still be in the own hand (seat 3); otherwise the record counts as handled,
      // with no voice and no move.
      if (!flow_ || table_.FindHandTile(3, flower) < 0) return 1;
      PlayActionVoice("hua0");
      ShowOwnFlower(flower, own_play::ReadFlowerReplacement(r));
      return 1;
    }
    case own_play::kOwnThrow: {
      const int32_t tile = own_play::ReadThrowTile(r);
      // A tile that is no longer in the hand can't be thrown again. With claims the throw goes
      // through them, without them the view just animates it.
      if (table_.FindHandTile(3, tile) < 0) return 1;
      if (flow_) flow_->OnThrowTaken(tile);
      else AnimateOwnThrow(tile);
      return 1;
    }
    default: return 0;
  }
}
