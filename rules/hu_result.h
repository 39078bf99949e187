// The hu record: flag words, counter blocks and up to 8 units describing one
// decomposition of a winning hand, with the functions that build and read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The hu kind a caller passes; a forced-form bit (HuForm) may be ORed in.
enum HuKind : int {
  HU_KIND_THROW = 1,       // won on another player's throw
  HU_KIND_SELF_DRAWN = 2,
  HU_KIND_ROB_KONG = 4,
};

// Special forms: the bits of the hu-rule word that enable them, of a hu kind
// that forces them, and of word 0 that marks them.
enum HuForm : int {
  HU_FORM_SEVEN_PAIRS = 0x10,
  HU_FORM_KNITTED = 0x20,
  HU_FORM_SEVEN_HONORS = 0x40,
  HU_FORM_ALL_HONORS = 0x80,
  HU_FORM_ALL_258 = 0x1000000,
};
inline constexpr int HU_FORM_MASK = HU_FORM_SEVEN_PAIRS | HU_FORM_KNITTED | HU_FORM_SEVEN_HONORS |
                                    HU_FORM_ALL_HONORS | HU_FORM_ALL_258;

// Word 1: how the winning tile completed the hand.
enum HuWaitFlags : int {
  HU_WAIT_SINGLE_JOKER = 0x1,  // single wait on a joker partner
  HU_WAIT_SINGLE = 0x10,       // pair
  HU_WAIT_PUNG = 0x20,
  HU_WAIT_MIDDLE = 0x40,
  HU_WAIT_EDGE = 0x80,
  HU_WAIT_TWO_SIDED = 0x100,
  HU_WAIT_THIRTEEN_ORPHANS = 0x1000,  // set by this game's own forms
  HU_WAIT_KNITTED_STRAIGHT = 0x2000,
};

enum HuUnitType : int {
  HU_UNIT_SEQUENCE = 1,
  HU_UNIT_PUNG = 2,
  HU_UNIT_PAIR = 4,
  HU_UNIT_KONG = 8,
  HU_UNIT_KNITTED = 32,
  HU_UNIT_SEVEN_HONORS = 64,
  HU_UNIT_ALL_HONORS = 128,
  HU_UNIT_ALL_258 = 256,
};

// One set of a decomposition. A slot filled by a joker holds the joker tile's
// own value negated; empty slots hold 0.
struct HuUnit {
  int32_t type = 0;
  int32_t values[4] = {};
  int32_t melded = 0;  // 1 for a chi exposed before the win (set by the fan calculation)
  int32_t reserved = 0;
};
static_assert(sizeof(HuUnit) == 28);

inline constexpr int HU_MAX_UNITS = 8;
inline constexpr int HU_RESULT_WORDS = 129;
inline constexpr size_t HU_RESULT_BYTES = 516;

struct HuResult {
  int32_t flags = 0;           // word 0: hu kind, form bits, the table's hook bits
  int32_t waits = 0;           // word 1: HuWaitFlags
  int32_t moreFlags[2] = {};   // words 2-3 (merged by OR)
  int32_t counters[32] = {};   // words 4-35 (merged by addition); fan-class totals in 4-16
  int32_t counters2[32] = {};  // words 36-67 (merged by addition)
  int32_t unitCount = 0;       // word 68
  HuUnit units[HU_MAX_UNITS];  // words 69-124
  int32_t reserved[4] = {};    // words 125-128

  // Word access by the record's word numbers; a number outside 0..128 reads 0
  // and writes nowhere.
  int32_t Word(int index) const;
  void SetWord(int index, int32_t value);
  // All 516 bytes to 0.
  void Clear();
};
static_assert(sizeof(HuResult) == HU_RESULT_BYTES);

// The units a record holds: its unit count bounded to 0..8 (a record read
// from bytes may say anything).
inline int StoredUnitCount(const HuResult& hu) {
  return hu.unitCount < 0 ? 0 : hu.unitCount > HU_MAX_UNITS ? HU_MAX_UNITS : hu.unitCount;
}

// Little-endian image of the 516-byte record, field by field.
void WriteHuResult(const HuResult& hu, uint8_t* out);
HuResult ReadHuResult(const uint8_t* in);

// Appends a unit of type with base value; fromPool1 / fromPool2 jokers (of
// jokerValue1 / jokerValue2) fill slots as the unit encoding places them. For a
// sequence jokerPosition (0, 1, 2) places one joker and gapPattern (0, 1, 2)
// shapes a sequence without one. Returns the unit count; a ninth unit is not
// recorded.
int AddHuUnit(HuResult& hu, int type, int value, int fromPool1, int fromPool2, int jokerValue1,
              int jokerValue2, int jokerPosition, int gapPattern);
// Appends a unit with the given values; 1, or 0 when the record is full.
int AddUnitValues(HuResult& hu, int type, int value1, int value2, int value3, int value4);
// Appends a pair (two slots) or pung (three) made of jokers only; returns the
// unit count.
int AddJokerUnit(HuResult& hu, int type, int fromPool1, int fromPool2, int jokerValue1,
                 int jokerValue2);
// ORs words 0-3 of src into dst and adds words 4-67.
void MergeHuResult(HuResult& dst, const HuResult& src);
int CountKongUnits(const HuResult& hu);
int CountJokerSlots(const HuResult& hu);
int IsUnitValid(const HuUnit& unit, int j1, int j2, int options);
int AreJokerUnitsValid(const HuResult& hu, int j1, int j2, int options);
int IsHonorPungUnit(const HuUnit& unit, int j1, int j2, int options);

// What the mahjong table's pung and suit hooks decide on a record; the table
// and this game's fan calculation (which reads a snapshot of the chair) both
// decide through these.
// A record headed by a special-form unit (knitted, seven honours, all
// honours, all 2-5-8).
bool IsSpecialFormResult(const HuResult& hu);
// Every unit a pung, kong or pair, with at most one pair.
bool IsAllPungsResult(const HuResult& hu);
// Units of a hand by suit entry: characters, bamboo, circles, honours, flowers.
using SuitTable = std::array<int, 5>;
int SuitEntriesUsed(const SuitTable& t);
// One suited entry alone / one suited entry and honours / honours alone.
bool IsOneSuitTable(const SuitTable& t);
bool IsMixedSuitTable(const SuitTable& t);
bool IsAllHonoursTable(const SuitTable& t);
