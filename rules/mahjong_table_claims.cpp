// The mahjong table: claim checks and their time windows, the rob-kong
// window, meld handlers, the hu claim with its best-form search and hooks,
// meld and suit queries, and the mahjong settlement steps.
#include <algorithm>

#include "platform/clock.h"
#include "rules/hu_tests.h"
#include "rules/mahjong_table.h"
#include "rules/rules_kit.h"
#include "rules/rules_kit_game.h"

namespace {

// Claims on a mahjong tile pass through two stages: the Check methods test a request and leave the
// table as it is, and the On handlers test the tiles again, then move them, set the phase and pass
// the turn. The stages share the wall statuses, the phase bits in status_ and the rob-kong fields.
// A winning claim goes from OnHu through FindBestHu, which tries hand forms and lets the hooks
// flag each one, and leaves its outcome in hu_, huScore_ and the winner fields. Settlement reads
// those fields later, so it has to follow OnHu.
uint32_t Now() { return platform::TickCount(); }

}  // namespace

// Owner and status must both match. Once a claim handler gives the tile a claimed status, the same
// discard fails this test, which stops a second claim on it.
bool CMahjongTable::IsThrownBy(int id, int source) const {
  const int i = FindWallIndex(id);
  return i >= 0 && MjChair(source) && wall_[i].owner == source && wall_[i].status == WALL_OUT;
}

// An id missing from the wall gives index -1 and fails before wall_ is read. The chair test also
// keeps a chair of -1 from matching a tile that has no owner.
bool CMahjongTable::IsHeldTile(int id, int chair) const {
  const int i = FindWallIndex(id);
  return i >= 0 && MjChair(chair) && wall_[i].owner == chair && wall_[i].status == WALL_HELD;
}

bool CMahjongTable::JokerRunBlocks() const {
  return (options_ & kOptJokerThrower) && jokerRunChair_ != -1 && jokerRunLength_ != 0;
}

// ---- claim checks ----

int CMahjongTable::AreClaimsOpen(const ClaimRequest&) const { return (status_ & kMjClaimsLocked) == 0; }

// Two held ids go in the first slots and the third must be -1, so a request shaped like a kong is
// refused. The cheap phase and ownership tests run before the rule tests. CanPengTile judges the
// chair and tile, CanPeng the actual combination; the arrangement written to out is dropped
// because just the yes or no matters here.
int CMahjongTable::CheckPengRequest(const ClaimRequest& r) {
  if (!AreClaimsOpen(r) || !(status_ & kMjThrown)) return 0;
  if (!MjChair(r.chair) || !MjChair(r.source) || r.chair == r.source) return 0;
  if (r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] != -1 || !HoldsTiles(r.chair, r.ids.data(), 2)) return 0;
  if (!IsThrownBy(r.tile, r.source) || JokerRunBlocks() || !CanPengTile(r.chair, r.tile)) return 0;
  int out[2];
  return CanPeng(r.ids.data(), 2, r.tile, joker1_, joker2_, Opts(), out) ? 1 : 0;
}

// Unlike a peng, a chi needs the turn to stand on the claimer already, and the claimer must be the
// chair right after the thrower.
int CMahjongTable::CheckChiRequest(const ClaimRequest& r) {
  if (r.chair != turnChair_ || !AreClaimsOpen(r) || !(status_ & kMjThrown)) return 0;
  if (!MjChair(r.chair) || !MjChair(r.source) || r.chair == r.source || r.chair != NextChair(r.source)) return 0;
  if (r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] != -1 || !HoldsTiles(r.chair, r.ids.data(), 2)) return 0;
  if (!IsThrownBy(r.tile, r.source) || JokerRunBlocks() || !CanChiTile(r.chair, r.tile)) return 0;
  int out[2];
  return CanChi(r.ids.data(), 2, r.tile, joker1_, joker2_, Opts(), out) ? 1 : 0;
}

// A kong on a discard takes three held ids plus the thrown tile, so the third slot must be filled
// here. The 1 given to CanGangTile selects this kind of kong; the concealed check passes 4 and the
// added check passes 2.
int CMahjongTable::CheckMnGangRequest(const ClaimRequest& r) {
  if (!AreClaimsOpen(r) || !(status_ & kMjThrown)) return 0;
  if (!MjChair(r.chair) || !MjChair(r.source) || r.chair == r.source) return 0;
  if (r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] < 0 || !HoldsTiles(r.chair, r.ids.data(), 3)) return 0;
  if (!IsThrownBy(r.tile, r.source) || JokerRunBlocks() || !CanGangTile(r.chair, r.tile, 1)) return 0;
  int out[3];
  return CanMnGang(r.ids.data(), 3, r.tile, joker1_, joker2_, Opts(), out) ? 1 : 0;
}

// The fourth tile travels in r.tile, so the four ids are gathered first and tested as one set. The
// player acts on their own turn while owing a throw, which is why chair and source must be equal.
int CMahjongTable::CheckAnGangRequest(const ClaimRequest& r) {
  if (r.chair != turnChair_ || !AreClaimsOpen(r) || !(status_ & kMjMustThrow)) return 0;
  if (!MjChair(r.chair) || r.chair != r.source) return 0;
  const int four[4] = {r.ids[0], r.ids[1], r.ids[2], r.tile};
  if (r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] < 0 || r.tile < 0 || !HoldsTiles(r.chair, four, 4)) return 0;
  if (!CanGangTile(r.chair, r.tile, 4)) return 0;
  int out[4];
  return CanAnGang(four, 4, r.tile, joker1_, joker2_, Opts(), out) ? 1 : 0;
}

// Here r.ids names the three tiles of a peng already on the table and r.tile the fourth one, still
// in the hand. That is why the ids are looked up among the melds and not with HoldsTiles.
int CMahjongTable::CheckPnGangRequest(const ClaimRequest& r) {
  if (r.chair != turnChair_ || !AreClaimsOpen(r) || !(status_ & kMjMustThrow)) return 0;
  if (!MjChair(r.chair) || r.chair != r.source) return 0;
  if (!HasPengUnit(r.chair, r.ids.data(), 3) || !IsHeldTile(r.tile, r.chair)) return 0;
  return CanGangTile(r.chair, r.tile, 2) ? 1 : 0;
}

int CMahjongTable::CheckHuaRequest(const FlowerRequest& r) {
  if (r.chair != turnChair_ || (status_ & kMjClaimsLocked) || !(status_ & kMjMustThrow)) return 0;
  if (!IsHeldTile(r.tile, r.chair)) return 0;
  return CanHuaTile(r.chair, r.tile) ? 1 : 0;
}

// Kind 1 is a kong on a thrown tile with three held ids; kind 2 adds a held tile to an existing
// peng. Each kind needs its own phase bit, kMjThrown or kMjMustThrow.
int CMahjongTable::CheckKongRequest(const ClaimRequest& r) {
  if (!AreClaimsOpen(r) || !MjChair(r.chair)) return 0;
  if (r.kind == 1) {
    if (!(status_ & kMjThrown) || r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] < 0) return 0;
    return HoldsTiles(r.chair, r.ids.data(), 3) && IsThrownBy(r.tile, r.source);
  }
  if (r.kind == 2) {
    if (!(status_ & kMjMustThrow)) return 0;
    return HasPengUnit(r.chair, r.ids.data(), 3) && IsHeldTile(r.tile, r.source);
  }
  return 1;
}

// huKind 1 is a win on a throw, 2 a self-drawn win and 4 a robbed kong, which robKind splits
// further. The same numbers are passed on as the kind bits of CanHuCounts and end up in the low
// bits of hu.flags.
int CMahjongTable::CheckHuRequest(const HuRequest& r) {
  if (status_ & kMjClaimsLocked) return 0;
  if (r.huKind == 4) {
    if (r.robKind == 1) return CheckRobPnGangHu(r.chair, r.source, r.tile);
    if (r.robKind == 2) return CheckRobAnGangHu(r.chair, r.source, r.tile);
    return 0;
  }
  if (r.huKind == 1) return CheckHuOnThrowRequest(r.chair, r.source, r.tile);
  if (r.huKind == 2) return CheckSelfDrawnHuRequest(r.chair, r.source, r.tile);
  return 0;
}

// The tile and source must equal those stored by OnKongAnnounced, so a request left over from an
// earlier kong fails. The player making the kong cannot rob it. In this branch the tile still
// counts as thrown.
int CMahjongTable::CheckRobPnGangHu(int chair, int source, int tile) {
  if (!(options_ & kOptRobAdded) || !(status_ & kMjThrown) || !MjChair(chair)) return 0;
  if (!IsThrownBy(tile, source) || !(status_ & kMjRobAdded)) return 0;
  if (tile != robTile_ || source != robSource_ || chair == kongPlayer_) return 0;
  HuResult hu;
  return CanHuCounts(chair, tile, hu, 4) ? 1 : 0;
}

// For this kong the tile is still in the hand of its owner, so the test is for a held tile and the
// must-throw phase, where the other rob check wants a thrown one.
int CMahjongTable::CheckRobAnGangHu(int chair, int source, int tile) {
  if (!(options_ & kOptRobConcealed) || !(status_ & kMjMustThrow) || !MjChair(chair)) return 0;
  if (!IsHeldTile(tile, source) || !(status_ & kMjRobConcealed)) return 0;
  if (tile != robTile_ || source != robSource_ || chair == kongPlayer_) return 0;
  HuResult hu;
  return CanHuCounts(chair, tile, hu, 4) ? 1 : 0;
}

int CMahjongTable::CheckHuOnThrowRequest(int chair, int source, int tile) {
  if (!(status_ & kMjThrown) || !MjChair(chair) || chair == source || !IsThrownBy(tile, source)) return 0;
  HuResult hu;
  return CanHuCounts(chair, tile, hu, 1) ? 1 : 0;
}

// After a chi or peng the player owes a throw but has drawn nothing, so those two phase bits rule
// out a self-drawn win even though kMjMustThrow is set.
int CMahjongTable::CheckSelfDrawnHuRequest(int chair, int source, int tile) {
  if (chair != turnChair_ || !(status_ & kMjMustThrow) || (status_ & (kMjAfterChi | kMjAfterPeng))) return 0;
  if (chair != source || !IsHeldTile(tile, chair)) return 0;
  HuResult hu;
  return CanHuCounts(chair, tile, hu, 2) ? 1 : 0;
}

// ---- time windows ----

int CMahjongTable::IsClaimTimeOver(int, uint32_t* elapsed) {
  // Unsigned subtraction stays right when the tick counter wraps past zero between the two
  // readings.
  const uint32_t e = Now() - turnStart_;
  if (elapsed) *elapsed = e;
  // Two seconds of grace are added to the limit: with claimSeconds_ at 10 the time is over once
  // more than 12000 ms have passed. The 64-bit arithmetic keeps the product from overflowing.
  return int64_t{e} > int64_t{claimSeconds_} * 1000 + 2000;
}

int CMahjongTable::IsThrowTimeOver(int) {
  return int64_t{Now() - turnStart_} > int64_t{throwSeconds_} * 1000 + 2000;
}

// Time settles the claims half a second before the full limit, so 10 seconds gives 9500 ms. Before
// that, a remaining option at any chair other than this one and the one before it keeps the answer
// at 0.
int CMahjongTable::AreClaimsSettled(int chair) {
  if (status_ & kMjClaimsLocked) return 0;
  if (int64_t{Now() - throwTime_} >= int64_t{claimSeconds_} * 1000 - 500) return 1;
  const int prev = PrevChair(chair);
  for (int c = 0; c < chairCount_; ++c)
    if (c != chair && c != prev && claimOptions_[c]) return 0;
  return 1;
}

// Tells a lower claim to wait while another chair still holds a hu option. Once the decision
// window has passed since the throw, such options no longer hold anyone up.
int CMahjongTable::IsHuClaimPending(const ClaimRequest& r) {
  if (int64_t{Now() - throwTime_} >= DecisionWindowMs(1000)) return 0;
  for (int c = 0; c < chairCount_; ++c)
    if (c != r.chair && (claimOptions_[c] & CLAIM_HU)) return 1;
  return 0;
}

// Chi is left out of the mask because the claims listed here go ahead of it; another chair with
// just a chi option does not make this one wait.
int CMahjongTable::IsClaimPending(const ClaimRequest& r) {
  if (int64_t{Now() - throwTime_} >= DecisionWindowMs(1000)) return 0;
  for (int c = 0; c < chairCount_; ++c)
    if (c != r.chair && (claimOptions_[c] & (CLAIM_PENG | CLAIM_KONG | CLAIM_HU))) return 1;
  return 0;
}

// Works the hands out afresh with CanHu and does not rely on claimOptions_. The requester and the
// source are skipped, and the kind is 4, the robbed-kong win.
int CMahjongTable::CanOthersHu(const ClaimRequest& r) {
  if (int64_t{Now() - throwTime_} >= DecisionWindowMs(1000)) return 0;
  for (int c = 0; c < chairCount_; ++c) {
    HuResult hu;
    if (c != r.chair && c != r.source && CanHu(c, r.tile, hu, 4)) return 1;
  }
  return 0;
}

// Same search as CanOthersHu, but timed from the kong announcement, since the throw may lie far
// back by then.
int CMahjongTable::CanOthersRobKong(const ClaimRequest& r) {
  if (int64_t{Now() - robWindowStart_} >= DecisionWindowMs(1000)) return 0;
  for (int c = 0; c < chairCount_; ++c) {
    HuResult hu;
    if (c != r.chair && c != r.source && CanHu(c, r.tile, hu, 4)) return 1;
  }
  return 0;
}

// Succeeds when this chair is the sole one left with options, the thrower aside. If its options
// include a chi, it must also sit right after the thrower.
int CMahjongTable::CanClaimFrom(int chair, int thrower) {
  if (!MjChair(chair) || chair == thrower || !claimOptions_[chair]) return 0;
  for (int c = 0; c < chairCount_; ++c)
    if (c != chair && c != thrower && claimOptions_[c]) return 0;
  return !(claimOptions_[chair] & CLAIM_CHI) || chair == NextChair(thrower);
}

// ---- rob-kong window ----

int CMahjongTable::OnKongAnnounced(const ClaimRequest& r) {
  if (!MjChair(r.chair) || !ValidTile(r.tile)) return 0;
  if (r.kind == 1) {
    if (!MjChair(r.source)) return 0;
    SetStatus(kMjRobAdded);
    robTile_ = r.tile;
    robSource_ = r.source;
    kongPlayer_ = r.chair;
  } else if (r.kind == 2) {
    SetStatus(kMjRobConcealed);
    robTile_ = r.tile;
    // The kong comes from the player's own hand, so source and kong player are the same chair. For
    // kind 1 they differ: the tile belongs to r.source and the kong to r.chair.
    robSource_ = kongPlayer_ = r.chair;
  } else {
    return 0;
  }
  robWindowStart_ = Now();
  return 0;
}

// Resets the ids to -1 and not 0, because 0 is a valid chair. A stale robTile_ or robSource_ would
// otherwise match a later request.
int CMahjongTable::ClearRobKongState() {
  status_ &= ~(kMjRobAdded | kMjRobConcealed | kMjRob8000000);
  robWindowStart_ = 0;
  robTile_ = robSource_ = kongPlayer_ = -1;
  return 1;
}

void CMahjongTable::ClearClaimOptions() {
  claimOptions_.fill(0);
  claimState_.fill(0);
}

// ---- meld handlers ----

void CMahjongTable::RemoveDiscard(int chair, int id) {
  if (!MjChair(chair)) return;
  auto& d = discards_[chair];
  auto it = std::find(d.begin(), d.end(), id);
  if (it != d.end()) d.erase(it);
}

// The claimer now owes a throw, and the after-peng bit records that no tile was drawn.
// CheckSelfDrawnHuRequest reads that bit. The returned chair is the one from before
// SetTurnToClaimer runs.
int CMahjongTable::SetPhaseAfterPeng() {
  status_ &= ~kMjThrown;
  SetStatus(kMjMustThrow | kMjAfterPeng);
  return turnChair_;
}

int CMahjongTable::SetPhaseAfterChi() {
  status_ &= ~kMjThrown;
  SetStatus(kMjMustThrow | kMjAfterChi);
  return turnChair_;
}

// Where KongPassesTurn holds, play goes on as if after a throw; otherwise the same player must
// throw and the after-kong bit is set. SetTurnAfterGang asks the same question, so phase and turn
// have to be set as a pair.
int CMahjongTable::SetPhaseAfterGang(int chair) {
  status_ &= ~(kMjAfterChi | kMjAfterPeng);
  if (KongPassesTurn(chair)) {
    status_ &= ~kMjMustThrow;
    SetStatus(kMjThrown);
  } else {
    status_ &= ~kMjThrown;
    SetStatus(kMjMustThrow | kMjAfterKong);
  }
  return turnChair_;
}

int CMahjongTable::SetTurnToClaimer(int chair) {
  SetCurrentChair(chair);
  return turnChair_;
}

int CMahjongTable::SetTurnAfterGang(int chair) {
  SetCurrentChair(KongPassesTurn(chair) ? NextChair(chair) : chair);
  return turnChair_;
}

// On locked claims out is left untouched, so the caller must test the result before using the
// counts.
int CMahjongTable::PrepareHuCounts(int, const TileCounts& source, int, int, TileCounts& out) {
  if (status_ & kMjClaimsLocked) return 0;
  out = source;
  return 1;
}

// The handlers act only on a request whose tiles are where its check found
// them; any other request is refused (-1) without a change.
bool CMahjongTable::IsThrownClaimValid(const ClaimRequest& r, int n) const {
  if (!MjChair(r.chair) || !MjChair(r.source) || r.chair == r.source || !IsThrownBy(r.tile, r.source))
    return false;
  for (int i = 0; i < n; ++i)
    if (r.ids[static_cast<size_t>(i)] < 0) return false;
  return HoldsTiles(r.chair, r.ids.data(), n) != 0;
}

// A peng, chi or kong on the thrown tile: the claimer's n own ids and the
// claimed tile take their statuses and become a meld with the claimed tile
// after the own ids; the tile leaves the thrower's discards and the own ids
// the claimer's counts.
void CMahjongTable::MeldThrownTile(const ClaimRequest& r, int n, int ownStatus, int claimedStatus,
                                   std::array<std::vector<MeldUnit>, kChairs>& melds) {
  ClearRobKongState();
  ClearClaimOptions();
  // Unused slots stay -1. A peng fills slots 0 to 2 with its two own ids and the claimed tile and
  // leaves slot 3 at -1; a kong fills all four.
  MeldUnit unit{{-1, -1, -1, -1}, r.source, {}};
  for (int i = 0; i < n; ++i) {
    const int id = r.ids[static_cast<size_t>(i)];
    SetTileStatus(id, ownStatus);
    unit.ids[static_cast<size_t>(i)] = id;
  }
  SetTileStatus(r.tile, claimedStatus);
  unit.ids[static_cast<size_t>(n)] = r.tile;
  melds[static_cast<size_t>(r.chair)].push_back(unit);
  RemoveDiscard(r.source, r.tile);
  // The claimed tile is not subtracted, because it was never part of the claimer's hand counts.
  for (int i = 0; i < n; ++i) DecCountOfId(r.chair, r.ids[static_cast<size_t>(i)]);
}

int CMahjongTable::OnPeng(const ClaimRequest& r) {
  if (!IsThrownClaimValid(r, 2)) return -1;
  // The streak counts kongs and flowers in a row for HookAfterKong, so a peng breaks it.
  replacementStreak_ = 0;
  MeldThrownTile(r, 2, WALL_PENG_OWN, WALL_PENG_CLAIMED, pengs_);
  SetPhaseAfterPeng();
  SetTurnToClaimer(r.chair);
  // Counts who fed whom, first index the giver and second the receiver. ApplyPaysAll reads these
  // tallies at settlement.
  ++givenPengs_[r.source][r.chair];
  EmptyHook1();
  return 0;
}

int CMahjongTable::OnChi(const ClaimRequest& r) {
  if (!IsThrownClaimValid(r, 2)) return -1;
  replacementStreak_ = 0;
  MeldThrownTile(r, 2, WALL_CHI_OWN, WALL_CHI_CLAIMED, chis_);
  SetPhaseAfterChi();
  SetTurnToClaimer(r.chair);
  ++givenChis_[r.source][r.chair];
  EmptyHook2();
  return 0;
}

// Extends the replacement streak where peng and chi reset it. Phase and turn then follow
// KongPassesTurn, so the claimer is not certain to play next.
int CMahjongTable::OnMnGang(const ClaimRequest& r) {
  if (!IsThrownClaimValid(r, 3)) return -1;
  ++replacementStreak_;
  MeldThrownTile(r, 3, WALL_KONG_OWN, WALL_KONG_CLAIMED, mnGangs_);
  SetPhaseAfterGang(r.chair);
  SetTurnAfterGang(r.chair);
  ++givenKongs_[r.source][r.chair];
  EmptyHook3();
  return 0;
}

// No discard is involved, so the method does its own validation and all four tiles leave the hand
// counts. Claim options are not cleared here, unlike in MeldThrownTile.
int CMahjongTable::OnAnGang(const ClaimRequest& r) {
  const int four[4] = {r.ids[0], r.ids[1], r.ids[2], r.tile};
  if (!MjChair(r.chair) || r.ids[0] < 0 || r.ids[1] < 0 || r.ids[2] < 0 || r.tile < 0 ||
      !HoldsTiles(r.chair, four, 4))
    return -1;
  ++replacementStreak_;
  ClearRobKongState();
  for (int id : four) SetTileStatus(id, WALL_KONG_OWN);
  anGangs_[r.chair].push_back(MeldUnit{{r.ids[0], r.ids[1], r.ids[2], r.tile}, r.source, {}});
  for (int id : four) DecCountOfId(r.chair, id);
  SetPhaseAfterGang(r.chair);
  SetTurnAfterGang(r.chair);
  EmptyHook4();
  return 0;
}

int CMahjongTable::OnPnGang(const ClaimRequest& r) {
  if (!MjChair(r.chair) || !HasPengUnit(r.chair, r.ids.data(), 3) || !IsHeldTile(r.tile, r.chair)) return -1;
  ++replacementStreak_;
  ClearRobKongState();
  for (int id : r.ids) {
    // The old status decides the new one, so the tile that came from another player stays marked
    // as claimed after the peng becomes a kong.
    const int s = GetTileStatus(id);
    if (s == WALL_PENG_OWN) SetTileStatus(id, WALL_KONG_OWN);
    if (s == WALL_PENG_CLAIMED) SetTileStatus(id, WALL_KONG_CLAIMED);
  }
  SetTileStatus(r.tile, WALL_KONG_OWN);
  pnGangs_[r.chair].push_back(MeldUnit{{r.ids[0], r.ids[1], r.ids[2], r.tile}, r.source, {}});
  // One tile is subtracted: the two own peng tiles left the counts when the peng was made, and the
  // claimed one never entered them.
  DecCountOfId(r.chair, r.tile);
  SetPhaseAfterGang(r.chair);
  SetTurnAfterGang(r.chair);
  EmptyHook5();
  return 0;
}

// A flower is handled like a kong of one tile: it lengthens the replacement streak and takes the
// same phase and turn steps. IsHeldTile also checks the chair, which makes the later indexing by
// r.chair valid.
int CMahjongTable::OnHua(const FlowerRequest& r) {
  if (!IsHeldTile(r.tile, r.chair)) return -1;
  ++replacementStreak_;
  ClearRobKongState();
  SetTileStatus(r.tile, WALL_FLOWER);
  flowers_[r.chair].push_back(r.tile);
  DecCountOfId(r.chair, r.tile);
  SetPhaseAfterGang(r.chair);
  SetTurnAfterGang(r.chair);
  EmptyHook6();
  return 0;
}

// ---- hu ----

int CMahjongTable::OnHu(const HuRequest& r) {
  if (!MjChair(r.chair) || !ValidTile(r.tile)) return 0;
  // The calculations write into hu_ even for hands that do not win, so the old records are kept
  // and put back when nobody wins. huScore_ is not restored and stays at zero in that case.
  const auto saved = hu_;
  huScore_.fill(0);
  int winners = 0;
  if (r.huKind == 4 && (r.robKind == 1 || r.robKind == 2))
    winners = r.robKind == 1 ? CalcHuRobKong(r.chair, r.source, r.tile) : CalcHuRobKong2(r.chair, r.source, r.tile);
  else if (r.huKind == 1)
    winners = CalcHuOnThrow(r.chair, r.source, r.tile);
  else if (r.huKind == 2)
    winners = CalcHuSelfDrawn(r.chair, r.source, r.tile);
  if (winners > 0) {
    ClearRobKongState();
    ClearClaimOptions();
    return winners;
  }
  hu_ = saved;
  return 0;
}

// Judges each chair except the source and skip, not just the one that asked, so a single request
// can yield several winners. Pass -1 as skip to leave out nobody else.
int CMahjongTable::CalcHuAmong(int source, int skip, int tile, int kind, int losing) {
  int count = 0;
  for (int c = 0; c < chairCount_; ++c) {
    if (c == source || c == skip) continue;
    // Negative scores are raised to 0, so above zero means a winner in the loops below and in the
    // settlement code.
    huScore_[c] = std::max(CallFindBestHu(c, tile, hu_[c], kind), 0);
    if (huScore_[c] > 0) ++count;
  }
  if (count > 1 && !(options_ & kOptMultiWin)) {
    // One winner: the first in turn order after the thrower.
    int keep = -1;
    // The steps limit ends the walk after chairCount_ moves even if NextChair never comes back to
    // source.
    for (int c = NextChair(source), steps = 0; c != source && steps < chairCount_; c = NextChair(c), ++steps)
      if (huScore_[c] > 0) {
        keep = c;
        break;
      }
    for (int c = 0; c < chairCount_; ++c)
      if (c != keep) huScore_[c] = 0;
    count = 1;
  }
  if (count > 0) {
    winningTile_ = tile;
    losingChair_ = losing;
    winnerCount_ = count;
    // With several winners, winnerChair_ is the lowest winning index, not the first in turn order.
    // winnerCount_ and huScore_ carry the full picture.
    for (int c = 0; c < chairCount_; ++c)
      if (huScore_[c] > 0) {
        winnerChair_ = c;
        break;
      }
  }
  return count;
}

int CMahjongTable::CalcHuOnThrow(int, int source, int tile) {
  if (!MjChair(source)) return 0;
  return CalcHuAmong(source, -1, tile, 1, source);
}

// The player who made the kong is skipped as a candidate and recorded as the losing chair, which
// need not be the chair the tile came from.
int CMahjongTable::CalcHuRobKong(int, int source, int tile) {
  if (!MjChair(source) || !MjChair(kongPlayer_)) return 0;
  return CalcHuAmong(source, kongPlayer_, tile, 4, kongPlayer_);
}

int CMahjongTable::CalcHuSelfDrawn(int chair, int, int tile) {
  if (!MjChair(chair)) return 0;
  huScore_[chair] = std::max(CallFindBestHu(chair, tile, hu_[chair], 2), 0);
  if (huScore_[chair] <= 0) return 0;
  winnerChair_ = chair;
  winnerCount_ = 1;
  winningTile_ = tile;
  return 1;
}

// Tries each hand form on a copy of the counts and keeps the best-scoring one. hu is replaced when
// a form scores above zero; otherwise it keeps its contents plus the kind bits added here.
int CMahjongTable::FindBestHu(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  const int meldFlags = GetMeldSuitFlags(chair);
  TileCounts counts = counts_[chair];
  const int v = GetTileValue(tile, Opts());
  // A self-drawn tile is already in the counts, while the analysers receive it separately. With 14
  // tiles in hand one copy is removed, leaving 13 plus the tile; without this it would count
  // twice.
  if ((kind & 2) && counts[v] > 0) counts.Add(v, -1);
  // Set before any form is tried, so that merging hu into a candidate brings the win kind along.
  // HookEarthHand relies on these bits.
  hu.flags |= kind & 7;
  using Analyser = int (*)(const TileCounts&, int, int, int, int, int, HuResult&, int);
  static constexpr Analyser kAnalysers[] = {CheckWaitSingleJoker, CheckWaitSingle, CheckWaitPair,
                                            CheckWaitMiddle,      CheckWaitEdge,   CheckWaitTwoSided,
                                            CanHuSevenPairs,      CanHuKnitted,    CanHuSevenHonors};
  const int forms = static_cast<int>(huRules_);
  int best = 0;
  HuResult bestRecord;
  bool found = false;
  auto consider = [&](HuResult& cand) {
    MergeHuResult(cand, hu);
    const int score = CalcHuScore(chair, tile, cand, kind);
    // The comparison is strict, so on equal scores the form tried earlier stays. Reordering the
    // analysers can therefore change the recorded form.
    if (score > best) {
      best = score;
      bestRecord = cand;
      found = true;
    }
  };
  for (Analyser f : kAnalysers) {
    // A fresh record per form keeps leftovers of a failed attempt out of the next one.
    HuResult cand;
    if (f(counts, tile, joker1_, joker2_, Opts(), forms, cand, kind)) consider(cand);
  }
  {
    HuResult cand;
    if (CanHuAllHonors(counts, tile, joker1_, joker2_, Opts(), forms, cand, kind, meldFlags)) consider(cand);
  }
  {
    HuResult cand;
    if (CanHuAll258(counts, tile, joker1_, joker2_, Opts(), forms, cand, kind, meldFlags)) consider(cand);
  }
  if (found) hu = bestRecord;
  return best;
}

int CMahjongTable::CalcHuScore(int chair, int tile, HuResult& hu, int kind) {
  using Hook = int (CMahjongTable::*)(int, int, HuResult&, int);
  // Each rule bit equals the bit its hook sets in hu.flags, so a flag can be traced straight back
  // to the rule that allowed it. A new entry should keep this pairing and stay clear of bits 1, 2
  // and 4, which hold the win kind.
  static constexpr std::pair<uint32_t, Hook> kHooks[] = {
      {0x100, &CMahjongTable::HookHeavenHand},        {0x200, &CMahjongTable::HookEarthHand},
      {0x800, &CMahjongTable::HookBankerWin},         {0x1000, &CMahjongTable::HookAllPungs},
      {0x2000, &CMahjongTable::HookOneSuit},          {0x4000, &CMahjongTable::HookMixedSuit},
      {0x8000, &CMahjongTable::HookAllHonours},       {0x10000, &CMahjongTable::HookNoJoker},
      {0x20000, &CMahjongTable::HookJokersAsSelf},    {0x40000, &CMahjongTable::HookThreeJokers},
      {0x80000, &CMahjongTable::HookFourJokers},      {0x100000, &CMahjongTable::HookAfterKong},
      {0x200000, &CMahjongTable::HookLastTilesInHand}, {0x400000, &CMahjongTable::HookLastWallTile},
      {0x10000000, &CMahjongTable::HookConcealed},    {0x20000000, &CMahjongTable::HookSingleTileLeft},
  };
  for (const auto& [bit, hook] : kHooks)
    if (huRules_ & bit) (this->*hook)(chair, tile, hu, kind);
  // This hook needs both low bits of ruleWord2_ and a record whose waits already has bit 1. It
  // marks its result in waits, not in flags.
  if ((ruleWord2_ & 1) && (ruleWord2_ & 2) && (hu.waits & 1)) HookJokerThrower(chair, tile, hu, kind);
  return 0;
}

// ---- hooks ----

namespace {

int Mark(HuResult& hu, int bit) {
  hu.flags |= bit;
  return bit;
}

}  // namespace

int CMahjongTable::MeldCount(int chair) const {
  if (!MjChair(chair)) return 0;
  return static_cast<int>(pengs_[chair].size() + chis_[chair].size() + mnGangs_[chair].size() +
                          anGangs_[chair].size() + pnGangs_[chair].size());
}

// Melds and discards are checked for all chairs, so a single move by anyone rules the hand out.
// Flowers are checked for the winner alone.
int CMahjongTable::HookHeavenHand(int chair, int, HuResult& hu, int) {
  for (int c = 0; c < chairCount_; ++c)
    if (MeldCount(c) > 0 || !discards_[c].empty()) return 0;
  if (chair != banker_ || !MjChair(chair) || !flowers_[chair].empty()) return 0;
  return Mark(hu, 0x100);
}

int CMahjongTable::HookEarthHand(int chair, int, HuResult& hu, int) {
  if (!MjChair(chair) || chair == banker_) return 0;
  if (!pengs_[chair].empty() || !chis_[chair].empty() || !mnGangs_[chair].empty() || !anGangs_[chair].empty() ||
      !discards_[chair].empty() || !flowers_[chair].empty())
    return 0;
  // A win on a throw needs zero draws so far, a self-drawn win exactly one, the winning tile
  // itself.
  const bool onThrow = draws_[chair] == 0 && (hu.flags & 1);
  const bool selfDrawn = draws_[chair] == 1 && (hu.flags & 2);
  return onThrow || selfDrawn ? Mark(hu, 0x200) : 0;
}

int CMahjongTable::HookBankerWin(int chair, int, HuResult& hu, int) {
  return chair == banker_ ? Mark(hu, 0x800) : 0;
}

int CMahjongTable::HookAllPungs(int chair, int, HuResult& hu, int) {
  if (!MjChair(chair) || !chis_[chair].empty() || hu.unitCount <= 0) return 0;
  return IsAllPungsResult(hu) ? Mark(hu, 0x1000) : 0;
}

// Hand units add one entry per tile value and melds one per meld, so the table shows which suits
// occur but not how many tiles each has.
void CMahjongTable::ApplySuitHook(int chair, HuResult& hu, std::array<int, 5>& table) const {
  table.fill(0);
  CountSuitsInUnits(hu, table);
  CountSuitsInMelds(chair, table);
}

int CMahjongTable::HookOneSuit(int chair, int, HuResult& hu, int) {
  if (IsSpecialFormResult(hu)) return 0;
  std::array<int, 5> t{};
  ApplySuitHook(chair, hu, t);
  return IsOneSuitTable(t) ? Mark(hu, 0x2000) : 0;
}

int CMahjongTable::HookMixedSuit(int chair, int, HuResult& hu, int) {
  if (IsSpecialFormResult(hu)) return 0;
  std::array<int, 5> t{};
  ApplySuitHook(chair, hu, t);
  return IsMixedSuitTable(t) ? Mark(hu, 0x4000) : 0;
}

int CMahjongTable::HookAllHonours(int chair, int, HuResult& hu, int) {
  if (IsSpecialFormResult(hu)) return 0;
  std::array<int, 5> t{};
  ApplySuitHook(chair, hu, t);
  return IsAllHonoursTable(t) ? Mark(hu, 0x8000) : 0;
}

namespace {

// The chair's counts without the self-drawn tile.
TileCounts HandWithout(const TileCounts& counts, int tile, int kind, int options) {
  TileCounts c = counts;
  const int v = GetTileValue(tile, options);
  if ((kind & 2) && c[v] > 0) c.Add(v, -1);
  return c;
}

}  // namespace

// The drawn tile is taken out of the counts and tested by IsJokerId, so a joker arriving as the
// winning tile spoils the result in both kinds of win.
int CMahjongTable::HookNoJoker(int chair, int tile, HuResult& hu, int kind) {
  if (!(options_ & kOptJokers) || !MjChair(chair)) return 0;
  const TileCounts c = HandWithout(counts_[chair], tile, kind, Opts());
  int pool2 = 0;
  const int pool1 = CountJokersInCounts(c, joker1_, joker2_, Opts(), pool2);
  if (pool1 + pool2 > 0 || IsJokerId(tile)) return 0;
  return Mark(hu, 0x10000);
}

int CMahjongTable::HookJokersAsSelf(int chair, int tile, HuResult& hu, int kind) {
  if (!(options_ & kOptJokers) || !MjChair(chair)) return 0;
  // HookNoJoker sets a flag when it succeeds, so it runs on a copy to keep that flag out of hu. A
  // hand without jokers ends here, since it belongs to that hook.
  HuResult probe = hu;
  if (HookNoJoker(chair, tile, probe, kind)) return 0;
  if (!IsSpecialFormResult(hu)) {
    if (CountJokerSlots(hu) == 0 || AreJokerUnitsValid(hu, joker1_, joker2_, Opts()) > 0) return Mark(hu, 0x20000);
    return 0;
  }
  int form = 0;
  switch (hu.units[0].type) {
    case HU_UNIT_KNITTED: form = HU_FORM_KNITTED; break;
    case HU_UNIT_SEVEN_HONORS: form = HU_FORM_SEVEN_HONORS; break;
    case HU_UNIT_ALL_HONORS: form = HU_FORM_ALL_HONORS; break;
    default: form = HU_FORM_ALL_258; break;
  }
  // A special form is decomposed again with the jokers taken at face value. The form bit added to
  // kind limits the search to the form already found, and the result goes to scratch so that hu
  // keeps its units.
  const TileCounts c = HandWithout(counts_[chair], tile, kind, Opts());
  HuResult scratch;
  if (TryDecomposeJokersAsSelf(c, tile, joker1_, joker2_, Opts(), static_cast<int>(huRules_), scratch, kind | form))
    return Mark(hu, 0x20000);
  return 0;
}

int CMahjongTable::HookThreeJokers(int chair, int, HuResult& hu, int) {
  return (options_ & kOptJokers) && CountJokersOfChair(chair) == 3 ? Mark(hu, 0x40000) : 0;
}

int CMahjongTable::HookFourJokers(int chair, int, HuResult& hu, int) {
  return (options_ & kOptJokers) && CountJokersOfChair(chair) == 4 ? Mark(hu, 0x80000) : 0;
}

// The streak belongs to the table and not to a chair, so the winner must also have a kong or
// flower of their own.
int CMahjongTable::HookAfterKong(int chair, int, HuResult& hu, int) {
  if (!MjChair(chair) || replacementStreak_ == 0) return 0;
  const bool kongOrFlower = !mnGangs_[chair].empty() || !anGangs_[chair].empty() || !pnGangs_[chair].empty() ||
                            !flowers_[chair].empty();
  return kongOrFlower ? Mark(hu, 0x100000) : 0;
}

// A self-drawn tile is already in the hand, so two tiles then mean the same as one tile on a
// throw.
int CMahjongTable::HookLastTilesInHand(int chair, int, HuResult& hu, int kind) {
  const int n = CountHandTiles(chair);
  return n == 1 || (n == 2 && (kind & 2)) ? Mark(hu, 0x200000) : 0;
}

int CMahjongTable::HookLastWallTile(int, int, HuResult& hu, int kind) {
  return (kind & 2) && IsWallExhausted() ? Mark(hu, 0x400000) : 0;
}

// Concealed kongs do not break the condition; a peng, a chi or a kong on a discard does.
int CMahjongTable::HookConcealed(int chair, int, HuResult& hu, int) {
  if (!MjChair(chair) || !pengs_[chair].empty() || !chis_[chair].empty() || !mnGangs_[chair].empty()) return 0;
  return Mark(hu, 0x10000000);
}

int CMahjongTable::HookSingleTileLeft(int chair, int, HuResult& hu, int kind) {
  if (!MjChair(chair) || !(kind & 1) || CountHandTiles(chair) != 1 || !anGangs_[chair].empty()) return 0;
  return Mark(hu, 0x20000000);
}

int CMahjongTable::HookJokerThrower(int chair, int, HuResult& hu, int) {
  if (!(options_ & kOptJokerThrower) || chair != jokerRunChair_ || jokerRunChair_ == -1) return 0;
  hu.waits |= 2;
  return 2;
}

// ---- suit and meld queries ----

int CMahjongTable::CountSuits(const std::array<int, 5>& table) const {
  return SuitEntriesUsed(table);
}

// With flag set, a tile of the substitute value is counted in the suit of the first joker, whose
// place it takes. The suit is the whole part of the division: if suitMultiplier_ were 10, value 23
// would give suit 2.
int CMahjongTable::GetSuitOfValue(int value, int flag) const {
  if (flag && (options_ & kOptSubstitute) && value == GetSubstituteValue(joker1_, joker2_, Opts()) && joker1_ >= 0)
    value = GetTileValue(joker1_, Opts());
  return value / suitMultiplier_;
}

int CMahjongTable::CountSuitsInUnits(const HuResult& hu, std::array<int, 5>& table) const {
  int n = 0;
  for (int i = 0; i < StoredUnitCount(hu); ++i)
    for (int v : hu.units[i].values) {
      if (v <= 0) continue;  // empty slots and jokers decide no suit
      const int s = GetSuitOfValue(v, 1);
      if (s >= 0 && s < 5) {
        ++table[s];
        ++n;
      }
    }
  return n;
}

int CMahjongTable::CountSuitsInMelds(int chair, std::array<int, 5>& table) const {
  if (!MjChair(chair)) return 0;
  int n = 0;
  for (const auto* list : {&pengs_[chair], &chis_[chair], &mnGangs_[chair], &anGangs_[chair], &pnGangs_[chair]})
    for (const auto& u : *list) {
      // One tile stands for the whole meld. Slot 0 is an own tile in melds built by
      // MeldThrownTile, as the claimed one goes last.
      const int s = GetSuitOfValue(GetValueOfId(u.ids[0]), 1);
      if (s >= 0 && s < 5) {
        ++table[s];
        ++n;
      }
    }
  return n;
}

int CMahjongTable::HasMelds(int chair) const { return MeldCount(chair) > 0; }

int CMahjongTable::AreMeldsAll258(int chair) const {
  if (!HasMelds(chair)) return 0;
  for (const auto* list : {&pengs_[chair], &chis_[chair], &mnGangs_[chair], &anGangs_[chair], &pnGangs_[chair]})
    for (const auto& u : *list)
      for (int id : u.ids)
        if (id >= 0 && !Is258Value(GetValueOfId(id))) return 0;
  return 1;
}

// 0 means no melds; bit 1 means the melds use suit entry 3 alone; bit 2 means AreMeldsAll258
// holds. Melds that fit neither give 0x10000000, so the analysers can tell them from an empty
// table.
int CMahjongTable::GetMeldSuitFlags(int chair) const {
  if (!HasMelds(chair)) return 0;
  std::array<int, 5> t{};
  CountSuitsInMelds(chair, t);
  int f = 0;
  if (CountSuits(t) == 1 && t[3]) f |= 1;
  if (AreMeldsAll258(chair)) f |= 2;
  return f ? f : 0x10000000;
}

// The ids may come in any order but must be three distinct, non-negative ones. Without the
// distinct test, a repeated id could pose as a full peng.
int CMahjongTable::HasPengUnit(int chair, const int* ids, int n) const {
  if (!MjChair(chair) || !ids || n != 3 || !AllDistinct(ids, 3)) return 0;
  for (int i = 0; i < 3; ++i)
    if (ids[i] < 0) return 0;
  for (const auto& u : pengs_[chair])
    if (SameValueSet(u.ids.data(), 3, ids, 3)) return 1;
  return 0;
}

int CMahjongTable::RemovePengUnit(int chair, const int* ids, int n) {
  if (!HasPengUnit(chair, ids, n)) return 0;
  auto& list = pengs_[chair];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (SameValueSet(it->ids.data(), 3, ids, 3)) {
      // Erasing invalidates the iterator, so the method must return at once.
      list.erase(it);
      return 1;
    }
  return 0;
}

// Accepts one to four ids and succeeds if a single concealed kong contains them all, so part of a
// kong is enough.
int CMahjongTable::HasAnGangUnit(int chair, const int* ids, int n) const {
  if (!MjChair(chair) || !ids || n <= 0 || n > 4) return 0;
  for (const auto& u : anGangs_[chair])
    if (ContainsAll(u.ids.data(), 4, ids, n)) return 1;
  return 0;
}

int CMahjongTable::IsSameValue(int id1, int id2) const {
  if (id1 < 0 || id2 < 0) return 0;
  return GetValueOfId(id1) == GetValueOfId(id2);
}

int CMahjongTable::FindIdInArray(const std::vector<int32_t>& list, int id) const {
  auto it = std::find(list.begin(), list.end(), id);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The first four slots echo the request and slot 4 + c holds the answer of chair c, so four chairs
// need eight slots. Slots of chairs that cannot win are not written, so the caller must clear them
// first. A result of 0 can also mean that out was too small and nothing was written.
int CMahjongTable::FindHuClaimers(const ClaimRequest& r, std::span<int32_t> out) {
  if (out.size() < 4 + static_cast<size_t>(chairCount_)) return 0;
  int n = 0;
  for (int c = 0; c < chairCount_; ++c) {
    if (c == r.chair || c == r.source) continue;
    HuResult hu;
    const int answer = CanHu(c, r.tile, hu, 4);
    if (answer & CLAIM_HU) {
      out[4 + c] = answer;
      ++n;
    }
  }
  out[0] = r.chair;
  out[1] = r.source;
  out[2] = r.tile;
  out[3] = r.kind;
  return n;
}

// ---- settlement ----

int CMahjongTable::SettleScores(GameResult& result, int a, int b, std::span<int32_t> points) {
  if ((boutMode_ & 2) || winnerCount_ == 0) return 0;
  CGameTable::SettleScores(result, a, b, points);
  if (options_ & kOptPaysAll) ApplyPaysAll(result, a, b, points);
  CalcExtraScores(result, a, b, points);
  return 0;
}

int CMahjongTable::ApplyPaysAll(GameResult& result, int, int, std::span<int32_t> points) {
  const int w = winnerChair_;
  if (!MjChair(w) || winnerCount_ == 0 || points.size() < static_cast<size_t>(chairCount_)) return -1;
  for (int c = NextChair(w), steps = 0; c != w && steps < chairCount_; c = NextChair(c), ++steps) {
    const int toWinner = givenPengs_[c][w] + givenChis_[c][w] + givenKongs_[c][w];
    const int fromWinner = givenPengs_[w][c] + givenChis_[w][c] + givenKongs_[w][c];
    // Three melds given in either direction between this chair and the winner are enough. The walk
    // starts after the winner and the first match takes the whole loss.
    if (toWinner < 3 && fromWinner < 3) continue;
    int64_t losses = 0;
    for (int k = 0; k < chairCount_; ++k)
      if (points[k] < 0) losses += points[k];
    for (int k = 0; k < chairCount_; ++k)
      if (k != w && k != c) points[k] = 0;
    // If the others stood at -1, -2 and -3, this chair ends at -6, the other two at 0, and the
    // winner's points are unchanged.
    points[c] = ClampToInt32(losses);
    if (auto* m = dynamic_cast<MahjongResult*>(&result)) m->paysAllUserId = seats_[c] ? seats_[c]->userId : 0;
    return c;
  }
  return -1;
}

int CMahjongTable::CalcExtraScores(GameResult&, int, int, std::span<int32_t>) { return 1; }

int CMahjongTable::IsBankerWinner(const GameResult&, int, int) {
  return !(boutMode_ & 2) && winnerCount_ > 0 && MjChair(banker_) && huScore_[banker_] > 0;
}

int CMahjongTable::CalcChairScores(GameResult& r, int, std::span<int32_t> scores, std::span<int32_t> silver) {
  // The shortest of the two spans and the chair count sets the limit, so a short buffer is never
  // overrun.
  const int n = std::min({chairCount_, static_cast<int>(scores.size()), static_cast<int>(silver.size())});
  for (int c = 0; c < n; ++c) {
    // Widened to 64 bits before multiplying: 300000 points at a base of 10000 make 3000000000,
    // which does not fit in 32 bits and is clamped. silver is written only when baseSilver_ is not
    // zero, so otherwise the caller's values remain.
    scores[c] = ClampToInt32(int64_t{r.points[c]} * baseScore_);
    if (baseSilver_ != 0) silver[c] = ClampToInt32(int64_t{r.points[c]} * baseSilver_);
  }
  return 0;
}

int CMahjongTable::FillResultHook(GameResult& result, int a, std::span<int32_t> scoreChanges,
                                  std::span<int32_t> silverChanges) {
  return CalcChairScores(result, a, scoreChanges, silverChanges);
}

// Starts boutMode_ from zero, which also drops bit 2 that SettleScores and IsBankerWinner test, so
// calling it earlier changes what they see. With several winners the flags of the highest winning
// chair are used.
int CMahjongTable::CalcWinFlags(int) {
  boutMode_ = 0;
  int last = -1;
  for (int c = 0; c < chairCount_; ++c)
    if (huScore_[c] > 0) last = c;
  if (last < 0) return boutMode_;
  const int f = hu_[last].flags;
  // The win kind moves up 24 bits: 1 becomes 0x1000000, 2 becomes 0x2000000 and 4 becomes
  // 0x4000000.
  if (f & 1) boutMode_ |= 0x1000000;
  if (f & 2) boutMode_ |= 0x2000000;
  if (f & 4) boutMode_ |= 0x4000000;
  if (winnerCount_ > 1) boutMode_ |= 0x10000000;
  return boutMode_;
}

// A score of -1000 marks a claim still awaiting its decision. OnHu fills huScore_ with zeros once
// it accepts the chair and tile, so the mark does not survive that call.
int CMahjongTable::GetHuReplyCode(int chair) const {
  return MjChair(chair) && huScore_[chair] == -1000 ? kHuReplyPending : kHuReplyRefused;
}

void CMahjongTable::ApplyResult(GameResult& r, int word) {
  CGameTable::ApplyResult(r, word);
  if (boutNumber_ <= 0) return;
  // The history is a ring: bout 1 goes to slot 0 and bout kHistoryBouts + 1 overwrites it. Bout
  // numbers below 1 were turned away above, as they would give a negative slot.
  const int k = (boutNumber_ - 1) % kHistoryBouts;
  for (int c = 0; c < kMaxChairs; ++c) {
    // History and totals follow silver when the table plays for it, otherwise score, so changing
    // baseSilver_ between zero and non-zero would mix the two units in one total.
    const int32_t v = baseSilver_ != 0 ? r.silverChange[c] : r.scoreChange[c];
    history_[c][k] = v;
    totals_[c] = ClampToInt32(int64_t{totals_[c]} + v);
  }
}

int CMahjongTable::ComparePartners(int a, int b, int x) const { return CGameTable::ComparePartners(a, b, x); }
