// The game's table view in a headless scene, seated at chair 0 of the
// in-process table server with its robots: the application entered over a
// real connection, its notifications collected for the test to hand on,
// and the program's home a private folder. For tests that play bouts
// through the real CZorpView.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/server/robot_table.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "net/support/recording_sink.h"
#include "ui/support/ui_scene.h"

class LiveTableTest : public testing::Test {
 protected:
  static constexpr int32_t kOwnUser = 501;

  // The packs, the server for that many bouts, the entered application and
  // the view; home is the private folder's name.
  void OpenTable(const std::string& home, int bouts, std::initializer_list<const char*> packs) {
    dir_ = std::filesystem::temp_directory_path() / (home + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    for (const char* pack : packs) {
      const std::string path = std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack;
      ASSERT_GT(scene_.Root()->LoadResourcePack(path.c_str()), 0) << path;
    }
    server_ = std::make_unique<RobotTable>(24, bouts, quickPass_);
    ASSERT_TRUE(server_->Start());
    app_ = std::make_unique<CZorpApp>();
    app_->SetUserID(kOwnUser);
    app_->SetTableNO(1);
    app_->SetChairNO(0);
    app_->Room().SetWord(RoomBlock::kRoomId, 1);
    UserRecord& own = app_->Seat(0);
    own.SetWord(UserRecord::kUserId, kOwnUser);
    own.SetWord(UserRecord::kTable, 1);
    app_->connection->SetNotifyThread(&sink_);
    app_->connection->InitCodec();
    ASSERT_TRUE(app_->connection->Connect("local", "127.0.0.1", server_->Port(), nullptr));
    std::string text;
    ASSERT_TRUE(app_->connection->EnterGame(&text)) << text;
    view_ = new CZorpView(*app_);
    view_->SetName("MainGame");
    view_->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene_.Add(view_);
    ASSERT_TRUE(view_->IsRegistered());
  }
  void TearDown() override {
    // The view reaches the application to its end: it goes first.
    if (view_ && view_->IsRegistered()) scene_.Root()->RemoveObject(view_, false);
    if (app_) app_->connection->Disconnect();
    app_.reset();
    server_.reset();
    unsetenv("ZORP_HOME");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool quickPass_ = false;  // the table's quick pass, set before OpenTable
  std::filesystem::path dir_;
  ui_test::UiScene scene_{1024, 768};
  std::unique_ptr<RobotTable> server_;
  std::unique_ptr<CZorpApp> app_;
  qmt_test::RecordingSink sink_;
  CZorpView* view_ = nullptr;
};
