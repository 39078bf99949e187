// This game's fan calculation: the 81 fans of the Chinese Official list plus
// the base fan, scored on one decomposition of a winning hand. The checkers
// read a snapshot of the winning chair (ZorpChairState) so that the table,
// the tool and the tests all score through the same code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rules/hu_result.h"
#include "rules/table_records.h"
#include "rules/tile.h"

// Fan table of one chair: 100 entries by fan number; a non-zero entry is an
// earned fan holding its points (a multiple of the class value for the fans
// counted per occurrence).
inline constexpr int FAN_SLOTS = 100;
inline constexpr int FAN_COUNT = 82;  // fans 0..81 are named
using FanTable = std::array<int32_t, FAN_SLOTS>;

// Fan numbers the calculator and the search refer to by name.
enum ZorpFanNumber : int {
  FAN_BASE = 0,
  FAN_NINE_GATES = 4,
  FAN_SEVEN_SHIFTED_PAIRS = 6,
  FAN_THIRTEEN_ORPHANS = 7,
  FAN_SEVEN_PAIRS = 19,
  FAN_GREATER_HONORS_KNITTED = 20,
  FAN_FULL_FLUSH = 22,
  FAN_LESSER_HONORS_KNITTED = 34,
  FAN_KNITTED_STRAIGHT = 35,
  FAN_CHICKEN_HAND = 43,
  FAN_PREVALENT_WIND = 60,  // never earned in this game
  FAN_FLOWERS = 81,
};

// Point classes: entry 0 is the base fan, then the classes 1 .. 88 in the
// order of the class totals (words 4..16 of the hu record).
inline constexpr int FAN_CLASS_COUNT = 13;
inline constexpr std::array<int32_t, FAN_CLASS_COUNT> FanValues = {8,  1,  2,  4,  6,  8, 12,
                                                                     16, 24, 32, 48, 64, 88};
inline constexpr int FAN_TOTALS_WORD = 4;  // first class-total word of the hu record

// The class index (0..12) of a fan number; -1 outside 0..81.
int FanClassOf(int fan);
// Points of one occurrence of a fan (its class value); 0 outside 0..81.
int FanPointsOf(int fan);
// The GBK name of a fan ("" for an unnamed slot or a number outside 0..99).
const char* FanNameOf(int fan);
// The 100 names joined with "|" (empty slots included): the fan-name list
// of the result record, 605 GBK bytes.
std::string JoinFanNames();

// A meld as the table keeps it: tile ids (-1 where none) and the chair whose
// tile completed it (the owner for a concealed kong).
struct ZorpMeld {
  std::array<TileId, 4> ids{TILE_NONE, TILE_NONE, TILE_NONE, TILE_NONE};
  int32_t source = -1;
};

struct ZorpMeldList {
  static constexpr int kCapacity = 6;
  int count = 0;
  std::array<ZorpMeld, kCapacity> items{};
  // False (and nothing stored) when the list is full.
  bool Add(const ZorpMeld& meld);
  const ZorpMeld* begin() const { return items.data(); }
  const ZorpMeld* end() const { return items.data() + count; }
};

// Meld kinds for AddMeldUnits and CollectChairCounts.
inline constexpr int MELD_KIND_PENG = 1;
inline constexpr int MELD_KIND_KONG = 2;
inline constexpr int MELD_KIND_CHI = 4;
inline constexpr int MELD_KIND_ALL = 7;

// What the fan calculation and the hand search read of a chair and its table.
struct ZorpChairState {
  int chair = 0;
  int chairCount = 4;
  int banker = 0;
  int options = 0x80003000;
  int joker1 = TILE_NONE;
  int joker2 = TILE_NONE;
  int huRules = 0x10107037;
  int tileCount = 144;
  TileCounts counts;  // concealed tiles held
  ZorpMeldList pengs, chis, kongsOnThrow, concealedKongs, addedKongs;
  static constexpr int kMaxFlowers = 16;
  int flowerCount = 0;
  std::array<TileId, kMaxFlowers> flowers{};
  std::array<int32_t, TILE_ID_COUNT> status{};  // WallStatus by tile id
  bool wallExhausted = false;
  int replacementStreak = 0;  // kongs and flowers declared since the last throw

  // WALL_NOT_IN_WALL for an id outside the wall.
  int StatusOf(TileId id) const;
  bool HasMelds() const;
  int KongMeldCount() const { return kongsOnThrow.count + concealedKongs.count + addedKongs.count; }
};

// Scores decompositions of one chair's winning hand into a fan table.
class CZorpFanCalc {
 public:
  // Marks per suit (0..2) and rank (1..9).
  struct Marks {
    int m[3][10] = {};
    unsigned ranks[3] = {};  // bit r of suit s: rank r marked at least once
    void Mark(int v) {
      if (v >= 1 && v <= 29 && v % 10 != 0) {
        ++m[v / 10][v % 10];
        ranks[v / 10] |= 1u << (v % 10);
      }
    }
    int At(int suit, int rank) const {
      return (suit >= 0 && suit < 3 && rank >= 1 && rank <= 9) ? m[suit][rank] : 0;
    }
  };

  CZorpFanCalc(const ZorpChairState& state, FanTable& fans) : s_(state), fans_(fans) {}

  // Fills the fan table, adds the class totals into hu and returns the score
  // (base fan 8 plus the fan points).
  int CalcHuScore(TileId tile, HuResult& hu, int huKind);
  void CheckSpecialFormFans(TileId tile, HuResult& hu, int huKind);
  void SumFansByClass(HuResult& hu) const;
  static int SumFanTable(const HuResult& hu, int n);
  static int SumMultipliers(const HuResult& hu, int n);

  void AddMeldUnits(HuResult& hu, int kinds) const;
  void AddMeldUnitsToHu(HuResult& hu, int kinds) const;
  void CollectChairCounts(TileCounts& out, int kinds) const;
  int CountTileHogs(TileId tile, const HuResult& hu, int huKind) const;
  int IsSingleSuitHand(const HuResult& hu) const;
  int GetSeatWind() const;
  int IsSevenShiftedPairs(const HuResult& hu) const;
  int IsGreaterHonorsAndKnitted(TileId tile, const HuResult& hu, int huKind) const;

  // The mahjong table's suit and pung hooks as this game reads them; each
  // ORs its bit into word 0 and gives it, or gives 0.
  int HookAllPungs(HuResult& hu) const;
  int HookOneSuit(HuResult& hu) const;
  int HookMixedSuit(HuResult& hu) const;

  static int IsGreenChowStart(int value) { return value == 12; }
  static int IsGreenValue(int value);
  static int SortValues(int* values, int n);

  // A checker gives the number of occurrences it awards (1 for an ordinary
  // fan), 0 when the fan is not earned; the caller writes the entry.
  using Checker = int (CZorpFanCalc::*)(TileId tile, HuResult& hu, int huKind);
  // Runs fan n's checker unless an excluding fan is already set; gives 8
  // when the fan was set.
  int RunFan(int fan, TileId tile, HuResult& hu, int huKind);

  int CheckBigFourWinds(TileId tile, HuResult& hu, int huKind);
  int CheckBigThreeDragons(TileId tile, HuResult& hu, int huKind);
  int CheckAllGreen(TileId tile, HuResult& hu, int huKind);
  int CheckNineGates(TileId tile, HuResult& hu, int huKind);
  int CheckFourKongs(TileId tile, HuResult& hu, int huKind);
  int CheckAllTerminals(TileId tile, HuResult& hu, int huKind);
  int CheckLittleFourWinds(TileId tile, HuResult& hu, int huKind);
  int CheckLittleThreeDragons(TileId tile, HuResult& hu, int huKind);
  int CheckAllHonors(TileId tile, HuResult& hu, int huKind);
  int CheckFourConcealedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckPureTerminalChows(TileId tile, HuResult& hu, int huKind);
  int CheckQuadrupleChow(TileId tile, HuResult& hu, int huKind);
  int CheckFourPureShiftedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckFourPureShiftedChows(TileId tile, HuResult& hu, int huKind);
  int CheckThreeKongs(TileId tile, HuResult& hu, int huKind);
  int CheckAllTerminalsAndHonors(TileId tile, HuResult& hu, int huKind);
  int CheckAllEvenPungs(TileId tile, HuResult& hu, int huKind);
  int CheckFullFlush(TileId tile, HuResult& hu, int huKind);
  int CheckPureTripleChow(TileId tile, HuResult& hu, int huKind);
  int CheckPureShiftedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckUpperTiles(TileId tile, HuResult& hu, int huKind);
  int CheckMiddleTiles(TileId tile, HuResult& hu, int huKind);
  int CheckLowerTiles(TileId tile, HuResult& hu, int huKind);
  int CheckPureStraight(TileId tile, HuResult& hu, int huKind);
  int CheckThreeSuitedTerminalChows(TileId tile, HuResult& hu, int huKind);
  int CheckPureShiftedChows(TileId tile, HuResult& hu, int huKind);
  int CheckAllFives(TileId tile, HuResult& hu, int huKind);
  int CheckTriplePung(TileId tile, HuResult& hu, int huKind);
  int CheckThreeConcealedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckUpperFour(TileId tile, HuResult& hu, int huKind);
  int CheckLowerFour(TileId tile, HuResult& hu, int huKind);
  int CheckBigThreeWinds(TileId tile, HuResult& hu, int huKind);
  int CheckMixedStraight(TileId tile, HuResult& hu, int huKind);
  int CheckReversibleTiles(TileId tile, HuResult& hu, int huKind);
  int CheckMixedTripleChow(TileId tile, HuResult& hu, int huKind);
  int CheckMixedShiftedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckChickenHand(TileId tile, HuResult& hu, int huKind);
  int CheckLastTileDraw(TileId tile, HuResult& hu, int huKind);
  int CheckLastTileClaim(TileId tile, HuResult& hu, int huKind);
  int CheckOutWithReplacementTile(TileId tile, HuResult& hu, int huKind);
  int CheckRobbingTheKong(TileId tile, HuResult& hu, int huKind);
  int CheckAllPungs(TileId tile, HuResult& hu, int huKind);
  int CheckHalfFlush(TileId tile, HuResult& hu, int huKind);
  int CheckMixedShiftedChows(TileId tile, HuResult& hu, int huKind);
  int CheckAllTypes(TileId tile, HuResult& hu, int huKind);
  int CheckMeldedHand(TileId tile, HuResult& hu, int huKind);
  int CheckTwoConcealedKongs(TileId tile, HuResult& hu, int huKind);
  int CheckTwoDragonPungs(TileId tile, HuResult& hu, int huKind);
  int CheckOutsideHand(TileId tile, HuResult& hu, int huKind);
  int CheckFullyConcealedHand(TileId tile, HuResult& hu, int huKind);
  int CheckTwoMeldedKongs(TileId tile, HuResult& hu, int huKind);
  int CheckLastTile(TileId tile, HuResult& hu, int huKind);
  int CheckDragonPung(TileId tile, HuResult& hu, int huKind);
  int CheckSeatWind(TileId tile, HuResult& hu, int huKind);
  int CheckConcealedHand(TileId tile, HuResult& hu, int huKind);
  int CheckAllChows(TileId tile, HuResult& hu, int huKind);
  int CheckTileHog(TileId tile, HuResult& hu, int huKind);
  int CheckDoublePung(TileId tile, HuResult& hu, int huKind);
  int CheckTwoConcealedPungs(TileId tile, HuResult& hu, int huKind);
  int CheckConcealedKong(TileId tile, HuResult& hu, int huKind);
  int CheckAllSimples(TileId tile, HuResult& hu, int huKind);
  int CheckPureDoubleChow(TileId tile, HuResult& hu, int huKind);
  int CheckMixedDoubleChow(TileId tile, HuResult& hu, int huKind);
  int CheckShortStraight(TileId tile, HuResult& hu, int huKind);
  int CheckTwoTerminalChows(TileId tile, HuResult& hu, int huKind);
  int CheckPungOfTerminalsOrHonors(TileId tile, HuResult& hu, int huKind);
  int CheckMeldedKong(TileId tile, HuResult& hu, int huKind);
  int CheckOneVoidedSuit(TileId tile, HuResult& hu, int huKind);
  int CheckNoHonors(TileId tile, HuResult& hu, int huKind);
  int CheckEdgeWait(TileId tile, HuResult& hu, int huKind);
  int CheckClosedWait(TileId tile, HuResult& hu, int huKind);
  int CheckSingleWait(TileId tile, HuResult& hu, int huKind);
  int CheckSelfDrawn(TileId tile, HuResult& hu, int huKind);
  int CheckFlowerTiles(TileId tile, HuResult& hu, int huKind);

 private:
  // Whole-hand counts with the winning tile added unless self-drawn.
  TileCounts WholeHandCounts(TileId tile, int huKind) const;
  int WinValue(TileId tile) const;
  // The hand's pung and kong units that count as concealed for fans 12, 33
  // and 66.
  int ConcealedPungCount(TileId tile, const HuResult& hu, int huKind) const;
  bool ThrowCompletesPung(TileId tile, const HuResult& hu) const;
  // A peng not yet raised to a kong.
  bool IsStandingPeng(const ZorpMeld& m) const;
  void CountSuits(const HuResult& hu, SuitTable& suits) const;
  SuitTable SuitsOfHand(const HuResult& hu) const;

  // Views of the record that many checkers read, made once per CalcHuScore
  // (no checker changes the units): the whole-hand counts, the sequence
  // starts, the pung ranks, the suit table, the concealed pungs and the
  // winning value. Outside a
  // calculation every call makes its view afresh.
  bool JokersInPlay() const { return (s_.options & KIT_OPT_JOKERS) != 0; }
  const TileCounts& Whole(TileId tile, int huKind) const;
  int Concealed(TileId tile, const HuResult& hu, int huKind) const;
  const Marks& Starts(const HuResult& hu) const;
  const Marks& Pungs(const HuResult& hu) const;
  const SuitTable& Suits(const HuResult& hu) const;
  struct Views {
    bool on = false;  // inside CalcHuScore
    bool whole = false, starts = false, pungs = false, suits = false, concealed = false;
    TileId winTile = TILE_NONE;
    int winValue = 0;
    int concealedPungs = 0;
    // Written before they are read, so never zeroed.
    union { TileCounts wholeCounts; };
    union { Marks startMarks; };
    union { Marks pungMarks; };
    union { SuitTable suitTable; };
    Views() {}
  };

  const ZorpChairState& s_;
  FanTable& fans_;
  mutable Views views_;
};

// The value itself for an honour or a suited 1 or 9, else 0.
int IsTerminalOrHonorValue(int value);
