// The mahjong table: construction, resets, the wall, dice, deal, draws,
// throws and claim options, bids, banker rotation and the records.
#include "rules/mahjong_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "rules/hu_tests.h"
#include "rules/random.h"
#include "rules/rules_kit.h"
#include "rules/rules_kit_game.h"

namespace {

uint32_t Now() { return platform::TickCount(); }

constexpr const char* kTestSection = "Card";
// Bounds for the deck text read from the ini file, in characters and in listed tiles.
constexpr size_t kTestTotalLimit = 4096;
constexpr int kTestMaxPieces = 514;

}  // namespace

// The chair count is clamped before the base class sees it, because the arrays per chair in this
// class have kChairs entries. The tile count is at least 1, which WallPos needs for its division,
// and the value ranges stay within the slots of TileCounts.
CMahjongTable::CMahjongTable(const TableRuleParams& p)
    : CGameTable(p.tableNumber, p.stake, p.levelUnit, std::clamp(p.chairCount, 0, kChairs), p.options, p.spare,
                 p.unused7),
      tileCount_(std::clamp(p.tileCount, 1, TILE_ID_COUNT)),
      copies_(p.copies),
      handSlots_(p.handSlots),
      spare11_(p.spare11),
      valueRange_(std::clamp(p.valueRange, 0, TileCounts::kSlots)),
      suitMultiplier_(p.suitMultiplier > 0 ? p.suitMultiplier : 10),
      valueRange2_(std::clamp(p.valueRange2, 0, TileCounts::kSlots)),
      unused15_(p.unused15),
      throwSeconds_(p.throwSeconds),
      rule17_(p.rule17),
      rule18_(p.rule18),
      highBid_(p.highBid),
      lowBid_(p.lowBid),
      defaultBid_(p.defaultBid),
      claimSeconds_(p.claimSeconds),
      rule23_(p.rule23),
      huRules_(p.huRules),
      ruleWord2_(p.ruleWord2) {
  // The qualified name makes it plain that this class's version runs; a derived override cannot be
  // reached from a constructor.
  CMahjongTable::Reset(true);
  // GetSuitOfId and GetRankOfId go through these callbacks, so they must be in place before a wall
  // is built.
  InstallRulesKitCallbacks(p.callbacks);
}

CMahjongTable::~CMahjongTable() { CMahjongTable::Reset(true); }

void CMahjongTable::Reset(bool full) {
  CGameTable::Reset(full);
  // What spans several bouts is cleared by a full reset alone. A plain reset keeps the streak, the
  // history, the totals and the first chairs.
  if (full) {
    wordAFlag_ = 0;
    bankerStreak_ = 1;
    firstDealChair_ = firstTurnChair_ = -1;
    std::memset(history_, 0, sizeof history_);
    totals_.fill(0);
  }
  std::fill(std::begin(dice_), std::end(dice_), 0);
  wall_.clear();
  for (auto& c : counts_) c.Clear();
  reserve_.fill(0);
  bidCount_ = 0;
  bids_.fill(BidRecord{});
  // The bid comparison in OnBankerBid starts from this value, so it has to be back at the default
  // before a new bidding.
  currentBid_ = defaultBid_;
  wallStart_ = 0;
  // For tiles, chairs and wall positions -1 means none, because 0 is a valid id, chair and index.
  jokerIndicator_ = joker1_ = joker2_ = -1;
  throwTime_ = 0;
  dealtCount_ = tailCount_ = nextHead_ = 0;
  claimOptions_.fill(0);
  claimState_.fill(0);
  robTile_ = kongPlayer_ = robSource_ = -1;
  jokersThrown_.fill(0);
  jokerRunChair_ = -1;
  jokerRunLength_ = 0;
  replacementStreak_ = 0;
  robWindowStart_ = 0;
  for (int c = 0; c < kChairs; ++c) {
    pengs_[c].clear();
    chis_[c].clear();
    mnGangs_[c].clear();
    anGangs_[c].clear();
    pnGangs_[c].clear();
    discards_[c].clear();
    flowers_[c].clear();
  }
  std::memset(givenPengs_, 0, sizeof givenPengs_);
  std::memset(givenChis_, 0, sizeof givenChis_);
  std::memset(givenKongs_, 0, sizeof givenKongs_);
  draws_.fill(0);
  huScore_.fill(0);
  for (auto& h : hu_) h.Clear();
  losingChair_ = winnerChair_ = -1;
  winnerCount_ = 0;
  winningTile_ = -1;
  // Just these phase bits are dropped here; the other status bits are left as the base reset set
  // them.
  status_ &= ~(kMjAfterChi | kMjAfterPeng | kMjAfterKong);
}

// Clears the same running records as a full reset, but leaves wall, hands and melds alone. The
// base result is dropped and 0 returned.
int CMahjongTable::ResetBout() {
  CGameTable::ResetBout();
  firstDealChair_ = firstTurnChair_ = -1;
  wordAFlag_ = 0;
  bankerStreak_ = 1;
  std::memset(history_, 0, sizeof history_);
  totals_.fill(0);
  return 0;
}

// ---- starting a bout ----

int CMahjongTable::StartBout(int* outChair, const BoutSettings& settings) {
  const int r = CGameTable::StartBout(outChair, settings);
  wordAFlag_ = 0;
  // One playing chair with bit 0 set in its word is enough to raise the flag for the table. Chairs
  // past chairCount_ are not looked at.
  for (int c = 0; c < chairCount_; ++c)
    if (userWordA_[c] & 1) wordAFlag_ = 1;
  return r;
}

void CMahjongTable::RollDice() {
  ::RollDice(dice_[0], dice_[1], 0);
  // Without the option the second pair is set to 0, so that no values of an earlier roll remain in
  // the records sent out.
  if (options_ & kOptSecondDice)
    ::RollDice(dice_[2], dice_[3], 1);
  else
    dice_[2] = dice_[3] = 0;
}

// The order matters: the wall start needs the banker and dice that are already rolled, the deal
// needs the wall start and the first chair, and the joker needs its indicator's position. Tiles
// are dealt before the joker is known, which works because the counts hold plain values.
void CMahjongTable::PrepareBout() {
  ShuffleWall();
  banker_ = ChooseBanker();
  wallStart_ = CalcWallStart();
  firstDealChair_ = GetFirstDealChair();
  DealTiles();
  jokerIndicator_ = CalcJokerIndicatorPos();
  joker1_ = CalcJokerTile();
  firstTurnChair_ = GetFirstTurnChair();
}

// The first bout draws a chair at random; later bouts keep the chair already stored in banker_.
int CMahjongTable::ChooseBanker() { return boutNumber_ == 1 ? RandomBelow(chairCount_) : banker_; }

void CMahjongTable::ShuffleWall() {
  // Chair 0 may be empty when only the ready chairs play; then the seed is 0
  // (the generator does not depend on it).
  const TablePlayer* p = seats_[0];
  // The sum is formed in 64 bits, so ten times seedB cannot overflow, and is then clamped to the
  // 32 bits the shuffle takes.
  const int seed = p ? ClampToInt32(int64_t{p->seedA} + 10 * int64_t{p->seedB}) : 0;
  std::vector<int> ids;
  ShufflePermutation(ids, tileCount_, seed);
  // The list must have exactly tileCount_ entries, since wall positions wrap at that number.
  ids.resize(static_cast<size_t>(tileCount_));
  // A test deck has to replace the order before BuildWall copies the ids into the records.
  LoadOrSaveTestDeck(ids);
  BuildWall(ids);
}

// Appends to wall_, so the wall must have been emptied by Reset. Suit and rank are stored with the
// tile, and later counting uses these stored values instead of asking the callbacks again.
void CMahjongTable::BuildWall(std::span<const int> ids) {
  for (int id : ids) {
    WallTile t;
    t.id = id;
    t.suit = GetSuitOfId(id);
    t.rank = GetRankOfId(id);
    wall_.push_back(t);
  }
}

int CMahjongTable::WallPos(int64_t p) const {
  const int64_t t = tileCount_;
  // The second modulo brings negative positions back into range. With 136 tiles, -3 becomes 133
  // and 140 becomes 4.
  return static_cast<int>(((p % t) + t) % t);
}

int CMahjongTable::CalcWallStart() {
  const int n = chairCount_;
  if (n <= 0) return 0;
  const int s = DiceSum();
  // The wall is cut into one block per chair; the dice sum picks the block and then moves on by
  // twice the sum. With 136 tiles, 4 chairs, banker 0 and a sum of 7: 34 * (0 + 4 - 3) + 14 = 48.
  return WallPos(int64_t{tileCount_ / n} * (banker_ + n - s % n) + 2 * s);
}

int CMahjongTable::CalcJokerIndicatorPos() {
  if (!(options_ & kOptJokers)) return -1;
  // Counts back from the wall start by twice the dice sum. With start 48, a sum of 7 and 136
  // tiles, 48 + 136 - 14 = 170 wraps to 34.
  return WallPos(int64_t{wallStart_} + tileCount_ - 2 * DiceSum());
}

int CMahjongTable::CalcJokerTile() {
  if (!(options_ & kOptJokers) || jokerIndicator_ < 0 || jokerIndicator_ >= static_cast<int>(wall_.size())) return -1;
  const int id = wall_[jokerIndicator_].id;
  // The joker is either the indicator tile itself or, with the option, the tile that follows it in
  // its group.
  return (options_ & kOptJokerNext) ? NextTileId(id) : id;
}

// Suits take 36 ids each and wrap from their last id to their first. Honours run in blocks of
// seven from 108, four of one group and then three of the other: 118 is the fourth of the second
// block and wraps to 108. The result may belong to another copy, so only its value matters.
int CMahjongTable::NextTileId(int id) const {
  switch (id) {
    case 35: return 0;
    case 71: return 36;
    case 107: return 72;
    case 111: case 118: case 125: case 132: return 108;
    case 114: case 121: case 128: case 135: return 112;
    default: return id + 1;
  }
}

int CMahjongTable::GetFirstDealChair() { return banker_; }
int CMahjongTable::GetFirstTurnChair() { return banker_; }
int CMahjongTable::ChooseNextDealChair() { return RandomBelow(chairCount_); }
int CMahjongTable::ChooseNextTurnChair() { return banker_; }
// The size of a hand before its extra tile; the first chair is dealt one more.
int CMahjongTable::GetHandSize() const { return (options_ & kOptSixteen) ? 16 : 13; }

// Changes the record and the count together; the two must agree for later throws and claims. The
// status is not checked, so the caller must pass a tile still in the wall, or it would be counted
// twice.
void CMahjongTable::TakeIntoHand(int index, int chair) {
  if (index < 0 || index >= static_cast<int>(wall_.size()) || !MjChair(chair)) return;
  WallTile& t = wall_[index];
  t.status = WALL_HELD;
  t.owner = chair;
  counts_[chair].Add(t.suit * suitMultiplier_ + t.rank, 1);
}

void CMahjongTable::DealTiles() {
  const int n = chairCount_;
  if (n <= 0 || wall_.empty()) return;
  const int first = MjChair(firstDealChair_) ? firstDealChair_ : 0;
  // The position runs on without wrapping in 64 bits; WallPos brings it back into the wall for
  // each tile.
  int64_t p = wallStart_;
  auto give = [&](int chair, int count) {
    for (int k = 0; k < count; ++k) TakeIntoHand(WallPos(p++), chair);
  };
  const bool sixteen = GetHandSize() == 16;
  // Passes of four give 12 tiles in three rounds or 16 in four. The rest follows one by one below.
  const int passes = sixteen ? 4 : 3;
  for (int pass = 0; pass < passes; ++pass) {
    int chair = first;
    for (int k = 0; k < n; ++k, chair = NextChair(chair)) give(chair, 4);
  }
  // In the game with 16 tiles the hands are full after the passes, so just the first chair takes
  // one more and holds 17.
  if (sixteen) {
    give(first, 1);
    return;
  }
  // The first chair takes its 13th and its extra tile at once for 14; the others take one each and
  // hold 13. Four chairs use 53 tiles.
  give(first, 2);
  for (int chair = NextChair(first), k = 1; k < n; ++k, chair = NextChair(chair)) give(chair, 1);
}

int CMahjongTable::OnBoutPrepared() {
  // Must match what DealTiles took: 4 * 13 + 1 = 53. With the wall start at 48 the next head draw
  // is then at 101.
  dealtCount_ = chairCount_ * GetHandSize() + 1;
  nextHead_ = WallPos(int64_t{dealtCount_} + wallStart_);
  return 1;
}

int CMahjongTable::IsWallComplete() const {
  std::array<int, TileCounts::kSlots> seen{};
  for (const auto& t : wall_) {
    const int v = t.suit * suitMultiplier_ + t.rank;
    // A value outside the slots is not counted, which protects the array and leaves such a tile
    // out of the check.
    if (v >= 0 && v < TileCounts::kSlots) ++seen[v];
  }
  for (int v = 1; v < valueRange_; ++v)
    if (v % suitMultiplier_ != 0 && seen[v] != copies_) return 0;
  return 1;
}

std::string CMahjongTable::TestIniPath() { return platform::JoinPath(platform::WritableDir(), "test.ini"); }

void CMahjongTable::LoadOrSaveTestDeck(std::span<int> ids) {
  const std::string path = TestIniPath();
  const size_t n = std::min(ids.size(), static_cast<size_t>(tileCount_));
  if (platform::IniReadInt(path, kTestSection, "Made", 0) != 0) {
    std::string total = platform::IniReadString(path, kTestSection, "Total", "");
    if (total.size() > kTestTotalLimit) total.resize(kTestTotalLimit);
    // A deck may fix only the first tiles: the listed ids come first and the
    // rest keep their shuffled order. An id that is not one of the table's
    // tiles, or is listed twice, makes it no deck at all.
    const std::vector<int> shuffled(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<bool> listed(TILE_ID_COUNT, false);
    std::vector<int> deck;
    size_t start = 0;
    while (deck.size() < n && static_cast<int>(deck.size()) < kTestMaxPieces && start < total.size()) {
      const size_t bar = std::min(total.find('|', start), total.size());
      const std::string_view piece(total.data() + start, bar - start);
      // An empty piece ends the list, so text after a double bar is ignored. A bar at the very end
      // does no harm, as the loop stops there anyway.
      if (piece.empty()) break;
      int id = 0;
      const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
      // The whole piece must be a number that fits an int: "5x" or " 5" is refused. Returning here
      // leaves ids in the shuffled order, because the copy back comes last.
      if (ec != std::errc() || end != piece.data() + piece.size()) return;
      if (id < 0 || id >= TILE_ID_COUNT || listed[id] ||
          std::find(shuffled.begin(), shuffled.end(), id) == shuffled.end())
        return;
      listed[id] = true;
      deck.push_back(id);
      start = bar + 1;
    }
    // With 7, 2, 5, 0 shuffled and 5 listed, the deck becomes 5, 7, 2, 0. The listed ids came from
    // the same shuffle, so the number of tiles stays the same.
    for (int id : shuffled)
      if (id < 0 || id >= TILE_ID_COUNT || !listed[id]) deck.push_back(id);
    std::copy(deck.begin(), deck.end(), ids.begin());
    return;
  }
  // Reached when no prepared deck is active; saving then writes the shuffled order, but leaves
  // "Made" as it is.
  if (!testDeckSaving_) return;
  std::string total;
  for (size_t i = 0; i < n; ++i) total += std::to_string(ids[i]) + "|";
  platform::IniWriteString(path, kTestSection, "Total", total);
}

int CMahjongTable::LoadOrSaveTestValue(const char* key, int& value) {
  if (!key) return value;
  const std::string path = TestIniPath();
  if (platform::IniReadInt(path, kTestSection, "Made", 0) != 0) {
    // A missing key reads as 0 and replaces the caller's value. The value is both changed in place
    // and returned.
    value = platform::IniReadInt(path, kTestSection, key, 0);
  } else if (testDeckSaving_) {
    platform::IniWriteInt(path, kTestSection, key, value);
  }
  return value;
}

// ---- wall queries and updates ----

int CMahjongTable::FindWallIndex(int id) const {
  // Negative ids mean no tile and must not match a record.
  if (id < 0) return -1;
  for (size_t i = 0; i < wall_.size(); ++i)
    if (wall_[i].id == id) return static_cast<int>(i);
  return -1;
}

int CMahjongTable::GetWallTileId(int index) const {
  return index >= 0 && index < static_cast<int>(wall_.size()) ? wall_[index].id : -1;
}

int CMahjongTable::CountHandTiles(int chair) const { return MjChair(chair) ? counts_[chair].Total() : 0; }

int CMahjongTable::IsHeldBy(int chair, int id) const {
  const int i = FindWallIndex(id);
  return i >= 0 && wall_[i].status == WALL_HELD && wall_[i].owner == chair;
}

// Ids of -1 are blanks and are passed over, but at least one real tile is needed. The test for
// distinct ids matters because a tile named twice would pass the ownership check twice and be
// taken from the counts twice.
int CMahjongTable::HoldsTiles(int chair, const int* ids, int n) const {
  if (!ids || n <= 0 || n > kThrowIds || !MjChair(chair)) return 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (ids[i] == -1) continue;
    any = true;
    if (!IsHeldBy(chair, ids[i])) return 0;
  }
  return any && AllDistinct(ids, n);
}

int CMahjongTable::HoldsTiles64(int chair, const int* ids) const { return HoldsTiles(chair, ids, kThrowIds); }

int CMahjongTable::GetHandTileIds(int chair, int* out, int n) const {
  if (!out || n <= 0) return 0;
  // The list is padded with -1 first, so unused places are blank. Tiles come in wall order, and
  // the result is the number written, which n may cut short of the number held.
  FillMinusOne(out, n);
  int k = 0;
  for (const auto& t : wall_) {
    if (k >= n) break;
    if (t.status == WALL_HELD && t.owner == chair) out[k++] = t.id;
  }
  return k;
}

int CMahjongTable::GetFirstHandTile(int chair) const {
  for (const auto& t : wall_)
    if (t.status == WALL_HELD && t.owner == chair) return t.id;
  return -1;
}

int CMahjongTable::GetTileOwner(int id) const {
  const int i = FindWallIndex(id);
  return i >= 0 ? wall_[i].owner : -1;
}

int CMahjongTable::GetTileStatus(int id) const {
  const int i = FindWallIndex(id);
  return i >= 0 ? wall_[i].status : WALL_NOT_IN_WALL;
}

// Sets one field of every wall record of the id; gives the first record's
// old value, or none when the id is not in the wall.
int CMahjongTable::SetWallField(int id, int32_t WallTile::*field, int value, int none) {
  int old = none;
  bool first = true;
  for (auto& t : wall_) {
    // A negative id matches nothing and gives back none.
    if (t.id != id || id < 0) continue;
    if (first) old = t.*field;
    first = false;
    t.*field = value;
  }
  return old;
}

// This and SetTileOwner change the wall record alone. When a tile enters or leaves a hand the
// counts must be changed as well, as OnThrow does with DecCountOfId.
int CMahjongTable::SetTileStatus(int id, int status) {
  return SetWallField(id, &WallTile::status, status, WALL_NOT_IN_WALL);
}

int CMahjongTable::SetTileOwner(int id, int owner) { return SetWallField(id, &WallTile::owner, owner, -1); }

int CMahjongTable::MoveHeldTile(int id, int newOwner) {
  const int i = FindWallIndex(id);
  if (i < 0 || !MjChair(newOwner)) return 0;
  WallTile& t = wall_[i];
  // The tile must be held by a different valid chair; thrown, melded or undealt tiles do not move.
  if (t.status != WALL_HELD || t.owner == newOwner || !MjChair(t.owner)) return 0;
  const int v = t.suit * suitMultiplier_ + t.rank;
  // Count and owner change together, so the two hands stay in step with the wall records. The test
  // keeps the old owner's count from falling below 0.
  if (counts_[t.owner][v] > 0) counts_[t.owner].Add(v, -1);
  counts_[newOwner].Add(v, 1);
  t.owner = newOwner;
  return 1;
}

// ---- counts ----

int CMahjongTable::DecCountOfId(int chair, int id) { return DecCountAt(chair, FindWallIndex(id)); }
// An id that is not in the wall gives index -1, which the function by index turns into a result of
// 0.
int CMahjongTable::IncCountOfId(int chair, int id) { return IncCountAt(chair, FindWallIndex(id)); }

int CMahjongTable::DecCountAt(int chair, int index) {
  if (!MjChair(chair) || index < 0 || index >= static_cast<int>(wall_.size())) return 0;
  const int v = wall_[index].suit * suitMultiplier_ + wall_[index].rank;
  // A count never goes below 0 here; the caller gets 0 and can tell that nothing was removed.
  if (counts_[chair][v] <= 0) return 0;
  counts_[chair].Add(v, -1);
  return 1;
}

int CMahjongTable::IncCountAt(int chair, int index) {
  if (!MjChair(chair) || index < 0 || index >= static_cast<int>(wall_.size())) return 0;
  return counts_[chair].Add(wall_[index].suit * suitMultiplier_ + wall_[index].rank, 1) ? 1 : 0;
}

int CMahjongTable::IsJokerId(int id) const { return IsJokerTile(id, joker1_, joker2_, Opts()); }

int CMahjongTable::GetSuitOfId(int id) const { return GetRulesKitCallbacks().suitOfId(id, Opts()); }
int CMahjongTable::GetRankOfId(int id) const { return GetRulesKitCallbacks().rankOfId(id, Opts()); }
// With a multiplier of 10, suit 1 and rank 5 give 15, the same formula that TakeIntoHand uses for
// the counts.
int CMahjongTable::GetValueOfId(int id) const { return GetSuitOfId(id) * suitMultiplier_ + GetRankOfId(id); }

// Adds to what counts already holds, so the caller must clear it for a fresh total. Negative ids
// and refused values are skipped and left out of the result.
int CMahjongTable::IdsToCounts(const int* ids, int n, TileCounts& counts) const {
  int added = 0;
  for (int i = 0; ids && i < n; ++i)
    if (ids[i] >= 0 && counts.Add(GetValueOfId(ids[i]), 1)) ++added;
  return added;
}

int CMahjongTable::OrderIdsByValue(const TileCounts& counts, const int* ids, int n, int* out) const {
  if (!ids || !out || n <= 0) return 0;
  FillMinusOne(out, n);
  int k = 0;
  for (int v = 0; v < TileCounts::kSlots; ++v) {
    // The counts act as a filter: ids whose value has a count of 0 are left out of the output. Ids
    // of one value keep their given order.
    if (counts[v] == 0) continue;
    for (int i = 0; i < n && k < n; ++i)
      if (ids[i] >= 0 && GetValueOfId(ids[i]) == v) out[k++] = ids[i];
  }
  return k;
}

int CMahjongTable::TakeHeldIdOfValue(std::vector<WallTile>& scratch, int chair, int value) const {
  for (auto& t : scratch) {
    if (t.status == WALL_HELD && t.owner == chair && t.suit * suitMultiplier_ + t.rank == value) {
      // The mark is set in the scratch copy, so the next call for the same value finds another
      // tile while the real wall stays unchanged.
      t.status = WALL_TAKEN;
      return t.id;
    }
  }
  return -1;
}

int CMahjongTable::CountsToIds(const TileCounts& counts, int* out, int chair) const {
  if (!out) return 0;
  // The caller's array must have room for kThrowIds ids, whatever the counts add up to.
  FillMinusOne(out, kThrowIds);
  std::vector<WallTile> scratch = wall_;
  int k = 0;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    for (int c = 0; c < counts[v] && k < kThrowIds; ++c) {
      const int id = TakeHeldIdOfValue(scratch, chair, v);
      // When the chair holds fewer tiles than the count asks for, the search goes on with the next
      // value, so the result can be less than the total of counts.
      if (id < 0) break;
      out[k++] = id;
    }
  }
  return k;
}

int CMahjongTable::FindIdOfValue(int value) const { return FindTileIdOfValue(value, Opts()); }

// Counts different values, not tiles, below valueRange_. The functions ending in 2 do the same
// with valueRange2_; both limits were clamped to the slots in the constructor.
int CMahjongTable::CountKinds(const TileCounts& counts) const {
  int n = 0;
  for (int v = 0; v < valueRange_; ++v)
    if (counts[v] != 0) ++n;
  return n;
}

int CMahjongTable::CountKinds2(const TileCounts& counts) const {
  int n = 0;
  for (int v = 0; v < valueRange2_; ++v)
    if (counts[v] != 0) ++n;
  return n;
}

int CMahjongTable::SumCounts(const TileCounts& counts) const {
  int n = 0;
  for (int v = 0; v < valueRange_; ++v) n += counts[v];
  return n;
}

int CMahjongTable::SumCounts2(const TileCounts& counts) const {
  int n = 0;
  for (int v = 0; v < valueRange2_; ++v) n += counts[v];
  return n;
}

int CMahjongTable::FirstNonZero(const TileCounts& counts) const {
  for (int v = 0; v < valueRange_; ++v)
    if (counts[v] != 0) return v;
  return -1;
}

int CMahjongTable::FirstNonZero2(const TileCounts& counts) const {
  for (int v = 0; v < valueRange2_; ++v)
    if (counts[v] != 0) return v;
  return -1;
}

int CMahjongTable::CountJokersOfChair(int chair) const {
  if (!MjChair(chair)) return 0;
  int pool2 = 0;
  const int pool1 = CountJokersInCounts(counts_[chair], joker1_, joker2_, Opts(), pool2);
  // Jokers of both kinds are added up; the second number comes back through the last argument of
  // the kit call.
  return pool1 + pool2;
}

int CMahjongTable::IsFlowerId(int id) const { return IsFlowerTile(id, joker1_, joker2_, Opts()); }

// ---- the throw and the claim options ----

bool CMahjongTable::IsThrowValid(int chair, const int* ids) const {
  // A throw is accepted only from the chair on turn and only while the table waits for one.
  if (!ids || !MjChair(chair) || chair != turnChair_ || !(status_ & kMjMustThrow)) return false;
  // The first id must be a real tile, since OnThrow uses it for the discard pile and the claims.
  // Later places may be blank.
  if (ids[0] < 0) return false;
  return HoldsTiles64(chair, ids) != 0;
}

int CMahjongTable::OnThrow(int chair, const int* ids) {
  // Checked before anything is changed, so a refused throw leaves the table as it was.
  if (!IsThrowValid(chair, ids)) return -1;
  replacementStreak_ = 0;
  ClearRobKongState();
  for (int i = 0; i < kThrowIds; ++i) {
    if (ids[i] == -1) continue;
    // The record leaves the hand and the count drops in the same step. Both must be done before
    // the claim options are worked out, which read these counts.
    SetTileStatus(ids[i], WALL_OUT);
    DecCountOfId(chair, ids[i]);
  }
  throwTime_ = Now();
  const int first = ids[0];
  // If several tiles are thrown, they all leave the hand, but just the first goes on the discard
  // pile and is offered for claims.
  discards_[chair].push_back(first);
  if (IsJokerId(first))
    OnJokerThrown(chair, first);
  else
    OnTileThrown(chair, first);
  const int next = NextChair(chair);
  for (int i = 0; i < chairCount_; ++i) {
    HuResult hu;
    // 15 is 1 + 2 + 4 + 8 and includes chi for the next chair; 11 leaves out the 4. The hu record
    // is scratch, because only the option bits are kept.
    claimOptions_[i] = CalcClaimOptions(i, first, hu, i == next ? 15 : 11);
  }
  // Options are stored for all chairs, the thrower among them, but only those that may claim from
  // the thrower are marked here.
  for (int i = 0; i < chairCount_; ++i)
    if (CanClaimFrom(i, chair)) claimState_[i] |= 0x20;
  return chairCount_;
}

int CMahjongTable::OnJokerThrown(int chair, int) {
  if (!MjChair(chair)) return 0;
  ++jokersThrown_[chair];
  // A run of jokers belongs to one chair at a time. Jokers thrown by others while it is open
  // neither extend nor end it.
  if (options_ & kOptJokerThrower) {
    if (jokerRunChair_ == -1) {
      jokerRunChair_ = chair;
      jokerRunLength_ = 1;
    } else if (jokerRunChair_ == chair) {
      ++jokerRunLength_;
    }
  }
  return jokersThrown_[chair];
}

int CMahjongTable::OnTileThrown(int chair, int) {
  // The run ends when its owner throws a plain tile; plain throws by other chairs leave it open.
  if ((options_ & kOptJokerThrower) && chair == jokerRunChair_) {
    jokerRunChair_ = -1;
    jokerRunLength_ = 0;
  }
  return 0;
}

int CMahjongTable::CalcClaimOptions(int chair, int tile, HuResult& hu, int mask) {
  int r = 0;
  // The mask says which claims to test: 1 peng, 2 gang, 4 chi, 8 hu. The table options can still
  // rule out chi and hu when the mask asks for them.
  if (mask & 1) r |= CanPengTile(chair, tile);
  if (mask & 2) r |= CanGangTile(chair, tile, 1);
  if ((mask & 4) && !(options_ & kOptNoChi)) r |= CanChiTile(chair, tile);
  // Kind 1 says that the tile is not in the hand yet, so no copy is taken out before the test.
  if ((mask & 8) && !(options_ & kOptNoHuOnThrow)) r |= CanHuCounts(chair, tile, hu, 1);
  return r;
}

int CMahjongTable::CanPengTile(int chair, int tile) {
  if (!MjChair(chair)) return 0;
  return CanPengCounts(counts_[chair], tile, joker1_, joker2_, Opts());
}

int CMahjongTable::CanGangTile(int chair, int tile, int kind) {
  if (!MjChair(chair)) return 0;
  // The kinds are tested in the order 1, 4, 2, and the first one set decides the answer; kinds are
  // not combined.
  if (kind & 1) return CanMnGangCounts(counts_[chair], tile, joker1_, joker2_, Opts());
  if (kind & 4) {
    int value = 0;
    return CanAnGangCounts(counts_[chair], tile, joker1_, joker2_, Opts(), value);
  }
  if (kind & 2) return CanPnGangTile(chair, tile);
  return 0;
}

int CMahjongTable::CanPnGangTile(int chair, int tile) {
  if (!MjChair(chair)) return 0;
  for (const auto& u : pengs_[chair])
    if (IsSameValue(u.ids[0], tile)) return 2;
  return 0;
}

int CMahjongTable::CanChiTile(int chair, int tile) {
  if (!MjChair(chair)) return 0;
  return CanChiCounts(counts_[chair], tile, joker1_, joker2_, Opts());
}

int CMahjongTable::CanHuaTile(int chair, int tile) {
  if (!MjChair(chair)) return 0;
  return CanHuaCounts(counts_[chair], tile, joker1_, joker2_, Opts());
}

int CMahjongTable::CanHuTile(int chair, int tile) {
  // An empty hand gives -1 from GetFirstHandTile, which ends here as no win.
  if (tile == -1) return 0;
  HuResult scratch;
  return CanHuCounts(chair, tile, scratch, 2);
}

int CMahjongTable::CanHuCounts(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  TileCounts counts = counts_[chair];
  const int v = GetTileValue(tile, Opts());
  // With kind 2 the winning tile is already in the hand, while the kit test expects the hand
  // without it. One copy is taken out of the local counts, so 14 tiles become 13 plus the winning
  // one.
  if ((kind & 2) && counts[v] > 0) counts.Add(v, -1);
  // The leading colons pick the kit function, as the member of the same name hides it here.
  return ::CanHuCounts(counts, tile, joker1_, joker2_, Opts(), static_cast<int>(huRules_), hu, kind);
}

int CMahjongTable::CanHu(int chair, int tile, HuResult& hu, int kind) {
  if (!MjChair(chair)) return 0;
  TileCounts counts = counts_[chair];
  const int v = GetTileValue(tile, Opts());
  if ((kind & 2) && counts[v] > 0) counts.Add(v, -1);
  // Unlike CanHuCounts, this also finds out which wait was completed. The meld flags let the forms
  // of honours or 2-5-8 be refused when the open melds do not fit.
  return CanHuAnyWait(counts, tile, joker1_, joker2_, Opts(), static_cast<int>(huRules_), hu, kind,
                      GetMeldSuitFlags(chair));
}

// ---- phases and turns ----

void CMahjongTable::SetPhaseThrown() {
  // Thrown and must-throw exclude each other, so the old one is cleared before the new one is set.
  // The marks of a fresh chi, peng or kong end with the phase too.
  status_ &= ~(kMjAfterChi | kMjAfterPeng | kMjAfterKong | kMjMustThrow);
  SetStatus(kMjThrown);
}

void CMahjongTable::SetPhaseMustThrow() {
  status_ &= ~(kMjAfterChi | kMjAfterPeng | kMjAfterKong | kMjThrown);
  SetStatus(kMjMustThrow);
}

void CMahjongTable::SetPlaying() { SetStatus(kTableStatusPlaying | kMjMustThrow); }

int CMahjongTable::AdvanceTurn() {
  SetCurrentChair(NextChair(turnChair_));
  activity_ = Now();
  return turnChair_;
}

// Renews the activity time without passing the turn on.
int CMahjongTable::KeepTurn() {
  activity_ = Now();
  return turnChair_;
}

void CMahjongTable::ClearBoutMode() { boutMode_ = 0; }

int CMahjongTable::IsStatus200Clear() const { return (status_ & kMjStatus200) == 0; }

int CMahjongTable::NextChairWithTiles(int chair) const {
  int c = NextChair(chair);
  // The starting chair itself is not returned. The step limit also ends the walk when the given
  // chair is not part of the ring.
  for (int steps = 0; steps < chairCount_ && c != chair; ++steps, c = NextChair(c))
    if (CountHandTiles(c) > 0) return c;
  return -1;
}

int CMahjongTable::MakeAutoThrow(ThrowRequest& request) {
  request.ids.fill(-1);
  request.count = 1;
  request.autoFlag = 1;
  if (!MjChair(request.chair)) return 0;
  // An empty hand leaves -1 here, and IsThrowValid then refuses the request.
  request.ids[0] = GetFirstHandTile(request.chair);
  return 1;
}

// ---- banker bids and rotation ----

int CMahjongTable::OnBankerBid(const BidRequest& req, int* done) {
  // Set before any refusal, so the caller does not read an old value.
  if (done) *done = 0;
  // Bids past the 32 records, or from no chair, are refused.
  if (!MjChair(req.chair) || bidCount_ >= kMaxBids) return 0;
  bids_[bidCount_] = BidRecord{req.chair, req.pass, req.value, {}};
  ++bidCount_;
  bool over = false;
  // Just the first round of bids is compared, one for each chair at most.
  const int n = std::min(chairCount_, bidCount_);
  // In the low-bid mode the lowest bid wins, else the highest; a bid at the
  // mode's limit ends the bidding at once.
  const bool low = (options_ & kOptLowBid) != 0;
  // Lets both modes share the code below: a bid of 2 beats 3 in the low mode and loses to it in
  // the high mode.
  const auto atLeast = [low](int value, int than) { return low ? value <= than : value >= than; };
  if (!req.pass && atLeast(req.value, low ? lowBid_ : highBid_)) {
    banker_ = req.chair;
    currentBid_ = req.value;
    over = true;
  } else if ((options_ & kOptAllBid) && bidCount_ >= chairCount_) {
    over = true;
    bool any = false;
    for (int i = 0; i < n; ++i) {
      // A bid must match or beat the best so far, starting from the current bid, so a tie goes to
      // the later bidder. In the high mode, bids of 2, 3 and 3 below the limit and above the
      // default make the third bidder banker.
      if (bids_[i].pass || !atLeast(bids_[i].value, currentBid_)) continue;
      currentBid_ = bids_[i].value;
      banker_ = bids_[i].chair;
      any = true;
    }
    // If nobody made a sufficient bid, the banker stays who it was and the default bid applies.
    if (!any) currentBid_ = defaultBid_;
  }
  if (done) *done = over;
  // The turn moves on only while bidding continues; afterwards StartAtBankerAfterBids gives it to
  // the banker.
  if (!over) SetCurrentChair(NextChair(turnChair_));
  return 1;
}

int CMahjongTable::SetBankerTeams() {
  for (int c = 0; c < kMaxChairs; ++c) teams_[c] = c == banker_ ? 0 : 1;
  return 2;
}

int CMahjongTable::StartAtBankerAfterBids() {
  ClearStatus(kMjBidding);
  // banker_ must be settled by now, as both the turn and the teams are taken from it.
  SetCurrentChair(banker_);
  SetBankerTeams();
  return 1;
}

int CMahjongTable::CalcNextBanker(const GameResult& result) {
  if (boutMode_ & 2) return NextChair(banker_);
  const auto* m = dynamic_cast<const MahjongResult*>(&result);
  const int winners = m ? m->winnerCount : winnerCount_;
  if (winners == 0) return 0;
  // A banker who won keeps the seat; when others won, it passes to the next chair.
  if (MjChair(banker_) && huScore_[banker_] > 0) return banker_;
  return NextChair(banker_);
}

int CMahjongTable::UpdateBankerStreak(const GameResult& result) {
  const auto* m = dynamic_cast<const MahjongResult*>(&result);
  const int next = m ? m->nextBanker : banker_;
  // The sum is clamped, so a very long streak stays at the largest int instead of wrapping. A
  // change of banker starts again at 1.
  bankerStreak_ = next == banker_ ? ClampToInt32(int64_t{bankerStreak_} + 1) : 1;
  return bankerStreak_;
}

int CMahjongTable::ChooseNextBanker(const GameResult& result) {
  // Must run while banker_ still names the banker of the finished bout, because the streak
  // compares it with the next one.
  UpdateBankerStreak(result);
  const auto* m = dynamic_cast<const MahjongResult*>(&result);
  if (!m) return CGameTable::ChooseNextBanker(result);
  return MjChair(m->nextBanker) ? m->nextBanker : 0;
}

int CMahjongTable::EndBout(GameResult& result, int word) {
  // Both are chosen before the base call, so whatever it does at the end of the bout already sees
  // the new chairs.
  firstDealChair_ = ChooseNextDealChair();
  firstTurnChair_ = ChooseNextTurnChair();
  return CGameTable::EndBout(result, word);
}

int CMahjongTable::OnBoutEnded() { return firstBout_; }

// ---- draws ----

int CMahjongTable::IsWallExhausted() const { return dealtCount_ + tailCount_ >= tileCount_; }

int CMahjongTable::DrawFromHead(int chair) {
  if (!MjChair(chair)) return -1;
  // These are cleared before the wall is checked, so old claims and the kong state end even when
  // no tile can be drawn.
  replacementStreak_ = 0;
  ClearRobKongState();
  ClearClaimOptions();
  const int p = HeadTilePos();
  if (p < 0) return -1;
  TakeIntoHand(p, chair);
  ++dealtCount_;
  // The next draw starts after the tile really taken, which may lie further on than nextHead_
  // pointed.
  nextHead_ = WallPos(p + 1);
  ++draws_[chair];
  // The result is a position in the wall, while DrawFromTail gives a tile id; both use -1 for
  // failure.
  return p;
}

int CMahjongTable::DrawFromTail(int chair) {
  if (!MjChair(chair) || IsWallExhausted() || wall_.size() != static_cast<size_t>(tileCount_)) return -1;
  int skipped = 0;
  int p = GetTailDrawIndex(wallStart_, jokerIndicator_, tileCount_, tailCount_, skipped);
  // The helper works from the wall start and the number of tail draws, so its index is brought
  // into range before use.
  p = WallPos(p);
  if (wall_[p].status != WALL_IN_WALL) {
    // If that place is already empty, the one after it is tried, and the check further down
    // decides whether it can be taken.
    p = WallPos(p + 1);
  } else if (skipped && jokerIndicator_ >= 0 && jokerIndicator_ < tileCount_) {
    // When the tail passes the joker indicator, that tile leaves the wall in the chair's name, but
    // is not added to its counts.
    wall_[jokerIndicator_].status = WALL_OUT;
    wall_[jokerIndicator_].owner = chair;
  }
  // Never take a tile that is no longer in the wall.
  if (wall_[p].status != WALL_IN_WALL || wall_[p].id < 0) return -1;
  TakeIntoHand(p, chair);
  ++draws_[chair];
  return wall_[p].id;
}

// Finds the next head tile without changing anything. DrawFromHead and DiscardWallTile both use
// it, so a burn removes exactly the tile a draw would have given.
int CMahjongTable::HeadTilePos() const {
  if (IsWallExhausted() || wall_.size() != static_cast<size_t>(tileCount_)) return -1;
  int p = WallPos(nextHead_);
  // Steps over one taken tile at most. If the place reached after this and the joker step is still
  // not in the wall, the result is -1 and not a longer search.
  if (wall_[p].status != WALL_IN_WALL) p = WallPos(p + 1);
  // The joker indicator stays in the wall: the head draw steps over it.
  if ((options_ & kOptJokers) && p == jokerIndicator_) p = WallPos(p + 1);
  if (wall_[p].id < 0 || wall_[p].status != WALL_IN_WALL) return -1;
  return p;
}

// Burns the tile the next head draw would take. A record that has left the
// wall (a held, thrown or melded tile) is never overwritten, or the owner's
// counts would disagree with the records.
int CMahjongTable::DiscardWallTile(int) {
  const int p = HeadTilePos();
  if (p < 0) return nextHead_;
  wall_[p].status = WALL_OUT;
  // A burned tile counts as dealt, so that IsWallExhausted does not expect it to be drawn later.
  ++dealtCount_;
  nextHead_ = WallPos(p + 1);
  return nextHead_;
}

int CMahjongTable::FindFlowerInHand(int chair) const {
  for (const auto& t : wall_)
    if (t.status == WALL_HELD && t.owner == chair && IsFlowerId(t.id)) return t.id;
  return -1;
}

int CMahjongTable::ReplaceFlower(int chair, int flower) {
  // The replacement is drawn before the flower is reported. OnHua runs even if the wall is empty,
  // and the caller sees that case as -1.
  const int drawn = DrawFromTail(chair);
  FlowerRequest req;
  req.chair = chair;
  req.tile = flower;
  OnHua(req);
  return drawn;
}

// ---- records ----

int CMahjongTable::History(int chair, int slot) const {
  if (!ValidIndex(chair) || slot < 0 || slot >= kHistoryBouts) return 0;
  return history_[chair][slot];
}

int CMahjongTable::FillEnterInfo(std::span<uint8_t> record, int a, int b) {
  // The history words start at 88 and the totals at 1048. That leaves room for 240 words, so
  // chairs times stored bouts must not go above 240.
  if (record.size() < 1096) return 0;
  const int r = CGameTable::FillEnterInfo(record, a, b);
  for (int c = 0; c < kMaxChairs; ++c)
    for (int k = 0; k < kHistoryBouts; ++k) PutRecordWord(record, 88 + 4 * (c * kHistoryBouts + k), history_[c][k]);
  for (int c = 0; c < kMaxChairs; ++c) PutRecordWord(record, 1048 + 4 * c, totals_[c]);
  return r;
}

int CMahjongTable::FillStartInfo(std::span<uint8_t> rec) {
  if (rec.size() < kStartInfoSize) return 0;
  // Only the fixed part of the record is cleared, which gives gaps and the end of a short bout id
  // a known value of 0.
  std::fill_n(rec.begin(), kStartInfoSize, uint8_t{0});
  PutRecordText(rec, 0, 32, boutId_.c_str());
  PutRecordWord(rec, 32, boutNumber_);
  PutRecordWord(rec, 36, baseSilver_);
  PutRecordWord(rec, 40, baseScore_);
  PutRecordWord(rec, 44, banker_);
  PutRecordWord(rec, 48, bankerStreak_);
  PutRecordWord(rec, 52, turnChair_);
  PutRecordWord(rec, 56, status_);
  int dealtOption = 0;
  if (status_ & kTableStatusPlaying) {
    // A held tile can stand in as the winning one: CanHuTile takes it out of the counts and tests
    // the hand with it put back. This shows whether the banker has already won with the dealt
    // tiles.
    const int t = GetFirstHandTile(banker_);
    if (CanHuTile(banker_, t)) dealtOption = CLAIM_HU;
  }
  PutRecordWord(rec, 60, dealtOption);
  PutRecordWord(rec, 64, firstDealChair_);
  PutRecordWord(rec, 68, firstTurnChair_);
  PutRecordWord(rec, 72, throwSeconds_);
  PutRecordWord(rec, 76, rule17_);
  PutRecordWord(rec, 80, rule18_);
  PutRecordWord(rec, 84, allFlag4_ ? 1 : 0);
  PutRecordWord(rec, 88, allFlag4000_ ? 1 : 0);
  for (int i = 0; i < 4; ++i) PutRecordWord(rec, 92 + 4 * i, dice_[i]);
  PutRecordWord(rec, 108, wordAFlag_);
  PutRecordWord(rec, 112, (options_ & kOptNoChi) ? 0 : 1);
  PutRecordWord(rec, 116, (options_ & 0x20000000u) ? 1 : 0);
  PutRecordWord(rec, 120, (options_ & 0x40000000u) ? 1 : 0);
  PutRecordWord(rec, 124, (options_ & 0x80000000u) ? 1 : 0);
  PutRecordWord(rec, 128, wallStart_);
  PutRecordWord(rec, 132, jokerIndicator_);
  PutRecordWord(rec, 136, joker1_);
  PutRecordWord(rec, 140, joker2_);
  // Without an indicator the position is -1, and the id written is -1 as well.
  PutRecordWord(rec, 144, GetWallTileId(jokerIndicator_));
  PutRecordWord(rec, 148, tailCount_);
  PutRecordWord(rec, 152, nextHead_);
  PutRecordWord(rec, 156, claimSeconds_);
  PutRecordWord(rec, 160, 2);
  return 1;
}

int CMahjongTable::FillHandInfo(std::span<uint8_t> rec) {
  if (rec.size() < kHandInfoSize) return 0;
  std::fill_n(rec.begin(), kHandInfoSize, uint8_t{0});
  const std::array<const std::array<std::vector<MeldUnit>, kChairs>*, 5> kinds = {&pengs_, &chis_, &mnGangs_,
                                                                                  &anGangs_, &pnGangs_};
  constexpr size_t kKindBytes = 688;  // 4 x 6 units, then 4 counts
  for (size_t k = 0; k < kinds.size(); ++k) {
    // A block is 24 units of 28 bytes, 672 in all, and then four counts of 4 bytes. The third kind
    // starts at 1376, and chair 1's first unit in it lies at 1376 + 6 * 28 = 1544.
    const size_t base = k * kKindBytes;
    for (int c = 0; c < kChairs; ++c) {
      const auto& list = (*kinds[k])[c];
      // Chairs not in play report 0, and longer lists are cut to the slots, so the count never
      // exceeds the units written.
      const int n = c < chairCount_ ? std::min<int>(static_cast<int>(list.size()), kHandSlots) : 0;
      for (int s = 0; s < kHandSlots; ++s) {
        // Free slots get a default unit instead of the zeros from the fill above.
        MeldUnit u = s < n ? list[s] : MeldUnit{};
        u.WriteTo(rec.subspan(base + (static_cast<size_t>(c) * kHandSlots + s) * MeldUnit::kSize, MeldUnit::kSize));
      }
      PutRecordWord(rec, base + 672 + 4 * c, n);
    }
  }
  auto putList = [&](size_t base, size_t countBase, const std::array<std::vector<int32_t>, kChairs>& lists) {
    for (int c = 0; c < kChairs; ++c) {
      const int n = c < chairCount_ ? std::min<int>(static_cast<int>(lists[c].size()), kListSlots) : 0;
      for (int s = 0; s < kListSlots; ++s)
        PutRecordWord(rec, base + 4 * (static_cast<size_t>(c) * kListSlots + s), s < n ? lists[c][s] : -1);
      PutRecordWord(rec, countBase + 4 * c, n);
    }
  };
  // The discards follow the five meld blocks, 5 * 688 = 3440. Up to their counts at 4016 there are
  // 144 words, 36 for each of the four chairs; the flowers repeat this layout from 4032.
  putList(3440, 4016, discards_);
  putList(4032, 4608, flowers_);
  return 1;
}

int CMahjongTable::FillStartData(std::span<uint8_t> record, int chair, int lookOn) {
  // The base call has to come first, because FillStartInfo clears the start of the record and
  // writes its own fields there.
  CGameTable::FillStartData(record, chair, lookOn);
  return FillStartInfo(record);
}

int CMahjongTable::FillTableData(std::span<uint8_t> rec, int chair, int lookOn) {
  if (rec.size() < 9436) return 0;
  // Offsets that are skipped below, such as 112, are therefore sent as 0.
  std::fill(rec.begin(), rec.end(), uint8_t{0});
  auto put = [&](size_t off, int32_t v) { PutRecordWord(rec, off, v); };
  put(0, stake_);
  put(4, levelUnit_);
  put(8, chairCount_);
  put(12, static_cast<int32_t>(options_));
  for (int c = 0; c < kMaxChairs; ++c) {
    put(16 + 4 * c, userWordA_[c]);
    put(48 + 4 * c, userFlags_[c]);
  }
  put(80, allFlag2_);
  put(84, allFlag4_);
  put(88, allFlag4000_);
  const int32_t first5[] = {settings_.depositMultiplier, settings_.minSilver, settings_.tableFeeRate,
                            settings_.penaltyCap, settings_.penaltyPercent};
  for (int i = 0; i < 5; ++i) put(92 + 4 * i, first5[i]);
  put(116, firstBout_);
  put(120, boutNumber_);
  put(124, banker_);
  for (int c = 0; c < kMaxChairs; ++c) put(128 + 4 * c, teams_[c]);
  for (int i = 0; i < 4; ++i) put(160 + 4 * i, dice_[i]);
  put(176, status_);
  put(180, turnChair_);
  for (int c = 0; c < kMaxChairs; ++c) {
    put(184 + 4 * c, static_cast<int32_t>(thinkingTime_[c]));
    put(216 + 4 * c, chairCounter_[c]);
    put(248 + 4 * c, chairFlagWord_[c]);
    put(280 + 4 * c, chairStatus_[c]);
  }
  put(312, baseScore_);
  put(316, baseSilver_);
  put(320, boutMode_);
  // Sends the time since the turn began and not the clock value. The unsigned subtraction stays
  // right when the tick counter wraps; 0 stands for a turn not yet started.
  put(324, turnStart_ != 0 ? static_cast<int32_t>(Now() - turnStart_) : 0);
  put(328, recordFlags_);
  put(332, AnyChairFlag1());
  const int32_t rules[] = {tileCount_,  copies_,  handSlots_, spare11_, valueRange_, suitMultiplier_, valueRange2_,
                           throwSeconds_, rule17_, rule18_,    highBid_,  lowBid_,     defaultBid_};
  for (size_t i = 0; i < std::size(rules); ++i) put(336 + 4 * i, rules[i]);
  put(388, firstDealChair_);
  put(392, firstTurnChair_);
  // The reserve tiles are shown to the banker alone; other chairs and onlookers receive -1.
  for (int i = 0; i < 32; ++i) put(396 + 4 * i, chair == banker_ && !lookOn ? reserve_[i] : -1);
  for (int c = 0; c < kMaxChairs; ++c)
    for (int i = 0; i < 64; ++i) put(524 + 4 * (c * 64 + i), -1);
  // All hands were filled with -1 above, and now just the viewer's own is put in. Other hands
  // therefore stay hidden, and an onlooker sees none.
  if (!lookOn && MjChair(chair)) {
    int ids[64];
    GetHandTileIds(chair, ids, 64);
    // A hand takes 64 words, or 256 bytes, so chair 1 starts at 780. GetHandTileIds has already
    // padded the places without a tile with -1.
    for (int i = 0; i < 64; ++i) put(524 + 4 * (chair * 64 + i), ids[i]);
  }
  put(2572, bidCount_);
  for (int i = 0; i < std::min(bidCount_, kMaxBids); ++i) {
    // Bids lie 28 bytes apart, although three words are filled. 32 of them end at 2576 + 896 =
    // 3472, where the next block begins.
    const size_t base = 2576 + 28 * static_cast<size_t>(i);
    put(base, bids_[i].chair);
    put(base + 4, bids_[i].pass);
    put(base + 8, bids_[i].value);
  }
  const int32_t tail1[] = {currentBid_, wallStart_, jokerIndicator_, joker1_, 0, claimSeconds_, rule23_};
  for (size_t i = 0; i < std::size(tail1); ++i) put(3472 + 4 * i, tail1[i]);
  put(3500, static_cast<int32_t>(huRules_));
  put(3504, static_cast<int32_t>(ruleWord2_));
  const int32_t tail2[] = {wordAFlag_, bankerStreak_, joker2_, dealtCount_, tailCount_, nextHead_};
  for (size_t i = 0; i < std::size(tail2); ++i) put(3516 + 4 * i, tail2[i]);
  for (int c = 0; c < kChairs; ++c) {
    put(3540 + 4 * c, claimOptions_[c]);
    put(3556 + 4 * c, claimState_[c]);
    put(3584 + 4 * c, jokersThrown_[c]);
  }
  put(3572, robTile_);
  put(3576, kongPlayer_);
  put(3580, robSource_);
  put(3600, jokerRunChair_);
  put(3604, jokerRunLength_);
  put(3608, replacementStreak_);
  for (int a = 0; a < kChairs; ++a)
    for (int b = 0; b < kChairs; ++b) {
      // The tables are 4 by 4 words, 64 bytes each, so they follow one another at 3612, 3676 and
      // 3740. The first index picks the row.
      put(3612 + 4 * (a * 4 + b), givenPengs_[a][b]);
      put(3676 + 4 * (a * 4 + b), givenChis_[a][b]);
      put(3740 + 4 * (a * 4 + b), givenKongs_[a][b]);
    }
  // The hand block must keep its size: 3804 + 4624 = 8428, where the history begins.
  FillHandInfo(rec.subspan(3804, kHandInfoSize));
  for (int c = 0; c < kMaxChairs; ++c)
    for (int k = 0; k < kHistoryBouts; ++k) put(8428 + 4 * (c * kHistoryBouts + k), history_[c][k]);
  for (int c = 0; c < kMaxChairs; ++c) put(9388 + 4 * c, totals_[c]);
  return 1;
}

int CMahjongTable::FillResultData(GameResult& result, int a, int b) {
  // A plain GameResult has no room for these fields and goes straight to the base class.
  if (auto* m = dynamic_cast<MahjongResult*>(&result)) {
    for (int c = 0; c < kChairs; ++c) {
      m->kongsOnThrow[c] = static_cast<int32_t>(mnGangs_[c].size());
      m->concealedKongs[c] = static_cast<int32_t>(anGangs_[c].size());
      m->addedKongs[c] = static_cast<int32_t>(pnGangs_[c].size());
      m->flowers[c] = static_cast<int32_t>(flowers_[c].size());
      m->huScore[c] = huScore_[c];
      // A score above 0 marks a winner, the same test CalcNextBanker applies to the banker.
      m->winnerFlag[c] = huScore_[c] > 0 ? 1 : 0;
    }
    m->losingChair = losingChair_;
    m->winnerChair = winnerChair_;
    m->winningTile = winningTile_;
    m->winnerCount = winnerCount_;
    m->bankerStreak = bankerStreak_;
    // winnerCount must be stored before this call, because CalcNextBanker reads it from the result
    // and not from the table.
    m->nextBanker = CalcNextBanker(result);
  }
  return CGameTable::FillResultData(result, a, b);
}
