// The game frame's model of one table: chairs, players and lookers-on, the
// status word and turn timing, the start checks and sequence, the end of a
// bout, teams, and the frame part of the bout result with its settlement
// (scores, silver, covered losses, fees, levels) and the platform's reports.
// The game server's user layer fills the players; this class never creates one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/qmt_lock.h"
#include "rules/table_records.h"

// A user at the table as the user layer hands it over. The table deletes the
// objects it removes with the delete flag.
class TablePlayer {
 public:
  // Virtual because the table deletes players through TablePlayer pointers; a derived player
  // object made by the user layer is then destroyed whole.
  virtual ~TablePlayer() = default;
  int32_t userId = 0;
  int32_t userFlags = 0;  // bit 1: losses may be refunded; 2, 4 (silver), 0x200, 0x400, 0x4000, ...
  // Starts at -1 because 0 is a real chair; -1 fails both ValidIndex and ValidChair, so an
  // unseated player cannot be mistaken for the one on chair 0.
  int32_t chair = -1;
  int32_t lookOn = 0;
  int32_t away = 0;
  int32_t score = 0;
  int32_t silver = 0;
  int32_t level = 0;
  int32_t playMinutes = 0;
  int32_t boutCount = 0;
  int32_t seedA = 0;  // word 11
  int32_t seedB = 0;  // word 12
};

// User id -> player, as the users map and the looker-on maps hold them.
class CUserMap {
 public:
  // The block size is just kept for BlockSize to report; std::map allocates by node and does not
  // use it.
  explicit CUserMap(int blockSize = 10) : blockSize_(blockSize) {}
  TablePlayer* Find(int32_t id) const;
  // A second Set with the same id overwrites the pointer and leaves the old object alive, so
  // whoever replaces a user must deal with the earlier object first.
  void Set(int32_t id, TablePlayer* p) { map_[id] = p; }
  // Erases the entry but not the player object. The result is false when the id was not in the
  // map, so removing twice does no harm here.
  bool Remove(int32_t id) { return map_.erase(id) != 0; }
  // Drops the pointers without deleting the players; objects that nobody else holds must be
  // deleted before this call.
  void RemoveAll() { map_.clear(); }
  int Count() const { return static_cast<int>(map_.size()); }
  // Iterates in ascending user id, not in chair or joining order. The reference is to the live
  // map, so removing the current entry during a loop invalidates the loop's iterator; step past it
  // first.
  const std::map<int32_t, TablePlayer*>& Entries() const { return map_; }
  int BlockSize() const { return blockSize_; }

 private:
  int blockSize_;
  std::map<int32_t, TablePlayer*> map_;
};

// Start error codes of CGameTable::StartBout.
inline constexpr int kStartChairEmpty = -10010;
inline constexpr int kStartSilverLow = -10001;
inline constexpr int kStartScoreLow = -10100;
inline constexpr int kStartScoreHigh = -10200;
inline constexpr int kStartPlayerBouts = -10300;
inline constexpr int kStartTableBouts = -10400;

// Table status bits of the frame level.
inline constexpr int32_t kTableStatusPlaying = 0x1;
// The table bits share one word, status_, so they can be set together: 0x1 and 0x2 give 0x3. Test
// them with a mask rather than by comparing the whole word.
inline constexpr int32_t kTableStatusWaiting = 0x2;
// 0x1000 is 4096 in decimal, the number that appears in SetStatus4096 and ClearStatus4096.
inline constexpr int32_t kTableStatus1000 = 0x1000;

// Chair status bits.
inline constexpr int32_t kChairStatusListed = 0x1;
inline constexpr int32_t kChairStatusReady = 0x2;
inline constexpr int32_t kChairStatusTimeUp = 0x8;
// Written in hex, this is decimal 16, the number in IsChairBit16.
inline constexpr int32_t kChairStatus16 = 0x10;
inline constexpr int32_t kChairStatusInactive = 0x20;

// Chair flag bit: start with the ready chairs only, scores from the saved records.
inline constexpr int32_t kChairFlagReadyStart = 0x1000;

// The frame level of a class hierarchy: the steps of a bout are virtual and the hooks give fixed
// answers, so a derived game can replace single steps. Per-chair state lies in parallel arrays
// under one chair index, so code that clears or moves a chair has to consider each array and not
// just seats_.
class CGameTable {
 public:
  static constexpr int kMaxChairs = kTableMaxChairs;
  static constexpr int kSavedWords = 18;

  // chairCount must not exceed kMaxChairs: the per-chair arrays have kMaxChairs elements, while
  // ValidChair compares with chairCount_ alone.
  CGameTable(int tableNumber, int stake, int levelUnit, int chairCount, uint32_t options, int spare,
             int unused = 0);
  virtual ~CGameTable();
  // Copying is ruled out because a second table would hold the same raw player pointers, and both
  // could delete the same player.
  CGameTable(const CGameTable&) = delete;
  CGameTable& operator=(const CGameTable&) = delete;

  // Table header and resets.
  virtual int SetTableInfo(const TableHeader& header);
  virtual void ClearTableInfo();
  virtual int HasTableInfo() const;
  // Does nothing at this level; a derived table overrides it to act on the table header.
  virtual void OnTableInfoHook() {}
  virtual void Reset(bool full);
  virtual void ClearChair(int chair);
  virtual int ResetBout();
  virtual void ResetAll();

  // Users and seats.
  virtual int AddPlayer(TablePlayer* p);
  // With deleteIt set, the player object is gone afterwards, so the caller must not use a pointer
  // it still holds. Without it, the object stays alive and remains the caller's concern.
  virtual int RemovePlayer(int32_t userId, bool deleteIt);
  // Needs the chair as well as the id because lookers-on are kept in a separate map per chair,
  // unlike the players, who share users_.
  virtual void RemoveLookerOn(int32_t userId, int chair);
  virtual void RemoveUser(int32_t userId, bool deleteIt);
  virtual int IsPlayer(int32_t userId) const;
  virtual int IsLookerOn(int32_t userId) const;
  virtual int IsFull() const;
  virtual int IsEmpty() const;
  virtual int IsFullAndReady() const;
  virtual int IsValidChair(int chair) const;
  virtual int GetUserCount() const;
  // The pointer is borrowed from the table; it stays good until that player is removed with the
  // delete flag, so do not keep it beyond the lock.
  virtual TablePlayer* FindPlayer(int32_t userId) const;
  virtual TablePlayer* FindLookerOn(int32_t userId) const;

  // The bout.
  virtual void PrepareBout();
  // Answers 1 unless a derived table overrides it.
  virtual int OnBoutPrepared() { return ReturnTrue(); }
  virtual void OnBeforePrepare() {}
  virtual void RollDice() {}
  // outChair receives the chair a refusal names (-1 when none).
  virtual int StartBout(int* outChair, const BoutSettings& settings);
  virtual int EndBout(GameResult& result, int word);

  // Records (the frame's parts; derived levels extend them).
  virtual int GetEnterInfoSize() const { return 88; }
  // The caller supplies the buffer, sized by GetEnterInfoSize, which is 88 bytes at this level. A
  // derived level that writes a longer record must override the size together with this method.
  virtual int FillEnterInfo(std::span<uint8_t> record, int a, int b);
  // Zero because the frame level has no table data of its own to size; a derived level overrides
  // this together with FillTableData, or the buffer and the content disagree. The start data pair
  // below works the same way.
  virtual int GetTableDataSize() const { return 0; }
  virtual int FillTableData(std::span<uint8_t> record, int chair, int lookOn);
  virtual int GetStartDataSize() const { return 0; }
  virtual int FillStartData(std::span<uint8_t> record, int chair, int lookOn);
  // Must agree with the type that NewResultRecord creates: a derived level that extends GameResult
  // overrides both, otherwise the size reported here covers just the frame part.
  virtual int GetResultDataSize() const { return static_cast<int>(GameResult::kFrameSize); }
  // A new zeroed result record of this level's type.
  virtual std::unique_ptr<GameResult> NewResultRecord() const { return std::make_unique<GameResult>(); }
  virtual int FillResultData(GameResult& result, int a, int b);
  virtual int ResultFlagHookA() { return ReturnFalse(); }
  virtual int ResultFlagHookB() { return ReturnFalse(); }

  // Status, teams and turns.
  virtual int IsStatusIdle() const;
  virtual int CountTeams() const;
  virtual int CountTeamMembers(int team) const;
  virtual int CountOtherTeamMembers(int team) const;
  virtual int FindNextTeammate(int chair, int team) const;
  virtual int FindNextOpponent(int chair, int team) const;
  virtual void ResetTeams();
  virtual int TeamHook() { return ReturnFalse(); }
  virtual int IsSameChair(int a, int b) const;
  virtual void UpdateFirstBoutFlag();
  virtual int OnBoutEnded();
  virtual int GetCurrentChair() const;
  virtual void SetCurrentChairTimed(int chair, int seconds);
  virtual void SetCurrentChair(int chair);
  virtual void StampTurnTime();
  virtual int NextChair(int chair) const;
  virtual int PrevChair(int chair) const;
  virtual void StartAtBanker();
  virtual int ChooseBanker();
  virtual int ChooseNextBanker(const GameResult& result);
  virtual int GetRecordWord0(const GameResult& result) const;
  virtual int GetRecordFlags(const GameResult& result) const;
  virtual void SetStatus(int32_t bits);
  virtual void ClearStatus(int32_t bits);
  virtual void SetStatusWord(int32_t value);
  virtual void SetPlaying();
  virtual void SetWaiting();
  virtual void SetStatus4096();
  virtual void ClearStatus4096();

  // Settlement.
  virtual int SettleScores(GameResult& result, int a, int b, std::span<int32_t> points);
  virtual int IsBankerWinner(const GameResult& result, int word, int chair);
  virtual int ScoreHookA() { return ReturnTrue(); }
  virtual int ScoreHookB() { return ReturnTrue(); }
  virtual void SetBoutMode(int word, int flag);
  virtual void SetBoutModeDraw();
  virtual int32_t GetFourthWord() const;
  virtual int CollectScores(int baseScore);
  virtual int CalcBaseDeposit(int multiplier);
  virtual int GetLevelIndexOf(int value, int unit) const;
  virtual void CalcLevels(std::span<const int32_t> scores, std::span<const int32_t> changes,
                          std::span<int32_t> levels);
  virtual int CalcBaseScore();
  virtual int CalcStake(std::span<const int32_t> silver, int stake);
  virtual void FillLevelNames(GameResult& result, int word, const LevelNameMap* names);
  virtual void StoreBaseDeposit(GameResult& result, int multiplier);
  virtual int SumValues(std::span<const int32_t> values) const;
  // balances is read-only, but changes is writable and carries the outcome back in the same array.
  // Keep a copy if the changes from before this step are still needed.
  virtual int CoverLosses(std::span<const int32_t> balances, std::span<int32_t> changes);
  // Like CoverLosses, this can rewrite changes in place, and it reports the fees in a separate
  // array. The order of the settlement steps therefore matters: a later step sees what an earlier
  // one left in changes.
  virtual int TakeTableFees(std::span<const int32_t> balances, std::span<int32_t> changes,
                            std::span<int32_t> fees);
  // Unlike TakeTableFees, this has no changes array to write to; the outcome goes into after and
  // fees, and balances stays as it was.
  virtual int TakeServiceFees(std::span<const int32_t> balances, std::span<int32_t> after,
                              std::span<int32_t> fees);
  virtual int GetFeeRate() const { return 5; }
  // feeTotal is 64-bit because a sum of 32-bit fees can outgrow int32_t: two fees of 2,000,000,000
  // make 4,000,000,000, above the limit of 2,147,483,647.
  virtual int CheckZeroSum(std::span<int32_t> changes, std::span<int32_t> fees, int64_t feeTotal);
  virtual void ApplyResult(GameResult& result, int word);
  virtual void FillDeposits(GameResult& result);
  virtual int FillPlayerResults(const GameResult& result, int value, std::span<ResultRow> rows);
  virtual void GetPlayMinutes(int* seconds, int* minutes) const;
  // The result hook; the mahjong table computes the chair scores here.
  virtual int FillResultHook(GameResult& result, int a, std::span<int32_t> scoreChanges,
                             std::span<int32_t> silverChanges);
  virtual void FillChairScores(GameResult& result);
  virtual int IsPlaying() const;
  virtual int JoinedWithinSeconds(int chair, int seconds) const;
  virtual int GetTurnAfterTimeout(int chair, int seconds) const;
  virtual int ComparePartners(int a, int b, int x) const;
  // Negating INT32_MIN would overflow, which is undefined for signed integers, so that one value
  // gives INT32_MAX instead. Thus 5 gives -5, and -2147483648 gives 2147483647; negating that
  // again gives -2147483647, not the starting value.
  virtual int Negate(int x) const { return x == INT32_MIN ? INT32_MAX : -x; }
  virtual int CalcPenalty(int chair, int multiplier, int* share);
  virtual int SplitAmong(int a, int b, int amount) const;
  virtual int AllOthersFlagged(int chair) const;
  // out: chair count, then a 52-byte entry per chair.
  virtual int FillPlayerList(std::span<uint8_t> out, const LevelNameMap* names) const;
  virtual int HasOpenFlag() const;
  virtual int NotAllFlag4() const;
  virtual int IsOverLimit(const GameResult& result) const;
  virtual int AnyFlag1024() const;
  virtual int AnyFlag80000() const;
  virtual int AnyFlag512() const;
  virtual int IsStatus2() const;
  virtual int IsIdleTooLong() const;
  virtual int AnyChairFlag1() const;
  virtual int HasUsers() const;
  virtual int IsTurnTimeUp() const;
  virtual int IsStalled() const;
  virtual int IsChairInactive(int chair) const;
  virtual int IsChairBit16(int chair) const;
  virtual int IsChairTimeUp(int chair) const;
  virtual int IncChairCounter(int chair);
  virtual int AnyChairFlag1Bool() const;
  virtual int IsBoutNumberZero() const;
  virtual int EndHook() { return ReturnTrue(); }
  virtual int ApplyBoutEnd(GameResult& result, int a, int b, int flag, const LevelNameMap* names);
  virtual int FillResultHeader(GameResult& result, int a, int b, int value, ResultRowHeader& header,
                               std::span<ResultRow> rows);
  virtual void AddTotals(std::span<const ResultRow> rows);
  virtual int ReapplyStoredResult(const ResultRowHeader& header, std::span<const ResultRow> rows,
                                  const LevelNameMap* names);
  virtual int32_t FindUserValue(int32_t userId) const;
  virtual int StartedWithinSeconds(int seconds) const;
  virtual int SetChairReady(int chair);
  // The countdown is off at the frame level; a derived table that wants one returns nonzero here.
  virtual int IsCountdownEnabled() const { return 0; }
  virtual int IsCountdownRunning() const;
  virtual int StartCountdown(int start, int seconds);
  virtual int GetCountdownSeconds() const;
  virtual int CountPlayersWithGames() const;
  virtual int GetCountdownRemaining(uint32_t now) const;
  virtual void StopCountdown();
  virtual void UpdateSitOutCounts();
  virtual void GetZeroTriple(int chair, int* a, int* b, int* c) const;
  virtual int FillPlayerResult(PlayerResultRecord* record, int word, int chair, int keep,
                               const LevelNameMap* names);
  virtual int FillPlayerResultHeader(const PlayerResultRecord& source, int a, int b, int chairCount,
                                     int value, ResultRowHeader& header, ResultRow& row);
  virtual void AddPlayerResultTotal(const ResultRow& row);
  virtual int FillPlayerResultRows(GameResult& result, int a, int b, int value, ResultRowHeader& header,
                                   std::span<ResultRow> rows);
  virtual int FillResultRows(const GameResult& result, int value, std::span<ResultRow> rows);
  virtual void FillAbsentMask(GameResult& result);
  // Takes one balance and one change, where CoverLosses takes spans for the table. The balance is
  // passed by value, so the outcome comes back through change and the return value.
  virtual int ClipLoss(int balance, int32_t* change) const;
  virtual int TakeChairFee(int balance, int32_t* change, int32_t* fee);
  virtual int TakeChairServiceFee(int balance, int32_t* fee, int32_t* after);
  virtual int CheckZeroPair(int32_t* change, int32_t* fee) const;
  virtual int AnyChairFlag64() const;
  virtual int AnyChairFlag2() const;
  virtual int AnyChairFlag4096() const;
  virtual int SaveHook() { return ReturnTrue(); }
  virtual void SavePlayerRecords(bool all);
  // Loss refunds are off at this level; a derived table returns nonzero to allow them.
  virtual int AreRefundsEnabled() const { return 0; }
  virtual void ApplyLossRefunds(int a, int b, std::span<const int32_t> changes);
  virtual int RefundLoss(int loss);
  // Probability in percent, then the weights of 10, 50, 100 and 0 percent.
  virtual std::array<int, 5> GetRefundTable() const { return {55, 84, 12, 4, 0}; }
  virtual int CollectRefundRows(std::span<int32_t> ids, std::span<int32_t> refunds) const;
  virtual int GetTimeValue() const { return 120; }
  virtual void ForwardChairResults(int chair, PeerRecord& peers);
  virtual void FillPeerRecord(int chair, PeerEntry& entry);
  virtual void FillPairResult(int chair, PeerEntry& entry);
  virtual void StorePairResults(int chair, const PeerRecord& peers);
  virtual const char* GetChairLabel(int chair) const;

  // Not virtual: the user layer's and the tests' access to the table.
  void AddLookerOn(TablePlayer* p);
  // Shared answer of the hooks above. It is not virtual, so a derived table changes a step by
  // overriding that step's hook, not this.
  int ReturnTrue() const { return 1; }
  int ReturnFalse() const { return 0; }
  // The inline accessors below do not take the lock themselves. A caller that needs several values
  // to belong to the same moment holds it around the whole group of calls.
  CQmtCriticalSection& Lock() { return lock_; }
  int TableNumber() const { return tableNumber_; }
  int ChairCount() const { return chairCount_; }
  uint32_t Options() const { return options_; }
  int32_t Status() const { return status_; }
  int Banker() const { return banker_; }
  // Stores the chair without a range check, unlike the per-chair setters further down, so the
  // caller must pass a valid chair.
  void SetBanker(int chair) { banker_ = chair; }
  int BoutNumber() const { return boutNumber_; }
  int BaseScore() const { return baseScore_; }
  int BaseSilver() const { return baseSilver_; }
  int BoutMode() const { return boutMode_; }
  const BoutSettings& Settings() const { return settings_; }
  // Null means either an empty chair or an index outside the array; use ValidIndex's range first
  // if the two must be told apart.
  TablePlayer* Seat(int chair) const { return ValidIndex(chair) ? seats_[chair] : nullptr; }
  // Gives -1 for a bad index because 0 is a value that teams_ really holds, being its initial
  // content.
  int Team(int chair) const { return ValidIndex(chair) ? teams_[chair] : -1; }
  int32_t ChairStatus(int chair) const { return ValidIndex(chair) ? chairStatus_[chair] : 0; }
  const std::string& BoutId() const { return boutId_; }
  const TableHeader& Header() const { return header_; }
  int AllFlag2() const { return allFlag2_; }
  int AllFlag4() const { return allFlag4_; }
  int AllFlag4000() const { return allFlag4000_; }
  int FirstBoutFlag() const { return firstBout_; }
  int SitOutCount(int chair) const { return ValidIndex(chair) ? sitOutCount_[chair] : 0; }
  uint32_t ThinkingTime(int chair) const { return ValidIndex(chair) ? thinkingTime_[chair] : 0; }
  // A reference needs an object to refer to, so a bad index yields the record of chair 0:
  // SavedRecord(-1) reads the same as SavedRecord(0). Check the chair before trusting the content.
  const std::array<int32_t, kSavedWords>& SavedRecord(int chair) const { return saved_[ValidIndex(chair) ? chair : 0]; }
  int32_t LossRefund(int chair) const { return ValidIndex(chair) ? lossRefund_[chair] : 0; }
  const CUserMap& Users() const { return users_; }
  // As with SavedRecord, a bad index falls back to the map of chair 0 and not to an empty map.
  const CUserMap& LookersOn(int chair) const { return lookers_[ValidIndex(chair) ? chair : 0]; }

  // Per-chair words that the user layer sets.
  void SetUserWordA(int chair, int32_t v) { if (ValidIndex(chair)) userWordA_[chair] = v; }
  // Replaces the whole word, so to add a bit, read the old value and combine: 0x2 plus 0x4 must be
  // passed as 0x6. A bad index is ignored without a sign. Neither the player's own userFlags nor
  // allFlag2_, allFlag4_ and allFlag4000_ follow this change.
  void SetUserFlags(int chair, int32_t v) { if (ValidIndex(chair)) userFlags_[chair] = v; }
  void SetChairFlags(int chair, int32_t v) { if (ValidIndex(chair)) chairFlags_[chair] = v; }
  // Overwrites the other status bits too; a chair that is listed and ready needs 0x1 | 0x2, that
  // is 0x3.
  void SetChairStatus(int chair, int32_t v) { if (ValidIndex(chair)) chairStatus_[chair] = v; }
  void SetJoinTime(int chair, uint32_t t) { if (ValidIndex(chair)) joinTime_[chair] = t; }
  // Writes chairFlagWord_, a different array from the chairFlags_ that SetChairFlags writes,
  // despite the similar names.
  void SetChairFlagWord(int chair, int32_t v) { if (ValidIndex(chair)) chairFlagWord_[chair] = v; }
  // Sets one direction, [a][b], and leaves [b][a] alone; a relation that holds both ways takes two
  // calls.
  void SetChairPair(int a, int b, int32_t v) { if (ValidIndex(a) && ValidIndex(b)) chairPair_[a][b] = v; }
  void SetJoinCheck(int32_t v) { joinCheck_ = v; }
  int32_t UserWordA(int chair) const { return ValidIndex(chair) ? userWordA_[chair] : 0; }
  int32_t UserFlags(int chair) const { return ValidIndex(chair) ? userFlags_[chair] : 0; }
  int32_t ChairFlags(int chair) const { return ValidIndex(chair) ? chairFlags_[chair] : 0; }
  uint32_t TurnStart() const { return turnStart_; }
  uint32_t TimeAllowance() const { return timeAllowance_; }

 protected:
  // Guards array access, not membership of the table. On a table of 4 chairs, index 4 passes here
  // if kMaxChairs is larger, but fails ValidChair.
  bool ValidIndex(int chair) const { return chair >= 0 && chair < kMaxChairs; }
  // The narrower test, for chairs that this table really has; it keeps loops and rules off the
  // spare array elements behind chairCount_.
  bool ValidChair(int chair) const { return chair >= 0 && chair < chairCount_; }
  // A seated player that is not away.
  TablePlayer* PresentPlayer(int chair) const;
  bool AnyChairFlags(int32_t bits) const;
  bool AnyUserFlags(int32_t bits) const;
  bool ReadyCountMode() const;
  // Reads the stored summary and not the chairs' flags, so a flag changed later does not by itself
  // switch a bout between scores and silver.
  bool SilverBout() const { return allFlag4_ != 0; }
  void SettleSilver(GameResult& result);
  // The tiered fee of one positive change (fee mode 6).
  int TieredFee(int change) const;
  int64_t SmallestPositive(std::span<const int32_t> values) const;
  void AccountTurn(uint32_t now);
  // out16 comes without a length, so the caller must provide the room, 16 characters going by its
  // name.
  void LevelName(int level, char* out16, const LevelNameMap* names) const;

  int tableNumber_;
  TableHeader header_;
  CQmtCriticalSection lock_;
  int stake_;
  int levelUnit_;
  int chairCount_;
  uint32_t options_;
  int spare_;
  // Finds a player by user id, while seats_ finds one by chair. Both hold raw pointers, so
  // deleting a player while either still has the pointer leaves it dangling.
  CUserMap users_{10};
  std::array<CUserMap, kMaxChairs> lookers_;
  std::array<TablePlayer*, kMaxChairs> seats_{};
  std::array<int32_t, kMaxChairs> userWordA_{};
  std::array<int32_t, kMaxChairs> userFlags_{};
  std::array<int32_t, kMaxChairs> chairFlags_{};
  int32_t allFlag2_ = 0;
  int32_t allFlag4_ = 0;
  int32_t allFlag4000_ = 0;
  int32_t joinCheck_ = 0;
  BoutSettings settings_;
  std::array<int32_t, kMaxChairs> lossRefund_{};
  int32_t firstBout_ = 0;
  int32_t boutNumber_ = 0;
  int32_t banker_ = 0;
  // Starts with 0 for each chair, which puts the chairs on one team until other values are
  // written.
  std::array<int32_t, kMaxChairs> teams_{};
  int32_t recordFlags_ = 0;
  std::array<uint32_t, kMaxChairs> joinTime_{};
  std::string boutId_;
  int32_t status_ = 0;
  uint32_t activity_ = 0;
  // -1 stands for no chair on turn, since 0 is a real chair; check it before using it as an index.
  int32_t turnChair_ = -1;
  uint32_t turnStamp_ = 0;
  // The time fields are unsigned, so subtracting start from now stays right when the counter wraps
  // once: a start of 0xFFFFFFF0 and a now of 0x10 give 0x20. Converting to signed or comparing the
  // two directly would lose that.
  uint32_t turnStart_ = 0;
  uint32_t boutStart_ = 0;
  std::array<uint32_t, kMaxChairs> thinkingTime_{};
  std::array<int32_t, kMaxChairs> chairFlagWord_{};
  std::array<uint32_t, kMaxChairs> chairTurnStart_{};
  std::array<int32_t, kMaxChairs> chairCounter_{};
  std::array<int32_t, kMaxChairs> chairStatus_{};
  std::array<std::array<int32_t, kMaxChairs>, kMaxChairs> chairPair_{};
  int32_t baseScore_ = 0;
  int32_t baseSilver_ = 0;
  int32_t boutMode_ = 0;
  uint32_t timeAllowance_ = 0;
  uint32_t tableStart_ = 0;
  uint32_t countdownStart_ = 0;
  int32_t countdownSeconds_ = 0;
  int32_t resultHeaderFlag_ = 0;
  std::array<int32_t, kMaxChairs> sitOutCount_{};
  // One row of kSavedWords words per chair, zero until filled; SavedRecord hands out a whole row
  // by reference, so later writes show through it.
  std::array<std::array<int32_t, kSavedWords>, kMaxChairs> saved_{};
  // Owned by the table and null until a result is stored, so test it before use. Storing another
  // one frees the earlier record, and references into it end there.
  std::unique_ptr<GameResult> storedResult_;
  // Starts at -1, matching the empty storedResult_; the two belong together and should change
  // together.
  int32_t storedWord_ = -1;
  // Peer pairs: [chair][other] -> words 20, 24 and 32 of the peer entry.
  std::vector<std::array<int32_t, 3>> pairTable_;
};
