// A running bout fed as the server sends it: the hand start (211040) and the
// full table record (211160) go through the game's dispatcher into its data,
// and the table's tiles are laid out from there: the wall seen from the own
// seat, the hands, the melds and how they face, a kong grown from a peng, the
// discards and the thrown tile, and the hands opened at the end.
#include <gtest/gtest.h>

#include <vector>

#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/tile_table.h"
#include "platform/bytes.h"

namespace {

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
};

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }
// A word of the play state (from byte 196).
void PutPlay(std::vector<uint8_t>& r, int word, int32_t v) { Put(r, 196 + 4 * static_cast<size_t>(word), v); }

constexpr int kOwn = 1;

std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 44, 1);       // banker: the own chair
  Put(r, 52, 1);       // the banker's turn
  Put(r, 56, 0x101);   // a bout runs, the turn chair must throw
  Put(r, 128, 40);     // wall start
  Put(r, 144, -1);     // no joker indicator
  Put(r, 152, 40 + 53);  // 4 x 13 + 1 tiles dealt
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), 13);
  Put(r, 196 + 4 * kOwn, 14);
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? 4 * i % 136 : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  return r;
}

TEST(BoutTable, HandStartLandsWhereTheTableReadsIt) {
  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> start = HandStart();
  ASSERT_EQ(notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
  EXPECT_EQ(host.data.GetChairValue(kOwn), 14);
  int32_t own[32];
  EXPECT_EQ(host.data.GetOwnTiles(own), 14);
  EXPECT_EQ(own[13], 52);
  EXPECT_EQ(platform::GetLeI32(host.data.GetTableRecord() + 4228), -1);  // flowers
}

TEST(BoutTable, FreshDealFromTheOwnSeat) {
  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> start = HandStart();
  notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size()));
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  // The wall seen from chair 1: sides 0..3 are chairs 1, 2, 3, 0.
  int stacks[4] = {};
  table.GetWallStacksPerSide(stacks);
  EXPECT_EQ(stacks[0] + stacks[1] + stacks[2] + stacks[3], 72);
  const int offsets[4] = {36, 72, 108, 0};
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(table.GetWallSideOffset(side), offsets[side]) << side;
    EXPECT_EQ(table.GetWallSideLength(side), 18);
  }
  table.AllocWallSprites();
  table.ShowWallSprites(true);
  ASSERT_NE(table.WallCard(36), nullptr);
  EXPECT_EQ(table.WallCard(36)->Position, 0);
  EXPECT_EQ(table.WallCard(0)->Position, 3);
  EXPECT_EQ(table.WallCard(37)->SlotIndex, 1);
  // Depths by side: both tiles of a stack take the stack's place in the run.
  const struct {
    int index, depth;
  } depths[] = {{36, 1400 - 36}, {37, 1200 - 36}, {38, 1400 - 38}, {72, 1200}, {73, 1000},
                {108, 108 + 1400}, {109, 108 + 1200}, {111, 110 + 1200}, {0, 1600}, {1, 1400}};
  for (const auto& d : depths) EXPECT_EQ(table.WallCard(d.index)->Depth, d.depth) << d.index;
  table.StartDeal();
  // 53 tiles left the wall from index 40 on.
  int left = 0;
  for (int i = 0; i < 144; ++i) left += table.WallCard(i) != nullptr;
  EXPECT_EQ(left, 144 - 53);
  EXPECT_EQ(table.WallCard(40), nullptr);
  EXPECT_EQ(table.WallCard(92), nullptr);
  EXPECT_NE(table.WallCard(93), nullptr);
  // The banker (own chair) holds 14 tiles face up, the others 13 backs.
  EXPECT_EQ(table.GetLastHandIndex(3), 13);
  ASSERT_NE(table.HandCard(3, 0), nullptr);
  EXPECT_EQ(table.HandCard(3, 0)->CardTileId, 0);
  EXPECT_EQ(table.HandCard(3, 0)->FaceUp, 1);
  EXPECT_EQ(table.HandCard(0, 0), nullptr);
  EXPECT_EQ(table.HandCard(1, 5)->CardTileId, kNoTile);
  // Where they show at 1024 x 768: the own row right to left, the drawn tile apart.
  const TableGeometry g = TableGeometry::For(1024, 768, 1, 25, 824, 764);
  CardFields drawn = *table.HandCard(3, 0), first = *table.HandCard(3, 1);
  EXPECT_EQ(CalcHandPos(drawn, g, 54, 78).x - CalcHandPos(first, g, 54, 78).x, 54 + 12);
  EXPECT_EQ(ChooseCardImage(drawn, g).name, "1024_largecard");
  EXPECT_EQ(ChooseCardImage(*table.HandCard(0, 3), g).name, "1024_side0");
  EXPECT_EQ(ChooseCardImage(*table.WallCard(120), g).name, "1366_deal02");
}

// A table record of a bout under way: chair 2 (opposite) has a peng of the
// tile thrown by chair 3; the own chair (1) a peng of 5 circles thrown by
// chair 0, grown into a kong; discards on every side.
std::vector<uint8_t> RunningTable() {
  std::vector<uint8_t> r(6072, 0);
  Put(r, 44, 0);
  Put(r, 52, 3);     // chair 3's turn
  Put(r, 56, 0x1);   // it has not to throw: it may claim chair 2's last throw
  Put(r, 128, 0);
  Put(r, 144, -1);
  Put(r, 152, 70);
  for (int w = 0; w < 1156; ++w) PutPlay(r, w, -1);
  for (int w : {168, 169, 170, 171, 340, 341, 342, 343, 512, 513, 514, 515, 684, 685, 686, 687, 856, 857, 858, 859})
    PutPlay(r, w, 0);
  // Peng of chair 2: 2 characters, tiles 1 and 10 from the hand, 19 claimed from chair 3.
  const int peng2 = (2 * 6) * 7;
  PutPlay(r, peng2 + 0, 1), PutPlay(r, peng2 + 1, 10), PutPlay(r, peng2 + 2, 19), PutPlay(r, peng2 + 4, 3);
  PutPlay(r, 168 + 2, 1);
  // Peng of the own chair (5 circles): 40, 49 from the hand, 58 claimed from chair 0 ...
  const int peng1 = (1 * 6) * 7;
  PutPlay(r, peng1 + 0, 40), PutPlay(r, peng1 + 1, 49), PutPlay(r, peng1 + 2, 58), PutPlay(r, peng1 + 4, 0);
  PutPlay(r, 168 + 1, 1);
  // ... grown into a kong with 67.
  const int added1 = 688 + (1 * 6) * 7;
  PutPlay(r, added1 + 0, 40), PutPlay(r, added1 + 1, 49), PutPlay(r, added1 + 2, 58), PutPlay(r, added1 + 3, 67);
  PutPlay(r, added1 + 4, 0);
  PutPlay(r, 856 + 1, 1);
  // Discards: chair c has c + 2 of them; chair 2 threw last.
  for (int chair = 0; chair < 4; ++chair) {
    for (int i = 0; i < chair + 2; ++i) PutPlay(r, 860 + 36 * chair + i, 108 + 4 * i + chair);
    PutPlay(r, 1004 + chair, chair + 2);
  }
  // Hands: 10 each, the own 10 known.
  for (int chair = 0; chair < 4; ++chair) Put(r, 4852 + 4 * static_cast<size_t>(chair), 10);
  for (int i = 0; i < 32; ++i) Put(r, 4868 + 4 * static_cast<size_t>(i), i < 10 ? 72 + 4 * i : -1);
  return r;
}

TEST(BoutTable, RunningBoutRebuildsMeldsDiscardsAndTheThrownTile) {
  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> record = RunningTable();
  ASSERT_EQ(notify.DispatchMessage(kNotifyTableRecord, record.data(), static_cast<int32_t>(record.size())), 1);
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  table.RestoreGameView();
  // The own kong in group 0, slots 17..14. Its peng was claimed from chair 0,
  // the previous chair (position 2): the claimed tile lies last, sideways
  // ("middle0"), the two from the hand upright; the added tile lies over
  // the middle one, lifted.
  CardFields* k0 = table.MeldCard(3, 0, 0);
  CardFields* k2 = table.MeldCard(3, 0, 2);
  CardFields* k3 = table.MeldCard(3, 0, 3);
  ASSERT_NE(k0, nullptr);
  ASSERT_NE(k2, nullptr);
  ASSERT_NE(k3, nullptr);
  EXPECT_EQ(k2->CardTileId, 58);
  EXPECT_EQ(k2->ImageFacing, 2);
  EXPECT_EQ(k0->ImageFacing, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table.MeldCard(3, 0, i)->MeldKind, kMeldKong) << i;
    EXPECT_EQ(table.MeldCard(3, 0, i)->MeldLayout, 2) << i;
  }
  EXPECT_EQ(k3->CardTileId, 67);
  EXPECT_EQ(k3->SlotIndex, 3);
  EXPECT_EQ(k3->GroupIndex, 0);
  const TableGeometry g = TableGeometry::For(1366, 768, 1, 25, 1100, 764);
  EXPECT_EQ(ChooseCardImage(*k2, g).name, "1366_middle0");
  EXPECT_EQ(ChooseCardImage(*k0, g).name, "1366_middle3");
  CardFields a = *table.MeldCard(3, 0, 1), b = *k3;
  const CardPoint pa = CalcHandPos(a, g, 44, 60), pb = CalcHandPos(b, g, 44, 60);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y - pb.y, g.V(KongLift3));
  // The own hand: ten known tiles, ascending from the left (slot 10 to 1).
  EXPECT_EQ(table.GetLastHandIndex(3), 10);
  for (int s = 1; s < 10; ++s) {
    EXPECT_GT(CTileTable::GetSortValue(table.HandCard(3, s)->CardTileId),
              CTileTable::GetSortValue(table.HandCard(3, s + 1)->CardTileId));
  }
  // Chair 2 sits at position 0 (the next chair); its peng was claimed from
  // chair 3 (position 1, the seat after position 0): the claimed tile first.
  CardFields* p0 = table.MeldCard(0, 0, 0);
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(p0->CardTileId, 19);
  EXPECT_EQ(p0->ImageFacing, 1);
  EXPECT_EQ(p0->MeldLayout, 0);
  EXPECT_EQ(p0->MeldKind, kMeldPeng);
  EXPECT_EQ(table.GetLastHandIndex(0), 10);
  // Discards by position: chair 3 (position 1) threw five; chair 0 (position
  // 2) threw two, and as chair 3 is to move without having to throw, chair
  // 0 threw last: its last discard is the enlarged thrown tile.
  EXPECT_NE(table.DiscardCard(1, 4), nullptr);
  EXPECT_EQ(table.DiscardCard(1, 5), nullptr);
  EXPECT_NE(table.DiscardCard(2, 0), nullptr);
  EXPECT_EQ(table.DiscardCard(2, 1), nullptr);
  ASSERT_NE(table.ThrownCard(2), nullptr);
  EXPECT_EQ(table.ThrownCard(2)->State, kCardThrown);
  EXPECT_EQ(table.ThrownCard(2)->CardTileId, 108 + 4 * 1 + 0);
  CardFields thrown = *table.ThrownCard(2);
  EXPECT_EQ(ChooseCardImage(thrown, g).name, "1366_largecard");
  // The discards' places: chair 3's fifth discard, top row, right to left.
  CardFields d4 = *table.DiscardCard(1, 4), d3 = *table.DiscardCard(1, 3);
  EXPECT_EQ(CalcDiscardPos(d3, g, 30, 40).x - CalcDiscardPos(d4, g, 30, 40).x, 30);
}

TEST(BoutTable, OpenedHandsFaceUpInState7) {
  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> record = RunningTable();
  notify.DispatchMessage(kNotifyTableRecord, record.data(), static_cast<int32_t>(record.size()));
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  table.RestoreGameView();
  int32_t ids[32];
  std::fill(ids, ids + 32, -1);
  for (int i = 0; i < 10; ++i) ids[i] = 4 * i + 1;
  EXPECT_EQ(table.ShiftHandRight(1, ids), 10);
  table.ShowOpenTile(1, 33);
  for (int s = 0; s <= 10; ++s) {
    ASSERT_NE(table.HandCard(1, s), nullptr) << s;
    EXPECT_EQ(table.HandCard(1, s)->State, kCardOpened);
    EXPECT_EQ(table.HandCard(1, s)->FaceUp, 1);
    EXPECT_EQ(table.HandCard(1, s)->ImageFacing, 3);
  }
  const TableGeometry g = TableGeometry::For(1366, 768, 1, 25, 1100, 764);
  EXPECT_EQ(ChooseCardImage(*table.HandCard(1, 2), g).name, "1366_middle1");
  // Tile 0 of the opened row stands 8 px apart.
  CardFields t0 = *table.HandCard(1, 0), t1 = *table.HandCard(1, 1);
  EXPECT_EQ(CalcOpenTilePos(t1, g, 30, 40).x - CalcOpenTilePos(t0, g, 30, 40).x, 30 + 8);
}

TEST(BoutTable, HostileCountsInTheTableRecordStayInside) {
  Host host;
  CZorpNotify notify(&host);
  std::vector<uint8_t> record = RunningTable();
  PutPlay(record, 168, 0x7FFFFFFF);   // peng count of chair 0
  PutPlay(record, 1004, 5000);        // discard count of chair 0
  Put(record, 4852 + 4 * kOwn, 999);  // own hand count
  Put(record, 148, 0x7FFFFFFF);       // tail draws
  Put(record, 152, -7);               // wall head outside the wall
  notify.DispatchMessage(kNotifyTableRecord, record.data(), static_cast<int32_t>(record.size()));
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  table.RestoreGameView();  // no overrun, no endless loop
  EXPECT_LE(table.GetLastHandIndex(3), 17);
}

TEST(BoutTable, DrawnTileSortsInAndAPengOfAThrowFaces) {
  Host host;
  CZorpNotify notify(&host);
  const std::vector<uint8_t> start = HandStart();
  notify.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size()));
  CTileTable table(&host.data, 144);
  table.SetOwnChair(kOwn);
  table.AllocWallSprites();
  table.StartDeal();
  table.SortHand(3);
  // The own player throws, chair 2 (position 0) throws 4 (a second 2 characters),
  // which the own player (holding 4? no: 13 and 22) cannot peng; chair 3
  // (position 1) throws 52 and the own player pengs it with 53 and 54 ... the
  // hand holds 52 (the 14th tile): peng it with hand tiles 0 and 36 for the test.
  table.ThrowTile(3, 1);
  table.MoveToDiscards(3);
  ASSERT_NE(table.DiscardCard(3, 0), nullptr);
  // Position 1 throws a tile; the own player pengs it.
  CardFields* t = table.HandCard(1, 13);
  ASSERT_NE(t, nullptr);
  table.ThrowTile(1, 13);
  MeldRecord r;
  r.chair = kOwn, r.source = 3, r.claimed = 9;
  int32_t held[32];
  const int n = table.CollectHandTiles(3, held);
  ASSERT_GE(n, 2);
  r.others[0] = held[0], r.others[1] = held[1];
  ASSERT_TRUE(table.PlaceMeld(3, kMeldPeng, r, false));
  EXPECT_EQ(table.MeldCard(3, 0, 1)->CardTileId, 9);  // from the opposite seat: the middle
  EXPECT_EQ(table.MeldCard(3, 0, 1)->ImageFacing, 1);
  EXPECT_EQ(table.ThrownCard(1), nullptr);
  EXPECT_EQ(table.CollectHandTiles(3, held), n - 2);
}

TEST(BoutTable, ClockArrowAndTimeOut) {
  EXPECT_EQ(CTileTable::ArrowSteps(6, 2), (std::vector<int>{5, 4, 3, 2}));
  EXPECT_EQ(CTileTable::ArrowSteps(0, 6), (std::vector<int>{7, 6}));
  EXPECT_EQ(CTileTable::ArrowSteps(2, 4), (std::vector<int>{3, 4}));
  EXPECT_TRUE(CTileTable::ArrowSteps(2, 3).empty());
  CTileTable table(nullptr, 144);
  table.SetClock(1);
  std::vector<int> sent;
  for (int tick = 1; tick <= 25; ++tick) {
    if (table.ClockTick()) sent.push_back(tick);
  }
  // The clock reaches 0 on tick 1; the message goes on the 3rd, 13th and 23rd tick after.
  EXPECT_EQ(sent, (std::vector<int>{4, 14, 24}));
}

}  // namespace
