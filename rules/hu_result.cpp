/*
 * Builds, reads, merges and serialises the fixed 129-word record of a winning hand. The add
 * functions claim a unit through NextUnit and fill its slots, writing a joker as its negated
 * value; the counting and validity functions later rely on that sign. Byte conversion goes through
 * Word and SetWord, which share WordSlot as the one map from word number to field. The functions
 * at the end classify a record by its unit types, or a hand by its table of suits.
 */
#include "rules/hu_result.h"

#include <cstdlib>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bytes.h"
#include "rules/tile.h"

namespace {

// Word numbers of the record's parts.
constexpr int kMoreFlags = 2;
// Each start follows from the part before it: 4 + 32 = 36, 36 + 32 = 68, and 69 + 8 * 7 = 125. A
// change to the record's layout must be carried through here.
constexpr int kCounters = 4;
constexpr int kCounters2 = 36;
constexpr int kUnitCount = 68;
constexpr int kUnits = 69;
constexpr int kReserved = 125;
constexpr int kUnitWords = 7;

// Checks the parts in ascending order, so each test needs just its upper bound. Word 77 is 8 past
// kUnits: 8 / 7 picks units[1] and remainder 1 picks values[0].
int32_t* WordSlot(HuResult& hu, int index) {
  if (index < 0 || index >= HU_RESULT_WORDS) return nullptr;
  if (index == 0) return &hu.flags;
  if (index == 1) return &hu.waits;
  if (index < kCounters) return &hu.moreFlags[index - kMoreFlags];
  if (index < kCounters2) return &hu.counters[index - kCounters];
  if (index < kUnitCount) return &hu.counters2[index - kCounters2];
  if (index == kUnitCount) return &hu.unitCount;
  if (index < kReserved) {
    HuUnit& u = hu.units[(index - kUnits) / kUnitWords];
    switch ((index - kUnits) % kUnitWords) {
      case 0: return &u.type;
      case 5: return &u.melded;
      case 6: return &u.reserved;
      default: return &u.values[(index - kUnits) % kUnitWords - 1];
    }
  }
  return &hu.reserved[index - kReserved];
}

// The next free unit, or null when the record is full.
HuUnit* NextUnit(HuResult& hu) {
  // A record read from bytes can hold a negative count, which would index before the array.
  if (hu.unitCount < 0) hu.unitCount = 0;
  if (hu.unitCount >= HU_MAX_UNITS) return nullptr;
  HuUnit* unit = &hu.units[hu.unitCount++];
  *unit = HuUnit{};
  return unit;
}

// Suited values must come in ascending order. The last digit of the first may be at most 7, so 17
// 18 19 passes and 8 9 10 does not. Honour triples may come in any order.
bool IsSequenceValues(int a, int b, int c, int options) {
  if (a >= 1 && a <= 27 && a % 10 >= 1 && a % 10 <= 7) return b == a + 1 && c == a + 2;
  if ((options & KIT_OPT_HONOR_SEQUENCES) == 0) return false;
  // Honour sequences: three different winds, or the three dragons.
  const bool winds = IsWindValue(a) && IsWindValue(b) && IsWindValue(c);
  const bool dragons = IsDragonValue(a) && IsDragonValue(b) && IsDragonValue(c);
  return (winds || dragons) && a != b && b != c && a != c;
}

}  // namespace

// Plain stores: the library's fill has a start-up cost that outweighs 516
// bytes, and the searches clear records often.
void HuResult::Clear() {
#if defined(__SSE2__)
  // The loop covers 512 bytes and the last word, reserved[3], is stored separately. The assertion
  // stops the build if a new field would escape the clearing. Unaligned stores are used because
  // the record guarantees just the alignment of its 32-bit fields.
  static_assert(sizeof(HuResult) == 32 * 16 + 4 && std::is_trivially_copyable_v<HuResult>);
  __m128i* p = reinterpret_cast<__m128i*>(this);
  for (int i = 0; i < 32; ++i) _mm_storeu_si128(p + i, _mm_setzero_si128());
  reserved[3] = 0;
#else
  *this = HuResult{};
#endif
}

int32_t HuResult::Word(int index) const {
  // The const_cast lets Word share WordSlot with SetWord; the slot is only read here.
  int32_t* slot = WordSlot(const_cast<HuResult&>(*this), index);
  return slot ? *slot : 0;
}

void HuResult::SetWord(int index, int32_t value) {
  if (int32_t* slot = WordSlot(*this, index)) *slot = value;
}

// The caller must supply room for HU_RESULT_BYTES at out.
void WriteHuResult(const HuResult& hu, uint8_t* out) {
  for (int i = 0; i < HU_RESULT_WORDS; ++i) {
    const uint32_t w = static_cast<uint32_t>(hu.Word(i));
    platform::PutLe32(out + 4 * i, w);
  }
}

// Values are taken as they come, including the unit count, so readers bound it with
// StoredUnitCount.
HuResult ReadHuResult(const uint8_t* in) {
  HuResult hu;
  for (int i = 0; i < HU_RESULT_WORDS; ++i) {
    hu.SetWord(i, platform::GetLeI32(in + 4 * i));
  }
  return hu;
}

int AddHuUnit(HuResult& hu, int type, int value, int fromPool1, int fromPool2, int jokerValue1,
              int jokerValue2, int jokerPosition, int gapPattern) {
  HuUnit* unit = NextUnit(hu);
  // A full record is left unchanged and its count returned, so the result does not tell a refused
  // ninth unit from a stored eighth.
  if (unit == nullptr) return hu.unitCount;
  unit->type = type;
  // Joker slots in the order they were taken: the first pool's, then the second's.
  int jokers[4];
  int k = 0;
  for (int i = 0; i < fromPool1 && k < 4; ++i) jokers[k++] = -jokerValue1;
  for (int i = 0; i < fromPool2 && k < 4; ++i) jokers[k++] = -jokerValue2;
  int* v = unit->values;
  switch (type) {
    case HU_UNIT_KONG:
    case HU_UNIT_PUNG:
    case HU_UNIT_PAIR: {
      const int size = type == HU_UNIT_KONG ? 4 : type == HU_UNIT_PUNG ? 3 : 2;
      // Held tiles come first and jokers fill the tail: a pung of 15 with one joker of value 35
      // becomes 15, 15, -35. Jokers beyond the unit's size are ignored.
      const int held = k > size ? 0 : size - k;
      for (int i = 0; i < size; ++i) v[i] = i < held ? value : jokers[i - held];
      break;
    }
    case HU_UNIT_SEQUENCE:
      if (k == 0) {
        v[0] = value;
        // For value 4, pattern 0 gives 4 5 6, pattern 1 gives 4 6 7 and pattern 2 gives 4 5 7.
        v[1] = gapPattern == 1 ? value + 2 : value + 1;
        v[2] = gapPattern == 0 ? value + 2 : value + 3;
      } else {
        // The base value is the lowest held tile, not always the first slot: value 4 at position 0
        // gives joker, 4, 5. One joker is placed even if more were passed, and gapPattern has no
        // effect.
        switch (jokerPosition) {
          case 0: v[0] = jokers[0]; v[1] = value; v[2] = value + 1; break;
          case 1: v[0] = value; v[1] = jokers[0]; v[2] = value + 2; break;
          case 3: v[0] = value; v[1] = jokers[0]; v[2] = value + 3; break;  // honour gap
          default: v[0] = value; v[1] = value + 1; v[2] = jokers[0]; break;
        }
      }
      break;
    default:
      break;  // the special-form units carry no values
  }
  return hu.unitCount;
}

int AddUnitValues(HuResult& hu, int type, int value1, int value2, int value3, int value4) {
  HuUnit* unit = NextUnit(hu);
  if (unit == nullptr) return 0;
  unit->type = type;
  unit->values[0] = value1;
  unit->values[1] = value2;
  unit->values[2] = value3;
  unit->values[3] = value4;
  return 1;
}

int AddJokerUnit(HuResult& hu, int type, int fromPool1, int fromPool2, int jokerValue1,
                 int jokerValue2) {
  HuUnit* unit = NextUnit(hu);
  if (unit == nullptr) return hu.unitCount;
  unit->type = type;
  // Any type other than a pung gets two slots. With too few jokers, the remaining slots stay 0.
  const int size = type == HU_UNIT_PUNG ? 3 : 2;
  int k = 0;
  for (int i = 0; i < fromPool1 && k < size; ++i) unit->values[k++] = -jokerValue1;
  for (int i = 0; i < fromPool2 && k < size; ++i) unit->values[k++] = -jokerValue2;
  return hu.unitCount;
}

// The units, their count and the reserved words of dst stay as they are, so dst keeps its own
// decomposition.
void MergeHuResult(HuResult& dst, const HuResult& src) {
  dst.flags |= src.flags;
  dst.waits |= src.waits;
  for (int i = 0; i < 2; ++i) dst.moreFlags[i] |= src.moreFlags[i];
  for (int i = 0; i < 32; ++i) {
    dst.counters[i] += src.counters[i];
    dst.counters2[i] += src.counters2[i];
  }
}

int CountKongUnits(const HuResult& hu) {
  int count = 0;
  for (int i = 0; i < StoredUnitCount(hu); ++i) count += hu.units[i].type == HU_UNIT_KONG ? 1 : 0;
  return count;
}

int CountJokerSlots(const HuResult& hu) {
  int count = 0;
  for (int i = 0; i < StoredUnitCount(hu); ++i) {
    for (int v : hu.units[i].values) count += v < 0 ? 1 : 0;
  }
  return count;
}

// Taking absolute values makes a joker stand for its own tile: 15, 15, -15 is a valid pung, while
// 15, 15, -35 is not. Special-form units give 0.
int IsUnitValid(const HuUnit& unit, int /*j1*/, int /*j2*/, int options) {
  const int a = std::abs(unit.values[0]);
  const int b = std::abs(unit.values[1]);
  const int c = std::abs(unit.values[2]);
  const int d = std::abs(unit.values[3]);
  switch (unit.type) {
    case HU_UNIT_SEQUENCE: return IsSequenceValues(a, b, c, options) ? 1 : 0;
    case HU_UNIT_PUNG: return a > 0 && a == b && b == c ? 1 : 0;
    case HU_UNIT_PAIR: return a > 0 && a == b ? 1 : 0;
    case HU_UNIT_KONG: return a > 0 && a == b && b == c && c == d ? 1 : 0;
    default: return 0;
  }
}

// Returns how many units contain a joker, provided each of them is valid with its jokers read as
// their own tiles. The result 0 covers an empty record, a hand without joker slots and a failed
// unit alike.
int AreJokerUnitsValid(const HuResult& hu, int j1, int j2, int options) {
  const int units = StoredUnitCount(hu);
  if (units == 0) return 0;
  int withJoker = 0;
  for (int i = 0; i < units; ++i) {
    const HuUnit& u = hu.units[i];
    if (u.values[0] >= 0 && u.values[1] >= 0 && u.values[2] >= 0 && u.values[3] >= 0) continue;
    if (!IsUnitValid(u, j1, j2, options)) return 0;
    ++withJoker;
  }
  return withJoker;
}

int IsHonorPungUnit(const HuUnit& unit, int j1, int j2, int options) {
  if (unit.type != HU_UNIT_PUNG && unit.type != HU_UNIT_KONG) return 0;
  // A negative j1 means there is no first joker; 0 then keeps the comparison below from matching.
  const int jv1 = j1 >= 0 ? GetTileValue(j1, options) : 0;
  for (int v : unit.values) {
    // Skips joker and empty slots, so a set made of jokers alone gives 0.
    if (v <= 0) continue;
    if (GetRulesKitCallbacks().isHonor(v, j1, j2, options)) return 1;
    if ((options & KIT_OPT_SUBSTITUTE) && jv1 > 0 && v == jv1) return 1;
  }
  return 0;
}

bool IsSpecialFormResult(const HuResult& hu) {
  // Without this check an empty record would be judged by whatever type units[0] holds.
  if (hu.unitCount <= 0) return false;
  const int t = hu.units[0].type;
  return t == HU_UNIT_KNITTED || t == HU_UNIT_SEVEN_HONORS || t == HU_UNIT_ALL_HONORS || t == HU_UNIT_ALL_258;
}

// Special-form units and sequences fail at once. A record without units passes, as nothing in it
// breaks the rule.
bool IsAllPungsResult(const HuResult& hu) {
  const int n = StoredUnitCount(hu);
  int pairs = 0;
  for (int i = 0; i < n; ++i) {
    const int t = hu.units[i].type;
    if (t == HU_UNIT_PAIR)
      ++pairs;
    else if (t != HU_UNIT_PUNG && t != HU_UNIT_KONG)
      return false;
  }
  return pairs <= 1;
}

// Counts the entries in use, not the units: {3, 0, 0, 2, 0} gives 2.
int SuitEntriesUsed(const SuitTable& t) {
  int used = 0;
  for (int n : t) used += n != 0;
  return used;
}

namespace {
bool AnySuited(const SuitTable& t) { return t[0] || t[1] || t[2]; }
}  // namespace

// Flowers count as an entry, so a nonzero flower entry beside a single suit makes this false.
bool IsOneSuitTable(const SuitTable& t) { return SuitEntriesUsed(t) == 1 && AnySuited(t); }
// With two entries in use and honours one of them, AnySuited ensures the other is a suit and not
// flowers.
bool IsMixedSuitTable(const SuitTable& t) { return SuitEntriesUsed(t) == 2 && t[3] && AnySuited(t); }
bool IsAllHonoursTable(const SuitTable& t) { return SuitEntriesUsed(t) == 1 && t[3]; }
