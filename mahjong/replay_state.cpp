// The table's state for the replay player's checkpoints: the tile table's
// places and cards, the claims between notifications and the view's own
// few words, each block marked and sized so a block of another build or
// object is refused whole.
#include "mahjong/claim_flow.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/state_bytes.h"
#include "mahjong/tile_table.h"

namespace {

constexpr uint32_t kTableMark = 0x4C425454;  // "TTBL"
constexpr uint32_t kFlowMark = 0x574F4C46;   // "FLOW"
constexpr uint32_t kViewMark = 0x57454956;   // "VIEW"

}  // namespace

// ---- the tile table ---------------------------------------------------------------------

void CTileTable::SaveState(std::vector<uint8_t>* out) const {
  state_bytes::Put(out, kTableMark, pool_, wall_, hands_, throwSlots_, discards_, clock_, timeoutTicks_, own_,
                   lookOn_);
}

size_t CTileTable::StateSize() {
  return sizeof(kTableMark) + sizeof(pool_) + sizeof(wall_) + sizeof(hands_) + sizeof(throwSlots_) +
         sizeof(discards_) + sizeof(clock_) + sizeof(timeoutTicks_) + sizeof(own_) + sizeof(lookOn_);
}

bool CTileTable::RestoreState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0;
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
  ClaimFlow flow(nullptr, nullptr, ClaimRules{});
  flow.SaveState(&probe);
  return probe.size();
}

bool ClaimFlow::RestoreState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0;
  if (length != StateSize() || !r.Get(mark) || mark != kFlowMark) return false;
  return r.Get(rules_, records_, enabled_, claimReplyPending_, pendingClaim_, mayDraw_, turnArrow_, autoPlayOn_,
               autoPlayTicks_, gangNormal_, chiNormal_, pengPossible_, gangPossible_, huPossible_, huTile_);
}

// ---- the view -----------------------------------------------------------------------------

void CMahjongView::SaveViewState(std::vector<uint8_t>* out) {
  std::vector<uint8_t> table, flow;
  table_.SaveState(&table);
  if (flow_) flow_->SaveState(&flow);
  state_bytes::Put(out, kViewMark, static_cast<uint32_t>(table.size()), static_cast<uint32_t>(flow.size()),
                   lastThrower_);
  out->insert(out->end(), table.begin(), table.end());
  out->insert(out->end(), flow.begin(), flow.end());
}

bool CMahjongView::RestoreViewState(const uint8_t* in, size_t length) {
  state_bytes::Reader r(in, length);
  uint32_t mark = 0, tableBytes = 0, flowBytes = 0;
  int lastThrower = -1;
  if (!r.Get(mark, tableBytes, flowBytes, lastThrower) || mark != kViewMark) return false;
  const size_t head = length - r.Left();
  if (r.Left() != static_cast<size_t>(tableBytes) + flowBytes || tableBytes != CTileTable::StateSize()) return false;
  if (flowBytes != 0 && (!flow_ || flowBytes != ClaimFlow::StateSize())) return false;
  // The table first: its own seat is the one the claims were made for.
  if (!table_.RestoreState(in + head, tableBytes)) return false;
  if (flowBytes) flow_->RestoreState(in + head + tableBytes, flowBytes);
  lastThrower_ = lastThrower;
  return true;
}

void CMahjongView::OnReplayStateRestored() { SyncSprites(); }
