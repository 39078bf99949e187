// A bout against the table server is recorded as the client receives it
// (three robots and the own seat on auto-play, over loopback), saved, and
// played back in a fresh application: at every step, forward, back and
// after seeking, the table the dispatcher built equals the live one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "session/game_connection.h"
#include "session/support/replay_fixture.h"
#include "engine/support/test_home.h"
#include "session/vqrep_recorder.h"
#include "session/server/live_table.h"

namespace {

// The connection's view of the live application: the own record and the
// table information it stores.
class LiveHost : public GameConnectionHost {
 public:
  explicit LiveHost(ReplayApp& app) : app_(app) {}
  int32_t GetUserID() override { return app_.GetUserID(); }
  int32_t GetRoomID() override { return 1; }
  int32_t GetTableNO() override { return 1; }
  int32_t GetChairNO() override { return app_.GetChairNO(); }
  bool GetOwnUserFlags(int32_t* flags) override {
    *flags = 0;
    return true;
  }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0);
    platform::PutLeI32(block->data(), app_.GetUserID());
    return true;
  }
  void StoreTableInfo(const uint8_t* data, size_t length) override { enterRecord.assign(data, data + length); }
  Bytes enterRecord;

 private:
  ReplayApp& app_;
};

TEST(VqRepTableServer, RecordedBoutPlaysBackAsItWasLive) {
  TestHome home("vqrep_live");
  LiveTable server(1);
  ASSERT_TRUE(server.Start());

  ReplayApp live;
  live.SetUserID(501);
  live.SetChairNO(0);
  LiveHost host(live);
  CGameConnection c(&host);
  qmt_test::RecordingSink sink;
  c.SetNotifyThread(&sink);
  c.InitCodec();
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), nullptr));
  std::string text;
  ASSERT_TRUE(c.EnterGame(&text)) << text;
  // Who sits where is the hall's to tell; the server's enter record says
  // the robots in chairs 1 to 3 are ready.
  ASSERT_EQ(host.enterRecord.size(), 1096u);
  for (int chair = 1; chair < 4; ++chair)
    EXPECT_EQ(platform::GetLeI32(host.enterRecord.data() + 20 + 4 * chair) & 0x2, 0x2) << chair;
  live.Seat(0) = MakeUser(501, 0, 0, "player0");
  for (int chair = 1; chair < 4; ++chair) live.Seat(chair) = MakeUser(9000 + chair, chair, 0, "robot" + std::to_string(chair));

  CVqRepRecorder recorder(live, nullptr);
  recorder.BeginRecord();
  ASSERT_EQ(recorder.WriteGameRecord(), 4);
  // The own seat plays itself, so the bout needs nobody at the keyboard.
  Bytes autoOn(24, 0);
  platform::PutLeI32(autoOn.data(), 1);
  platform::PutLeI32(autoOn.data() + 4, 501);
  platform::PutLeI32(autoOn.data() + 8, LiveTable::AutoPlayOnId());
  platform::PutLeI32(autoOn.data() + 16, 4);
  int32_t length = static_cast<int32_t>(autoOn.size()), code = 0;
  std::vector<uint8_t> reply;
  ASSERT_TRUE(c.Request(&text, 229510, &length, autoOn.data(), &code, &reply, 1)) << text;
  ASSERT_TRUE(c.SendStart(&text)) << text;

  // Each notification goes to the live dispatcher and into the recording;
  // the table after each is kept.
  std::vector<Bytes> states = {live.model.Bytes()};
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
      live.tracker.Dispatch(m.id, m.data.data(), static_cast<int32_t>(n));
      recorder.AddRecord(m.id, m.data.data(), n);
      states.push_back(live.model.Bytes());
      over = over || m.id == 211080;
    }
  }
  ASSERT_TRUE(over) << "the bout did not end";
  c.Disconnect();
  const std::string path = recorder.Save(true);
  const int count = static_cast<int>(states.size()) - 1;
  ASSERT_GT(count, 40) << "a whole bout";
  ASSERT_FALSE(live.model.result.empty());
  ASSERT_GT(live.model.discards[1].size(), 3u);

  ReplayApp watch;
  RecordingSite site;
  CVqRepRecorder player(watch, &site);
  ASSERT_TRUE(player.OpenFile(path)) << path;
  EXPECT_TRUE(watch.boxes.empty());
  ASSERT_EQ(player.RecordCount(), count);
  for (int c2 = 0; c2 < 4; ++c2) {
    EXPECT_EQ(watch.Seat(c2).UserId(), live.Seat(c2).UserId());
    EXPECT_EQ(watch.Seat(c2).Nickname(), live.Seat(c2).Nickname());
  }
  // Forward, one step at a time.
  ASSERT_EQ(player.RecordIndex(), 1);
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(watch.model.Bytes(), states[static_cast<size_t>(i)]) << "step " << i;
    player.NextStep();
  }
  // Chosen steps: back from the end, by seeking, one step back from each.
  for (int at : {count, count - 1, count / 2, 37, 5, 1, 0, count / 3}) {
    player.SeekToIndex(at);
    EXPECT_EQ(watch.model.Bytes(), states[static_cast<size_t>(at)]) << "seek " << at;
    if (at == 0) continue;
    player.PrevStep();
    EXPECT_EQ(watch.model.Bytes(), states[static_cast<size_t>(at - 1)]) << "back from " << at;
  }
  EXPECT_EQ(watch.host.acted, 0);
}

}  // namespace
