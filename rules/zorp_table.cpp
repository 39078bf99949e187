/*
 * Runs a bout of this mahjong game on top of the general mahjong table: wall and flowers, throws
 * and claims, time-outs, winning hands, scores and records. OnThrow works out what every other
 * chair may claim and resets the shared claim state: claimOptions_ holds the open claims,
 * answered_ the chairs that need no more waiting, and priority_ the claims registered while a
 * stronger one is possible. The request checks and ArbitrateClaims then work on those three
 * arrays. Hand tests copy one chair into a ZorpChairState and give it to the search or the fan
 * calculation; the fan table left in fans_ is what FillResultData later reports for the winner.
 */
#include "rules/zorp_table.h"

#include <algorithm>
#include <new>

#include "net/qmt_log.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "rules/random.h"
#include "rules/rules_kit.h"
#include "rules/zorp_hu_search.h"

namespace {

uint32_t Now() { return platform::TickCount(); }

// Claim bits in the order the arbitration looks at them.
constexpr int kClaimOrder[] = {CLAIM_HU, CLAIM_KONG, CLAIM_PENG, CLAIM_CHI};

// Appends the word low byte first whatever the machine's own order; 0x01020304 goes out as 04 03
// 02 01.
void PutWord(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

// Evaluated before the base table is constructed, so it must not depend on any state of the table.
TableRuleParams CZorpTable::GameParams() {
  TableRuleParams p;  // the defaults are this game's values
  p.callbacks.suitOfId = &GetTileSuitCallback;
  p.callbacks.rankOfId = &GetTileRankCallback;
  p.callbacks.isFlower = static_cast<int (*)(int, int, int, int)>(&IsFlowerValue);
  p.callbacks.isHonor = static_cast<int (*)(int, int, int, int)>(&IsHonorValue);
  p.callbacks.isJoker = &IsJokerValue;
  p.callbacks.substitute = static_cast<int (*)(int, int, int)>(&GetJokerSubstitute);
  return p;
}

CZorpTable::CZorpTable() : CZorpTable(GameParams()) {}

CZorpTable::CZorpTable(const TableRuleParams& params) : CMahjongTable(params) {
  steps_.reserve(64);
  // The qualified call names this class's version outright; a further derived class has not been
  // constructed yet.
  CZorpTable::Reset(true);
  minimumFans_ = 1;
  stopScore_ = 10000;
}

CZorpTable::~CZorpTable() { CZorpTable::Reset(true); }

// The claim arrays and fan tables are cleared whether or not the reset is a full one; full only
// matters to the base.
void CZorpTable::Reset(bool full) {
  CMahjongTable::Reset(full);
  resetWord_ = 0;
  answered_.fill(0);
  priority_.fill(0);
  for (FanTable& f : fans_) f.fill(0);
}

// ---- bout preparation ------------------------------------------------------------

std::string CZorpTable::ServerSettingsPath() const {
  return platform::JoinPath(platform::ProgramDir(), "ZorpSvr.ini");
}

void CZorpTable::PrepareBout() {
  const std::string ini = ServerSettingsPath();
  throwSeconds_ = platform::IniReadInt(ini, "operatetime", "throw", 15);
  claimSeconds_ = platform::IniReadInt(ini, "operatetime", "pgch", 4);
  // Cleared before the base prepares the bout, so a step recorded during that preparation is kept.
  steps_.clear();  // each bout records its own steps
  CMahjongTable::PrepareBout();
}

// Gives the wall index where dealing starts, in the range 0 to tileCount_ - 1. Other chair counts
// and an empty wall go to the base, which also keeps the modulus below from dividing by zero.
int CZorpTable::CalcWallStart() {
  if (chairCount_ != 4 || tileCount_ <= 0) return CMahjongTable::CalcWallStart();
  const int s = DiceSum();
  const int b = banker_;
  // The chair whose wall is broken, then its quarter of the wall.
  int c;
  // The dice are counted round from the banker, who is himself number 1: sums of 1, 5 or 9 break
  // his own wall.
  switch (s % 4) {
    case 0: c = (b + 3) % 4; break;
    case 1: c = b; break;
    case 2: c = (b + 1) % 4; break;
    default: c = (b + 2) % 4; break;
  }
  static constexpr int kQuarter[4] = {3, 0, 1, 2};
  // Two tiles per dice point on top of the quarter's start. With 144 tiles, a sum of 7 and banker
  // 1, the chair is (1 + 2) % 4 = 3, its quarter is 2, and the start is 14 + 2 * 144 / 4 = 86. The
  // product is divided only at the end, so a tile count that is no multiple of 4 is rounded once.
  const int64_t start = 2 * int64_t{s} + int64_t{kQuarter[((c % 4) + 4) % 4]} * tileCount_ / 4;
  return static_cast<int>(((start % tileCount_) + tileCount_) % tileCount_);
}

void CZorpTable::ShuffleWall() {
  const TablePlayer* p = seats_[0];
  // The sum is formed in 64 bits and clamped, so large seed words cannot overflow; seeds 123 and
  // 45 give 573. An empty first seat gives 0.
  const int seed = p ? ClampToInt32(int64_t{p->seedA} + 10 * int64_t{p->seedB}) : 0;
  std::vector<int> ids;
  ShuffleTiles(ids, tileCount_, seed, 0);
  LoadOrSaveTestDeck(ids);
  BuildWall(ids);
}

// Puts up to n shuffled ids in front of whatever ids already holds and gives the number inserted.
// Excluded ids are skipped, so with extra 0 the result falls short of n by their number; extra
// widens the id range to make up for them.
int CZorpTable::ShuffleTiles(std::vector<int>& ids, int n, int seed, int extra) {
  if (n <= 0) return 0;
  const int64_t range = int64_t{n} + std::max(extra, 0);
  if (range > TILE_ID_COUNT) return 0;  // no table has more ids than the tile model
  std::vector<int> order;
  ShufflePermutation(order, static_cast<int>(range), seed);
  int inserted = 0;
  for (int id : order) {
    if (inserted == n) break;
    if (IsExcludedTile(id)) continue;
    ids.insert(ids.begin() + inserted, id);
    ++inserted;
  }
  return inserted;
}

int CZorpTable::OnBoutPrepared() {
  CMahjongTable::OnBoutPrepared();
  for (int c = 0; c < chairCount_ && c < kChairs; ++c) {
    // Bounded so that a flower that cannot be exposed never loops.
    for (int guard = 0; guard < tileCount_; ++guard) {
      // The replacement may be a flower too, so the hand is searched again after every draw until
      // none is left.
      const int flower = FindFlowerInHand(c);
      if (flower < 0) break;
      ReplaceFlowerAndDraw(c, flower);
    }
  }
  return 1;
}

// Counts the tiles by value and wants copies_ of each suited and honor value and one of each
// flower. With a multiplier of 10 and 4 copies that is 34 * 4 + 8 = 144 tiles.
int CZorpTable::IsWallComplete() const {
  int seen[64] = {};
  for (const WallTile& t : wall_) {
    const int64_t v = int64_t{t.suit} * suitMultiplier_ + t.rank;
    // Keeps the index inside seen; a value out of range fails the whole wall.
    if (v < 0 || v >= 64) return 0;
    ++seen[v];
  }
  for (int v = 1; v <= 37; ++v) {
    // Multiples of the multiplier would be rank 0 of a suit, which no tile has.
    if (suitMultiplier_ > 0 && v % suitMultiplier_ == 0) continue;
    if (seen[v] != copies_) return 0;
  }
  for (int v = 41; v <= 48; ++v)
    if (seen[v] != 1) return 0;
  return 1;
}

// ---- banker ------------------------------------------------------------------------

int CZorpTable::CalcNextBanker(const GameResult&) {
  // In this mode the banker stays, in step with IsBankerWinner, which then counts him as the
  // winner. Otherwise the deal passes to winnerChair_, or stays when that is no valid chair.
  if (boutMode_ & 2) return banker_;
  return MjChair(winnerChair_) ? winnerChair_ : banker_;
}

int CZorpTable::IsBankerWinner(const GameResult&, int, int) {
  if (boutMode_ & 2) return 1;
  // Tests the banker's own score and not winnerChair_, so he also counts when he is one of several
  // winners.
  return winnerCount_ > 0 && MjChair(banker_) && huScore_[banker_] > 0 ? 1 : 0;
}

// ---- the throw and the claim options -------------------------------------------------

int CZorpTable::OnThrow(int thrower, const int* ids) {
  if (!IsThrowValid(thrower, ids)) return -1;
  ClearRobKongState();
  const int first = ids[0];
  discards_[thrower].push_back(first);
  if (IsJokerId(first))
    OnJokerThrown(thrower, first);
  else
    OnTileThrown(thrower, first);
  replacementStreak_ = 0;
  for (int i = 0; i < kThrowIds; ++i) {
    // -1 marks an unused slot of the throw.
    if (ids[i] == -1) continue;
    SetTileStatus(ids[i], WALL_OUT);
    DecCountOfId(thrower, ids[i]);
  }
  throwTime_ = Now();
  // Must precede the loop below, which marks chairs with nothing to claim as answered again.
  answered_.fill(0);
  const int next = NextChair(thrower);
  for (int i = 0; i < chairCount_ && i < kChairs; ++i) {
    if (i == thrower) {
      claimOptions_[i] = 0;  // nobody claims his own tile
      continue;
    }
    if (IsChairInactive(i)) {
      claimOptions_[i] = 0;
      // Marked as answered, or ArbitrateClaims would wait for a chair that cannot reply.
      answered_[i] = 1;
      continue;
    }
    HuResult hu;
    // 11 is 15 without bit 4, so only the next chair is tested with the full mask.
    claimOptions_[i] = CalcClaimOptions(i, first, hu, i == next ? 15 : 11);
    if (!claimOptions_[i]) answered_[i] = 1;
  }
  // CanClaimFrom reads claimOptions_, so this has to follow the loop that fills it.
  for (int i = 0; i < chairCount_ && i < kChairs; ++i)
    if (CanClaimFrom(i, thrower)) claimState_[i] |= 0x20;
  answered_[thrower] = 1;
  // A priority left from the previous throw would block weaker claims on this one and keep
  // AreClaimsSettled at 0.
  priority_.fill(0);
  return chairCount_;
}

// Gives the claim bits open to the chair for a thrown tile, limited to mask. Each test's result is
// ORed in as it is, so it must be its own claim bit or 0. A flower can never be claimed, and hu is
// touched only by the last test.
int CZorpTable::CalcClaimOptions(int chair, int tile, HuResult& hu, int mask) {
  if (IsFlowerTile(tile, joker1_, joker2_, Opts())) return 0;
  int r = 0;
  if (mask & CLAIM_PENG) r |= CanPengTile(chair, tile);
  if (mask & CLAIM_KONG) r |= CanGangTile(chair, tile, 1);
  if ((mask & CLAIM_CHI) && !(options_ & kOptNoChi)) r |= CanChiTile(chair, tile);
  if ((mask & CLAIM_HU) && !(options_ & kOptNoHuOnThrow)) r |= CanHuCounts(chair, tile, hu, 1);
  return r;
}

int CZorpTable::CanClaimFrom(int chair, int thrower) {
  if (!MjChair(chair) || IsChairInactive(chair) || chair == thrower || !claimOptions_[chair])
    return 0;
  // A chair whose options include a chi must sit next after the thrower; any other claim is open
  // from every seat.
  return !(claimOptions_[chair] & CLAIM_CHI) || chair == NextChair(thrower) ? 1 : 0;
}

// Ranks a claim by its strongest bit in steps of 100, then by seat within the step. With thrower
// 1, a hu scores 399 for chair 0, 398 for chair 3 and 397 for chair 2, while the best kong scores
// 299, so the seat never outweighs the kind of claim.
int CZorpTable::GetClaimPriority(int claimer, int thrower, int claimBits) const {
  int base = 0;
  if (claimBits & CLAIM_HU)
    base = 400;
  else if (claimBits & CLAIM_KONG)
    base = 300;
  else if (claimBits & CLAIM_PENG)
    base = 200;
  else if (claimBits & CLAIM_CHI)
    base = 100;
  // With several winners allowed, all hu claims are equal, and as the comparisons are strict none
  // holds back another.
  if (base == 400 && (options_ & kOptMultiWin)) return 400;
  // Seats nearer the thrower in turn order come first; the modulus is 4
  // whatever the chair count.
  const int t = ((thrower % 4) + 4) % 4;
  if (claimer == (t + 3) % 4) return base - 1;
  if (claimer == (t + 2) % 4) return base - 2;
  if (claimer == (t + 1) % 4) return base - 3;
  // Reached when claimer and thrower are the same seat, as for a kong from one's own hand; the
  // base stands unreduced.
  return base;
}

// Looks at what other chairs could still claim, not at what they have asked for. A chair that
// passes has its options cleared by ArbitrateClaims and so stops counting here.
bool CZorpTable::AnyHigherPriority(int claimer, int source, int priority) const {
  for (int c = 0; c < chairCount_ && c < kChairs; ++c) {
    if (c == claimer || c == source || !claimOptions_[c]) continue;
    if (GetClaimPriority(c, source, claimOptions_[c]) > priority) return true;
  }
  return false;
}

// The subtraction is done in 32 bits and widened afterwards, so it survives the tick counter
// wrapping: from 0xFFFFFF00 to 0x100 is 512 ms.
int64_t CZorpTable::ElapsedSince(uint32_t tick) const { return int64_t{Now() - tick}; }

// Registers the claim and gives 1 while the decision window, counted from since, is open. Once it
// is over the result is 0 and the claim may go ahead.
int CZorpTable::WaitForHigher(int claimer, int priority, uint32_t since) {
  if (!MjChair(claimer)) return 0;
  priority_[claimer] = priority;
  answered_[claimer] = 1;
  if (ElapsedSince(since) < DecisionWindowMs(1000)) return 1;
  // The registration must go once the wait is over, since any nonzero priority keeps
  // AreClaimsSettled at 0 and blocks weaker claims.
  priority_[claimer] = 0;
  return 0;
}

// A claim is refused while a registered claim of higher priority waits.
static bool BlockedByRegistered(const std::array<int32_t, CMahjongTable::kChairs>& registered,
                                int priority) {
  // Strictly greater, so a claim that comes back after waiting is not blocked by its own
  // registration.
  return std::any_of(registered.begin(), registered.end(), [&](int p) { return p > priority; });
}

int CZorpTable::CheckPengRequest(const ClaimRequest& r) {
  if (BlockedByRegistered(priority_, GetClaimPriority(r.chair, r.source, CLAIM_PENG))) return 0;
  return CMahjongTable::CheckPengRequest(r);
}

// Unlike the peng and added kong checks, this one does not go on to the base. It needs three held
// tiles, and the fourth must be the tile the source chair has just thrown.
int CZorpTable::CheckMnGangRequest(const ClaimRequest& r) {
  if (BlockedByRegistered(priority_, GetClaimPriority(r.chair, r.source, CLAIM_KONG))) return 0;
  if (!AreClaimsOpen(r) || !(status_ & kMjThrown)) return 0;
  if (!MjChair(r.chair) || !MjChair(r.source) || r.chair == r.source) return 0;
  if (!HoldsTiles(r.chair, r.ids.data(), 3)) return 0;
  if (!IsThrownBy(r.tile, r.source) || !CanGangTile(r.chair, r.tile, 1)) return 0;
  int out[3];
  return CanMnGang(r.ids.data(), 3, r.tile, joker1_, joker2_, Opts(), out) ? 1 : 0;
}

int CZorpTable::CheckPnGangRequest(const ClaimRequest& r) {
  if (BlockedByRegistered(priority_, GetClaimPriority(r.chair, r.source, CLAIM_KONG))) return 0;
  return CMahjongTable::CheckPnGangRequest(r);
}

// Holds a peng back for any stronger open claim, not only a hu: a kong open to another chair
// scores at least 297 against 199 at most for the peng.
int CZorpTable::IsHuClaimPending(const ClaimRequest& r) {
  const int p = GetClaimPriority(r.chair, r.source, CLAIM_PENG);
  if (!AnyHigherPriority(r.chair, r.source, p)) return 0;
  return WaitForHigher(r.chair, p, throwTime_);
}

int CZorpTable::CanOthersHu(const ClaimRequest& r) {
  const int p = GetClaimPriority(r.chair, r.source, CLAIM_KONG);
  if (!AnyHigherPriority(r.chair, r.source, p)) return 0;
  return WaitForHigher(r.chair, p, throwTime_);
}

// Lets a hu wait until the other chairs able to win on the same tile have answered. If chairs 2
// and 3 can both win and 2 claims first, 2 is marked answered and waits; when 3 claims, nobody is
// left to wait for and the result is 0.
int CZorpTable::CheckMultiHuClaim(const HuRequest& r) {
  if (!(options_ & kOptMultiWin) || (status_ & kMjClaimsLocked) || (r.huKind & 2)) return 0;
  for (int c = 0; c < chairCount_ && c < kChairs; ++c) {
    if (c == r.chair || c == r.source) continue;
    if ((claimOptions_[c] & CLAIM_HU) && !answered_[c])
      return WaitForHigher(r.chair, GetClaimPriority(r.chair, r.source, CLAIM_HU), throwTime_);
  }
  return 0;
}

// Only chairs not yet answered can hold the kong back, and the window runs from robWindowStart_,
// as no throw precedes it. FindHuClaimers reopens the chairs that can rob.
int CZorpTable::CanOthersRobKong(const ClaimRequest& r) {
  if (!(options_ & kOptRobConcealed)) return 0;
  for (int c = 0; c < chairCount_ && c < kChairs; ++c) {
    if (c == r.chair || c == r.source || answered_[c]) continue;
    HuResult hu;
    if (CanHu(c, r.tile, hu, 4))
      return WaitForHigher(r.chair, GetClaimPriority(r.chair, r.source, CLAIM_KONG),
                           robWindowStart_);
  }
  return 0;
}

// Handles a pass by the chair. Gives 1 when the strongest option still open belongs to a chair
// that has already answered, or when no option is left and every chair has answered.
int CZorpTable::ArbitrateClaims(int chair) {
  if (!MjChair(chair) || answered_[chair]) return 0;
  // Must be cleared before the scan; otherwise the chair's own option could be found there with
  // its answer just set, and the result would be 1 at once.
  claimOptions_[chair] = 0;
  answered_[chair] = 1;
  const int n = std::min(chairCount_, kChairs);
  for (int bit : kClaimOrder)
    for (int c = 0; c < n; ++c)
      if (claimOptions_[c] & bit) return answered_[c];
  for (int c = 0; c < n; ++c)
    if (!answered_[c]) return 0;
  return 1;
}

// ---- time-outs ------------------------------------------------------------------

int CZorpTable::IsThrowTimeOver(int) {
  // The player gets 3 seconds of grace: with 15 configured, the time is over after more than 18000
  // ms.
  return ElapsedSince(turnStart_) > int64_t{throwSeconds_} * 1000 + 3000 ? 1 : 0;
}

// Over after the claim time plus 2 seconds, 6000 ms with 4 configured, or at once when no other
// chair has an open claim. Only the current chair is judged, and elapsed is left alone when the
// first test fails.
int CZorpTable::IsClaimTimeOver(int chair, uint32_t* elapsed) {
  if (chair != GetCurrentChair() || !(status_ & kMjThrown)) return 0;
  const uint32_t e = Now() - turnStart_;
  if (elapsed) *elapsed = e;
  if (int64_t{e} > int64_t{claimSeconds_} * 1000 + 2000) return 1;
  for (int c = 0; c < chairCount_ && c < kChairs; ++c)
    if (c != chair && claimOptions_[c]) return 0;
  return 1;
}

int CZorpTable::AreClaimsSettled(int chair) {
  if (status_ & kMjClaimsLocked) return 0;
  // Until half a second before the claim time ends, 3500 ms with 4 configured, open options of
  // other chairs still count; the chair itself and the one before it are left out.
  if (ElapsedSince(throwTime_) < int64_t{claimSeconds_} * 1000 - 500) {
    const int prev = PrevChair(chair);
    for (int c = 0; c < chairCount_ && c < kChairs; ++c)
      if (c != chair && c != prev && claimOptions_[c]) return 0;
  }
  // Registered claims are not subject to that limit; each must be cleared before the claims count
  // as settled.
  for (int c = 0; c < kChairs; ++c)
    if (priority_[c]) return 0;
  return 1;
}

// ---- flowers and the automatic throw -------------------------------------------------

// The mahjong table's flower handler, except that in this game an exposed
// flower does not count as a replacement streak.
int CZorpTable::OnHua(const FlowerRequest& r) {
  const int streak = replacementStreak_;
  const int result = CMahjongTable::OnHua(r);
  replacementStreak_ = streak;
  return result;
}

// The replacement is drawn before the flower is exposed, and its id is the result.
int CZorpTable::ReplaceFlowerAndDraw(int chair, int flower) {
  const int drawn = DrawFromTail(chair);
  FlowerRequest r;
  r.chair = chair;
  r.tile = flower;
  CZorpTable::OnHua(r);
  return drawn;
}

// Picks the first held tile in wall order that is no flower, falling back on the first hand tile
// when the hand has nothing else. The caller sets request.chair beforehand; unused id slots are
// -1, as OnThrow expects.
int CZorpTable::MakeAutoThrow(ThrowRequest& request) {
  request.ids.fill(-1);
  request.count = 1;
  request.autoFlag = 1;
  int pick = -1;
  for (const WallTile& t : wall_)
    if (t.status == WALL_HELD && t.owner == request.chair && !IsFlowerId(t.id)) {
      pick = t.id;
      break;
    }
  request.ids[0] = pick >= 0 ? pick : GetFirstHandTile(request.chair);
  return 1;
}

// ---- hand tests, hand search and fans ---------------------------------------------------

ZorpChairState CZorpTable::ChairState(int chair) const {
  ZorpChairState s;
  // A bad chair is read as chair 0 to keep the indexing valid. CanHu and its neighbours refuse
  // such a chair first, but the hook methods rely on this.
  const int c = MjChair(chair) ? chair : 0;
  s.chair = c;
  s.chairCount = chairCount_;
  s.banker = banker_;
  s.options = Opts();
  s.joker1 = joker1_;
  s.joker2 = joker2_;
  s.huRules = static_cast<int>(huRules_);
  s.tileCount = tileCount_;
  s.counts = counts_[c];
  auto copy = [](const std::vector<MeldUnit>& from, ZorpMeldList& to) {
    for (const MeldUnit& m : from) {
      ZorpMeld z;
      z.ids = m.ids;
      z.source = m.source;
      // A full list ends the copy, and further melds are left out of the snapshot.
      if (!to.Add(z)) break;
    }
  };
  copy(pengs_[c], s.pengs);
  copy(chis_[c], s.chis);
  copy(mnGangs_[c], s.kongsOnThrow);
  copy(anGangs_[c], s.concealedKongs);
  copy(pnGangs_[c], s.addedKongs);
  for (int32_t id : flowers_[c]) {
    if (s.flowerCount >= ZorpChairState::kMaxFlowers) break;
    s.flowers[s.flowerCount++] = id;
  }
  // Every id starts as not in the wall, so ids this wall does not use keep a defined status.
  s.status.fill(WALL_NOT_IN_WALL);
  for (const WallTile& t : wall_)
    if (t.id >= 0 && t.id < TILE_ID_COUNT) s.status[t.id] = t.status;
  s.wallExhausted = IsWallExhausted() != 0;
  s.replacementStreak = replacementStreak_;
  return s;
}

int CZorpTable::PrepareHuCounts(int a, const TileCounts& source, int n, int b, TileCounts& out) {
  // With n of 0 or less, out is left as it was.
  return n > 0 ? CMahjongTable::PrepareHuCounts(a, source, n, b, out) : 0;
}

int CZorpTable::CanHuCounts(int chair, int tile, HuResult& hu, int kind) {
  return CZorpTable::CanHu(chair, tile, hu, kind);
}

int CZorpTable::CanHu(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  // Must outlive the search object, which keeps a reference to it and not a copy.
  const ZorpChairState s = ChairState(chair);
  return CZorpHuSearch(s, minimumFans_).CanHu(tile, hu, kind);
}

int CZorpTable::FindBestHu(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  const ZorpChairState s = ChairState(chair);
  // Overwrites the chair's fan table, which FillResultData copies for the winner; a later scoring
  // call for the same chair replaces it.
  return CZorpHuSearch(s, minimumFans_).FindBestHu(tile, hu, kind, fans_[chair]);
}

int CZorpTable::CalcHuScore(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  const ZorpChairState s = ChairState(chair);
  return CZorpFanCalc(s, fans_[chair]).CalcHuScore(tile, hu, kind);
}

int CZorpTable::FindBestWinningTile(int chair, HuResult& hu) {
  if (!MjChair(chair)) return 0;
  const ZorpChairState s = ChairState(chair);
  // Shares fans_[chair] with FindBestHu, so asking for the best possible tile discards the fans of
  // an earlier search.
  return CZorpHuSearch(s, minimumFans_).FindBestWinningTile(hu, fans_[chair]);
}

// Writes the request into out[0] to out[3] and each robber's result into out[4 + chair], and gives
// the number of robbers. Entries of chairs that cannot win are not written, so the caller must
// clear them first.
int CZorpTable::FindHuClaimers(const ClaimRequest& r, std::span<int32_t> out) {
  if (out.size() < 4 + static_cast<size_t>(kChairs)) return 0;
  out[0] = r.chair;
  out[1] = r.source;
  out[2] = r.tile;
  out[3] = r.kind;
  // A kong whose source is its own chair counts as concealed, any other as added; each has its own
  // option.
  const uint32_t needed = r.chair == r.source ? kOptRobConcealed : kOptRobAdded;
  if (!(options_ & needed)) return 0;
  int n = 0;
  for (int c = 0; c < chairCount_ && c < kChairs; ++c) {
    if (c == r.chair || c == r.source) continue;
    HuResult hu;
    const int win = CanHu(c, r.tile, hu, 4);
    if (!win) continue;
    out[4 + c] = win;
    // Reopens the chair's answer, so that CanOthersRobKong waits for it.
    answered_[c] = 0;
    ++n;
  }
  return n;
}

int CZorpTable::HookConcealed(int chair, int, HuResult& hu, int) {
  const ZorpChairState s = ChairState(chair);
  // The hook only sets a bit in hu, so the default minimum fans will do.
  return CZorpHuSearch(s).HookConcealed(hu);
}

int CZorpTable::HookSingleTileLeft(int chair, int, HuResult& hu, int kind) {
  const ZorpChairState s = ChairState(chair);
  return CZorpHuSearch(s).HookSingleTileLeft(hu, kind);
}

int CZorpTable::HookNoExposedMelds(int chair, int, HuResult& hu, int) {
  const ZorpChairState s = ChairState(chair);
  return CZorpHuSearch(s).HookNoExposedMelds(hu);
}

// ---- settlement ---------------------------------------------------------------------

int CZorpTable::SettleScores(GameResult&, int, int, std::span<int32_t> points) {
  const int n = std::min<int>(chairCount_, static_cast<int>(points.size()));
  if (!(boutMode_ & 2) && winnerCount_ > 0 && MjChair(winnerChair_)) {
    const int64_t s = SumFanTable(hu_[winnerChair_], FAN_CLASS_COUNT);
    auto add = [&](int chair, int64_t delta) {
      if (chair >= 0 && chair < n) points[chair] = ClampToInt32(int64_t{points[chair]} + delta);
    };
    // One chair pays the whole: with s = 8 the loser gets -8 and the winner 8.
    if (boutMode_ & (0x1000000 | 0x4000000)) {
      add(losingChair_, -s);
      add(winnerChair_, s);
    } else if (boutMode_ & 0x2000000) {
      for (int c = 0; c < n; ++c)
        if (c != winnerChair_) add(c, -s);
      // With s = 8 the other three get -8 each and the winner 24, which balances only when exactly
      // three chairs pay.
      add(winnerChair_, 3 * s);
    }
  }
  int64_t sum = 0;
  for (int c = 0; c < n; ++c) sum += points[c];
  // Points must cancel out over the table; if they do not, all are dropped rather than settled
  // unevenly.
  if (sum != 0) {
    QmtLog("%s", "错误的记分错误，记分总和不为0!");
    for (int c = 0; c < n; ++c) points[c] = 0;
  }
  return 0;
}

int CZorpTable::CalcExtraScores(GameResult&, int, int, std::span<int32_t> points) {
  const int n = std::min<int>(chairCount_, static_cast<int>(points.size()));
  auto add = [&](int chair, int delta) {
    if (chair >= 0 && chair < n) points[chair] = ClampToInt32(int64_t{points[chair]} + delta);
  };
  for (int owner = 0; owner < n && owner < kChairs; ++owner) {
    for (size_t k = 0; k < anGangs_[owner].size(); ++k) {
      // The loop below charges the owner as well, so at a table of four he nets 8 - 2 = 6 and the
      // others pay 2 each.
      add(owner, 8);
      for (int c = 0; c < std::min(n, 4); ++c) add(c, -2);
    }
    for (const MeldUnit& m : mnGangs_[owner]) {
      add(owner, 1);
      add(m.source, -1);
    }
    for (const MeldUnit& m : pnGangs_[owner]) {
      add(owner, 1);
      const int v = GetValueOfId(m.ids[0]);
      // An added kong is charged to the chair that threw the tile for the original peng, found by
      // tile value. The peng must therefore still be listed in pengs_.
      for (const MeldUnit& p : pengs_[owner])
        if (GetValueOfId(p.ids[0]) == v) {
          add(p.source, -1);
          break;
        }
    }
  }
  return 1;
}

// ---- records ---------------------------------------------------------------------

void CZorpTable::PutOwnHand(std::span<uint8_t> rec, size_t offset, int chair, int lookOn) const {
  int ids[ZorpResult::kHandIds];
  std::fill(std::begin(ids), std::end(ids), -1);
  // Onlookers get only -1 in every slot, so the hand is not shown to them.
  if (!lookOn && MjChair(chair)) GetHandTileIds(chair, ids, ZorpResult::kHandIds);
  for (int k = 0; k < ZorpResult::kHandIds; ++k) PutRecordWord(rec, offset + 4 * k, ids[k]);
}

// The fields follow one another: four counts from 196 end at 212, and 32 hand ids end at 340,
// where the flower lists begin. A short buffer gives 0 and is not touched.
int CZorpTable::FillStartData(std::span<uint8_t> rec, int chair, int lookOn) {
  if (rec.size() < kZorpStartDataSize) return 0;
  std::fill_n(rec.begin(), kZorpStartDataSize, uint8_t{0});
  FillStartInfo(rec.subspan(0, kStartInfoSize));
  for (int c = 0; c < kChairs; ++c) PutRecordWord(rec, 196 + 4 * c, counts_[c].Total());
  PutOwnHand(rec, 212, chair, lookOn);
  for (int c = 0; c < kChairs; ++c) {
    const auto& list = flowers_[c];
    const int n = std::min<int>(static_cast<int>(list.size()), kListSlots);
    for (int s = 0; s < kListSlots; ++s)
      PutRecordWord(rec, 340 + 4 * (static_cast<size_t>(c) * kListSlots + s), s < n ? list[s] : -1);
    // The count is the capped one and so agrees with the slots written above.
    PutRecordWord(rec, 916 + 4 * c, n);
  }
  return 1;
}

int CZorpTable::FillTableData(std::span<uint8_t> rec, int chair, int lookOn) {
  if (rec.size() < kZorpTableDataSize) return 0;
  std::fill_n(rec.begin(), kZorpTableDataSize, uint8_t{0});
  FillStartInfo(rec.subspan(0, kStartInfoSize));
  FillHandInfo(rec.subspan(196, kHandInfoSize));
  for (int c = 0; c < kChairs; ++c) PutRecordWord(rec, 4852 + 4 * c, counts_[c].Total());
  PutOwnHand(rec, 4868, chair, lookOn);
  PutRecordWord(rec, 5012, replacementStreak_);
  for (int c = 0; c < kMaxChairs; ++c)
    for (int k = 0; k < kHistoryBouts; ++k)
      PutRecordWord(rec, 5016 + 4 * (static_cast<size_t>(c) * kHistoryBouts + k), history_[c][k]);
  for (int c = 0; c < kMaxChairs; ++c) PutRecordWord(rec, 5976 + 4 * c, totals_[c]);
  // Twelve words from 6024 end exactly at 6072, the record size.
  for (int c = 0; c < kMaxChairs; ++c) PutRecordWord(rec, 6024 + 4 * c, chairStatus_[c]);
  return 1;
}

int CZorpTable::FillPlayerHuRecord(int chair, PlayerHuRecord& out, const HuResult& hu) {
  out = PlayerHuRecord::From(chair, hu);
  return 1;
}

int CZorpTable::FillResultData(GameResult& result, int a, int b) {
  // A result of another type skips this game's fields and gets only the base part.
  if (auto* z = dynamic_cast<ZorpResult*>(&result)) {
    for (int c = 0; c < kChairs; ++c) {
      z->tilesHeld[c] = counts_[c].Total();
      z->hands[c].fill(-1);
      GetHandTileIds(c, z->hands[c].data(), ZorpResult::kHandIds);
    }
    // Cleared before the winner's table is copied, so a bout in this mode reports no fans.
    if (boutMode_ & 2)
      for (FanTable& f : fans_) f.fill(0);
    if (MjChair(winnerChair_) && winnerCount_ > 0)
      z->winnerFans = fans_[winnerChair_];
    else
      z->winnerFans.fill(0);
    const std::string names = JoinFanNames();
    z->fanNames.fill('\0');
    // Copies at most 1023 characters, so the last byte stays zero.
    std::copy_n(names.begin(), std::min(names.size(), z->fanNames.size() - 1), z->fanNames.begin());
    for (int c = 0; c < kChairs; ++c) FillPlayerHuRecord(c, z->huRecords[c], hu_[c]);
    z->chairCountCopy = chairCount_;
    z->reservedWord = 0;
  }
  return CMahjongTable::FillResultData(result, a, b);
}

// ---- other operations -------------------------------------------------------------

int CZorpTable::IsRelayedMessageId(int id) const {
  // Both ranges include their ends; 19840333 and 19840334 are not relayed.
  return (id >= 19840324 && id <= 19840332) || (id >= 19840335 && id <= 19840337) ? 1 : 0;
}

int CZorpTable::IsSameUnit(const HuUnit& a, const HuUnit& b) const {
  if (a.type != b.type) return 0;
  // A sequence is the same whatever order its values are stored in: 3, 1, 2 equals 1, 2, 3. Pungs,
  // pairs and kongs are settled by their first value, and other types never match.
  if (a.type == HU_UNIT_SEQUENCE) {
    int x[3] = {a.values[0], a.values[1], a.values[2]};
    int y[3] = {b.values[0], b.values[1], b.values[2]};
    std::sort(x, x + 3);
    std::sort(y, y + 3);
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] ? 1 : 0;
  }
  if (a.type == HU_UNIT_PUNG || a.type == HU_UNIT_PAIR || a.type == HU_UNIT_KONG)
    return a.values[0] == b.values[0] ? 1 : 0;
  return 0;
}

// Appends one snapshot of all hands: tick, step id and byte count, then a fixed number of ids per
// chair. Gives the chair count, or 0 when nothing was recorded.
int CZorpTable::RecordStep() {
  try {
    std::vector<uint8_t> step;
    step.reserve(12 + static_cast<size_t>(GetRecordChairBytes()));
    PutWord(step, static_cast<int32_t>(Now()));
    PutWord(step, kStepId);
    PutWord(step, GetRecordChairBytes());
    for (int c = 0; c < chairCount_; ++c) {
      int ids[kStepIdsPerChair];
      // Chairs beyond kChairs have no hand here but still fill their slots with -1, so each chair
      // takes the same space.
      if (c < kChairs)
        GetHandTileIds(c, ids, kStepIdsPerChair);
      else
        std::fill(std::begin(ids), std::end(ids), -1);
      for (int id : ids) PutWord(step, id);
    }
    // The step is built apart and added whole or not at all, so steps_ never ends in a partial
    // one.
    if (steps_.size() + step.size() > kMaxStepBytes) return 0;
    steps_.insert(steps_.end(), step.begin(), step.end());
  } catch (const std::bad_alloc&) {
    return 0;  // the buffer could not grow: the step is dropped whole
  }
  return chairCount_;
}
