#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorp_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "game.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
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
  EXPECT_EQ(platform::IniReadInt(path_, "S", "b", 5), 0);
  EXPECT_EQ(platform::IniReadInt(path_, "S", "c", 5), -17);
  EXPECT_EQ(platform::IniReadInt(path_, "S", "d", 5), 0);
}

TEST_F(IniTest, GbkValueRoundTripsAsBytes) {
  const std::string gbk = "\xC4\xFA\xBA\xC3";  // two GBK characters
  ASSERT_TRUE(platform::IniWriteString(path_, "PROXY", "User", gbk));
  EXPECT_EQ(platform::IniReadString(path_, "PROXY", "User", ""), gbk);
}

TEST_F(IniTest, WriteKeepsCommentsAndOtherSections) {
  Write("; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(platform::IniWriteInt(path_, "a", "X", 5));
  ASSERT_TRUE(platform::IniWriteInt(path_, "A", "z", 9));
  ASSERT_TRUE(platform::IniWriteString(path_, "C", "w", "new"));
  EXPECT_EQ(Read(), "; settings\r\n[A]\r\nx=5\r\nz=9\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=new\r\n");
  auto entries = platform::IniReadSection(path_, "A");
  ASSERT_EQ(entries.size(), 2u);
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
  EXPECT_EQ(platform::IniReadString(path_, "GAMESET", "Sound", "none"), "none");
}

}  // namespace
