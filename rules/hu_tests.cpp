#include "rules/hu_tests.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  return form(c, pool1, pool2, jv1, jv2, winValue, options | KIT_OPT_SUBSTITUTE, forms, hu);
}

// ---- the hand without jokers in play ----------------------------------------------
// Most hands the table tests hold no joker; they are decided on a byte per
// value and bit masks, and most losing hands are refused by their counts
// before any search. Every answer, and the record of every win, is the one
// the general search gives.

constexpr uint64_t Bits(int first, int last) {
  uint64_t m = 0;
  for (int v = first; v <= last; ++v) m |= uint64_t{1} << v;
  return m;
}
constexpr uint64_t kSuited = Bits(1, 9) | Bits(11, 19) | Bits(21, 29);
constexpr uint64_t kHonours = Bits(31, 37);

using FlowerTest = int (*)(int, int, int, int);
bool DefaultFlowerTest() {
  return GetRulesKitCallbacks().isFlower == static_cast<FlowerTest>(&IsFlowerValue);
}

// Counts of values 0..47 in a byte each (38 and above stay empty, so a
// sequence test may look two ranks on), with the total and the masks of the
// values held at all, once, twice, four times and an odd number of times.
struct Compact : HandShape {
  alignas(16) uint8_t n[48];
};

// The highest count each slot may hold in the compact form: 4 for a suit or
// honour value, 0 for the rest.
constexpr std::array<int32_t, TileCounts::kSlots> CompactLimits() {
  std::array<int32_t, TileCounts::kSlots> limits{};
  for (int v = 0; v < TileCounts::kSlots; ++v) limits[v] = ((kSuited | kHonours) >> v & 1) ? 4 : 0;
  return limits;
}
alignas(16) constexpr std::array<int32_t, TileCounts::kSlots> kCompactLimits = CompactLimits();

#if defined(__SSE2__)
// Fills k from counts with SSE2: the limits checked on all 64 slots at
// once, the counts packed to bytes, the masks taken by compares.
bool FillCompact(const TileCounts& counts, Compact& k) {
  const __m128i* in = reinterpret_cast<const __m128i*>(counts.slots.data());
  const __m128i* lim = reinterpret_cast<const __m128i*>(kCompactLimits.data());
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  // Slots 48..63 must be empty.
  const __m128i rest = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(in + 12), _mm_loadu_si128(in + 13)),
                                    _mm_or_si128(_mm_loadu_si128(in + 14), _mm_loadu_si128(in + 15)));
  __m128i over = _mm_cmpeq_epi32(rest, _mm_setzero_si128());
  over = _mm_xor_si128(over, _mm_set1_epi32(-1));
  uint64_t b0 = 0, b1 = 0, b2 = 0;
  int total = 0;
  for (int b = 0; b < 3; ++b) {
    __m128i x[4];
    for (int i = 0; i < 4; ++i) {
      x[i] = _mm_loadu_si128(in + 4 * b + i);
      // Unsigned count > limit: a negative count is over too.
      const __m128i lx = _mm_xor_si128(_mm_load_si128(lim + 4 * b + i), flip);
      over = _mm_or_si128(over, _mm_cmpgt_epi32(_mm_xor_si128(x[i], flip), lx));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(x[0], x[1]), _mm_packs_epi32(x[2], x[3]));
    _mm_store_si128(reinterpret_cast<__m128i*>(k.n + 16 * b), bytes);
    // Bit planes of the counts (0..4 once checked): bit k of every byte.
    auto plane = [&](int shift) {
      const __m128i m = _mm_slli_epi16(bytes, 7 - shift);
      return static_cast<uint64_t>(_mm_movemask_epi8(m) & 0xffff) << (16 * b);
    };
    b0 |= plane(0);
    b1 |= plane(1);
    b2 |= plane(2);
    const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
    total += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
  if (_mm_movemask_epi8(over) != 0) return false;
  k.total = total;
  k.held = b0 | b1 | b2;
  k.ones = b0 & ~b1 & ~b2;
  k.twos = b1 & ~b0 & ~b2;
  k.fours = b2;
  k.odd = b0;
  return true;
}
#else
bool FillCompact(const TileCounts& counts, Compact& k) {
  uint32_t over = 0;
  for (int v = 0; v < TileCounts::kSlots; ++v)
    over |= static_cast<uint32_t>(counts.slots[v]) > static_cast<uint32_t>(kCompactLimits[v]);
  if (over != 0) return false;
  uint64_t held = 0, ones = 0, twos = 0, fours = 0, odd = 0;
  int total = 0;
  for (int v = 0; v < 48; ++v) {
    const int c = counts.slots[v];
    k.n[v] = static_cast<uint8_t>(c);
    total += c;
    held |= uint64_t{c != 0} << v;
    ones |= uint64_t{c == 1} << v;
    twos |= uint64_t{c == 2} << v;
    fours |= uint64_t{c == 4} << v;
    odd |= uint64_t(c & 1) << v;
  }
  k.total = total;
  k.held = held;
  k.ones = ones;
  k.twos = twos;
  k.fours = fours;
  k.odd = odd;
  return true;
}
#endif

// counts plus one tile of add (0: none). False when the counts hold what
// only the general search handles: a value off the suits and honours (a
// flower among them), a count below 0 or above 4, or a callback-defined
// flower test.
bool MakeCompact(const TileCounts& counts, int add, Compact& k) {
  if (!DefaultFlowerTest()) return false;
  if (add != 0 && !((kSuited | kHonours) >> add & 1)) return false;
  if (!FillCompact(counts, k)) return false;
  if (add == 0) return true;
  const int c = k.n[add];
  if (c >= 4) return false;
  const uint64_t bit = uint64_t{1} << add;
  k.n[add] = static_cast<uint8_t>(c + 1);
  ++k.total;
  k.held |= bit;
  k.odd ^= bit;
  k.ones = c == 0 ? k.ones | bit : k.ones & ~bit;
  k.twos = c == 1 ? k.twos | bit : k.twos & ~bit;
  if (c == 3) k.fours |= bit;
  return true;
}

// Bits set in each 9-bit pattern: the ranks of one suit in a mask.
constexpr std::array<uint8_t, 512> RankBitCounts() {
  std::array<uint8_t, 512> t{};
  for (int m = 1; m < 512; ++m) t[m] = static_cast<uint8_t>(t[m >> 1] + (m & 1));
  return t;
}
constexpr std::array<uint8_t, 512> kRankBits = RankBitCounts();
int SuitBits(uint64_t mask, int suit) { return kRankBits[(mask >> (suit * 10 + 1)) & 511]; }

// Necessary conditions of a standard hand with no jokers: every single tile
// has sequence partners, an honour (without honour sequences) is held 0, 2,
// 3 or 4 times, and at most one suit or honour needs the pair. A suit holding
// four of a tile may use them as a kong, so its count decides nothing.
bool MayBeStandard(const HandShape& k, int options) {
  const uint64_t h = k.held;
  const uint64_t partners = ((h << 2) & (h << 1)) | ((h << 1) & (h >> 1)) | ((h >> 1) & (h >> 2));
  if (k.ones & kSuited & ~partners) return false;
  int pairs = 0;
  if ((options & KIT_OPT_HONOR_SEQUENCES) == 0) {
    if (k.ones & kHonours) return false;
    pairs += kRankBits[(k.twos >> 31) & 127];
  }
  for (int suit = 0; suit < 3; ++suit) {
    if (SuitBits(k.fours, suit) != 0) continue;
    // A suit's total modulo 3 from its singles and doubles (3 is 0 modulo 3).
    const int rest = (SuitBits(k.ones, suit) + 2 * SuitBits(k.twos, suit)) % 3;
    if (rest == 1) return false;
    pairs += rest == 2 ? 1 : 0;
  }
  return pairs <= 1;
}

}  // namespace

bool ShapeOfHand(const TileCounts& counts, int add, HandShape& shape) {
  Compact k;
  if (!TileCounts::InRange(add) && add != 0) return false;
  if (!MakeCompact(counts, add, k)) return false;
  shape = k;
  return true;
}

bool MayBeStandardShape(const HandShape& shape, int options) { return MayBeStandard(shape, options); }

namespace {

// The standard search of Standard() with no jokers, on the compact counts:
// the same tries in the same order, the same units appended as it returns.
struct CompactSearch {
  uint8_t* n;
  int options;
  HuResult& hu;

  // AddHuUnit of a unit without jokers, written directly.
  void Add(int type, int value, int gap) {
    if (hu.unitCount >= HU_MAX_UNITS) return;
    HuUnit& u = hu.units[hu.unitCount++];
    u = HuUnit{};
    u.type = type;
    const int size = type == HU_UNIT_KONG ? 4 : type == HU_UNIT_PAIR ? 2 : 3;
    if (type == HU_UNIT_SEQUENCE) {
      u.values[0] = value;
      u.values[1] = gap == 1 ? value + 2 : value + 1;
      u.values[2] = gap == 0 ? value + 2 : value + 3;
    } else {
      for (int i = 0; i < size; ++i) u.values[i] = value;
    }
  }

  // Takes k of v, or one each of a, b, c, and searches on; held is the mask
  // of the values still held, kept beside the counts so that finding the
  // next value never reads counts just written.
  bool Take(int v, int k, uint64_t held, bool pairTaken) {
    n[v] = static_cast<uint8_t>(n[v] - k);
    const bool won = Run(n[v] ? held : held & ~(uint64_t{1} << v), pairTaken);
    n[v] = static_cast<uint8_t>(n[v] + k);
    return won;
  }
  bool TakeThree(int a, int b, int c, uint64_t held, bool pairTaken) {
    --n[a], --n[b], --n[c];
    for (int v : {a, b, c})
      if (n[v] == 0) held &= ~(uint64_t{1} << v);
    const bool won = Run(held, pairTaken);
    ++n[a], ++n[b], ++n[c];
    return won;
  }

  bool Run(uint64_t held, bool pairTaken) {
    if (held == 0) {
      // A win: the units are appended on the way back.
      hu.unitCount = 0;
      return true;
    }
    const int w = std::countr_zero(held);
    const int c = n[w];
    if (c >= 4 && Take(w, 4, held, pairTaken)) return Add(HU_UNIT_KONG, w, 0), true;
    if (c >= 3 && Take(w, 3, held, pairTaken)) return Add(HU_UNIT_PUNG, w, 0), true;
    if (!pairTaken && c >= 2 && Take(w, 2, held, true)) return Add(HU_UNIT_PAIR, w, 0), true;
    if (w < 30) {
      if (w % 10 <= 7 && n[w + 1] && n[w + 2] && TakeThree(w, w + 1, w + 2, held, pairTaken))
        return Add(HU_UNIT_SEQUENCE, w, 0), true;
      return false;
    }
    if ((options & KIT_OPT_HONOR_SEQUENCES) == 0) return false;
    for (const HonorTriple& t : kHonorTriples) {
      if (t.a == w && n[t.b] && n[t.c] && TakeThree(t.a, t.b, t.c, held, pairTaken))
        return Add(HU_UNIT_SEQUENCE, w, t.gap), true;
    }
    return false;
  }
};

// IsSevenPairs on a hand that passes it: a pair or a kong unit of each value
// held, lowest first.
int SevenPairUnits(Compact& k, HuResult& hu) {
  hu.unitCount = 0;
  CompactSearch units{k.n, 0, hu};
  for (uint64_t held = k.held; held != 0; held &= held - 1) {
    const int v = std::countr_zero(held);
    units.Add(k.n[v] <= 2 ? HU_UNIT_PAIR : HU_UNIT_KONG, v, 0);
  }
  return CLAIM_HU;
}

// DecomposeHand for counts (plus one tile of add) with no jokers in play.
// The forms are tried in the general order, each only when its counts allow
// it. Unless a form is forced the record is never cleared: a win writes its
// units and unit count into the zeroed record the caller hands in, and a
// refused hand leaves it as it came.
int DecomposeCompact(Compact& k, const TileCounts& counts, int add, int jv1, int jv2,
                     int winValue, int options, int forms, HuResult& hu, int huKind) {
  using Form = int (*)(const TileCounts&, int, int, int, int, int, int, int, HuResult&);
  auto form = [&](Form test) {
    if (add == 0) return test(counts, 0, 0, jv1, jv2, winValue, options, forms, hu);
    TileCounts full = counts;
    full.Add(add, 1);
    return test(full, 0, 0, jv1, jv2, winValue, options, forms, hu);
  };
  // Seven pairs takes 12 or 14 tiles, none held an odd number of times;
  // knitted takes 14 different tiles. A forced form decides alone, the
  // first in the general order.
  const int forced = huKind & HU_FORM_MASK;
  const bool sevenPairs = (forms & HU_FORM_SEVEN_PAIRS) && (k.total == 12 || k.total == 14) && k.odd == 0;
  const bool knitted = (forms & HU_FORM_KNITTED) && k.total == 14 && (k.held & ~k.ones) == 0;
  if (forced) {
    // The form entry points keep the general search's fresh record.
    hu.Clear();
    if (forced & HU_FORM_SEVEN_PAIRS) return sevenPairs ? SevenPairUnits(k, hu) : 0;
    if (forced & HU_FORM_KNITTED) return knitted ? form(&IsKnittedWithSubstitute) : 0;
    if (forced & HU_FORM_SEVEN_HONORS) return form(&IsSevenHonorsWithSubstitute);
    if (forced & HU_FORM_ALL_HONORS) return form(&IsAllHonorsWithSubstitute);
    return form(&IsAll258Counts);
  }
  if (sevenPairs) return SevenPairUnits(k, hu);
  if (knitted && form(&IsKnittedWithSubstitute)) return CLAIM_HU;
  if ((forms & HU_FORM_SEVEN_HONORS) && form(&IsSevenHonorsWithSubstitute)) return CLAIM_HU;
  if ((forms & HU_FORM_ALL_HONORS) && form(&IsAllHonorsWithSubstitute)) return CLAIM_HU;
  if ((forms & HU_FORM_ALL_258) && form(&IsAll258Counts)) return CLAIM_HU;
  if (!MayBeStandard(k, options)) return 0;
  // The search changes the counts in place and restores them.
  CompactSearch search{k.n, options, hu};
  return search.Run(k.held, false) ? CLAIM_HU : 0;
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
  const int jv1 = JokerValueOf(j1, options);
  const int jv2 = JokerValueOf(j2, options);
  if (pool1 <= 0 && pool2 <= 0) {
    Compact k;
    if (MakeCompact(counts, 0, k))
      return DecomposeCompact(k, counts, 0, jv1, jv2, winValue, options, forms, hu, huKind);
  }
  if (CountFlowers(counts, j1, j2, options) > 0) return 0;
  hu.Clear();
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
    // ExtractJokers without jokers only adds the winning tile; the compact
    // form adds it without copying the counts.
    const RulesKitCallbacks& cb = GetRulesKitCallbacks();
    const int suit = cb.suitOfId(id, options), rank = cb.rankOfId(id, options);
    const int add = suit >= 0 && rank >= 1 ? suit * 10 + rank : 0;
    Compact k;
    if (TileCounts::InRange(add) && MakeCompact(counts, add, k))
      return DecomposeCompact(k, counts, add, JokerValueOf(j1, options), JokerValueOf(j2, options),
                              add, options, forms, hu, huKind);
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
