// One table of this game as the loopback server plays it: seats for people
// and robots, the bout from the ready marks to the result, every play request
// with its reply, and the notifications each chair receives. Nothing here
// touches a socket: the server hands requests in and sends what the outbox
// receives, and the tests drive the same object in-process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/zorp_table.h"
#include "tableserver/side_services.h"
#include "tableserver/table_protocol.h"

namespace tableserver {

// A stacked deal for tests: the chair's hand, then the tiles it draws from
// the head of the wall, in order. A chair dealt one tile more than the hand
// holds (the banker) takes the first draw with its deal. Empty: shuffled.
struct DealStack {
  std::vector<int> ids;  // tile ids, the hand first
  int handTiles = 0;
  int chair = -1;        // -1: the chair of the first person to enter
  bool Active() const { return !ids.empty(); }
};

// Reads the hand and the draws in the hand notation ("111m 234p ...");
// false with *error when either is malformed, the hand is not 13 or 14
// tiles, or the two hold more than four of a tile together.
bool ParseDealStack(const std::string& hand, const std::string& draws, DealStack* out, std::string* error);

struct GameSettings {
  uint64_t seed = 1;
  int robots = 3;         // chairs 4 - robots .. 3 are robots
  int robotDelayMs = 0;   // how long a robot thinks before each move
  int bouts = 0;          // bouts to play before the table stops; 0 = no limit
  int baseScore = 1;
  // Bouts for silver: the base silver is this multiple of the table's stake
  // (every player is a silver player); 0 plays for score alone.
  int depositMultiplier = 1;
  int versionMajor = 1;
  int versionMinor = 0;
  int roomId = 1;
  int tableNumber = 1;
  int graceMs = 3000;     // a person's extra time past the throw and claim clocks
  int minimumFans = 0;    // fans a win needs; 0 keeps the table's own
  bool plainRobots = false;  // robots throw their first tile and claim only hu (a baseline)
  // An auto-playing client plays its own moves on the usual clocks (the
  // client's auto-play); otherwise the server plays for it at once.
  bool clientAutoPlay = false;
  // The table's quick pass: a throw nobody can claim does not wait out the claim clock.
  bool quickPass = false;
  SafeBoxSettings safeBox;   // the side bar's safe box
  DealStack stack;           // every bout's deal stacked for one chair
};

// Where the notifications go: one call per receiving chair, with the bytes
// exactly as that chair is sent them.
class TableOutbox {
 public:
  virtual ~TableOutbox() = default;
  virtual void Notify(int chair, int32_t id, const Bytes& data) = 0;
  // The same for an onlooker, by its user id.
  virtual void NotifyLooker(int32_t userId, int32_t id, const Bytes& data) { (void)userId, (void)id, (void)data; }
};

struct TableReply {
  bool send = true;  // false: the request expects no reply
  int32_t code = kResultOk;
  Bytes data;
};

class TableGame {
 public:
  static constexpr int kChairs = 4;
  enum class Phase { kIdle, kTurn, kClaims, kDraw, kRob, kOver };
  enum class SeatKind { kEmpty, kRobot, kPerson };

  TableGame(const GameSettings& settings, TableOutbox* outbox);
  ~TableGame();
  TableGame(const TableGame&) = delete;
  TableGame& operator=(const TableGame&) = delete;

  // The clock in ms; the steady clock unless a test sets its own.
  void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

  // A person enters with a LoginBlock; *chair receives the seat (-1 none).
  // A LoginBlock with the looker-on flag watches the chair it names: the
  // seat stays -1 and *looker receives the onlooker's user id.
  TableReply Enter(const Bytes& login, int* chair, int32_t* looker = nullptr);
  // The person's connection ended: a robot plays the seat out, then it is free.
  void Leave(int chair);
  // The onlooker went: the table hears it.
  void LeaveLooker(int32_t userId);
  TableReply Handle(int chair, int32_t id, const Bytes& body);
  TableReply HandleLooker(int32_t userId, int32_t id, const Bytes& body);
  // Runs everything that is due; returns ms until the next due step, -1 when
  // nothing waits on the clock.
  int64_t Pump();

  int BoutsPlayed() const { return boutsPlayed_; }
  bool Finished() const { return phase_ == Phase::kOver; }
  Phase CurrentPhase() const { return phase_; }
  int TurnChair() const { return turnChair_; }  // the chair to move or draw
  const CZorpTable& Table() const;
  const SideServices& Side() const { return *side_; }
  SeatKind Seat(int chair) const { return Valid(chair) ? seats_[chair].kind : SeatKind::kEmpty; }
  int StatsReports() const { return statsReports_; }
  // The chair the onlooker watches, -1 for none; whether it sees the tiles.
  int LookerChair(int32_t userId) const;
  bool LookerSees(int32_t userId) const;

  // Called after every change of the tiles, with what happened.
  std::function<void(const char* step)> onStep;
  // Called with every bout result before it is sent.
  std::function<void(const GameResult& result)> onResult;

 private:
  bool SharedRequest(int32_t userId, int chair, int lookOn, int32_t id, const Bytes& body, TableReply* r);
  struct SeatState {
    SeatKind kind = SeatKind::kEmpty;
    int32_t userId = 0;
    bool ready = false;
    bool autoPlay = false;
    bool leaving = false;
  };
  struct Looker {
    int32_t userId = 0;
    int chair = -1;
    bool sees = false;  // the watched player let it see the tiles, for this bout
  };
  enum class Claim { kNone, kPass, kPeng, kChi, kGang, kHu };  // 2..5 match ClaimBit
  struct Decision {
    bool decided = false;
    Claim claim = Claim::kNone;
    std::array<int32_t, 3> ids{-1, -1, -1};
    bool waitsReply = false;  // answered 210050: the result arrives as a notice
  };

  class Logic;
  static bool Valid(int c) { return c >= 0 && c < kChairs; }
  int64_t Now() const { return clock_(); }
  bool IsAutomatic(int chair) const;
  void Step(const char* what);
  void Broadcast(int32_t id, const Bytes& data, int except = -1);
  // To the chair and its onlookers; ToLookers alone for a chair that hears
  // the move in its reply.
  void SendTo(int chair, int32_t id, const Bytes& data);
  void ToLookers(int chair, int32_t id, const Bytes& data);
  Looker* FindLooker(int32_t userId);
  Bytes TableBodyOfLooker(const Looker& l) const;
  void AskSeeCards(int32_t looker);
  void SetPermission(int chair, int32_t looker, bool allow);
  Bytes TableBody(int chair) const;
  Bytes RunningTable(int chair, bool lookOn);
  Bytes EnterRecord(int chair, bool lookOn);

  // Bout flow.
  bool TryStart();
  void StartTurn(int chair, int drawn);
  void EnterDraw(int chair);
  void OpenClaims(int thrower, int tile);
  void EndBout(bool won);
  int ClaimOptionsAfterDraw(int chair, int drawn);

  // Moves; each returns the reply code and may fill the reply data.
  int DoThrow(int chair, int tile);
  int DoDraw(int chair, Bytes* reply);
  int DoFlower(int chair, int flower, Bytes* reply);
  int DoSelfHu(int chair, int tile);
  int DoAnGang(int chair, int tile, const std::array<int32_t, 3>& ids, Bytes* reply);
  int DoPnGang(int chair, int tile, const std::array<int32_t, 3>& ids, Bytes* reply, bool announced);
  void FinishKong(int chair, int32_t doneId, Bytes body, Bytes* reply, int requester);
  int Decide(int chair, Claim claim, const std::array<int32_t, 3>& ids, bool execute);
  void Resolve(int* winnerOut);
  int Priority(int chair, Claim claim) const;
  void RobotTurn(int chair);
  void RobotClaims();
  void RobotRobs();
  void ResolveRob();
  bool FinishAddedKong(Bytes* reply, int requester);

  GameSettings settings_;
  TableOutbox* outbox_;
  std::function<int64_t()> clock_;
  std::unique_ptr<Logic> table_;
  LevelNameMap levelNames_;  // the result's titles by score level
  std::unique_ptr<SideServices> side_;
  std::array<SeatState, kChairs> seats_{};
  std::vector<Looker> lookers_;
  Phase phase_ = Phase::kIdle;
  int64_t phaseStart_ = 0;
  int turnChair_ = -1;
  int drawnTile_ = -1;
  int thrower_ = -1;
  int thrownTile_ = -1;
  std::array<int32_t, kChairs> options_{};
  std::array<Decision, kChairs> decisions_{};
  // The kong that waits for the rob window: chair, tile, the peng ids, kind
  // (1 added, 2 concealed).
  int robChair_ = -1, robTile_ = -1, robKind_ = 0;
  std::array<int32_t, 3> robIds_{-1, -1, -1};
  bool robRequesterWaits_ = false;
  int boutsPlayed_ = 0;
  int statsReports_ = 0;
  bool inStep_ = false;
  int stackChair_ = -1;   // the chair the stacked deal goes to
  int requester_ = -1;    // the chair whose execute request is being answered
  Bytes lastKongReply_;   // the replacement draw for that chair's kong
};

}  // namespace tableserver
