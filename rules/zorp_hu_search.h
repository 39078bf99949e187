// This game's hu forms and hand search: the special forms of the Chinese
// Official rules in a fixed order (seven pairs, knitted, thirteen orphans,
// knitted straight with a set and a pair), then an exhaustive search over
// every standard decomposition scored by the fan calculation.
#pragma once

#include <cstdint>

#include "rules/zorp_fan.h"

class CZorpHuSearch {
 public:
  static constexpr int kStopScore = 10000;   // a decomposition this good ends the search
  static constexpr int kDepthBound = 10000;  // a deeper call fails at once

  explicit CZorpHuSearch(const ZorpChairState& state, int minimumFans = 1);

  // Values <= 0 become 1.
  void SetMinimumFans(int n);
  int MinimumFans() const { return minimumFans_; }

  // 8 when the chair's hand wins with the tile, else 0. A test: the fans it
  // scores along the way go to a scratch table, never the chair's.
  int CanHuCounts(TileId tile, HuResult& hu, int huKind) { return CanHu(tile, hu, huKind); }
  int CanHu(TileId tile, HuResult& hu, int huKind);
  // The score of the best reading of the hand (0 when it does not win); hu
  // receives that reading and fans its fan table.
  int FindBestHu(TileId tile, HuResult& hu, int huKind, FanTable& fans);
  // The best score over every tile that completes the hand (as won on a
  // throw); hu and fans receive the first best tile's reading.
  int FindBestWinningTile(HuResult& hu, FanTable& fans, TileId* bestTile = nullptr);

  // Best score of the standard decomposition of counts plus the tile (0 when
  // none qualifies, 8 when the stop score was reached); hu receives the best
  // reading (class totals cleared) and fans its fan table.
  int CheckStandardHu(const TileCounts& counts, TileId tile, int j1, int j2, int options, int forms,
                      HuResult& hu, int huKind, FanTable& fans);

  // Form tests on the hand copy (the winning tile not yet added).
  int IsThirteenOrphans(const TileCounts& counts, TileId tile, int j1, int j2, int options,
                        int forms, HuResult& hu, int huKind) const;
  int IsKnittedHand(const TileCounts& counts, TileId tile, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind) const;
  int CheckKnittedHand(const TileCounts& counts, TileId tile, int j1, int j2, int options,
                       int forms, HuResult& hu, int huKind) const;
  int IsKnittedStraightHand(const TileCounts& counts, TileId tile, int j1, int j2, int options,
                            int forms, HuResult& hu, int huKind) const;

  // The kit's CanHuCounts / DecomposeHand with this game's knitted test.
  static int CanHuCountsForKnitted(const TileCounts& counts, TileId tile, int j1, int j2,
                                   int options, int forms, HuResult& hu, int huKind);
  static int DecomposeKnittedHand(const TileCounts& counts, int pool1, int pool2, int j1, int j2,
                                  int winValue, int options, int forms, HuResult& hu, int huKind);
  static int IsKnittedHandWithSubstitute(const TileCounts& counts, int pool1, int pool2,
                                         int jokerValue1, int jokerValue2, int winValue,
                                         int options, int forms, HuResult& hu);
  // Knitted: 14 tiles, no value twice, no suited neighbour within two ranks,
  // and each suit's ranks in one of the groups 1-4-7, 2-5-8, 3-6-9, no two
  // suits in the same group.
  static int IsKnittedHandCounts(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                                 int jokerValue2, int winValue, int options, int forms,
                                 HuResult& hu);

  // Hu-kind hooks: each ORs its bit into word 0 and gives it, or gives 0.
  int HookConcealed(HuResult& hu) const;
  int HookSingleTileLeft(HuResult& hu, int huKind) const;
  int HookNoExposedMelds(HuResult& hu) const;

  // Complete decompositions scored by the last searches (for measurements).
  int64_t LeavesSearched() const { return leaves_; }

 private:
  struct Split;
  int SplitHand(Split& st);
  // The chair's concealed tiles without the self-drawn tile; false when a
  // self-drawn tile is not in the hand or the tile is no tile.
  bool HandCopy(TileId tile, int huKind, TileCounts& out) const;
  // The five form tests in order on the hand copy; hu receives the first win.
  int RunForms(const TileCounts& hand, TileId tile, HuResult& hu, int huKind, FanTable& fans);

  const ZorpChairState& s_;
  int minimumFans_ = 1;
  int64_t leaves_ = 0;
  // The score of the reading the last RunForms took from the standard
  // search, 0 when a special form (or nothing) won.
  int standardScore_ = 0;
  int32_t bestTotals_[FAN_CLASS_COUNT] = {};  // that reading's class totals
};
