/*
 * Gives a test an empty folder of its own, points ZORP_HOME at it and deletes it when the object
 * ends.
 */
#include "session/support/test_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

TestHome::TestHome(const std::string& prefix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, so the name falls back to "main".
  path_ = std::filesystem::path(testing::TempDir()) /
          (prefix + std::to_string(::getpid()) + "_" + (test ? test->name() : "main"));
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  std::filesystem::create_directories(path_, ec);
  setenv("ZORP_HOME", path_.c_str(), 1);
}

TestHome::~TestHome() {
  // With an error code a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
