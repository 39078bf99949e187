/*
 * Drives the match display by changing model_ and leaves sending, sounds and timers to host_.
 * Entering a match starts the countdown; the begin, knock-out, end and result steps each hide
 * earlier parts before showing their own. End and result records are copied into queue_ and shown
 * one per posted message, in order of arrival. Timers return through OnTimer, and only the
 * countdown and the begin fade keep a handle, because those two may have to be cancelled.
 */
#include "frame/match_panel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/chat_escape.h"
#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "session/frame_events.h"

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text longer than 511 bytes is cut, as vsnprintf keeps the last byte for the terminator.
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// A word not wholly inside the data reads as 0: with a length of 10, offset 6 is read and offset 7
// is not.
int32_t WordAt(const uint8_t* data, size_t length, size_t at) {
  return data && at + 4 <= length ? platform::GetLeI32(data + at) : 0;
}

const MatchEntryState* FindState(int32_t reply) {
  // The cancel notification has no search of its own: it uses the entry of the cancel reply.
  if (reply == kMatchCancelNotify) reply = kMatchCancelReply;
  for (const MatchEntryState& s : kMatchEntryStates)
    if (s.reply == reply) return &s;
  return nullptr;
}

}  // namespace

// Leading units of 0 are dropped, but below a unit that is shown the smaller ones stay: 3605 gives
// 1小时0分5秒 and 59 gives only 59秒. Negative input counts as 0.
std::string MatchCountdownText(int64_t s) {
  if (s < 0) s = 0;
  const int64_t days = s / 86400, hours = s % 86400 / 3600, minutes = s % 3600 / 60;
  std::string text = "比赛倒计时:";
  if (days > 0) text += Printf("%lld天", static_cast<long long>(days));
  if (hours > 0 || days > 0) text += Printf("%lld小时", static_cast<long long>(hours));
  if (minutes > 0 || hours > 0 || days > 0) text += Printf("%lld分", static_cast<long long>(minutes));
  text += Printf("%lld秒", static_cast<long long>(s % 60));
  return text;
}

std::string MatchFeeText(int32_t kind, int32_t amount) {
  if (kind == 1) return Printf("报名费%d两\r\n", amount);
  if (kind == 2) return Printf("报名费%d通宝\r\n", amount);
  // Kinds other than 1 and 2 give no fee line.
  return {};
}

std::string MatchRestTableText(int32_t tables, int32_t promoted) {
  if (tables < 1) return {};
  // Without a promoted count only the number of tables is told.
  if (promoted < 1) return Printf("还有%d桌游戏中", tables);
  return Printf(" 还有%d桌游戏中，前%d名晋级", tables, promoted);
}

// Without a state block the match counts as not yet started: this gives true and StartedOrFinished
// false.
bool CMatchPanel::Waiting() {
  const MatchStateBlock* m = host_->MatchState();
  return !m || m->State() < kMatchStateStarted;
}

bool CMatchPanel::StartedOrFinished() {
  const MatchStateBlock* m = host_->MatchState();
  return m && m->State() >= kMatchStateStarted;
}

// A handle of 0 means no timer, so a second call on the same handle does nothing.
void CMatchPanel::CancelTimer(uint64_t* handle) {
  if (*handle) host_->CancelTimer(*handle);
  *handle = 0;
}

void CMatchPanel::ShowWait(const std::string& picture) {
  model_.waitPicture = picture;
  model_.waitShown = true;
  // Off by default: a caller that wants the picture centred on the table sets the flag after this
  // call, as OnTablesRemaining does.
  model_.waitCentredOnTable = false;
}

void CMatchPanel::OfferSignUp(int feeGap) {
  model_.signUpShown = true;
  model_.signUpEnabled = true;
  const MatchBlock* match = host_->Match();
  // Without a match block, or with a fee of 0, the fee fields keep what they had.
  if (match && match->FeeAmount() != 0) {
    model_.feeText = MatchFeeText(match->FeeKind(), match->FeeAmount());
    model_.feeShown = true;
    model_.feeGap = feeGap;
  }
}

bool CMatchPanel::ShowEntryState(int32_t reply) {
  const MatchEntryState* s = FindState(reply);
  // False tells the caller that the reply is not in the table of entry states and that nothing was
  // changed.
  if (!s) return false;
  QmtLog("match: entry state %d (%s)", reply, s->picture);
  if (s->stopsCountdown) StopCountdown();
  ShowWait(s->picture);
  if (s->offersSignUp) OfferSignUp(s->feeGap);
  // The flag lets only the first closing state start the timer; later ones still change the
  // picture.
  if (s->closes && !model_.closing) {
    model_.closing = true;
    host_->StartTimer(MatchTimer::CloseFrame, kMatchCloseDelayMs, 1);
  }
  return true;
}

void CMatchPanel::OnMatchEntered() {
  QmtLog("match: entered");
  StartCountdown();
  const MatchStateBlock* m = host_->MatchState();
  const int32_t signedUp = m ? m->SignedUp() : 0;
  for (const char* child : {"MainGame", "SubSystem"}) {
    host_->DeliverEvent(child, EVENT_MATCH_ENTERED, 0);
    host_->DeliverEvent(child, EVENT_SIGNUP_COUNT, signedUp);
  }
  // The button is withheld after the start and in the last seconds before it. StartCountdown has
  // already taken a second off, so the lowered value is tested.
  if (!StartedOrFinished() && !(m && m->Seconds() > 0 && m->Seconds() <= kGiveUpLastSeconds)) {
    model_.giveUpShown = true;
    model_.giveUpEnabled = true;
  }
  host_->DeliverEvent("SubSystem", EVENT_CLEAR_CHAT_BOX, 0);
  ShowMatchWelcome();
}

void CMatchPanel::ShowMatchWelcome() {
  // A user id of 0 is not looked up, and without an own record there is no welcome text.
  const ServerPlayerRecord* own = host_->GetUserID() ? host_->FindServerPlayer(host_->GetUserID()) : nullptr;
  if (!own) return;
  const MatchStateBlock* m = host_->MatchState();
  // Both values come from the server: the difference is taken wide.
  const int64_t needed = int64_t{m ? m->NeededPoints() : 0} - own->Word(ServerPlayerRecord::kRankPoints);
  const int64_t nextLevel = int64_t{own->Word(ServerPlayerRecord::kRankLevel)} + 1;
  host_->AddSystemText(Printf(
      " <z=vq系统通知><c=%u> 欢迎加入比赛,您还需要获得:\r\n<c=%u>%lld段位分<c=%u>升入<z=bit_Duan,%lld><m=obf加油>\r\n",
      kWelcomeColour, kWelcomePointsColour, static_cast<long long>(needed), kWelcomeColour,
      static_cast<long long>(nextLevel)));
}

void CMatchPanel::StartCountdown() {
  MatchStateBlock* m = host_->MatchState();
  if (!m) return;
  // The old timer goes first, so entering again does not leave two of them counting the same
  // seconds.
  CancelTimer(&countdown_);
  const int32_t s = m->Seconds();
  if (s > 0 && !StartedOrFinished()) {
    // The first tick runs at once, so the text appears without a second's wait. From 60 it shows
    // 59 and the timer then gets 59 ticks, the last of which shows 0.
    OnCountdownTick();
    const int32_t left = m->Seconds();
    if (left > 0) countdown_ = host_->StartTimer(MatchTimer::CountdownTick, 1000, left);
  } else if (!StartedOrFinished()) {
    model_.countdownText = MatchCountdownText(0);
    model_.countdownShown = true;
  }
}

void CMatchPanel::OnCountdownTick() {
  MatchStateBlock* m = host_->MatchState();
  const int32_t s = m ? m->Seconds() : 0;
  // A tick that comes after the start, or with no seconds left, ends the countdown and does not
  // count below 0.
  if (!m || StartedOrFinished() || s <= 0) {
    StopCountdown();
    return;
  }
  // The host's own block is counted down, so other readers of Seconds, such as OnMatchEntered, see
  // the time that remains.
  m->SetWord(MatchStateBlock::kSeconds, s - 1);
  model_.countdownText = MatchCountdownText(s - 1);
  model_.countdownShown = true;
  if (s - 1 <= kGiveUpLastSeconds) model_.giveUpShown = false;
}

void CMatchPanel::StopCountdown() {
  CancelTimer(&countdown_);
  model_.countdownShown = false;
}

void CMatchPanel::OnSignUpButton() {
  if (!model_.signUpEnabled) return;
  host_->MatchSignUp();
  // Disabled until SignUpEnable fires, so a quick second press sends no second request.
  model_.signUpEnabled = false;
  host_->StartTimer(MatchTimer::SignUpEnable, kMatchButtonHoldMs, 1);
}

void CMatchPanel::OnGiveUpButton() {
  if (!model_.giveUpEnabled) return;
  host_->MatchGiveUp();
  // The same hold as for signing up, with a timer of its own.
  model_.giveUpEnabled = false;
  host_->StartTimer(MatchTimer::GiveUpEnable, kMatchButtonHoldMs, 1);
}

void CMatchPanel::OnSignUpOk() {
  QmtLog("match: signed up");
  // Must come before the board is shown, because it also clears systemBoardShown.
  HideMatchSignUpWidgets();
  host_->ShowSystemBoard("恭喜您，报名成功！", kBoardWhite, 16);
  model_.systemBoardShown = true;
  host_->EnterMatchGame();
}

void CMatchPanel::OnWithdrawOk() {
  QmtLog("match: gave up");
  // As in OnSignUpOk, hiding comes first so that the board's flag set below survives.
  HideMatchSignUpWidgets();
  host_->ShowSystemBoard("您已退赛！", kBoardWhite, 16);
  model_.systemBoardShown = true;
  host_->EnterMatchGame();
}

void CMatchPanel::HideMatchSignUpWidgets() {
  model_.signUpShown = false;
  model_.giveUpShown = false;
  model_.waitShown = false;
  model_.systemBoardShown = false;
  model_.feeShown = false;
  model_.restShown = false;
  StopCountdown();
}

// Unlike HideMatchSignUpWidgets, this leaves the countdown, the fee and the system board alone.
void CMatchPanel::HideMatchWaitWidgets() {
  model_.waitShown = false;
  model_.restShown = false;
  model_.signUpShown = false;
  model_.giveUpShown = false;
}

void CMatchPanel::OnMatchBegin() {
  QmtLog("match: begins");
  host_->BringToFront();
  host_->DeliverEvent("SubSystem", EVENT_MATCH_BEGIN, 0);
  HideMatchSignUpWidgets();
  // Shows the picture only for a moment: the lines below hide it but keep waitPicture, so
  // BeginFadeDone can bring it back by setting waitShown alone.
  PlayWaitAnimation(1);
  model_.waitShown = false;
  model_.restShown = false;
  host_->PlaySound("Snd_GameStart");
  ShowMatchAnimation(kMatchBeginAnimation);
  // Set after ShowMatchAnimation, which clears it.
  model_.animationFading = true;
  // A repeated begin restarts the fade; the older timer would otherwise end the new animation
  // early.
  CancelTimer(&beginGroup_);
  // The fade runs 50 steps of 30 ms down to nothing.
  beginGroup_ = host_->StartTimer(MatchTimer::BeginFadeDone, 50 * 30, 1);
}

// Kinds 1, 3 and 4 have a picture; another kind leaves the wait display as it is.
void CMatchPanel::PlayWaitAnimation(int kind) {
  const char* picture = kind == 1 ? kWaitArrangeTable : kind == 3 ? kWaitCalcRank : kind == 4 ? kWaitFinal : nullptr;
  if (picture) ShowWait(picture);
}

void CMatchPanel::ShowMatchAnimation(const char* image) {
  model_.animation = image;
  model_.animationShown = true;
  model_.animationFading = false;
}

void CMatchPanel::HideMatchAnimation() {
  model_.animationShown = false;
  model_.animationFading = false;
}

void CMatchPanel::OnKnockoutRound() {
  QmtLog("match: knock-out round %d", host_->KnockoutStage());
  HideMatchWaitWidgets();
  HideMatchAnimation();
  const int32_t round = host_->KnockoutStage();
  // A stage of 0 or less shows no banner, but the event and the time-out below still go out.
  if (round > 0) {
    model_.knockoutText = Printf("定局淘汰第%d轮", round);
    model_.knockoutShown = true;
    host_->StartTimer(MatchTimer::KnockoutHide, kKnockoutBannerMs, 1);
  }
  host_->DeliverEvent("MainGame", EVENT_MATCH_STAGE, 0);
  host_->StartTimer(MatchTimer::KnockoutTimeout, kKnockoutTimeoutMs, 1);
}

void CMatchPanel::OnTablesRemaining(const uint8_t* data, size_t length) {
  const MatchStateBlock* m = host_->MatchState();
  // Progress arriving after the finish is ignored, so it cannot bring the wait picture back over
  // the end of the match.
  if (m && m->State() >= kMatchStateFinished) return;
  if (!data || length < MatchProgressRecord::kMinimum) {
    host_->Log(Printf("match progress of %zu bytes dropped", length));
    return;
  }
  // The text may come without a terminator, so the search stops at the end of the data or at
  // kTextLimit, whichever is nearer. The subtraction is unsigned and relies on the length check
  // above.
  const size_t room = std::min(length - MatchProgressRecord::kText, MatchProgressRecord::kTextLimit);
  const auto* text = reinterpret_cast<const char*>(data + MatchProgressRecord::kText);
  const std::string named(text, strnlen(text, room));
  // With the flag set the text names a wait picture; with 0 it is a line for the chat.
  if (WordAt(data, length, MatchProgressRecord::kPictureFlag) != 0) {
    if (!named.empty()) {
      ShowWait(named);
      model_.waitCentredOnTable = true;
    }
  } else if (!named.empty()) {
    host_->AddSystemText(" <z=vq系统通知><c=255> " + named);
  }
  const int32_t tables = WordAt(data, length, MatchProgressRecord::kTables);
  // A count below 1 leaves the earlier text and its visibility unchanged.
  if (tables >= 1) {
    model_.restText = MatchRestTableText(tables, WordAt(data, length, MatchProgressRecord::kPromoted));
    model_.restShown = true;
  }
}

void CMatchPanel::Enqueue(bool result, const uint8_t* data, size_t length, size_t size) {
  // The copy has the record's full size; what the server left out reads as 0.
  QueuedShow show{result, std::vector<uint8_t>(size, 0)};
  if (data) std::memcpy(show.bytes.data(), data, std::min(length, size));
  queue_.push_back(std::move(show));
  // At most one post is outstanding; OnQueuedShow posts again while entries remain.
  if (!posted_) {
    posted_ = true;
    host_->PostQueuedShow();
  }
}

void CMatchPanel::QueueMatchEnd(const uint8_t* data, size_t length) {
  // The begin fade is called off, because its last step would hide the end animation, which uses
  // the same fields.
  CancelTimer(&beginGroup_);
  model_.animationFading = false;
  Enqueue(false, data, length, kMatchEndRecordSize);
}

void CMatchPanel::QueueMatchResult(const uint8_t* data, size_t length) {
  // A short result is dropped, as its words are shown and stored. QueueMatchEnd makes no such
  // check, since OnMatchEnd reads nothing from its record.
  if (length < MatchResultRecord::kSize) {
    host_->Log(Printf("match result of %zu bytes dropped", length));
    return;
  }
  Enqueue(true, data, length, MatchResultRecord::kSize);
}

void CMatchPanel::OnQueuedShow() {
  if (queue_.empty()) {
    // Clearing the flag lets the next Enqueue post again.
    posted_ = false;
    return;
  }
  QueuedShow show = std::move(queue_.front());
  queue_.pop_front();
  // The entry is taken out and the next post made before the show runs, so posted_ and queue_
  // already agree if the show leads to another Enqueue.
  posted_ = !queue_.empty();
  if (posted_) host_->PostQueuedShow();
  if (!show.result) {
    OnMatchEnd();
    return;
  }
  MatchResultRecord record;
  record.Load(show.bytes.data());
  ShowMatchResult(record);
}

void CMatchPanel::OnMatchEnd() {
  HideMatchWaitWidgets();
  HideMatchAnimation();
  host_->PlaySound("Snd_GameWin");
  ShowMatchAnimation(kMatchEndAnimation);
}

void CMatchPanel::ShowMatchResult(const MatchResultRecord& record) {
  // Kept for OpenAwardPage, which needs the award id after this call. It is cleared first because
  // only the first kKeptSize bytes are copied.
  last_.Clear();
  last_.CopyBytes(0, record.bytes.data(), MatchResultRecord::kKeptSize);
  HideMatchWaitWidgets();
  host_->DeliverEvent("MainGame", EVENT_MATCH_RESULT_OPEN, 0);
  host_->StoreMatchResult(record.Word(MatchResultRecord::kValue), record.Rank());
  // A result already on display stays. The new record has been kept and stored by now, but the
  // texts and the player's words are not changed.
  if (model_.resultShown) return;
  // A user id of 0 marks a free record: it names nobody.
  if (record.UserId() != 0) {
    if (ServerPlayerRecord* p = host_->FindServerPlayer(record.UserId())) {
      // ShowMatchWelcome reads the rank level and points from this record, so the next welcome
      // counts from the new values.
      p->SetWord(ServerPlayerRecord::kRankLevel, record.Word(MatchResultRecord::kNewRankLevel));
      p->SetWord(ServerPlayerRecord::kRankPoints, record.Word(MatchResultRecord::kNewRankPoints));
      p->SetWord(ServerPlayerRecord::kMatchEntry, record.Word(MatchResultRecord::kNextLevelPoints));
    }
  }
  model_.resultRank = record.Rank();
  model_.resultRankText = Printf("第%d名", record.Rank());
  std::string award = "\r\n";
  // The award's name is the server's text: shown as it is, never as mark-up.
  if (record.AwardId() > 0)
    award += Printf("  <c=%u>%s\r\n", kAwardLineColour, EscapeChatText(record.AwardText()).c_str());
  // An amount of 0 gets no line, for silver as for tickets; rank points need to be above 0.
  if (const int32_t silver = record.Word(MatchResultRecord::kSilver)) award += Printf("  银两   +%d\r\n", silver);
  if (const int32_t tickets = record.Word(MatchResultRecord::kTickets)) award += Printf("  奖券   +%d\r\n", tickets);
  award += "\r\n";
  if (const int32_t gained = record.Word(MatchResultRecord::kRankPointsGained); gained > 0)
    award += Printf("  <c=%u>段位分   +%d", kRankPointsColour, gained);
  model_.resultAwardText = award;
  model_.resultAwardButton = record.AwardId() > 0;
  model_.resultShown = true;
  QmtLog("match: result, rank %d", record.Rank());
  model_.dimShown = true;
  host_->SortRanking();
  host_->RequestPanelUserAction();
  host_->DeliverEvent("MainGame", EVENT_MATCH_RESULT_SHOWN, 0);
}

void CMatchPanel::OpenAwardPage() {
  // The id is that of the last record received, which can be newer than the result on display.
  host_->OpenUrlByHall(Printf("%s&act=lj&awardid=%d", host_->MatchAwardUrl().c_str(), last_.AwardId()), 1);
}

void CMatchPanel::OpenExchangePage() {
  host_->OpenUrlByHall(host_->MatchAwardUrl() + "&act=dj", 1);
}

void CMatchPanel::HideMatchNotice() {
  // With the flag down, the next ShowMatchResult fills the panel again.
  model_.resultShown = false;
  model_.dimShown = false;
}

void CMatchPanel::OnTimer(MatchTimer timer) {
  switch (timer) {
    case MatchTimer::CountdownTick:
      OnCountdownTick();
      break;
    case MatchTimer::SignUpEnable:
      model_.signUpEnabled = true;
      break;
    case MatchTimer::GiveUpEnable:
      model_.giveUpEnabled = true;
      break;
    case MatchTimer::KnockoutHide:
      model_.knockoutShown = false;
      break;
    case MatchTimer::KnockoutTimeout:
      // The request goes out only if a game is playing when the time-out ends.
      if (host_->IsGamePlaying()) host_->SendRequest201161();
      break;
    case MatchTimer::CloseFrame:
      host_->CloseWindow();
      break;
    case MatchTimer::BeginFadeDone:
      // The timer has run out, so a later CancelTimer must not pass its old handle to the host.
      beginGroup_ = 0;
      model_.animationShown = false;
      model_.animationFading = false;
      host_->SendRequest201221();
      // The group's last step: the wait animation comes back.
      model_.waitShown = true;
      break;
  }
}
