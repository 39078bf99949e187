// The mahjong table's wall: deal, head and tail draws, jokers, the test deck
// from test.ini, banker bids and the records of the bout start.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/ini.h"
#include "platform/paths.h"
#include "rules/mahjong_table_fixture.h"
#include "rules/random.h"
#include "rules/support/table_setup.h"

namespace {

void SeatFour(CGameTable& t) {
  for (int c = 0; c < 4; ++c) {
    auto* p = new TablePlayer;
    p->userId = 10 + c;
    p->chair = c;
    // A failed ASSERT leaves this helper but not the test that called it, which would go on with
    // fewer players.
    ASSERT_GT(t.AddPlayer(p), 0);
  }
}

// Every chair's counts agree with the wall records it holds.
void ExpectCountsMatchWall(const CMahjongTable& t) {
  for (int c = 0; c < 4; ++c) {
    TileCounts fromWall;
    // Both conditions are needed, since a record that has left the wall may still name an owner.
    // The value is suit * 10 + rank, the same key that the hand counts use.
    for (const auto& w : t.Wall())
      if (w.status == WALL_HELD && w.owner == c) fromWall.Add(w.suit * 10 + w.rank, 1);
    EXPECT_EQ(fromWall, t.Counts(c)) << "chair " << c;
  }
}

// The banker's 14 tiles and 13 for each of the other three make the 53 dealt tiles, which also fix
// where the next head draw begins.
TEST(MahjongWall, SeededBoutDealsFourteenAndThirteen) {
  ScopedHome home;
  SeedRandom(99);
  CMahjongTable t{TableRuleParams{}};
  SeatFour(t);
  int chair = 0;
  ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
  ASSERT_EQ(t.Wall().size(), 144u);
  std::vector<int> ids;
  for (const auto& w : t.Wall()) ids.push_back(w.id);
  std::sort(ids.begin(), ids.end());
  // Sorted ids equal to their own index prove that the wall is a permutation of 0 to 143, with no
  // tile lost or doubled.
  for (int i = 0; i < 144; ++i) ASSERT_EQ(ids[i], i);
  const int banker = t.Banker();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t.CountHandTiles(c), c == banker ? 14 : 13);
  EXPECT_EQ(t.DealtCount(), 53);
  // The deal runs on from the wall start and wraps: a start of 100 would put the next head at 153
  // % 144 = 9.
  EXPECT_EQ(t.NextHeadPosition(), (53 + t.WallStart()) % 144);
  EXPECT_EQ(t.GetCurrentChair(), banker);
  // Both bits of the mask must be set; other status bits may be set as well.
  EXPECT_EQ(t.Status() & 0x101, 0x101);
  // The first dealt tile is the wall start's, taken by the banker.
  EXPECT_EQ(t.Wall()[t.WallStart()].owner, banker);
  ExpectCountsMatchWall(t);
}

// Every third draw comes from the tail while the chair goes round by four. As 3 and 4 share no
// factor, each chair draws from both ends, and the two ends close in on each other until the wall
// is used up.
TEST(MahjongWall, HeadAndTailDrawsMeetWithoutOverlap) {
  ScopedHome home;
  for (int seed : {1, 2, 3}) {
    SeedRandom(seed);
    CMahjongTable t{TableRuleParams{}};
    SeatFour(t);
    int chair = 0;
    ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
    std::set<int> drawn;
    int draws = 0;
    for (int k = 0; !t.IsWallExhausted(); ++k) {
      int id = -1;
      if (k % 3 == 2) {
        id = t.DrawFromTail(k % 4);
      } else {
        // A head draw returns a wall index and a tail draw returns a tile id, so the index is
        // turned into an id before the two kinds are compared.
        const int index = t.DrawFromHead(k % 4);
        id = t.GetWallTileId(index);
      }
      ASSERT_GE(id, 0) << "draw " << k;
      EXPECT_TRUE(drawn.insert(id).second) << "tile drawn twice: " << id;
      ++draws;
    }
    // The deal leaves 144 - 53 = 91 tiles. Drawing exactly that many without a repeat shows that
    // neither end ran into the other, and a further draw from either end gives -1.
    EXPECT_EQ(draws, 144 - 53);
    EXPECT_EQ(t.DrawFromHead(0), -1);
    EXPECT_EQ(t.DrawFromTail(0), -1);
    ExpectCountsMatchWall(t);
  }
}

TEST(MahjongWall, TailDrawOrderWrapsAtTheWallEnd) {
  TestMahjongTable t;
  t.Lay({}, 0, 0x101);
  t.SetWallStart(0);
  std::vector<int> got;
  // The ids are mapped back to wall indices because the order of positions is what is checked.
  // From start 0 the first stack back is 142 and 143, the next 140 and 141, and within a stack the
  // lower index goes first.
  for (int k = 0; k < 4; ++k) got.push_back(t.FindWallIndex(t.DrawFromTail(1)));
  EXPECT_EQ(got, (std::vector<int>{142, 143, 140, 141}));
  EXPECT_EQ(t.TailDraws(), 4);
  EXPECT_EQ(t.Draws(1), 4);
}

TEST(MahjongWall, HeadDrawStepsOverOneRecordOnly) {
  TestMahjongTable t;
  t.Lay({}, 0, 0x101);
  t.SetNextHead(60);
  t.SetTileStatus(60, WALL_OUT);
  // Position 60 is out, so the draw takes 61 and moves the head to 62. Index and id are the same
  // number here, because Lay builds the wall in id order.
  EXPECT_EQ(t.DrawFromHead(2), 61);
  EXPECT_EQ(t.NextHeadPosition(), 62);
  t.SetTileStatus(62, WALL_OUT);
  t.SetTileStatus(63, WALL_OUT);
  // With 62 and 63 both out, a single step finds no tile. The draw fails, and chair 2 still holds
  // just the tile from the first draw.
  EXPECT_EQ(t.DrawFromHead(2), -1);
  EXPECT_EQ(t.CountHandTiles(2), 1);
}

// A burnt tile is the one the next head draw would take; a record that has
// left the wall keeps its owner, and an exhausted wall burns nothing.
TEST(MahjongWall, BurningTakesOnlyATileStillInTheWall) {
  const struct {
    const char* why;
    std::vector<int> held;  // ids (= wall indices) chair 1 holds
    // At 144 the wall counts as exhausted even though its records are still marked as in the wall,
    // so nothing may be burnt.
    int dealt;
    int burnt;    // -1: none
    // The head moves to just past the burnt tile, and stays at 60 when none is burnt.
    int newHead;
  } kCases[] = {
      {"the head tile", {}, 53, 60, 61},
      {"a held head tile is stepped over", {60}, 53, 61, 62},
      {"no tile in the wall at the head", {60, 61}, 53, -1, 60},
      {"an exhausted wall", {}, 144, -1, 60},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    TestMahjongTable t;
    t.Lay({{}, c.held}, 0, 0x101);
    // Lay sets the dealt count to 53, so the case's own count has to be set after it.
    t.SetDealtCount(c.dealt);
    t.SetNextHead(60);
    EXPECT_EQ(t.DiscardWallTile(0), c.newHead);
    EXPECT_EQ(t.NextHeadPosition(), c.newHead);
    EXPECT_EQ(t.DealtCount(), c.dealt + (c.burnt >= 0 ? 1 : 0));
    for (int p : {60, 61}) {
      const bool held = std::find(c.held.begin(), c.held.end(), p) != c.held.end();
      // Held comes first: a tile in chair 1's hand must stay held even when it lies at the head.
      // Of the other positions the burnt one goes out and the rest remain in the wall.
      const int want = held ? WALL_HELD : p == c.burnt ? WALL_OUT : WALL_IN_WALL;
      EXPECT_EQ(t.Wall()[p].status, want) << p;
      if (held) {
        EXPECT_EQ(t.Wall()[p].owner, 1) << p;
      }
    }
    ExpectCountsMatchWall(t);
  }
}

TEST(MahjongWall, WallStartJokersAndNextTile) {
  TestMahjongTable t;
  t.Lay({}, 0, 0x101);
  t.SetBankerRaw(1);
  t.SetDice(3, 4);
  // Banker 1 with dice 3 and 4 gives 36 * 2 + 14 = 86.
  EXPECT_EQ(t.CalcWallStart(), (36 * (1 + 4 - 3) + 14) % 144);
  t.SetWallStart(5);
  EXPECT_EQ(t.CalcJokerIndicatorPos(), -1);
  t.SetOptions(0x80003001u);
  // Fourteen positions back from start 5 wraps to 135. With the options unset, the call above
  // gives -1 for no indicator.
  EXPECT_EQ(t.CalcJokerIndicatorPos(), (5 + 144 - 14) % 144);
  // The next tile cycles within its group. In a suit the id goes up by one and the last id returns
  // to the first, 35 to 0. Honours have seven ids per copy: 111 is the fourth wind and goes to the
  // first, 108, while 114 is the last dragon and goes to the first dragon, 112. Later copies land
  // on copy 0 as well, so 132 gives 108 and 135 gives 112.
  const std::pair<int, int> next[] = {{8, 9}, {35, 0}, {71, 36}, {107, 72}, {111, 108}, {132, 108},
                                      {114, 112}, {135, 112}, {108, 109}};
  for (auto [id, want] : next) EXPECT_EQ(t.NextTileId(id), want) << id;
}

TEST(MahjongWall, StartInfoWithoutJokers) {
  ScopedHome home;
  SeedRandom(5);
  CMahjongTable t{TableRuleParams{}};
  SeatFour(t);
  int chair = 0;
  ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
  std::array<uint8_t, CMahjongTable::kStartInfoSize> info{};
  ASSERT_EQ(t.FillStartData(info, 0, 0), 1);
  EXPECT_EQ(GetRecordWord(info, 32), 1);
  EXPECT_EQ(GetRecordWord(info, 44), t.Banker());
  EXPECT_EQ(GetRecordWord(info, 128), t.WallStart());
  // Without jokers these four words must hold -1, since 0 is a valid tile id.
  for (size_t off : {132u, 136u, 140u, 144u}) EXPECT_EQ(GetRecordWord(info, off), -1) << off;
  EXPECT_EQ(GetRecordWord(info, 124), 1);
  EXPECT_EQ(GetRecordWord(info, 152), t.NextHeadPosition());
  EXPECT_EQ(GetRecordWord(info, 160), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data())), t.BoutId());
}

TEST(MahjongTestDeck, AWrittenDeckIsDealtAsWritten) {
  ScopedHome home;
  const std::string ini = CMahjongTable::TestIniPath();
  std::string total;
  // The deck is written as ids each followed by a bar, highest first, so wall position i must hold
  // 143 - i. A shuffled wall would not match.
  for (int i = 143; i >= 0; --i) total += std::to_string(i) + "|";
  platform::IniWriteInt(ini, "Card", "Made", 1);
  platform::IniWriteString(ini, "Card", "Total", total);
  CMahjongTable t{TableRuleParams{}};
  SeatFour(t);
  int chair = 0;
  ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
  for (int i = 0; i < 144; ++i) ASSERT_EQ(t.Wall()[i].id, 143 - i);
  // Starting from 5 shows that the 0 returned is not simply the value passed in.
  int v = 5;
  EXPECT_EQ(t.LoadOrSaveTestValue("Banker", v), 0);  // read back, default 0
}

TEST(MahjongTestDeck, ListedIdsComeFirstAndTheRestKeepTheirOrder) {
  ScopedHome home;
  const std::string ini = CMahjongTable::TestIniPath();
  platform::IniWriteInt(ini, "Card", "Made", 1);
  std::vector<int> shuffled(144);
  for (int i = 0; i < 144; ++i) shuffled[i] = (i * 5) % 144;
  const struct {
    const char* total;
    std::vector<int> first;
  } kCases[] = {
      {"7|3|100|", {7, 3, 100}},
      {"7|3|100", {7, 3, 100}},
      {"0|", {0}},
      {"143|5||8|", {143, 5}},  // the list ends at the first missing piece
      {"", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.total);
    platform::IniWriteString(ini, "Card", "Total", c.total);
    // The expected deck is the listed ids followed by the shuffled ones that were not listed, in
    // their old order. For 7, 3, 100 it goes on with 0, 5, 10.
    std::vector<int> want = c.first;
    for (int id : shuffled)
      if (std::find(c.first.begin(), c.first.end(), id) == c.first.end()) want.push_back(id);
    std::vector<int> ids = shuffled;
    TestMahjongTable t;
    t.LoadOrSaveTestDeck(ids);
    EXPECT_EQ(ids, want);
  }
  // Dealt from such a deck: the first listed tile opens the wall.
  platform::IniWriteString(ini, "Card", "Total", "143|142|");
  CMahjongTable t{TableRuleParams{}};
  SeatFour(t);
  int chair = 0;
  ASSERT_EQ(t.StartBout(&chair, OpenSettings(1)), 1);
  EXPECT_EQ(t.Wall()[0].id, 143);
  EXPECT_EQ(t.Wall()[1].id, 142);
  // Moving listed ids to the front must not lose or double a tile, so the dealt wall is checked as
  // a permutation again.
  std::vector<int> all;
  for (const auto& w : t.Wall()) all.push_back(w.id);
  std::sort(all.begin(), all.end());
  for (int i = 0; i < 144; ++i) ASSERT_EQ(all[i], i);
  ExpectCountsMatchWall(t);
}

TEST(MahjongTestDeck, ADeckWithABadIdIsIgnored) {
  ScopedHome home;
  const std::string ini = CMahjongTable::TestIniPath();
  // The lists fail on a repeated id, a piece that is no number, or an id outside 0 to 143. One bad
  // piece rejects the whole list: in 3|144| the valid 3 is not moved to the front either.
  const char* bad[] = {"0|0|1|2|", "0|1|x|", "500|", "-1|", "3|144|", "5|7|5|"};
  for (const char* total : bad) {
    SCOPED_TRACE(total);
    platform::IniWriteInt(ini, "Card", "Made", 1);
    platform::IniWriteString(ini, "Card", "Total", total);
    std::vector<int> ids(144);
    for (int i = 0; i < 144; ++i) ids[i] = (i * 5) % 144;
    const auto before = ids;
    TestMahjongTable t;
    t.LoadOrSaveTestDeck(ids);
    EXPECT_EQ(ids, before);
  }
  // A short list that keeps the tiles a permutation is taken; the rest stays.
  platform::IniWriteString(ini, "Card", "Total", "1|0|");
  std::vector<int> ids(144);
  for (int i = 0; i < 144; ++i) ids[i] = i;
  TestMahjongTable t;
  t.LoadOrSaveTestDeck(ids);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[2], 2);
}

TEST(MahjongTestDeck, TheLiveWallIsSavedOnlyWhenAsked) {
  ScopedHome home;
  const std::string ini = CMahjongTable::TestIniPath();
  std::vector<int> ids(144);
  for (int i = 0; i < 144; ++i) ids[i] = i;
  TestMahjongTable t;
  t.LoadOrSaveTestDeck(ids);
  // Without saving turned on, the call must not even create the file.
  EXPECT_FALSE(platform::FileExists(ini));
  t.SetTestDeckSaving(true);
  t.LoadOrSaveTestDeck(ids);
  const std::string total = platform::IniReadString(ini, "Card", "Total", "");
  // One bar per id means that the last id has one too, the same form that the loading tests write.
  EXPECT_EQ(std::count(total.begin(), total.end(), '|'), 144);
  EXPECT_EQ(total.substr(0, 6), "0|1|2|");
}

TEST(MahjongBids, BidsStayInsideTheirRecordsWithOneIndexBase) {
  TableRuleParams p;
  p.options |= kOptAllBid;
  TestMahjongTable t(p);
  t.Lay({}, 0, 0x10);
  // The fourth field is the chair, the last is the amount, and a 1 in the fifth marks a pass. The
  // chairs bid in seat order 0, 3, 2, 1. With kOptAllBid the bidding is done at the fourth bid,
  // and chair 2 wins with 200.
  const BidRequest bids[] = {{0, 0, 0, 0, 0, 150}, {0, 0, 0, 3, 1, 0}, {0, 0, 0, 2, 0, 200}, {0, 0, 0, 1, 0, 120}};
  int done = 0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.OnBankerBid(bids[i], &done), 1);
    EXPECT_EQ(done, i == 3 ? 1 : 0);
  }
  EXPECT_EQ(t.Bid(0).chair, 0);
  EXPECT_EQ(t.Bid(0).value, 150);
  EXPECT_EQ(t.Banker(), 2);
  EXPECT_EQ(t.CurrentBid(), 200);
  // Four records are used by now, so this fills the rest up to kMaxBids. The next bid must be
  // refused without raising the count.
  for (int i = 4; i < CMahjongTable::kMaxBids; ++i) EXPECT_EQ(t.OnBankerBid(bids[1], &done), 1);
  EXPECT_EQ(t.OnBankerBid(bids[1], &done), 0);  // the 33rd bid has no record
  EXPECT_EQ(t.BidCount(), CMahjongTable::kMaxBids);
  const BidRequest stranger{0, 0, 0, 8, 0, 999};
  EXPECT_EQ(t.OnBankerBid(stranger, &done), 0);
}

TEST(MahjongBids, HighBidWinsAtOnce) {
  TestMahjongTable t;
  t.Lay({}, 0, 0x10);
  int done = 0;
  // A bid of 300 leaves the bidding open and passes the turn from chair 0 to chair 3, while 400
  // closes it before chairs 2 and 1 have bid.
  t.OnBankerBid(BidRequest{0, 0, 0, 0, 0, 300}, &done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(t.GetCurrentChair(), 3);  // next chair bids
  t.OnBankerBid(BidRequest{0, 0, 0, 3, 0, 400}, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.Banker(), 3);
  t.StartAtBankerAfterBids();
  EXPECT_EQ(t.GetCurrentChair(), 3);
  // The banker plays on team 0 against team 1, where chair 0 is now.
  EXPECT_EQ(t.Team(3), 0);
  EXPECT_EQ(t.Team(0), 1);
}

TEST(MahjongBids, LowBidModeKeepsTheLowestBid) {
  TableRuleParams p;
  p.options |= kOptAllBid | kOptLowBid;
  TestMahjongTable t(p);
  t.Lay({}, 0, 0x10);
  int done = 0;
  // Chair 3 passes, so its 10 does not count although it is the lowest number. Among 150, 80 and
  // 90 the 80 of chair 2 wins.
  const BidRequest bids[] = {{0, 0, 0, 0, 0, 150}, {0, 0, 0, 3, 1, 10}, {0, 0, 0, 2, 0, 80}, {0, 0, 0, 1, 0, 90}};
  for (const BidRequest& b : bids) t.OnBankerBid(b, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.Banker(), 2);
  EXPECT_EQ(t.CurrentBid(), 80);
  // A bid at the low limit ends the bidding at once.
  TestMahjongTable u(p);
  u.Lay({}, 0, 0x10);
  // An amount of 0 closes the bidding on the first bid, even though kOptAllBid is set.
  u.OnBankerBid(BidRequest{0, 0, 0, 3, 0, 0}, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(u.Banker(), 3);
  EXPECT_EQ(u.CurrentBid(), 0);
}

}  // namespace
