// CMatchPanel: what the match shows over the table, kept apart from the
// widgets that draw it. Every state of the player's entry, the countdown, the
// welcome line, the begin and end animations, the knock-out banner, the
// tables still playing and the final result are data in a MatchPanelModel;
// the panel changes the model and asks its host for everything outside it
// (the connection, the chat, sounds, timers, the children of the frame). The
// frame object draws the model after every call (match_panel_view.h).
//
// Records from the server are read only within the length they arrived
// with: a short record reads as zeros past its end, and a text field stops
// at its NUL or at the end of its field.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "session/game_notify.h"
#include "session/game_records.h"

// The timers the panel asks for; each comes back through CMatchPanel::OnTimer.
enum class MatchTimer : int {
  CountdownTick,    // every second, as many times as asked
  SignUpEnable,     // the sign-up button comes back
  GiveUpEnable,     // the give-up button comes back
  KnockoutHide,     // the knock-out banner goes
  KnockoutTimeout,  // the bout's start is reported if it runs
  CloseFrame,       // the window closes after a final entry state
  BeginFadeDone,    // the begin animation has faded out
};

// One entry state: the reply that leads to it, its picture and what follows.
struct MatchEntryState {
  int32_t reply;
  const char* picture;
  bool stopsCountdown;  // the countdown stops before the picture
  bool offersSignUp;    // sign-up button and fee line under the picture
  int feeGap;           // pixels between the sign-up button and the fee line
  bool closes;          // the window closes after the close delay
};

inline constexpr MatchEntryState kMatchEntryStates[] = {
    {210521, "animation_NoSignUp", false, true, 10, false},
    {210537, "bit_SelfCancel", true, true, 5, false},
    {210531, "bit_Washout", false, false, 0, true},
    {210534, "bit_MatchEnd", false, false, 0, true},
    {210533, "bit_MatchStarted", false, false, 0, true},
    {210540, "bit_MatchLate", false, false, 0, true},
    {210536, "bit_SystemCancel", true, false, 0, true},
    {210538, "bit_WaitSignUpCheck", false, false, 0, true},
    {210539, "bit_SystemRejected", false, false, 0, true},
};
// The notification that cancels the match shows the same state as its reply.
inline constexpr int32_t kMatchCancelNotify = 211201;
inline constexpr int32_t kMatchCancelReply = 210536;

// Wait pictures by kind (PlayWaitAnimation).
inline constexpr const char* kWaitArrangeTable = "animation_WaitArrangeTable";
inline constexpr const char* kWaitCalcRank = "animation_WaitCaclRank";
inline constexpr const char* kWaitFinal = "animation_WaitFinal";
inline constexpr const char* kMatchBeginAnimation = "animation_MatchBegin";
inline constexpr const char* kMatchEndAnimation = "animation_MatchEnd";

// Delays in milliseconds.
inline constexpr uint32_t kMatchCloseDelayMs = 15000;
inline constexpr uint32_t kMatchButtonHoldMs = 5000;
inline constexpr uint32_t kKnockoutBannerMs = 2000;
inline constexpr uint32_t kKnockoutTimeoutMs = 15000;
// No withdrawal in the last minute before the start.
inline constexpr int32_t kGiveUpLastSeconds = 60;

// Colours of the match texts.
inline constexpr uint32_t kWelcomeColour = 527845;
inline constexpr uint32_t kWelcomePointsColour = 0xFF0000;
inline constexpr uint32_t kAwardLineColour = 0xFFFF;
inline constexpr uint32_t kRankPointsColour = 0xFFFF00;
inline constexpr uint32_t kBoardWhite = 0xFFFFFF;

// The result record (notification 211191) and what the panel reads of it.
struct MatchResultRecord : WireBlock<224> {
  static constexpr size_t kUserId = 12, kValue = 16, kRank = 20, kRankPointsGained = 24, kTickets = 28,
                          kSilver = 32, kAwardId = 36, kAwardText = 44, kNewRankLevel = 180,
                          kNewRankPoints = 184, kNextLevelPoints = 188;
  static constexpr size_t kKeptSize = 172;
  int32_t UserId() const { return Word(kUserId); }
  int32_t Rank() const { return Word(kRank); }
  int32_t AwardId() const { return Word(kAwardId); }
  std::string AwardText() const { return Text(kAwardText, kNewRankLevel - kAwardText); }
};
static_assert(sizeof(MatchResultRecord) == 224);
inline constexpr size_t kMatchEndRecordSize = 40;

// The progress record (notification 211220).
struct MatchProgressRecord {
  static constexpr size_t kPictureFlag = 16, kTables = 20, kPromoted = 24, kText = 28, kTextLimit = 64;
  static constexpr size_t kMinimum = kText;
};

// What the widgets show. The frame object draws exactly this.
struct MatchPanelModel {
  std::string waitPicture;  // the central picture (looping)
  bool waitShown = false;
  bool waitCentredOnTable = false;
  bool signUpShown = false, signUpEnabled = true;
  bool giveUpShown = false, giveUpEnabled = true;
  std::string feeText;
  bool feeShown = false;
  int feeGap = 10;
  std::string countdownText;
  bool countdownShown = false;
  std::string knockoutText;
  bool knockoutShown = false;
  std::string restText;
  bool restShown = false;
  std::string animation;  // begin or end animation, played once
  bool animationShown = false;
  bool animationFading = false;
  bool systemBoardShown = false;
  // The result dialog.
  bool resultShown = false;
  int32_t resultRank = 0;
  std::string resultRankText;
  std::string resultAwardText;
  bool resultAwardButton = false;  // else the exchange button
  bool dimShown = false;
  bool closing = false;  // the window closes when the close timer fires
};

// Everything the panel reaches outside itself. The defaults do nothing, so
// a host overrides what it has.
class MatchPanelHost {
 public:
  virtual ~MatchPanelHost() = default;
  // Application data; null while there is none.
  virtual MatchStateBlock* MatchState() { return nullptr; }
  virtual const MatchBlock* Match() { return nullptr; }
  virtual int32_t GetUserID() { return 0; }
  virtual ServerPlayerRecord* FindServerPlayer(int32_t userId) { (void)userId; return nullptr; }
  virtual int32_t KnockoutStage() { return 0; }
  virtual bool IsGamePlaying() { return false; }
  virtual void StoreMatchResult(int32_t value, int32_t rank) { (void)value, (void)rank; }
  virtual std::string MatchAwardUrl() { return {}; }
  virtual void SortRanking() {}
  virtual void RequestPanelUserAction() {}
  // The connection and the application.
  virtual bool MatchSignUp() { return false; }
  virtual bool MatchGiveUp() { return false; }
  virtual void SendRequest201221() {}
  virtual void SendRequest201161() {}
  virtual void EnterMatchGame() {}
  virtual void OpenUrlByHall(const std::string& url, int sign) { (void)url, (void)sign; }
  // The frame and its children.
  virtual void AddSystemText(const std::string& markup) { (void)markup; }
  virtual void ShowSystemBoard(const std::string& text, uint32_t colour, int size) { (void)text, (void)colour, (void)size; }
  virtual void PlaySound(const char* name) { (void)name; }
  virtual void DeliverEvent(const char* object, int32_t code, intptr_t param) { (void)object, (void)code, (void)param; }
  virtual void BringToFront() {}
  virtual void CloseWindow() {}
  // Timers: a handle (0 for none) and its cancellation.
  virtual uint64_t StartTimer(MatchTimer timer, uint32_t delayMs, int repeats) {
    (void)timer, (void)delayMs, (void)repeats;
    return 0;
  }
  virtual void CancelTimer(uint64_t handle) { (void)handle; }
  // The end and result shows go one after the other: the host delivers
  // CMatchPanel::OnQueuedShow once for every post, on a later turn.
  virtual void PostQueuedShow() {}
  // Written when a record is dropped.
  virtual void Log(const std::string& line) { (void)line; }
  // The model changed on a notification (the widgets redraw it).
  virtual void ModelChanged() {}
};

class CMatchPanel {
 public:
  explicit CMatchPanel(MatchPanelHost* host) : host_(host) {}

  const MatchPanelModel& Model() const { return model_; }

  // Entry replies (one per reply code) and the cancel notice; false for an
  // unknown code.
  bool ShowEntryState(int32_t reply);
  void OnMatchEntered();
  void ShowMatchWelcome();

  // Countdown.
  void StartCountdown();
  void OnCountdownTick();
  void StopCountdown();
  bool CountdownRunning() const { return countdown_ != 0; }

  // Buttons and their answers.
  void OnSignUpButton();
  void OnGiveUpButton();
  void OnSignUpOk();
  void OnWithdrawOk();
  void HideMatchSignUpWidgets();
  void HideMatchWaitWidgets();

  // The match itself.
  void OnMatchBegin();
  void PlayWaitAnimation(int kind);
  void ShowMatchAnimation(const char* image);
  void HideMatchAnimation();
  void OnKnockoutRound();
  void OnTablesRemaining(const uint8_t* data, size_t length);
  void QueueMatchEnd(const uint8_t* data, size_t length);
  void QueueMatchResult(const uint8_t* data, size_t length);
  void OnQueuedShow();
  void OnMatchEnd();
  void ShowMatchResult(const MatchResultRecord& record);
  void OpenAwardPage();
  void OpenExchangePage();
  void HideMatchNotice();
  const MatchResultRecord& LastResult() const { return last_; }

  // A timer the panel started has fired.
  void OnTimer(MatchTimer timer);

  // The dispatcher's frame calls that belong to the match, for a frame
  // object to forward to.
  GameFrameNotifyLink* NotifyLink() { return &link_; }

 private:
  class Link : public GameFrameNotifyLink {
   public:
    explicit Link(CMatchPanel& p) : p_(p) {}
    void OnKnockoutRound() override { p_.OnKnockoutRound(), p_.host_->ModelChanged(); }
    void QueueMatchEnd(const uint8_t* d, size_t n) override { p_.QueueMatchEnd(d, n), p_.host_->ModelChanged(); }
    void QueueMatchResult(const uint8_t* d, size_t n) override { p_.QueueMatchResult(d, n), p_.host_->ModelChanged(); }
    void OnMatchBegin(const uint8_t*, size_t) override { p_.OnMatchBegin(), p_.host_->ModelChanged(); }
    void ShowSystemCancel() override { p_.ShowEntryState(kMatchCancelReply), p_.host_->ModelChanged(); }
    void OnSignUpOk() override { p_.OnSignUpOk(), p_.host_->ModelChanged(); }
    void OnWithdrawOk() override { p_.OnWithdrawOk(), p_.host_->ModelChanged(); }
    void OnTablesRemaining(const uint8_t* d, size_t n) override { p_.OnTablesRemaining(d, n), p_.host_->ModelChanged(); }

   private:
    CMatchPanel& p_;
  };
  struct QueuedShow {
    bool result;
    std::vector<uint8_t> bytes;
  };

  bool Waiting();
  bool StartedOrFinished();
  void ShowWait(const std::string& picture);
  void OfferSignUp(int feeGap);
  void CancelTimer(uint64_t* handle);
  void Enqueue(bool result, const uint8_t* data, size_t length, size_t size);

  MatchPanelHost* host_;
  MatchPanelModel model_;
  Link link_{*this};
  uint64_t countdown_ = 0;
  uint64_t beginGroup_ = 0;
  MatchResultRecord last_{};
  std::deque<QueuedShow> queue_;
  bool posted_ = false;
};

// "比赛倒计时:" and the days, hours, minutes and seconds of s (days only when
// there are any, hours when they or the days are there, ...). Safe for any s.
std::string MatchCountdownText(int64_t seconds);
// The fee line of kind 1 (silver) or 2 (tokens); empty for other kinds.
std::string MatchFeeText(int32_t kind, int32_t amount);
// The rest-table line: empty below one table.
std::string MatchRestTableText(int32_t tables, int32_t promoted);
