/*
 * Runs the platform's INI functions against a real file: lookups that fall back to a default,
 * writes and deletes that edit the file in place, and writes that are refused. The fixture gives a
 * test its own directory and a path inside it. Write and Read bypass the functions under test and
 * move raw bytes, so a test can set up exact line ends and compare the whole file afterwards. The
 * file does not exist until Write or a writing call creates it, and the missing-file checks depend
 * on that.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class IniTest : public ::testing::Test {
 protected:
  // The directory name joins the run's random seed and the test's name, so tests of one run do not
  // share a file. A run that stopped before TearDown can leave the same directory behind, hence
  // the removal before it is created.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorp_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "game.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next call opens it. Binary mode keeps "\r\n" and "\n" as given, and opening replaces the
  // former contents.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(IniTest, MissingFileSectionOrKeyGivesDefault) {
  EXPECT_EQ(platform::IniReadString(path_, "GAMESET", "Sound", "on"), "on");
  EXPECT_EQ(platform::IniReadInt(path_, "GAMESET", "Sound", 7), 7);
  Write("[GAMESET]\r\nMusic=1\r\n");
  EXPECT_EQ(platform::IniReadInt(path_, "GAMESET", "Sound", 7), 7);
  // Music does exist, but under GAMESET: a key found in another section must not answer.
  EXPECT_EQ(platform::IniReadInt(path_, "OTHER", "Music", -3), -3);
}

TEST_F(IniTest, NamesIgnoreCaseAndValuesAreTrimmed) {
  Write("[GameSet]\r\n  Music =  12abc  \r\nName=\"quoted\"\r\n");
  EXPECT_EQ(platform::IniReadInt(path_, "GAMESET", "music", 0), 12);
  EXPECT_EQ(platform::IniReadString(path_, "gameset", "MUSIC", ""), "12abc");
  EXPECT_EQ(platform::IniReadString(path_, "GAMESET", "name", ""), "quoted");
}

TEST_F(IniTest, IntegersFromLeadingDigits) {
  Write("[S]\na=42x\nb=x42\nc=-17\nd=\n");
  EXPECT_EQ(platform::IniReadInt(path_, "S", "a", 5), 42);
  // Text with no leading digits counts as 0, not as the default 5; the default is for a missing or
  // empty value.
  EXPECT_EQ(platform::IniReadInt(path_, "S", "b", 5), 0);
  EXPECT_EQ(platform::IniReadInt(path_, "S", "c", 5), -17);
  EXPECT_EQ(platform::IniReadInt(path_, "S", "d", 5), 5);  // an empty value gives the default
}

TEST_F(IniTest, GbkValueRoundTripsAsBytes) {
  const std::string gbk = "\xC4\xFA\xBA\xC3";  // two GBK characters
  ASSERT_TRUE(platform::IniWriteString(path_, "PROXY", "User", gbk));
  EXPECT_EQ(platform::IniReadString(path_, "PROXY", "User", ""), gbk);
}

TEST_F(IniTest, WriteKeepsCommentsAndOtherSections) {
  Write("; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // "a" and "X" match [A] and x without regard to case, and the line keeps the spelling it had in
  // the file: x=5.
  ASSERT_TRUE(platform::IniWriteInt(path_, "a", "X", 5));
  // The new key goes straight after the last entry of [A], ahead of the blank line that separates
  // it from [B].
  ASSERT_TRUE(platform::IniWriteInt(path_, "A", "z", 9));
  ASSERT_TRUE(platform::IniWriteString(path_, "C", "w", "new"));
  EXPECT_EQ(Read(), "; settings\r\n[A]\r\nx=5\r\nz=9\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=new\r\n");
  auto entries = platform::IniReadSection(path_, "A");
  ASSERT_EQ(entries.size(), 2u);
  // Entries come back in file order, so the added z follows x.
  EXPECT_EQ(entries[1].first, "z");
}

TEST_F(IniTest, FirstWriteCreatesTheFile) {
  ASSERT_TRUE(platform::IniWriteInt(path_, "GAMESET", "Volume", 80));
  EXPECT_EQ(Read(), "[GAMESET]\r\nVolume=80\r\n");
  ASSERT_TRUE(platform::IniDeleteKey(path_, "GAMESET", "Volume"));
  EXPECT_EQ(platform::IniReadInt(path_, "GAMESET", "Volume", -1), -1);
}

TEST_F(IniTest, WritesThatWouldAddLinesAreRefused) {
  Write("[PROXY]\r\nUser=me\r\n");
  const std::string before = Read();
  // Each row would change the file's structure if written as it stands. A line break starts a new
  // line, ']' closes the header early, '=' splits the key, and a key that starts with '[' or ';'
  // reads as a header or a comment.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"PROXY", "User", "x\r\n[GAMESET]\r\nSound=0"},
      {"PROXY", "User", "x\nPassword=1"},
      {"PROXY\r\nEvil=1", "User", "x"},
      {"PRO]XY", "User", "x"},
      {"PROXY", "Us=er", "x"},
      {"PROXY", "", "x"},
      {"PROXY", "[X]", "x"},
      {"PROXY", ";User", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(platform::IniWriteString(path_, c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(Read(), before);
  // The first row's value carries a [GAMESET] section with Sound=0, so anything but "none" here
  // means part of it reached the file.
  EXPECT_EQ(platform::IniReadString(path_, "GAMESET", "Sound", "none"), "none");
}

// GBK names and the line ends of other editors, read as a private-profile
// reader reads them. 說 and 誇 differ only in a trail byte that would be 'f'
// and 'F' as letters; 誡's trail byte is ']'.
TEST_F(IniTest, ReadsGbkNamesAndEveryLineEnd) {
  // A row holds the file's bytes, the names asked for, the default and the wanted string. Some
  // literals are split before "b" because a hex escape takes in every hex digit that follows:
  // "\x5Db" would be one escape.
  struct Case {
    const char* name;
    std::string file;
    std::string section, key, def;
    std::string want;
  } cases[] = {
      {"gbk_key", "[S]\r\n\xD5\x66=1\r\n", "S", "\xD5\x66", "none", "1"},
      {"gbk_trail_is_no_letter", "[S]\r\n\xD5\x66=1\r\n", "S", "\xD5\x46", "none", "none"},
      {"gbk_section_trail_is_no_letter", "[\xD5\x66]\r\nk=1\r\n", "\xD5\x46", "k", "none", "none"},
      {"ascii_letters_fold", "[GameSet]\r\nSound=on\r\n", "gAMEsET", "SOUND", "", "on"},
      {"bracket_trail_in_section", "[\xD5\x5D]\r\nk=v\r\n", "\xD5\x5D", "k", "none", "v"},
      {"bracket_trail_then_more", "[a\xD5\x5D" "b]\r\nk=v\r\n", "a\xD5\x5D" "b", "k", "none", "v"},
      {"lone_cr", "[S]\rk=v\rj=w", "S", "j", "none", "w"},
      {"mixed_line_ends", "[S]\r\na=1\nb=2\rc=3", "S", "c", "none", "3"},
      {"cr_ends_a_section_header", "[A]\rk=a\r[B]\rk=b\r", "B", "k", "none", "b"},
      {"gbk_value_kept", "[S]\nk=\xD5\x5D\xD5\x66\n", "S", "k", "", "\xD5\x5D\xD5\x66"},
      {"names_asked_for_are_trimmed", "[s]\r\nk=v\r\n", " s\t", "\tk ", "none", "v"},
      {"default_loses_trailing_blanks", "[S]\r\n", "S", "k", "  dflt \t ", "  dflt"},
      {"missing_file_default_too", "", "S", "k", "x  ", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty file field stands for no file at all, so the previous row's file has to go first.
    std::filesystem::remove(path_);
    if (!c.file.empty()) Write(c.file);
    EXPECT_EQ(platform::IniReadString(path_, c.section, c.key, c.def), c.want);
  }
}

TEST_F(IniTest, IntegersDefaultsAndSaturation) {
  Write("[S]\na=\nb=   \nc=x1\nd=99999999999\ne=+12\nf=-\n");
  struct Case {
    const char* key;
    // With a default of 7, the empty a and the blank b give 7, while the digitless c and the lone
    // sign in f give 0. The value of d does not fit in 32 bits and reads as -1.
    int want;
  } cases[] = {{"a", 7}, {"b", 7}, {"c", 0}, {"d", -1}, {"e", 12}, {"f", 0}, {"missing", 7}};
  for (const Case& c : cases) EXPECT_EQ(platform::IniReadInt(path_, "S", c.key, 7), c.want) << c.key;
}

TEST_F(IniTest, WritesKeepGbkNamesApartAndTheFilesLineEnds) {
  ASSERT_TRUE(platform::IniWriteString(path_, "S", "\xD5\x66", "one"));
  // The two names differ only in the trail bytes 0x66 and 0x46. If those were folded like 'f' and
  // 'F', this write would replace "one" and the file would hold a single entry.
  ASSERT_TRUE(platform::IniWriteString(path_, "S", "\xD5\x46", "two"));
  EXPECT_EQ(platform::IniReadString(path_, "S", "\xD5\x66", ""), "one");
  EXPECT_EQ(platform::IniReadString(path_, "S", "\xD5\x46", ""), "two");
  // A ']' that is a trail byte is part of the name, not its end.
  ASSERT_TRUE(platform::IniWriteString(path_, "\xD5\x5D", "k", "v"));
  EXPECT_EQ(platform::IniReadString(path_, "\xD5\x5D", "k", ""), "v");
  EXPECT_EQ(Read(), "[S]\r\n\xD5\x66=one\r\n\xD5\x46=two\r\n[\xD5\x5D]\r\nk=v\r\n");

  // Names written with blanks around them are read back with or without.
  std::filesystem::remove(path_);
  ASSERT_TRUE(platform::IniWriteString(path_, " s ", " k ", "v"));
  EXPECT_EQ(platform::IniReadString(path_, " s ", " k ", ""), "v");
  EXPECT_EQ(platform::IniReadString(path_, "s", "k", ""), "v");
  EXPECT_EQ(Read(), "[s]\r\nk=v\r\n");
  ASSERT_TRUE(platform::IniDeleteKey(path_, " s", "k "));
  // Deleting the last key leaves its section header in place.
  EXPECT_EQ(Read(), "[s]\r\n");

  // The added line takes the file's first line end, not its neighbour's: in mixed_kept, k=v ends
  // in "\n" but j=w gets the "\r\n" seen after [S]. A last line without an end is given one before
  // anything is added after it.
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"lone_cr", "[S]\rk=v\r", "[S]\rk=v\rj=w\r"},
      {"lone_cr_no_final_end", "[S]\rk=v", "[S]\rk=v\rj=w\r"},
      {"lf_no_final_end", "[S]\nk=v", "[S]\nk=v\nj=w\n"},
      {"mixed_kept", "[S]\r\nk=v\n[T]\rx=1\r", "[S]\r\nk=v\nj=w\r\n[T]\rx=1\r"},
      {"new_section_after_cr", "[T]\rx=1", "[T]\rx=1\r[S]\rj=w\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.before);
    ASSERT_TRUE(platform::IniWriteString(path_, "S", "j", "w"));
    EXPECT_EQ(Read(), c.after);
    EXPECT_EQ(platform::IniReadString(path_, "S", "j", ""), "w");
  }
}

}  // namespace
