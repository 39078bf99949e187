// Auto-play against the table server's three robots: the own claims pass
// through the claim flow, the own throws are the auto-play discard sent by
// the play senders. Fifty seeded bouts must each end with a zero-sum result;
// a stall (no result within the wait) fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/auto_discard.h"
#include "mahjong/claim_flow.h"
#include "mahjong/connection_play_link.h"
#include "net/support/recording_sink.h"
#include "platform/bytes.h"
#include "rules/tile.h"
#include "session/game_connection.h"
#include "tableserver/table_server.h"

namespace {

// Passed unchanged to the tile value, the flower test and the discard choice, so that all three
// read a tile id under the same rules.
constexpr int kOptions = 0x80003000;
constexpr int kBouts = 50;

// A read past the end gives 0, which the callers cannot tell from a real 0 such as chair 0 or tile
// id 0.
int32_t W(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? platform::GetLeI32(b.data() + at) : 0;
}

class Host : public GameConnectionHost {
 public:
  int32_t GetUserID() override { return 501; }
  int32_t GetRoomID() override { return 1; }
  int32_t GetTableNO() override { return 1; }
  // The literals further down rely on this chair: the turn and draw checks compare with 0, a throw
  // by chair 0 counts as the own one, and options[0] is the own offer.
  int32_t GetChairNO() override { return 0; }
  std::string GetMachineId() override { return "AUTOPLAY-0001"; }
  bool GetOwnUserFlags(int32_t* flags) override {
    *flags = 0;
    return true;
  }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0);
    return true;
  }
};

// The own row as the claims see it: slot 0 the drawn tile, then the hand.
class Table : public ClaimViewHost {
 public:
  std::vector<int32_t> hand;  // without the drawn tile
  int32_t drawn = -1;
  AutoRemaining remaining{};
  // Slot 0 is there even without a drawn tile, then with id -1 and a false flag, so hand[i] is at
  // row index i + 1.
  std::vector<OwnTile> OwnRow() override {
    std::vector<OwnTile> row;
    row.push_back({drawn, drawn >= 0, 0, false});
    for (int32_t id : hand) row.push_back({id, true, 0, false});
    return row;
  }
  // The thrown tile leaves the row here, as play() does not remove it itself. It must be the drawn
  // tile or one in the hand. With 20 drawn and 8 thrown from the hand, 8 is erased, 20 joins the
  // hand and the drawn slot is empty again.
  void AnimateOwnThrow(int32_t tile) override {
    if (drawn == tile) {
      drawn = -1;
    } else {
      hand.erase(std::find(hand.begin(), hand.end(), tile));
      if (drawn >= 0) hand.push_back(drawn);
      drawn = -1;
    }
  }
  // Takes one copy off the count of tiles still unseen. Values outside 1 to kAutoValues - 1 are
  // skipped, and the floor at 0 holds when a tile is counted more than once.
  void Seen(int32_t id) {
    const int v = GetTileValue(id, kOptions);
    if (v > 0 && v < kAutoValues && remaining[v] > 0) --remaining[v];
  }
};

}  // namespace

TEST(AutoPlayBouts, FiftySeededBoutsEndZeroSumWithoutAStall) {
  tableserver::ServerOptions o;
  o.game.robots = 3;
  o.game.robotDelayMs = 0;
  o.game.bouts = kBouts;
  o.game.graceMs = 50;  // the server draws at once for a person who waits
  o.game.seed = 24;
  tableserver::TableServer server(o);
  ASSERT_TRUE(server.Start());
  Host host;
  CGameConnection c(&host);
  qmt_test::RecordingSink sink;
  c.SetNotifyThread(&sink);
  c.InitCodec();
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), nullptr));
  std::string text;
  ASSERT_TRUE(c.EnterGame(&text)) << text;

  ConnectionPlayLink link(&c);
  // User, room, table and chair repeat what Host returns; change them together.
  play::PlayRequests requests(&link, play::TableBody{501, 1, 1, 0}, host.GetMachineId());
  Table table;
  ClaimFlow flow(&requests, &table, ClaimRules{});
  const AIWeights weights;

  int results = 0, throws = 0, refusedThrows = 0, passes = 0;
  // The own turn: flowers first, then the auto-play discard.
  auto play = [&]() {
    // Each pass replaces one flower, so two flowers take two requests and the third pass breaks
    // out. The bound keeps a run of flower replacements from looping without end.
    for (int guard = 0; guard < 8; ++guard) {
      std::vector<int32_t> all = table.hand;
      if (table.drawn >= 0) all.push_back(table.drawn);
      auto f = std::find_if(all.begin(), all.end(), [](int id) { return IsFlowerTile(id, -1, -1, kOptions) != 0; });
      if (f == all.end()) break;
      const int32_t flower = *f;
      play::DrawReply d;
      // A fatal assertion leaves only this lambda: the failure is recorded, but the message loop
      // below runs on.
      ASSERT_TRUE(requests.SendFlower(flower, &d));
      if (table.drawn == flower) table.drawn = -1;
      else table.hand.erase(std::find(table.hand.begin(), table.hand.end(), flower));
      // If the flower came from the hand, the drawn tile is still held and must move into the hand
      // before the replacement overwrites it.
      if (table.drawn >= 0) table.hand.push_back(table.drawn);
      table.drawn = d.tile;
      if (d.tile < 0) return;  // no replacement: the turn moved on
    }
    // A hand start puts all the tiles into the hand with none drawn. The last one then fills slot
    // 0, so 14 dealt tiles become 13 and a drawn one.
    if (table.drawn < 0 && !table.hand.empty()) {
      table.drawn = table.hand.back();
      table.hand.pop_back();
    }
    const std::vector<OwnTile> row = table.OwnRow();
    AutoIds ids;
    ids.fill(-1);
    std::array<bool, kAutoSlots> held{};
    // Ids keep their row index, so the slot chosen below can be looked up directly in ids; unused
    // slots stay at -1.
    for (size_t i = 0; i < row.size() && i < static_cast<size_t>(kAutoHandSlots); ++i) {
      ids[i] = row[i].id;
      held[i] = row[i].id >= 0;
    }
    // The meld suits are empty because this test passes on every offer and declares no kong.
    const int slot = ChooseAutoDiscard(weights, ids, held, table.remaining, AutoMeldSuits{}, kOptions);
    ASSERT_GE(slot, 0) << "auto-play found nothing to throw";
    flow.SetTurnArrow(kTurnArrowOwn);
    if (flow.ThrowTile(ids[static_cast<size_t>(slot)])) ++throws;
    else ++refusedThrows;
  };

  ASSERT_TRUE(c.SendStart(&text)) << text;
  size_t seen = 0;
  auto last = std::chrono::steady_clock::now();
  while (results < kBouts) {
    // A snapshot: notifications that arrive while it is worked through are picked up on the next
    // round, from index seen on.
    std::vector<qmt_test::Delivered> items = sink.Items();
    if (items.size() == seen) {
      ASSERT_LT(std::chrono::steady_clock::now() - last, std::chrono::seconds(10))
          << "stalled after " << results << " bouts";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    last = std::chrono::steady_clock::now();
    for (; seen < items.size(); ++seen) {
      const qmt_test::Delivered& m = items[seen];
      if (m.id == 211040) {
        table.hand.clear();
        table.drawn = -1;
        // Four copies of each value, less those dealt to the own hand: three alike in the hand
        // leave 1.
        table.remaining.fill(4);
        for (size_t k = 0; k < 32; ++k)
          if (W(m.data, 212 + 4 * k) >= 0) table.hand.push_back(W(m.data, 212 + 4 * k));
        for (int32_t id : table.hand) table.Seen(id);
        // If chair 0 has the first turn it throws from the dealt tiles; otherwise its turn comes
        // with a draw notification.
        if (W(m.data, 52) == 0) play();
      } else if (m.id == 229160) {
        if (W(m.data, 0) == 0) {
          if (table.drawn >= 0) table.hand.push_back(table.drawn);
          table.drawn = W(m.data, 4);
          table.Seen(table.drawn);
          play();
        }
      } else if (m.id == 222170) {
        // Counted before the own throws are skipped, so it runs for every chair's throw.
        table.Seen(W(m.data, 84));
        if (W(m.data, 4) == 0) continue;
        std::array<int32_t, 8> options{};
        for (size_t chair = 0; chair < 8; ++chair) options[chair] = W(m.data, 24 + 4 * chair);
        flow.OnThrown(W(m.data, 4), options, W(m.data, 84));
        if (options[0] != 0) {
          // Auto-play passes on every offer, on its second tick.
          flow.SetAutoPlayOn(true);
          int step = 0;
          // A step of 0 means nothing was done on that tick. The loop ends at the first other
          // value, and four ticks leave room beyond the second.
          for (int tick = 0; tick < 4 && step == 0; ++tick) step = flow.AutoPlayStep();
          flow.SetAutoPlayOn(false);
          EXPECT_EQ(step, 1);
          ++passes;
        }
      } else if (m.id == 211080) {
        ++results;
        // 64 bits wide, so that adding four 32-bit scores cannot overflow and hide a wrong sum.
        int64_t sum = 0;
        for (size_t chair = 0; chair < 4; ++chair) sum += W(m.data, 160 + 4 * chair);
        EXPECT_EQ(sum, 0) << "bout " << results;
        // No start follows the last bout, so the server is asked for exactly kBouts of them.
        if (results < kBouts) {
          ASSERT_TRUE(c.SendStart(&text)) << text;
        }
      }
    }
  }
  EXPECT_EQ(results, kBouts);
  EXPECT_GT(throws, kBouts);
  EXPECT_EQ(refusedThrows, 0);
  EXPECT_TRUE(server.WaitFinished(5000));
  (void)passes;
}
