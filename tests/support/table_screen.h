// The table of the real program as an X test sees it: the 1024 x 720 screen
// the window fills, the colours a test reads from it (a lit button's gold, a
// tile's ivory face), a click that puts the pointer back on the bare felt,
// and a test base that grabs the screen, waits for what it shows, keeps
// screenshots and compares regions with golden pictures of tests/fixtures/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/golden_picture.h"
#include "engine/support/x11_screen.h"
#include "support/real_program.h"

namespace zorp_test {

inline constexpr int kTableScreenW = 1024, kTableScreenH = 720;
// The start button under the table's middle.
inline constexpr int kStartButtonX = 383, kStartButtonY = 597;
// The action row over the own wall: its line and the buttons' centres.
inline constexpr int kActionRowY = 566;
inline constexpr int kPassButtonX = 457, kHuButtonX = 523, kGangButtonX = 579, kPengButtonX = 635, kChiButtonX = 691;
// Where the pointer waits between clicks: the felt right of the middle,
// clear of every object.
inline constexpr int kFeltRestX = 600, kFeltRestY = 300;

struct Rgb {
  int r, g, b;
};
inline Rgb ScreenPixel(const std::vector<uint32_t>& px, int x, int y) {
  const uint32_t p = px[static_cast<size_t>(y) * kTableScreenW + static_cast<size_t>(x)];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
// A lit button is gold; an unlit one grey.
inline bool IsGold(Rgb c) { return c.r > 180 && c.g > 130 && c.b < 140 && c.r - c.b > 80; }
// The ivory face of a tile.
inline bool IsIvory(Rgb c) { return c.r > 215 && c.g > 205 && c.b > 180; }

// A left click, the pointer then back on the felt so no hover stays.
inline void ClickAndRest(int x, int y) {
  ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 mousemove --sync " +
                      std::to_string(kFeltRestX) + " " + std::to_string(kFeltRestY)));
}

class TableScreenTest : public testing::Test {
 protected:
  // The run's folders are named after the test program.
  explicit TableScreenTest(std::string name, std::string goldenFolder)
      : name_(std::move(name)), goldenFolder_(std::move(goldenFolder)) {}

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    run_ = std::make_unique<RealProgram>(name_);
    artefacts_ = run_->Artefacts();
  }
  void TearDown() override { run_.reset(); }

  bool Grab() { return GrabScreen(0, 0, kTableScreenW, kTableScreenH, (run_->Root() / "screen.png").string(), screen_); }
  // Waits until the screen shows what done looks for (grabbing every 150 ms).
  bool WaitFor(const std::function<bool()>& done, int ms) {
    return WaitUntil([&] { return Grab() && done(); }, ms, 150);
  }
  // The last grab kept among the artefacts.
  void Keep(const std::string& name) {
    std::filesystem::copy_file(run_->Root() / "screen.png", artefacts_ / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<uint32_t> Part(int x, int y, int w, int h) { return Crop(screen_, kTableScreenW, x, y, w, h); }
  // A region of the last grab against tests/fixtures/<folder>/<golden>.png.
  void Region(int x, int y, int w, int h, const std::string& golden) {
    ExpectGoldenPicture(Part(x, y, w, h), w, h,
                        std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/" + goldenFolder_ + "/" + golden + ".png",
                        golden);
  }
  Rgb At(int x, int y) const { return ScreenPixel(screen_, x, y); }
  std::string Logs() { return run_->Logs(); }
  bool StartShown() { return IsGold(At(kStartButtonX - 40, kStartButtonY)); }

  // The table server with these options, the hall (which starts the client
  // and gives up after hallSeconds), and the table waiting for the player
  // with its start button.
  void OpenTable(const std::vector<std::string>& serverOptions, int hallSeconds) {
    const int port = run_->StartServer(serverOptions);
    ASSERT_GT(port, 0) << Logs();
    ASSERT_TRUE(run_->StartHall(port, {"--server", "127.0.0.1", "--chair", "0", "--timeout",
                                       std::to_string(hallSeconds)}));
    ASSERT_TRUE(WaitFor([&] { return StartShown(); }, 30000)) << "no start button\n" << Logs();
  }

  std::unique_ptr<RealProgram> run_;
  std::filesystem::path artefacts_;
  std::vector<uint32_t> screen_;

 private:
  std::string name_, goldenFolder_;
};

}  // namespace zorp_test
