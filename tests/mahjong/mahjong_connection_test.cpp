// Play requests without a server: every one fails, sent-and-forgotten ones
// too, and a throw never sends more than its body holds.
#include <gtest/gtest.h>

#include <vector>

#include "mahjong/mahjong_connection.h"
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

}  // namespace
