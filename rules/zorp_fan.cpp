/*
 * Scores a winning hand. CalcHuScore first writes the chair's melds into the hu record as units,
 * then finds the fans the hand earns: a standard hand runs the whole checker order, a special form
 * sets its own fan and runs a short list. A fan is skipped when one named in its rule already has
 * a non-zero entry in fans_, so the running order is part of the result. The checkers read the
 * record's units and the chair state, and share views of the record that stay valid only during
 * one calculation. Finally the earned fans are added to the record's class counters, which are
 * folded into one score.
 */
#include "rules/zorp_fan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using C = CZorpFanCalc;

// One fan: number, GBK name, point class and the fans that stop it; the
// checker is null for the fans the calculator sets itself (and fan 60, which
// is never earned). Exclusion lists end at the first 0.
struct FanRule {
  // Must equal the row's position in kFanRules, because the table is indexed by fan number.
  int number;
  const char* name;
  // Selects both the points, through FanValues, and the word of hu.counters that the fan is added
  // to.
  int classIndex;
  // Works one way and only against fans decided earlier: a non-zero entry in fans_ for one of
  // these numbers stops this fan, while earning this fan takes nothing back from them. As 0 ends
  // the list, the base fan cannot be named in it.
  int notWith[16];
  // Returns how many times the fan is earned; 0 or less means not at all.
  C::Checker check;
};

// clang-format off
constexpr FanRule kFanRules[FAN_COUNT] = {
    {0, "底番", 0, {}, nullptr},
    {1, "大四喜", 12, {}, &C::CheckBigFourWinds},
    {2, "大三元", 12, {}, &C::CheckBigThreeDragons},
    {3, "绿一色", 12, {}, &C::CheckAllGreen},
    {4, "九莲宝灯", 12, {}, &C::CheckNineGates},
    {5, "四杠", 12, {}, &C::CheckFourKongs},
    {6, "连七对", 12, {}, nullptr},
    {7, "十三幺", 12, {}, nullptr},
    {8, "清幺九", 11, {}, &C::CheckAllTerminals},
    {9, "小四喜", 11, {}, &C::CheckLittleFourWinds},
    {10, "小三元", 11, {}, &C::CheckLittleThreeDragons},
    {11, "字一色", 11, {}, &C::CheckAllHonors},
    {12, "四暗刻", 11, {}, &C::CheckFourConcealedPungs},
    {13, "一色双龙会", 11, {}, &C::CheckPureTerminalChows},
    {14, "一色四同顺", 10, {}, &C::CheckQuadrupleChow},
    {15, "一色四节高", 10, {}, &C::CheckFourPureShiftedPungs},
    {16, "一色四步高", 9, {}, &C::CheckFourPureShiftedChows},
    {17, "三杠", 9, {}, &C::CheckThreeKongs},
    {18, "混幺九", 9, {}, &C::CheckAllTerminalsAndHonors},
    {19, "七对", 8, {}, nullptr},
    {20, "七星不靠", 8, {}, nullptr},
    {21, "全双刻", 8, {}, &C::CheckAllEvenPungs},
    {22, "清一色", 8, {4, 13}, &C::CheckFullFlush},
    {23, "一色三同顺", 8, {14, 15}, &C::CheckPureTripleChow},
    {24, "一色三节高", 8, {14, 15, 23}, &C::CheckPureShiftedPungs},
    {25, "全大", 8, {}, &C::CheckUpperTiles},
    {26, "全中", 8, {}, &C::CheckMiddleTiles},
    {27, "全小", 8, {}, &C::CheckLowerTiles},
    {28, "清龙", 7, {}, &C::CheckPureStraight},
    {29, "三色双龙会", 7, {}, &C::CheckThreeSuitedTerminalChows},
    {30, "一色三步高", 7, {16}, &C::CheckPureShiftedChows},
    {31, "全带五", 7, {}, &C::CheckAllFives},
    {32, "三同刻", 7, {}, &C::CheckTriplePung},
    {33, "三暗刻", 7, {12}, &C::CheckThreeConcealedPungs},
    {34, "全不靠", 6, {}, nullptr},
    {35, "组合龙", 6, {}, nullptr},
    {36, "大于五", 6, {25}, &C::CheckUpperFour},
    {37, "小于五", 6, {27}, &C::CheckLowerFour},
    {38, "三风刻", 6, {1, 9}, &C::CheckBigThreeWinds},
    {39, "花龙", 5, {}, &C::CheckMixedStraight},
    {40, "推不倒", 5, {}, &C::CheckReversibleTiles},
    {41, "三色三同顺", 5, {}, &C::CheckMixedTripleChow},
    {42, "三色三节高", 5, {}, &C::CheckMixedShiftedPungs},
    {43, "无番胡", 5, {32, 39, 41, 42, 45, 50, 58, 64, 65, 66, 69, 70, 71, 72, 73}, &C::CheckChickenHand},
    {44, "妙手回春", 5, {}, &C::CheckLastTileDraw},
    {45, "海底捞月", 5, {}, &C::CheckLastTileClaim},
    {46, "杠上开花", 5, {}, &C::CheckOutWithReplacementTile},
    {47, "抢杠胡", 5, {}, &C::CheckRobbingTheKong},
    {48, "碰碰胡", 4, {1, 8, 11, 12, 15, 18, 21}, &C::CheckAllPungs},
    {49, "混一色", 4, {3}, &C::CheckHalfFlush},
    {50, "三色三步高", 4, {}, &C::CheckMixedShiftedChows},
    {51, "五门齐", 4, {}, &C::CheckAllTypes},
    {52, "全求人", 4, {}, &C::CheckMeldedHand},
    {53, "双暗杠", 4, {}, &C::CheckTwoConcealedKongs},
    {54, "双箭刻", 4, {2, 10}, &C::CheckTwoDragonPungs},
    {55, "全带幺", 3, {8, 11, 18}, &C::CheckOutsideHand},
    {56, "不求人", 3, {4, 12}, &C::CheckFullyConcealedHand},
    {57, "双明杠", 3, {}, &C::CheckTwoMeldedKongs},
    {58, "和绝张", 3, {47}, &C::CheckLastTile},
    {59, "箭刻", 2, {2, 10, 54}, &C::CheckDragonPung},
    {60, "圈风刻", 2, {}, nullptr},
    {61, "门风刻", 2, {1}, &C::CheckSeatWind},
    {62, "门前清", 2, {12}, &C::CheckConcealedHand},
    {63, "平胡", 2, {13, 29}, &C::CheckAllChows},
    {64, "四归一", 2, {14}, &C::CheckTileHog},
    {65, "双同刻", 2, {}, &C::CheckDoublePung},
    {66, "双暗刻", 2, {12, 33}, &C::CheckTwoConcealedPungs},
    {67, "暗杠", 2, {53}, &C::CheckConcealedKong},
    {68, "断幺", 2, {21, 26, 31}, &C::CheckAllSimples},
    {69, "一般高", 1, {13, 14, 23}, &C::CheckPureDoubleChow},
    {70, "喜相逢", 1, {29, 41}, &C::CheckMixedDoubleChow},
    {71, "连六", 1, {6, 16, 28}, &C::CheckShortStraight},
    {72, "老少副", 1, {13, 16, 28, 29}, &C::CheckTwoTerminalChows},
    {73, "幺九刻", 1, {1, 8, 9, 11, 18}, &C::CheckPungOfTerminalsOrHonors},
    {74, "明杠", 1, {57}, &C::CheckMeldedKong},
    {75, "缺一门", 1, {2, 10, 14, 15, 16}, &C::CheckOneVoidedSuit},
    {76, "无字", 1, {8, 22, 25, 27, 29, 36, 37}, &C::CheckNoHonors},
    {77, "边张", 1, {}, &C::CheckEdgeWait},
    {78, "坎张", 1, {}, &C::CheckClosedWait},
    {79, "单钓将", 1, {5, 52}, &C::CheckSingleWait},
    {80, "自摸", 1, {44, 46}, &C::CheckSelfDrawn},
    {81, "花牌", 1, {}, &C::CheckFlowerTiles},
};
// clang-format on

// The class of each fan, packed apart from the rules for the hot loops.
constexpr std::array<uint8_t, FAN_COUNT> FanClasses() {
  // The class indexes run from 0 to 12, so the narrowing to a byte loses nothing.
  std::array<uint8_t, FAN_COUNT> classes{};
  for (int i = 0; i < FAN_COUNT; ++i) classes[i] = static_cast<uint8_t>(kFanRules[i].classIndex);
  return classes;
}
constexpr std::array<uint8_t, FAN_COUNT> kFanClasses = FanClasses();

// A row out of place would give a fan another fan's name, class and checker without any other
// sign, so the order is proved at compile time. A missing row is caught too, since its number
// would be 0.
constexpr bool RulesInOrder() {
  for (int i = 0; i < FAN_COUNT; ++i)
    if (kFanRules[i].number != i) return false;
  return true;
}
static_assert(RulesInOrder(), "fan rules must be listed by fan number");

// The order the checkers of a standard hand run in: fan-number order
// without the form fans and fan 60, the chicken hand last.
constexpr int kStandardOrder[] = {1,  2,  3,  4,  5,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 21,
                                  22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 36, 37, 38, 39, 40,
                                  41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
                                  59, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                                  77, 78, 79, 80, 81, 43};

// Runs one fan of the standard order as RunFan does, with its rule known at
// compile time: the exclusions unrolled and the checker called directly.
template <int Fan>
void RunKnownFan(C& calc, FanTable& fans, TileId tile, HuResult& hu, int huKind) {
  // RunFan applies the same exclusion and points rules at run time for the special forms, so a
  // change to either has to be made in both.
  constexpr const FanRule& rule = kFanRules[Fan];
  // Listing a fan without a checker in kStandardOrder stops the build instead of calling through a
  // null member pointer.
  static_assert(rule.check != nullptr);
  for (int ex : rule.notWith) {
    if (ex == 0) break;
    // Non-zero means earned, so a fan listed here has to run before this one in kStandardOrder.
    // That is why fan 43 runs last: its list names fans up to 73.
    if (fans[ex]) return;
  }
  const int times = (calc.*rule.check)(tile, hu, huKind);
  // The entry holds the points times the count: two double pungs store 2 x FanValues[2]. With a
  // count of 0 the entry is left alone.
  if (times > 0) fans[Fan] = times * FanValues[rule.classIndex];
}

// The fold over the comma operator runs its calls strictly from left to right, so the fans are
// decided in the order of kStandardOrder, as the exclusions need.
template <size_t... I>
void RunStandardOrder(C& calc, FanTable& fans, TileId tile, HuResult& hu, int huKind,
                      std::index_sequence<I...>) {
  (RunKnownFan<kStandardOrder[I]>(calc, fans, tile, hu, huKind), ...);
}

// Bit n of the mask (n = 0..83) for each non-zero entry n of the table.
void EarnedFans(const FanTable& fans, uint64_t earned[2]) {
  // The loop below reads 21 groups of four entries, so a shorter table would be read past its end.
  // The bits are only ever added with OR, so the caller has to pass earned zeroed.
  static_assert(FAN_SLOTS >= 84);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 84; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fans.data() + i));
    // The compare marks the lanes that are zero, so the mask is inverted and cut to four bits.
    // Entries 4, 0, 0, 7 compare as binary 0110, which inverts to 1001: bits 0 and 3 are the
    // non-zero ones.
    const uint64_t set = static_cast<uint64_t>(~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, zero))) & 15);
    // Groups start at multiples of 4, and 64 is one too, so no group is split between the words: i
    // = 60 fills bits 60 to 63 of the first word and i = 64 bits 0 to 3 of the second.
    earned[i / 64] |= set << (i % 64);
  }
#else
  for (int fan = 0; fan < 84; ++fan) earned[fan / 64] |= uint64_t{fans[fan] != 0} << (fan % 64);
#endif
}

// The remainder test drops 10 and 20, which lie between the suits and are no tile.
bool Suited(int v) { return v >= 1 && v <= 29 && v % 10 != 0; }
// An empty slot of a unit holds 0 and gives rank 0 here and suit 0 from SuitOf, the same suit as
// characters, so callers have to rule out 0 first.
int Rank(int v) { return v % 10; }
int SuitOf(int v) { return v / 10; }
bool Honor(int v) { return v >= 31 && v <= 37; }
bool Wind(int v) { return v >= 31 && v <= 34; }
bool Dragon(int v) { return v >= 35 && v <= 37; }
bool Terminal(int v) { return Suited(v) && (Rank(v) == 1 || Rank(v) == 9); }

bool IsSeq(const HuUnit& u) { return u.type == HU_UNIT_SEQUENCE; }
bool IsPung(const HuUnit& u) { return u.type == HU_UNIT_PUNG; }
bool IsPair(const HuUnit& u) { return u.type == HU_UNIT_PAIR; }
bool IsKong(const HuUnit& u) { return u.type == HU_UNIT_KONG; }
bool IsPungOrKong(const HuUnit& u) { return IsPung(u) || IsKong(u); }
// A pung, pair or kong: a unit of one value.
bool IsSameValueSet(const HuUnit& u) { return IsPung(u) || IsPair(u) || IsKong(u); }

int UnitCount(const HuResult& hu) { return StoredUnitCount(hu); }
// A view into the record, not a copy: it must not outlive hu, and units added after the call are
// not in it.
std::span<const HuUnit> Units(const HuResult& hu) {
  return {hu.units, static_cast<size_t>(UnitCount(hu))};
}

using SuitMarks = CZorpFanCalc::Marks;

// First values of the units of one kind, by suit and rank.
SuitMarks FirstValues(const HuResult& hu, bool (*kind)(const HuUnit&)) {
  // A unit leaves one mark whatever its size. For a sequence that mark is the starting rank only
  // because AddMeldUnitsToHu has sorted the values of each sequence.
  SuitMarks marks;
  for (int i = 0; i < UnitCount(hu); ++i)
    if (kind(hu.units[i])) marks.Mark(hu.units[i].values[0]);
  return marks;
}

// Sequence starting ranks of the hu record by suit.
SuitMarks SequenceStarts(const HuResult& hu) { return FirstValues(hu, IsSeq); }

// Ranks of the suited pung and kong units by suit.
SuitMarks PungRanks(const HuResult& hu) { return FirstValues(hu, IsPungOrKong); }

// Some order of the three suits holds ranks r, r+1, r+2 (one in each suit).
bool ThreeSuitsStepped(const SuitMarks& marks) {
  // Any suit may hold the lowest rank, so all six orders are tried.
  static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                        {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  // Bit r of a word stands for rank r. Shifting the second suit by 1 and the third by 2 brings
  // ranks r+1 and r+2 onto bit r. Ranks 2, 3 and 4 are the bits 4, 8 and 16, which shift to 4, 4
  // and 4, so the AND is non-zero.
  const unsigned* ranks = marks.ranks;
  for (const auto& o : kOrders)
    if (ranks[o[0]] & (ranks[o[1]] >> 1) & (ranks[o[2]] >> 2)) return true;
  return false;
}

}  // namespace

// Gives -1 for a number outside the table, which FanPointsOf turns into 0 points.
int FanClassOf(int fan) { return (fan >= 0 && fan < FAN_COUNT) ? kFanRules[fan].classIndex : -1; }

int FanPointsOf(int fan) {
  int c = FanClassOf(fan);
  return c < 0 ? 0 : FanValues[c];
}

const char* FanNameOf(int fan) { return (fan >= 0 && fan < FAN_COUNT) ? kFanRules[fan].name : ""; }

// One name per slot, so the position in the text is the fan number. The slots beyond the last
// named fan add an empty name, and their separators stay at the end.
std::string JoinFanNames() {
  std::string text;
  for (int i = 0; i < FAN_SLOTS; ++i) {
    if (i > 0) text += '|';
    text += FanNameOf(i);
  }
  return text;
}

// Returns the value itself rather than 1, so callers can only test it against 0.
int IsTerminalOrHonorValue(int value) { return (Honor(value) || Terminal(value)) ? value : 0; }

// A full list refuses the meld and stays unchanged; the result is the only sign that the meld was
// dropped.
bool ZorpMeldList::Add(const ZorpMeld& meld) {
  if (count >= kCapacity) return false;
  items[count++] = meld;
  return true;
}

// An id of -1, or one beyond the tiles this table plays with, counts as not in the wall, so
// callers may pass either without a check.
int ZorpChairState::StatusOf(TileId id) const {
  if (id < 0 || id >= TILE_ID_COUNT || id >= tileCount) return WALL_NOT_IN_WALL;
  return status[id];
}

// Concealed kongs count here as well, so a hand can have melds and still be fully concealed for
// the fans that ask for that.
bool ZorpChairState::HasMelds() const {
  return pengs.count + chis.count + kongsOnThrow.count + concealedKongs.count + addedKongs.count >
         0;
}

int CZorpFanCalc::IsGreenValue(int value) {
  // Bamboo 2, 3, 4, 6 and 8, and the green dragon.
  return value == 12 || value == 13 || value == 14 || value == 16 || value == 18 || value == 36;
}

// Sorts ascending in place by exchange, which is enough for the three values of a sequence.
int CZorpFanCalc::SortValues(int* values, int n) {
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (values[j] < values[i]) std::swap(values[i], values[j]);
  return n - 1;
}

// Gives 0 when there is no winning tile, and TileCounts ignores an Add of value 0, so the count
// builders need no test of their own. During a calculation the value stored by CalcHuScore is
// reused.
int CZorpFanCalc::WinValue(TileId tile) const {
  if (tile < 0 || tile >= TILE_ID_COUNT) return 0;
  if (views_.on && views_.winTile == tile) return views_.winValue;
  return GetTileValue(tile, s_.options);
}

// The winds go round against the chair numbers. With four chairs and banker 0, chair 3 is south
// (32), chair 2 west (33) and chair 1 north (34).
int CZorpFanCalc::GetSeatWind() const {
  const int n = s_.chairCount > 0 ? s_.chairCount : 4;
  if (s_.chair == s_.banker) return 31;
  // South is tested before north because with two chairs both formulas name the same chair, and
  // that chair is south.
  if (s_.chair == (s_.banker + n - 1) % n) return 32;
  if (s_.chair == (s_.banker + 1) % n) return 34;
  return 33;
}

// ---- units and counts ----------------------------------------------------

void CZorpFanCalc::AddMeldUnits(HuResult& hu, int kinds) const {
  // A record with five or more units gets nothing added. A hand already filled up to four sets and
  // a pair therefore does not receive its melds a second time.
  if (hu.unitCount > 4) return;
  AddMeldUnitsToHu(hu, kinds | 0x100);
}

// Bit 0x100 of kinds (internal) selects the AddMeldUnits form: kongs as kong
// units of four values and chis flagged as melded.
void CZorpFanCalc::AddMeldUnitsToHu(HuResult& hu, int kinds) const {
  const bool full = (kinds & 0x100) != 0;
  const int opt = s_.options;
  // A missing tile becomes value 0, the same as an empty slot of a unit.
  auto value = [opt](TileId id) { return id >= 0 ? GetTileValue(id, opt) : 0; };
  if (kinds & MELD_KIND_KONG) {
    for (const ZorpMeldList* list : {&s_.concealedKongs, &s_.kongsOnThrow, &s_.addedKongs})
      for (const ZorpMeld& m : *list) {
        if (full)
          AddUnitValues(hu, HU_UNIT_KONG, value(m.ids[0]), value(m.ids[1]), value(m.ids[2]),
                        value(m.ids[3]));
        else
          AddUnitValues(hu, HU_UNIT_PUNG, value(m.ids[0]), value(m.ids[1]), value(m.ids[2]), 0);
      }
  }
  if (kinds & MELD_KIND_PENG) {
    for (const ZorpMeld& m : s_.pengs) {
      // A peng raised to a kong is still in this list. Without the test it would enter the record
      // twice, as a pung here and as its kong above.
      if (!IsStandingPeng(m)) continue;
      AddUnitValues(hu, HU_UNIT_PUNG, value(m.ids[0]), value(m.ids[1]), value(m.ids[2]), 0);
    }
  }
  if (kinds & MELD_KIND_CHI) {
    for (const ZorpMeld& m : s_.chis) {
      int v[3] = {value(m.ids[0]), value(m.ids[1]), value(m.ids[2])};
      // The ids of a chi may stand in any order, while the wait checkers and the starting ranks
      // rely on low, middle, high.
      SortValues(v, 3);
      // The unit just added is the last one. Its melded flag makes the wait checkers pass over it,
      // since the winning tile cannot have completed a chi that was already on the table.
      if (AddUnitValues(hu, HU_UNIT_SEQUENCE, v[0], v[1], v[2], 0) && full)
        hu.units[UnitCount(hu) - 1].melded = 1;
    }
  }
  // Goes over the whole record, so the sequences it held before the melds were added are put in
  // ascending order as well.
  for (int i = 0; i < UnitCount(hu); ++i)
    if (IsSeq(hu.units[i])) SortValues(hu.units[i].values, 3);
}

void CZorpFanCalc::CollectChairCounts(TileCounts& out, int kinds) const {
  // Starts from the concealed tiles and adds the chosen kinds of meld on top, so kinds = 0 would
  // give the concealed hand alone.
  out = s_.counts;
  const int opt = s_.options;
  auto add = [&out, opt](const ZorpMeld& m, int n) {
    for (int i = 0; i < n; ++i)
      if (m.ids[i] >= 0) out.Add(GetTileValue(m.ids[i], opt), 1);
  };
  // A raised peng is left out here because its four tiles come in through the added kongs;
  // otherwise its value would reach seven.
  if (kinds & MELD_KIND_PENG)
    for (const ZorpMeld& m : s_.pengs)
      if (IsStandingPeng(m)) add(m, 3);
  if (kinds & MELD_KIND_KONG)
    for (const ZorpMeldList* list : {&s_.kongsOnThrow, &s_.concealedKongs, &s_.addedKongs})
      for (const ZorpMeld& m : *list) add(m, 4);
  if (kinds & MELD_KIND_CHI)
    for (const ZorpMeld& m : s_.chis) add(m, 3);
}

TileCounts CZorpFanCalc::WholeHandCounts(TileId tile, int huKind) const {
  TileCounts c;
  CollectChairCounts(c, MELD_KIND_ALL);
  // On a self-drawn win the tile is already among the chair's counts; a tile won from another
  // player is not and is added here.
  if (!(huKind & HU_KIND_SELF_DRAWN)) c.Add(WinValue(tile), 1);
  return c;
}

const TileCounts& CZorpFanCalc::Whole(TileId tile, int huKind) const {
  // With the views on, the counts are built at the first request and reused. The stored result is
  // not keyed by tile or huKind, so one calculation has to pass the same pair throughout. With the
  // views off every call builds them again and overwrites what an earlier reference showed.
  if (!views_.on || !views_.whole) views_.wholeCounts = WholeHandCounts(tile, huKind);
  views_.whole = views_.on;
  return views_.wholeCounts;
}

int CZorpFanCalc::Concealed(TileId tile, const HuResult& hu, int huKind) const {
  // Kept like the counts in Whole, because fans 12, 33 and 66 ask for the same number with limits
  // 4, 3 and 2.
  if (!views_.on || !views_.concealed) views_.concealedPungs = ConcealedPungCount(tile, hu, huKind);
  views_.concealed = views_.on;
  return views_.concealedPungs;
}

const SuitMarks& CZorpFanCalc::Starts(const HuResult& hu) const {
  // The marks are not refreshed when a unit is added, so the record must be complete before the
  // views are switched on.
  if (!views_.on || !views_.starts) views_.startMarks = SequenceStarts(hu);
  views_.starts = views_.on;
  return views_.startMarks;
}

const SuitMarks& CZorpFanCalc::Pungs(const HuResult& hu) const {
  if (!views_.on || !views_.pungs) views_.pungMarks = PungRanks(hu);
  views_.pungs = views_.on;
  return views_.pungMarks;
}

const SuitTable& CZorpFanCalc::Suits(const HuResult& hu) const {
  if (!views_.on || !views_.suits) views_.suitTable = SuitsOfHand(hu);
  views_.suits = views_.on;
  return views_.suitTable;
}

int CZorpFanCalc::CountTileHogs(TileId tile, const HuResult&, int huKind) const {
  TileCounts c;
  // Kongs are left out, so four tiles declared as a kong are no hog. A peng of fives with the
  // fourth five inside a 4-5-6 sequence gives a count of 4 and is one.
  CollectChairCounts(c, MELD_KIND_PENG | MELD_KIND_CHI);
  if (!(huKind & HU_KIND_SELF_DRAWN)) c.Add(WinValue(tile), 1);
  int hogs = 0;
  for (int v = 1; v < 49; ++v)
    if (c[v] == 4) ++hogs;
  return hogs;
}

void CZorpFanCalc::CountSuits(const HuResult& hu, SuitTable& suits) const {
  // The units give one per value and each meld one more for its first tile. Melds that are already
  // units are thus counted twice, so the entries tell which suits are present, not how many tiles
  // there are.
  suits.fill(0);
  auto count = [&suits](int v) {
    if (v <= 0) return;
    int suit = v / 10;
    // Flowers from 50 upward would give index 5 and are passed over.
    if (suit >= 0 && suit < 5) ++suits[suit];
  };
  for (int i = 0; i < UnitCount(hu); ++i)
    for (int v : hu.units[i].values) count(v);
  for (const ZorpMeldList* list :
       {&s_.pengs, &s_.chis, &s_.kongsOnThrow, &s_.concealedKongs, &s_.addedKongs})
    for (const ZorpMeld& m : *list)
      if (m.ids[0] >= 0) count(GetTileValue(m.ids[0], s_.options));
}

// Honours are a group of their own: a hand of honours alone passes, one suit plus honours uses two
// groups and fails, and a record without units fails too.
int CZorpFanCalc::IsSingleSuitHand(const HuResult& hu) const {
  int groups[5] = {};
  for (int i = 0; i < UnitCount(hu); ++i)
    for (int v : hu.units[i].values)
      if (v > 0 && v / 10 < 5) groups[v / 10] = 1;
  int used = 0;
  for (int g : groups) used += g;
  return used == 1 ? 1 : 0;
}

bool CZorpFanCalc::IsStandingPeng(const ZorpMeld& m) const {
  // The status of the first tile speaks for the whole meld.
  const int st = s_.StatusOf(m.ids[0]);
  return st == WALL_PENG_OWN || st == WALL_PENG_CLAIMED;
}

// A raised peng stays in the peng list with its tiles in kong status; it is
// counted once, as its added kong.
int CZorpFanCalc::ConcealedPungCount(TileId tile, const HuResult& hu, int huKind) const {
  // Starts from every pung and kong unit of the record, so the melds have to be in it already, and
  // takes off the exposed ones. Four such units with one standing peng and one added kong leave 4
  // - 1 - 1 = 2, and a thrown tile that completes one of those leaves 1. Concealed kongs are never
  // taken off.
  int n = 0;
  for (int i = 0; i < UnitCount(hu); ++i)
    if (IsPungOrKong(hu.units[i])) ++n;
  for (const ZorpMeld& m : s_.pengs)
    if (IsStandingPeng(m)) --n;
  n -= s_.kongsOnThrow.count + s_.addedKongs.count;
  if (!(huKind & HU_KIND_SELF_DRAWN) && ThrowCompletesPung(tile, hu)) --n;
  return n;
}

// A pung of the hand completed by another player's tile is as good as
// exposed, unless a concealed sequence of the reading could have taken that
// tile instead.
bool CZorpFanCalc::ThrowCompletesPung(TileId tile, const HuResult& hu) const {
  const int win = WinValue(tile);
  if (win <= 0) return false;
  int pungs = 0;
  for (const HuUnit& u : Units(hu)) {
    // Counts pungs and kongs of the winning value wherever they come from; the melds among them
    // are taken off again below.
    if (IsPungOrKong(u) && u.values[0] == win) ++pungs;
    // With 5-5-5 and a concealed 4-5-6 won on a 5, the thrown tile is read into the sequence and
    // the pung stays concealed.
    if (IsSeq(u) && !u.melded && std::find(u.values, u.values + 3, win) != u.values + 3)
      return false;
  }
  auto ofWin = [&](const ZorpMeld& m) {
    return m.ids[0] >= 0 && GetTileValue(m.ids[0], s_.options) == win;
  };
  for (const ZorpMeld& m : s_.pengs)
    if (IsStandingPeng(m) && ofWin(m)) --pungs;
  for (const ZorpMeldList* list : {&s_.kongsOnThrow, &s_.concealedKongs, &s_.addedKongs})
    for (const ZorpMeld& m : *list)
      if (ofWin(m)) --pungs;
  // Anything left after removing the melds of this value is a pung from the concealed part, so the
  // thrown tile was its third.
  return pungs > 0;
}

// ---- hooks of the mahjong table ---------------------------------------------

int CZorpFanCalc::HookAllPungs(HuResult& hu) const {
  if (s_.chis.count != 0 || !IsAllPungsResult(hu)) return 0;
  // The hit is left in the record's flags as well as returned. The hooks for one suit and for
  // mixed suit do the same with 0x2000 and 0x4000.
  hu.flags |= 0x1000;
  return 0x1000;
}

// The suit table of the record's units and the chair's melds; all zero for a
// special-form record, which the suit hooks never accept.
SuitTable CZorpFanCalc::SuitsOfHand(const HuResult& hu) const {
  SuitTable suits{};
  if (!IsSpecialFormResult(hu)) CountSuits(hu, suits);
  return suits;
}

int CZorpFanCalc::HookOneSuit(HuResult& hu) const {
  if (!IsOneSuitTable(Suits(hu))) return 0;
  hu.flags |= 0x2000;
  return 0x2000;
}

int CZorpFanCalc::HookMixedSuit(HuResult& hu) const {
  if (!IsMixedSuitTable(Suits(hu))) return 0;
  hu.flags |= 0x4000;
  return 0x4000;
}

// ---- form tests the calculator uses -------------------------------------------

int CZorpFanCalc::IsSevenShiftedPairs(const HuResult& hu) const {
  // Once a single suit is certain, the ranks can be marked without keeping track of the suit.
  if (!IsSingleSuitHand(hu)) return 0;
  bool marked[10] = {};
  for (int i = 0; i < UnitCount(hu); ++i) {
    const HuUnit& u = hu.units[i];
    if (IsPair(u) && Suited(u.values[0])) marked[Rank(u.values[0])] = true;
  }
  int low = 0;
  for (int r = 1; r <= 9 && !low; ++r)
    if (marked[r]) low = r;
  if (!low) return 1;  // every pair an honour
  // Seven ranks in a row fit only as 1-7, 2-8 or 3-9, so the lowest may be at most 3.
  if (low + 6 > 9) return 0;
  // Two equal pairs mark one rank only and leave a gap: 2, 3, 4, 5, 6, 7, 7 starts at 2 and fails
  // at 8.
  for (int r = low; r <= low + 6; ++r)
    if (!marked[r]) return 0;
  return 1;
}

int CZorpFanCalc::IsGreaterHonorsAndKnitted(TileId tile, const HuResult& hu, int huKind) const {
  if (!(hu.flags & HU_FORM_KNITTED)) return 0;
  TileCounts c = s_.counts;
  if (!(huKind & HU_KIND_SELF_DRAWN)) c.Add(WinValue(tile), 1);
  // Each of the seven honours has to be there exactly once. If one is missing, CalcHuScore treats
  // the hand as the lesser form.
  for (int v = 31; v <= 37; ++v)
    if (c[v] != 1) return 0;
  return 1;
}

// ---- the calculation ------------------------------------------------------------

int CZorpFanCalc::RunFan(int fan, TileId tile, HuResult& hu, int huKind) {
  if (fan < 0 || fan >= FAN_COUNT) return 0;
  const FanRule& rule = kFanRules[fan];
  if (!rule.check) return 0;
  for (int ex : rule.notWith) {
    if (ex == 0) break;
    if (fans_[ex]) return 0;
  }
  int times = (this->*rule.check)(tile, hu, huKind);
  if (times <= 0) return 0;
  fans_[fan] = times * FanValues[rule.classIndex];
  return 8;
}

int CZorpFanCalc::CalcHuScore(TileId tile, HuResult& hu, int huKind) {
  // Has to come before the views are switched on, since the starts, pungs and suit table are taken
  // from the units once and then kept.
  AddMeldUnits(hu, MELD_KIND_ALL);
  // The checkers share their views of the record while it stays as it is now.
  struct ViewsOn {
    Views& v;
    ViewsOn(Views& views, const CZorpFanCalc& calc, TileId tile) : v(views) {
      // The stored views still describe the hand scored before, so all of them are marked as not
      // built.
      v.whole = v.starts = v.pungs = v.suits = v.concealed = false;
      v.winTile = tile;
      // Looked up while the views are still off, so WinValue works from the tile and not from the
      // value stored for the previous hand.
      v.winValue = calc.WinValue(tile);
      v.on = true;
    }
    // Runs on both ways out of CalcHuScore, so a checker or hook called on its own afterwards
    // builds its data afresh.
    ~ViewsOn() { v.on = false; }
  } viewsOn(views_, *this, tile);
  // The exclusions read this table, so an entry left from an earlier hand would wrongly stop fans
  // of this one.
  fans_.fill(0);
  fans_[FAN_BASE] = FanValues[0];
  // Writes the fan directly and consults no exclusion list, so the branches below decide alone
  // which form fans stand together.
  auto set = [this](int fan) { fans_[fan] = FanPointsOf(fan); };
  if (hu.flags & HU_FORM_SEVEN_PAIRS) {
    set(IsSevenShiftedPairs(hu) ? FAN_SEVEN_SHIFTED_PAIRS : FAN_SEVEN_PAIRS);
  } else if (hu.flags & HU_FORM_KNITTED) {
    if (IsGreaterHonorsAndKnitted(tile, hu, huKind)) {
      set(FAN_GREATER_HONORS_KNITTED);
    } else {
      set(FAN_LESSER_HONORS_KNITTED);
      // The knitted straight is added on top of the lesser form; the greater form is set alone.
      if (hu.waits & HU_WAIT_KNITTED_STRAIGHT) set(FAN_KNITTED_STRAIGHT);
    }
  } else if (hu.waits & HU_WAIT_THIRTEEN_ORPHANS) {
    set(FAN_THIRTEEN_ORPHANS);
  } else if (hu.waits & HU_WAIT_KNITTED_STRAIGHT) {
    set(FAN_KNITTED_STRAIGHT);
  } else {
    // A standard hand is finished here; the code after this branch serves the special forms only.
    RunStandardOrder(*this, fans_, tile, hu, huKind,
                     std::make_index_sequence<std::size(kStandardOrder)>{});
    SumFansByClass(hu);
    return SumFanTable(hu, FAN_CLASS_COUNT);
  }
  CheckSpecialFormFans(tile, hu, huKind);
  SumFansByClass(hu);
  return SumFanTable(hu, FAN_CLASS_COUNT);
}

void CZorpFanCalc::CheckSpecialFormFans(TileId tile, HuResult& hu, int huKind) {
  // Taken from the record's flag and not from fans_, because fans 13 and 14 clear the seven pairs
  // entry when they are earned and the later steps still have to know the form.
  const bool sevenPairs = (hu.flags & HU_FORM_SEVEN_PAIRS) != 0;
  const bool shifted = fans_[FAN_SEVEN_SHIFTED_PAIRS] != 0;
  const bool knittedStraight = fans_[FAN_KNITTED_STRAIGHT] != 0;
  auto run = [&](std::initializer_list<int> list) {
    for (int fan : list) RunFan(fan, tile, hu, huKind);
  };
  if (sevenPairs) {
    // These run before the full flush so that fan 13 can stop it through its exclusion list.
    run({3, 13, 14});
    // The full flush rule does not name the shifted pairs, so this test is what keeps the two from
    // being earned together.
    if (!fans_[FAN_SEVEN_SHIFTED_PAIRS]) run({FAN_FULL_FLUSH});
    run({36, 37, 40});
  }
  // The ways of winning come before fans 58 and 80, which are stopped by 47 and by 44 or 46.
  run({44, 45, 46, 47});
  if (sevenPairs || knittedStraight) run({51});
  run({58, 59});
  if (shifted || sevenPairs) run({64, 68, 71});
  if (knittedStraight) run({63});
  if (shifted || sevenPairs || knittedStraight) run({76});
  run({80, 81});
}

void CZorpFanCalc::SumFansByClass(HuResult& hu) const {
  // An earned fan brings the value of its class; the flower fan brings the number of flowers
  // instead.
  auto add = [&](int fan) { return fan == FAN_FLOWERS ? s_.flowerCount : FanValues[kFanClasses[fan]]; };
  // A negative flower count breaks the condition the faster path below depends on, so this path
  // clamps after each addition.
  if (s_.flowerCount < 0) {
    for (int fan = 0; fan < FAN_COUNT; ++fan) {
      if (!fans_[fan]) continue;
      int32_t& word = hu.counters[kFanClasses[fan]];
      word = static_cast<int32_t>(std::clamp<int64_t>(int64_t{word} + add(fan), INT32_MIN, INT32_MAX));
    }
    return;
  }
  // Summed per class first: with every addend at least 0, saturating once at
  // the end is saturating after each addition. The earned fans are found by
  // a mask, without a branch per fan.
  int64_t sums[FAN_CLASS_COUNT] = {};
  uint64_t earned[2] = {};
  EarnedFans(fans_, earned);
  // The table has 82 fans, so 18 bits of the second word are kept, fans 64 to 81. Bits 82 and 83
  // have no entry in kFanClasses and would index past its end.
  earned[1] &= (uint64_t{1} << (FAN_COUNT - 64)) - 1;  // the named fans only
  for (int word = 0; word < 2; ++word)
    for (uint64_t m = earned[word]; m != 0; m &= m - 1) {
      // The lowest set bit gives the fan, and the loop step clears that bit: bit 6 of the second
      // word is fan 70.
      const int fan = word * 64 + std::countr_zero(m);
      sums[kFanClasses[fan]] += add(fan);
    }
  for (int c = 0; c < FAN_CLASS_COUNT; ++c) {
    if (sums[c] == 0) continue;
    // The sums go on top of what the counters already hold. Nothing here clears them, so scoring
    // the same record again adds its fans again.
    const int64_t total = static_cast<int64_t>(hu.counters[c]) + sums[c];
    hu.counters[c] = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  }
}

// Totals are summed in 64 bits and saturate, so hostile class words cannot
// overflow the score.
int CZorpFanCalc::SumFanTable(const HuResult& hu, int n) {
  // Positive words are added and a negative word multiplies the total reached so far, so the order
  // of the words matters: 2, 3, -2, 1 gives (2 + 3) x 2 + 1 = 11.
  n = std::clamp(n, 0, 32);
  int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    int64_t w = hu.counters[i];
    if (w > 0)
      total += w;
    else if (w < 0)
      total *= -w;
    // Clamping in each round keeps both factors of the next product within 32-bit size, so that
    // product fits in 64 bits.
    total = std::clamp<int64_t>(total, INT32_MIN, INT32_MAX);
  }
  return static_cast<int>(total);
}

int CZorpFanCalc::SumMultipliers(const HuResult& hu, int n) {
  // Adds the sizes of the negative words and does not multiply them: -2 and -3 give 5.
  n = std::clamp(n, 0, 32);
  int64_t total = 0;
  for (int i = 0; i < n; ++i)
    if (hu.counters[i] < 0) total += -static_cast<int64_t>(hu.counters[i]);
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// ---- checkers -------------------------------------------------------------------
// Each reads the units of the hu record (melds included) and the chair state.

int C::CheckBigFourWinds(TileId, HuResult& hu, int) {
  int n = 0;
  for (const HuUnit& u : Units(hu)) {
    if (Wind(u.values[0]) && IsHonorPungUnit(u, s_.joker1, s_.joker2, s_.options)) ++n;
  }
  // As in the other checkers that return a comparison, true becomes 1 and the fan is earned once.
  // The tile hog, double pung, terminal pung and flower checkers return a count instead.
  return n >= 4;
}

int C::CheckBigThreeDragons(TileId, HuResult& hu, int) {
  int n = 0;
  for (const HuUnit& u : Units(hu)) {
    if (IsPungOrKong(u) && Dragon(u.values[0])) ++n;
  }
  return n >= 3;
}

int C::CheckAllGreen(TileId, HuResult& hu, int) {
  // Looks for a unit that breaks the rule, as do the other checkers that end in return 1 after
  // such a loop; a record without units would pass them.
  for (const HuUnit& u : Units(hu)) {
    bool ok = IsSeq(u) ? IsGreenChowStart(u.values[0])
                       : (IsSameValueSet(u) && IsGreenValue(u.values[0]));
    if (!ok) return 0;
  }
  return 1;
}

int C::CheckNineGates(TileId, HuResult& hu, int) {
  // Without melds the suit table holds the units' values alone: one entry
  // used is IsSingleSuitHand.
  if (s_.HasMelds() || SuitEntriesUsed(Suits(hu)) != 1) return 0;
  SuitMarks c;
  for (const HuUnit& u : Units(hu)) {
    if (u.values[0] > 30) continue;
    for (int k = 0; k < 3; ++k) c.Mark(u.values[k]);
  }
  // The thirteen tiles 1112345678999 need three ones, three nines and one of each rank between;
  // the fourteenth may be any rank of that suit.
  for (int s = 0; s < 3; ++s) {
    if (c.At(s, 1) < 3 || c.At(s, 9) < 3) continue;
    bool all = true;
    for (int r = 2; r <= 8; ++r) all = all && c.At(s, r) >= 1;
    if (all) return 1;
  }
  return 0;
}

// Relies on AddMeldUnits storing kongs as kong units; in the other form of AddMeldUnitsToHu they
// would be pungs and not be counted.
int C::CheckFourKongs(TileId, HuResult& hu, int) { return CountKongUnits(hu) == 4; }

int C::CheckAllTerminals(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!IsSameValueSet(u) || !Terminal(u.values[0])) return 0;
  }
  return 1;
}

int C::CheckLittleFourWinds(TileId, HuResult& hu, int) {
  int windPungs = 0;
  for (const HuUnit& u : Units(hu)) {
    if (IsPung(u)) {
      if (Wind(u.values[0])) ++windPungs;
    } else if (!(IsPair(u) && Wind(u.values[0]))) {
      return 0;
    }
  }
  return windPungs >= 3;
}

int C::CheckLittleThreeDragons(TileId, HuResult& hu, int) {
  int dragons = 0;
  for (const HuUnit& u : Units(hu)) {
    if (IsPungOrKong(u) && Dragon(u.values[0])) ++dragons;
    // The pair has to be the third dragon: pungs of 35 and 36 with a pair of 37 pass, while three
    // dragon pungs fail here because their pair is another tile.
    if (IsPair(u) && !Dragon(u.values[0])) return 0;
  }
  return dragons >= 2;
}

int C::CheckAllHonors(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!IsSameValueSet(u) || !Honor(u.values[0])) return 0;
  }
  return 1;
}

int C::CheckFourConcealedPungs(TileId tile, HuResult& hu, int huKind) {
  return Concealed(tile, hu, huKind) >= 4;
}

int C::CheckPureTerminalChows(TileId tile, HuResult& hu, int huKind) {
  // Fourteen tiles of one suit: without jokers every unit value lies in it.
  if (!JokersInPlay() && !IsOneSuitTable(Suits(hu))) return 0;
  const TileCounts& c = Whole(tile, huKind);
  for (int s = 0; s < 3; ++s) {
    bool ok = true;
    // Two each of 1-2-3 and 7-8-9 and a pair of fives make exactly two of these seven ranks, 14
    // tiles in all.
    for (int r : {1, 2, 3, 5, 7, 8, 9}) ok = ok && c[s * 10 + r] == 2;
    if (ok) {
      // The same tiles also read as seven pairs. Clearing that entry leaves the hand with this fan
      // in its place.
      fans_[FAN_SEVEN_PAIRS] = 0;
      return 1;
    }
  }
  return 0;
}

int C::CheckQuadrupleChow(TileId tile, HuResult& hu, int huKind) {
  // Four equal sequences fill all four sets, so a peng or kong rules the fan out.
  if (s_.pengs.count || s_.KongMeldCount()) return 0;
  if (fans_[FAN_SEVEN_PAIRS]) {
    const TileCounts& c = Whole(tile, huKind);
    for (int s = 0; s < 3; ++s)
      for (int r = 1; r <= 7; ++r) {
        int v = s * 10 + r;
        // As seven pairs, the four sequences show up as two pairs each of three neighbouring
        // ranks: 3333 4444 5555 is 3-4-5 four times.
        if (c[v] == 4 && c[v + 1] == 4 && c[v + 2] == 4) {
          fans_[FAN_SEVEN_PAIRS] = 0;
          return 1;
        }
      }
    return 0;
  }
  const SuitMarks& starts = Starts(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 9; ++r)
      if (starts.At(s, r) >= 4) return 1;
  return 0;
}

int C::CheckFourPureShiftedPungs(TileId, HuResult& hu, int) {
  if (s_.chis.count) return 0;
  for (const HuUnit& u : Units(hu)) {
    if (!Honor(u.values[0]) && !IsSameValueSet(u)) return 0;
  }
  const SuitMarks& p = Pungs(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 6; ++r)
      if (p.At(s, r) && p.At(s, r + 1) && p.At(s, r + 2) && p.At(s, r + 3)) return 1;
  return 0;
}

int C::CheckFourPureShiftedChows(TileId, HuResult& hu, int) {
  if (s_.pengs.count || s_.KongMeldCount()) return 0;
  for (const HuUnit& u : Units(hu)) {
    if (!IsSeq(u) && !IsPair(u)) return 0;
  }
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s) {
    // A sequence starts at 7 at the latest, so four starts two apart can only be 1, 3, 5 and 7.
    if (st.At(s, 1) && st.At(s, 3) && st.At(s, 5) && st.At(s, 7)) return 1;
    for (int r = 1; r <= 6; ++r)
      if (st.At(s, r) && st.At(s, r + 1) && st.At(s, r + 2) && st.At(s, r + 3)) return 1;
  }
  return 0;
}

int C::CheckThreeKongs(TileId, HuResult& hu, int) { return CountKongUnits(hu) == 3; }

int C::CheckAllTerminalsAndHonors(TileId, HuResult& hu, int) {
  int terminals = 0, honors = 0;
  for (const HuUnit& u : Units(hu)) {
    if (!IsSameValueSet(u)) return 0;
    if (Terminal(u.values[0]))
      ++terminals;
    else if (Honor(u.values[0]))
      ++honors;
    else
      return 0;
  }
  // Both kinds have to be present; a hand of terminals alone or honours alone belongs to fan 8 or
  // 11.
  return terminals > 0 && honors > 0;
}

int C::CheckAllEvenPungs(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!(IsPung(u) || IsPair(u)) || !Suited(u.values[0]) || Rank(u.values[0]) % 2) return 0;
  }
  return 1;
}

int C::CheckFullFlush(TileId, HuResult& hu, int) { return HookOneSuit(hu) != 0; }

int C::CheckPureTripleChow(TileId, HuResult& hu, int) {
  // A peng raised to a kong stays in the peng list: it is one meld, counted
  // as its kong, or three sequences and an added kong would never earn it.
  int melds = s_.pengs.count + s_.KongMeldCount();
  if (melds > 1 && s_.addedKongs.count > 0) {
    // A single raised peng counts 2 at first, once in the peng list and once as its kong. The
    // recount takes the kong and only the pengs still standing, which gives 1.
    melds = s_.KongMeldCount();
    for (const ZorpMeld& m : s_.pengs) melds += IsStandingPeng(m);
  }
  if (melds > 1) return 0;
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 9; ++r)
      if (st.At(s, r) >= 3) return 1;
  return 0;
}

int C::CheckPureShiftedPungs(TileId, HuResult& hu, int) {
  int suitedPungs = 0;
  for (const HuUnit& u : Units(hu)) {
    if (Honor(u.values[0])) continue;
    if (!IsSeq(u) && !IsSameValueSet(u)) return 0;
    if (IsPungOrKong(u) && Suited(u.values[0])) ++suitedPungs;
  }
  if (suitedPungs < 3) return 0;
  const SuitMarks& p = Pungs(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 7; ++r)
      if (p.At(s, r) && p.At(s, r + 1) && p.At(s, r + 2)) return 1;
  return 0;
}

int C::CheckUpperTiles(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    // The first value is enough: a sequence that starts at 7 or higher can only be 7-8-9.
    if (!Suited(u.values[0]) || Rank(u.values[0]) < 7) return 0;
  }
  return 1;
}

int C::CheckMiddleTiles(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    int v = u.values[0];
    if (!Suited(v) || Rank(v) < 4 || Rank(v) > 6) return 0;
    // Among sequences only 4-5-6 stays within the middle ranks, while pungs and pairs may be any
    // of the three.
    if (IsSeq(u) && Rank(v) != 4) return 0;
  }
  return 1;
}

int C::CheckLowerTiles(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    int v = u.values[0];
    if (!Suited(v) || Rank(v) > 3) return 0;
    if (IsSeq(u) && Rank(v) != 1) return 0;
  }
  return 1;
}

int C::CheckPureStraight(TileId, HuResult& hu, int) {
  SuitMarks covered;
  for (const HuUnit& u : Units(hu)) {
    if (IsSeq(u))
      for (int k = 0; k < 3; ++k) covered.Mark(u.values[k]);
  }
  for (unsigned ranks : covered.ranks)
    if (ranks == 0x3feu) return 1;  // ranks 1..9
  return 0;
}

int C::CheckThreeSuitedTerminalChows(TileId, HuResult& hu, int) {
  // Pairs and sequence starts apart: a 5-6-7 sequence is no pair of fives.
  SuitMarks pairs, starts;
  for (const HuUnit& u : Units(hu)) {
    if (!(IsSeq(u) || IsPair(u)) || !Suited(u.values[0])) return 0;
    (IsPair(u) ? pairs : starts).Mark(u.values[0]);
  }
  // The suit with the pair of fives is found first; each of the other two then needs both 1-2-3
  // and 7-8-9.
  for (int s = 0; s < 3; ++s) {
    if (!pairs.At(s, 5)) continue;
    bool others = true;
    for (int t = 0; t < 3; ++t)
      if (t != s) others = others && starts.At(t, 1) && starts.At(t, 7);
    if (others) return 1;
  }
  return 0;
}

int C::CheckPureShiftedChows(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s) {
    // Steps of one end at starts 5, 6, 7 and steps of two at 3, 5, 7, since no sequence starts
    // above 7.
    for (int r = 1; r <= 5; ++r)
      if (st.At(s, r) && st.At(s, r + 1) && st.At(s, r + 2)) return 1;
    for (int r = 1; r <= 3; ++r)
      if (st.At(s, r) && st.At(s, r + 2) && st.At(s, r + 4)) return 1;
  }
  return 0;
}

int C::CheckAllFives(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!Suited(u.values[0])) return 0;
    if (IsSeq(u)) {
      if (Rank(u.values[0]) != 5 && Rank(u.values[1]) != 5 && Rank(u.values[2]) != 5) return 0;
    } else if (IsSameValueSet(u)) {
      if (Rank(u.values[0]) != 5) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

int C::CheckTriplePung(TileId, HuResult& hu, int) {
  // A value has only four tiles, so with real tiles two pungs of the same rank are of different
  // suits, and a count of 3 means all three suits.
  int byRank[10] = {};
  for (const HuUnit& u : Units(hu)) {
    if (IsPungOrKong(u) && Suited(u.values[0])) ++byRank[Rank(u.values[0])];
  }
  for (int r = 1; r <= 9; ++r)
    if (byRank[r] >= 3) return 1;
  return 0;
}

int C::CheckThreeConcealedPungs(TileId tile, HuResult& hu, int huKind) {
  return Concealed(tile, hu, huKind) >= 3;
}

int C::CheckUpperFour(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!Suited(u.values[0]) || Rank(u.values[0]) < 6) return 0;
  }
  return 1;
}

int C::CheckLowerFour(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!Suited(u.values[0])) return 0;
    // All values are looked at, because the start does not settle it: 2-3-4 passes but 3-4-5
    // reaches 5. Empty slots hold 0 and are passed over.
    for (int v : u.values)
      if (v > 0 && Rank(v) > 4) return 0;
  }
  return 1;
}

int C::CheckBigThreeWinds(TileId, HuResult& hu, int) {
  int n = 0;
  for (const HuUnit& u : Units(hu)) {
    if (IsPung(u) && Wind(u.values[0])) ++n;
  }
  return n >= 3;
}

int C::CheckMixedStraight(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  // The starts 1, 4 and 7 have to be in three different suits, in any of the six ways to share
  // them out.
  static constexpr int kOrders[6][3] = {{1, 4, 7}, {1, 7, 4}, {4, 1, 7},
                                        {4, 7, 1}, {7, 1, 4}, {7, 4, 1}};
  for (const auto& o : kOrders)
    if (st.At(0, o[0]) && st.At(1, o[1]) && st.At(2, o[2])) return 1;
  return 0;
}

int C::CheckReversibleTiles(TileId, HuResult& hu, int) {
  auto reversible = [](int v) {
    switch (v) {
      // Bamboo 2, 4, 5, 6, 8 and 9, circles 1, 2, 3, 4, 5, 8 and 9, and the white dragon: the
      // faces that look the same upside down. No character tile is among them.
      case 12: case 14: case 15: case 16: case 18: case 19:
      case 21: case 22: case 23: case 24: case 25: case 28: case 29:
      case 37:
        return true;
      default:
        return false;
    }
  };
  for (const HuUnit& u : Units(hu)) {
    for (int v : u.values)
      if (v > 0 && !reversible(v)) return 0;
  }
  return 1;
}

int C::CheckMixedTripleChow(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  for (int r = 1; r <= 7; ++r)
    if (st.At(0, r) && st.At(1, r) && st.At(2, r)) return 1;
  return 0;
}

int C::CheckMixedShiftedPungs(TileId, HuResult& hu, int) { return ThreeSuitsStepped(Pungs(hu)); }

int C::CheckChickenHand(TileId tile, HuResult& hu, int huKind) {
  if (!(huKind & HU_KIND_THROW)) return 0;
  int exposed = s_.pengs.count + s_.chis.count;
  // At least one set must have been claimed, and at least one must not.
  if (exposed < 1 || exposed > 3) return 0;
  const int win = WinValue(tile);
  bool suits[3] = {};
  bool anySeq = false;
  for (const HuUnit& u : Units(hu)) {
    int v = u.values[0];
    if ((IsSeq(u) || IsPung(u)) && Suited(v)) {
      suits[SuitOf(v)] = true;
      anySeq = anySeq || IsSeq(u);
    } else if (!(IsPair(u) && Honor(v) && v != win)) {
      return 0;
    }
  }
  // The sequence excludes an all-pung hand, and sets in all three suits exclude a voided suit.
  return anySeq && suits[0] && suits[1] && suits[2];
}

int C::CheckLastTileDraw(TileId, HuResult&, int huKind) {
  return (huKind & HU_KIND_SELF_DRAWN) && s_.wallExhausted;
}

int C::CheckLastTileClaim(TileId, HuResult&, int huKind) {
  return (huKind & HU_KIND_THROW) && s_.wallExhausted;
}

// Only the chair that drew the replacement tile wins on it: a robber of a
// second kong in the same turn sees the streak of the kong player's draws.
int C::CheckOutWithReplacementTile(TileId, HuResult&, int huKind) {
  return (huKind & HU_KIND_SELF_DRAWN) && s_.KongMeldCount() >= 1 && s_.replacementStreak != 0;
}

int C::CheckRobbingTheKong(TileId, HuResult&, int huKind) { return (huKind & HU_KIND_ROB_KONG) != 0; }

int C::CheckAllPungs(TileId, HuResult& hu, int) { return HookAllPungs(hu) != 0; }

int C::CheckHalfFlush(TileId, HuResult& hu, int) { return HookMixedSuit(hu) != 0; }

int C::CheckMixedShiftedChows(TileId, HuResult& hu, int) {
  return ThreeSuitsStepped(Starts(hu));
}

int C::CheckAllTypes(TileId tile, HuResult& hu, int huKind) {
  // Without jokers the units (a knitted straight's record holds only its set
  // and pair) show every suit and the honours the hand holds.
  if (!JokersInPlay() && !(hu.waits & HU_WAIT_KNITTED_STRAIGHT)) {
    const SuitTable& t = Suits(hu);
    // Entry 3 holds winds and dragons together, so this can only refuse a hand early; the counts
    // below tell the two apart.
    if (!t[0] || !t[1] || !t[2] || !t[3]) return 0;
  }
  const TileCounts& c = Whole(tile, huKind);
  bool has[5] = {};
  for (int v = 1; v <= 37; ++v) {
    if (!c[v]) continue;
    if (Suited(v)) has[SuitOf(v)] = true;
    if (Wind(v)) has[3] = true;
    if (Dragon(v)) has[4] = true;
  }
  return has[0] && has[1] && has[2] && has[3] && has[4];
}

int C::CheckMeldedHand(TileId, HuResult&, int huKind) {
  // On a throw the winning tile is not in the counts, so one tile left means that the other sets
  // are all on the table and the hand waited for its pair.
  return (huKind & HU_KIND_THROW) && s_.counts.Total() == 1 && s_.concealedKongs.count == 0;
}

int C::CheckTwoConcealedKongs(TileId, HuResult& hu, int) {
  // The record holds all kongs as units, so taking off the exposed and added ones leaves the
  // concealed ones.
  return CountKongUnits(hu) - s_.kongsOnThrow.count - s_.addedKongs.count == 2;
}

int C::CheckTwoDragonPungs(TileId, HuResult& hu, int) {
  int n = 0;
  for (const HuUnit& u : Units(hu)) {
    if (IsPungOrKong(u) && Dragon(u.values[0])) ++n;
  }
  return n == 2;
}

int C::CheckOutsideHand(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    int first = u.values[0], third = u.values[2];
    // A sequence passes as 1-2-3 by its first value or as 7-8-9 by its third. Pungs and pairs are
    // decided by the first value.
    bool ok = (first > 0 && (Rank(first) == 1 || Rank(first) == 9)) || Honor(first) ||
              (third > 0 && Rank(third) == 9);
    if (!ok) return 0;
  }
  return 1;
}

int C::CheckFullyConcealedHand(TileId, HuResult&, int huKind) {
  // Concealed kongs are allowed. Added kongs need no test of their own, because the raised peng is
  // still in the peng list.
  return (huKind & HU_KIND_SELF_DRAWN) && !s_.pengs.count && !s_.chis.count &&
         !s_.kongsOnThrow.count;
}

int C::CheckTwoMeldedKongs(TileId, HuResult&, int) {
  return s_.kongsOnThrow.count + s_.addedKongs.count == 2;
}

int C::CheckLastTile(TileId tile, HuResult&, int) {
  const int win = WinValue(tile);
  if (win <= 0) return 0;
  TileId ids[TILE_ID_COUNT];
  const int n = IdsOfValue(win, s_.options, ids, TILE_ID_COUNT);
  for (int i = 0; i < n; ++i) {
    // The winning tile itself does not count. The fan fails as soon as another tile of the same
    // value is still in the wall or held.
    if (ids[i] == tile) continue;
    int st = s_.StatusOf(ids[i]);
    if (st == WALL_IN_WALL || st == WALL_HELD) return 0;
  }
  return 1;
}

int C::CheckDragonPung(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (IsPung(u) && Dragon(u.values[0])) return 1;
  }
  return 0;
}

int C::CheckSeatWind(TileId, HuResult& hu, int) {
  const int wind = GetSeatWind();
  for (const HuUnit& u : Units(hu)) {
    if (IsPung(u) && u.values[0] == wind) return 1;
  }
  return 0;
}

int C::CheckConcealedHand(TileId, HuResult&, int huKind) {
  if (huKind & HU_KIND_SELF_DRAWN) return 0;
  // Stated here and not in the rule's list because it holds for a win on a throw only; a list
  // entry would also stop a robbed kong.
  if ((huKind & HU_KIND_THROW) && fans_[FAN_NINE_GATES]) return 0;
  return !s_.pengs.count && !s_.chis.count && !s_.kongsOnThrow.count;
}

int C::CheckAllChows(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (!(IsSeq(u) || IsPair(u)) || Honor(u.values[0])) return 0;
  }
  return 1;
}

int C::CheckTileHog(TileId tile, HuResult& hu, int huKind) { return CountTileHogs(tile, hu, huKind); }

int C::CheckDoublePung(TileId, HuResult& hu, int) {
  int byRank[10] = {};
  for (const HuUnit& u : Units(hu)) {
    if (IsPungOrKong(u) && Suited(u.values[0])) ++byRank[Rank(u.values[0])];
  }
  int times = 0;
  for (int r = 1; r <= 9; ++r)
    if (byRank[r] == 2) ++times;
  return times;
}

int C::CheckTwoConcealedPungs(TileId tile, HuResult& hu, int huKind) {
  return Concealed(tile, hu, huKind) >= 2;
}

int C::CheckConcealedKong(TileId, HuResult&, int) { return s_.concealedKongs.count >= 1; }

int C::CheckAllSimples(TileId, HuResult& hu, int) {
  for (const HuUnit& u : Units(hu)) {
    if (IsSeq(u)) {
      // With the values in ascending order, only the ends of a sequence can be a 1 or a 9.
      if (Rank(u.values[0]) == 1 || Rank(u.values[2]) == 9) return 0;
    } else if (IsSameValueSet(u)) {
      if (IsTerminalOrHonorValue(u.values[0])) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

int C::CheckPureDoubleChow(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 9; ++r)
      if (st.At(s, r) == 2) return 1;
  return 0;
}

int C::CheckMixedDoubleChow(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  const unsigned* r = st.ranks;
  if ((r[0] != 0) + (r[1] != 0) + (r[2] != 0) != 2) return 0;
  // Some starting rank in two of the suits.
  return ((r[0] & r[1]) | (r[0] & r[2]) | (r[1] & r[2])) != 0;
}

int C::CheckShortStraight(TileId, HuResult& hu, int) {
  // Seven pairs hold no sequences, so the six ranks are looked for as six neighbouring pairs, the
  // highest run being 4 to 9.
  if (fans_[FAN_SEVEN_PAIRS]) {
    SuitMarks pairs;
    for (const HuUnit& u : Units(hu)) {
      if (IsPair(u)) pairs.Mark(u.values[0]);
    }
    for (int s = 0; s < 3; ++s)
      for (int r = 1; r <= 4; ++r) {
        bool run = true;
        for (int k = 0; k < 6; ++k) run = run && pairs.At(s, r + k);
        if (run) return 1;
      }
    return 0;
  }
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s)
    for (int r = 1; r <= 4; ++r)
      if (st.At(s, r) && st.At(s, r + 3)) return 1;
  return 0;
}

int C::CheckTwoTerminalChows(TileId, HuResult& hu, int) {
  const SuitMarks& st = Starts(hu);
  for (int s = 0; s < 3; ++s)
    if (st.At(s, 1) && st.At(s, 7)) return 1;
  return 0;
}

int C::CheckPungOfTerminalsOrHonors(TileId, HuResult& hu, int) {
  int n = 0;
  for (const HuUnit& u : Units(hu)) {
    // Dragons are left out; their pungs have fans of their own.
    if (IsPungOrKong(u) && (Wind(u.values[0]) || Terminal(u.values[0]))) ++n;
  }
  if (n == 1 && fans_[FAN_NINE_GATES]) return 0;
  return n;
}

int C::CheckMeldedKong(TileId, HuResult&, int) {
  return s_.kongsOnThrow.count + s_.addedKongs.count >= 1;
}

int C::CheckOneVoidedSuit(TileId, HuResult& hu, int) {
  bool suits[3] = {};
  for (const HuUnit& u : Units(hu)) {
    if (Suited(u.values[0])) suits[SuitOf(u.values[0])] = true;
  }
  return suits[0] + suits[1] + suits[2] == 2;
}

int C::CheckNoHonors(TileId tile, HuResult&, int huKind) {
  // The counts include the melds and the winning tile, so an honour in any of them stops the fan.
  const TileCounts& c = Whole(tile, huKind);
  for (int v = 31; v <= 37; ++v)
    if (c[v]) return 0;
  return 1;
}

int C::CheckEdgeWait(TileId tile, HuResult& hu, int) {
  const int win = WinValue(tile);
  if (!Suited(win) || (Rank(win) != 3 && Rank(win) != 7)) return 0;
  int found = 0;
  for (const HuUnit& u : Units(hu)) {
    if (!IsSeq(u) || u.melded) continue;
    for (int k = 0; k < 3; ++k) {
      if (u.values[k] != win) continue;
      bool edge = (Rank(win) == 3 && k == 2 && Rank(u.values[0]) == 1) ||
                  (Rank(win) == 7 && k == 0 && Rank(u.values[2]) == 9);
      // The tile must have no other reading. Won on a 3, 1-2-3 is an edge wait, but a concealed
      // 3-4-5 beside it could have taken the tile as well, so the fan fails.
      if (!edge) return 0;
      ++found;
    }
  }
  return found > 0;
}

int C::CheckClosedWait(TileId tile, HuResult& hu, int) {
  const int win = WinValue(tile);
  if (!Suited(win)) return 0;
  int found = 0;
  for (const HuUnit& u : Units(hu)) {
    if (!IsSeq(u) || u.melded) continue;
    for (int k = 0; k < 3; ++k) {
      if (u.values[k] != win) continue;
      // The winning tile has to be the middle of each concealed sequence that contains it: a 5 in
      // 4-5-6 passes, but not with 5-6-7 also in the hand.
      if (k != 1) return 0;
      ++found;
    }
  }
  return found > 0;
}

int C::CheckSingleWait(TileId tile, HuResult& hu, int) {
  const int win = WinValue(tile);
  for (const HuUnit& u : Units(hu)) {
    // The pair must be of the winning value, and no concealed sequence may contain it: a pair of
    // fives next to 4-5-6, won on a 5, does not count.
    if (IsPair(u) && u.values[0] != win) return 0;
    if (IsSeq(u) && !u.melded)
      for (int k = 0; k < 3; ++k)
        if (u.values[k] == win) return 0;
  }
  return 1;
}

int C::CheckSelfDrawn(TileId, HuResult&, int huKind) { return (huKind & HU_KIND_SELF_DRAWN) != 0; }

// The count itself is the result, so a hand without flowers does not earn the fan.
int C::CheckFlowerTiles(TileId, HuResult&, int) { return s_.flowerCount; }

