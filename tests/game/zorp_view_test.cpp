// The table view in a scene with the real table skin, fed through the game's
// dispatcher as the server sends a bout: the deal shows the wall, the own
// hand face up and the others' backs; a throw lands in the middle and goes
// to the thrower's discards when the next chair draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "frame/advert_bar.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_connection.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/play_requests.h"
#include "mahjong/player_board.h"
#include "mahjong/table_panels.h"
#include "mahjong/tool_panel.h"
#include "mahjong/view_texts.h"
#include "mahjong/voice_names.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "ui/button_object.h"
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
  virtual CMahjongView* MakeView() { return new CMahjongView(&host_.data); }
  void SetUp() override {
    const std::string pack =
        std::filesystem::path(ui_test::CommonPackPath()).replace_filename("mjtable.obr").string();
    ASSERT_NE(scene_.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
    view_ = MakeView();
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

// A tile beside an unfolded side bar on a narrow view is drawn smaller; a
// picture kept from the last refresh is scaled from its own size again.
struct CardScaleCase {
  int viewWidth;
  bool unfolded;
  int num, den;  // the body's share of the picture
  double scale;
};

class CardBesideSideBar : public ViewScene, public testing::WithParamInterface<CardScaleCase> {};

TEST_P(CardBesideSideBar, IsScaledFromItsPictureEveryRefresh) {
  const CardScaleCase c = GetParam();
  CMahjongCard* card = view_->TileSprite(0);
  ASSERT_NE(card->Body(), nullptr);
  static_cast<CardFields&>(*card) = CardFields{};
  card->State = kCardHand, card->Position = 3, card->SlotIndex = 1, card->GroupIndex = kFullHandSize;
  card->Shown = 1, card->FaceUp = 1, card->InHand = 1, card->CardTileId = 5;
  TableGeometry g = TableGeometry::For(c.viewWidth, 600, 0, 0, c.viewWidth, 600);
  g.sideBarUnfolded = c.unfolded;
  ImageInfo picture;
  view_->GetImageInfo(&picture, "800_largecard", GetImageFrame(5));
  ASSERT_GT(picture.width, 0);
  const int w = c.num * picture.width / c.den, h = c.num * picture.height / c.den;
  card->Refresh(g);
  EXPECT_EQ(card->Scale, c.scale);
  EXPECT_EQ(static_cast<int>(card->Body()->GetWidth()), w);
  EXPECT_EQ(static_cast<int>(card->Body()->GetHeight()), h);
  // A meld tile facing its own seat keeps the picture it has.
  card->MeldKind = kMeldPeng, card->InHand = 0, card->ImageFacing = 3, card->SlotIndex = 0;
  card->Refresh(g);
  card->Refresh(g);
  EXPECT_EQ(static_cast<int>(card->Body()->GetWidth()), w);
  EXPECT_EQ(static_cast<int>(card->Body()->GetHeight()), h);
}

INSTANTIATE_TEST_SUITE_P(Views, CardBesideSideBar,
                         testing::Values(CardScaleCase{800, true, 3, 4, 0.75}, CardScaleCase{1000, true, 5, 6, 0.83},
                                         CardScaleCase{800, false, 1, 1, 1.0}, CardScaleCase{1000, false, 1, 1, 1.0}));

TEST_F(ViewScene, ThrowGoesToTheMiddleThenToTheDiscards) {
  Deal();
  // Chair 2 (position 0) throws a tile it had not drawn: a back leaves its row.
  std::vector<uint8_t> thrown(128, 0);
  Put(thrown, 4, 2);
  Put(thrown, 84, 77);
  for (int c = 0; c < 8; ++c) Put(thrown, 24 + 4 * static_cast<size_t>(c), 0);
  ASSERT_EQ(notify_.DispatchMessage(play::kNtfThrown, thrown.data(), static_cast<int32_t>(thrown.size())), 1);
  EXPECT_EQ(HandTiles(0, false), 12);
  ASSERT_EQ(view_->ShownSprites(kCardThrown), 1);
  // Chair 3 draws: the thrown tile settles in chair 2's discards.
  std::vector<uint8_t> drawn(64, 0);
  Put(drawn, 0, 3);
  Put(drawn, 4, -1);
  Put(drawn, 8, 93);
  ASSERT_EQ(notify_.DispatchMessage(play::kNtfDrawn, drawn.data(), static_cast<int32_t>(drawn.size())), 1);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 0);
  EXPECT_EQ(view_->ShownSprites(kCardDiscard), 1);
  EXPECT_EQ(HandTiles(1, false), 14);
  EXPECT_EQ(view_->ShownSprites(kCardWall), 144 - 54);
}

// ---- play: the clock, the own draw, claims and melds -----------------------------

// The server as the own requests meet it: every request answered 10; a draw
// gives the next tile of a made-up wall.
class PlayServer : public play::PlayLink {
 public:
  struct Sent {
    int32_t id;
    std::vector<uint8_t> body;
  };
  std::vector<Sent> sent;
  int32_t nextTile = 100, nextWall = 100;
  int32_t drawOptions = 0;  // the own claim options a draw answers with
  bool wallEmpty = false;   // a flower then has no replacement
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    sent.push_back({id, body});
    if (!wait) return true;
    *code = play::kAnswerDone;
    reply->assign(play::kDrawReplySize, 0);
    if (id == play::kReqCatch || id == play::kReqAnGang || id == play::kReqMnGang || id == play::kReqPnGang) {
      platform::PutLeI32(reply->data() + 4, nextTile++);
      platform::PutLeI32(reply->data() + 8, nextWall++);
      platform::PutLeI32(reply->data() + 12, drawOptions);
    }
    if (id == play::kReqFlower) {
      platform::PutLeI32(reply->data() + 4, wallEmpty ? -1 : nextTile++);
      platform::PutLeI32(reply->data() + 8, wallEmpty ? -1 : nextWall++);
    }
    return true;
  }
  int Count(int32_t id) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const Sent& s) { return s.id == id; }));
  }
};

// The hand start with chair 2 (position 0, the seat before the own one in
// turn) as the banker who throws first: the own seat draws after it.
std::vector<uint8_t> HandStartBankerBefore() {
  std::vector<uint8_t> r = HandStart();
  Put(r, 44, 2);
  Put(r, 52, 2);
  Put(r, 196 + 4 * kOwn, 13);
  Put(r, 196 + 4 * 2, 14);
  Put(r, 112, 1);  // chi allowed
  // The own 13: two 1-characters (ids 0 and 9) among them, so a thrown
  // third one (18) offers a peng.
  const int tiles[13] = {0, 1, 9, 19, 28, 40, 49, 58, 77, 86, 95, 108, 112};
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 13 ? tiles[i] : -1);
  return r;
}

// The own seat deals with four 1-characters and four 2-characters among its 14.
std::vector<uint8_t> HandStartTwoKongs() {
  std::vector<uint8_t> r = HandStart();
  Put(r, 112, 1);
  const int tiles[14] = {0, 9, 18, 27, 1, 10, 19, 28, 40, 49, 58, 77, 86, 95};
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? tiles[i] : -1);
  return r;
}

class ViewPlay : public ViewScene {
 protected:
  virtual std::vector<uint8_t> Start() { return HandStartBankerBefore(); }
  void SetUp() override {
    ViewScene::SetUp();
    view_->SetPlayRequests(&requests_);
    const std::vector<uint8_t> start = Start();
    ASSERT_EQ(notify_.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
  }
  void Thrown(int chair, int32_t tile, int32_t ownOptions) {
    std::vector<uint8_t> r(128, 0);
    Put(r, 4, chair);
    Put(r, 24 + 4 * kOwn, ownOptions);
    Put(r, 84, tile);
    ASSERT_EQ(notify_.DispatchMessage(play::kNtfThrown, r.data(), static_cast<int32_t>(r.size())), 1);
  }
  void Notice(int32_t id, std::vector<uint8_t> r) {
    ASSERT_EQ(notify_.DispatchMessage(id, r.data(), static_cast<int32_t>(r.size())), 1);
  }
  // A meld notice; a kong's carries the replacement draw from wall index `wall`.
  std::vector<uint8_t> Meld(int chair, int source, int32_t tile, int32_t a, int32_t b, int32_t c = -1, int32_t wall = -1) {
    std::vector<uint8_t> r(64, 0);
    Put(r, 12, chair), Put(r, 16, source), Put(r, 20, tile), Put(r, 24, a), Put(r, 28, b), Put(r, 32, c);
    Put(r, 40, wall), Put(r, 44, wall >= 0 ? 200 : -1);
    return r;
  }
  std::vector<uint8_t> Drawn(int chair, int32_t tile, int32_t wall) {
    std::vector<uint8_t> r(16, 0);
    Put(r, 0, chair), Put(r, 4, tile), Put(r, 8, wall);
    return r;
  }
  // Meld tiles shown in a position's row.
  int MeldTiles(int position) {
    int n = 0;
    for (int slot = 0; slot < kHandSlots; ++slot) {
      const CTileTable::Card* c = view_->Table().HandCard(position, slot);
      n += c && c->Shown && !c->InHand && c->MeldKind != 0;
    }
    return n;
  }
  bool Lit(int kind) { return view_->Bar().IsEnabled(kind); }
  // Tiles a position still holds in its hand (a concealed kong's backs aside).
  int Held(int position) {
    int n = 0;
    for (int slot = 0; slot < kHandSlots; ++slot) {
      const CTileTable::Card* c = view_->Table().HandCard(position, slot);
      n += c && c->Shown && c->InHand;
    }
    return n;
  }

  PlayServer server_;
  play::PlayRequests requests_{&server_, play::TableBody{501, 1, 7, kOwn}, "VIEW-TEST"};
};

// The own seat deals as the banker: its buttons, its clock and its tiles
// wait for the dice and the deal.
class ViewOwnDeal : public ViewPlay {
 protected:
  std::vector<uint8_t> Start() override { return HandStartTwoKongs(); }
};

TEST_F(ViewOwnDeal, TheButtonsTheClockAndTheTilesWaitForTheDeal) {
  EXPECT_FALSE(view_->Clock().IsShown());
  EXPECT_FALSE(Lit(kButtonGang));
  EXPECT_FALSE(view_->OnOwnTileClick(40)) << "nothing is played while the hands are dealt";
  view_->OnClockTick();
  EXPECT_EQ(server_.sent.size(), 0u);
  // Two dice roll for a second, then four seats are dealt 500 ms apart.
  scene_.RunFor(2900);
  EXPECT_FALSE(view_->Clock().IsShown());
  EXPECT_FALSE(Lit(kButtonGang));
  scene_.RunFor(200);
  EXPECT_TRUE(view_->Clock().IsShown());
  EXPECT_EQ(view_->Clock().Value(), view_->Flow()->Rules().throwSeconds) << "the whole throw time is left";
  EXPECT_TRUE(Lit(kButtonGang));
  EXPECT_EQ(view_->Flow()->TurnArrow(), kTurnArrowOwn);
  EXPECT_TRUE(view_->OnOwnTileClick(40));
  EXPECT_EQ(server_.Count(play::kReqThrow), 1);
}

class ViewOwnKong : public ViewPlay {
 protected:
  std::vector<uint8_t> Start() override { return HandStartTwoKongs(); }
  void SetUp() override {
    ViewPlay::SetUp();
    scene_.RunFor(3200);  // the dice and the deal
  }
  bool Dimmed(int32_t tile) {
    const CTileTable::Card* c = view_->Table().HandCard(3, view_->Table().FindHandTile(3, tile));
    return c && c->Disabled;
  }
};

TEST_F(ViewOwnKong, TwoKongsOpenTheChoiceAndAClickedTileMakesItsConcealedKong) {
  // The own first turn offers the kong from the hand.
  ASSERT_TRUE(Lit(kButtonGang));
  view_->OnActionButton(kButtonGang);
  EXPECT_EQ(server_.Count(play::kReqAnGang), 0) << "two kongs: the player picks one";
  EXPECT_FALSE(Dimmed(9));
  EXPECT_FALSE(Dimmed(10));
  EXPECT_TRUE(Dimmed(40));
  // A dimmed tile does nothing; a lit one makes the kong of its kind.
  EXPECT_TRUE(view_->OnOwnTileClick(40));
  EXPECT_EQ(server_.Count(play::kReqAnGang), 0);
  EXPECT_EQ(server_.Count(play::kReqThrow), 0);
  view_->OnOwnTileClick(9);
  ASSERT_EQ(server_.Count(play::kReqAnGang), 1);
  const std::vector<uint8_t>& body = server_.sent.back().body;
  EXPECT_EQ(platform::GetLeI32(body.data() + 20), 9);
  EXPECT_EQ(MeldTiles(3), 4);
  EXPECT_EQ(Held(3), 10);
  EXPECT_FALSE(Dimmed(40)) << "the choice closed";
  // The replacement arrives 200 ms later as the tile to throw.
  scene_.RunFor(400);
  EXPECT_EQ(Held(3), 11);
  ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
  EXPECT_EQ(view_->Table().HandCard(3, 0)->CardTileId, 100);
  // The other kong is still there to make.
  EXPECT_TRUE(Lit(kButtonGang));
}

TEST_F(ViewPlay, TheClaimClockRunningOutSendsTheOwnDraw) {
  // After the dice and the deal the table shows the clock and its five buttons, none lit.
  scene_.RunFor(3200);
  ASSERT_NE(view_->Clock().Hand(), nullptr);
  EXPECT_TRUE(view_->Clock().IsShown());
  for (int kind = 1; kind <= 5; ++kind) {
    ASSERT_NE(view_->Bar().Button(kind), nullptr) << kind;
    EXPECT_TRUE(view_->Bar().Button(kind)->IsShown()) << kind;
    EXPECT_FALSE(Lit(kind)) << kind;
  }
  Thrown(2, 130, 0);
  // The hand turns to the own seat; the claim clock counts down.
  const int claim = view_->Clock().Value();
  ASSERT_GT(claim, 0);
  for (int i = 0; i < claim; ++i) view_->OnClockTick();
  EXPECT_EQ(view_->Clock().Value(), 0);
  EXPECT_EQ(server_.Count(play::kReqCatch), 0) << "no draw before the clock runs out";
  view_->OnClockTick();
  ASSERT_EQ(server_.Count(play::kReqCatch), 1);
  // The drawn tile stands apart in slot 0; the thrown one went to the discards.
  const CTileTable::Card* drawn = view_->Table().HandCard(3, 0);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->CardTileId, 100);
  EXPECT_EQ(HandTiles(3, true), 14);
  EXPECT_EQ(view_->ShownSprites(kCardDiscard), 1);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 0);
  scene_.RunFor(1000);
  EXPECT_EQ(view_->Clock().Arrow(), 6) << "the clock's hand turned to the own seat";
  // A further tick at zero never draws twice.
  view_->OnClockTick();
  EXPECT_EQ(server_.Count(play::kReqCatch), 1);
  // The drawn tile is thrown by a click and the next draw finds the row
  // whole: 13 tiles in the hand, none lost.
  ASSERT_TRUE(view_->OnOwnTileClick(100));
  EXPECT_EQ(server_.Count(play::kReqThrow), 1);
  EXPECT_EQ(HandTiles(3, true), 13);
  EXPECT_EQ(view_->Table().HandCard(3, 0), nullptr);
}

TEST_F(ViewPlay, ThePassNoticeEndsTheClaimWaitAtOnce) {
  Thrown(2, 18, kOptPeng | kOptPass);  // the third 1-character
  EXPECT_TRUE(Lit(kButtonPeng));
  EXPECT_TRUE(Lit(kButtonPass));
  EXPECT_FALSE(Lit(kButtonChi));
  EXPECT_FALSE(Lit(kButtonHu));
  view_->OnActionButton(kButtonPass);
  EXPECT_EQ(server_.Count(play::kReqPass), 1);
  EXPECT_FALSE(Lit(kButtonPeng));
  Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(server_.Count(play::kReqCatch), 1) << "the own draw follows the pass notice";
  // The clock's own run-out later does not draw again.
  for (int i = 0; i < 20; ++i) view_->OnClockTick();
  EXPECT_EQ(server_.Count(play::kReqCatch), 1);
}

TEST_F(ViewPlay, AnOwnPengTakesTheThrownTileAndLeavesATileToThrow) {
  Thrown(2, 18, kOptPeng | kOptPass);
  view_->OnActionButton(kButtonPeng);
  EXPECT_EQ(server_.Count(play::kReqPengClaim), 1);
  EXPECT_EQ(server_.Count(play::kReqPengExecute), 1);
  EXPECT_EQ(MeldTiles(3), 3);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 0);
  // 13 - 2 in the hand; the rightmost one is the tile to throw.
  EXPECT_EQ(HandTiles(3, true) - MeldTiles(3), 11);
  ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
  const int32_t toThrow = view_->Table().HandCard(3, 0)->CardTileId;
  EXPECT_TRUE(view_->OnOwnTileClick(toThrow));
  EXPECT_EQ(server_.Count(play::kReqThrow), 1);
}

TEST_F(ViewPlay, MeldsOfTheOtherSeatsComeFromTheirNotifications) {
  // Chair 2 throws; chair 3 (position 1) pengs it from its backs.
  Thrown(2, 78, 0);
  Notice(play::kNtfPengDone, Meld(3, 2, 78, 87, 96));  // three 7-circles
  EXPECT_EQ(MeldTiles(1), 3);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 0) << "the claimed tile left the middle";
  EXPECT_EQ(Held(1), 11);
  ASSERT_NE(view_->Table().HandCard(1, 0), nullptr) << "the claimer holds a tile to throw";
  // It throws; chair 0 (position 2) kongs that throw and draws its
  // replacement from the wall's tail.
  Thrown(3, 120, 0);
  Notice(play::kNtfMnGangDone, Meld(0, 3, 120, 121, 122, 123, 39));
  EXPECT_EQ(MeldTiles(2), 4);
  EXPECT_EQ(Held(2), 10 + 1);
  // Then a concealed kong of backs, with its replacement.
  Notice(play::kNtfAnGangDone, Meld(0, 0, 200, 200, 200, 200, 38));
  EXPECT_EQ(MeldTiles(2), 8);
  EXPECT_EQ(Held(2), 7 + 1);
  EXPECT_EQ(view_->ShownSprites(kCardDiscard), 0) << "no claimed tile lands in a discard row";
  // Chair 3 grows its peng with the fourth 7-circle it drew: the meld takes
  // a fourth tile, the hand gives one up and draws the replacement.
  Thrown(0, 60, 0);
  Notice(play::kNtfDrawn, Drawn(3, 200, 93));
  Notice(play::kNtfPnGangDone, Meld(3, 3, 105, 78, 87, 96, 37));
  EXPECT_EQ(MeldTiles(1), 4);
  EXPECT_EQ(Held(1), 10 + 1);
  const CTileTable::Card* fourth = view_->Table().MeldCard(1, 0, 3);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->CardTileId, 105);
}

TEST_F(ViewPlay, AKongWithoutAReplacementDrawsNothing) {
  // The wall is empty: the kong notice carries no replacement (index -1).
  Thrown(2, 120, 0);
  Notice(play::kNtfMnGangDone, Meld(0, 2, 120, 121, 122, 123));
  EXPECT_EQ(MeldTiles(2), 4);
  EXPECT_EQ(Held(2), 10);
  EXPECT_EQ(view_->Table().HandCard(2, 0), nullptr);
}

TEST_F(ViewPlay, EveryDrawOfALongBoutFindsItsTile) {
  // More draws than the pool holds spare cards: each takes its wall card.
  for (int i = 0; i < 60; ++i) {
    Thrown(2, 1 + i % 100, 0);
    ASSERT_EQ(view_->Table().HandCard(0, 0), nullptr) << "throw " << i;
    Notice(play::kNtfDrawn, Drawn(2, 200, 93 + i));
    ASSERT_NE(view_->Table().HandCard(0, 0), nullptr) << "draw " << i;
  }
  EXPECT_EQ(Held(0), 14);
}

TEST_F(ViewPlay, ADrawThatWinsOffersHuAndTheClickClaimsIt) {
  server_.drawOptions = kOptHu;
  Thrown(2, 130, 0);
  Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
  ASSERT_EQ(server_.Count(play::kReqCatch), 1);
  EXPECT_TRUE(Lit(kButtonHu));
  view_->OnActionButton(kButtonHu);
  ASSERT_EQ(server_.Count(play::kReqHu), 1);
  const std::vector<uint8_t>& body = server_.sent.back().body;
  EXPECT_EQ(platform::GetLeI32(body.data() + 20), 100) << "the drawn tile";
  EXPECT_EQ(platform::GetLeI32(body.data() + 24), 2) << "a self-drawn hu";
  EXPECT_FALSE(Lit(kButtonHu));
  EXPECT_EQ(server_.Count(play::kReqThrow), 0);
}

// ---- voices: each seat speaks with the voice of its sex ---------------------------

class VoiceView : public CMahjongView {
 public:
  using CMahjongView::CMahjongView;
  std::vector<std::string> played, voices;
  int flashes = 0;

 protected:
  void PlayTableSound(const std::string& file) override { played.push_back(file); }
  void PlayTableVoice(const std::string& file) override {
    voices.push_back(file);
    CMahjongView::PlayTableVoice(file);
  }
  void FlashWindow() override {
    ++flashes;
    CMahjongView::FlashWindow();
  }
};

// The own chair and chair 2 are women, chairs 0 and 3 men.
class ViewVoices : public ViewPlay {
 protected:
  CMahjongView* MakeView() override { return voices_ = new VoiceView(&host_.data); }
  void SetUp() override {
    ViewPlay::SetUp();
    CTablePanels::Session s = CTablePanels::ApplicationSession();
    s.seat = [](int chair) {
      BoardSeat b;
      b.userId = 100 + chair;
      b.female = chair == kOwn || chair == 2;
      return b;
    };
    view_->Panels().SetSession(s);
    voices_->played.clear();
    voices_->voices.clear();
  }
  bool Played(const std::string& file) const {
    return std::find(voices_->played.begin(), voices_->played.end(), file) != voices_->played.end();
  }
  VoiceView* voices_ = nullptr;
};

TEST_F(ViewVoices, TilesAndActionsAreSpokenInTheSeatsOwnVoice) {
  // A woman's throw, the own (a woman's) peng of it and the own throw.
  Thrown(2, 18, kOptPeng | kOptPass);
  EXPECT_TRUE(Played(mahjong::TileVoiceFile(true, 18)));
  view_->OnActionButton(kButtonPeng);
  EXPECT_TRUE(Played("female_peng0.wav"));
  ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
  const int32_t toThrow = view_->Table().HandCard(3, 0)->CardTileId;
  ASSERT_TRUE(view_->OnOwnTileClick(toThrow));
  EXPECT_TRUE(Played(mahjong::TileVoiceFile(true, toThrow)));
  // A man's concealed kong and his throw.
  Notice(play::kNtfAnGangDone, Meld(0, 0, 200, 200, 200, 200, 38));
  EXPECT_TRUE(Played("male_gang1.wav"));
  Thrown(0, 60, 0);
  EXPECT_TRUE(Played(mahjong::TileVoiceFile(false, 60)));
  for (const std::string& f : voices_->played)
    EXPECT_TRUE(f.rfind("Snd", 0) == 0 || f.rfind("male_", 0) == 0 || f.rfind("female_", 0) == 0) << f;
  // Only the seats' voices go the voice way: the game holds them back on its own switch.
  EXPECT_FALSE(voices_->voices.empty());
  for (const std::string& f : voices_->voices) EXPECT_NE(f.rfind("Snd", 0), 0u) << f;
  // Nobody in the chair (or a chair outside the table) speaks with the male voice.
  view_->ChairVoice(7, "hu0");
  EXPECT_EQ(voices_->played.back(), "male_hu0.wav");
}

// The application's seat records: a non-zero gender word makes a female seat.
class SeatsApp : public CGameApp {
 public:
  SeatsApp() : CGameApp("zorp", 21464, 1, 0) {
    for (int chair = 0; chair < 4; ++chair) {
      seats_[chair].SetWord(UserRecord::kUserId, 1000 + chair);
      seats_[chair].SetWord(UserRecord::kValue68, chair == 2 ? 1 : 0);
    }
  }
  int GetChairCount() override { return 4; }
};

TEST_F(ViewVoices, TheApplicationsSeatRecordGivesTheSex) {
  SeatsApp app;
  view_->Panels().SetSession(CTablePanels::ApplicationSession());
  EXPECT_TRUE(ApplicationSeat(2).female);
  EXPECT_FALSE(ApplicationSeat(0).female);
  Thrown(2, 18, 0);
  EXPECT_TRUE(Played(mahjong::TileVoiceFile(true, 18)));
  Thrown(0, 60, 0);
  EXPECT_TRUE(Played(mahjong::TileVoiceFile(false, 60)));
}

TEST_F(ViewPlay, TheResultOpensTheHandsAndBringsBackTheStartButton) {
  EXPECT_FALSE(view_->Bar().IsStartShown());
  std::vector<uint8_t> result(2676 + 88 * 4, 0);
  for (int chair = 0; chair < 4; ++chair)
    for (int i = 0; i < 32; ++i) Put(result, 704 + 128 * static_cast<size_t>(chair) + 4 * static_cast<size_t>(i), i < 13 ? 4 * i + chair : -1);
  Put(result, 516 + 4 * 2, 1);  // chair 2 wins
  Put(result, 540, 130);
  Notice(211080, result);
  EXPECT_FALSE(view_->RoundActive());
  EXPECT_TRUE(view_->Bar().IsStartShown());
  EXPECT_FALSE(view_->Clock().IsShown());
  EXPECT_EQ(view_->ShownSprites(kCardOpened), 4 * 13 + 1);
  // The clock no longer acts, and the start button starts the next bout.
  view_->OnClockTick();
  EXPECT_EQ(server_.Count(play::kReqCatch), 0);
  // The start clears the table down to a fresh wall of every tile.
  view_->OnStartButton();
  EXPECT_EQ(view_->ShownSprites(kCardOpened), 0);
  EXPECT_EQ(view_->ShownSprites(kCardHand), 0);
  EXPECT_EQ(view_->ShownSprites(kCardWall), 144);
}

// ---- flowers, the window's flash and quick pass -----------------------------------

constexpr int32_t kFlower = 136;

// The own seat draws a flower after chair 2's throw.
class ViewFlowers : public ViewVoices {
 protected:
  void DrawFlower() {
    server_.nextTile = kFlower;
    Thrown(2, 130, 0);
    Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
    ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
    ASSERT_EQ(view_->Table().HandCard(3, 0)->CardTileId, kFlower);
    server_.nextTile = 100;
    voices_->played.clear();
    voices_->voices.clear();
  }
  int Flowers() { return view_->Panels().BoardOfChair(kOwn)->FlowerCount(); }
  bool Voiced(const std::string& file) const {
    return std::find(voices_->voices.begin(), voices_->voices.end(), file) != voices_->voices.end();
  }
};

// A flower clicked in the own hand, with and without a replacement left.
struct FlowerCase {
  bool wallEmpty;
  int32_t replacement;  // the tile in slot 0 after the delay, -1 none
};

class ViewFlowerReplaced : public ViewFlowers, public testing::WithParamInterface<FlowerCase> {};

TEST_P(ViewFlowerReplaced, IsSpokenCountedAndReplacedAfterItsDelay) {
  const FlowerCase c = GetParam();
  ASSERT_NE(view_->Panels().BoardOfChair(kOwn), nullptr);
  DrawFlower();
  server_.wallEmpty = c.wallEmpty;
  const int before = Flowers();
  ASSERT_TRUE(view_->OnOwnTileClick(kFlower));
  ASSERT_EQ(server_.Count(play::kReqFlower), 1);
  EXPECT_TRUE(Voiced("female_hua0.wav"));
  EXPECT_TRUE(Played("SndCatch.wav"));
  EXPECT_FALSE(Voiced("SndCatch.wav")) << "an effect, not a voice";
  EXPECT_EQ(Flowers(), before + 1) << "the server tells only the others: the own board counts it";
  EXPECT_EQ(view_->Table().FindHandTile(3, kFlower), -1);
  EXPECT_EQ(Held(3), 13) << "the replacement is not shown at once";
  scene_.RunFor(100);
  EXPECT_EQ(Held(3), 13);
  scene_.RunFor(300);
  const CTileTable::Card* drawn = view_->Table().HandCard(3, 0);
  if (c.replacement >= 0) {
    EXPECT_EQ(Held(3), 14);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->CardTileId, c.replacement);
    EXPECT_EQ(view_->Clock().Value(), view_->Flow()->Rules().throwSeconds);
  } else {
    // No replacement: the turn passes on with the claim clock.
    EXPECT_EQ(Held(3), 13);
    EXPECT_EQ(drawn, nullptr);
    EXPECT_EQ(view_->Flow()->TurnArrow(), kTurnArrowAfterOwn);
    EXPECT_EQ(view_->Clock().Value(), view_->Flow()->Rules().claimSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Flowers, ViewFlowerReplaced, testing::Values(FlowerCase{false, 100}, FlowerCase{true, -1}));

// The throw clock running out on the own drawn tile: a flower is replaced, anything else thrown.
class ViewDrawnTimesOut : public ViewFlowers, public testing::WithParamInterface<bool> {};

TEST_P(ViewDrawnTimesOut, AFlowerIsReplacedAndAnyOtherTileThrown) {
  const bool flower = GetParam();
  if (flower) {
    DrawFlower();
  } else {
    Thrown(2, 130, 0);
    Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
  }
  const int throwClock = view_->Clock().Value();
  ASSERT_GT(throwClock, 0);
  for (int i = 0; i <= throwClock; ++i) view_->OnClockTick();
  EXPECT_EQ(server_.Count(play::kReqFlower), flower ? 1 : 0);
  EXPECT_EQ(server_.Count(play::kReqThrow), flower ? 0 : 1);
  EXPECT_EQ(view_->Table().FindHandTile(3, kFlower), -1);
}

INSTANTIATE_TEST_SUITE_P(Flowers, ViewDrawnTimesOut, testing::Bool());

// Dimmed own hand tiles (in play) and those left lit.
std::pair<int, int> DimmedAndLit(CMahjongView* view) {
  std::pair<int, int> n{0, 0};
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    const CTileTable::Card* c = view->Table().HandCard(3, slot);
    if (!c || !c->Shown || !c->InHand) continue;
    (c->Disabled ? n.first : n.second)++;
  }
  return n;
}

TEST_F(ViewFlowers, AFlowerHeldGoesOutBeforeAnyOtherTile) {
  server_.drawOptions = kOptHu;
  DrawFlower();
  EXPECT_EQ(DimmedAndLit(view_), std::make_pair(13, 1)) << "only the flower is lit";
  EXPECT_FALSE(Lit(kButtonHu)) << "the buttons wait for the flower";
  // A dimmed tile is not thrown; the flower is replaced.
  EXPECT_FALSE(view_->OnOwnTileClick(0));
  EXPECT_EQ(server_.Count(play::kReqThrow), 0);
  ASSERT_TRUE(view_->OnOwnTileClick(kFlower));
  EXPECT_EQ(DimmedAndLit(view_), std::make_pair(0, 13));
  scene_.RunFor(400);
  ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
  EXPECT_EQ(view_->Table().HandCard(3, 0)->CardTileId, 100);
  EXPECT_EQ(DimmedAndLit(view_), std::make_pair(0, 14)) << "no flower left: every tile is lit";
  EXPECT_TRUE(view_->OnOwnTileClick(0));
  EXPECT_EQ(server_.Count(play::kReqThrow), 1);
}

// A replacement that is a flower again keeps the others dimmed.
TEST_F(ViewFlowers, AFlowerReplacedByAFlowerStaysTheOnlyLitTile) {
  DrawFlower();
  server_.nextTile = kFlower + 1;
  ASSERT_TRUE(view_->OnOwnTileClick(kFlower));
  scene_.RunFor(400);
  ASSERT_NE(view_->Table().HandCard(3, 0), nullptr);
  EXPECT_EQ(view_->Table().HandCard(3, 0)->CardTileId, kFlower + 1);
  EXPECT_EQ(DimmedAndLit(view_), std::make_pair(13, 1));
}

// The banker's own first turn with a flower dealt into the hand.
class ViewDealtFlower : public ViewPlay {
 protected:
  std::vector<uint8_t> Start() override {
    std::vector<uint8_t> r = HandStart();
    Put(r, 212 + 4 * 13, kFlower);
    return r;
  }
};

TEST_F(ViewDealtFlower, IsTheOnlyLitTileOnTheFirstTurn) {
  scene_.RunFor(3200);
  EXPECT_EQ(DimmedAndLit(view_), std::make_pair(13, 1));
  ASSERT_TRUE(view_->OnOwnTileClick(kFlower));
  EXPECT_EQ(server_.Count(play::kReqFlower), 1);
}

TEST_F(ViewFlowers, TheWindowFlashesForAnOfferTheOwnDrawAndTheResult) {
  Thrown(2, 130, 0);
  EXPECT_EQ(voices_->flashes, 0) << "nothing offered: nothing calls the player";
  Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
  ASSERT_EQ(server_.Count(play::kReqCatch), 1);
  EXPECT_EQ(voices_->flashes, 1) << "the own draw";
  ASSERT_TRUE(view_->OnOwnTileClick(100));
  voices_->flashes = 0;
  Thrown(2, 18, kOptPeng | kOptPass);
  EXPECT_GE(voices_->flashes, 1) << "a claim offered";
  view_->OnActionButton(kButtonPass);
  voices_->flashes = 0;
  Notice(211080, std::vector<uint8_t>(2676 + 88 * 4, 0));
  EXPECT_EQ(voices_->flashes, 1) << "the result";
}

// Quick pass: a throw nobody can claim ends the claim wait; the own turn draws after 1 s.
struct QuickPassCase {
  bool quickPass;
  int thrower;
  int32_t ownOptions;
  bool windowOpen;
  int clock;  // -1: the claim clock
};

class ViewQuickPass : public ViewPlay, public testing::WithParamInterface<QuickPassCase> {
 protected:
  std::vector<uint8_t> Start() override {
    std::vector<uint8_t> r = HandStartBankerBefore();
    Put(r, 108, GetParam().quickPass ? 1 : 0);
    return r;
  }
};

TEST_P(ViewQuickPass, ClosesTheClaimWindowOnlyWhenNobodyMayClaim) {
  const QuickPassCase c = GetParam();
  if (c.thrower == 3) Thrown(2, 130, 0);  // chair 3 throws after chair 2
  Thrown(c.thrower, 18, c.ownOptions);
  EXPECT_EQ(view_->Flow()->ClaimWindowOpen(), c.windowOpen);
  EXPECT_EQ(view_->Clock().Value(), c.clock < 0 ? view_->Flow()->Rules().claimSeconds : c.clock);
  EXPECT_EQ(Lit(kButtonPeng), (c.ownOptions & kOptPeng) != 0);
  if (c.clock == 1) {
    view_->OnClockTick();
    view_->OnClockTick();
    EXPECT_EQ(server_.Count(play::kReqCatch), 1) << "the own draw a second on";
  }
}

INSTANTIATE_TEST_SUITE_P(Flowers, ViewQuickPass,
                         testing::Values(QuickPassCase{true, 2, 0, false, 1},                     // own turn next
                                         QuickPassCase{true, 2, kOptPeng | kOptPass, true, -1},  // the own claim
                                         QuickPassCase{false, 2, 0, true, -1},                    // off: as before
                                         QuickPassCase{true, 3, 0, false, -1}));                  // not the own turn

// The result for chair 2 (position 0) winning on tile 130.
std::vector<uint8_t> WinOfChair2() {
  std::vector<uint8_t> result(2676 + 88 * 4, 0);
  for (int chair = 0; chair < 4; ++chair)
    for (int i = 0; i < 32; ++i) Put(result, 704 + 128 * static_cast<size_t>(chair) + 4 * static_cast<size_t>(i), i < 13 ? 4 * i + chair : -1);
  Put(result, 516 + 4 * 2, 1);
  Put(result, 540, 130);
  return result;
}

TEST_F(ViewVoices, TheWinnerGetsTheSealWithItsSparksAndTheWinSound) {
  scene_.RunFor(3200);  // the deal, which shows the info panel
  ASSERT_NE(view_->Panels().InfoPanel(), nullptr);
  EXPECT_TRUE(view_->Panels().InfoPanel()->IsShown());
  EXPECT_EQ(view_->HuSprite(), nullptr);
  Notice(211080, WinOfChair2());
  // The seal over the winner's hand (position 0, 1024-1365 metrics: hand
  // depth 78, left step 18), in front of the tiles.
  SpriteObject* seal = view_->HuSprite();
  ASSERT_NE(seal, nullptr);
  EXPECT_TRUE(seal->IsShown());
  EXPECT_EQ(seal->GetX(), 78 / 3 + 18 + 78 + 35);
  EXPECT_EQ(seal->GetY(), 384);
  EXPECT_EQ(seal->GetZ(), 5000);
  EXPECT_FALSE(view_->Panels().InfoPanel()->IsShown()) << "the info panel goes at the round's end";
  // Fifty sparks, then the win's sound after the hands' opening.
  EXPECT_EQ(view_->Tools().BurstCount(), 50u);
  const auto tanPai = std::find(voices_->played.begin(), voices_->played.end(), "SndTanPai.wav");
  const auto win = std::find(voices_->played.begin(), voices_->played.end(), "SndWin.wav");
  ASSERT_NE(win, voices_->played.end());
  EXPECT_LT(tanPai, win);
  // The waves come out one after another and are all gone within two seconds.
  const auto shownSparks = [this] { return view_->Tools().ShownBursts(); };
  EXPECT_EQ(shownSparks(), 0);
  scene_.RunFor(100);
  EXPECT_EQ(shownSparks(), 10) << "the first wave only";
  scene_.RunFor(600);
  EXPECT_EQ(shownSparks(), 50);
  scene_.RunFor(2000);
  EXPECT_EQ(view_->Tools().BurstCount(), 0u);
  // The next hand's table has no seal.
  view_->ResetTable();
  EXPECT_FALSE(seal->IsShown());
}

TEST_F(ViewScene, TheEffectPositionsStandClearOfEachHand) {
  // 1024 x 768: hand depth 78, left and right steps 18, top margin 36.
  struct Case {
    int position, x, y;
  };
  const Case cases[] = {{0, 26 + 18 + 78 + 35, 384}, {1, 512, 36 + 39 + 35}, {2, 1024 - 26 - 78 - 18 - 35, 384},
                        {3, 512, 768 - 78 - 35}, {4, 0, 0}};
  for (const Case& c : cases) {
    const CMahjongView::EffectPoint at = view_->GetEffectPosition(c.position);
    EXPECT_EQ(at.x, c.x) << c.position;
    EXPECT_EQ(at.y, c.y) << c.position;
  }
}

TEST_F(ViewScene, ATableRefreshHidesTheReadyMarksAndShowsTheWaitingHint) {
  view_->Panels().SetSession([] {
    CTablePanels::Session s = CTablePanels::ApplicationSession();
    s.seat = [](int chair) {
      BoardSeat b;
      b.userId = 100 + chair;
      return b;
    };
    return s;
  }());
  view_->Panels().SeatOccupiedChairs();
  for (int chair : {0, 2}) view_->OnPlayerReady(chair);
  CPlayerBoard* ready = view_->Panels().BoardOfChair(2);
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(ready->Animation(), nullptr);
  EXPECT_TRUE(ready->Animation()->IsShown());
  EXPECT_FALSE(view_->IsWaitSoloShown());
  ASSERT_EQ(notify_.DispatchMessage(kNotifyTableRefresh, nullptr, 0), 1);
  for (int chair : {0, 2}) EXPECT_FALSE(view_->Panels().BoardOfChair(chair)->Animation()->IsShown()) << chair;
  EXPECT_TRUE(view_->IsWaitSoloShown());
  // The hint loops its frames until the round starts.
  scene_.RunFor(1000);
  EXPECT_TRUE(view_->IsWaitSoloShown());
  Deal();
  EXPECT_FALSE(view_->IsWaitSoloShown());
  // Not while a bout runs.
  view_->ShowWaitSolo();
  EXPECT_FALSE(view_->IsWaitSoloShown());
}

TEST_F(ViewPlay, TheOwnDrawSlidesInFromUpAndLeftOfItsPlace) {
  scene_.RunFor(3200);  // the deal
  Thrown(2, 130, 0);
  Notice(play::kNtfPassed, std::vector<uint8_t>(16, 0));
  ASSERT_EQ(server_.Count(play::kReqCatch), 1);
  CMahjongCard* drawn = nullptr;
  for (int i = 0; i < view_->TileSpriteCount(); ++i) {
    CMahjongCard* c = view_->TileSprite(i);
    if (c->Shown && c->State == kCardHand && c->Position == 3 && c->InHand && c->SlotIndex == 0) drawn = c;
  }
  ASSERT_NE(drawn, nullptr);
  const double x0 = drawn->GetX(), y0 = drawn->GetY();
  scene_.RunFor(1000);
  EXPECT_DOUBLE_EQ(drawn->GetX() - x0, 10);
  EXPECT_DOUBLE_EQ(drawn->GetY() - y0, 10);
  // Arrived, the row is redrawn: the tile stays where the table puts it.
  view_->SyncSprites();
  EXPECT_DOUBLE_EQ(drawn->GetX() - x0, 10);
  EXPECT_DOUBLE_EQ(drawn->GetY() - y0, 10);
}

TEST_F(ViewPlay, TheMatchResultPutsTheClockAway) {
  view_->Clock().Show(true);
  ASSERT_TRUE(view_->Clock().IsShown());
  EventRecord e;
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_MATCH_RESULT_OPEN, 0, 0));
  EXPECT_FALSE(view_->Clock().IsShown());
  // Its ticks stop with it.
  const int value = view_->Clock().Value();
  scene_.RunFor(3000);
  EXPECT_EQ(view_->Clock().Value(), value);
}

}  // namespace

namespace {

// The application as the see-cards answer reaches it: the connection that
// records the permission and the side bar's chat lines.
class PermissionConnection : public CGameConnection {
 public:
  PermissionConnection() : CGameConnection(&host_) {}
  bool SetWatchPermission(int32_t user, int32_t allow) override {
    sent.emplace_back(user, allow);
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> sent;

 private:
  GameConnectionHost host_;
};

struct ChatFrame : GameFrameLink {
  int DeliverEvent(const char* name, int32_t code, std::intptr_t p1) override {
    if (std::string(name) == "SubSystem" && code == EVENT_SYSTEM_TEXT) lines.emplace_back(reinterpret_cast<const char*>(p1));
    return 1;
  }
  std::vector<std::string> lines;
};

class PermissionApp : public CGameApp {
 public:
  PermissionApp() : CGameApp("zorp", 21464, 1, 0) {
    userId_ = 1001;
    chairNo_ = kOwn;
    seats_[kOwn].SetWord(UserRecord::kUserId, 1001);
    seats_[kOwn].SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "我自己");
    lookers_[0].SetWord(UserRecord::kUserId, 2001);
    lookers_[0].SetWord(UserRecord::kLookOn, 1);
    lookers_[0].SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "看<客>");
  }
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return &connection; }
  PermissionConnection connection;
};

TEST_F(ViewScene, AnAnswerToAnOnlookersRequestSendsThePermissionAndSaysSo) {
  PermissionApp app;
  ChatFrame chat;
  app.SetGameFrame(&chat);
  // Without the frame's scene the request shows nothing and fails nothing.
  uint8_t ask[4];
  platform::PutLeI32(ask, 2001);
  EXPECT_EQ(view_->OnAskSeeCards(ask, sizeof ask), 1);
  EXPECT_EQ(view_->OnAskSeeCards(ask, 3), 0);
  // The box's accept and refuse arrive as the frame's link-open code.
  EventRecord e;
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_FRAME_LINK_OPEN, 2001, 1));
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), EVENT_FRAME_LINK_OPEN, 2001, 0));
  ASSERT_EQ(app.connection.sent.size(), 2u);
  EXPECT_EQ(app.connection.sent[0], (std::pair<int32_t, int32_t>{2001, 1}));
  EXPECT_EQ(app.connection.sent[1], (std::pair<int32_t, int32_t>{2001, 0}));
  ASSERT_EQ(chat.lines.size(), 2u);
  // The onlooker's name is escaped: it opens no tag.
  EXPECT_EQ(chat.lines[0], mahjong::ShowCardsPermissionLine("我自己", true, "看<客>"));
  EXPECT_NE(chat.lines[0].find("看#<客#>"), std::string::npos) << chat.lines[0];
  EXPECT_EQ(chat.lines[1], mahjong::ShowCardsPermissionLine("我自己", false, "看<客>"));
  app.SetGameFrame(nullptr);
}

}  // namespace

namespace {

// An onlooker watching the own chair: the ask-to-see button, the hand shown
// on the player's leave and taken back when the leave is withdrawn.
class LookerView : public CMahjongView {
 public:
  using CMahjongView::CMahjongView;
  bool IsLookingOn() override { return true; }
  void PlayTableSound(const std::string& file) override { sounds.push_back(file); }
  std::vector<std::string> sounds;
};

class AskConnection : public CMahjongConnection {
 public:
  AskConnection() : CMahjongConnection(&host_) {}
  bool AskSeeCards() override { return ++asks, true; }
  int asks = 0;

 private:
  GameConnectionHost host_;
};

class LookerApp : public CGameApp {
 public:
  LookerApp() : CGameApp("zorp", 21464, 1, 0) {
    userId_ = 2001;
    chairNo_ = kOwn;
    seats_[kOwn].SetWord(UserRecord::kUserId, 1001);
    seats_[kOwn].SetText(UserRecord::kNickname, UserRecord::kNicknameSize, "我自己");
  }
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return &connection; }
  void SetRankingPage(const std::string& url) { rankingUrl_ = url; }
  AskConnection connection;
};

// The side bar's advert bar as the table view meets it: by its name.
class RankingBar : public CAdvertBar {
 public:
  void ClickItemByText(const std::string& text) override { clicks.push_back(text); }
  std::vector<std::string> clicks;
};

class LookerScene : public ViewScene {
 protected:
  CMahjongView* MakeView() override {
    looker_ = new LookerView(&host_.data);
    looker_->Table().SetLookOn(true);
    return looker_;
  }
  void SetUp() override {
    ViewScene::SetUp();
    app_.SetGameFrame(&chat_);
  }
  void TearDown() override { app_.SetGameFrame(nullptr); }
  std::vector<int32_t> OwnRow() {
    int32_t ids[32];
    const int n = view_->Table().CollectHandTiles(3, ids);
    return {ids, ids + n};
  }
  // The watched player's 14 tiles, highest first.
  void ShowCards(int chair) {
    int32_t tiles[14];
    for (int i = 0; i < 14; ++i) tiles[i] = 4 * (13 - i);
    view_->OnShowCards(chair, tiles, 14);
  }
  std::vector<uint8_t> Permission(int32_t looker, int chair, bool allow) {
    std::vector<uint8_t> r(24, 0);
    Put(r, 0, 1001);
    Put(r, 12, chair);
    Put(r, 16, looker);
    Put(r, 20, allow ? 1 : 0);
    return r;
  }
  LookerApp app_;
  ChatFrame chat_;
  LookerView* looker_ = nullptr;
};

TEST_F(LookerScene, TheAskButtonSendsOnceAndRestsFifteenSeconds) {
  EventRecord e;
  // Before a bout there is nothing to see.
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), ActionBar::kAskEvent, 0, 0));
  EXPECT_EQ(app_.connection.asks, 0);
  Deal();
  CButtonObject* ask = view_->Bar().AskButton();
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(ask->IsShown());
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), ActionBar::kAskEvent, 0, 0));
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), ActionBar::kAskEvent, 0, 0));
  EXPECT_EQ(app_.connection.asks, 1);
  EXPECT_FALSE(ask->IsInputEnabled());
  ASSERT_EQ(chat_.lines.size(), 1u);
  EXPECT_EQ(chat_.lines[0], mahjong::AskSeeCardsLine("我自己"));
  scene_.RunFor(14000);
  EXPECT_FALSE(ask->IsInputEnabled());
  scene_.RunFor(1500);
  EXPECT_TRUE(ask->IsInputEnabled());
  // A shown hand needs no asking.
  ShowCards(kOwn);
  view_->OnEvent(MakeEventRecord(&e, view_->GetId(), ActionBar::kAskEvent, 0, 0));
  EXPECT_EQ(app_.connection.asks, 1);
}

TEST_F(LookerScene, ShownCardsBecomeTheSortedRowAndAWithdrawnLeaveHidesThem) {
  Deal();
  EXPECT_EQ(HandTiles(3, true), 0);
  looker_->sounds.clear();
  ShowCards(kOwn + 1);  // another chair's hand is not this onlooker's
  EXPECT_EQ(HandTiles(3, true), 0);
  EXPECT_TRUE(looker_->sounds.empty());
  ShowCards(kOwn);
  // The given tiles, in the row's sorted order (as the sort button leaves it).
  std::vector<int32_t> row = OwnRow(), given;
  for (int i = 0; i < 14; ++i) given.push_back(4 * i);
  EXPECT_TRUE(std::is_sorted(row.begin(), row.end(), [](int32_t a, int32_t b) {
    return CTileTable::GetSortValue(a) > CTileTable::GetSortValue(b);
  }));
  EXPECT_FALSE(std::is_sorted(given.begin(), given.end(), [](int32_t a, int32_t b) {
    return CTileTable::GetSortValue(a) > CTileTable::GetSortValue(b);
  }));
  std::sort(row.begin(), row.end());
  EXPECT_EQ(row, given);
  EXPECT_EQ(HandTiles(3, true), 14);
  EXPECT_EQ(looker_->sounds, std::vector<std::string>{"SndTanPai.wav"});
  // Leave given, or withdrawn from someone else or at another chair: the row stays.
  for (const auto& r : {Permission(2001, kOwn, true), Permission(2002, kOwn, false), Permission(2001, kOwn + 1, false)}) {
    EXPECT_EQ(view_->OnShowCardsPermission(r.data(), r.size()), 1);
    EXPECT_EQ(HandTiles(3, true), 14);
  }
  const std::vector<uint8_t> withdrawn = Permission(2001, kOwn, false);
  EXPECT_EQ(view_->OnShowCardsPermission(withdrawn.data(), withdrawn.size()), 1);
  EXPECT_EQ(HandTiles(3, true), 0);
  EXPECT_EQ(HandTiles(3, false), 14);
  EXPECT_EQ(OwnRow(), std::vector<int32_t>(14, kNoTile));
  EXPECT_EQ(looker_->sounds.size(), 2u);
  EXPECT_EQ(chat_.lines.size(), 4u);
}

TEST_F(LookerScene, TheRankingIsRefreshedAtTheRoundsStartAndEndOnlyWithARankingPage) {
  auto* bar = new RankingBar;
  scene_.Add(bar);
  std::vector<uint8_t> result(2676 + 88 * 4, 0);
  Deal();
  view_->OnRoundEnd(result.data(), result.size());
  EXPECT_TRUE(bar->clicks.empty());
  app_.SetRankingPage("http://rank.example/top.htm");
  Deal();
  ASSERT_EQ(bar->clicks.size(), 1u);
  view_->OnRoundEnd(result.data(), result.size());
  EXPECT_EQ(bar->clicks, (std::vector<std::string>(2, "刷新排名")));
}

}  // namespace
