/*
 * Checks the fixed-size record that the win tests fill, first as numbered words, then as a byte
 * image, then through the functions that append, merge and query its units. In a unit, a natural
 * tile is stored as its value, a joker as its own value negated, and an unused slot as 0. The
 * appenders put each new unit at the index given by the unit count, so that count steers the later
 * writes and queries. Several tests therefore set it out of range to show that it is bounded on
 * both sides.
 */
#include "rules/hu_result.h"
#include "rules/tile.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<int> Values(const HuUnit& u) { return {u.values[0], u.values[1], u.values[2], u.values[3]}; }

TEST(HuResultTest, WordNumbersMapOntoTheFields) {
  HuResult hu;
  // Each word gets 1000 plus its number, so an expected value names the word. Unit 7 starts at 69
  // + 7 * 7 = 118, and its seventh word, reserved, is 124.
  for (int i = 0; i < HU_RESULT_WORDS; ++i) hu.SetWord(i, 1000 + i);
  EXPECT_EQ(hu.flags, 1000);
  EXPECT_EQ(hu.waits, 1001);
  EXPECT_EQ(hu.moreFlags[1], 1003);
  EXPECT_EQ(hu.counters[0], 1004);
  EXPECT_EQ(hu.counters[12], 1016);
  EXPECT_EQ(hu.counters2[0], 1036);
  EXPECT_EQ(hu.unitCount, 1068);
  EXPECT_EQ(hu.units[0].type, 1069);
  EXPECT_EQ(hu.units[0].values[3], 1073);
  EXPECT_EQ(hu.units[0].melded, 1074);
  EXPECT_EQ(hu.units[7].reserved, 1124);
  EXPECT_EQ(hu.reserved[3], 1128);
  // 129 is one past the last word and -1 one before the first. Reading 0 rather than 5 shows that
  // such numbers reach no field.
  hu.SetWord(129, 5);
  hu.SetWord(-1, 5);
  EXPECT_EQ(hu.Word(129), 0);
  EXPECT_EQ(hu.Word(-1), 0);
}

TEST(HuResultTest, LittleEndianImageRoundTrips) {
  HuResult hu;
  hu.flags = 0x01020304;
  // A negative word shows the sign extension: -2 is FE FF FF FF in bytes 4 to 7.
  hu.waits = -2;
  hu.unitCount = 1;
  hu.units[0] = HuUnit{HU_UNIT_PUNG, {5, 5, -25, 0}, 1, 0};
  std::array<uint8_t, HU_RESULT_BYTES> bytes{};
  WriteHuResult(hu, bytes.data());
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 0xFE);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[68 * 4], 1);
  EXPECT_EQ(bytes[69 * 4], HU_UNIT_PUNG);
  const HuResult back = ReadHuResult(bytes.data());
  std::array<uint8_t, HU_RESULT_BYTES> again{};
  // Writing the read record again compares the whole image, so a field dropped by the reader would
  // show here.
  WriteHuResult(back, again.data());
  EXPECT_EQ(bytes, again);
  EXPECT_EQ(back.units[0].values[2], -25);
  EXPECT_EQ(back.units[0].melded, 1);
}

TEST(HuResultTest, UnitEncoding) {
  struct Case {
    const char* name;
    // from1 and from2 say how many slots each joker kind fills. For a sequence, position picks the
    // joker's slot and gap the skipped rank: 31 with gap 1 gives 31, 33, 34.
    int type, value, from1, from2, position, gap;
    std::vector<int> values;
  };
  // Joker 1 is 5p (25), joker 2 east (31).
  const Case cases[] = {
      {"kong", HU_UNIT_KONG, 7, 0, 0, 0, 0, {7, 7, 7, 7}},
      {"kong with a joker", HU_UNIT_KONG, 7, 1, 0, 0, 0, {7, 7, 7, -25}},
      {"pung", HU_UNIT_PUNG, 7, 0, 0, 0, 0, {7, 7, 7, 0}},
      {"pung one joker", HU_UNIT_PUNG, 7, 0, 1, 0, 0, {7, 7, -31, 0}},
      {"pung two jokers", HU_UNIT_PUNG, 7, 1, 1, 0, 0, {7, -25, -31, 0}},
      {"pair", HU_UNIT_PAIR, 33, 0, 0, 0, 0, {33, 33, 0, 0}},
      {"pair one joker", HU_UNIT_PAIR, 33, 1, 0, 0, 0, {33, -25, 0, 0}},
      {"pair two jokers", HU_UNIT_PAIR, 33, 2, 0, 0, 0, {-25, -25, 0, 0}},
      {"sequence", HU_UNIT_SEQUENCE, 12, 0, 0, 0, 0, {12, 13, 14, 0}},
      {"sequence gap 1", HU_UNIT_SEQUENCE, 31, 0, 0, 0, 1, {31, 33, 34, 0}},
      {"sequence gap 2", HU_UNIT_SEQUENCE, 31, 0, 0, 0, 2, {31, 32, 34, 0}},
      {"joker first", HU_UNIT_SEQUENCE, 12, 1, 0, 0, 0, {-25, 12, 13, 0}},
      {"joker middle", HU_UNIT_SEQUENCE, 12, 1, 0, 1, 0, {12, -25, 14, 0}},
      {"joker last", HU_UNIT_SEQUENCE, 12, 0, 1, 2, 0, {12, 13, -31, 0}},
      {"honour joker gap", HU_UNIT_SEQUENCE, 31, 1, 0, 3, 0, {31, -25, 34, 0}},
      {"special form", HU_UNIT_KNITTED, 7, 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuResult hu;
    EXPECT_EQ(AddHuUnit(hu, c.type, c.value, c.from1, c.from2, 25, 31, c.position, c.gap), 1);
    EXPECT_EQ(hu.units[0].type, c.type);
    EXPECT_EQ(Values(hu.units[0]), c.values);
    EXPECT_EQ(hu.units[0].melded, 0);
  }
  HuResult hu;
  // AddJokerUnit returns the new unit count, as AddHuUnit does, so the second call gives 2. Two of
  // joker 1 and one of joker 2 become -25, -25, -31.
  EXPECT_EQ(AddJokerUnit(hu, HU_UNIT_PUNG, 2, 1, 25, 31), 1);
  EXPECT_EQ(Values(hu.units[0]), (std::vector<int>{-25, -25, -31, 0}));
  EXPECT_EQ(AddJokerUnit(hu, HU_UNIT_PAIR, 0, 2, 25, 31), 2);
  EXPECT_EQ(Values(hu.units[1]), (std::vector<int>{-31, -31, 0, 0}));
}

TEST(HuResultTest, AppendIsBoundedAtEightUnits) {
  HuResult hu;
  // AddUnitValues returns 1 for stored and 0 for full, not a count. On a full record the other two
  // appenders return the unchanged count, 8.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AddUnitValues(hu, HU_UNIT_PAIR, i + 1, i + 1, 0, 0), 1);
  const HuResult full = hu;
  EXPECT_EQ(AddUnitValues(hu, HU_UNIT_PAIR, 9, 9, 0, 0), 0);
  EXPECT_EQ(AddHuUnit(hu, HU_UNIT_PUNG, 9, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_EQ(AddJokerUnit(hu, HU_UNIT_PAIR, 2, 0, 25, 0), 8);
  std::array<uint8_t, HU_RESULT_BYTES> a{}, b{};
  WriteHuResult(full, a.data());
  WriteHuResult(hu, b.data());
  EXPECT_EQ(a, b) << "nothing written past the eighth unit";
  // A corrupt count read from a record neither overruns nor counts past 8.
  hu.unitCount = 1000;
  EXPECT_EQ(CountJokerSlots(hu), 0);
  EXPECT_EQ(AddUnitValues(hu, HU_UNIT_PAIR, 1, 1, 0, 0), 0);
  hu.unitCount = -4;
  EXPECT_EQ(CountKongUnits(hu), 0);
  // A negative count acts as an empty record: the unit goes to index 0 and the count becomes 1,
  // not -3.
  EXPECT_EQ(AddUnitValues(hu, HU_UNIT_PAIR, 1, 1, 0, 0), 1);
  EXPECT_EQ(hu.unitCount, 1);
}

TEST(HuResultTest, MergeOrsFlagsAndAddsCountersOnly) {
  HuResult dst, src;
  dst.flags = 1;
  src.flags = 0x10;
  src.moreFlags[1] = 4;
  dst.counters[0] = 8;
  src.counters[0] = 2;
  src.counters2[31] = 7;
  src.unitCount = 3;
  // Flags combine as 1 | 0x10 = 0x11 and counters as 8 + 2 = 10. The source's three units must not
  // raise the target's count.
  MergeHuResult(dst, src);
  EXPECT_EQ(dst.flags, 0x11);
  EXPECT_EQ(dst.moreFlags[1], 4);
  EXPECT_EQ(dst.counters[0], 10);
  EXPECT_EQ(dst.counters2[31], 7);
  EXPECT_EQ(dst.unitCount, 0);
}

TEST(HuResultTest, UnitQueries) {
  const int j1 = 76;  // 5p, value 25
  HuResult hu;
  AddHuUnit(hu, HU_UNIT_KONG, 3, 0, 0, 25, 0, 0, 0);
  AddHuUnit(hu, HU_UNIT_SEQUENCE, 23, 1, 0, 25, 0, 0, 0);  // (-25, 23, 24): 5p as itself is no run
  AddHuUnit(hu, HU_UNIT_SEQUENCE, 23, 1, 0, 25, 0, 2, 0);  // (23, 24, -25): 3-4-5p
  AddHuUnit(hu, HU_UNIT_PUNG, 31, 0, 0, 25, 0, 0, 0);
  EXPECT_EQ(CountKongUnits(hu), 1);
  EXPECT_EQ(CountJokerSlots(hu), 2);
  EXPECT_EQ(IsUnitValid(hu.units[0], j1, -1, 1), 1);
  EXPECT_EQ(IsUnitValid(hu.units[1], j1, -1, 1), 0);
  EXPECT_EQ(IsUnitValid(hu.units[2], j1, -1, 1), 1);
  // One bad joker unit makes the whole answer 0. A record without units gives 0 too, so 0 alone
  // does not tell the two apart.
  EXPECT_EQ(AreJokerUnitsValid(hu, j1, -1, 1), 0);
  hu.units[1] = hu.units[2];
  EXPECT_EQ(AreJokerUnitsValid(hu, j1, -1, 1), 2);
  EXPECT_EQ(AreJokerUnitsValid(HuResult{}, j1, -1, 1), 0);

  EXPECT_EQ(IsHonorPungUnit(hu.units[3], j1, -1, 1), 1);
  EXPECT_EQ(IsHonorPungUnit(hu.units[0], j1, -1, 1), 0);
  // Under the substitute option the white dragon plays as the first joker's tile, so a pung of 25
  // then counts as an honour pung.
  HuUnit jokerPung{HU_UNIT_PUNG, {25, 25, 25, 0}, 0, 0};
  EXPECT_EQ(IsHonorPungUnit(jokerPung, j1, -1, 1), 0);
  EXPECT_EQ(IsHonorPungUnit(jokerPung, j1, -1, 1 | KIT_OPT_SUBSTITUTE), 1);
  HuUnit windRun{HU_UNIT_SEQUENCE, {31, 32, 34, 0}, 0, 0};
  EXPECT_EQ(IsUnitValid(windRun, -1, -1, 0), 0);
  EXPECT_EQ(IsUnitValid(windRun, -1, -1, KIT_OPT_HONOR_SEQUENCES), 1);
  // Value 10 lies between the suits, 9m being 9 and 1s being 11, so consecutive numbers alone do
  // not make a run.
  HuUnit eightNine{HU_UNIT_SEQUENCE, {8, 9, 10, 0}, 0, 0};
  EXPECT_EQ(IsUnitValid(eightNine, -1, -1, 0), 0);
}

}  // namespace
