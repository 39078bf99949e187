/*
 * Runs the own seat's side of a mahjong round: which action buttons are on, what is sent when one
 * is pressed, and how the table changes once the server answers. A throw or draw notification
 * fills one record per button and switches the buttons; a press sends the claim from that record,
 * and an execute method then asks for the meld. An answer of pending leaves claimReplyPending_ and
 * pendingClaim_ set, and ResolvePendingClaim later repeats the request. turnArrow_ and the drawn
 * tile decide whether a kong or win is taken from the own hand or from another seat's tile. The
 * host supplies the tile row and does the drawing, so the row is read afresh for each decision.
 */
#include "mahjong/claim_flow.h"

#include <algorithm>

#include "rules/rules_kit.h"
#include "rules/tile.h"

using play::CLAIM_KIND_CHI;
using play::CLAIM_KIND_GANG;
using play::CLAIM_KIND_HU;
using play::CLAIM_KIND_PENG;

namespace {

constexpr int kList = play::ClaimRecord::kList;
constexpr int kOffered = play::ClaimRecord::kOffered;
// A concealed kong is sent once more when the server does not take it, then
// the player is told: a server that keeps refusing must not hold the table.
constexpr int kAnGangAttempts = 2;
const char kAnGangFailedText[] = " <z=vq系统通知> 暗杠没有成功，请稍后再试。\r\n";

struct OptionBit {
  int kind;
  int32_t bit;
};
// Ties each button to its bit in the option word the server sends per chair. OnThrown walks this
// table, so a button without a row here would be neither offered nor switched off by a new throw.
constexpr OptionBit kOptionBits[] = {
    {kButtonPeng, kOptPeng}, {kButtonGang, kOptGang}, {kButtonChi, kOptChi},
    {kButtonHu, kOptHu},     {kButtonPass, kOptPass},
};

// Packs the non-negative ids to the front and stores their number. Clearing and writing share one
// pass because the write index never runs ahead of i: {-1, 17, -1, 18} becomes {17, 18, -1, -1}
// with a count of 2.
void FillList(play::ClaimRecord& r, const int* out) {
  int n = 0;
  for (int i = 0; i < play::kTileListEntries; ++i) {
    r[kList + i] = -1;
    if (out[i] >= 0) r[kList + n++] = out[i];
  }
  r[play::ClaimRecord::kCount] = n;
}

}  // namespace

// Both pointers are used without a null test, so they must stay valid as long as this object
// handles events.
ClaimFlow::ClaimFlow(play::PlayRequests* requests, ClaimViewHost* host, ClaimRules rules)
    : req_(requests), host_(host), rules_(rules) {}

// ---- state ------------------------------------------------------------------------------------

void ClaimFlow::SetButton(int kind, bool on) {
  // An onlooker's buttons never change, whether the call switches on or off.
  if (kind < 1 || kind > 5 || rules_.lookOn) return;
  if (on) host_->FlashWindow();
  // Gang and chi buttons have a second picture while the player is choosing tiles. Switching one
  // off also ends that choice, so it starts from the normal picture when next offered.
  if (!on && (kind == kButtonGang || kind == kButtonChi)) {
    (kind == kButtonGang ? gangNormal_ : chiNormal_) = true;
    host_->ChoiceImage(kind, false);
  }
  // A chi the table rules forbid is stored and reported to the host as off, whatever the caller
  // asked for.
  if (kind == kButtonChi && on && !rules_.chiAllowed) on = false;
  enabled_[static_cast<size_t>(kind)] = on;
  host_->ButtonChanged(kind, on);
}

void ClaimFlow::SetAllButtons(bool on) {
  for (int k = 1; k <= 5; ++k) SetButton(k, on);
}

void ClaimFlow::SetPendingClaim(int kind) { pendingClaim_ = kind; }

// Ends the wait for an answer and gives the player the time for a throw. Buttons, turn arrow and
// selection are left to the caller.
void ClaimFlow::Done() {
  claimReplyPending_ = false;
  pendingClaim_ = 0;
  mayDraw_ = false;
  host_->SetClock(rules_.throwSeconds);
}

// Adding n - 1 steps one chair down without going negative. With four chairs, thrower 3 gives (3 +
// 3) % 4 = 2 and thrower 0 wraps to chair 3. A chair count of zero or less is taken as 4.
bool ClaimFlow::IsNextAfter(int32_t thrower) const {
  const int n = rules_.chairCount > 0 ? rules_.chairCount : 4;
  return ((thrower % n) + n - 1) % n == rules_.ownChair;  // play passes to the lower chair number
}

// Relies on the host keeping a fresh draw at the front of the row; an empty row or a meld tile in
// front gives -1.
int32_t ClaimFlow::DrawnTile() {
  const std::vector<OwnTile> row = host_->OwnRow();
  return !row.empty() && row[0].inHand ? row[0].id : -1;
}

// The list has a fixed length padded with -1 because the rule checks are passed kTileListEntries
// as its size. With withMelds, tiles of meld kind 1 are added, so a fourth tile that extends a
// peng can be found. Tiles beyond the fixed length are dropped.
std::vector<int32_t> ClaimFlow::HandIds(bool withMelds) {
  std::vector<int32_t> ids(play::kTileListEntries, -1);
  size_t n = 0;
  for (const OwnTile& t : host_->OwnRow()) {
    if (t.id < 0 || n == ids.size()) continue;
    if (t.inHand || (withMelds && t.meldKind == 1)) ids[n++] = t.id;
  }
  return ids;
}

// Returns 0 for a tile in the hand, the meld's kind for a laid tile and -1 for an id that is not
// in the row. OnGangChoiceTile depends on 0 meaning the hand.
int ClaimFlow::MeldKindOf(int32_t id) {
  for (const OwnTile& t : host_->OwnRow())
    if (t.id == id) return t.inHand ? 0 : t.meldKind;
  return -1;
}

std::vector<int32_t> ClaimFlow::SelectedTiles() {
  std::vector<int32_t> out;
  for (const OwnTile& t : host_->OwnRow())
    if (t.selected && t.id >= 0) out.push_back(t.id);
  return out;
}

// The given tile is left out, so a full set of four yields three ids, in row order. Matching is by
// value under the rule flags, not by id.
std::vector<int32_t> ClaimFlow::CollectSameTiles(int32_t tile) {
  std::vector<int32_t> out;
  for (const OwnTile& t : host_->OwnRow())
    if (t.id >= 0 && t.id != tile && (t.inHand || t.meldKind == 1) && IsSameTileValue(t.id, tile, rules_.ruleFlags))
      out.push_back(t.id);
  return out;
}

// Counts values held four times across the hand and melds of kind 1, so a peng with its fourth
// tile in hand counts too. As a side effect, a single find gets one of its hand tiles selected,
// which OnGangButton reads back as the player's choice. With two or more, nothing is selected and
// the player must pick.
int ClaimFlow::CountConcealedGangs() {
  TileCounts counts;
  const std::vector<OwnTile> row = host_->OwnRow();
  for (const OwnTile& t : row)
    if (t.id >= 0 && (t.inHand || t.meldKind == 1)) counts.Add(GetTileValue(t.id, rules_.ruleFlags), 1);
  int n = 0, value = 0;
  for (int v = 1; v < TileCounts::kSlots; ++v)
    if (counts[v] == 4) ++n, value = v;
  if (n == 1) {
    for (const OwnTile& t : row) {
      if (t.inHand && t.id >= 0 && GetTileValue(t.id, rules_.ruleFlags) == value) {
        host_->SetSelected(t.id, true);
        break;
      }
    }
  }
  return n;
}

// ---- notifications -----------------------------------------------------------------------------

void ClaimFlow::OnThrown(int32_t thrower, const std::array<int32_t, 8>& options, int32_t tile) {
  // State, clock and arrow are updated before the onlooker and own-throw exits, because those
  // cases still need to follow the turn.
  SetPendingClaim(0);
  host_->SetClock(rules_.claimSeconds);
  mayDraw_ = false;
  turnArrow_ = IsNextAfter(thrower) ? kTurnArrowOwn : 0;
  claimWindowOpen_ = true;
  if (rules_.lookOn || thrower == rules_.ownChair) return;
  if (rules_.quickPass && !AnyoneMayClaim(thrower, options)) {
    // Nobody waits on this tile: the turn moves on at once.
    claimWindowOpen_ = false;
    // One second is left on the clock when the own seat is next, instead of the full claim time.
    if (turnArrow_ == kTurnArrowOwn) host_->SetClock(1);
    return;
  }
  // The mask keeps the index inside the eight entries.
  const int32_t own = options[static_cast<size_t>(rules_.ownChair & 7)];
  // Set when a third chair could win on this tile; every record carries it along with the claim.
  int32_t otherHu = 0;
  for (int c = 0; c < rules_.chairCount && c < 8; ++c)
    if (c != thrower && c != rules_.ownChair && (options[static_cast<size_t>(c)] & kOptHu)) otherHu = 1;
  // Must run before the candidate lists are filled, since Clear would wipe them.
  for (int k = 1; k <= 5; ++k) {
    play::ClaimRecord& r = records_[static_cast<size_t>(k)];
    r.Clear();
    r[play::ClaimRecord::kSource] = thrower;
    r[play::ClaimRecord::kTile] = tile;
    r[play::ClaimRecord::kOtherHu] = otherHu;
  }
  const std::vector<int32_t> hand = HandIds(false);
  int out[play::kTileListEntries];
  const int j1 = rules_.joker1, j2 = rules_.joker2, f = rules_.ruleFlags;
  const int n = play::kTileListEntries;
  if (CanPeng(hand.data(), n, tile, j1, j2, f, out) & CLAIM_PENG) FillList(records_[kButtonPeng], out);
  if (CanMnGang(hand.data(), n, tile, j1, j2, f, out) & CLAIM_KONG) FillList(records_[kButtonGang], out);
  // Only the seat after the thrower may take a chi, so the local check is skipped for other seats.
  if (IsNextAfter(thrower) && rules_.chiAllowed && (CanChi(hand.data(), n, tile, j1, j2, f, out) & CLAIM_CHI))
    FillList(records_[kButtonChi], out);
  // Kept apart from the button state so that OnChiButton can bring peng and gang back when the
  // player leaves the chi choice.
  pengPossible_ = (own & kOptPeng) != 0;
  gangPossible_ = (own & kOptGang) != 0;
  // The server's bits alone decide what is offered; the local checks above only supply candidate
  // tiles.
  for (const OptionBit& o : kOptionBits) {
    records_[static_cast<size_t>(o.kind)][kOffered] = (own & o.bit) ? 1 : 0;
    SetButton(o.kind, (own & o.bit) != 0);
  }
}

bool ClaimFlow::AnyoneMayClaim(int32_t thrower, const std::array<int32_t, 8>& options) const {
  for (int c = 0; c < rules_.chairCount && c < 8; ++c)
    if (c != thrower && options[static_cast<size_t>(c)] != 0) return true;
  return false;
}

// A kong announced by another seat may be won on when the own options carry the hu bit. The pass
// record gets the same source and tile, because a refusal is sent from that record.
void ClaimFlow::OnGangClaimed(int32_t /*claimer*/, int32_t source, int32_t tile, int32_t kind, int32_t ownOptions) {
  if (kind == 2) host_->SetClock(rules_.claimSeconds);
  if (rules_.lookOn || !(ownOptions & kOptHu)) return;
  play::ClaimRecord& hu = records_[kButtonHu];
  hu[play::ClaimRecord::kRobKind] = kind;
  hu[play::ClaimRecord::kTile] = tile;
  hu[play::ClaimRecord::kSource] = source;
  hu[kOffered] = 1;
  records_[kButtonPass][play::ClaimRecord::kSource] = source;
  records_[kButtonPass][play::ClaimRecord::kTile] = tile;
  SetButton(kButtonHu, true);
  SetButton(kButtonPass, true);
}

void ClaimFlow::CancelPendingClaim() {
  SetAllButtons(false);
  claimWindowOpen_ = false;
  // A draw or a meld the server reports settles the tile: no answer is
  // waited for any more.
  claimReplyPending_ = false;
  // Without a pending claim the player's selection is left alone.
  if (pendingClaim_) {
    SetPendingClaim(0);
    host_->ClearSelection();
    host_->RedrawOwnRow();
  }
}

void ClaimFlow::UpdateGangButton() {
  if (!HasDrawnTile()) return;
  // Melds are included so that extending a laid peng is found as well as four tiles in the hand.
  // The count then requires a candidate still in the hand, because a meld tile alone gives nothing
  // to add.
  const std::vector<int32_t> ids = HandIds(true);
  int out[play::kTileListEntries];
  int count = 0;
  if (CanAnGangAny(ids.data(), play::kTileListEntries, rules_.joker1, rules_.joker2, rules_.ruleFlags, out) &
      CLAIM_KONG) {
    for (int i = 0; i < play::kTileListEntries; ++i)
      if (out[i] >= 0 && MeldKindOf(out[i]) == 0) ++count;  // a candidate must still be in the hand
  }
  gangPossible_ = count > 0;
  SetButton(kButtonGang, gangPossible_);
}

void ClaimFlow::UpdateHuButton(int32_t flags) {
  const int32_t drawn = DrawnTile();
  if (drawn < 0) return;
  // Remembered for ClaimHu, which puts this tile in the record when the win is on the own draw.
  huTile_ = drawn;
  huPossible_ = (flags & kOptHu) != 0;
  SetButton(kButtonHu, huPossible_);
}

// ---- buttons -----------------------------------------------------------------------------------

void ClaimFlow::OnActionButton(int kind) {
  if (rules_.lookOn) return;
  // A press by the player takes control back from auto play before the action runs.
  if (autoPlayOn_) host_->ToggleAutoPlay();
  switch (kind) {
    case kButtonPeng: OnPengButton(); break;
    case kButtonGang: OnGangButton(); break;
    case kButtonChi: OnChiButton(); break;
    case kButtonHu: OnHuButton(); break;
    case kButtonPass: OnPassButton(); break;
    default: break;
  }
}

void ClaimFlow::OnPassButton() {
  if (rules_.lookOn) return;
  SetAllButtons(false);
  req_->SendPass(records_[kButtonPass]);
}

// Sends the claim and asks for the meld at once. If other chairs have yet to answer, ExecutePeng
// leaves the claim pending and ResolvePendingClaim asks again.
void ClaimFlow::OnPengButton() {
  if (rules_.lookOn) return;
  host_->PlayActionVoice("peng0");
  SetAllButtons(false);
  req_->SendPengClaim(records_[kButtonPeng]);
  ExecutePeng();
}

void ClaimFlow::OnHuButton() {
  if (rules_.lookOn) return;
  ClaimHu();
}

// Works as a switch. The first press sends the claim and enters the choice of two hand tiles; a
// second press leaves it, restores the other buttons and drops the selection.
void ClaimFlow::OnChiButton() {
  if (rules_.lookOn || turnArrow_ != kTurnArrowOwn || !IsShown(kButtonChi)) return;
  if (!chiNormal_) {
    chiNormal_ = true;
    host_->ChoiceImage(kButtonChi, false);
    SetButton(kButtonPass, true);
    if (pengPossible_) SetButton(kButtonPeng, true);
    if (gangPossible_) SetButton(kButtonGang, true);
    host_->ClearSelection();
    host_->RedrawOwnRow();
    SetPendingClaim(0);
    return;
  }
  chiNormal_ = false;
  host_->ChoiceImage(kButtonChi, true);
  host_->PlayActionVoice("chi0");
  SetButton(kButtonGang, false);
  SetButton(kButtonPeng, false);
  SetButton(kButtonPass, false);
  req_->SendChiClaim(records_[kButtonChi]);
  host_->RedrawOwnRow();
  // claimReplyPending_ stays as it is here, so a pending chi kind without that flag means the
  // player is still choosing, not that the server is holding the claim.
  SetPendingClaim(CLAIM_KIND_CHI);
}

void ClaimFlow::OnGangButton() {
  if (rules_.lookOn) return;
  // With a drawn tile on the own turn the kong comes from the own tiles; otherwise the press
  // claims the tile another seat threw.
  if (turnArrow_ == kTurnArrowOwn && HasDrawnTile()) {
    if (!IsShown(kButtonGang)) return;
    host_->PlayActionVoice("gang0");
    const int n = CountConcealedGangs();
    // CountConcealedGangs has selected the tile when there is just one kong, so no choice is
    // needed. Any other number of selected tiles is ambiguous and nothing is sent.
    if (n < 2) {
      const std::vector<int32_t> sel = SelectedTiles();
      if (sel.size() != 1) return;
      OnGangChoiceTile(sel[0]);
      return;
    }
    if (gangNormal_) {
      gangNormal_ = false;
      host_->ChoiceImage(kButtonGang, true);
      host_->RedrawOwnRow();
      SetPendingClaim(CLAIM_KIND_GANG);
    } else {
      gangNormal_ = true;
      host_->ChoiceImage(kButtonGang, false);
      // Leaving the choice must not erase a kong the server is still holding, or
      // ResolvePendingClaim would no longer know what to repeat.
      if (!(claimReplyPending_ && pendingClaim_ == CLAIM_KIND_GANG)) {
        host_->ClearSelection();
        host_->RedrawOwnRow();
        SetPendingClaim(0);
      }
    }
    return;
  }
  host_->PlayActionVoice("gang0");
  SetAllButtons(false);
  std::vector<uint8_t> reply;
  if (req_->SendGangClaim(records_[kButtonGang], &reply)) ExecuteMnGang();
}

// Each click toggles a hand tile, and the second selected tile triggers the chi. Clicks on laid
// tiles are ignored.
void ClaimFlow::OnChiChoiceClick(int32_t tile) {
  if (rules_.lookOn) return;
  bool selected = false;
  for (const OwnTile& t : host_->OwnRow()) {
    if (t.id != tile) continue;
    if (!t.inHand) return;
    selected = t.selected;
  }
  host_->SetSelected(tile, !selected);
  if (SelectedTiles().size() == 2) ExecuteChi();
}

void ClaimFlow::OnGangChoiceClick(int32_t tile) {
  if (rules_.lookOn) return;
  bool selected = false;
  for (const OwnTile& t : host_->OwnRow())
    if (t.id == tile) selected = t.selected;
  host_->SetSelected(tile, !selected);
  const std::vector<int32_t> sel = SelectedTiles();
  if (sel.size() == 1) OnGangChoiceTile(sel[0]);
}

// The place of the first matching tile picks the kind of kong: laid in a peng means adding the
// fourth tile to it, still in the hand means a concealed kong. Without a match nothing is sent.
void ClaimFlow::OnGangChoiceTile(int32_t tile) {
  const std::vector<int32_t> same = CollectSameTiles(tile);
  if (same.empty()) return;
  const int kind = MeldKindOf(same[0]);
  if (kind == 1) ExecutePnGang(tile);
  else if (kind == 0) ExecuteAnGang(tile);
}

// ---- executes ----------------------------------------------------------------------------------

// The server holds an own claim until the other chairs have answered.
void ClaimFlow::WaitForOthers(int kind) {
  claimReplyPending_ = true;
  SetPendingClaim(kind);
}

// An own claim went through: the turn is the own seat's.
void ClaimFlow::TakeTurn() {
  Done();
  // The host is given the old arrow value, so this comes before the assignment.
  host_->MoveTurnArrow(turnArrow_, kTurnArrowOwn);
  turnArrow_ = kTurnArrowOwn;
}

// True only when the meld has been laid. A pending answer also returns false, with the claim noted
// for a later repeat.
bool ClaimFlow::ExecutePeng() {
  play::MeldCopy copy{};
  const int32_t code = req_->SendPengExecute(records_[kButtonPeng], &copy);
  switch (play::ClassifyAnswer(code)) {
    case play::ClaimAnswer::kPending:
      WaitForOthers(CLAIM_KIND_PENG);
      return false;
    case play::ClaimAnswer::kRefused:
      return false;
    case play::ClaimAnswer::kDone:
      break;
  }
  TakeTurn();
  host_->PlaceMeld(MeldPlace::kPeng, copy);
  host_->RedrawOwnRow();
  return true;
}

// Tens digits separate the suits and values from 30 up cannot form a run. Values 14 and 16 with a
// claimed 15 sort to 14, 15, 16 and pass; 19, 20, 21 fail because the tens differ. Both tiles must
// also still be in the hand, since the row may have changed since the click.
bool ClaimFlow::ChiPairValid(int32_t a, int32_t b) {
  const int32_t tile = records_[kButtonChi][play::ClaimRecord::kTile];
  int v[3] = {GetTileValue(a, rules_.ruleFlags), GetTileValue(b, rules_.ruleFlags), GetTileValue(tile, rules_.ruleFlags)};
  std::sort(v, v + 3);
  if (v[0] <= 0 || v[2] >= 30 || v[0] / 10 != v[2] / 10) return false;
  if (v[1] != v[0] + 1 || v[2] != v[1] + 1) return false;
  const std::vector<int32_t> hand = HandIds(false);
  const bool held = std::count(hand.begin(), hand.end(), a) && std::count(hand.begin(), hand.end(), b);
  int out[play::kTileListEntries];
  return held && (CanChi(hand.data(), play::kTileListEntries, tile, rules_.joker1, rules_.joker2, rules_.ruleFlags,
                         out) &
                  CLAIM_CHI);
}

bool ClaimFlow::ExecuteChi() {
  std::vector<int32_t> pair = SelectedTiles();
  const play::ClaimRecord& chi = records_[kButtonChi];
  // With one tile selected and only two candidates listed there is just one possible pair, so it
  // is completed from the record.
  if (pair.size() == 1 && chi[play::ClaimRecord::kCount] == 2) pair = {chi[kList], chi[kList + 1]};
  if (pair.size() != 2 || !ChiPairValid(pair[0], pair[1])) return false;
  play::MeldCopy copy{};
  const int32_t code = req_->SendChiExecute(chi, pair[0], pair[1], &copy);
  switch (play::ClassifyAnswer(code)) {
    case play::ClaimAnswer::kPending:
      WaitForOthers(CLAIM_KIND_CHI);
      // Pending counts as success here, unlike in ExecutePeng: ResolvePendingClaim treats false as
      // a lost chi and draws a tile instead.
      return true;
    case play::ClaimAnswer::kRefused:
      return false;
    case play::ClaimAnswer::kDone:
      break;
  }
  Done();
  SetAllButtons(false);
  host_->MoveTurnArrow(turnArrow_, kTurnArrowOwn);
  turnArrow_ = kTurnArrowOwn;
  host_->PlaceMeld(MeldPlace::kChi, copy);
  host_->ClearSelection();
  host_->RedrawOwnRow();
  // Comes after all buttons are switched off, which would otherwise cancel a kong offered here.
  UpdateGangButton();
  return true;
}

// Takes another seat's tile for a kong. The answer also brings the replacement tile, which the
// host shows after the meld is placed.
bool ClaimFlow::ExecuteMnGang() {
  play::MeldCopy copy{};
  play::DrawReply draw;
  const int32_t code = req_->SendMnGang(records_[kButtonGang], &copy, &draw);
  switch (play::ClassifyAnswer(code)) {
    case play::ClaimAnswer::kPending:
      WaitForOthers(CLAIM_KIND_GANG);
      host_->RedrawOwnRow();
      return false;
    case play::ClaimAnswer::kRefused:
      return false;
    case play::ClaimAnswer::kDone:
      break;
  }
  TakeTurn();
  host_->PlaceMeld(MeldPlace::kMnGang, copy);
  host_->RedrawOwnRow();
  host_->ShowReplacementLater(draw);
  return true;
}

bool ClaimFlow::ExecuteAnGang(int32_t tile) { return ExecuteAnGangAttempt(tile, 1); }

// Calls itself with the next attempt number after a failure and collects the matching tiles afresh
// each time. Attempt 1 may lead to attempt 2; if that fails too, the player is told and the hand
// stays as it was.
bool ClaimFlow::ExecuteAnGangAttempt(int32_t tile, int attempt) {
  std::vector<int32_t> same = CollectSameTiles(tile);
  std::array<int32_t, 3> others{-1, -1, -1};
  for (size_t i = 0; i < 3 && i < same.size(); ++i) others[i] = same[i];
  play::MeldCopy copy{};
  play::DrawReply draw;
  if (!req_->SendAnGang(tile, others, &copy, &draw)) {
    if (attempt < kAnGangAttempts) return ExecuteAnGangAttempt(tile, attempt + 1);
    host_->TellPlayer(kAnGangFailedText);
    return false;
  }
  mayDraw_ = false;
  SetPendingClaim(0);
  claimReplyPending_ = false;
  // Extends the running clock instead of restarting it: 7 seconds left become 10.
  host_->SetClock(host_->ClockValue() + 3);
  host_->PlaceMeld(MeldPlace::kAnGang, copy);
  host_->ClearSelection();
  host_->RedrawOwnRow();
  SetButton(kButtonGang, false);
  host_->ShowReplacementLater(draw);
  return true;
}

bool ClaimFlow::ExecutePnGang(int32_t tile) {
  play::ClaimRecord& gang = records_[kButtonGang];
  // The tile comes from the own hand, so the own chair is its source.
  gang[play::ClaimRecord::kSource] = rules_.ownChair;
  gang[play::ClaimRecord::kTile] = tile;
  std::array<int32_t, 3> peng{-1, -1, -1};
  size_t n = 0;
  for (const OwnTile& t : host_->OwnRow())
    if (n < 3 && !t.inHand && t.meldKind == 1 && t.id != tile && IsSameTileValue(t.id, tile, rules_.ruleFlags))
      peng[n++] = t.id;
  // When ResolvePendingClaim repeats a held kong the flag is still set, so the claim is not
  // announced a second time and only the execute request goes out.
  if (!claimReplyPending_) {
    std::vector<uint8_t> reply;
    if (!req_->SendPnGangClaim(gang, peng, &reply)) return false;
  }
  play::MeldCopy copy{};
  play::DrawReply draw;
  const int32_t code = req_->SendPnGang(gang, peng, &copy, &draw);
  switch (play::ClassifyAnswer(code)) {
    case play::ClaimAnswer::kPending:
      SetButton(kButtonHu, false);
      host_->SetClock(rules_.claimSeconds);
      WaitForOthers(CLAIM_KIND_GANG);
      host_->RedrawOwnRow();
      return false;
    case play::ClaimAnswer::kRefused:
      return false;
    case play::ClaimAnswer::kDone:
      break;
  }
  Done();
  host_->PlaceMeld(MeldPlace::kPnGang, copy);
  host_->ClearSelection();
  host_->RedrawOwnRow();
  SetButton(kButtonGang, false);
  host_->ShowReplacementLater(draw);
  return true;
}

// A win on the own draw and a win on another seat's tile have separate permissions: huPossible_
// from the last draw, or the offered mark in the record. The result is true for a pending answer
// as well as an accepted one.
bool ClaimFlow::ClaimHu() {
  if (rules_.lookOn) return false;
  SetAllButtons(false);
  play::ClaimRecord& hu = records_[kButtonHu];
  const bool selfDrawn = HasDrawnTile() && turnArrow_ == kTurnArrowOwn;
  if (!(selfDrawn ? huPossible_ : hu[kOffered] != 0)) return false;
  int32_t code = 0;
  if (selfDrawn) {
    hu[play::ClaimRecord::kTile] = huTile_;
    code = req_->SendZimoHu(hu);
  } else {
    code = req_->SendDiscardHu(hu);
  }
  if (code == play::kAnswerPending) {
    claimReplyPending_ = true;
    SetPendingClaim(CLAIM_KIND_HU);
  }
  return code != 0 && code != play::kAnswerRefused;
}

bool ClaimFlow::ThrowTile(int32_t tile) {
  if (rules_.lookOn || tile < 0 || !HasDrawnTile()) return false;
  // Only a throw the server took leaves the hand; a refused one stays put.
  if (!req_->SendThrow(tile)) return false;
  OnThrowTaken(tile);
  return true;
}

// Opens the claim time for the other seats and moves the arrow past the own seat before the host
// animates the tile.
void ClaimFlow::OnThrowTaken(int32_t tile) {
  SetAllButtons(false);
  mayDraw_ = false;
  SetPendingClaim(0);
  host_->SetClock(rules_.claimSeconds);
  host_->MoveTurnArrow(kTurnArrowOwn, kTurnArrowAfterOwn);
  turnArrow_ = kTurnArrowAfterOwn;
  host_->AnimateOwnThrow(tile);
}

bool ClaimFlow::CatchTile() {
  if (rules_.lookOn) return false;
  play::DrawReply draw;
  if (!req_->SendCatch(&draw)) return false;
  OnDrawTaken(draw);
  return true;
}

void ClaimFlow::OnDrawTaken(const play::DrawReply& draw) {
  host_->FlashWindow();
  claimReplyPending_ = false;
  claimWindowOpen_ = false;
  mayDraw_ = true;
  turnArrow_ = kTurnArrowOwn;
  // The row must hold the new tile before the button updates below, because they read it from the
  // host.
  host_->ShowOwnDraw(draw);
  // With flowers to replace, neither kong nor win is evaluated on this draw.
  if (host_->MarkFlowersSelectable() > 0) return;
  UpdateGangButton();
  UpdateHuButton(draw.options);
}

// Settles whatever is still open for the own seat: repeats a claim the server held, drops an
// unfinished chi choice, or plays on by throwing the drawn tile or drawing a new one.
void ClaimFlow::ResolvePendingClaim() {
  if (rules_.lookOn) return;
  SetAllButtons(false);
  if (claimReplyPending_) {
    switch (pendingClaim_) {
      case CLAIM_KIND_PENG:
        // Cleared before the call because ExecutePeng sets it again when the answer is still
        // pending.
        SetPendingClaim(0);
        ExecutePeng();
        return;
      case CLAIM_KIND_GANG: {
        SetPendingClaim(0);
        // No drawn tile means the held kong was on another seat's tile; otherwise it was the
        // fourth tile added to a peng, identified by the one selected tile.
        if (!HasDrawnTile()) {
          ExecuteMnGang();
        } else {
          const std::vector<int32_t> sel = SelectedTiles();
          if (sel.size() == 1) {
            const std::vector<int32_t> same = CollectSameTiles(sel[0]);
            if (!same.empty() && MeldKindOf(same[0]) == 1 && ExecutePnGang(sel[0])) return;
          }
        }
        claimReplyPending_ = false;
        return;
      }
      case CLAIM_KIND_HU:
        SetPendingClaim(0);
        ClaimHu();
        claimReplyPending_ = false;
        return;
      default:
        break;
    }
  } else if (pendingClaim_ == CLAIM_KIND_CHI) {
    SetPendingClaim(0);
    host_->ClearSelection();
  }
  if (turnArrow_ == kTurnArrowOwn && !gangNormal_) {
    SetPendingClaim(0);
    host_->ClearSelection();
    host_->RedrawOwnRow();
  }
  bool draw = false;
  if (claimReplyPending_ && pendingClaim_ == CLAIM_KIND_CHI) {
    // A chi that is laid or still held ends the work here; a failed one gives up the tile and goes
    // on to draw.
    if (ExecuteChi()) return;
    claimReplyPending_ = false;
    host_->ClearSelection();
    host_->RedrawOwnRow();
    draw = true;
  } else if (turnArrow_ == kTurnArrowOwn && HasDrawnTile()) {
    host_->ClearSelection();
    claimReplyPending_ = false;
    // A flower cannot be thrown: it is replaced, and the turn goes on.
    const int32_t drawn = DrawnTile();
    if (IsFlowerTile(drawn, rules_.joker1, rules_.joker2, rules_.ruleFlags)) host_->ReplaceFlower(drawn);
    else ThrowTile(drawn);
    host_->ToggleAutoPlay();
    return;
  } else {
    // Draws only on the own turn and once the previous throw is on the table.
    draw = turnArrow_ == kTurnArrowOwn && host_->PreviousThrowShown();
  }
  if (!draw) return;
  pendingClaim_ = 0;
  mayDraw_ = true;
  host_->SetClock(rules_.throwSeconds);
  CatchTile();
}

// Returns 0 when nothing is due, 1 after passing and 2 when the caller should throw. Calls count
// only while the own seat has something to answer, and the action comes on call number
// kAutoPlayDelay: with a delay of 3, two calls return 0 and the third acts.
int ClaimFlow::AutoPlayStep() {
  if (rules_.lookOn || !autoPlayOn_) return 0;
  if (turnArrow_ != kTurnArrowOwn && !IsShown(kButtonPass)) return 0;
  if (++autoPlayTicks_ < kAutoPlayDelay) return 0;
  autoPlayTicks_ = 0;
  if (IsShown(kButtonPass)) {
    // Called directly, since OnActionButton would switch auto play off.
    OnPassButton();
    return 1;
  }
  return HasDrawnTile() ? 2 : 0;
}
