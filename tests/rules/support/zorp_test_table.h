// A CZorpTable with its state open to the tests, and helpers that lay out a
// plain wall and hand tiles to chairs by the hand notation.
#pragma once

#include <numeric>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/zorp_table.h"

class ZorpTestTable : public CZorpTable {
 public:
  ZorpTestTable() = default;
  explicit ZorpTestTable(const TableRuleParams& params) : CZorpTable(params) {}

  using CZorpTable::answered_;
  using CZorpTable::boutMode_;
  using CZorpTable::claimOptions_;
  using CZorpTable::hu_;
  using CZorpTable::huScore_;
  using CZorpTable::losingChair_;
  using CZorpTable::priority_;
  using CZorpTable::status_;
  using CZorpTable::throwTime_;
  using CZorpTable::turnStart_;
  using CZorpTable::winnerChair_;
  using CZorpTable::winnerCount_;

  // A wall of ids 0..143 in order, nothing dealt.
  void PlainWall() {
    std::vector<int> ids(144);
    std::iota(ids.begin(), ids.end(), 0);
    BuildWall(ids);
  }
  // Gives the chair the tiles of a hand (each the lowest id still in the wall).
  void Give(int chair, const char* hand) {
    for (TileValue v : ParseHand(hand).values)
      for (const WallTile& t : Wall()) {
        if (t.status != WALL_IN_WALL || GetValueOfId(t.id) != v) continue;
        SetTileStatus(t.id, WALL_HELD);
        SetTileOwner(t.id, chair);
        IncCountOfId(chair, t.id);
        break;
      }
  }
  // Marks a wall tile of the value as thrown by the chair; gives its id.
  int Thrown(int chair, const char* tile) {
    const TileValue v = ParseHand(tile).values.at(0);
    for (const WallTile& t : Wall())
      if (t.status == WALL_IN_WALL && GetValueOfId(t.id) == v) {
        SetTileStatus(t.id, WALL_OUT);
        SetTileOwner(t.id, chair);
        return t.id;
      }
    return -1;
  }
  // The first id the chair holds in wall order, -1 when none.
  int IdHeldBy(int chair) const {
    for (const WallTile& t : Wall())
      if (t.owner == chair && t.status == WALL_HELD) return t.id;
    return -1;
  }
  // A throw of one id by the current chair.
  int ThrowOne(int chair, int id) {
    SetCurrentChair(chair);
    status_ |= kMjMustThrow;
    int ids[64];
    std::fill(std::begin(ids), std::end(ids), -1);
    ids[0] = id;
    return OnThrow(chair, ids);
  }
};
