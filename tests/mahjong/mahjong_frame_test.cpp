// The mahjong frame: request boxes end flush with the bottom edge, the
// recharge and clear-score buttons open the pay and props shop pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mahjong/mahjong_frame.h"
#include "platform/ini.h"
#include "session/frame_events.h"
#include "session/game_app.h"

namespace {

// Exercises the frame's slide-in position and its two shop buttons while recording page addresses
// in place of opening them. The event test points the app at a temporary directory, stores the
// addresses in the game ini, fires both events and compares what the frame asked to open.
struct App : CGameApp {
  App() : CGameApp("zorp", 21464, 1, 1) {}
  int GetChairCount() override { return 4; }
};

struct Frame : CMahjongFrame {
  std::vector<std::string> opened;
  void OpenPage(const std::string& url) override { opened.push_back(url); }
};

TEST(MahjongFrame, BoxesEndFlushWithTheBottomEdge) {
  int x = 0, y = 0;
  // Half of each size comes off: 1024 - 200/2 - 4 = 920 and 768 - 100/2 = 718, so a box centred
  // there ends 4 pixels short of the right edge.
  CMahjongFrame::SlideInTarget(1024, 768, 200, 100, &x, &y);
  EXPECT_EQ(x, 1024 - 100 - 4);
  EXPECT_EQ(y, 768 - 50);
}

TEST(MahjongFrame, RechargeAndClearScoreOpenTheirPages) {
  // The process id in the name keeps parallel runs from sharing one ini.
  const auto dir = std::filesystem::temp_directory_path() / ("mahjong_frame_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  App app;
  platform::IniWriteString(app.GetGameIniPath(), "ADVERT", "Pay", "http://pay.example/");
  platform::IniWriteString(app.GetGameIniPath(), "ADVERT", "Shop", "http://shop.example/");
  Frame frame;
  EventRecord e{0, EVENT_RECHARGE, 0, 0};
  EXPECT_EQ(frame.OnEvent(&e), 1);
  e.code = EVENT_CLEAR_SCORE;
  EXPECT_EQ(frame.OnEvent(&e), 1);
  // The pay address opens as stored, while the shop address gets "props" appended; an empty
  // address stays empty and does not become a bare "props".
  EXPECT_EQ(frame.opened, (std::vector<std::string>{"http://pay.example/", "http://shop.example/props"}));
  EXPECT_EQ(CMahjongFrame::ShopPageUrl(""), "");
  unsetenv("ZORP_HOME");
  std::filesystem::remove_all(dir);
}

}  // namespace
