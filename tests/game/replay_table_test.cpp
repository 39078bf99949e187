// A bout against the table server (three robots, the own seat played by the
// server's auto-play) goes through the game's application, dispatcher and
// table view as in the program, and is recorded. A fresh application with
// its own table view plays the file back: after every record the tile
// objects and the composed picture of the table equal those taken live,
// and so they do after seeking back and forth and stepping back, where the
// table comes from the checkpoints the game's state overrides save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

#include "engine/sprite_object.h"
#include "game/zorp_app.h"
#include "mahjong/connection_play_link.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/own_play_records.h"
#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "session/server/live_table.h"
#include "session/vqrep_recorder.h"
#include "engine/support/test_home.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int32_t kOwnUser = 501;

// What the table shows: every tile object's fields, and the picture.
struct Shot {
  std::vector<int> tiles;
  size_t picture = 0;  // hash of the composed view
  bool operator==(const Shot&) const = default;
};

// One table view on a headless engine with the real table skin.
class Table {
 public:
  explicit Table(CZorpApp& app) {
    const std::string pack =
        std::filesystem::path(ui_test::CommonPackPath()).replace_filename("mjtable.obr").string();
    loaded = scene.Root()->LoadResourcePack(pack.c_str()) != 0;
    view = new CMahjongView(app.GetTableData());
    view->SetOwnChair(app.GetChairNO());
    view->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene.Add(view);
    app.SetMainGameView(view);
  }
  Shot Take() {
    scene.RunFor(10);
    Shot s;
    for (int i = 0; i < view->TileSpriteCount(); ++i) {
      CMahjongCard* c = view->TileSprite(i);
      const CardFields& f = *c;
      s.tiles.insert(s.tiles.end(), {f.CardTileId, f.FaceUp, f.ImageFacing, f.InHand, f.Selected, f.Shown,
                                     f.Disabled, f.MeldKind, f.Position, f.SlotIndex, f.Depth, f.State});
      s.tiles.push_back(c->IsVisible() ? 1 : 0);
    }
    const std::vector<uint32_t> px = scene.Shown();
    s.picture = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(px.data()), px.size() * sizeof(uint32_t)));
    return s;
  }

  ui_test::UiScene scene{1024, 768};
  CMahjongView* view = nullptr;
  bool loaded = false;
};

// The replay's site: checkpoints and restored players reach the table view.
class ViewSite : public VqRepSite {
 public:
  ViewSite(CZorpApp& app, CMahjongView* view) : app_(app), view_(view) {}
  void NotifyPlayersRestored() override { view_->SetOwnChair(app_.GetChairNO()); }
  void OnStateRestored() override { view_->OnReplayStateRestored(); }
  int restored = 0;

 private:
  CZorpApp& app_;
  CMahjongView* view_;
};

TEST(ReplayTable, RecordedBoutShowsTheSameTableAtEveryStep) {
  TestHome home("replay_table");
  LiveTable server(1);
  ASSERT_TRUE(server.Start());

  std::vector<Shot> live;
  std::string path;
  int count = 0;
  {
    CZorpApp app;
    app.SetUserID(kOwnUser);
    app.SetTableNO(1);
    app.SetChairNO(0);
    app.Room().SetWord(RoomBlock::kRoomId, 1);
    app.Seat(0).SetWord(UserRecord::kUserId, kOwnUser);
    app.Seat(0).SetWord(UserRecord::kTable, 1);
    GameFrameLink quietFrame;
    app.SetGameFrame(&quietFrame);
    Table table(app);
    ASSERT_TRUE(table.loaded);
    qmt_test::RecordingSink sink;
    app.connection->SetNotifyThread(&sink);
    app.connection->InitCodec();
    ASSERT_TRUE(app.connection->Connect("local", "127.0.0.1", server.Port(), nullptr));
    std::string text;
    ASSERT_TRUE(app.connection->EnterGame(&text)) << text;

    CVqRepRecorder recorder(app, nullptr);
    recorder.BeginRecord();
    ASSERT_EQ(recorder.WriteGameRecord(), 4);
    // The server plays the own seat, so nobody needs to be at the keyboard.
    std::vector<uint8_t> autoOn(24, 0);
    platform::PutLeI32(autoOn.data(), 1);
    platform::PutLeI32(autoOn.data() + 4, kOwnUser);
    platform::PutLeI32(autoOn.data() + 8, LiveTable::AutoPlayOnId());
    platform::PutLeI32(autoOn.data() + 16, 4);
    int32_t length = static_cast<int32_t>(autoOn.size()), code = 0;
    std::vector<uint8_t> reply;
    ASSERT_TRUE(app.connection->Request(&text, 229510, &length, autoOn.data(), &code, &reply, 1)) << text;
    ASSERT_TRUE(app.connection->SendStart(&text)) << text;

    live.push_back(table.Take());
    bool over = false;
    size_t seen = 0;
    for (int wait = 0; wait < 2000 && !over; ++wait) {
      const std::vector<qmt_test::Delivered> items = sink.Items();
      if (items.size() == seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      for (; seen < items.size(); ++seen) {
        const qmt_test::Delivered& m = items[seen];
        if (m.IsNotice()) continue;
        const auto n = static_cast<uint32_t>(m.data.size());
        recorder.AddRecord(m.id, m.data.data(), n);
        app.GetNotify()->Dispatch(m.id, m.data.data(), static_cast<int32_t>(n));
        live.push_back(table.Take());
        over = over || m.id == 211080;
      }
    }
    ASSERT_TRUE(over) << "the bout did not end";
    app.connection->Disconnect();
    // The scene's own scratch folder goes with it: the file is kept aside.
    path = (home.Path() / "bout.vqrep").string();
    std::filesystem::copy_file(recorder.Save(true), path);
    count = static_cast<int>(live.size()) - 1;
    ASSERT_GT(count, 40) << "a whole bout";
    // The table moved: discards lay on it before the end.
    EXPECT_NE(live[count / 2], live[1]);
    app.SetMainGameView(nullptr);
    app.SetGameFrame(nullptr);
  }

  CZorpApp app;
  GameFrameLink quietFrame;
  app.SetGameFrame(&quietFrame);
  Table table(app);
  ViewSite site(app, table.view);
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.OpenFile(path)) << path;
  ASSERT_EQ(player.RecordCount(), count);
  EXPECT_EQ(app.GetUserID(), kOwnUser);
  EXPECT_EQ(table.view->OwnChair(), 0);
  // Forward, one record at a time (the open played the first).
  ASSERT_EQ(player.RecordIndex(), 1);
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(table.Take(), live[static_cast<size_t>(i)]) << "step " << i;
    player.NextStep();
  }
  // Chosen steps: back from the end, forward past checkpoints, one step back
  // from each; the table is what it was live at that record.
  for (int at : {count, count - 1, count / 2, 37, 5, 1, 0, count / 3, count - 2}) {
    player.SeekToIndex(at);
    EXPECT_EQ(table.Take(), live[static_cast<size_t>(at)]) << "seek " << at;
    if (at == 0) continue;
    player.PrevStep();
    EXPECT_EQ(table.Take(), live[static_cast<size_t>(at - 1)]) << "back from " << at;
  }
  app.SetMainGameView(nullptr);
  app.SetGameFrame(nullptr);
}

// The game's state bytes come back only whole and from the same build.
TEST(ReplayTable, DamagedStateBytesChangeNothing) {
  CZorpApp app;
  Table table(app);
  std::vector<uint8_t> state;
  app.gameData.tableRecord[100] = 7;
  app.SaveReplayState(&state);
  app.gameData.tableRecord[100] = 9;
  for (size_t cut : {size_t{0}, size_t{3}, state.size() / 2, state.size() - 1}) {
    EXPECT_FALSE(app.RestoreReplayState(state.data(), cut)) << cut;
    EXPECT_EQ(app.gameData.tableRecord[100], 9) << cut;
  }
  std::vector<uint8_t> longer = state;
  longer.push_back(0);
  EXPECT_FALSE(app.RestoreReplayState(longer.data(), longer.size()));
  EXPECT_TRUE(app.RestoreReplayState(state.data(), state.size()));
  EXPECT_EQ(app.gameData.tableRecord[100], 7);
  app.SetMainGameView(nullptr);
}

}  // namespace

namespace {

// The own seat's recorded moves are ours: a server's notification of such an
// id is dropped, and only a replay shows them.
TEST(ReplayTable, OwnMovesCountOnlyInAReplay) {
  TestHome home("replay_own");
  CZorpApp app;
  GameFrameLink quietFrame;
  app.SetGameFrame(&quietFrame);
  Table table(app);
  ASSERT_TRUE(table.loaded);
  play::DrawReply draw{5, 40, 0};
  const std::vector<uint8_t> record = own_play::DrawRecord(draw);
  auto heldOwnTiles = [&] {
    int n = 0;
    for (int i = 0; i < table.view->TileSpriteCount(); ++i) {
      const CMahjongCard* c = table.view->TileSprite(i);
      n += c->Shown && c->InHand && c->Position == 3 && c->CardTileId == 5;
    }
    return n;
  };
  EXPECT_EQ(app.notify->DispatchMessage(own_play::kOwnDraw, record.data(), static_cast<int32_t>(record.size())), 0);
  EXPECT_EQ(heldOwnTiles(), 0);
  app.SetReplayMode(1);
  EXPECT_EQ(app.notify->DispatchMessage(own_play::kOwnDraw, record.data(), 11), 0) << "short";
  EXPECT_EQ(app.notify->DispatchMessage(own_play::kOwnDraw, record.data(), static_cast<int32_t>(record.size())), 1);
  EXPECT_EQ(heldOwnTiles(), 1);
  app.SetMainGameView(nullptr);
  app.SetGameFrame(nullptr);
}

}  // namespace

namespace {

bool IsFlower(int id) { return id >= 136 && id < 144; }

// The own seat's tiles in hand, as the table view shows them.
std::vector<int> OwnHand(CMahjongView* view) {
  std::vector<int> ids;
  for (int i = 0; i < view->TileSpriteCount(); ++i) {
    const CMahjongCard* c = view->TileSprite(i);
    if (c->Shown && c->InHand && c->Position == 3) ids.push_back(c->CardTileId);
  }
  return ids;
}

// An own flower drawn is answered to its own seat alone (the others hear a
// notice): a recording of the bout keeps it, so the replay lays the flower
// out and shows its replacement as it went live.
TEST(ReplayTable, AnOwnFlowerReplacedLiveIsReplayedAsPlayed) {
  TestHome home("replay_flower");
  // The deal's flowers are laid out with the deal: the flower is drawn.
  LiveTable server(1, "111m 234p 567s 789s 5z", "1f");
  ASSERT_TRUE(server.Start());
  Shot live;
  int flowerAt = -1;
  int32_t flower = -1;
  std::string path;
  {
    CZorpApp app;
    app.RecordReplay = 1;
    app.SetUserID(kOwnUser);
    app.SetTableNO(1);
    app.SetChairNO(0);
    app.Room().SetWord(RoomBlock::kRoomId, 1);
    app.Seat(0).SetWord(UserRecord::kUserId, kOwnUser);
    app.Seat(0).SetWord(UserRecord::kTable, 1);
    GameFrameLink quietFrame;
    app.SetGameFrame(&quietFrame);
    Table table(app);
    ASSERT_TRUE(table.loaded);
    CVqRepRecorder recorder(app, nullptr);
    app.SetReplayRecorder(&recorder);
    qmt_test::RecordingSink sink;
    app.connection->SetNotifyThread(&sink);
    app.connection->InitCodec();
    ASSERT_TRUE(app.connection->Connect("local", "127.0.0.1", server.Port(), nullptr));
    std::string text;
    ASSERT_TRUE(app.connection->EnterGame(&text)) << text;
    // The own seat's requests go to the server, as the game's view sends them.
    ConnectionPlayLink link(app.connection.get());
    play::PlayRequests requests(&link, play::TableBody{kOwnUser, 1, 1, 0}, std::string());
    table.view->SetPlayRequests(&requests);
    ASSERT_TRUE(app.connection->SendStart(&text)) << text;
    // The notices as the frame takes them, until the own turn holds the
    // flower; the player lays it out.
    size_t seen = 0;
    for (int wait = 0; wait < 4000 && flowerAt < 0; ++wait) {
      const std::vector<qmt_test::Delivered> items = sink.Items();
      if (items.size() == seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      for (; seen < items.size() && flowerAt < 0; ++seen) {
        const qmt_test::Delivered& m = items[seen];
        if (m.IsNotice()) continue;
        const auto n = static_cast<int32_t>(m.data.size());
        recorder.RecordLive(m.id, m.data.data(), n);
        app.GetNotify()->Dispatch(m.id, m.data.data(), n);
        table.Take();
        const std::vector<int> hand = OwnHand(table.view);
        const auto f = std::find_if(hand.begin(), hand.end(), IsFlower);
        if (hand.size() % 3 != 2 || f == hand.end() || !table.view->ReplaceFlower(*f)) continue;
        flower = *f;
        table.scene.RunFor(300);  // the replacement shows a moment later
        live = table.Take();
        flowerAt = platform::GetLeI32(recorder.GetData() + recorder.Layout().count);
      }
    }
    ASSERT_GE(flowerAt, 0) << "the own turn with the flower never came";
    const std::vector<int> after = OwnHand(table.view);
    EXPECT_EQ(std::count(after.begin(), after.end(), flower), 0);
    EXPECT_EQ(after.size() % 3, 2u) << "the replacement is in hand";
    app.connection->Disconnect();
    path = (home.Path() / "flower.vqrep").string();
    std::filesystem::copy_file(recorder.Save(true), path);
    app.SetReplayRecorder(nullptr);
    app.SetMainGameView(nullptr);
    app.SetGameFrame(nullptr);
  }

  CZorpApp app;
  GameFrameLink quietFrame;
  app.SetGameFrame(&quietFrame);
  Table table(app);
  ViewSite site(app, table.view);
  CVqRepRecorder player(app, &site);
  ASSERT_TRUE(player.OpenFile(path)) << path;
  ASSERT_EQ(player.RecordCount(), flowerAt);
  player.SeekToIndex(flowerAt);
  table.scene.RunFor(300);
  EXPECT_EQ(table.Take(), live);
  const std::vector<int> replayed = OwnHand(table.view);
  EXPECT_EQ(std::count(replayed.begin(), replayed.end(), flower), 0);
  EXPECT_EQ(replayed.size() % 3, 2u);
  app.SetMainGameView(nullptr);
  app.SetGameFrame(nullptr);
}

}  // namespace
