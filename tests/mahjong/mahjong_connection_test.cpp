// Play requests without a server: every one fails, sent-and-forgotten ones
// too, and a throw never sends more than its body holds. The report of a
// failed notification handler carries the table, the id with a game
// message's inner id, and the remembered last notification.
#include <gtest/gtest.h>

#include <vector>

#include "mahjong/mahjong_connection.h"
#include "mahjong/play_requests.h"
#include "platform/bytes.h"

namespace {

TEST(MahjongConnection, DisconnectedPlayRequests) {
  GameConnectionHost host;
  CMahjongConnection c(&host);
  std::vector<uint8_t> body(360, 0);
  platform::PutLeI32(body.data() + 100, 1);
  std::string err;
  // Requests that wait for no reply still fail when they never left.
  EXPECT_EQ(c.RequestPass(&err, body.data()), 0);
  EXPECT_EQ(err, "与服务器连接断开。");
  EXPECT_EQ(c.RequestPengClaim(&err, body.data()), 0);
  EXPECT_EQ(c.RequestChiClaim(&err, body.data()), 0);
  EXPECT_EQ(c.RequestThrow(&err, body.data(), body.size()), 0);
  EXPECT_EQ(c.RequestHu(&err, body.data()), 0);
  int32_t out[8] = {};
  EXPECT_EQ(c.RequestCatch(&err, body.data(), out), 0);
  int32_t result = 0;
  EXPECT_EQ(c.RequestChiExecute(&err, &result, body.data()), 0);
  EXPECT_EQ(result, kCodeDisconnected);
  EXPECT_EQ(c.SendGameData(play::kMsgClockOut, 0, nullptr, 1), play::kAnswerRefused);
  EXPECT_EQ(c.SendGameData(play::kMsgClockOut, -4, nullptr, 0), play::kAnswerRefused);
  EXPECT_TRUE(c.SendGameDataWaitReply(play::kMsgViewRebuilt, &result, 0, nullptr).empty());
  EXPECT_EQ(result, play::kAnswerRefused);
  EXPECT_EQ(c.GetRequestTimeout(222080), 5);
  EXPECT_EQ(c.GetRequestTimeout(201001), 15);
}

TEST(MahjongConnection, ThrowCountBeyondTheBodyIsRefused) {
  GameConnectionHost host;
  CMahjongConnection c(&host);
  std::vector<uint8_t> body(360, 0);
  std::string err;
  for (int32_t count : {-1, 65, 0x40000000}) {
    platform::PutLeI32(body.data() + 100, count);
    EXPECT_EQ(c.RequestThrow(&err, body.data(), body.size()), 0) << count;
  }
  EXPECT_EQ(c.RequestThrow(&err, body.data(), 50), 0);
}

TEST(MahjongConnection, GameMessageHeadLayout) {
  uint8_t out[GameMessageHead::kSize] = {};
  GameMessageHead{7, 8, play::kMsgAutoPlayOn, 0, 4}.Write(out);
  EXPECT_EQ(platform::GetLeI32(out), 7);
  EXPECT_EQ(platform::GetLeI32(out + 4), 8);
  EXPECT_EQ(platform::GetLeI32(out + 8), 19840329);
  EXPECT_EQ(platform::GetLeI32(out + 16), 4);
}

class ReportHost : public GameConnectionHost {
 public:
  int32_t GetUserID() override { return 1001; }
  int32_t GetRoomID() override { return 12; }
  int32_t GetTableNO() override { return 7; }
  int32_t GetChairNO() override { return 2; }
  bool IsLookOn() override { return true; }
};

// Records what it sends instead of sending it.
class RecordingConnection : public CMahjongConnection {
 public:
  using CMahjongConnection::CMahjongConnection;
  struct Sent {
    int32_t id;
    std::vector<uint8_t> body;
  };
  std::vector<Sent> sent;
  bool IsConnected() const override { return true; }
  int SendRequest(const QmtNetHeader&, const QmtMessage& request, QmtMessage*, int* timedOut, uint32_t, uint32_t,
                  uint32_t, int, const char*, int) override {
    *timedOut = 0;
    sent.push_back({request.header.Id(), std::vector<uint8_t>(request.data, request.data + request.dataLength)});
    return 1;
  }
};

TEST(MahjongConnection, DispatchErrorReport) {
  ReportHost host;
  RecordingConnection c(&host);
  c.SetRememberedSource([] { return std::array<int32_t, 4>{229500, 19840329, 24, 5}; });
  std::vector<uint8_t> message(20, 0);
  platform::PutLeI32(message.data() + 8, 19840330);
  struct Case {
    int32_t id;
    int32_t length;  // of the record handed over
    int32_t inner;   // word 6 of the report
  };
  const Case cases[] = {
      {229500, 20, 19840330},  // a game message: its inner id
      {229500, 11, 0},         // too short to hold one
      {222170, 20, 0},         // another notification
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    c.sent.clear();
    c.ReportDispatchError(k.id, message.data(), k.length);
    ASSERT_EQ(c.sent.size(), 1u);
    EXPECT_EQ(c.sent[0].id, 201162);
    const std::vector<uint8_t>& b = c.sent[0].body;
    ASSERT_EQ(b.size(), 128u);
    const int32_t want[] = {1001, 12, 7, 2, 1, k.id, k.inner, k.length};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(platform::GetLeI32(b.data() + 4 * i), want[i]) << i;
    const int32_t last[] = {229500, 19840329, 24, 5};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(platform::GetLeI32(b.data() + 36 + 4 * i), last[i]) << i;
    for (size_t at = 52; at < b.size(); ++at) EXPECT_EQ(b[at], 0) << at;
  }
}

}  // namespace
