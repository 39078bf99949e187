// A small knock-out match as the loopback server runs it: the person signs
// up (with a review when asked for), the start is checked against the
// number signed up, then rounds of tables of four play their bouts with
// robots in every other seat; after each round the lower half is washed out,
// until one table plays the final. The person receives the match-entry
// replies and the match notifications the client acts on; robots receive
// nothing. Nothing here touches a socket, and the clock can be a test's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tableserver/table_game.h"

namespace tableserver {

// Match requests, replies and notifications.
inline constexpr int32_t kReqMatchEnter = 201220;
inline constexpr int32_t kReqMatchBeginDone = 201221;
inline constexpr int32_t kReqMatchSignUp = 201231;
inline constexpr int32_t kReqMatchGiveUp = 201232;
inline constexpr int32_t kMatchEntered = 210500, kMatchNotSignedUp = 210521, kMatchWashedOut = 210531,
                         kMatchStarted = 210533, kMatchOver = 210534, kMatchCancelled = 210536,
                         kMatchSelfCancel = 210537, kMatchUnderReview = 210538, kMatchRejected = 210539,
                         kMatchLate = 210540;
inline constexpr int32_t kNtfKnockoutRound = 211150, kNtfRanking = 211170, kNtfMatchEnd = 211190,
                         kNtfMatchResult = 211191, kNtfMatchBegin = 211199, kNtfMatchCancel = 211201,
                         kNtfSignUpOk = 211203, kNtfWithdrawOk = 211204, kNtfWithdrawFailed = 211206,
                         kNtfTablesRemaining = 211220, kNtfSignUpCount = 211242;
inline constexpr int32_t kMatchStateWaiting = 100, kMatchStateRunning = 500, kMatchStateDone = 600;
inline constexpr size_t kMatchEnteredSize = 328;
inline constexpr size_t kMatchResultSize = 224;
inline constexpr size_t kMatchEndSize = 40;
inline constexpr size_t kMatchProgressSize = 28 + 64;

struct MatchSettings {
  uint64_t seed = 1;
  int players = 16;          // seats of the first round, the person's among them (a multiple of 4)
  int robotsSignedUp = 15;   // robots that sign up by themselves
  int minimumPlayers = 8;    // fewer at the start cancels the match
  int startSeconds = 30;     // from the server's start to the match's
  int boutsPerRound = 1;
  bool reviewSignUps = false;  // sign-ups wait for the check
  bool rejectSignUps = false;  // the check refuses them
  int reviewMs = 2000;
  bool robotPerson = false;  // a robot plays the person's seat (in-process tests)
  int robotDelayMs = 0;
  int32_t feeKind = 1, feeAmount = 100;
  int roomId = 1;
  int32_t personRankLevel = 2, personRankPoints = 40, nextLevelPoints = 100;
};

// The person's side: one call per notification the person is sent.
class MatchOutbox {
 public:
  virtual ~MatchOutbox() = default;
  virtual void MatchNotify(int32_t id, const Bytes& data) = 0;
  // Play notifications of the person's own table.
  virtual void TableNotify(int32_t id, const Bytes& data) = 0;
};

class MatchGame {
 public:
  enum class Entry { kNone, kReview, kRejected, kSignedUp, kGaveUp, kPlaying, kWashedOut };
  enum class Stage { kSigningUp, kRunning, kFinished, kCancelled };

  MatchGame(const MatchSettings& settings, MatchOutbox* outbox);
  ~MatchGame();
  MatchGame(const MatchGame&) = delete;
  MatchGame& operator=(const MatchGame&) = delete;

  // The clock in ms (the steady clock unless a test sets its own); the
  // time left to the start is kept.
  void SetClock(std::function<int64_t()> clock);

  // 201220 with a MatchLoginBlock: the entry reply, by the person's state.
  TableReply Enter(const Bytes& login);
  // Every other request of the person: sign-up, give-up, the begin answer,
  // and the play requests of the person's table.
  TableReply Handle(int32_t userId, int32_t id, const Bytes& body);
  // The person's connection ended.
  void Leave();
  int64_t Pump();

  Stage CurrentStage() const { return stage_; }
  Entry PersonEntry() const { return entry_; }
  int Round() const { return round_; }
  int PersonRank() const { return personRank_; }
  int SignedUp() const;
  int TablesPlaying() const;
  TableGame* PersonTable();

 private:
  struct Player {
    int32_t userId;
    std::string name;
    int64_t score = 0;
    int32_t played = 0;  // hands of the match
    bool out = false;
    int rank = 0;
  };
  class TableLink;

  int64_t Now() const { return clock_(); }
  void SendToPerson(int32_t id, const Bytes& data);
  void LeaveSeat();
  void Begin();
  void StartRound();
  void EndRound();
  void Finish();
  // Playing, or out of the match and watching it to its end.
  bool PersonInMatch() const { return entry_ == Entry::kPlaying || entry_ == Entry::kWashedOut; }
  // Ranks the players still in by score (then user id); the others keep theirs.
  void RankActivePlayers();
  // The ranking list: those still in first, by rank.
  void SendRanking();
  void SendResult(const Player& p);
  Bytes EnteredReply() const;
  Bytes ServerPlayer(const Player& p) const;
  Player* Person();

  MatchSettings settings_;
  MatchOutbox* outbox_;
  std::function<int64_t()> clock_;
  int64_t startAt_ = 0;
  int64_t reviewAt_ = -1;
  Stage stage_ = Stage::kSigningUp;
  Entry entry_ = Entry::kNone;
  int32_t personId_ = 0;
  std::string personName_;
  std::vector<Player> players_;
  std::vector<std::unique_ptr<TableLink>> links_;
  std::vector<std::unique_ptr<TableGame>> tables_;
  std::vector<std::vector<size_t>> seating_;  // players_ index per table chair
  int personTable_ = -1, personChair_ = -1;
  int round_ = 0;
  int personRank_ = 0;
  bool resultSent_ = false;
  int lastRemaining_ = -1;
};

}  // namespace tableserver
