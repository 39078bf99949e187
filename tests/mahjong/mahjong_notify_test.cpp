// The mahjong dispatcher: routes to the view, and drops records too short
// for their fields or naming chairs outside the table before any handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mahjong/mahjong_notify.h"
#include "platform/bytes.h"

namespace {

// Feeds raw little-endian records to the dispatcher and checks what reaches a view that only logs
// its calls. Host hands out that view and supplies the two flags that hold back refreshes and
// see-cards requests. The tests build their bytes with Record and mostly pass them through Send. A
// result of 1 means the record was accepted, even if a flag kept it from the view, and 0 means it
// was dropped.
struct View : MahjongViewLink {
  std::vector<std::string> calls;
  std::vector<int32_t> shown;
  int OnPlayerReady(int chair) override { calls.push_back("ready" + std::to_string(chair)); return 1; }
  int OnTableRefresh() override { calls.push_back("refresh"); return 1; }
  int OnAskSeeCards(const uint8_t*, size_t) override { calls.push_back("ask"); return 1; }
  int OnCardsThrown(const uint8_t*, size_t) override { calls.push_back("thrown"); return 1; }
  int OnCardCaught(const uint8_t*, size_t) override { calls.push_back("caught"); return 1; }
  int OnGangDone(int32_t id, const uint8_t*, size_t) override { calls.push_back("gang" + std::to_string(id)); return 1; }
  int OnGameMessage(const uint8_t*, size_t) override { calls.push_back("message"); return 1; }
  int OnShowCards(int chair, const int32_t* tiles, int count) override {
    calls.push_back("show" + std::to_string(chair));
    // Copied, so the tiles can be compared after the call without relying on the pointer.
    shown.assign(tiles, tiles + count);
    return 1;
  }
};

struct Host : MahjongNotifyHost {
  View view;
  bool playing = false, reject = false;
  MahjongViewLink* GetMainGameView() override { return &view; }
  bool IsGamePlaying() override { return playing; }
  bool IsRejectKanPaiAsk() override { return reject; }
};

// Makes n zero bytes, then writes each pair as a byte offset and a 32-bit value. An offset must
// leave four bytes before n, since the write goes through a raw pointer.
std::vector<uint8_t> Record(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> r(n, 0);
  for (auto [at, v] : words) platform::PutLeI32(r.data() + at, v);
  return r;
}

int Send(CMahjongNotify& d, int32_t id, const std::vector<uint8_t>& r) {
  return d.DispatchMessage(id, r.data(), static_cast<int32_t>(r.size()));
}

TEST(MahjongNotify, RoutesCheckedRecordsToTheView) {
  Host host;
  CMahjongNotify d(&host);
  EXPECT_EQ(Send(d, kNotifyPlayerReady, Record(16, {{12, 2}})), 1);
  EXPECT_EQ(Send(d, kNotifyCardsThrown, Record(88, {{4, 3}})), 1);
  EXPECT_EQ(Send(d, kNotifyCardCaught, Record(12, {{0, 1}})), 1);
  EXPECT_EQ(Send(d, kNotifyGangDone2, Record(48, {{12, 0}})), 1);
  // Word 16 is the payload length behind a 20-byte head: 20 + 4 fills the 24 bytes exactly.
  EXPECT_EQ(Send(d, kNotifyGameMessage, Record(24, {{16, 4}})), 1);
  // Chair at 4, count at 8, tiles from 12: 12 + 3 * 4 = 24, so three is the largest count this
  // record can hold.
  EXPECT_EQ(Send(d, kNotifyShowCards, Record(24, {{4, 1}, {8, 3}, {12, 5}, {16, 6}, {20, 7}})), 1);
  EXPECT_EQ(host.view.calls, (std::vector<std::string>{"ready2", "thrown", "caught", "gang229197", "message", "show1"}));
  EXPECT_EQ(host.view.shown, (std::vector<int32_t>{5, 6, 7}));
}

TEST(MahjongNotify, DropsShortRecordsBadChairsAndHostileCounts) {
  struct Case {
    const char* what;
    int32_t id;
    std::vector<uint8_t> record;
  };
  // Several cases sit one step past a limit: 15 bytes where 16 pass, chair 4 where 0 to 3 exist,
  // four tiles needing 12 + 16 = 28 of 24 bytes, a payload ending at 20 + 5 = 25. The count
  // 0x7FFFFFFF times four does not fit in 32 bits, so a bound check must not depend on that
  // product.
  const Case cases[] = {
      {"short ready", kNotifyPlayerReady, Record(15, {})},
      {"ready chair 4", kNotifyPlayerReady, Record(16, {{12, 4}})},
      {"ready chair -1", kNotifyPlayerReady, Record(16, {{12, -1}})},
      {"short throw", kNotifyCardsThrown, Record(87, {})},
      {"thrower 9", kNotifyCardsThrown, Record(88, {{4, 9}})},
      {"gang source chair", kNotifyGangClaimed, Record(48, {{4, 77}})},
      {"show count past the record", kNotifyShowCards, Record(24, {{4, 1}, {8, 4}})},
      {"show count huge", kNotifyShowCards, Record(24, {{4, 1}, {8, 0x7FFFFFFF}})},
      {"show count negative", kNotifyShowCards, Record(24, {{4, 1}, {8, -3}})},
      {"show chair", kNotifyShowCards, Record(24, {{4, 5}, {8, 1}})},
      {"payload past the record", kNotifyGameMessage, Record(24, {{16, 5}})},
      {"payload negative", kNotifyGameMessage, Record(24, {{16, -1}})},
      {"flower chair", kNotifyFlower, Record(28, {{12, 4}})},
  };
  for (const Case& c : cases) {
    // A fresh host per case keeps one case's calls out of the next one's check.
    Host host;
    CMahjongNotify d(&host);
    EXPECT_EQ(Send(d, c.id, c.record), 0) << c.what;
    EXPECT_TRUE(host.view.calls.empty()) << c.what;
  }
  Host host;
  CMahjongNotify d(&host);
  // A null record is dropped even though the stated 16 bytes would be enough for this id.
  EXPECT_EQ(d.DispatchMessage(kNotifyPlayerReady, nullptr, 16), 0);
  EXPECT_EQ(d.DispatchMessage(kNotifyPlayerReady, nullptr, -1), 0);
}

TEST(MahjongNotify, RefreshWaitsForTheBoutAndLookersCanBeRefused) {
  Host host;
  CMahjongNotify d(&host);
  host.playing = true;
  EXPECT_EQ(Send(d, kNotifyTableRefresh, {}), 1);
  host.reject = true;
  EXPECT_EQ(Send(d, kNotifyAskSeeCards, Record(4, {{0, 77}})), 1);
  EXPECT_TRUE(host.view.calls.empty());
  host.playing = false;
  host.reject = false;
  Send(d, kNotifyTableRefresh, {});
  Send(d, kNotifyAskSeeCards, Record(4, {{0, 77}}));
  // Exactly one refresh and one ask: the two held back earlier were not queued for later, so only
  // the repeated sends show up.
  EXPECT_EQ(host.view.calls, (std::vector<std::string>{"refresh", "ask"}));
}

TEST(MahjongNotify, RemembersTheInnerIdOfGameMessagesOnly) {
  Host host;
  CMahjongNotify d(&host);
  const std::vector<uint8_t> r = Record(20, {{8, 19840329}});
  // The inner id takes bytes 8 to 11, so the stated length must reach 12. In the last call below
  // the buffer still has 20 bytes, but the length of 8 decides and the id is remembered as 0.
  d.SetLastMessage(kNotifyGameMessage, r.data(), 20);
  EXPECT_EQ(d.Remembered()[0], kNotifyGameMessage);
  EXPECT_EQ(d.Remembered()[1], 19840329);
  EXPECT_EQ(d.Remembered()[2], 20);
  d.SetLastMessage(kNotifyCardsThrown, r.data(), 20);
  EXPECT_EQ(d.Remembered()[1], 0);
  d.SetLastMessage(kNotifyGameMessage, r.data(), 8);  // too short for an inner id
  EXPECT_EQ(d.Remembered()[1], 0);
}

}  // namespace
