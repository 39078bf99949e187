/*
 * Runs one game table: it owns the user objects, seats them, starts and ends bouts, keeps the turn
 * clock and settles score and silver. users_ holds the objects, while seats_ and lookers_ point
 * into it. StartBout checks the conditions, fixes the settings and hands the first turn to the
 * banker; ApplyBoutEnd turns a result into changes, fees and levels and writes them to the
 * players; EndBout then clears the state these steps read, so it comes last. Silver changes and
 * the fees taken must add up to zero. Times are 32-bit ticks compared by unsigned subtraction.
 */
#include "rules/game_table.h"

#include <algorithm>
#include <cstring>

#include "net/qmt_util.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "rules/random.h"
#include "rules/rules_kit_game.h"

namespace {

// Milliseconds in 32 bits. The counter wraps, so elapsed time is taken as now - then in uint32_t,
// which stays right across one wrap; two stamps must not be compared with < directly.
uint32_t Now() { return platform::TickCount(); }

// ceil(a / b) for a >= 0, b > 0.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

// Null for an unknown id; the lookup adds no entry to the map.
TablePlayer* CUserMap::Find(int32_t id) const {
  auto it = map_.find(id);
  return it == map_.end() ? nullptr : it->second;
}

// The chair count is clamped to 0..kMaxChairs because the loops below run to chairCount_ and index
// arrays of kMaxChairs entries without a further check.
CGameTable::CGameTable(int tableNumber, int stake, int levelUnit, int chairCount, uint32_t options, int spare,
                       int /*unused*/)
    : tableNumber_(tableNumber),
      stake_(stake),
      levelUnit_(levelUnit),
      chairCount_(std::clamp(chairCount, 0, kMaxChairs)),
      options_(options),
      spare_(spare) {
  // The qualified call names this class's Reset: no derived part exists yet during construction,
  // nor any more in the destructor.
  CGameTable::Reset(true);
  header_ = TableHeader{};
  for (auto& s : saved_) s.fill(0);
}

// Deletes the users still at the table, since the table owns the objects in users_.
CGameTable::~CGameTable() { CGameTable::Reset(true); }

// ---- header and resets ----

int CGameTable::SetTableInfo(const TableHeader& header) {
  // The bout number goes on from the one in the header: with 5 there, the next StartBout makes it
  // 6. The status word is replaced as a whole, so a playing bit does not survive this call.
  header_ = header;
  boutNumber_ = header_.BoutNumber();
  turnStamp_ = activity_ = Now();
  status_ = kTableStatusWaiting;
  return status_;
}

void CGameTable::ClearTableInfo() { header_ = TableHeader{}; }

int CGameTable::HasTableInfo() const { return header_.Presence() != 0; }

// A full reset also drops the users, seats, flags, settings, banker and bout number. A partial
// one, as EndBout uses, keeps these and clears what belongs to a single bout, the ready marks in
// chairStatus_ included.
void CGameTable::Reset(bool full) {
  const uint32_t now = Now();
  if (full) {
    // The objects are deleted through users_ alone. lookers_ and seats_ hold the same pointers and
    // are just emptied, since deleting there too would free an object twice.
    for (const auto& [id, p] : users_.Entries()) delete p;
    users_.RemoveAll();
    for (auto& m : lookers_) m.RemoveAll();
    seats_.fill(nullptr);
    userWordA_.fill(0);
    userFlags_.fill(0);
    chairFlags_.fill(0);
    allFlag2_ = allFlag4_ = allFlag4000_ = 0;
    joinCheck_ = 0;
    baseScore_ = baseSilver_ = 0;
    settings_ = BoutSettings{};
    firstBout_ = boutNumber_ = banker_ = 0;
    // -1 means no team, which the team counts leave out; 0 would put the chair into team 0.
    teams_.fill(-1);
    recordFlags_ = 0;
    joinTime_.fill(0);
    tableStart_ = now;
    sitOutCount_.fill(0);
    for (auto& e : pairTable_) e.fill(0);
  }
  boutId_.clear();
  status_ = 0;
  activity_ = now;
  turnChair_ = -1;
  // Zero in turnStart_ and boutStart_ means not started: AccountTurn then adds nothing and
  // StartedWithinSeconds answers 0.
  turnStamp_ = turnStart_ = boutStart_ = timeAllowance_ = 0;
  thinkingTime_.fill(0);
  chairFlagWord_.fill(0);
  chairTurnStart_.fill(0);
  chairCounter_.fill(0);
  chairStatus_.fill(0);
  for (auto& row : chairPair_) row.fill(0);
  boutMode_ = 0;
  storedResult_.reset();
  storedWord_ = -1;
  StopCountdown();
  resultHeaderFlag_ = 0;
  for (auto& s : saved_) s.fill(0);
  lossRefund_.fill(0);
}

// Clears the arrays kept per chair but not users_: whoever empties a seat must take the player out
// of users_ separately, as RemovePlayer does first.
void CGameTable::ClearChair(int chair) {
  if (!ValidIndex(chair)) return;
  seats_[chair] = nullptr;
  lookers_[chair].RemoveAll();
  userWordA_[chair] = userFlags_[chair] = chairFlags_[chair] = 0;
  teams_[chair] = -1;
  joinTime_[chair] = 0;
  thinkingTime_[chair] = 0;
  chairFlagWord_[chair] = 0;
  chairCounter_[chair] = 0;
  chairStatus_[chair] = 0;
  chairTurnStart_[chair] = 0;
  sitOutCount_[chair] = 0;
}

// Lies between the two forms of Reset: users, seats, teams, user and chair flags and the ready
// marks stay, but the settings, banker and bout number go, which Reset(false) would keep. A
// running countdown is not stopped here.
int CGameTable::ResetBout() {
  const uint32_t now = Now();
  allFlag2_ = allFlag4_ = allFlag4000_ = 0;
  joinCheck_ = 0;
  baseScore_ = baseSilver_ = 0;
  settings_ = BoutSettings{};
  firstBout_ = boutNumber_ = banker_ = 0;
  recordFlags_ = 0;
  status_ = 0;
  activity_ = now;
  turnChair_ = -1;
  turnStamp_ = turnStart_ = boutStart_ = timeAllowance_ = 0;
  boutMode_ = 0;
  storedResult_.reset();
  storedWord_ = -1;
  tableStart_ = now;
  resultHeaderFlag_ = 0;
  thinkingTime_.fill(0);
  chairFlagWord_.fill(0);
  chairCounter_.fill(0);
  chairTurnStart_.fill(0);
  for (auto& row : chairPair_) row.fill(0);
  for (auto& s : saved_) s.fill(0);
  for (auto& e : pairTable_) e.fill(0);
  return 0;
}

void CGameTable::ResetAll() { Reset(true); }

// ---- users and seats ----

int CGameTable::AddPlayer(TablePlayer* p) {
  // The player's own chair field chooses the seat and must be valid before the call. A refusal
  // returns -1 and leaves the object with the caller; on success the table owns it.
  if (!p || !ValidChair(p->chair)) return -1;
  if (GetUserCount() >= chairCount_ || seats_[p->chair]) return -1;
  seats_[p->chair] = p;
  // The ready mark belongs to the chair, not the player, so a newcomer must not inherit it from
  // whoever sat there before.
  chairStatus_[p->chair] &= ~kChairStatusReady;
  users_.Set(p->userId, p);
  return GetUserCount();
}

// A looker-on's chair field names the chair it watches. With a chair out of range it is still
// entered in users_, so the table can find and delete it, but it is in no chair's map.
void CGameTable::AddLookerOn(TablePlayer* p) {
  if (!p) return;
  users_.Set(p->userId, p);
  if (ValidIndex(p->chair)) lookers_[p->chair].Set(p->userId, p);
}

// Returns the chair the user named, or -1 for an unknown id or a chair out of range, even when the
// user was removed. With deleteIt false the object leaves the table undeleted and the caller has
// to free it.
int CGameTable::RemovePlayer(int32_t userId, bool deleteIt) {
  TablePlayer* p = users_.Find(userId);
  if (!p) return -1;
  // chair and seated are worked out now because p may be deleted before they are used below.
  const int chair = p->chair;
  const bool seated = ValidIndex(chair) && seats_[chair] == p;
  if (seated) seats_[chair] = nullptr;
  users_.Remove(userId);
  for (auto& m : lookers_)
    if (m.Find(userId) == p) m.Remove(userId);
  if (deleteIt) delete p;
  if (!ValidIndex(chair)) return -1;
  // A looker-on names the chair it watches: the player seated there stays.
  if (seated) ClearChair(chair);
  return chair;
}

// The id is taken out of the given chair's looker map in each case, but the object is deleted only
// when it holds no seat.
void CGameTable::RemoveLookerOn(int32_t userId, int chair) {
  TablePlayer* p = users_.Find(userId);
  // A seated player is not a looker-on: leave it (and its seat) alone.
  const bool seated = p && ValidIndex(p->chair) && seats_[p->chair] == p;
  if (p && !seated) {
    users_.Remove(userId);
    for (auto& m : lookers_)
      if (m.Find(userId) == p) m.Remove(userId);
    delete p;
  }
  if (ValidIndex(chair)) lookers_[chair].Remove(userId);
}

// With deleteIt the user leaves users_, its seat and the looker maps before the object is freed.
// Without it only the looker maps change: the user stays in users_ and keeps its seat.
void CGameTable::RemoveUser(int32_t userId, bool deleteIt) {
  TablePlayer* p = users_.Find(userId);
  if (deleteIt && p) {
    users_.Remove(userId);
    // Never leave a seat pointing at a deleted object.
    for (auto& s : seats_)
      if (s == p) s = nullptr;
    for (auto& m : lookers_)
      if (m.Find(userId) == p) m.Remove(userId);
    delete p;
  }
  for (auto& m : lookers_) m.Remove(userId);
}

// An unknown id is neither player nor looker-on: this and IsLookerOn both return 0 for it.
int CGameTable::IsPlayer(int32_t userId) const {
  const TablePlayer* p = users_.Find(userId);
  return p && p->lookOn == 0;
}

int CGameTable::IsLookerOn(int32_t userId) const {
  const TablePlayer* p = users_.Find(userId);
  return p && p->lookOn != 0;
}

int CGameTable::IsFull() const { return GetUserCount() == chairCount_; }
int CGameTable::IsEmpty() const { return GetUserCount() == 0; }
int CGameTable::IsFullAndReady() const { return IsFull() && HasTableInfo(); }
int CGameTable::IsValidChair(int chair) const { return ValidChair(chair); }
int CGameTable::GetUserCount() const { return users_.Count(); }

TablePlayer* CGameTable::FindPlayer(int32_t userId) const {
  TablePlayer* p = users_.Find(userId);
  return p && p->lookOn == 0 ? p : nullptr;
}

TablePlayer* CGameTable::FindLookerOn(int32_t userId) const {
  TablePlayer* p = users_.Find(userId);
  return p && p->lookOn != 0 ? p : nullptr;
}

// A player with away set is sitting the bout out. The start limits, ApplyResult and the packed
// result rows go through this, so such a player is passed over although it has a seat.
TablePlayer* CGameTable::PresentPlayer(int chair) const {
  TablePlayer* p = Seat(chair);
  return p && p->away == 0 ? p : nullptr;
}

// ---- the bout ----

bool CGameTable::AnyChairFlags(int32_t bits) const {
  // Reads the flag words of the chairs in use without looking at seats_, so a flag set on an empty
  // chair counts too.
  for (int c = 0; c < chairCount_; ++c)
    if (chairFlags_[c] & bits) return true;
  return false;
}

bool CGameTable::AnyUserFlags(int32_t bits) const {
  for (int c = 0; c < chairCount_; ++c)
    if (userFlags_[c] & bits) return true;
  return false;
}

// In this mode a bout may start with empty or unready chairs as long as enough players are ready.
// Bit 2 on any chair switches it off for the whole table.
bool CGameTable::ReadyCountMode() const { return AnyChairFlags(kChairFlagReadyStart) && !AnyChairFlags(2); }

void CGameTable::PrepareBout() { banker_ = ChooseBanker(); }

// Returns 1 when the bout runs, or a refusal code with the chair at fault in outChair (-1 when no
// single chair is). The bout number, start time and settings are already set when the silver,
// score and bout limits are checked.
int CGameTable::StartBout(int* outChair, const BoutSettings& s) {
  if (outChair) *outChair = -1;
  auto refuse = [&](int code, int chair) {
    if (outChair) *outChair = chair;
    return code;
  };
  const bool readyMode = ReadyCountMode();
  // In ready mode only the number of ready players matters. Otherwise every chair must be taken,
  // and the first empty one is reported.
  if (readyMode) {
    int ready = 0;
    for (int c = 0; c < chairCount_; ++c)
      if (seats_[c] && (chairStatus_[c] & kChairStatusReady)) ++ready;
    if (ready < s.minReadyPlayers) return refuse(kStartChairEmpty, -1);
  } else {
    for (int c = 0; c < chairCount_; ++c)
      if (!seats_[c]) return refuse(kStartChairEmpty, c);
  }

  boutNumber_ = ClampToInt32(int64_t{boutNumber_} + 1);
  boutStart_ = Now();
  baseScore_ = CollectScores(s.baseScore);

  // Each table-wide flag holds only when every chair looked at has it. Empty chairs are skipped in
  // ready mode; in the other mode the check above has already ruled them out.
  bool all2 = true, all4 = true, all4000 = true;
  for (int c = 0; c < chairCount_; ++c) {
    if (readyMode && !seats_[c]) continue;
    all2 = all2 && (userFlags_[c] & 2);
    all4 = all4 && (userFlags_[c] & 4);
    all4000 = all4000 && (userFlags_[c] & 0x4000);
  }
  allFlag2_ = all2;
  allFlag4_ = all4;
  allFlag4000_ = all4000;

  // Settings 11, 14, 15 and 16 act only at the start.
  settings_ = s;
  // The stored copy has these four at zero, so the checks below must read them from s and not from
  // settings_.
  settings_.baseScore = settings_.maxPlayerBouts = settings_.maxTableBouts = settings_.minReadyPlayers = 0;

  StopCountdown();
  // Sets the away marks for this bout. It has to run before the limits below, which use
  // PresentPlayer to skip those sitting out.
  UpdateSitOutCounts();

  if (allFlag4_ && !(options_ & 0x400000)) {
    // CalcBaseDeposit reads allFlag2_ and the fee mode and cap in settings_, so both must be set
    // by now.
    baseSilver_ = CalcBaseDeposit(s.depositMultiplier);
    for (int c = 0; c < chairCount_; ++c)
      if (const TablePlayer* p = PresentPlayer(c); p && p->silver < s.minSilver) return refuse(kStartSilverLow, c);
  }
  for (int c = 0; c < chairCount_; ++c)
    if (const TablePlayer* p = PresentPlayer(c); p && p->score < s.minScore) return refuse(kStartScoreLow, c);
  for (int c = 0; c < chairCount_; ++c)
    if (const TablePlayer* p = PresentPlayer(c); p && p->score > s.maxScore) return refuse(kStartScoreHigh, c);
  // The count goes up for each seated player, those sitting out included, but the limit is tested
  // only for present ones. The new count is compared: with a limit of 10, going from 9 to 10
  // passes and from 10 to 11 is refused.
  for (int c = 0; c < chairCount_; ++c) {
    TablePlayer* p = seats_[c];
    if (!p) continue;
    p->boutCount = ClampToInt32(int64_t{p->boutCount} + 1);
    if (p->away == 0 && p->boutCount > s.maxPlayerBouts) return refuse(kStartPlayerBouts, c);
  }
  // boutNumber_ already includes this bout, so a limit of 20 allows the twentieth and refuses the
  // twenty-first.
  if (boutNumber_ > s.maxTableBouts) return refuse(kStartTableBouts, -1);

  // Taken after the away marks and bout counts are set, so the saved rows hold the new counts and
  // leave out the players sitting out.
  SavePlayerRecords(false);
  OnBeforePrepare();
  RollDice();
  // Picks the banker, so it must come before StartAtBanker, which gives banker_ the first turn.
  PrepareBout();
  OnBoutPrepared();
  SetPlaying();
  StartAtBanker();
  ResetTeams();
  UpdateFirstBoutFlag();
  QmtMakeUniqueId(boutId_);
  return 1;
}

// sitOutCount_ holds bouts missed in a row: being ready sets it back to 0, and each further start
// without the mark adds 1. Outside ready mode the counts stay as they are and no seated player is
// away.
void CGameTable::UpdateSitOutCounts() {
  const bool readyMode = ReadyCountMode();
  for (int c = 0; c < chairCount_; ++c) {
    TablePlayer* p = seats_[c];
    if (!p) continue;
    p->away = 0;
    if (!readyMode) continue;
    if (chairStatus_[c] & kChairStatusReady) {
      sitOutCount_[c] = 0;
    } else {
      p->away = 1;
      ++sitOutCount_[c];
    }
  }
}

// The next banker and the record flags come from the result before the partial Reset, which leaves
// both alone. Seats, settings and bout number stay for the next bout, but the ready marks go, so
// players must get ready again.
int CGameTable::EndBout(GameResult& result, int /*word*/) {
  banker_ = ChooseNextBanker(result);
  ResultFlagHookB();
  OnBoutEnded();
  recordFlags_ = GetRecordFlags(result);
  Reset(false);
  return 1;
}

// ---- records ----

int CGameTable::FillEnterInfo(std::span<uint8_t> record, int /*a*/, int /*b*/) {
  // A record under 88 bytes is left untouched and gives 0. A larger one is zeroed to its end
  // first, so the words not written below read as 0.
  if (record.size() < 88) return 0;
  std::fill(record.begin(), record.end(), uint8_t{0});
  PutRecordWord(record, 0, tableNumber_);
  PutRecordWord(record, 4, stake_);
  PutRecordWord(record, 8, chairCount_);
  PutRecordWord(record, 12, baseScore_);
  PutRecordWord(record, 16, baseSilver_);
  // One status word for each chair from offset 20, so chair 3 is at 32. Eight chairs fill 20 to
  // 51, which is why the bout number follows at 52.
  for (int c = 0; c < chairCount_; ++c) PutRecordWord(record, 20 + 4 * c, chairStatus_[c]);
  PutRecordWord(record, 52, boutNumber_);
  PutRecordWord(record, 56, GetTimeValue());
  return GetTimeValue();
}

// The base table has no game data of its own and sends an all-zero record of the size given.
int CGameTable::FillTableData(std::span<uint8_t> record, int, int) {
  std::fill(record.begin(), record.end(), uint8_t{0});
  return 0;
}

// The qualified call keeps to this class's FillTableData, so a derived version of that method is
// not reached from here.
int CGameTable::FillStartData(std::span<uint8_t> record, int chair, int lookOn) {
  return CGameTable::FillTableData(record, chair, lookOn);
}

// The order matters: balances are copied first, then scores are settled, then silver, and the
// levels come from the final score changes. It reads the bout mode, teams and saved records, so it
// has to run before EndBout clears them.
int CGameTable::FillResultData(GameResult& r, int a, int b) {
  r.boutMode = boutMode_;
  r.chairCount = chairCount_;
  r.boutNumber = boutNumber_;
  r.banker = banker_;
  std::copy(teams_.begin(), teams_.end(), r.teams.begin());
  r.baseScore = baseScore_;
  r.baseSilver = baseSilver_;
  FillChairScores(r);
  SettleScores(r, a, b, r.points);
  r.bankerWon = IsBankerWinner(r, a, banker_);
  // Refunds are worked out here from the silver changes as they stand before SettleSilver caps
  // losses and takes fees.
  FillResultHook(r, a, r.scoreChange, r.silverChange);
  if (SilverBout() && baseSilver_ != 0) SettleSilver(r);
  CalcLevels(r.scoreBefore, r.scoreChange, r.levelAfter);
  r.resultFlags = ResultFlagHookA() | ResultFlagHookB();
  FillAbsentMask(r);
  return 1;
}

// Service fees come off the balance first, and losses are then capped by what is left. With 100
// silver, a fee of 10 and a loss of 120 bound by the own balance, the cap is 90 and the change
// ends at -90 - 10 = -100. In the other modes losses are capped against the full balance and the
// fee is taken afterwards.
void CGameTable::SettleSilver(GameResult& r) {
  int64_t feeTotal = 0;
  const int mode = settings_.feeMode;
  if (mode == kFeeServiceFixed || mode == kFeeServiceMinimum || mode == kFeeServiceEach) {
    std::array<int32_t, kMaxChairs> after{};
    feeTotal = TakeServiceFees(r.silverBefore, after, r.fee);
    CoverLosses(after, r.silverChange);
    for (int c = 0; c < chairCount_; ++c) r.silverChange[c] = ClampToInt32(int64_t{r.silverChange[c]} - r.fee[c]);
  } else {
    CoverLosses(r.silverBefore, r.silverChange);
    feeTotal = TakeTableFees(r.silverBefore, r.silverChange, r.fee);
  }
  CheckZeroSum(r.silverChange, r.fee, feeTotal);
}

// ---- status, teams and turns ----

int CGameTable::IsStatusIdle() const { return (status_ & kTableStatusPlaying) == 0; }

// Counts distinct team numbers; -1 and numbers outside 0..kMaxChairs - 1 are ignored. Teams 0, 1,
// 0, 1 give 2.
int CGameTable::CountTeams() const {
  bool seen[kMaxChairs] = {};
  int n = 0;
  for (int c = 0; c < chairCount_; ++c) {
    const int t = teams_[c];
    if (t >= 0 && t < kMaxChairs && !seen[t]) {
      seen[t] = true;
      ++n;
    }
  }
  return n;
}

// Chairs without a team are never counted, so asking for team -1 gives 0.
int CGameTable::CountTeamMembers(int team) const {
  int n = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (teams_[c] != -1 && teams_[c] == team) ++n;
  return n;
}

int CGameTable::CountOtherTeamMembers(int team) const {
  int n = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (teams_[c] != -1 && teams_[c] != team) ++n;
  return n;
}

// Walks in NextChair order and never returns the starting chair. The step limit ends the walk when
// chair is out of range and so can't be met again. With teams 0, 1, 0, 1, a search from chair 0
// for team 0 tries 3 and then finds 2.
int CGameTable::FindNextTeammate(int chair, int team) const {
  int c = NextChair(chair);
  for (int steps = 0; steps < chairCount_ && c != chair; ++steps, c = NextChair(c))
    if (teams_[c] == team) return c;
  return -1;
}

int CGameTable::FindNextOpponent(int chair, int team) const {
  int c = NextChair(chair);
  for (int steps = 0; steps < chairCount_ && c != chair; ++steps, c = NextChair(c))
    if (teams_[c] != team) return c;
  return -1;
}

// Each chair becomes a team of its own, so until a game sets up partners everybody plays alone.
void CGameTable::ResetTeams() {
  for (int c = 0; c < kMaxChairs; ++c) teams_[c] = c;
}

int CGameTable::IsSameChair(int a, int b) const { return a == b; }

// Set in bout 1 and then kept through later bouts, since EndBout's partial reset does not touch
// it. A full reset or ResetBout clears it.
void CGameTable::UpdateFirstBoutFlag() { firstBout_ = boutNumber_ == 1 ? 1 : firstBout_; }

int CGameTable::OnBoutEnded() { return firstBout_; }

int CGameTable::GetCurrentChair() const { return turnChair_; }

// Adds the time since the turn began to the outgoing chair. It must run before turnChair_ and
// turnStart_ are overwritten, or the time is lost or goes to the wrong chair.
void CGameTable::AccountTurn(uint32_t now) {
  if (ValidIndex(turnChair_) && turnStart_ != 0) thinkingTime_[turnChair_] += now - turnStart_;
}

// Starts a new turn even when the chair already has it, unlike SetCurrentChair.
void CGameTable::SetCurrentChairTimed(int chair, int seconds) {
  const uint32_t now = Now();
  AccountTurn(now);
  turnChair_ = chair;
  turnStamp_ = turnStart_ = now;
  if (ValidIndex(chair)) chairTurnStart_[chair] = now;
  // One extra second is added to the time given: 15 seconds become 16000 ms. A negative time ends
  // at 0 at the lowest, and the product is made in 64 bits so a large one can't overflow.
  timeAllowance_ = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{seconds} * 1000 + 1000, 0, UINT32_MAX));
}

// Naming the chair that already has the turn changes nothing, so its clock runs on. The allowance
// and chairTurnStart_ are left alone; only the timed form sets them.
void CGameTable::SetCurrentChair(int chair) {
  if (chair == turnChair_) return;
  const uint32_t now = Now();
  AccountTurn(now);
  turnChair_ = chair;
  turnStamp_ = turnStart_ = now;
}

// Moves just the stamp that GetTurnAfterTimeout reads. Thinking time and the turn limit still
// count from turnStart_.
void CGameTable::StampTurnTime() { turnStamp_ = Now(); }

// Play passes to the next lower chair: with four chairs 0 goes to 3 and 3 to 2. n is added because
// % keeps the sign of a negative chair, which could otherwise give a negative index. -1 without
// chairs.
int CGameTable::NextChair(int chair) const {
  const int n = chairCount_;
  if (n <= 0) return -1;
  return ((chair % n) + n - 1 + n) % n;
}

// The opposite way round, to the next higher chair: with four chairs 3 goes to 0.
int CGameTable::PrevChair(int chair) const {
  const int n = chairCount_;
  if (n <= 0) return -1;
  return ((chair % n) + 1 + n) % n;
}

void CGameTable::StartAtBanker() { SetCurrentChair(banker_); }

int CGameTable::ChooseBanker() { return RandomBelow(chairCount_); }

int CGameTable::ChooseNextBanker(const GameResult&) { return RandomBelow(chairCount_); }

int CGameTable::GetRecordWord0(const GameResult& r) const { return r.boutMode; }
int CGameTable::GetRecordFlags(const GameResult& r) const { return r.resultFlags; }

// Adds bits without clearing others, except that playing ends waiting. It also renews activity_,
// from which IsIdleTooLong and IsStalled count.
void CGameTable::SetStatus(int32_t bits) {
  status_ |= bits;
  if (bits & kTableStatusPlaying) status_ &= ~kTableStatusWaiting;
  activity_ = Now();
}

void CGameTable::ClearStatus(int32_t bits) {
  status_ &= ~bits;
  activity_ = Now();
}

// Replaces the whole word and, unlike SetStatus and ClearStatus, does not renew activity_.
void CGameTable::SetStatusWord(int32_t value) { status_ = value; }
void CGameTable::SetPlaying() { SetStatus(kTableStatusPlaying); }
void CGameTable::SetWaiting() { SetStatus(0); }
void CGameTable::SetStatus4096() { SetStatus(kTableStatus1000); }
void CGameTable::ClearStatus4096() { ClearStatus(kTableStatus1000); }

// ---- settlement ----

int CGameTable::SettleScores(GameResult&, int, int, std::span<int32_t>) { return 0; }

// Bit 1 of the bout mode means the banker's team won, and 4 or 8 that the others did. A draw (2)
// or an unset mode gives 0 for each chair. FillResultData asks about the banker's own chair, so it
// gets 1 with mode 1 and 0 with 4 or 8.
int CGameTable::IsBankerWinner(const GameResult&, int, int chair) {
  const int bankerTeam = Team(banker_);
  const int chairTeam = Team(chair);
  if (boutMode_ & 1) return bankerTeam == chairTeam;
  if (boutMode_ & (4 | 8)) return bankerTeam != chairTeam;
  return 0;
}

void CGameTable::SetBoutMode(int, int flag) { boutMode_ = flag ? 8 : 4; }
void CGameTable::SetBoutModeDraw() { boutMode_ = 2; }
int32_t CGameTable::GetFourthWord() const { return header_.Presence(); }

// A positive base score in the settings wins; zero or less means it is worked out from the table.
int CGameTable::CollectScores(int baseScore) { return baseScore > 0 ? baseScore : CalcBaseScore(); }

// A table with a header uses the header's base score. Otherwise it follows from the scores of the
// seated players, packed to the front of the array so that empty chairs do not count as a score of
// 0.
int CGameTable::CalcBaseScore() {
  if (HasTableInfo()) return header_.BaseScore();
  int scores[kMaxChairs];
  int n = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (seats_[c]) scores[n++] = seats_[c]->score;
  return CalcStakeFromLevel(scores, 0, n, levelUnit_);
}

int CGameTable::CalcStake(std::span<const int32_t> silver, int stake) {
  return CalcStakeFromMinimum(silver.data(), stake, static_cast<int>(silver.size()));
}

// Zero and negative values are skipped, and -1 means there was no positive one. From 0, 50, -5, 30
// it returns 30.
int64_t CGameTable::SmallestPositive(std::span<const int32_t> values) const {
  int64_t m = -1;
  for (size_t c = 0; c < values.size() && c < static_cast<size_t>(chairCount_); ++c)
    if (values[c] > 0 && (m < 0 || values[c] < m)) m = values[c];
  return m;
}

// Counts each seated player, away or not, and gives 0 for an empty table. Setting allFlag2_ makes
// the stake passed on 0.
int CGameTable::CalcBaseDeposit(int multiplier) {
  std::array<int32_t, kMaxChairs> silver{};
  int n = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (seats_[c]) silver[n++] = seats_[c]->silver;
  if (n == 0) return 0;
  const int s = allFlag2_ ? 0 : stake_;
  int64_t amount = int64_t{multiplier} * CalcStake(std::span<const int32_t>(silver.data(), n), s);
  const int mode = settings_.feeMode;
  const int64_t cap = settings_.depositCap;
  // Two kinds of cap. Without a fee or with a fixed one the amount is just cut down to the cap. In
  // the service modes the cap replaces the amount once the poorest positive balance reaches it, so
  // with a cap of 500, an amount of 200 and a smallest balance of 600 the result is 500.
  if ((mode == kFeeNone || mode == kFeeFixed) && cap > 0) amount = std::min(amount, cap);
  if (mode >= kFeeServiceFixed && mode <= kFeeServiceEach && cap > 0) {
    const int64_t m = SmallestPositive(std::span<const int32_t>(silver.data(), n));
    if (m >= cap) amount = cap;
  }
  return ClampToInt32(amount);
}

int CGameTable::GetLevelIndexOf(int value, int unit) const { return GetLevelIndex(value, unit); }

// The level belongs to the score after the change. The sum is made in 64 bits, and the shortest
// span bounds the loop.
void CGameTable::CalcLevels(std::span<const int32_t> scores, std::span<const int32_t> changes,
                            std::span<int32_t> levels) {
  const size_t n = std::min({scores.size(), changes.size(), levels.size(), static_cast<size_t>(chairCount_)});
  for (size_t c = 0; c < n; ++c)
    levels[c] = GetLevelIndexOf(ClampToInt32(int64_t{scores[c]} + changes[c]), levelUnit_);
}

// out16 must have room for kLevelNameSize bytes. It is zeroed first and takes one byte less at
// most, so the text is terminated. Without a map, or with a level the map lacks, it stays empty.
void CGameTable::LevelName(int level, char* out16, const LevelNameMap* names) const {
  std::memset(out16, 0, GameResult::kLevelNameSize);
  if (!names) return;
  char text[33] = {};
  if (!GetNameFromMap(*names, level, text)) return;
  const size_t n = platform::GbkCutLength(text, GameResult::kLevelNameSize - 1);
  std::memcpy(out16, text, n);
}

// Chair flag 1 on any chair leaves all the names in the result as they were.
void CGameTable::FillLevelNames(GameResult& r, int, const LevelNameMap* names) {
  if (AnyChairFlag1()) return;
  for (int c = 0; c < chairCount_; ++c) LevelName(r.levelAfter[c], r.levelNames[c].data(), names);
}

void CGameTable::StoreBaseDeposit(GameResult& r, int multiplier) { r.baseDeposit = CalcBaseDeposit(multiplier); }

int CGameTable::SumValues(std::span<const int32_t> values) const {
  int64_t sum = 0;
  for (size_t c = 0; c < values.size() && c < static_cast<size_t>(chairCount_); ++c) sum += values[c];
  return ClampToInt32(sum);
}

// Caps what each loser pays and takes the uncovered part back from the winners. With own balances
// as the bound, balances 100, 500, 500 and changes -300, +200, +100: the loser pays 100 and 200 is
// uncovered. The first winner gives back ceil(200 x 200 / 300) = 134 and the second the 66 left,
// which makes -100, +66, +34 and a sum of 0.
int CGameTable::CoverLosses(std::span<const int32_t> balances, std::span<int32_t> changes) {
  const int n = std::min({chairCount_, static_cast<int>(balances.size()), static_cast<int>(changes.size())});
  std::array<int64_t, kMaxChairs> g{};
  int64_t w = 0;
  for (int c = 0; c < n; ++c) {
    // g keeps the original gains and w their total. Shares for each loser are measured against
    // these, because changes shrinks as earlier losers are handled.
    g[c] = changes[c];
    if (g[c] > 0) w += g[c];
  }
  // Without a positive balance at the table nobody can pay anything.
  const int64_t smallest = std::max<int64_t>(SmallestPositive(balances), 0);
  // With this option a player can lose up to its own balance. Without it nobody loses more than
  // the smallest positive balance at the table.
  const bool ownBalance = (options_ & 0x4000000) != 0;
  for (int c = 0; c < n; ++c) {
    if (g[c] >= 0) continue;
    const int64_t loss = -g[c];
    const int64_t bound = ownBalance ? std::max<int64_t>(balances[c], 0) : smallest;
    if (loss <= bound) continue;
    changes[c] = ClampToInt32(-bound);
    int64_t shortfall = loss - bound;
    // Without a winner there is nobody to give the shortfall back, so the loss is just cut down.
    if (w <= 0) continue;
    // Each winner gives back ceil(S x g / W) of the shortfall, never more than
    // is left of it, so the table stays balanced.
    for (int k = 0; k < n && shortfall > 0; ++k) {
      if (g[k] <= 0) continue;
      // Rounding up could take more than is missing in total, hence the limit to the shortfall
      // still open.
      const int64_t share = std::min(CeilDiv(int64_t{loss - bound} * g[k], w), shortfall);
      const int64_t take = std::min<int64_t>(share, std::max<int32_t>(changes[k], 0));
      changes[k] = ClampToInt32(changes[k] - take);
      shortfall -= take;
    }
    // A winner already emptied by an earlier loser leaves its part to the
    // others, in chair order.
    for (int k = 0; k < n && shortfall > 0; ++k) {
      if (g[k] <= 0 || changes[k] <= 0) continue;
      const int64_t take = std::min<int64_t>(shortfall, changes[k]);
      changes[k] = ClampToInt32(changes[k] - take);
      shortfall -= take;
    }
  }
  int64_t sum = 0;
  for (int c = 0; c < n; ++c) sum += changes[c];
  return ClampToInt32(sum);
}

// The fee goes by whole hundreds of the gain, and gains up to 100 are free. At rate 2, a gain of
// 5000 costs 2 x 50 = 100, 30000 costs ceil(30000 / 20000) x 2 x 300 = 1200, and 200000 costs 5 x
// 2 x 2000 = 20000. The factor is 1 just above 10000 and 5 at 100000, so the steps join up.
int CGameTable::TieredFee(int change) const {
  if (change <= 100) return 0;
  const int64_t q = change / 100;
  const int64_t r = settings_.tableFeeRate;
  int64_t fee;
  if (change <= 10000)
    fee = r * q;
  else if (change <= 100000)
    fee = CeilDiv(change, 20000) * r * q;  // ceil(c x 0.00005) x r x q
  else
    fee = 5 * r * q;
  // GetFeeRate sets the most that may be taken from each hundred, whichever step applied.
  fee = std::clamp<int64_t>(fee, 0, int64_t{GetFeeRate()} * q);
  return ClampToInt32(fee);
}

// Takes the fee out of changes and adds it to fees, so changes plus the returned total keep their
// sum for CheckZeroSum. Tiered fees fall on winners only; a fixed fee falls on everyone who took
// part.
int CGameTable::TakeTableFees(std::span<const int32_t> balances, std::span<int32_t> changes,
                              std::span<int32_t> fees) {
  const int n = std::min({chairCount_, static_cast<int>(balances.size()), static_cast<int>(changes.size()),
                          static_cast<int>(fees.size())});
  int64_t total = 0;
  if (settings_.feeMode == kFeeTiered) {
    for (int c = 0; c < n; ++c) {
      if (changes[c] <= 0) continue;
      const int fee = TieredFee(changes[c]);
      changes[c] -= fee;
      fees[c] = ClampToInt32(int64_t{fees[c]} + fee);
      total += fee;
    }
  } else if (settings_.feeMode == kFeeFixed) {
    // With saved records the start of the bout decides who pays: a zero user id in the row means
    // the chair did not take part. Otherwise it goes by who is present now.
    const bool savedMode = AnyChairFlags(kChairFlagReadyStart);
    const int64_t fixed = std::max(settings_.fixedFee, 0);
    for (int c = 0; c < n; ++c) {
      const bool pays = savedMode ? saved_[c][0] != 0 : PresentPlayer(c) != nullptr;
      if (!pays) continue;
      // The player can pay only what it will own after the bout. With a fixed fee of 10, a balance
      // of 5 and no change it pays 5, and the other 5 come from chairs still winning, in chair
      // order.
      const int64_t have = std::max<int64_t>(int64_t{changes[c]} + balances[c], 0);
      const int64_t pay = std::min(fixed, have);
      changes[c] = ClampToInt32(changes[c] - pay);
      fees[c] = ClampToInt32(fees[c] + pay);
      total += pay;
      int64_t missing = fixed - pay;
      for (int k = 0; k < n && missing > 0; ++k) {
        if (changes[k] <= 0) continue;
        const int64_t take = std::min<int64_t>(missing, changes[k]);
        changes[k] = ClampToInt32(changes[k] - take);
        fees[k] = ClampToInt32(fees[k] + take);
        total += take;
        missing -= take;
      }
    }
  }
  return ClampToInt32(total);
}

// Worked out from the balances before the bout. after receives each balance less its fee, and
// CoverLosses then uses it as the bound for losses.
int CGameTable::TakeServiceFees(std::span<const int32_t> balances, std::span<int32_t> after,
                                std::span<int32_t> fees) {
  const int n = std::min({chairCount_, static_cast<int>(balances.size()), static_cast<int>(after.size()),
                          static_cast<int>(fees.size())});
  const bool savedMode = AnyChairFlags(kChairFlagReadyStart);
  auto pays = [&](int c) {
    // A saved row counts only with a user id in word 0 and positive silver in word 6.
    return savedMode ? (saved_[c][0] != 0 && saved_[c][6] > 0) : PresentPlayer(c) != nullptr;
  };
  const int64_t rate = settings_.serviceFeeRate;
  const int64_t threshold = settings_.serviceFeeThreshold;
  // Only paying chairs with a positive balance set the minimum, so a chair sitting out can't lower
  // everyone's fee.
  int64_t smallest = -1;
  for (int c = 0; c < n; ++c)
    if (pays(c) && balances[c] > 0 && (smallest < 0 || balances[c] < smallest)) smallest = balances[c];
  int64_t total = 0;
  for (int c = 0; c < n; ++c) {
    // Copied for chairs that do not pay too, since CoverLosses reads the whole array.
    after[c] = balances[c];
    if (!pays(c)) continue;
    const int64_t b = std::max<int64_t>(balances[c], 0);
    int64_t fee = 0;
    switch (settings_.feeMode) {
      case kFeeServiceFixed:
        fee = std::max(settings_.fixedFee, 0);
        break;
      // Everyone pays the same fee, based on the poorest payer, and nobody pays while that balance
      // is below the threshold. The rate is in ten-thousandths and rounds up: rate 50 on 1000
      // gives 5, on 1001 it gives 6.
      case kFeeServiceMinimum:
        if (smallest > 0 && smallest >= threshold) fee = CeilDiv(std::max<int64_t>(smallest * rate, 0), 10000);
        break;
      // Each player's own balance is tested and charged, so some may pay while others do not.
      case kFeeServiceEach:
        if (b >= threshold) fee = CeilDiv(std::max<int64_t>(rate * b, 0), 10000);
        break;
      default:
        break;
    }
    // The fee never exceeds the balance, so after can't turn a positive balance negative.
    fee = std::min(fee, b);
    fees[c] = ClampToInt32(fee);
    after[c] = ClampToInt32(balances[c] - fee);
    total += fee;
  }
  return ClampToInt32(total);
}

// Fees leave the table, so the changes must add up to minus their total: changes of -100 and +90
// with fees of 10 pass. Returns 0 when the settlement was cancelled.
int CGameTable::CheckZeroSum(std::span<int32_t> changes, std::span<int32_t> fees, int64_t feeTotal) {
  const int n = std::min({chairCount_, static_cast<int>(changes.size()), static_cast<int>(fees.size())});
  int64_t sum = feeTotal;
  for (int c = 0; c < n; ++c) sum += changes[c];
  if (sum == 0) return 1;
  // Silver may neither appear nor vanish: cancel the whole settlement.
  for (int c = 0; c < n; ++c) changes[c] = fees[c] = 0;
  return 0;
}

// Writes balance before plus change, not current value plus change, so applying the same result
// twice gives the same balances. Away players are left alone, and silver does not go below 0.
void CGameTable::ApplyResult(GameResult& r, int) {
  for (int c = 0; c < chairCount_; ++c) {
    TablePlayer* p = PresentPlayer(c);
    if (!p) continue;
    p->score = ClampToInt32(int64_t{r.scoreBefore[c]} + r.scoreChange[c]);
    p->level = r.levelAfter[c];
    if (SilverBout()) p->silver = std::max(ClampToInt32(int64_t{r.silverBefore[c]} + r.silverChange[c]), 0);
  }
}

// Used in place of ApplyResult when a bout ends without counting: the changes become 0 and the
// levels go back to those the players hold now.
void CGameTable::FillDeposits(GameResult& r) {
  for (int c = 0; c < chairCount_; ++c) {
    r.scoreChange[c] = r.silverChange[c] = 0;
    if (seats_[c]) r.levelAfter[c] = seats_[c]->level;
  }
}

// A cap setting of zero or less means 60000 seconds. Either pointer may be null.
void CGameTable::GetPlayMinutes(int* seconds, int* minutes) const {
  int s = 0, m = 0;
  const int cap = settings_.playSecondsCap <= 0 ? 60000 : settings_.playSecondsCap;
  ElapsedSeconds(boutStart_, s, m, cap);
  if (seconds) *seconds = s;
  if (minutes) *minutes = m;
}

int CGameTable::FillResultHook(GameResult&, int a, std::span<int32_t>, std::span<int32_t> silverChanges) {
  if (AreRefundsEnabled()) ApplyLossRefunds(a, 0, silverChanges);
  return 0;
}

// With saved records the balances are those from the start of the bout, in words 5 and 6 of the
// row, so a player leaving midway does not alter them. Otherwise an empty chair keeps what the
// result already held.
void CGameTable::FillChairScores(GameResult& r) {
  const bool savedMode = AnyChairFlags(kChairFlagReadyStart);
  for (int c = 0; c < chairCount_; ++c) {
    if (savedMode) {
      r.scoreBefore[c] = saved_[c][5];
      r.silverBefore[c] = saved_[c][6];
    } else if (seats_[c]) {
      r.scoreBefore[c] = seats_[c]->score;
      r.silverBefore[c] = seats_[c]->silver;
    }
  }
}

int CGameTable::IsPlaying() const { return (status_ & kTableStatusPlaying) != 0; }

// Applies only before the first bout and while joinCheck_ is set. A join time of 0 means none was
// recorded and gives 0.
int CGameTable::JoinedWithinSeconds(int chair, int seconds) const {
  if (IsPlaying() || boutNumber_ != 0 || joinCheck_ == 0 || !ValidIndex(chair)) return 0;
  return joinTime_[chair] != 0 && int64_t{Now() - joinTime_[chair]} < int64_t{seconds} * 1000;
}

// Returns the chair given, unless another chair has the turn and its stamp is older than the
// limit; then it returns the chair whose turn it is.
int CGameTable::GetTurnAfterTimeout(int chair, int seconds) const {
  if (chair != turnChair_ && int64_t{Now() - turnStamp_} > int64_t{seconds} * 1000) return turnChair_;
  return chair;
}

int CGameTable::ComparePartners(int a, int b, int x) const {
  if (a == b) return Negate(x);
  return Team(a) != Team(b) ? 1 : 0;
}

// Expects a negative multiplier and returns a negative amount. Multiplier -2 on a base of 100
// gives -200; with 150 silver that becomes -150, and a cap of 120 makes it -120. At 50 percent
// share receives -120 x 50 / -100 = 60.
int CGameTable::CalcPenalty(int chair, int multiplier, int* share) {
  const TablePlayer* p = Seat(chair);
  if (!p) return 0;
  int64_t v = int64_t{multiplier} * baseSilver_;
  if (-v > p->silver) v = -int64_t{p->silver};
  if (settings_.penaltyCap > 0 && -v > settings_.penaltyCap) v = -int64_t{settings_.penaltyCap};
  if (share) *share = ClampToInt32(v * settings_.penaltyPercent / -100);
  return ClampToInt32(v);
}

// Gives chair a its part of an amount spread over the opponents of b. The remainder goes to the
// first opponent after b, so the parts add up: with four chairs playing alone, b = 0 and 100 to
// split, chair 3 gets 34 and chairs 2 and 1 get 33 each.
int CGameTable::SplitAmong(int a, int b, int amount) const {
  if (a == b) return 0;
  const int team = Team(b);
  const int n = CountOtherTeamMembers(team);
  if (n <= 0) return 0;
  int result = amount / n;
  if (a == FindNextOpponent(b, team)) result += amount % n;
  return result;
}

// Another chair passes either by its own flag word or by the mark that chair holds for it in
// chairPair_. One chair with neither gives 0.
int CGameTable::AllOthersFlagged(int chair) const {
  if (!ValidIndex(chair)) return 0;
  for (int c = 0; c < chairCount_; ++c)
    if (c != chair && chairFlagWord_[c] == 0 && chairPair_[chair][c] == 0) return 0;
  return 1;
}

// All or nothing: unless each chair is taken and marked as listed, and the buffer holds 4 + 52
// bytes per chair, it returns 0 and writes nothing. The first 16 bytes of a row are not written
// here.
int CGameTable::FillPlayerList(std::span<uint8_t> out, const LevelNameMap* names) const {
  for (int c = 0; c < chairCount_; ++c)
    if (!(chairStatus_[c] & kChairStatusListed) || !seats_[c]) return 0;
  if (out.size() < 4 + 52 * static_cast<size_t>(chairCount_)) return 0;
  PutRecordWord(out, 0, chairCount_);
  for (int c = 0; c < chairCount_; ++c) {
    const size_t base = 4 + 52 * static_cast<size_t>(c);
    const TablePlayer* p = seats_[c];
    PutRecordWord(out, base + 16, p->userId);
    PutRecordWord(out, base + 20, c);
    PutRecordWord(out, base + 24, p->score);
    PutRecordWord(out, base + 28, p->silver);
    PutRecordWord(out, base + 32, p->level);
    char name[17] = {};
    LevelName(p->level, name, names);
    PutRecordText(out, base + 36, 16, name);
  }
  return 1;
}

int CGameTable::HasOpenFlag() const { return (options_ & 0x1000000) || AnyUserFlags(0x100000); }

int CGameTable::NotAllFlag4() const {
  for (int c = 0; c < chairCount_; ++c)
    if (!(userFlags_[c] & 4)) return 1;
  return 0;
}

// Needs both the option bit and a limit other than 0. Silver gained counts, and reaching the limit
// exactly is enough.
int CGameTable::IsOverLimit(const GameResult& r) const {
  if (!(options_ & 0x2000000) || settings_.silverChangeLimit == 0) return 0;
  for (int c = 0; c < chairCount_; ++c)
    if (r.silverChange[c] >= settings_.silverChangeLimit) return 1;
  return 0;
}

int CGameTable::AnyFlag1024() const { return AnyUserFlags(0x400); }
int CGameTable::AnyFlag80000() const { return AnyUserFlags(0x80000); }
int CGameTable::AnyFlag512() const { return AnyUserFlags(0x200); }
int CGameTable::IsStatus2() const { return (status_ & kTableStatusWaiting) != 0; }
int CGameTable::IsIdleTooLong() const { return header_.IdleKickFlag() != 0 && Now() - activity_ > 60000; }
int CGameTable::AnyChairFlag1() const { return AnyChairFlags(1); }
int CGameTable::HasUsers() const { return GetUserCount() > 0; }
int CGameTable::IsTurnTimeUp() const { return Now() - turnStart_ >= timeAllowance_; }

// While playing, the limit is twice the turn's allowance plus 10 seconds, so 16000 ms allow 42000.
// Between bouts it is two minutes without a status change or other stamp on activity_.
int CGameTable::IsStalled() const {
  const uint32_t now = Now();
  if (IsPlaying()) return int64_t{now - turnStart_} >= 2 * int64_t{timeAllowance_} + 10000;
  return now - activity_ > 120000;
}

int CGameTable::IsChairInactive(int chair) const {
  return (ChairStatus(chair) & (kChairStatusInactive | kChairStatusTimeUp)) != 0;
}
int CGameTable::IsChairBit16(int chair) const { return (ChairStatus(chair) & kChairStatus16) != 0; }

// Counts from chairTurnStart_, which SetCurrentChairTimed stamps and SetCurrentChair does not, so
// the answer means something only for a chair given its turn with a time.
int CGameTable::IsChairTimeUp(int chair) const {
  if (!ValidIndex(chair)) return 0;
  return (chairStatus_[chair] & kChairStatusTimeUp) || Now() - chairTurnStart_[chair] > timeAllowance_;
}

int CGameTable::IncChairCounter(int chair) {
  if (!ValidIndex(chair)) return 0;
  chairCounter_[chair] = ClampToInt32(int64_t{chairCounter_[chair]} + 1);
  return chairCounter_[chair];
}

int CGameTable::AnyChairFlag1Bool() const { return AnyChairFlags(1); }
int CGameTable::IsBoutNumberZero() const { return boutNumber_ == 0; }

// Call it before EndBout. Level names follow the levels, and the base deposit comes last so that
// it is worked out from the silver the players hold after the result was applied. With flag set
// the players' balances stay as they are.
int CGameTable::ApplyBoutEnd(GameResult& r, int a, int b, int flag, const LevelNameMap* names) {
  FillResultData(r, a, b);
  if (flag)
    FillDeposits(r);
  else
    ApplyResult(r, a);
  FillLevelNames(r, a, names);
  StoreBaseDeposit(r, settings_.depositMultiplier);
  return 1;
}

namespace {

// Exactly one of won, lost and drawn is set, by the sign of the score change; silver does not
// matter here.
ResultRow MakeRow(const GameResult& r, int chair, const TablePlayer& p, int tableNumber, int stake, int value,
                  int seconds, int minutes) {
  ResultRow row;
  row.userId = p.userId;
  row.tableNumber = tableNumber;
  row.stake = stake;
  row.chair = chair;
  row.value = value;
  row.baseScore = r.baseScore;
  row.baseSilver = r.baseSilver;
  row.scoreBefore = r.scoreBefore[chair];
  row.silverBefore = r.silverBefore[chair];
  row.playMinutes = minutes;
  row.playSeconds = seconds;
  row.word44 = 1;
  row.word48 = 0;
  row.won = r.scoreChange[chair] > 0;
  row.lost = r.scoreChange[chair] < 0;
  row.drawn = r.scoreChange[chair] == 0;
  row.scoreChange = r.scoreChange[chair];
  row.silverChange = r.silverChange[chair];
  row.levelAfter = r.levelAfter[chair];
  std::copy(r.levelNames[chair].begin(), r.levelNames[chair].end(), row.levelName.begin());
  row.fee = r.fee[chair];
  return row;
}

}  // namespace

// The row index is the chair number. Rows of empty chairs are not touched, so the caller must have
// them ready.
int CGameTable::FillPlayerResults(const GameResult& r, int value, std::span<ResultRow> rows) {
  int seconds = 0, minutes = 0;
  GetPlayMinutes(&seconds, &minutes);
  for (int c = 0; c < chairCount_ && c < static_cast<int>(rows.size()); ++c)
    if (seats_[c]) rows[c] = MakeRow(r, c, *seats_[c], tableNumber_, stake_, value, seconds, minutes);
  return 1;
}

// Packs the rows of the present players without gaps and returns their number. Here the chair has
// to be read from the row, not from its index.
int CGameTable::FillResultRows(const GameResult& r, int value, std::span<ResultRow> rows) {
  int seconds = 0, minutes = 0;
  GetPlayMinutes(&seconds, &minutes);
  int n = 0;
  for (int c = 0; c < chairCount_; ++c) {
    const TablePlayer* p = PresentPlayer(c);
    if (!p || n >= static_cast<int>(rows.size())) continue;
    rows[n++] = MakeRow(r, c, *p, tableNumber_, stake_, value, seconds, minutes);
  }
  return n;
}

int CGameTable::FillResultHeader(GameResult& r, int, int, int value, ResultRowHeader& header,
                                 std::span<ResultRow> rows) {
  header = ResultRowHeader{};
  header.rowCount = chairCount_;
  header.tableNumber = tableNumber_;
  header.value = value;
  header.tableStartTime = tableStart_;
  if (NotAllFlag4()) header.flags |= 1;
  if (IsOverLimit(r)) header.flags |= 2;
  // Each row gets the table number and value, so rows of empty chairs, which FillPlayerResults
  // skips, carry them too.
  for (auto& row : rows) {
    row.tableNumber = tableNumber_;
    row.value = value;
  }
  FillPlayerResults(r, value, rows);
  return 1;
}

int CGameTable::FillPlayerResultRows(GameResult& r, int, int, int value, ResultRowHeader& header,
                                     std::span<ResultRow> rows) {
  header = ResultRowHeader{};
  bool all4 = true;
  int present = 0;
  for (int c = 0; c < chairCount_; ++c) {
    if (!PresentPlayer(c)) continue;
    ++present;
    all4 = all4 && (userFlags_[c] & 4);
  }
  header.tableNumber = tableNumber_;
  header.value = value;
  header.tableStartTime = tableStart_;
  // With nobody present all4 would still be true, hence the test of the count.
  if (present > 0 && all4) header.flags |= 1;
  if (resultHeaderFlag_) header.flags |= 0x200;
  header.rowCount = FillResultRows(r, value, rows);
  return 1;
}

int CGameTable::FillPlayerResultHeader(const PlayerResultRecord& src, int, int, int chairCount, int value,
                                       ResultRowHeader& header, ResultRow& row) {
  header = ResultRowHeader{};
  header.rowCount = 1;
  header.tableNumber = tableNumber_;
  header.value = value;
  header.tableStartTime = tableStart_;
  for (int c = 0; c < std::min(chairCount, kMaxChairs); ++c)
    if (userFlags_[c] & 4) header.flags |= 1;
  header.flags |= 0x100;
  row = ResultRow{};
  row.userId = src.userId;
  row.tableNumber = tableNumber_;
  row.stake = stake_;
  row.chair = chairCount;
  row.value = value;
  row.baseScore = src.baseScore;
  row.baseSilver = src.baseSilver;
  row.scoreBefore = src.score;
  row.silverBefore = src.silver;
  row.scoreChange = src.scoreChange;
  row.silverChange = src.silverChange;
  row.levelAfter = src.level;
  row.fee = src.fee;
  row.levelName = src.levelName;
  GetPlayMinutes(&row.playSeconds, &row.playMinutes);
  row.word44 = 1;
  row.word48 = 0;
  row.lost = 1;
  return 1;
}

// Adds up the play minutes only; a row for a user no longer at the table is ignored.
void CGameTable::AddPlayerResultTotal(const ResultRow& row) {
  if (TablePlayer* p = users_.Find(row.userId))
    p->playMinutes = ClampToInt32(int64_t{p->playMinutes} + row.playMinutes);
}

void CGameTable::AddTotals(std::span<const ResultRow> rows) {
  for (const auto& row : rows) AddPlayerResultTotal(row);
}

// Expects one row per chair, in chair order as FillPlayerResults lays them out. Returns 0 without
// a stored result, and 1 otherwise, even when the row count does not fit and nothing is applied.
int CGameTable::ReapplyStoredResult(const ResultRowHeader& header, std::span<const ResultRow> rows,
                                    const LevelNameMap* names) {
  if (!storedResult_) return 0;
  if (header.rowCount != chairCount_ || rows.size() < static_cast<size_t>(chairCount_)) return 1;
  GameResult& r = *storedResult_;
  for (int c = 0; c < chairCount_; ++c) {
    r.scoreBefore[c] = rows[c].scoreBefore;
    r.silverBefore[c] = rows[c].silverBefore;
    r.scoreChange[c] = rows[c].scoreChange;
    r.silverChange[c] = rows[c].silverChange;
    r.levelAfter[c] = rows[c].levelAfter;
    r.fee[c] = rows[c].fee;
  }
  // Players get the levels from the rows here; the result's own levels are worked out again from
  // the scores further down.
  ApplyResult(r, 0);
  r.resultFlags = ResultFlagHookA() | ResultFlagHookB();
  StoreBaseDeposit(r, storedWord_);
  CalcLevels(r.scoreBefore, r.scoreChange, r.levelAfter);
  FillLevelNames(r, 0, names);
  return 1;
}

int32_t CGameTable::FindUserValue(int32_t userId) const {
  const TablePlayer* p = users_.Find(userId);
  return p ? p->seedB : 0;
}

int CGameTable::StartedWithinSeconds(int seconds) const {
  return seconds > 0 && boutStart_ != 0 && int64_t{Now() - boutStart_} < int64_t{seconds} * 1000;
}

int CGameTable::SetChairReady(int chair) {
  if (!ValidChair(chair)) return 0;
  chairStatus_[chair] |= kChairStatusReady;
  return 1;
}

// countdownStart_ doubles as the running mark, with 0 for stopped. The start of a bout ends the
// countdown because the table is then no longer idle.
int CGameTable::IsCountdownRunning() const {
  return IsStatusIdle() && IsCountdownEnabled() && countdownStart_ != 0;
}

// Starting again while it runs does not extend it. Returns 0 only when countdowns are disabled, so
// 1 does not prove that one is running.
int CGameTable::StartCountdown(int start, int seconds) {
  if (!IsCountdownEnabled()) return 0;
  if (start) {
    if (!IsCountdownRunning() && seconds >= 1) {
      countdownSeconds_ = seconds;
      countdownStart_ = Now();
    }
  } else {
    StopCountdown();
  }
  return 1;
}

int CGameTable::GetCountdownSeconds() const { return countdownSeconds_; }

// Counts seated players with a positive user id; their bout counts are not looked at.
int CGameTable::CountPlayersWithGames() const {
  int n = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (seats_[c] && seats_[c]->userId > 0) ++n;
  return n;
}

// 0 means no countdown. The elapsed time counts as at least one second, so a countdown of 10 first
// shows 9. Once it has run out it reports 2 for as long as it is still running.
int CGameTable::GetCountdownRemaining(uint32_t now) const {
  if (!IsCountdownRunning()) return 0;
  const int64_t elapsed = (now - countdownStart_) / 1000;
  const int64_t left = countdownSeconds_ - std::max<int64_t>(elapsed, 1);
  return left > 0 ? ClampToInt32(left) : 2;
}

void CGameTable::StopCountdown() {
  countdownStart_ = 0;
  countdownSeconds_ = 0;
}

// The base table has no penalty for a single player. FillPlayerResult takes its penalty word,
// score change and silver change from here, so these are 0 unless a game supplies its own.
void CGameTable::GetZeroTriple(int, int* a, int* b, int* c) const {
  if (a) *a = 0;
  if (b) *b = 0;
  if (c) *c = 0;
}

// Returns 1 when the balance covers the loss. A balance of 80 and a change of -100 give -80 and 0.
// The negation is done in 64 bits because the lowest int32 value has no positive counterpart.
int CGameTable::ClipLoss(int balance, int32_t* change) const {
  if (!change) return 0;
  if (-int64_t{*change} > balance) {
    *change = -std::max(balance, 0);
    return 0;
  }
  return 1;
}

// The single-player form of TakeTableFees, with no winners to make up what is missing. With a
// balance of 30, a change of -25 and a fixed fee of 10, only 5 can be paid and the change becomes
// -30.
int CGameTable::TakeChairFee(int balance, int32_t* change, int32_t* fee) {
  if (!change || !fee) return 0;
  int64_t f = 0;
  if (settings_.feeMode == kFeeTiered && *change > 0) {
    f = TieredFee(*change);
  } else if (settings_.feeMode == kFeeFixed) {
    f = std::clamp<int64_t>(int64_t{balance} + *change, 0, std::max(settings_.fixedFee, 0));
  }
  *fee = ClampToInt32(f);
  *change = ClampToInt32(*change - f);
  return *fee;
}

int CGameTable::TakeChairServiceFee(int balance, int32_t* fee, int32_t* after) {
  const int64_t b = std::max(balance, 0);
  const int64_t rate = settings_.serviceFeeRate;
  int64_t f = 0;
  switch (settings_.feeMode) {
    case kFeeServiceFixed:
      f = std::max(settings_.fixedFee, 0);
      break;
    case kFeeServiceMinimum: {
      int64_t m = -1;
      // The minimum is taken from the records saved at the start of the bout, so players who have
      // left since still count.
      for (int c = 0; c < chairCount_; ++c)
        if (saved_[c][0] != 0 && saved_[c][6] > 0 && (m < 0 || saved_[c][6] < m)) m = saved_[c][6];
      if (m > 0 && m >= settings_.serviceFeeThreshold) f = CeilDiv(std::max<int64_t>(rate * m, 0), 10000);
      break;
    }
    case kFeeServiceEach:
      if (b >= settings_.serviceFeeThreshold) f = CeilDiv(std::max<int64_t>(rate * b, 0), 10000);
      break;
    default:
      break;
  }
  f = std::min(f, b);
  if (fee) *fee = ClampToInt32(f);
  if (after) *after = ClampToInt32(balance - f);
  return ClampToInt32(f);
}

// For one player the change plus the fee must not be above zero, or silver would come from
// nowhere: -50 with a fee of 10 stays, +20 with a fee of 5 sets both to 0.
int CGameTable::CheckZeroPair(int32_t* change, int32_t* fee) const {
  if (!change || !fee) return 0;
  if (int64_t{*change} + *fee > 0) {
    *change = *fee = 0;
    return 0;
  }
  return 1;
}

// Settles one player apart from the others. With keep set, the score, silver and level of the
// player stay as they are and the record shows no changes; otherwise they are written back at
// once. An empty chair or a null record gives 0.
int CGameTable::FillPlayerResult(PlayerResultRecord* rec, int, int chair, int keep, const LevelNameMap* names) {
  TablePlayer* p = Seat(chair);
  if (!rec || !p || !ValidChair(chair)) return 0;
  rec->userId = p->userId;
  rec->chair = chair;
  rec->boutNumber = boutNumber_;
  rec->baseScore = baseScore_;
  rec->baseSilver = baseSilver_;
  rec->score = p->score;
  rec->silver = p->silver;
  GetZeroTriple(chair, &rec->penaltyWord, &rec->scoreChange, &rec->silverChange);
  rec->fee = 0;
  if (SilverBout() && baseSilver_ != 0) {
    const int mode = settings_.feeMode;
    if (mode < kFeeServiceFixed || mode > kFeeServiceEach) {
      ClipLoss(p->silver, &rec->silverChange);
      TakeChairFee(p->silver, &rec->silverChange, &rec->fee);
    } else {
      // The same order as in SettleSilver: the service fee first, then the loss capped by what is
      // left, then the fee added to the change.
      int32_t after = 0;
      TakeChairServiceFee(p->silver, &rec->fee, &after);
      ClipLoss(after, &rec->silverChange);
      rec->silverChange = ClampToInt32(int64_t{rec->silverChange} - rec->fee);
    }
    CheckZeroPair(&rec->silverChange, &rec->fee);
  }
  rec->level = GetLevelIndexOf(ClampToInt32(int64_t{rec->score} + rec->scoreChange), levelUnit_);
  if (keep) {
    rec->scoreChange = rec->silverChange = 0;
    rec->level = p->level;
  } else {
    p->score = ClampToInt32(int64_t{p->score} + rec->scoreChange);
    p->level = rec->level;
    if (SilverBout()) p->silver = std::max(ClampToInt32(int64_t{p->silver} + rec->silverChange), 0);
  }
  if (!AnyChairFlag1()) LevelName(rec->level, rec->levelName.data(), names);
  return 1;
}

// Bit c stands for chair c, whether it is empty or its player is away: chairs 0 and 2 absent give
// 5.
void CGameTable::FillAbsentMask(GameResult& r) {
  r.absentMask = 0;
  for (int c = 0; c < chairCount_; ++c)
    if (!PresentPlayer(c)) r.absentMask |= 1 << c;
}

int CGameTable::AnyChairFlag64() const { return AnyChairFlags(0x40); }
int CGameTable::AnyChairFlag2() const { return AnyChairFlags(2); }
int CGameTable::AnyChairFlag4096() const { return AnyChairFlags(kChairFlagReadyStart); }

// Does nothing unless a chair has the ready-start flag, the same condition under which the
// settlement reads saved_. Rows are zeroed first, so a user id of 0 in word 0 marks a chair that
// took no part.
void CGameTable::SavePlayerRecords(bool all) {
  if (!AnyChairFlag4096()) return;
  for (auto& s : saved_) s.fill(0);
  for (int c = 0; c < chairCount_; ++c) {
    const TablePlayer* p = seats_[c];
    if (!p || (p->away && !all)) continue;
    // The order is fixed by its readers: the settlement takes word 0 as the user id, 5 as the
    // score and 6 as the silver.
    saved_[c] = {p->userId, p->userFlags, p->chair, p->lookOn, p->away, p->score, p->silver, p->level,
                 p->playMinutes, p->boutCount};
  }
}

// Records what each eligible player gets back, as a positive number, and leaves the changes alone.
// A loss of -100 that RefundLoss turns into -50 is stored as 50. CollectRefundRows hands the
// amounts out.
void CGameTable::ApplyLossRefunds(int, int, std::span<const int32_t> changes) {
  lossRefund_.fill(0);
  for (int c = 0; c < chairCount_ && c < static_cast<int>(changes.size()); ++c) {
    const TablePlayer* p = PresentPlayer(c);
    if (!p || !(p->userFlags & 1) || changes[c] >= 0) continue;
    lossRefund_[c] = ClampToInt32(int64_t{RefundLoss(changes[c])} - changes[c]);
  }
}

// Returns the loss that remains. The first draw decides whether there is a refund at all, the
// second how large it is.
int CGameTable::RefundLoss(int loss) {
  if (loss >= 0) return loss;
  const auto table = GetRefundTable();
  if (table[0] < RandomBelow(100)) return loss;
  const int r = RandomBelow(100);
  // Entries 1 and 2 of the table are the weights of 10 and 50 percent, and the rest of the hundred
  // gets everything back. With 60 and 30, draws below 60 give 10 percent, 60 to 89 give 50 and 90
  // to 99 give 100.
  const int percent = r < table[1] ? 10 : r < table[1] + table[2] ? 50 : 100;
  // A refund is at least 1: 10 percent of a loss of 5 rounds down to 0, is raised to 1 and leaves
  // -4.
  const int64_t back = std::max<int64_t>(-int64_t{loss} * percent / 100, 1);
  return ClampToInt32(loss + back);
}

// Fills both spans side by side without gaps and stops adding at the shorter one. Returns whether
// there was any row, not how many.
int CGameTable::CollectRefundRows(std::span<int32_t> ids, std::span<int32_t> refunds) const {
  size_t n = 0;
  for (int c = 0; c < chairCount_; ++c) {
    const TablePlayer* p = seats_[c];
    if (!p || !(p->userFlags & 1) || lossRefund_[c] <= 0 || n >= ids.size() || n >= refunds.size()) continue;
    ids[n] = p->userId;
    refunds[n] = lossRefund_[c];
    ++n;
  }
  return n > 0;
}

// Fills the entry with fresh random numbers on each call, so callers that need the same values
// again must keep them, as StorePairResults does. e.chair must be set beforehand.
void CGameTable::FillPeerRecord(int, PeerEntry& e) {
  if (!ValidIndex(e.chair)) return;
  e.flag = RandomBelow(100) < 10 ? 1 : e.flag;
  e.word20 = RandomBelow(2);
  e.word24 = RandomBelow(107);
  e.word28 = RandomBelow(91) + 10;
  e.word32 = RandomBelow(187);
  // These two lines keep word32 in step with word20: 0 is raised to 1 when word20 is 1, and 1
  // drops to 0 when word20 is 0.
  if (e.word32 == 0 && e.word20 == 1) e.word32 = 1;
  if (e.word32 == 1 && e.word20 == 0) e.word32 = 0;
  e.word84 = 1000;
  e.word92 = 100;
  e.level = GetLevelIndexOf(100, levelUnit_);
  e.name.fill(0);
  const char* label = GetChairLabel(e.chair);
  // The name was zeroed and one byte is held back, so it stays terminated however long the label
  // is.
  std::memcpy(e.name.data(), label, std::min(std::strlen(label), e.name.size() - 1));
}

// Draws an entry for each other chair marked present and then stores the draws, so FillPairResult
// can later show this chair the same numbers.
void CGameTable::ForwardChairResults(int chair, PeerRecord& peers) {
  for (int c = 0; c < chairCount_; ++c) {
    if (c == chair || !peers.present[c]) continue;
    peers.entries[c].chair = c;
    FillPeerRecord(chair, peers.entries[c]);
  }
  StorePairResults(chair, peers);
}

// The table is chairs x chairs with the viewing chair as the row: with four chairs, chair 1
// looking at chair 3 is entry 1 x 4 + 3 = 7. A change of size discards the old entries.
void CGameTable::StorePairResults(int chair, const PeerRecord& peers) {
  if (!ValidChair(chair)) return;
  const size_t n = static_cast<size_t>(chairCount_);
  if (pairTable_.size() != n * n) pairTable_.assign(n * n, {0, 0, 0});
  for (int c = 0; c < chairCount_; ++c) {
    if (c == chair || !peers.present[c]) continue;
    const PeerEntry& e = peers.entries[c];
    pairTable_[chair * n + c] = {e.word20, e.word24, e.word32};
  }
}

// Draws a whole entry first and then puts the three stored words over it; the other words stay
// random. A pair never stored since the last reset gives zeros, and a table of the wrong size
// leaves the fresh draw.
void CGameTable::FillPairResult(int chair, PeerEntry& e) {
  FillPeerRecord(chair, e);
  const size_t n = static_cast<size_t>(chairCount_);
  if (!ValidChair(chair) || !ValidChair(e.chair) || pairTable_.size() != n * n) return;
  const auto& v = pairTable_[chair * n + e.chair];
  e.word20 = v[0];
  e.word24 = v[1];
  e.word32 = v[2];
}

const char* CGameTable::GetChairLabel(int chair) const {
  static const char* const kLabels[kMaxChairs] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                  "【午】", "【己】", "【庚】", "【辛】"};
  return ValidIndex(chair) ? kLabels[chair] : "游戏玩家";
}
