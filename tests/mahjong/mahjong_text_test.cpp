// Texts of the server's records: cut on whole GBK characters, fan names
// read within their area and never used as a format.
#include <gtest/gtest.h>

#include <vector>

#include "mahjong/mahjong_text.h"

namespace mahjong {
namespace {

TEST(MahjongText, FieldsAreCutBetweenWholeCharacters) {
  // 16 two-byte characters: a 31-byte cut keeps 15 of them (30 bytes).
  std::string name;
  for (int i = 0; i < 16; ++i) name += "雀";
  std::vector<uint8_t> field(name.begin(), name.end());
  const std::string cut = FieldText(field.data(), field.size(), kNicknameBytes);
  EXPECT_EQ(cut.size(), 30u);
  EXPECT_EQ(CutText("立直一发", kStatusTextBytes), "立直一");
  EXPECT_EQ(CutText("ab立直", kStatusTextBytes), "ab立直");
  EXPECT_EQ(CutText("abc立直", kStatusTextBytes), "abc立直");
  EXPECT_EQ(CutText("abcd立直", kStatusTextBytes), "abcd立");
  // No terminator: the field ends the text.
  const uint8_t raw[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FieldText(raw, 4, 10), "abcd");
}

TEST(MahjongText, FanNamesSplitOnBarsAndNeverFormatted) {
  const std::string text = std::string("底番|大四喜|%s%n%x|") + "十三幺九十三幺九十三幺九" + "|";
  std::vector<uint8_t> area(text.begin(), text.end());
  area.push_back(0);
  const std::vector<std::string> names = SplitFanNames(area.data(), area.size());
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "底番");
  EXPECT_EQ(names[1], "大四喜");
  EXPECT_EQ(names[2], "%s%n%x");       // a name as it stands
  EXPECT_EQ(names[3].size(), 14u);     // 7 characters of 15 bytes at most
  EXPECT_EQ(names[4], "");
}

TEST(MahjongText, FanNamesStayWithinTheirAreaAndCharacters) {
  // An area with no terminator at all: reading stops at 1024 bytes.
  std::vector<uint8_t> area(3000, 'x');
  const std::vector<std::string> names = SplitFanNames(area.data(), area.size());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), kFanNameBytes);
  // 0x7C ('|') as the second byte of a GBK character does not split it.
  const uint8_t tricky[] = {0x81, 0x7C, '|', 'a', 0};
  const std::vector<std::string> two = SplitFanNames(tricky, sizeof tricky);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], std::string("\x81\x7C"));
  EXPECT_EQ(two[1], "a");
  EXPECT_TRUE(SplitFanNames(nullptr, 10).empty());
}

}  // namespace
}  // namespace mahjong
