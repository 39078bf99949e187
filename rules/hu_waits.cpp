// Wait analysers: each decomposes the hand again with the winning tile fixed
// in one role, so that the record ends with the unit it completes.
#include <initializer_list>

#include "rules/hu_shared.h"
#include "rules/hu_tests.h"
#include "rules/rules_kit.h"

namespace {

using namespace hu_shared;

// One analysis: the hand without the winning tile and the fixed arguments.
struct Wait {
  // The caller's counts are held by reference and must outlive this object. Nothing here writes to
  // them; MakeRest makes the copy that the tries start from.
  const TileCounts& hand;
  int id, j1, j2, options, forms, huKind;
  int jv1, jv2;
  // Pools the winning tile's joker would be counted in, when it is a joker.
  int winFrom1, winFrom2;

  Wait(const TileCounts& h, int id_, int j1_, int j2_, int options_, int forms_, int huKind_)
      : hand(h), id(id_), j1(j1_), j2(j2_), options(options_), forms(forms_), huKind(huKind_) {
    // A joker id below 0 means that joker does not exist, and its value is then 0.
    jv1 = j1 >= 0 ? GetTileValue(j1, options) : 0;
    jv2 = j2 >= 0 ? GetTileValue(j2, options) : 0;
    const int v = GetTileValue(id, options);
    // Exactly one of the two is 1: a winning joker without joker 1's value is booked to pool 2.
    // The pair means nothing for a winning tile that is no joker, so only the wild tries may use
    // it.
    winFrom1 = v == jv1 ? 1 : 0;
    winFrom2 = 1 - winFrom1;
  }

  bool WinningIsJoker() const { return IsJokerTile(id, j1, j2, options) != 0; }

  // The value the winning tile plays as: the substitute plays as joker 1's tile.
  int Value() const {
    // With joker 1 at value 15, a winning substitute returns 15 and so looks for partners such as
    // 14 and 16. Without jokers, the option or a joker 1, the tile keeps its own value.
    if (JokersOn(options) && (options & KIT_OPT_SUBSTITUTE) && j1 >= 0 &&
        IsSubstituteTile(id, j1, j2, options)) {
      return jv1;
    }
    return GetTileValue(id, options);
  }
};

// The rest of the hand with its jokers in the pools, or (asSelf) kept as
// their own tiles with empty pools.
struct Rest {
  TileCounts c;
  int pool1 = 0, pool2 = 0;
};

// Builds the starting point of a set of tries from a copy of the hand. The winning tile is not in
// it, since the role unit adds that tile at the end.
Rest MakeRest(const Wait& w, bool asSelf) {
  Rest r{w.hand};
  int ignored = 0;
  const int options = asSelf ? (w.options | KIT_OPT_JOKER_AS_SELF) : w.options;
  r.pool1 = ExtractJokers(r.c, -1, w.j1, w.j2, ignored, options, asSelf ? 1 : 0, r.pool2);
  // With the last flag at 1 the jokers stay in the counts, so pools left filled would let the same
  // tiles be used twice.
  if (asSelf) r.pool1 = r.pool2 = 0;
  return r;
}

// Takes the held partners and k jokers out of the rest and decomposes what is
// left; on success the role unit is appended and the wait bit set.
template <class AddUnit>
int TryRole(const Wait& w, const Rest& rest, std::initializer_list<int> partners, int k,
            int waitBit, HuResult& hu, AddUnit add) {
  // A fresh copy per try keeps a failed role from changing the rest that the next role starts
  // from.
  TileCounts c = rest.c;
  for (int p : partners) {
    // Partners leave one at a time, so {v, v} needs two copies: with a count of 1 the first
    // removal leaves 0 and the second check fails.
    if (c[p] <= 0) return 0;
    c.Add(p, -1);
  }
  int pool1 = rest.pool1, pool2 = rest.pool2;
  int from1 = 0, from2 = 0;
  for (int i = 0; i < k; ++i) {
    // A result of 0 means no joker is left, and the role fails. Otherwise from1 and from2 remember
    // the source of each joker, so that the unit can name the right one.
    const int which = PickJoker(pool1, pool2, 1, 2);
    if (which == 0) return 0;
    ++(which == 1 ? from1 : from2);
  }
  // DecomposeHand needs a zeroed record, so it gets a new one. The caller's hu is written on
  // success alone, which lets callers run one try after another on the same record.
  HuResult tmp;
  if (!DecomposeHand(c, pool1, pool2, w.j1, w.j2, w.Value(), w.options, w.forms, tmp, w.huKind)) {
    return 0;
  }
  // The role unit must be added after the decomposition, because readers of the record take its
  // last unit as the one the winning tile completed.
  add(tmp, from1, from2);
  tmp.waits |= waitBit;
  hu = tmp;
  return CLAIM_HU;
}

// A unit of the winning value, its jokers taken from the pools.
auto Unit(const Wait& w, int type, int value, int position = 0, int gap = 0) {
  // The lambda refers to w, so it must be used while that Wait is alive; TryRole calls it before
  // returning. For a sequence, value is the lowest tile that is not the joker: winning 15 with 16
  // held and a joker as 14 gives value 15, position 0.
  return [&w, type, value, position, gap](HuResult& hu, int from1, int from2) {
    AddHuUnit(hu, type, value, from1, from2, w.jv1, w.jv2, position, gap);
  };
}

// A unit that holds the winning joker as well as from1 / from2 taken jokers.
auto UnitWithWinningJoker(const Wait& w, int type, int value, int position = 0) {
  // The winning tile is itself a joker here and is not in the pools, so it has to be added to the
  // taken ones. A held pair plus a winning joker 1 gives from1 = 1 even though TryRole took none.
  return [&w, type, value, position](HuResult& hu, int from1, int from2) {
    AddHuUnit(hu, type, value, from1 + w.winFrom1, from2 + w.winFrom2, w.jv1, w.jv2, position, 0);
  };
}

bool Probe(const Wait& w) {
  HuResult probe;
  return CanHuCounts(w.hand, w.id, w.j1, w.j2, w.options, w.forms, probe, w.huKind) != 0;
}

// Held-partner and joker-filled tries of each analyser for a winning value v
// that is not a wild joker. heldOnly skips the joker fills.
int SingleTries(const Wait& w, const Rest& rest, int v, bool heldOnly, HuResult& hu) {
  // A held partner is tried before a joker is spent, and the limits below apply to the joker fill
  // alone. A win on a real pair therefore stands whatever those options say.
  if (TryRole(w, rest, {v}, 0, HU_WAIT_SINGLE, hu, Unit(w, HU_UNIT_PAIR, v))) return CLAIM_HU;
  if (heldOnly || !JokersOn(w.options)) return 0;
  if ((w.options & KIT_OPT_JOKER_SINGLE_SELF_DRAWN) && !SelfDrawn(w.huKind)) return 0;
  // On a robbed kong this option forbids completing the pair with a joker, though a held partner
  // has already been accepted above.
  if ((w.options & KIT_OPT_NO_JOKER_SINGLE_ON_ROB) && (w.huKind & HU_KIND_ROB_KONG)) return 0;
  return TryRole(w, rest, {}, 1, HU_WAIT_SINGLE, hu, Unit(w, HU_UNIT_PAIR, v));
}

int PairTries(const Wait& w, const Rest& rest, int v, bool heldOnly, HuResult& hu) {
  // The order goes from no joker to one and then two, so the record shows the role that spends the
  // fewest jokers.
  if (TryRole(w, rest, {v, v}, 0, HU_WAIT_PUNG, hu, Unit(w, HU_UNIT_PUNG, v))) return CLAIM_HU;
  if (heldOnly || !JokersOn(w.options)) return 0;
  if (TryRole(w, rest, {v}, 1, HU_WAIT_PUNG, hu, Unit(w, HU_UNIT_PUNG, v))) return CLAIM_HU;
  // The self-drawn limit covers just the fill with two jokers; one held tile and one joker may
  // also win on a throw.
  if ((w.options & KIT_OPT_JOKER_PAIR_SELF_DRAWN) && !SelfDrawn(w.huKind)) return 0;
  return TryRole(w, rest, {}, 2, HU_WAIT_PUNG, hu, Unit(w, HU_UNIT_PUNG, v));
}

int MiddleTries(const Wait& w, const Rest& rest, int v, bool heldOnly, HuResult& hu) {
  // The middle tile needs a neighbour on both sides, so ranks 1 and 9 drop out. For v = 15 the
  // partners are 14 and 16, and the sequence starts at 14.
  if (!IsSuitedValue(v) || v % 10 < 2 || v % 10 > 8) return 0;
  if (TryRole(w, rest, {v - 1, v + 1}, 0, HU_WAIT_MIDDLE, hu, Unit(w, HU_UNIT_SEQUENCE, v - 1)))
    return CLAIM_HU;
  if (heldOnly || !JokersOn(w.options)) return 0;
  if ((w.options & KIT_OPT_JOKER_MIDDLE_SELF_DRAWN) && !SelfDrawn(w.huKind)) return 0;
  // One neighbour is held and a joker plays the other. For v = 15 with 14 held, the joker stands
  // at position 2 as 16; with 16 held, it stands at position 0 as 14 and the unit carries value
  // 15.
  if (TryRole(w, rest, {v - 1}, 1, HU_WAIT_MIDDLE, hu, Unit(w, HU_UNIT_SEQUENCE, v - 1, 2)))
    return CLAIM_HU;
  return TryRole(w, rest, {v + 1}, 1, HU_WAIT_MIDDLE, hu, Unit(w, HU_UNIT_SEQUENCE, v, 0));
}

// Tells whether v lies offset ranks above a joker of its own suit. Joker 14 and v = 17 give 3,
// which makes 15-16 waiting for 17 count as an edge. The substitute option turns this off, since
// another tile then plays as joker 1's value.
bool EdgeNearJoker(const Wait& w, int v, int offset) {
  if (!JokersOn(w.options) || (w.options & KIT_OPT_SUBSTITUTE) || !IsSuitedValue(v)) return false;
  for (int jv : {w.jv1, w.jv2}) {
    if (IsSuitedValue(jv) && jv / 10 == v / 10 && v % 10 - jv % 10 == offset) return true;
  }
  return false;
}

int EdgeTries(const Wait& w, const Rest& rest, int v, bool /*heldOnly: never filled*/, HuResult& hu) {
  if (!IsSuitedValue(v)) return 0;
  const int rank = v % 10;
  const bool low = rank == 3 || EdgeNearJoker(w, v, 3);
  const bool high = rank == 7 || EdgeNearJoker(w, v, -3);
  // The rank guards keep the partners inside the suit: v - 2 must not fall below rank 1, nor v + 2
  // rise above rank 9. For v = 13 the low partners are 11 and 12; for v = 17 the high ones are 18
  // and 19.
  if (low && rank >= 3 &&
      TryRole(w, rest, {v - 2, v - 1}, 0, HU_WAIT_EDGE, hu, Unit(w, HU_UNIT_SEQUENCE, v - 2)))
    return CLAIM_HU;
  if (high && rank <= 7 &&
      TryRole(w, rest, {v + 1, v + 2}, 0, HU_WAIT_EDGE, hu, Unit(w, HU_UNIT_SEQUENCE, v)))
    return CLAIM_HU;
  return 0;
}

int TwoSidedTries(const Wait& w, const Rest& rest, int v, bool heldOnly, HuResult& hu) {
  constexpr int bit = HU_WAIT_TWO_SIDED;
  if (IsSuitedValue(v)) {
    const int rank = v % 10;
    // Ranks below 4 are left out here because 1-2 waiting for 3 is an edge; in the same way the
    // other side stops at rank 6, since 8-9 waiting for 7 is one too.
    if (rank >= 4 &&
        TryRole(w, rest, {v - 2, v - 1}, 0, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v - 2)))
      return CLAIM_HU;
    if (rank <= 6 && TryRole(w, rest, {v + 1, v + 2}, 0, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v)))
      return CLAIM_HU;
    if (heldOnly || !JokersOn(w.options)) return 0;
    if (rank >= 4) {
      // For v = 16 with 14 held, the joker is 15 at position 1; with 15 held, it is 14 at position
      // 0. On the upper side, 17 held puts it at position 2 as 18, and 18 held at position 1 as
      // 17.
      if (TryRole(w, rest, {v - 2}, 1, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v - 2, 1))) return CLAIM_HU;
      if (TryRole(w, rest, {v - 1}, 1, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v - 1, 0))) return CLAIM_HU;
    }
    if (rank <= 6) {
      if (TryRole(w, rest, {v + 1}, 1, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v, 2))) return CLAIM_HU;
      if (TryRole(w, rest, {v + 2}, 1, bit, hu, Unit(w, HU_UNIT_SEQUENCE, v, 1))) return CLAIM_HU;
    }
    return 0;
  }
  if (!IsHonorValue(v) || (w.options & KIT_OPT_HONOR_SEQUENCES) == 0) return 0;
  const int first = GroupFirst(v), last = GroupLast(v);
  for (int a = first; a <= last; ++a) {
    for (int b = a + 1; b <= last; ++b) {
      // Two different partners, neither equal to v, make the three honours of the sequence
      // distinct. The loop of b starts after a, so a pair is tried once and not again in reverse.
      if (a == v || b == v) continue;
      auto unit = [a, b, v](HuResult& r, int, int) { AddUnitValues(r, HU_UNIT_SEQUENCE, a, b, v, 0); };
      if (TryRole(w, rest, {a, b}, 0, bit, hu, unit)) return CLAIM_HU;
    }
  }
  if (heldOnly || !JokersOn(w.options)) return 0;
  for (int a = first; a <= last; ++a) {
    if (a == v) continue;
    auto unit = [&w, a, v](HuResult& r, int from1, int) {
      // A joker inside an honour sequence is recorded as the negative of its own value, taken from
      // the pool it came out of.
      AddUnitValues(r, HU_UNIT_SEQUENCE, a, from1 ? -w.jv1 : -w.jv2, v, 0);
    };
    if (TryRole(w, rest, {a}, 1, bit, hu, unit)) return CLAIM_HU;
  }
  return 0;
}

using Tries = int (*)(const Wait&, const Rest&, int, bool, HuResult&);
using WildTry = int (*)(const TileCounts&, int, int, int, int, int, HuResult&, int);

// The frame every analyser shares: the hand must win at all; a winning joker
// plays first as its own tile (option 0x8, held partners only), then wild when
// self-drawn; any other tile tries held partners, then joker fills.
int Analyse(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
            HuResult& hu, int huKind, Tries tries, WildTry wild) {
  // Cleared at the start and written again only by a successful role, so a result of 0 leaves an
  // empty record.
  hu.Clear();
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  if (!Probe(w)) return 0;
  if (w.WinningIsJoker()) {
    if ((options & KIT_OPT_JOKER_AS_SELF) &&
        tries(w, MakeRest(w, true), GetTileValue(id, options), true, hu))
      return CLAIM_HU;
    // A joker won from another player's throw may play as its own tile above, but not wild.
    return SelfDrawn(huKind) ? wild(counts, id, j1, j2, options, forms, hu, huKind) : 0;
  }
  return tries(w, MakeRest(w, false), w.Value(), false, hu);
}

}  // namespace

int IsEdgeWaitLow(const TileCounts& counts, int id, int j1, int j2, int options) {
  // The last two arguments are dummies: EdgeNearJoker reads neither the forms nor the kind of win.
  const Wait w(counts, id, j1, j2, options, 0, 0);
  return EdgeNearJoker(w, w.Value(), 3) ? 1 : 0;
}

int IsEdgeWaitHigh(const TileCounts& counts, int id, int j1, int j2, int options) {
  const Wait w(counts, id, j1, j2, options, 0, 0);
  return EdgeNearJoker(w, w.Value(), -3) ? 1 : 0;
}

int HasOtherHonorsOfGroup(const TileCounts& counts, int value, int needed) {
  if (!IsHonorValue(value)) return 0;
  int others = 0;
  // Counts different honours and not copies, so three tiles of one other honour add 1.
  for (int v = GroupFirst(value); v <= GroupLast(value); ++v) others += (v != value && counts[v] > 0);
  return others >= needed ? 1 : 0;
}

int TrySingleWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind) {
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  const Rest rest = MakeRest(w, false);
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (rest.c[v] > 0 &&
        TryRole(w, rest, {v}, 0, HU_WAIT_SINGLE, hu, UnitWithWinningJoker(w, HU_UNIT_PAIR, v)))
      return CLAIM_HU;
  }
  // Nothing but one joker is left, so no held value can be the partner. The pair is then made of
  // that joker and the winning one, and both are booked to their pools.
  if (rest.c.Total() == 0 && rest.pool1 + rest.pool2 == 1) {
    auto pair = [&w](HuResult& r, int from1, int from2) {
      AddJokerUnit(r, HU_UNIT_PAIR, from1 + w.winFrom1, from2 + w.winFrom2, w.jv1, w.jv2);
    };
    return TryRole(w, rest, {}, 1, HU_WAIT_SINGLE, hu, pair);
  }
  return 0;
}

int TryPairWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind) {
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  const Rest rest = MakeRest(w, false);
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (rest.c[v] >= 2 &&
        TryRole(w, rest, {v, v}, 0, HU_WAIT_PUNG, hu, UnitWithWinningJoker(w, HU_UNIT_PUNG, v)))
      return CLAIM_HU;
  }
  // This second pass starts after all held pairs have failed, so a second joker is not spent while
  // a real pair would do.
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (rest.c[v] >= 1 &&
        TryRole(w, rest, {v}, 1, HU_WAIT_PUNG, hu, UnitWithWinningJoker(w, HU_UNIT_PUNG, v)))
      return CLAIM_HU;
  }
  return 0;
}

int TryMiddleWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind) {
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  const Rest rest = MakeRest(w, false);
  for (int suit = 0; suit < 3; ++suit) {
    // Rank is the lower end of the gap, so it stops at 7 to keep v + 2 within the suit. With 14
    // and 16 held the winning joker plays 15, at position 1.
    for (int rank = 1; rank <= 7; ++rank) {
      const int v = suit * 10 + rank;
      if (TryRole(w, rest, {v, v + 2}, 0, HU_WAIT_MIDDLE, hu,
                  UnitWithWinningJoker(w, HU_UNIT_SEQUENCE, v, 1)))
        return CLAIM_HU;
    }
  }
  return 0;
}

int TryEdgeWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind) {
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  const Rest rest = MakeRest(w, false);
  for (int suit = 0; suit < 3; ++suit) {
    const int base = suit * 10;
    // In the suit with base 10, held 11 and 12 put the winning joker at position 2 as 13. Held 18
    // and 19 put it at position 0 as 17, with 18 as the unit's value.
    if (TryRole(w, rest, {base + 1, base + 2}, 0, HU_WAIT_EDGE, hu,
                UnitWithWinningJoker(w, HU_UNIT_SEQUENCE, base + 1, 2)))
      return CLAIM_HU;
    if (TryRole(w, rest, {base + 8, base + 9}, 0, HU_WAIT_EDGE, hu,
                UnitWithWinningJoker(w, HU_UNIT_SEQUENCE, base + 8, 0)))
      return CLAIM_HU;
  }
  return 0;
}

// Serves as the wild try of CheckWaitTwoSided and gives 0 when honour sequences are off.
int CheckWaitHonorSequence(const TileCounts& counts, int id, int j1, int j2, int options,
                           int forms, HuResult& hu, int huKind) {
  if ((options & KIT_OPT_HONOR_SEQUENCES) == 0) return 0;
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  const Rest rest = MakeRest(w, false);
  for (const auto& p : kHonorPairs) {
    if (TryRole(w, rest, {p[0], p[1]}, 0, HU_WAIT_TWO_SIDED, hu,
                UnitWithWinningJoker(w, HU_UNIT_SEQUENCE, p[0], HonorJokerPosition(p[0], p[1]))))
      return CLAIM_HU;
  }
  return 0;
}

int CheckWaitSingle(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind) {
  return Analyse(counts, id, j1, j2, options, forms, hu, huKind, SingleTries, TrySingleWait);
}

int CheckWaitSingleJoker(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                         HuResult& hu, int huKind) {
  hu.Clear();
  if (!JokersOn(options) || !SelfDrawn(huKind)) return 0;
  // The single wait must hold first and goes into a scratch record, since its pair may have used a
  // held tile. The record returned is built anew below with a joker taken as the partner.
  HuResult single;
  if (!CheckWaitSingle(counts, id, j1, j2, options, forms, single, huKind)) return 0;
  const Wait w(counts, id, j1, j2, options, forms, huKind);
  return TryRole(w, MakeRest(w, false), {}, 1, HU_WAIT_SINGLE_JOKER, hu,
                 Unit(w, HU_UNIT_PAIR, w.Value()));
}

int CheckWaitPair(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind) {
  return Analyse(counts, id, j1, j2, options, forms, hu, huKind, PairTries, TryPairWait);
}

int CheckWaitMiddle(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind) {
  return Analyse(counts, id, j1, j2, options, forms, hu, huKind, MiddleTries, TryMiddleWait);
}

int CheckWaitEdge(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                  HuResult& hu, int huKind) {
  return Analyse(counts, id, j1, j2, options, forms, hu, huKind, EdgeTries, TryEdgeWait);
}

int CheckWaitTwoSided(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                      HuResult& hu, int huKind) {
  return Analyse(counts, id, j1, j2, options, forms, hu, huKind, TwoSidedTries,
                 CheckWaitHonorSequence);
}
