// The table view in a scene with the real table skin, fed through the game's
// dispatcher as the server sends a bout: the deal shows the wall, the own
// hand face up and the others' backs; a throw lands in the middle and goes
// to the thrower's discards when the next chair draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/sprite_object.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"
#include "platform/bytes.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kOwn = 1;

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  MahjongViewLink* view = nullptr;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  MahjongViewLink* GetMainGameView() override { return view; }
};

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 44, kOwn);     // banker: the own chair
  Put(r, 52, kOwn);     // the banker's turn
  Put(r, 56, 0x101);    // a bout runs, the turn chair must throw
  Put(r, 128, 40);      // wall start
  Put(r, 144, -1);      // no joker indicator
  Put(r, 152, 40 + 53);
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), 13);
  Put(r, 196 + 4 * kOwn, 14);
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? 4 * i % 136 : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  return r;
}

class ViewScene : public testing::Test {
 protected:
  void SetUp() override {
    const std::string pack =
        std::filesystem::path(ui_test::CommonPackPath()).replace_filename("mjtable.obr").string();
    ASSERT_NE(scene_.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
    view_ = new CMahjongView(&host_.data);
    view_->SetOwnChair(kOwn);
    view_->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene_.Add(view_);
    host_.view = view_;
  }
  void Deal() {
    const std::vector<uint8_t> start = HandStart();
    ASSERT_EQ(notify_.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
    // The dice roll, then the deal seat by seat.
    scene_.RunFor(3200);
  }
  // Shown hand tiles of a screen position, face up or not.
  int HandTiles(int position, bool faceUp) {
    int n = 0;
    for (int i = 0; i < view_->TileSpriteCount(); ++i) {
      const CMahjongCard* c = view_->TileSprite(i);
      n += c->Shown && c->State == kCardHand && c->Position == position && (c->FaceUp != 0) == faceUp;
    }
    return n;
  }

  ui_test::UiScene scene_{1024, 768};
  Host host_;
  CZorpNotify notify_{&host_};
  CMahjongView* view_ = nullptr;
};

TEST(MahjongViewMaps, ChairsAroundTheOwnSeat) {
  CZorpGameData data;
  CMahjongView view(&data);
  view.SetOwnChair(2);
  const int chairs[4] = {2, 3, 1, 0}, positions[4] = {3, 0, 2, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(view.ChairToPosition(chairs[i]), positions[i]) << chairs[i];
    EXPECT_EQ(view.PositionToChair(positions[i]), chairs[i]);
  }
  EXPECT_EQ(view.NextChair(3), 0);
  EXPECT_EQ(view.PrevChair(0), 3);
  EXPECT_EQ(view.OppositeChair(3), 1);
  EXPECT_EQ(CMahjongView::NextChair4(3), 0);
  EXPECT_EQ(CMahjongView::PrevChair4(0), 3);
}

TEST_F(ViewScene, DealShowsWallOwnHandAndBacks) {
  ASSERT_EQ(view_->TileSpriteCount(), kTilePoolSize);
  EXPECT_EQ(view_->ShownSprites(kCardHand), 0);
  Deal();
  EXPECT_EQ(HandTiles(3, true), 14);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(HandTiles(p, false), 13) << p;
  EXPECT_EQ(view_->ShownSprites(kCardWall), 144 - 53);
  // Every shown tile has its picture from the skin.
  for (int i = 0; i < view_->TileSpriteCount(); ++i) {
    const CMahjongCard* c = view_->TileSprite(i);
    if (!c->Shown) continue;
    ASSERT_NE(c->Body(), nullptr) << i;
    EXPECT_TRUE(c->Body()->IsVisible()) << i;
  }
}

TEST_F(ViewScene, ThrowGoesToTheMiddleThenToTheDiscards) {
  Deal();
  // Chair 2 (position 0) throws a tile it had not drawn: a back leaves its row.
  std::vector<uint8_t> thrown(128, 0);
  Put(thrown, 4, 2);
  Put(thrown, 84, 77);
  for (int c = 0; c < 8; ++c) Put(thrown, 24 + 4 * static_cast<size_t>(c), 0);
  ASSERT_EQ(notify_.DispatchMessage(kNtfThrown, thrown.data(), static_cast<int32_t>(thrown.size())), 1);
  EXPECT_EQ(HandTiles(0, false), 12);
  ASSERT_EQ(view_->ShownSprites(kCardThrown), 1);
  // Chair 3 draws: the thrown tile settles in chair 2's discards.
  std::vector<uint8_t> drawn(64, 0);
  Put(drawn, 0, 3);
  Put(drawn, 4, -1);
  Put(drawn, 8, 93);
  ASSERT_EQ(notify_.DispatchMessage(kNtfDrawn, drawn.data(), static_cast<int32_t>(drawn.size())), 1);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 0);
  EXPECT_EQ(view_->ShownSprites(kCardDiscard), 1);
  EXPECT_EQ(HandTiles(1, false), 14);
  EXPECT_EQ(view_->ShownSprites(kCardWall), 144 - 54);
}

}  // namespace
