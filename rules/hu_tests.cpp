#include "rules/hu_tests.h"

#include <initializer_list>

#include "rules/hu_shared.h"
#include "rules/rules_kit.h"

namespace {

using namespace hu_shared;

int JokerValueOf(int j, int options) { return j >= 0 ? GetTileValue(j, options) : 0; }

int LowestHeld(const TileCounts& c) {
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (c[v] > 0) return v;
  }
  return 0;
}

// n jokers taken one at a time from two pools, and how many came from each.
struct JokerTake {
  int pool1, pool2;
  int from1 = 0, from2 = 0;
  bool ok = true;
};

JokerTake TakeJokers(int pool1, int pool2, int n) {
  JokerTake t{pool1, pool2};
  for (int i = 0; i < n; ++i) {
    const int which = PickJoker(t.pool1, t.pool2, 1, 2);
    if (which == 1) {
      ++t.from1;
    } else if (which == 2) {
      ++t.from2;
    } else {
      t.ok = false;
      break;
    }
  }
  return t;
}

// The fixed arguments of one standard search.
struct Search {
  int jv1, jv2, winValue, options, forms;
};

int Standard(TileCounts& c, int pool1, int pool2, const Search& s, HuResult& hu, int pairTaken);

// Takes the held values and k jokers, searches the rest, then restores the
// counts; on success the unit is appended (the deeper units came first).
template <class AddUnit>
bool TryUnit(TileCounts& c, std::initializer_list<int> held, int k, int pool1, int pool2,
             const Search& s, HuResult& hu, int pairTaken, AddUnit add) {
  const JokerTake t = TakeJokers(pool1, pool2, k);
  if (!t.ok) return false;
  for (int v : held) c.Add(v, -1);
  const bool won = Standard(c, t.pool1, t.pool2, s, hu, pairTaken) != 0;
  for (int v : held) c.Add(v, 1);
  if (won) add(t.from1, t.from2);
  return won;
}

struct HonorTriple {
  int a, b, c, gap;
};
// East-south-west, east-south-north, south-west-north, east-west-north, red-green-white.
constexpr HonorTriple kHonorTriples[] = {
    {31, 32, 33, 0}, {31, 32, 34, 2}, {32, 33, 34, 0}, {31, 33, 34, 1}, {35, 36, 37, 0}};
int Standard(TileCounts& c, int pool1, int pool2, const Search& s, HuResult& hu, int pairTaken) {
  const int jokers = pool1 + pool2;
  const int w = LowestHeld(c);
  if (w == 0) {
    if (jokers == 0) return CLAIM_HU;
    if (jokers >= 3) {
      const JokerTake t = TakeJokers(pool1, pool2, 3);
      if (Standard(c, t.pool1, t.pool2, s, hu, pairTaken)) {
        AddJokerUnit(hu, HU_UNIT_PUNG, t.from1, t.from2, s.jv1, s.jv2);
        return CLAIM_HU;
      }
    }
    if (!pairTaken && jokers >= 2) {
      const JokerTake t = TakeJokers(pool1, pool2, 2);
      if (Standard(c, t.pool1, t.pool2, s, hu, 1)) {
        AddJokerUnit(hu, HU_UNIT_PAIR, t.from1, t.from2, s.jv1, s.jv2);
        return CLAIM_HU;
      }
    }
    return 0;
  }

  const int n = c[w];
  auto unit = [&](int type, int value, int position, int gap) {
    return [&hu, &s, type, value, position, gap](int from1, int from2) {
      AddHuUnit(hu, type, value, from1, from2, s.jv1, s.jv2, position, gap);
    };
  };
  if (n >= 4 && TryUnit(c, {w, w, w, w}, 0, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_KONG, w, 0, 0)))
    return CLAIM_HU;
  if (n >= 3 && TryUnit(c, {w, w, w}, 0, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_PUNG, w, 0, 0)))
    return CLAIM_HU;
  if (n >= 2 && jokers >= 1 &&
      TryUnit(c, {w, w}, 1, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_PUNG, w, 0, 0)))
    return CLAIM_HU;
  if (jokers >= 2 && TryUnit(c, {w}, 2, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_PUNG, w, 0, 0)))
    return CLAIM_HU;
  if (!pairTaken) {
    if (n >= 2 && TryUnit(c, {w, w}, 0, pool1, pool2, s, hu, 1, unit(HU_UNIT_PAIR, w, 0, 0)))
      return CLAIM_HU;
    if (jokers >= 1 && TryUnit(c, {w}, 1, pool1, pool2, s, hu, 1, unit(HU_UNIT_PAIR, w, 0, 0)))
      return CLAIM_HU;
  }
  if (w < 30) {
    const int rank = w % 10;
    if (rank <= 7 && c[w + 1] > 0 && c[w + 2] > 0 &&
        TryUnit(c, {w, w + 1, w + 2}, 0, pool1, pool2, s, hu, pairTaken,
                unit(HU_UNIT_SEQUENCE, w, 0, 0)))
      return CLAIM_HU;
    if (rank <= 8 && c[w + 1] > 0 && jokers >= 1 &&
        TryUnit(c, {w, w + 1}, 1, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_SEQUENCE, w, 2, 0)))
      return CLAIM_HU;
    if (rank <= 7 && c[w + 2] > 0 && jokers >= 1 &&
        TryUnit(c, {w, w + 2}, 1, pool1, pool2, s, hu, pairTaken, unit(HU_UNIT_SEQUENCE, w, 1, 0)))
      return CLAIM_HU;
    return 0;
  }
  if (!IsHonorValue(w) || (s.options & KIT_OPT_HONOR_SEQUENCES) == 0) return 0;
  for (const HonorTriple& t : kHonorTriples) {
    if (t.a == w && c[t.b] > 0 && c[t.c] > 0 &&
        TryUnit(c, {t.a, t.b, t.c}, 0, pool1, pool2, s, hu, pairTaken,
                unit(HU_UNIT_SEQUENCE, w, 0, t.gap)))
      return CLAIM_HU;
  }
  if (jokers >= 1) {
    for (const auto& p : kHonorPairs) {
      if (p[0] == w && c[p[1]] > 0 &&
          TryUnit(c, {p[0], p[1]}, 1, pool1, pool2, s, hu, pairTaken,
                  unit(HU_UNIT_SEQUENCE, w, HonorJokerPosition(p[0], p[1]), 0)))
        return CLAIM_HU;
    }
  }
  return 0;
}

// The joker ids the identity callbacks expect, from the joker values.
void JokerIdsOf(int jv1, int jv2, int options, int& j1, int& j2) {
  j1 = jv1 > 0 ? FindTileIdOfValue(jv1, options) : -1;
  j2 = jv2 > 0 ? FindTileIdOfValue(jv2, options) : -1;
}

// Retries a form with the substitute played as itself: with option 0x4 the
// substitute tiles were moved onto the first joker's value; when that value is
// held exactly once, the tile goes back to the substitute value.
template <class Form>
int WithSubstitute(Form form, const TileCounts& counts, int pool1, int pool2, int jv1, int jv2,
                   int winValue, int options, int forms, HuResult& hu) {
  if (form(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu)) return CLAIM_HU;
  if ((options & KIT_OPT_SUBSTITUTE) == 0 || !TileCounts::InRange(jv1) || counts[jv1] != 1) return 0;
  const int sub = GetRulesKitCallbacks().substitute(jv1, jv2, options);
  if (!TileCounts::InRange(sub) || sub == jv1) return 0;
  TileCounts c = counts;
  c.Add(jv1, -1);
  c.Add(sub, 1);
  hu.Clear();
  return form(c, pool1, pool2, jv1, jv2, winValue, options | KIT_OPT_SUBSTITUTE, forms, hu);
}

}  // namespace

int DecomposeStandard(TileCounts& counts, int pool1, int pool2, int jokerValue1, int jokerValue2,
                      int winValue, int options, int forms, HuResult& hu, int pairTaken) {
  const Search s{jokerValue1, jokerValue2, winValue, options, forms};
  return Standard(counts, pool1 < 0 ? 0 : pool1, pool2 < 0 ? 0 : pool2, s, hu, pairTaken);
}

int IsSevenPairs(const TileCounts& counts, int pool1, int pool2, int jokerValue1, int jokerValue2,
                 int /*winValue*/, int /*options*/, int forms, HuResult& hu) {
  if ((forms & HU_FORM_SEVEN_PAIRS) == 0) return 0;
  const int jokers = pool1 + pool2;
  const int total = counts.Total() + jokers;
  if (total != 12 && total != 14) return 0;
  int odd = 0;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (counts[v] > 4 || counts[v] < 0) return 0;
    if (counts[v] == 1 || counts[v] == 3) ++odd;
  }
  if (odd > jokers) return 0;
  int p1 = pool1, p2 = pool2;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    const int n = counts[v];
    if (n == 0) continue;
    int from1 = 0, from2 = 0;
    if (n == 1 || n == 3) (PickJoker(p1, p2, 1, 2) == 1 ? from1 : from2) = 1;
    AddHuUnit(hu, n <= 2 ? HU_UNIT_PAIR : HU_UNIT_KONG, v, from1, from2, jokerValue1, jokerValue2,
              0, 0);
  }
  return CLAIM_HU;
}

int IsKnittedCounts(const TileCounts& counts, int pool1, int pool2, int, int, int, int, int forms,
                    HuResult& hu) {
  if ((forms & HU_FORM_KNITTED) == 0) return 0;
  if (counts.Total() + pool1 + pool2 != 14) return 0;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (counts[v] == 0) continue;
    if (counts[v] != 1) return 0;
    if (!IsSuitedValue(v)) continue;
    const int rank = v % 10;
    if ((rank <= 8 && counts[v + 1] > 0) || (rank <= 7 && counts[v + 2] > 0)) return 0;
  }
  AddUnitValues(hu, HU_UNIT_KNITTED, 0, 0, 0, 0);
  return CLAIM_HU;
}

int IsKnittedWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                            int jokerValue2, int winValue, int options, int forms, HuResult& hu) {
  return WithSubstitute(IsKnittedCounts, counts, pool1, pool2, jokerValue1, jokerValue2, winValue,
                        options, forms, hu);
}

int IsSevenHonors(const TileCounts& counts, int pool1, int pool2, int, int, int, int options,
                  int forms, HuResult& hu) {
  if ((forms & HU_FORM_SEVEN_HONORS) == 0) return 0;
  int missing = 0;
  for (int v = 31; v <= 37; ++v) missing += counts[v] > 0 ? 0 : 1;
  if (missing > 0 && ((options & KIT_OPT_NO_JOKER_SEVEN_HONORS) || missing > pool1 + pool2)) return 0;
  AddUnitValues(hu, HU_UNIT_SEVEN_HONORS, 0, 0, 0, 0);
  return CLAIM_HU;
}

int IsSevenHonorsWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                                int jokerValue2, int winValue, int options, int forms,
                                HuResult& hu) {
  return WithSubstitute(IsSevenHonors, counts, pool1, pool2, jokerValue1, jokerValue2, winValue,
                        options, forms, hu);
}

int IsAllHonorsCounts(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                      int jokerValue2, int, int options, int forms, HuResult& hu) {
  if ((forms & HU_FORM_ALL_HONORS) == 0) return 0;
  if (counts.Total() + pool1 + pool2 < 1) return 0;
  int j1 = -1, j2 = -1;
  JokerIdsOf(jokerValue1, jokerValue2, options, j1, j2);
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (counts[v] != 0 && !GetRulesKitCallbacks().isHonor(v, j1, j2, options)) return 0;
  }
  AddUnitValues(hu, HU_UNIT_ALL_HONORS, 0, 0, 0, 0);
  return CLAIM_HU;
}

int IsAllHonorsWithSubstitute(const TileCounts& counts, int pool1, int pool2, int jokerValue1,
                              int jokerValue2, int winValue, int options, int forms, HuResult& hu) {
  return WithSubstitute(IsAllHonorsCounts, counts, pool1, pool2, jokerValue1, jokerValue2,
                        winValue, options, forms, hu);
}

int IsAll258Counts(const TileCounts& counts, int pool1, int pool2, int, int, int, int, int forms,
                   HuResult& hu) {
  if ((forms & HU_FORM_ALL_258) == 0) return 0;
  if (counts.Total() + pool1 + pool2 < 1) return 0;
  for (int v = 1; v < TileCounts::kSlots; ++v) {
    if (counts[v] != 0 && !Is258Value(v)) return 0;
  }
  AddUnitValues(hu, HU_UNIT_ALL_258, 0, 0, 0, 0);
  return CLAIM_HU;
}

int DecomposeHand(const TileCounts& counts, int pool1, int pool2, int j1, int j2, int winValue,
                  int options, int forms, HuResult& hu, int huKind) {
  if (CountFlowers(counts, j1, j2, options) > 0) return 0;
  hu.Clear();
  const int jv1 = JokerValueOf(j1, options);
  const int jv2 = JokerValueOf(j2, options);
  using Form = int (*)(const TileCounts&, int, int, int, int, int, int, int, HuResult&);
  struct FormTry {
    int bit;
    Form test;
  };
  static constexpr FormTry kForms[] = {
      {HU_FORM_SEVEN_PAIRS, &IsSevenPairs},
      {HU_FORM_KNITTED, &IsKnittedWithSubstitute},
      {HU_FORM_SEVEN_HONORS, &IsSevenHonorsWithSubstitute},
      {HU_FORM_ALL_HONORS, &IsAllHonorsWithSubstitute},
      {HU_FORM_ALL_258, &IsAll258Counts},
  };
  for (const FormTry& f : kForms) {
    if (huKind & f.bit) return f.test(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu);
  }
  for (const FormTry& f : kForms) {
    if (f.test(counts, pool1, pool2, jv1, jv2, winValue, options, forms, hu)) return CLAIM_HU;
    hu.Clear();
  }
  TileCounts c = counts;
  return DecomposeStandard(c, pool1, pool2, jv1, jv2, winValue, options, forms, hu, 0);
}

int TryDecompose(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind) {
  TileCounts c = counts;
  int winValue = 0, pool2 = 0;
  const int pool1 = ExtractJokers(c, id, j1, j2, winValue, options, 0, pool2);
  return DecomposeHand(c, pool1, pool2, j1, j2, winValue, options, forms, hu, huKind);
}

int TryDecomposeJokersAsSelf(const TileCounts& counts, int id, int j1, int j2, int options,
                             int forms, HuResult& hu, int huKind) {
  TileCounts c = counts;
  int winValue = 0, pool2 = 0;
  // Kept as their own tiles whatever the options say: setting them aside
  // without pools would drop them from the hand.
  ExtractJokers(c, id, j1, j2, winValue, options | KIT_OPT_JOKER_AS_SELF, 1, pool2);
  return DecomposeHand(c, 0, 0, j1, j2, winValue, options, forms, hu, huKind);
}

int CanHuCounts(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind) {
  if ((options & KIT_OPT_NO_HU_ON_THROW) && (huKind & HU_KIND_THROW)) return 0;
  if ((options & KIT_OPT_NO_HU_ROB_KONG) && (huKind & HU_KIND_ROB_KONG)) return 0;
  if (!JokersOn(options)) {
    TileCounts c = counts;
    int winValue = 0, pool2 = 0;
    ExtractJokers(c, id, j1, j2, winValue, options, 0, pool2);
    return DecomposeHand(c, 0, 0, j1, j2, winValue, options, forms, hu, huKind);
  }
  const bool asSelf = (options & KIT_OPT_JOKER_AS_SELF) != 0;
  if (IsJokerTile(id, j1, j2, options)) {
    if (asSelf) {
      const int won = TryDecomposeJokersAsSelf(counts, id, j1, j2, options, forms, hu, huKind);
      if (won || !SelfDrawn(huKind)) return won;
    } else if (!SelfDrawn(huKind)) {
      return 0;
    }
  } else if (asSelf) {
    int pool2 = 0;
    const int pool1 = CountJokersInCounts(counts, j1, j2, options, pool2);
    if (pool1 + pool2 > 0 &&
        TryDecomposeJokersAsSelf(counts, id, j1, j2, options, forms, hu, huKind)) {
      return CLAIM_HU;
    }
  }
  return TryDecompose(counts, id, j1, j2, options, forms, hu, huKind);
}

namespace {

int CanHuForced(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind, int form) {
  if (!CanHuCounts(counts, id, j1, j2, options, forms, hu, huKind | form)) return 0;
  hu.flags |= form;
  return CLAIM_HU;
}

}  // namespace

int CanHuSevenPairs(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                    HuResult& hu, int huKind) {
  return CanHuForced(counts, id, j1, j2, options, forms, hu, huKind, HU_FORM_SEVEN_PAIRS);
}

int CanHuKnitted(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind) {
  return CanHuForced(counts, id, j1, j2, options, forms, hu, huKind, HU_FORM_KNITTED);
}

int CanHuSevenHonors(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                     HuResult& hu, int huKind) {
  return CanHuForced(counts, id, j1, j2, options, forms, hu, huKind, HU_FORM_SEVEN_HONORS);
}

int CanHuAllHonors(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                   HuResult& hu, int huKind, int meldFlags) {
  if (meldFlags != 0 && (meldFlags & 0x1) == 0) return 0;
  return CanHuForced(counts, id, j1, j2, options, forms, hu, huKind, HU_FORM_ALL_HONORS);
}

int CanHuAll258(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                HuResult& hu, int huKind, int meldFlags) {
  if (meldFlags != 0 && (meldFlags & 0x2) == 0) return 0;
  return CanHuForced(counts, id, j1, j2, options, forms, hu, huKind, HU_FORM_ALL_258);
}

int CanHuAnyWait(const TileCounts& counts, int id, int j1, int j2, int options, int forms,
                 HuResult& hu, int huKind, int meldFlags) {
  using Analyser = int (*)(const TileCounts&, int, int, int, int, int, HuResult&, int);
  static constexpr Analyser kAnalysers[] = {
      &CheckWaitSingleJoker, &CheckWaitSingle, &CheckWaitPair,   &CheckWaitMiddle,
      &CheckWaitEdge,        &CheckWaitTwoSided, &CanHuSevenPairs, &CanHuKnitted,
      &CanHuSevenHonors};
  for (Analyser a : kAnalysers) {
    hu.Clear();
    if (a(counts, id, j1, j2, options, forms, hu, huKind)) return CLAIM_HU;
  }
  hu.Clear();
  if (CanHuAllHonors(counts, id, j1, j2, options, forms, hu, huKind, meldFlags)) return CLAIM_HU;
  hu.Clear();
  return CanHuAll258(counts, id, j1, j2, options, forms, hu, huKind, meldFlags);
}
