// The own chair's side of the claims: which of the five action buttons are
// offered, what each sends, the chi and kong choice modes, the execute
// requests with the server's three answers (done, pending, refused), the
// resolution of a pending claim when the clock runs out, the own throw and
// draw, and the template's auto-play step. The table view owns one and
// draws what it reports through ClaimViewHost.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/play_requests.h"

// Button kinds; the same numbers as the claim kinds.
inline constexpr int kButtonPeng = 1;
inline constexpr int kButtonGang = 2;
inline constexpr int kButtonChi = 3;
inline constexpr int kButtonHu = 4;
inline constexpr int kButtonPass = 5;

// Bits of a chair's claim options word in a throw or kong notification.
inline constexpr int32_t kOptPeng = 0x1;
inline constexpr int32_t kOptGang = 0x2;
inline constexpr int32_t kOptChi = 0x4;
inline constexpr int32_t kOptHu = 0x8;
inline constexpr int32_t kOptPass = 0x20;

inline constexpr int kTurnArrowOwn = 6;
inline constexpr int kTurnArrowAfterOwn = 4;
inline constexpr int kAutoPlayDelay = 2;

// Melds the view places from an accepted claim.
enum class MeldPlace { kPeng, kChi, kMnGang, kAnGang, kPnGang };

// A tile of the own row as the claims see it: in the hand or in a meld.
struct OwnTile {
  int32_t id = -1;
  bool inHand = true;
  int meldKind = 0;  // 0 in the hand, 1 peng, 2 kong, 3 chi
  bool selected = false;
};

// What the flow asks of the view. Neutral defaults, so a test host
// overrides only what it watches.
class ClaimViewHost {
 public:
  virtual ~ClaimViewHost() = default;
  // Slot 0 first (the drawn tile, id -1 when none), then the rest of the row.
  virtual std::vector<OwnTile> OwnRow() { return {}; }
  virtual void SetSelected(int32_t id, bool selected) { (void)id, (void)selected; }
  virtual void ClearSelection() {}
  virtual void RedrawOwnRow() {}
  virtual void ButtonChanged(int kind, bool enabled) { (void)kind, (void)enabled; }
  // The kong or chi button shows its cancel image while its choice is open.
  virtual void ChoiceImage(int kind, bool cancel) { (void)kind, (void)cancel; }
  virtual void PlaceMeld(MeldPlace kind, const play::MeldCopy& body) { (void)kind, (void)body; }
  // The replacement tile after an own kong or flower, 200 ms later.
  virtual void ShowReplacementLater(const play::DrawReply& draw) { (void)draw; }
  virtual void ShowOwnDraw(const play::DrawReply& draw) { (void)draw; }
  // The thrown tile leaves the hand and shows enlarged; only after the server took it.
  virtual void AnimateOwnThrow(int32_t tile) { (void)tile; }
  // An own flower sent for its replacement; true when the server took it.
  virtual bool ReplaceFlower(int32_t tile) { (void)tile; return false; }
  virtual void SetClock(int seconds) { (void)seconds; }
  virtual int ClockValue() { return 0; }
  virtual void MoveTurnArrow(int from, int to) { (void)from, (void)to; }
  virtual void PlayActionVoice(const char* name) { (void)name; }
  virtual void FlashWindow() {}
  virtual void TellPlayer(const std::string& markup) { (void)markup; }
  virtual void ToggleAutoPlay() {}
  // The tile the chair before the own one threw is still on the table.
  virtual bool PreviousThrowShown() { return false; }
  // Flowers in the own hand go out before anything else: the other tiles
  // are dimmed and the buttons wait. The number of flowers held.
  virtual int MarkFlowersSelectable() { return 0; }
};

struct ClaimRules {
  int32_t ownChair = 0;
  int chairCount = 4;
  int32_t joker1 = -1, joker2 = -1;
  int32_t ruleFlags = 0;
  bool chiAllowed = true;
  bool lookOn = false;
  // The table skips the claim wait when nobody can claim a throw.
  bool quickPass = false;
  int throwSeconds = 15;
  int claimSeconds = 8;
};

class ClaimFlow {
 public:
  ClaimFlow(play::PlayRequests* requests, ClaimViewHost* host, ClaimRules rules);

  // Notifications.
  // A throw by another chair: fills the claim records from the own hand and
  // offers the buttons the server's option word allows.
  void OnThrown(int32_t thrower, const std::array<int32_t, 8>& options, int32_t tile);
  // A kong that the own chair may rob (option bit 8 for the own chair).
  void OnGangClaimed(int32_t claimer, int32_t source, int32_t tile, int32_t kind, int32_t ownOptions);
  void OnPassed() { ResolvePendingClaim(); }
  void CancelPendingClaim();

  // The own turn after a draw: kong from the hand, hu from the claim flags.
  void UpdateGangButton();
  void UpdateHuButton(int32_t flags);

  // Buttons (the view's events 80001120..80001124); an active auto-play is
  // switched off first.
  void OnActionButton(int kind);
  void OnPassButton();
  void OnPengButton();
  void OnGangButton();
  void OnChiButton();
  void OnHuButton();
  void OnChiChoiceClick(int32_t tile);
  void OnGangChoiceClick(int32_t tile);

  // Executes; true when the action was completed (chi: accepted).
  bool ExecutePeng();
  bool ExecuteChi();
  bool ExecuteMnGang();
  bool ExecuteAnGang(int32_t tile);
  bool ExecutePnGang(int32_t tile);
  // False only when the server refused (or nothing could be sent).
  bool ClaimHu();

  // The own throw of the drawn hand: true when the server took the tile.
  bool ThrowTile(int32_t tile);
  bool CatchTile();
  void ResolvePendingClaim();
  // The template's auto-play step on a clock tick: 1 passed, 2 the caller
  // throws its choice now, 0 nothing this tick.
  int AutoPlayStep();

  // State.
  bool IsShown(int kind) const { return kind >= 1 && kind <= 5 && !rules_.lookOn && enabled_[kind]; }
  void SetButton(int kind, bool on);
  void SetAllButtons(bool on);
  int PendingClaim() const { return pendingClaim_; }
  bool ClaimReplyPending() const { return claimReplyPending_; }
  bool MayDraw() const { return mayDraw_; }
  int TurnArrow() const { return turnArrow_; }
  void SetTurnArrow(int v) { turnArrow_ = v; }
  void SetMayDraw(bool v) { mayDraw_ = v; }
  bool AutoPlayOn() const { return autoPlayOn_; }
  // From a throw of another chair until its claims are settled.
  bool ClaimWindowOpen() const { return claimWindowOpen_; }
  void SetAutoPlayOn(bool on) { autoPlayOn_ = on; }
  bool GangButtonNormal() const { return gangNormal_; }
  bool ChiButtonNormal() const { return chiNormal_; }
  const play::ClaimRecord& Record(int kind) const { return records_[static_cast<size_t>(kind)]; }
  play::ClaimRecord& Record(int kind) { return records_[static_cast<size_t>(kind)]; }
  ClaimRules& Rules() { return rules_; }
  bool HasDrawnTile() { return DrawnTile() >= 0; }
  int32_t DrawnTile();
  // The own tiles of the same value as tile other than itself (3 for a kong).
  std::vector<int32_t> CollectSameTiles(int32_t tile);
  int CountConcealedGangs();

  // What follows a throw or a draw the server took (also when a replay
  // shows the own seat's recorded move).
  void OnThrowTaken(int32_t tile);
  void OnDrawTaken(const play::DrawReply& draw);

  // What the claims hold between notifications as bytes (the replay
  // player's checkpoints), and back; the senders and the view stay.
  void SaveState(std::vector<uint8_t>* out) const;
  bool RestoreState(const uint8_t* in, size_t length);
  static size_t StateSize();

 private:
  void SetPendingClaim(int kind);
  void Done();
  void WaitForOthers(int kind);
  void TakeTurn();
  bool IsNextAfter(int32_t thrower) const;
  bool AnyoneMayClaim(int32_t thrower, const std::array<int32_t, 8>& options) const;
  std::vector<int32_t> SelectedTiles();
  std::vector<int32_t> HandIds(bool withMelds);
  int MeldKindOf(int32_t id);
  bool ChiPairValid(int32_t a, int32_t b);
  bool ExecuteAnGangAttempt(int32_t tile, int attempt);
  void OnGangChoiceTile(int32_t tile);

  play::PlayRequests* req_;
  ClaimViewHost* host_;
  ClaimRules rules_;
  std::array<play::ClaimRecord, 9> records_{};
  std::array<bool, 6> enabled_{};
  bool claimReplyPending_ = false;
  int pendingClaim_ = 0;
  bool mayDraw_ = false;
  bool claimWindowOpen_ = false;
  int turnArrow_ = 0;
  bool autoPlayOn_ = false;
  int autoPlayTicks_ = 0;
  bool gangNormal_ = true, chiNormal_ = true;
  bool pengPossible_ = false, gangPossible_ = false, huPossible_ = false;
  int32_t huTile_ = -1;
};
