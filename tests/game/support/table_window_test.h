// A test of the table's widgets in a real host window of 800 x 600 under an
// X server: skipped without one, the program's home a private folder, and
// the window's picture (its screenshot equal to the engine's composition)
// compared with a golden picture of tests/fixtures/table/.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/support/window_picture.h"

class COrbilonWnd;

class TableWindowTest : public testing::Test {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;

  // The private folder is named after the test program.
  explicit TableWindowTest(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = std::filesystem::path(testing::TempDir()) / (name_ + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  void ExpectPicture(COrbilonWnd& wnd, const std::string& golden) {
    zorp_test::ExpectWindowPicture(wnd, kWidth, kHeight, (dir_ / (golden + ".shot.png")).string(),
                                   std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/table/" + golden + ".png", golden);
  }

  std::filesystem::path dir_;

 private:
  std::string name_;
};
