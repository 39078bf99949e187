/*
 * Checks the logger by writing entries under a manually set clock and comparing the bytes of the
 * dated files. Directory, name, flags and clock source are set through free functions rather than
 * on an object, so the fixture sets them again before each test.
 */
#include "net/qmt_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"

namespace {

class QmtLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorp_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Entries are appended, so a file left by an earlier run would spoil the exact comparisons.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    QmtLogSetDirectory(dir_.string());
    QmtLogInit("Game", 0xA001D);
    platform::SetClockSource(&clock_);
  }
  void TearDown() override {
    // Detaches the clock before the fixture, which owns it, is destroyed.
    platform::SetClockSource(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Read(const std::string& name) {
    // Binary mode keeps the CR LF visible to the comparisons on every platform.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
  platform::ManualClock clock_;
};

TEST_F(QmtLogTest, WritesTheDailyFileWithTheLineFormat) {
  clock_.SetNow({2024, 1, 2, 12, 34, 56, 0, 2});
  QmtLog("entry %d", 7);
  EXPECT_EQ(Read("Game20240102.log"), "2024/01/02  12:34:56  entry 7\r\n");
}

TEST_F(QmtLogTest, MidnightSplitsTheFiles) {
  clock_.SetNow({2024, 1, 2, 23, 59, 59, 0, 2});
  QmtLog("late");
  clock_.SetNow({2024, 1, 3, 0, 0, 0, 0, 3});
  QmtLog("early");
  EXPECT_EQ(Read("Game20240102.log"), "2024/01/02  23:59:59  late\r\n");
  EXPECT_EQ(Read("Game20240103.log"), "2024/01/03  00:00:00  early\r\n");
}

TEST_F(QmtLogTest, FlagsControlFileAndLineEnd) {
  clock_.SetNow({2024, 5, 6, 1, 2, 3, 0, 1});
  // A null name leaves "Game" in force, as the file read below shows.
  QmtLogInit(nullptr, QMT_LOG_FILE);  // no CR LF
  QmtLog("a");
  QmtLog("b");
  EXPECT_EQ(Read("Game20240506.log"), "2024/05/06  01:02:03  a2024/05/06  01:02:03  b");
  QmtLogInit(nullptr, QMT_LOG_CRLF);  // no file
  QmtLog("c");
  EXPECT_EQ(Read("Game20240506.log"), "2024/05/06  01:02:03  a2024/05/06  01:02:03  b");
  QmtLogInit(nullptr, 0xA001D);
}

TEST_F(QmtLogTest, LongEntriesAreKeptWhole) {
  clock_.SetNow({2024, 1, 2, 12, 34, 56, 0, 2});
  std::string big(10000, 'x');
  QmtLog("%s", big.c_str());
  // 22 is the prefix: date 10, two spaces, time 8, two spaces; the final 2 is CR LF.
  EXPECT_EQ(Read("Game20240102.log").size(), 22u + big.size() + 2u);
}

}  // namespace
