/*
 * Reads server records of table events and passes them to two partners: the claim flow, which
 * keeps the claim, draw and turn state, and the view host, which plays voices, sets the clock and
 * shows tiles. A handler takes its words from fixed offsets and drops a record whose chair is not
 * at the table before it changes anything. The only state kept here is when the own auto-play last
 * stopped, stamped by the server's echo and checked when the player switches it on again.
 */
#include "mahjong/play_notifications.h"

#include "mahjong/view_texts.h"
#include "platform/bytes.h"

namespace {

// The word is taken only if all four bytes are inside the record: with n = 10 the word at 4 is
// read and the one at 8 gives 0. A null record gives 0 for every offset.
int32_t W(const uint8_t* r, size_t n, size_t at) { return r && at + 4 <= n ? platform::GetLeI32(r + at) : 0; }

bool IsChair(int32_t chair, int count) { return chair >= 0 && chair < count; }

}  // namespace

void PlayNotifications::OnCardsThrown(const uint8_t* r, size_t n) {
  const int32_t thrower = W(r, n, 4), tile = W(r, n, 84);
  const ClaimRules& rules = flow_->Rules();
  if (!IsChair(thrower, rules.chairCount)) return;
  // The own throw was shown when the server took it; its echo changes nothing.
  if (!rules.lookOn && thrower == Own() && !flow_->HasDrawnTile()) return;
  host_->ShowThrown(thrower, tile);
  std::array<int32_t, 8> options{};
  // Index c sits at 24 + 4 * c, so c = 3 is read at 36; options past the record's end stay 0.
  for (size_t c = 0; c < options.size(); ++c) options[c] = W(r, n, 24 + 4 * c);
  flow_->OnThrown(thrower, options, tile);
}

void PlayNotifications::OnCardCaught(const uint8_t* r, size_t n) {
  const int32_t chair = W(r, n, 0), tile = W(r, n, 4), wall = W(r, n, 8);
  const ClaimRules& rules = flow_->Rules();
  if (!IsChair(chair, rules.chairCount)) return;
  if (!rules.lookOn && chair == Own() && flow_->HasDrawnTile()) return;  // shown from the own draw's reply
  host_->ShowDrawn(chair, wall, tile);
  flow_->SetMayDraw(true);
  host_->SetClock(rules.throwSeconds);
  flow_->SetTurnArrow(chair == Own() ? kTurnArrowOwn : 0);
  host_->TurnTo(chair);
  flow_->CancelPendingClaim();
}

void PlayNotifications::OnClaimed(int32_t id, const uint8_t* r, size_t n) {
  const ClaimRules& rules = flow_->Rules();
  if (id == play::kNtfGangClaimed) {
    const int32_t claimer = W(r, n, 0), kind = W(r, n, 12);
    if (!IsChair(claimer, rules.chairCount)) return;
    host_->ChairVoice(claimer, "gang2");
    // The option words start at 16, one for each chair, and only the own one is handed on: own
    // chair 2 reads the word at 24.
    flow_->OnGangClaimed(claimer, W(r, n, 4), W(r, n, 8), kind, W(r, n, 16 + 4 * static_cast<size_t>(Own())));
    return;
  }
  const int32_t chair = W(r, n, 12);
  if (!IsChair(chair, rules.chairCount)) return;
  host_->ChairVoice(chair, id == play::kNtfChiClaimed ? "chi1" : "peng1");
  if (id == play::kNtfChiClaimed) host_->SetClock(rules.claimSeconds);
}

void PlayNotifications::OnMeldDone(int32_t id, const uint8_t* r, size_t n) {
  const ClaimRules& rules = flow_->Rules();
  const int32_t chair = W(r, n, 12);
  if (!IsChair(chair, rules.chairCount)) return;
  if (id == play::kNtfAnGangDone) {
    host_->ChairVoice(chair, "gang1");
    // kNtfAnGangDone adds 3 to what the clock shows, where the other melds restart it at the throw
    // time.
    host_->SetClock(host_->ClockValue() + 3);
  } else {
    host_->SetClock(rules.throwSeconds);
  }
  host_->PlaceReportedMeld(id, chair, r, n);
  if (id == play::kNtfPengDone || id == play::kNtfChiDone || id == play::kNtfMnGangDone) flow_->SetMayDraw(false);
  flow_->SetTurnArrow(chair == Own() ? kTurnArrowOwn : 0);
  host_->TurnTo(chair);
  // The three gang records carry a replacement tile as well, with its wall index at 40 and the
  // tile at 44.
  if (id == play::kNtfMnGangDone || id == play::kNtfAnGangDone || id == play::kNtfPnGangDone) host_->ShowDrawn(chair, W(r, n, 40), W(r, n, 44));
  flow_->CancelPendingClaim();
}

void PlayNotifications::OnFlower(const uint8_t* r, size_t n) {
  const ClaimRules& rules = flow_->Rules();
  const int32_t chair = W(r, n, 12), flower = W(r, n, 16), wall = W(r, n, 20), tile = W(r, n, 24);
  if (!IsChair(chair, rules.chairCount)) return;
  host_->ChairVoice(chair, "hua1");
  host_->RemoveFlower(chair, flower);
  flow_->SetMayDraw(false);
  host_->SetClock(rules.throwSeconds);
  host_->TurnTo(chair);
  // The turn goes to the next lower chair: with four chairs, 2 passes to 1 and 0 to 3. Adding the
  // chair count before taking 1 off keeps the remainder from going negative.
  if (wall == -1) {
    // No replacement left: the turn passes on.
    const int next = ((chair % rules.chairCount) + rules.chairCount - 1) % rules.chairCount;
    flow_->SetTurnArrow(next == Own() ? kTurnArrowOwn : 0);
    host_->TurnTo(next);
    host_->SetClock(rules.claimSeconds);
    return;
  }
  host_->ShowDrawn(chair, wall, tile);
  flow_->CancelPendingClaim();
}

void PlayNotifications::OnGameMessage(const uint8_t* r, size_t n, uint32_t nowTick) {
  const int32_t inner = W(r, n, 8), length = W(r, n, 16);
  // The payload begins at 20 with the chair. One too short to hold it gives -1, which IsChair
  // turns away, while a plain 0 would pass as a real chair.
  const int32_t chair = length >= 4 ? W(r, n, 20) : -1;
  if (!IsChair(chair, flow_->Rules().chairCount)) return;
  if (inner == play::kMsgPlayerBack) {
    host_->PlayerBack(chair);
    return;
  }
  if (inner == play::kMsgAutoPlayOn || inner == play::kMsgAutoPlayOff) {
    const bool on = inner == play::kMsgAutoPlayOn;
    host_->AutoPlayShown(chair, on);
    if (chair != Own() || flow_->Rules().lookOn) return;
    // Tested before the flag is set below, so only a change from on to off stamps the tick and a
    // repeated off does not restart the pause.
    if (!on && flow_->AutoPlayOn()) {
      autoPlayStopTick_ = nowTick;
      autoPlayEverStopped_ = true;
    }
    flow_->SetAutoPlayOn(on);
  }
}

bool PlayNotifications::ToggleAutoPlay(uint32_t nowTick, bool boutRuns) {
  if (!boutRuns || flow_->Rules().lookOn) return false;
  if (flow_->AutoPlayOn()) return req_->SendAutoPlay(false);
  // The flag is separate because tick 0 is a possible stop time and cannot also mean that
  // auto-play was never stopped.
  if (autoPlayEverStopped_) {
    const std::string wait = mahjong::AutoPlayWaitLine(autoPlayStopTick_, nowTick);
    if (!wait.empty()) {
      host_->AddSystemText(wait);
      return false;
    }
  }
  return req_->SendAutoPlay(true);
}
