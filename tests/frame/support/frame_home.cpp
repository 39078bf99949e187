/*
 * Makes an empty folder named after the process and the running test, points the environment at it
 * and deletes it at the end. FrameTest declares its FrameHome first, so the variables are set
 * before the application is constructed.
 */
#include "frame/support/frame_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

FrameHome::FrameHome() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Short: a socket path holds at most 107 bytes.
  path_ = std::filesystem::path("/tmp") / ("zf" + std::to_string(::getpid()) + "_" +
                                           std::to_string(test ? std::hash<std::string>{}(test->name()) % 100000 : 0));
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  std::filesystem::create_directories(path_ / "run", ec);
  setenv("ZORP_HOME", path_.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (path_ / "run").c_str(), 1);
  // Overwrite is 0 here, so a driver already set in the environment wins, while the two folders
  // above are forced.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

FrameHome::~FrameHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FrameHome::GameLog() const {
  std::string all;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    const std::string name = e.path().filename().string();
    // Searching back from position 0 makes this a prefix test; matching files are joined in
    // directory order, which is unspecified.
    if (name.rfind("Game2", 0) != 0) continue;
    std::ifstream f(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return all;
}
