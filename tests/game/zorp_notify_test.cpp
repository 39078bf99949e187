// The game's dispatcher: hand start, result, full table record, the random
// table's start and the replay state, each checked for length first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "platform/bytes.h"

namespace {

// Raw byte records go through CZorpNotify into a fake host, and the tests then read back what
// changed. View logs its calls in order, while Host keeps a real CZorpGameData, so round numbers
// and bout status come from the dispatcher's own parsing. Each test or case builds a fresh Host,
// so nothing carries over between them except the static replay state.
struct View : MahjongViewLink {
  std::vector<std::string> calls;
  int WriteRoundHeader() override { calls.push_back("header"); return 1; }
  int OnRoundEnd(const uint8_t*, size_t) override { calls.push_back("end"); return 1; }
  void ClearTableSprites() override { calls.push_back("clear"); }
  int OnEnterRunningGame() override { calls.push_back("enter"); return 1; }
};

struct Host : ZorpNotifyHost {
  View view;
  // Both data getters return this one object, so a write made through either is visible to the
  // assertions.
  CZorpGameData data;
  bool playing = false;
  int results = 0, frameRandom = 0;
  std::vector<uint8_t> players;
  MahjongViewLink* GetMainGameView() override { return &view; }
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  void SetGamePlaying() override { playing = true; }
  void ClearGamePlaying() override { playing = false; }
  void OnAppGameResult(const uint8_t*, size_t) override { ++results; }
  void SetPlayersFromList(const uint8_t* d, size_t n) override { players.assign(d, d + n); }
};

int Send(CZorpNotify& d, int32_t id, const std::vector<uint8_t>& r) {
  // The vector's real size is passed as the length, so a test picks the length check it hits by
  // sizing its record.
  return d.DispatchMessage(id, r.data(), static_cast<int32_t>(r.size()));
}

std::vector<uint8_t> Start(int32_t round) {
  std::vector<uint8_t> r(948, 0);
  platform::PutLeI32(r.data() + 32, round);
  platform::PutLeI32(r.data() + 56, kStatusBoutRuns);
  return r;
}

TEST(ZorpNotify, HandStartResultAndTableRecord) {
  Host host;
  CZorpNotify d(&host);
  EXPECT_EQ(Send(d, kNotifyHandStart, Start(5)), 1);
  EXPECT_TRUE(host.playing);
  EXPECT_EQ(host.data.GetRoundNo(), 5);
  EXPECT_TRUE(host.data.IsBoutRunning());
  std::vector<uint8_t> result(2676 + 4 * 88, 0);
  platform::PutLeI32(result.data() + 580, 4);
  EXPECT_EQ(Send(d, kNotifyHandResult, result), 1);
  EXPECT_FALSE(host.playing);
  EXPECT_FALSE(host.data.IsBoutRunning());
  EXPECT_EQ(host.results, 1);
  // Round 9 differs from the 5 set earlier, which proves that this record replaced the number.
  std::vector<uint8_t> table(6072, 0);
  platform::PutLeI32(table.data() + 32, 9);
  EXPECT_EQ(Send(d, kNotifyTableRecord, table), 1);
  EXPECT_EQ(host.data.GetRoundNo(), 9);
  // The log spans all three messages, so an extra, missing or reordered view call fails here.
  EXPECT_EQ(host.view.calls, (std::vector<std::string>{"header", "end", "clear", "enter"}));
}

TEST(ZorpNotify, ShortRecordsAreDroppedBeforeAnythingChanges) {
  struct Case {
    int32_t id;
    size_t length;
  };
  // The first three lengths are one byte below what is accepted: 932, 2676 and 6072.
  const Case cases[] = {{kNotifyHandStart, 931}, {kNotifyHandResult, 2675}, {kNotifyTableRecord, 6071},
                        {kNotifyHandStart, 0}};
  for (const Case& c : cases) {
    Host host;
    CZorpNotify d(&host);
    // The filler is non-zero, so a round number read from a short record would not pass for the
    // untouched 0.
    std::vector<uint8_t> r(c.length, 0x11);
    EXPECT_EQ(Send(d, c.id, r), 0) << c.id;
    EXPECT_FALSE(host.playing);
    EXPECT_EQ(host.results, 0);
    EXPECT_EQ(host.data.GetRoundNo(), 0);
    EXPECT_TRUE(host.view.calls.empty()) << c.id;
  }
  Host host;
  CZorpNotify d(&host);
  // The length is sufficient here, so only the null pointer can cause the refusal.
  EXPECT_EQ(d.DispatchMessage(kNotifyTableRecord, nullptr, 6072), 0);
}

TEST(ZorpNotify, RandomTableStartsTheHandAfterItsPlayers) {
  struct Case {
    int32_t players;
    size_t tail;  // bytes after the player entries
    bool starts;
  };
  // Nine players would need 9 * 136 = 1224 bytes of entries; the record omits them and must be
  // refused despite its full tail.
  const Case cases[] = {{2, 948, true}, {4, 932, true}, {2, 931, false}, {2, 0, false}, {9, 948, false}};
  for (const Case& c : cases) {
    Host host;
    CZorpNotify d(&host);
    const size_t entries = static_cast<size_t>(std::max(c.players, 0)) * 136;
    // For four players and a 932-byte tail this gives 64 + 544 + 932 = 1540 bytes.
    std::vector<uint8_t> r(64 + (c.players <= 4 ? entries : 0) + c.tail, 0);
    platform::PutLeI32(r.data() + 8, c.players);
    // The round number sits 32 bytes into the tail, so a tail under 36 bytes has no room for it.
    if (c.players <= 4 && c.tail >= 36) platform::PutLeI32(r.data() + 64 + entries + 32, 12);
    Send(d, 211028, r);
    EXPECT_EQ(host.playing, c.starts) << c.players << " " << c.tail;
    EXPECT_EQ(host.data.GetRoundNo(), c.starts ? 12 : 0) << c.players << " " << c.tail;
  }
}

TEST(ZorpNotify, ReplayStateKeepsAtMost512Bytes) {
  Host host;
  CZorpNotify d(&host);
  std::vector<uint8_t> r(700, 0x33);
  // The return value is the full 700, although only 512 bytes are kept; index 511 is the last of
  // them.
  EXPECT_EQ(Send(d, kNotifyReplayState, r), 700);
  EXPECT_EQ(CZorpNotify::ReplayState()[511], 0x33);
}

TEST(ZorpNotify, LeaveNoticeNamesTheChairOnlyWhenItIsOne) {
  struct Notices : Host {
    std::vector<std::string> texts;
    std::string GetPlayerDisplayName(int chair) override { return "玩家" + std::to_string(chair); }
    void ShowLeaveNotice(const std::string& text, int, uint32_t, const std::string&) override { texts.push_back(text); }
  };
  Notices host;
  CZorpNotify d(&host);
  std::vector<uint8_t> r(28, 0);
  platform::PutLeI32(r.data() + 4, 2);
  platform::PutLeI32(r.data() + 8, 1);
  // Negative amounts appear in the notice without their sign: -30 as 30分 and -200 as 200两.
  platform::PutLeI32(r.data() + 20, -30);
  platform::PutLeI32(r.data() + 24, -200);
  Send(d, 211000, r);
  // Chair 6 is not at the table, so the second send must add no text.
  platform::PutLeI32(r.data() + 4, 6);
  Send(d, 211000, r);
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host.texts[0], "玩家2 已经强行退出，游戏结束。(扣除200两,30分)");
}

}  // namespace
