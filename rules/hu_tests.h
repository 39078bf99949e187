// Rules kit, second half: hu tests on count arrays with or without jokers,
// the special forms, and the wait analysers that record how the winning tile
// completed the hand. Each test returns 8 (CLAIM_HU) for a win and 0 otherwise
// and leaves the winning decomposition in hu, which the caller hands in
// zeroed: a hand without jokers in play writes only the units and the unit
// count of its win, and leaves the record untouched when it does not win
// (the form entry points below clear it first, as the general search does).
#pragma once

#include <cstdint>

#include "rules/hu_result.h"
#include "rules/tile.h"

// What the counts alone tell of a hand without jokers in play: the hand plus
// one tile of value add (0: none), its total and the masks (bit v for value
// v) of the values held at all, once, twice, four times and an odd number
// of times.
struct HandShape {
  int total = 0;
  uint64_t held = 0, ones = 0, twos = 0, fours = 0, odd = 0;
};
// False when the counts hold what only the general tests handle: a value off
// the suits and honours (a flower among them), a count outside 0..4, or a
// flower test of another game.
bool ShapeOfHand(const TileCounts& counts, int add, HandShape& shape);
// False when no split into sets and at most one pair exists (true does not
// promise one): a single tile without sequence partners, an honour held once
// (without honour sequences), a suit whose count needs the pair beside
// another, and so on.
bool MayBeStandardShape(const HandShape& shape, int options);

// The hu test on a hand that does not yet hold the winning tile id.
int CanHuCounts(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind);
// counts already hold the winning tile and no jokers (they are in the pools).
int DecomposeHand(const TileCounts& counts, int pool1, int pool2, int j1, int j2, int winValue,
                  int options, int forms, HuResult& hu, int huKind);
// Depth-first search for sets and at most one pair, in place on counts (which
// are restored on return); units are appended as the recursion returns.
int DecomposeStandard(TileCounts& counts, int pool1, int pool2, int jokerValue1, int jokerValue2,
                      int winValue, int options, int forms, HuResult& hu, int pairTaken);

// Special forms, on counts holding the winning tile and pools of jokers.
int IsSevenPairs(const TileCounts& counts, int pool1, int pool2, int jokerValue1, int jokerValue2,
                 int winValue, int options, int forms, HuResult& hu);
int IsKnittedCounts(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                    int jokerValue2, int winValue, int options, int forms, HuResult& hu);
int IsKnittedWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                            int jokerValue2, int winValue, int options, int forms, HuResult& hu);
int IsSevenHonors(const TileCounts& counts, int pool1, int pool2, int jokerValue1, int jokerValue2,
                  int winValue, int options, int forms, HuResult& hu);
int IsSevenHonorsWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                                int jokerValue2, int winValue, int options, int forms,
                                HuResult& hu);
int IsAllHonorsCounts(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                      int jokerValue2, int winValue, int options, int forms, HuResult& hu);
int IsAllHonorsWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                              int jokerValue2, int winValue, int options, int forms, HuResult& hu);
int IsAll258Counts(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                   int jokerValue2, int winValue, int options, int forms, HuResult& hu);

// CanHuCounts with one form forced; on success the form bit is ORed into word 0.
int CanHuSevenPairs(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind);
int CanHuKnitted(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind);
int CanHuSevenHonors(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                     HuResult& hu, int huKind);
// Refused when meldFlags is non-zero and lacks 0x1 (every meld honours) /
// 0x2 (every meld 2-5-8).
int CanHuAllHonors(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                   HuResult& hu, int huKind, int meldFlags);
int CanHuAll258(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind, int meldFlags);
// The wait analysers in order, then the forced special forms; 8 at the first win.
int CanHuAnyWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind, int meldFlags);

// Wait analysers: a win whose record ends with the unit the winning tile
// completes, with the wait bit ORed into word 1.
int CheckWaitSingleJoker(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                         HuResult& hu, int huKind);
int CheckWaitSingle(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind);
int CheckWaitPair(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind);
int CheckWaitMiddle(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind);
int CheckWaitEdge(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind);
int CheckWaitTwoSided(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                      HuResult& hu, int huKind);

// Joker tries: ExtractJokers (keep 0 / keep 1) on a copy, then DecomposeHand
// with the pools / with empty pools.
int TryDecompose(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind);
int TryDecomposeJokersAsSelf(const TileCounts& counts, int id, int j1, int j2, int options,
                             int forms, HuResult& hu, int huKind);

// Sub-tries of the analysers for a winning joker played wild (self-drawn):
// paired with each held value / completing a pung / the middle of a held gap /
// an edge 1-2 or 8-9 / a held honour pair.
int TrySingleWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind);
int TryPairWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind);
int TryMiddleWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind);
int TryEdgeWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind);
int CheckWaitHonorSequence(const TileCounts& counts, int id, int j1, int j2, int options,
                           int forms, HuResult& hu, int huKind);
// With jokers on and option 0x4 clear: the winning tile lies in a joker's suit
// three ranks above (low edge, needs v-2 and v-1) / below (high edge, needs
// v+1 and v+2) the joker.
int IsEdgeWaitLow(const TileCounts& counts, int id, int j1, int j2, int options);
int IsEdgeWaitHigh(const TileCounts& counts, int id, int j1, int j2, int options);
// 1 when counts hold at least needed other members of value's honour group.
int HasOtherHonorsOfGroup(const TileCounts& counts, int value, int needed);
