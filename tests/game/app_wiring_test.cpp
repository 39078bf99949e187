// The application as the connection and the dispatcher reach it, against the
// table server in-process: the enter reply is kept, a second player
// entering and leaving changes the seats, and chat goes both ways through
// the mahjong side bar, a peer's mark-up shown as plain text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/resource_module.h"
#include "frame/chat_box.h"
#include "frame/chat_view.h"
#include "game/zorp_app.h"
#include "mahjong/mahjong_sub_system.h"
#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "game/server/two_player_table.h"
#include "ui/rich_edit_object.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int32_t kOwnUser = 501, kPeerUser = 502;

// The frame as far as the dispatcher goes: its "SubSystem" child.
class SideFrame : public GameFrameLink {
 public:
  explicit SideFrame(CPageObject* side) : side_(side) {}
  int DeliverEvent(const char* name, int32_t code, std::intptr_t param1) override {
    return Deliver(name, code, param1, 0);
  }
  int DeliverRecord(const char* name, int32_t code, const uint8_t* data, size_t length) override {
    return Deliver(name, code, reinterpret_cast<std::intptr_t>(data), static_cast<std::intptr_t>(length));
  }
  int refreshes = 0;

 private:
  int Deliver(const char* name, int32_t code, std::intptr_t p1, std::intptr_t p2) {
    if (code == EVENT_REFRESH_USERS || code == EVENT_REFRESH_LIST) ++refreshes;
    if (std::string(name) != "SubSystem") return 0;
    EventRecord e;
    return side_->OnEvent(MakeEventRecord(&e, side_->GetId(), code, p1, p2));
  }
  CPageObject* side_;
};

// A player of the table without an application: a bare connection.
struct Peer : GameConnectionHost {
  int32_t GetUserID() override { return kPeerUser; }
  int32_t GetRoomID() override { return 1; }
  int32_t GetTableNO() override { return 1; }
  int32_t GetChairNO() override { return 1; }
  std::string GetMachineId() override { return "PEER-0001"; }
  bool GetOwnUserFlags(int32_t* flags) override { return *flags = 0, true; }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0);
    platform::PutLeI32(block->data(), kPeerUser);
    return true;
  }
};

class AppWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_wiring_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    server_ = std::make_unique<TwoPlayerTable>();
    ASSERT_TRUE(server_->Start());
    auto* res = dynamic_cast<ResourceModule*>(scene_.Core().GetModule(MODULE_RESOURCE));
    const std::string pack = std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr";
    if (res && std::filesystem::exists(pack)) res->LoadPack(pack.c_str());
    side_ = scene_.Add(new CMahjongSubSystem);
    PageRect r{0, 0, 250, 600};
    side_->SetRect(&r);
    frame_ = std::make_unique<SideFrame>(side_);
    app_ = std::make_unique<CZorpApp>();
    app_->SetUserID(kOwnUser);
    app_->SetTableNO(1);
    app_->SetChairNO(0);
    app_->Room().SetWord(RoomBlock::kRoomId, 1);
    UserRecord& own = app_->Seat(0);
    own.SetWord(UserRecord::kUserId, kOwnUser);
    own.SetWord(UserRecord::kTable, 1);
    app_->SetGameFrame(frame_.get());
  }
  void TearDown() override {
    if (app_) app_->connection->Disconnect();
    app_.reset();
    server_.reset();
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  // Hands every notification that arrived to the application's dispatcher
  // until one of id came (false when none came in time).
  bool DispatchUntil(int32_t id) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      const std::vector<qmt_test::Delivered> items = sink_.Items();
      bool found = false;
      for (; seen_ < items.size(); ++seen_) {
        const qmt_test::Delivered& m = items[seen_];
        if (m.IsNotice()) continue;
        app_->GetNotify()->Dispatch(m.id, m.data.data(), static_cast<int32_t>(m.data.size()));
        found = found || m.id == id;
      }
      if (found) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool Enter() {
    app_->connection->SetNotifyThread(&sink_);
    app_->connection->InitCodec();
    if (!app_->connection->Connect("local", "127.0.0.1", server_->Port(), nullptr)) return false;
    std::string text;
    return app_->connection->EnterGame(&text);
  }
  bool PeerEnter() {
    peer_.SetNotifyThread(&peerSink_);
    peer_.InitCodec();
    if (!peer_.Connect("local", "127.0.0.1", server_->Port(), nullptr)) return false;
    std::string text;
    return peer_.EnterGame(&text);
  }
  std::string Chat() {
    CChatView* v = side_->GetChatBox()->GetView();
    return v->NodeText(v->FirstNode(), nullptr);
  }
  // The text of the peer's last chat notification.
  std::string PeerHeard() {
    std::string text;
    for (const qmt_test::Delivered& m : peerSink_.Items())
      if (m.id == 201210 && m.data.size() > 48)
        text.assign(reinterpret_cast<const char*>(m.data.data() + 48), strnlen(reinterpret_cast<const char*>(m.data.data() + 48), m.data.size() - 48));
    return text;
  }

  std::filesystem::path dir_;
  std::unique_ptr<TwoPlayerTable> server_;
  ui_test::UiScene scene_{320, 600};
  CMahjongSubSystem* side_ = nullptr;
  std::unique_ptr<SideFrame> frame_;
  std::unique_ptr<CZorpApp> app_;
  qmt_test::RecordingSink sink_, peerSink_;
  size_t seen_ = 0;
  Peer peerHost_;
  CGameConnection peer_{&peerHost_};
};

TEST_F(AppWiring, EnterSeatsTheTableAndPlayersComeAndGo) {
  ASSERT_TRUE(Enter());
  // The seats are the start data's; the enter reply is kept as it came.
  EXPECT_EQ(app_->GetChairUserID(0), kOwnUser);
  EXPECT_EQ(app_->GetChairNO(), 0);
  EXPECT_EQ(platform::GetLeI32(app_->gameData.tableInfo.data()), 1) << "the table number of the enter record";
  EXPECT_EQ(platform::GetLeI32(app_->gameData.tableInfo.data() + 8), 4) << "its chair count";
  EXPECT_FALSE(app_->IsChairOccupied(1));
  // A request that waits for no reply succeeds when it left.
  std::vector<uint8_t> body(360, 0);
  std::string err;
  EXPECT_EQ(app_->connection->RequestPass(&err, body.data()), 1) << err;

  ASSERT_TRUE(PeerEnter());
  const int before = frame_->refreshes;
  ASSERT_TRUE(DispatchUntil(211011));
  EXPECT_EQ(app_->GetChairUserID(1), kPeerUser);
  EXPECT_EQ(app_->GetUserChair(kPeerUser), 1);
  EXPECT_TRUE(app_->IsPlayerUser(kPeerUser));
  EXPECT_GT(frame_->refreshes, before) << "the user list hears of the new player";

  peer_.SendLeaveTable(kPeerUser, 1);
  ASSERT_TRUE(DispatchUntil(211010));
  EXPECT_FALSE(app_->IsChairOccupied(1));
  EXPECT_FALSE(app_->IsPlayerUser(kPeerUser));
  EXPECT_EQ(app_->GetChairUserID(0), kOwnUser);
}

TEST_F(AppWiring, ChatTravelsBothWaysAndPeerMarkupStaysText) {
  ASSERT_TRUE(Enter());
  ASSERT_TRUE(PeerEnter());
  ASSERT_TRUE(DispatchUntil(211011));
  ASSERT_NE(side_->GetChatBox(), nullptr);

  // Typed in the side bar's input, the line reaches the server and the peer.
  const std::string own = "hello table";
  for (char ch : own) {
    MouseState m;
    m.character[0] = static_cast<unsigned char>(ch);
    side_->GetInput()->OnChar(m);
  }
  side_->GetInput()->Submit();
  ASSERT_TRUE(peerSink_.WaitFor(1));
  for (int i = 0; i < 500 && PeerHeard() != own; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(PeerHeard(), own);

  // A peer's line holding mark-up shows as the text it is.
  for (const std::string evil : {"<url=http://x.example>go", "#r red", "<size=5000>big"}) {
    ASSERT_TRUE(peer_.SendChat(evil));
    bool shown = false;
    for (int i = 0; i < 50 && !shown; ++i) {
      DispatchUntil(201210);
      shown = Chat().find(evil) != std::string::npos;
    }
    EXPECT_TRUE(shown) << evil << " in\n" << Chat();
  }
  EXPECT_NE(Chat().find(own), std::string::npos) << Chat();
}

}  // namespace
