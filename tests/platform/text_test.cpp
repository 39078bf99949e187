/*
 * Checks conversion between GBK, UTF-8 and code points, and the cutting of GBK text at a byte
 * limit. Expected text is mostly written as byte escapes, which do not depend on the encoding of
 * plain literals. One character recurs: 底 is B5 D7 in GBK, E5 BA 95 in UTF-8 and U+5E95.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, LiteralsAreCompiledToGbk) {
  // "底番" in GBK.
  EXPECT_EQ(std::string("底番"), std::string("\xB5\xD7\xB7\xAC"));
  EXPECT_EQ(platform::Utf8(u8"底番"), "\xE5\xBA\x95\xE7\x95\xAA");
}

TEST(TextTest, ConvertsBothWays) {
  const std::string gbk = "A\xB5\xD7z";
  const std::string utf8 = platform::GbkToUtf8(gbk);
  EXPECT_EQ(utf8, "A\xE5\xBA\x95z");
  EXPECT_EQ(platform::Utf8ToGbk(utf8), gbk);
  EXPECT_EQ(platform::GbkToUcs4(gbk), (std::u32string{U'A', U'\u5E95', U'z'}));
  EXPECT_EQ(platform::GbkCharToCodePoint(0xB5, 0xD7), U'\u5E95');
}

TEST(TextTest, InvalidBytesBecomeQuestionMarks) {
  // B5 opens a two-byte character, but the text ends before its second byte.
  EXPECT_EQ(platform::GbkToUtf8("a\xB5"), "a?");
  EXPECT_EQ(platform::Utf8ToGbk("\xFF" "b"), "?b");
}

TEST(TextTest, OneQuestionMarkPerCharacterThatGbkLacks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"emoji", "\xF0\x9F\x98\x80", "?"},
      {"emoji_between", "a\xF0\x9F\x98\x80\xE5\xBA\x95z", "a?\xB5\xD7z"},
      {"two_emoji", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", "??"},
      {"hangul", "\xED\x95\x9C!", "?!"},
      {"cut_off_at_the_end", "a\xE5\xBA", "a?"},
      {"stray_continuations", "\x80\x80x", "??x"},
      {"lead_without_continuation", "\xE5z", "?z"},
      {"bytes_never_in_utf8", "\xC0\xAF\xFE", "???"},
  };
  // A sequence that breaks off, such as E5 BA, counts as one character and gives one mark. Stray
  // continuation bytes and bytes that UTF-8 has no use for give one mark each.
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << c.name;
}

TEST(TextTest, CutNeverSplitsACharacter) {
  const std::string s = "ab\xB5\xD7\xB7\xAC";
  struct Case { size_t limit; size_t want; } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {99, 6}};
  // A limit of 3 falls between B5 and D7, so the cut goes back to 2. A limit past the end, such as
  // 99, gives the whole length of 6.
  for (const auto& c : cases) EXPECT_EQ(platform::GbkCutLength(s, c.limit), c.want) << c.limit;
  EXPECT_TRUE(platform::IsGbkLead('\xB5'));
  EXPECT_FALSE(platform::IsGbkLead('\x80'));
  EXPECT_FALSE(platform::IsGbkLead('a'));
}

}  // namespace
