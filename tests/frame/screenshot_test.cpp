// Screenshots: the file name and folder, the JPEG of a window's pixels read
// back upright, and failures that are reported instead of ending the process.
#include "frame/screenshot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/jpeg_file.h"
#include "platform/pump.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;

// A picture no flip or mirror leaves the same: four coloured quarters.
uint32_t QuarterColour(int x, int y, int w, int h) {
  static const uint32_t kColours[4] = {0xFFE02020, 0xFF20C040, 0xFF2040E0, 0xFFF0E030};
  return kColours[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
}

// Mean difference per sample between a JPEG and 0xAARRGGBB pixels.
double MeanError(const std::vector<uint8_t>& rgb, const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    sum += std::abs(rgb[i * 3] - static_cast<int>((pixels[i] >> 16) & 0xFF));
    sum += std::abs(rgb[i * 3 + 1] - static_cast<int>((pixels[i] >> 8) & 0xFF));
    sum += std::abs(rgb[i * 3 + 2] - static_cast<int>(pixels[i] & 0xFF));
  }
  return sum / (pixels.size() * 3.0);
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(ZORP_BINARY_DIR) / "tests" /
           ("screenshot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetJpegFailureReporter([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override { SetJpegFailureReporter(nullptr); }
  fs::path dir_;
  std::vector<std::string> reports_;
};

TEST_F(Screenshot, NameHasUnpaddedDateAndTime) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 3;
  when.tm_sec = 7;
  EXPECT_EQ(MakeScreenshotName("mahjong", 12345, when), "mahjong_12345_2026105_90307.jpg");
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 59;
  when.tm_sec = 58;
  EXPECT_EQ(MakeScreenshotName("mj", 7, when), "mj_7_20261231_235958.jpg");
}

TEST_F(Screenshot, FolderIsTempUnderTheWritableFolder) {
  setenv("ZORP_HOME", dir_.c_str(), 1);
  const std::string folder = ScreenshotFolder();
  unsetenv("ZORP_HOME");
  EXPECT_EQ(fs::path(folder), dir_ / "temp/");
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(Screenshot, AWindowBecomesAnUprightJpegOfItsPixels) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  struct Handler : platform::WindowHandler {
  } handler;
  platform::WindowOptions options;
  options.width = 97;  // odd: rows of every width come out whole
  options.height = 64;
  auto window = platform::Window::Create(options, &handler);
  ASSERT_NE(window, nullptr) << platform::LastWindowError();
  const std::string path = (dir_ / "shot.jpg").string();
  EXPECT_EQ(CaptureScreenToJpeg(window.get(), path, 75), 0);  // nothing shown yet
  EXPECT_EQ(reports_.size(), 1u);
  std::vector<uint32_t> pixels(97 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 97; ++x) pixels[y * 97 + x] = QuarterColour(x, y, 97, 64);
  }
  window->Present(pixels.data(), 97, 64, 97, nullptr, 0);
  ASSERT_EQ(CaptureScreenToJpeg(window.get(), path, 75), 1);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(platform::ReadJpegFile(path, rgb, w, h, &error)) << error;
  EXPECT_EQ(w, 97);
  EXPECT_EQ(h, 64);
  EXPECT_LT(MeanError(rgb, pixels), 6.0);
  // Upright and not mirrored: the top-left sample is the red quarter's.
  EXPECT_GT(rgb[(5 * 97 + 5) * 3], 180);
  EXPECT_LT(rgb[(5 * 97 + 5) * 3 + 2], 80);
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(Screenshot, FailuresAreReportedAndLeaveNoFile) {
  std::vector<uint8_t> rgb(16 * 8 * 3, 0x80);
  const std::string missing = (dir_ / "no" / "such" / "dir" / "a.jpg").string();
  EXPECT_EQ(WriteJpegFile(missing, rgb.data(), 16, 8, 75), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "JpegFile :\nCan't open " + missing + "\n");
  EXPECT_FALSE(fs::exists(missing));
  // A file that cannot grow (as on a full disk): the writer notices rather
  // than saying done, and leaves no half file.
  {
    std::vector<uint8_t> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string full = (dir_ / "full.jpg").string();
    const int written = WriteJpegFile(full, noise.data(), 64, 64, 75);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_FALSE(fs::exists(full));
  }
  // libjpeg's own refusal (a picture too big for the format) comes back as
  // an error, not the end of the process.
  std::string error;
  EXPECT_FALSE(platform::WriteJpegFile((dir_ / "big.jpg").string(), rgb.data(), 70000, 1, 75, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(WriteJpegFile((dir_ / "null.jpg").string(), nullptr, 16, 8, 75), 0);
  EXPECT_EQ(reports_.size(), 2u);  // a null buffer is no failure to report
  // A file that is not a whole JPEG is refused by the reader.
  ASSERT_EQ(WriteJpegFile((dir_ / "ok.jpg").string(), rgb.data(), 16, 8, 75), 1);
  fs::resize_file(dir_ / "ok.jpg", 40);
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  EXPECT_FALSE(platform::ReadJpegFile((dir_ / "ok.jpg").string(), back, w, h, &error));
}

}  // namespace
