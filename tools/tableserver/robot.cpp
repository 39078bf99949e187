/*
 * Picks a robot's moves from the table's state without changing it through any move of its own.
 * ChooseTurn decides what to do on the robot's turn and ChooseClaim how to answer another chair's
 * throw; the caller carries the choice out. Both lean on a count of winning tiles still unseen by
 * the chair, so a robot judges its hand without using what others hold.
 */
#include "tableserver/robot.h"

#include <algorithm>
#include <cstdlib>

#include "rules/rules_kit.h"
#include "rules/zorp_hu_search.h"

namespace tableserver {

namespace {

// True for 1-9, 11-19 and 21-29. Callers test a neighbour with this before indexing counts, which
// also keeps negative values out.
bool Suited(int value) { return value > 0 && value < 30 && value % 10 != 0; }

// Copies of each value the chair cannot see anywhere: not held, not out in
// the open.
std::array<int, 64> UnseenCopies(const CZorpTable& t, int chair) {
  std::array<int, 64> unseen{};
  for (const WallTile& w : t.Wall()) {
    const int v = t.GetValueOfId(w.id);
    if (v < 0 || v >= 64) continue;
    // Tiles in other hands count as unseen just like those in the wall, so the robot gains no
    // knowledge from the full table it is given.
    const bool hidden = w.status == WALL_IN_WALL || (w.status == WALL_HELD && w.owner != chair) ||
                        (w.status == WALL_KONG_OWN && w.owner != chair);
    if (hidden) ++unseen[static_cast<size_t>(v)];
  }
  return unseen;
}

// Winning tiles of a hand state, each value weighted by its unseen copies.
int WaitsOf(const CZorpTable& t, const ZorpChairState& s, const std::array<int, 64>& unseen) {
  // A hand that wins on one value with 3 unseen copies and another with 2 scores 5. Values with no
  // unseen copy are skipped, as they can no longer come.
  CZorpHuSearch search(s, t.MinimumFans());
  int total = 0;
  for (int v = 1; v < 38; ++v) {
    if (v % 10 == 0 || !unseen[static_cast<size_t>(v)]) continue;
    // Only values near what the hand holds can complete it.
    bool near = s.counts[v] > 0;
    // The tens must match so that runs do not cross suits: 9 and 11 are two apart but not
    // neighbours. This filter also spares the costlier CanHu search.
    if (!near && Suited(v))
      for (int d : {-2, -1, 1, 2})
        if (Suited(v + d) && (v + d) / 10 == v / 10 && s.counts[v + d] > 0) near = true;
    if (!near) continue;
    const int id = t.FindIdOfValue(v);
    if (id < 0) continue;
    HuResult hu;
    if (search.CanHu(id, hu, HU_KIND_THROW)) total += unseen[static_cast<size_t>(v)];
  }
  return total;
}

// How much a held value works with the rest of the hand.
int Connection(const TileCounts& counts, int v) {
  // Each further copy counts 4, each tile one step away 2, and each two steps away 1. In 4-4-5 the
  // value 4 scores 4 + 2 = 6, while a lone tile scores 0 and is thrown first.
  int score = 4 * (counts[v] - 1);
  if (Suited(v))
    for (int d : {-2, -1, 1, 2})
      if (Suited(v + d) && (v + d) / 10 == v / 10) score += (3 - std::abs(d)) * counts[v + d];
  return score;
}

int ChooseThrowTile(CZorpTable& t, int chair) {
  const ZorpChairState base = t.ChairState(chair);
  const std::array<int, 64> unseen = UnseenCopies(t, chair);
  // Starting at -1 lets the first candidate win even with no waits. While no throw leaves a
  // waiting hand, all tie at 0 and the lowest connection decides.
  int best = -1, bestWaits = -1, bestConnection = 1 << 30;
  bool seen[64] = {};
  for (const WallTile& w : t.Wall()) {
    if (w.owner != chair || w.status != WALL_HELD || t.IsFlowerId(w.id)) continue;
    const int v = t.GetValueOfId(w.id);
    if (v <= 0 || v >= 64 || seen[v]) continue;
    seen[v] = true;
    ZorpChairState s = base;
    // Waits are judged on the hand after the throw, but connection on the full hand, since it
    // measures what the tile contributes now.
    s.counts.Add(v, -1);
    const int waits = WaitsOf(t, s, unseen);
    const int connection = Connection(base.counts, v);
    if (waits > bestWaits || (waits == bestWaits && connection < bestConnection)) {
      best = w.id;
      bestWaits = waits;
      bestConnection = connection;
    }
  }
  return best >= 0 ? best : t.GetFirstHandTile(chair);
}

}  // namespace

// Returns how many ids were written, at most n, so out needs room for n.
int HeldOfValue(const CZorpTable& t, int chair, int value, int* out, int n) {
  int k = 0;
  for (const WallTile& w : t.Wall())
    if (k < n && w.owner == chair && w.status == WALL_HELD && t.GetValueOfId(w.id) == value) out[k++] = w.id;
  return k;
}

bool FindConcealedKong(CZorpTable& t, int chair, int* tile, std::array<int32_t, 3>* ids) {
  const TileCounts& counts = t.Counts(chair);
  for (int v = 1; v < 38; ++v) {
    if (counts[v] < 4) continue;
    int held[4];
    // The count alone is not enough: four actual held ids are needed for the request. tile and ids
    // are written only once the table has accepted the kong.
    if (HeldOfValue(t, chair, v, held, 4) < 4) continue;
    ClaimRequest r;
    r.chair = r.source = chair;
    r.tile = held[3];
    r.ids = {held[0], held[1], held[2]};
    r.kind = 2;
    if (!t.CheckAnGangRequest(r)) continue;
    *tile = held[3];
    *ids = r.ids;
    return true;
  }
  return false;
}

bool FindAddedKong(CZorpTable& t, int chair, int* tile, std::array<int32_t, 3>* ids) {
  for (const MeldUnit& peng : t.Pengs(chair)) {
    const int v = t.GetValueOfId(peng.ids[0]);
    int held[4];
    if (HeldOfValue(t, chair, v, held, 4) < 1) continue;
    ClaimRequest r;
    r.chair = r.source = chair;
    r.tile = held[0];
    r.ids = {peng.ids[0], peng.ids[1], peng.ids[2]};
    r.kind = 2;
    if (!t.CheckPnGangRequest(r)) continue;
    *tile = held[0];
    *ids = r.ids;
    return true;
  }
  return false;
}

int CountWaits(const CZorpTable& t, int chair) {
  return WaitsOf(t, t.ChairState(chair), UnseenCopies(t, chair));
}

// Flowers come first, then a win on the drawn tile, kongs, and last a throw. A negative drawn
// skips the win check.
RobotTurnChoice ChooseTurn(CZorpTable& t, int chair, int drawn) {
  RobotTurnChoice c;
  if (const int flower = t.FindFlowerInHand(chair); flower >= 0) {
    c.move = RobotMove::kFlower;
    c.tile = flower;
    return c;
  }
  if (drawn >= 0) {
    HuRequest hu;
    hu.chair = hu.source = chair;
    hu.tile = drawn;
    hu.huKind = HU_KIND_SELF_DRAWN;
    if (t.CheckHuRequest(hu)) {
      c.move = RobotMove::kSelfHu;
      c.tile = drawn;
      return c;
    }
  }
  if (FindConcealedKong(t, chair, &c.tile, &c.ids)) {
    c.move = RobotMove::kAnGang;
    return c;
  }
  if (FindAddedKong(t, chair, &c.tile, &c.ids)) {
    c.move = RobotMove::kPnGang;
    return c;
  }
  c.move = RobotMove::kThrow;
  c.tile = ChooseThrowTile(t, chair);
  return c;
}

RobotClaimChoice ChooseClaim(CZorpTable& t, int chair, int thrower, int tile, int options) {
  RobotClaimChoice c;
  const int v = t.GetValueOfId(tile);
  int held[4];
  const int same = HeldOfValue(t, chair, v, held, 4);
  if (options & CLAIM_HU) {
    c.claim = RobotClaim::kHu;
    return c;
  }
  if ((options & CLAIM_KONG) && same >= 3) {
    c.claim = RobotClaim::kGang;
    c.ids = {held[0], held[1], held[2]};
    return c;
  }
  // A hand that already waits is not broken up for a peng or chi, though a win or kong is taken
  // before this is asked. The bit test avoids the search when neither is on offer.
  const bool waiting = (options & (CLAIM_PENG | CLAIM_CHI)) && CountWaits(t, chair) > 0;
  if ((options & CLAIM_PENG) && same >= 2 && !waiting) {
    c.claim = RobotClaim::kPeng;
    c.ids = {held[0], held[1], -1};
    return c;
  }
  if ((options & CLAIM_CHI) && Suited(v) && !waiting && chair == t.NextChair(thrower)) {
    // For a thrown 5 these try 3-4, 4-6 and 6-7 in that order. For a 9 only 7-8 passes the checks
    // below.
    static constexpr int kPairs[3][2] = {{-2, -1}, {-1, 1}, {1, 2}};
    for (const auto& p : kPairs) {
      const int a = v + p[0], b = v + p[1];
      if (!Suited(a) || !Suited(b) || a / 10 != v / 10 || b / 10 != v / 10) continue;
      int ha[4], hb[4];
      if (HeldOfValue(t, chair, a, ha, 4) && HeldOfValue(t, chair, b, hb, 4)) {
        c.claim = RobotClaim::kChi;
        c.ids = {ha[0], hb[0], -1};
        return c;
      }
    }
  }
  return c;
}

}  // namespace tableserver
