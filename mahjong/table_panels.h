// CTablePanels: what the table view shows around the tiles: one seat board
// per screen position, the dice that open a hand and the deal they hand
// over to, and the info panel with the base silver and the joker. The view
// owns one, creates its objects as the view's children and hands it the
// frame's seat notices, the play notifications that concern the seats, and
// the opening's timed events.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "mahjong/player_board.h"

class CanvasObject;
class CDigitNumber;
class CMahjongData;
class CMahjongView;
class SpriteObject;
struct EventRecord;
struct UserRecord;

class CTablePanels {
 public:
  // Timed events of the opening, sent to the view.
  static constexpr int kFirstPairDone = 80001096;
  static constexpr int kRollDone = 80001097;     // param1: 1 two dice, 2 four dice
  static constexpr int kDealStep = 80001098;     // param1: the position dealt
  static constexpr int kDealDone = 80001099;
  static constexpr uint32_t kRollMs = 1000, kDealStepMs = 500;
  static constexpr double kDiceDepth = 5000, kInfoDepth = 10500, kJokerDepth = 10501;

  // What the panels ask of the session: the application's unless a test
  // sets its own.
  struct Session {
    std::function<BoardSeat(int)> seat;
    std::function<int()> ownChair;
    std::function<bool()> offline;
    std::function<bool()> replay;
    std::function<void(const std::string&)> systemText;
  };
  static Session ApplicationSession();

  CTablePanels(CMahjongView& view, CMahjongData* data);
  ~CTablePanels();

  // The game's boards (the template's CPlayerBoard without a maker).
  void SetBoardMaker(std::function<CPlayerBoard*()> maker) { maker_ = std::move(maker); }
  void SetSession(Session session) { session_ = std::move(session); }
  // The chair's seat as the session knows it (nobody outside the chairs).
  BoardSeat SeatOf(int chair) const { return session_.seat && ValidChair(chair) ? session_.seat(chair) : BoardSeat{}; }

  // The view's creation and layout.
  void Create(int chairCount);
  void Layout();

  // Frame notices (entering, users, the random table) and the opening's
  // timed events; true when taken.
  bool OnEvent(const EventRecord* rec);
  // The start data: the own board takes the own chair (every occupied chair
  // on the offline test table).
  void OnGameDataReady();
  void OnEnterGame();
  void SeatOccupiedChairs();
  void OnUserEnter(const UserRecord* user);
  void OnUserLeave(const UserRecord* user);
  void OnRandomTable();
  void OnPlayerReady(int chair);
  // The ready mark on every board whose chair the table record has ready.
  void ShowReadyMarks();
  // Another seated player dropped out: the line and the board's offline
  // mark (a looker-on sees every chair so). True when the user is the own
  // playing chair, which is here to read this and says so.
  bool OnPlayerOffline(int32_t userId, bool lookingOn);
  // A chair shown offline is back: the line and the mark off. False (and
  // nothing shown) when its board did not show it offline.
  bool OnPlayerBack(int chair, uint32_t colour);
  // Auto-play started or stopped for a chair: its board's mark.
  void ShowAutoPlay(int chair, bool on);
  // A flower shown (the flower notification's record; its chair is checked).
  void OnFlower(const uint8_t* record, size_t length);
  // One more flower on the chair's seat board.
  void CountFlower(int chair);

  // The hand: the boards' round reset and the dice roll; the roll hands
  // over to the deal, seat by seat from the banker, and the deal's end
  // shows the info panel and the banker's dice.
  void OnRoundStart();
  // A play notification while the opening still shows: it ends at once.
  void FinishOpening();
  bool IsOpening() const { return opening_ != Opening::kNone; }
  // Whether the hand of a position has been dealt (hidden until it is).
  bool IsDealt(int position) const { return position < 0 || position > 3 || (dealt_ >> position & 1) != 0; }
  // The deal's end: everything dealt, flowers counted, panel and dice shown.
  void OnDealFinished();
  // A running bout rebuilt from the table record.
  void OnRestored();
  // Between hands: marks, dice and the info panel go.
  void ResetTable();
  // The table's sprites cleared: the boards' rounds reset, the opening ends.
  void ClearRound();

  void UpdateInfoPanel(bool show);
  void DrawInfoPanel();
  void ShowDice();

  CPlayerBoard* Board(int position) const;
  CPlayerBoard* BoardOfChair(int chair) const;
  SpriteObject* Die(int i) const { return i >= 0 && i < 4 ? dice_[static_cast<size_t>(i)] : nullptr; }
  CanvasObject* InfoPanel() const { return info_; }
  CanvasObject* JokerCanvas() const { return joker_; }
  // The amount the info panel shows ("" before it was drawn).
  const std::string& InfoText() const { return infoText_; }

 private:
  enum class Opening { kNone, kRolling, kDealing };
  bool ValidChair(int chair) const;
  void RollDice();
  void StartDeal();
  void HideDice(int first, int last);
  void RestoreFlowers();
  void EventTo(EventRecord* e, int code, std::intptr_t param1) const;

  CMahjongView& view_;
  CMahjongData* data_;
  Session session_;
  std::function<CPlayerBoard*()> maker_;
  int chairs_ = 4;
  std::array<CPlayerBoard*, 4> boards_{};
  std::array<SpriteObject*, 4> dice_{};
  CanvasObject* info_ = nullptr;
  CanvasObject* joker_ = nullptr;
  CDigitNumber* digits_ = nullptr;
  std::string infoText_;
  Opening opening_ = Opening::kNone;
  // The opening's events carry its number: those of an opening that ended
  // early arrive later and are dropped.
  int serial_ = 0;
  int dealt_ = 0xF;
  int dealSteps_ = 0;
};
