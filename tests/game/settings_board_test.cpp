// The settings board as a scene object on the real skin: its boxes follow
// the application's [GAMESET] settings, the labels couple the sound boxes
// with "keep silent", OK writes the settings and the game ini and tells the
// table, cancel and close put every box back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/game_set_board.h"
#include "game/zorp_app.h"
#include "platform/ini.h"
#include "ui/button_object.h"
#include "ui/check_box_object.h"
#include "ui/support/ui_scene.h"

namespace {

std::string Pack(const char* name) { return std::string(ZORP_BINARY_DIR) + "/app/skins/" + name; }

class SetBoard : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_setboard_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    for (const char* pack : {"frame.obr", "gameresult.obr"})
      ASSERT_GT(scene_.Root()->LoadResourcePack(Pack(pack).c_str()), 0) << pack;
    mainGame_ = scene_.Add(new ui_test::Recorder);
    mainGame_->SetName("MainGame");
  }
  void TearDown() override {
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  void Send(CGameSetBoard* b, int32_t code) {
    EventRecord e;
    b->OnEvent(MakeEventRecord(&e, b->GetId(), code, 0, 0));
  }
  std::filesystem::path dir_;
  ui_test::UiScene scene_{1024, 768};
  ui_test::Recorder* mainGame_ = nullptr;
};

TEST_F(SetBoard, BoxesFollowTheSettingsAndOkWritesTheIni) {
  CZorpApp app;
  app.BKMusic = 1, app.SoundEffect = 1, app.KeepSilence = 0, app.BKVolume = 40, app.SoundVolume = 70;
  auto* board = scene_.Add(new CGameSetBoard(&app));
  ASSERT_TRUE(board->IsRegistered());
  EXPECT_EQ(board->BoxValues(), (GameSetValues{false, true, true, false, false}));
  EXPECT_FALSE(board->IsShown()) << "built hidden";
  // Labels couple the sound boxes with "keep silent".
  scene_.Fire(board->Label(2), EVENT_LBUTTON_DOWN, 0, 0);  // effects off
  scene_.Fire(board->Label(1), EVENT_LBUTTON_DOWN, 0, 0);  // music off: silent
  EXPECT_EQ(board->BoxValues(), (GameSetValues{false, false, false, true, false}));
  // A click on a box itself toggles only that box.
  scene_.Fire(board->Box(CGameSetBoard::kRows - 1)->GetBody(), EVENT_LBUTTON_DOWN, 0, 0);
  EXPECT_TRUE(board->BoxValues().rejectKanPai);
  Send(board, EVENT_SETBOARD_OK);
  EXPECT_EQ(app.BKMusic, 0);
  EXPECT_EQ(app.SoundEffect, 0);
  EXPECT_EQ(app.KeepSilence, 1);
  EXPECT_EQ(app.RejectKanPaiAsk, 1);
  EXPECT_EQ(mainGame_->Count(EVENT_SETTINGS_APPLIED), 1) << "the table hears of it";
  const std::string ini = app.GetGameIniPath();
  EXPECT_EQ(platform::IniReadInt(ini, "GAMESET", "BKMusic", -1), 0);
  EXPECT_EQ(platform::IniReadInt(ini, "GAMESET", "SoundEffect", -1), 0);
  EXPECT_EQ(platform::IniReadInt(ini, "GAMESET", "KeepSilence", -1), 1);
  EXPECT_EQ(platform::IniReadInt(ini, "GAMESET", "BKVolume", -1), 40) << "the volumes are saved as they are";
  EXPECT_EQ(platform::IniReadInt(ini, "GAMESET", "SoundVolume", -1), 70);
  // Cancel after edits puts every box back, quick catch included.
  scene_.Fire(board->Label(0), EVENT_LBUTTON_DOWN, 0, 0);
  scene_.Fire(board->Label(3), EVENT_LBUTTON_DOWN, 0, 0);
  EXPECT_NE(board->BoxValues(), (GameSetValues{false, false, false, true, true}));
  Send(board, EVENT_SETBOARD_CANCEL);
  EXPECT_EQ(board->BoxValues(), (GameSetValues{false, false, false, true, true}));
  EXPECT_EQ(app.QuickCatch, 0);
  // The buttons send the board's codes; the close button cancels.
  EXPECT_EQ(board->OkButton()->GetClickEvent().code, EVENT_SETBOARD_OK);
  EXPECT_EQ(board->CloseButton()->GetClickEvent().code, EVENT_SETBOARD_CANCEL);
}

}  // namespace
