// The robots' play: what a robot does on its turn and with a thrown tile.
// They win whenever the table allows it, kong whenever they can, throw the
// tile that leaves the most winning tiles by the hand search (the least
// connected tile while the hand waits for nothing), and peng or chi only
// while their hand does not wait yet.
#pragma once

#include <array>
#include <cstdint>

#include "rules/zorp_table.h"

namespace tableserver {

enum class RobotMove { kThrow, kSelfHu, kFlower, kAnGang, kPnGang };

struct RobotTurnChoice {
  RobotMove move = RobotMove::kThrow;
  int tile = -1;
  std::array<int32_t, 3> ids{-1, -1, -1};
};

enum class RobotClaim { kPass, kPeng, kChi, kGang, kHu };

struct RobotClaimChoice {
  RobotClaim claim = RobotClaim::kPass;
  std::array<int32_t, 3> ids{-1, -1, -1};
};

// drawn: the tile just drawn or replaced, -1 after a meld.
RobotTurnChoice ChooseTurn(CZorpTable& table, int chair, int drawn);
// options: the chair's claim bits on the tile thrown by thrower.
RobotClaimChoice ChooseClaim(CZorpTable& table, int chair, int thrower, int tile, int options);

// The held ids of a value in wall order.
int HeldOfValue(const CZorpTable& table, int chair, int value, int* out, int n);
// A concealed kong the chair may declare: the tile, the other three ids.
bool FindConcealedKong(CZorpTable& table, int chair, int* tile, std::array<int32_t, 3>* ids);
// A held tile that completes one of the chair's pengs, and that peng's ids.
bool FindAddedKong(CZorpTable& table, int chair, int* tile, std::array<int32_t, 3>* ids);
// Number of winning tiles (copies not yet seen by the chair) of the concealed
// hand as it stands, by the hand search.
int CountWaits(const CZorpTable& table, int chair);

}  // namespace tableserver
