// The opening of a hand: dice from the table record or rolled offline by the
// one generator, the steps of the roll, the deal order, the info panel.
#include <gtest/gtest.h>

#include <array>

#include "mahjong/hand_start.h"
#include "mahjong/mahjong_data.h"
#include "platform/bytes.h"
#include "rules/random.h"

namespace {

struct Data : CMahjongData {
  std::array<uint8_t, kTableRecordBytes> record{};
  uint8_t* GetTableRecord() override { return record.data(); }
};

TEST(HandStart, DiceFromTheTableRecord) {
  Data d;
  platform::PutLeI32(d.record.data() + 92, 3);
  platform::PutLeI32(d.record.data() + 96, 5);
  DiceRoll two = RollDice(&d, false, false);
  EXPECT_EQ(two.images[0], "dice3_00");
  EXPECT_EQ(two.images[1], "dice5_01");
  EXPECT_FALSE(two.fourDice);
  EXPECT_EQ(two.dealStartMs, 1000);
  EXPECT_TRUE(two.line.empty());
  platform::PutLeI32(d.record.data() + 100, 6);
  platform::PutLeI32(d.record.data() + 104, 77);  // no face of that value
  const DiceRoll odd = RollDice(&d, false, false);
  EXPECT_TRUE(odd.fourDice);
  EXPECT_EQ(odd.images[3], "");
  EXPECT_EQ(odd.dealStartMs, 2000);
}

TEST(HandStart, OfflineDiceComeFromTheOneGenerator) {
  SeedRandom(7);
  const DiceRoll a = RollDice(nullptr, true, false);
  SeedRandom(7);
  const DiceRoll b = RollDice(nullptr, true, false);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.values[i], b.values[i]);
    EXPECT_GE(a.values[i], 1);
    EXPECT_LE(a.values[i], 6);
  }
  EXPECT_EQ(a.line, std::to_string(a.values[0]) + "," + std::to_string(a.values[1]) + "," +
                        std::to_string(a.values[2]) + "," + std::to_string(a.values[3]) + "\r\n");
  // Successive rolls differ in time: the generator is not reseeded per call.
  bool differs = false;
  for (int k = 0; k < 20 && !differs; ++k) {
    const DiceRoll c = RollDice(nullptr, true, false);
    differs = c.values[0] != a.values[0] || c.values[1] != a.values[1];
  }
  EXPECT_TRUE(differs);
  EXPECT_TRUE(RollDice(nullptr, true, true).line.empty());  // replays keep the record's dice
}

TEST(HandStart, DealOrderAndInfoPanel) {
  EXPECT_EQ(DealOrder(3, 4), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(DealOrder(1, 4), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_EQ(DealOrder(3, 3), (std::vector<int>{3, 2, 0}));
  EXPECT_TRUE(DealOrder(-1, 4).empty());
  const std::vector<InfoPart> small = InfoPanelParts(true, true), big = InfoPanelParts(false, false);
  EXPECT_EQ(small[1].x, 1);
  EXPECT_EQ(small[1].y, 3);
  EXPECT_EQ(big[1].x, 5);
  EXPECT_EQ(big[1].y, 28);
  EXPECT_EQ(InfoPanelParts(true, false)[1].y, 15);
  EXPECT_EQ(InfoPanelParts(false, true)[1].y, 5);
}

}  // namespace
