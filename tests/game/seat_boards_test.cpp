// The seat boards, the dice and the info panel of the table view, in a scene
// with the real skin, fed as the frame and the server feed them: boards take
// and give up their chairs (hostile chairs change nothing), nicknames are
// cut on whole characters and drawn as text, the marks come and go, and a
// hand opens with the dice that hand over to the deal.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "game/zorp_player_board.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/table_panels.h"
#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_records.h"
#include "ui/image_number_object.h"
#include "ui/support/ui_scene.h"

namespace {

// With the own chair at 1 and its seat at position 3, chair and position numbers differ, so a test
// that mixes the two up fails.
constexpr int kOwn = 1;

// One data object serves as both the game data and the mahjong data, so what a notification stores
// is what the view, built on the same object, reads. The view stays null until SetUp has added it
// to the scene.
struct Host : ZorpNotifyHost {
  CZorpGameData data;
  MahjongViewLink* view = nullptr;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  MahjongViewLink* GetMainGameView() override { return view; }
};

// Writes without a range check: the caller keeps at + 4 within the record.
void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

// A hand start: the own chair deals, base silver 200, the dice given.
std::vector<uint8_t> HandStart(std::array<int, 4> dice, int banker = kOwn) {
  // The highest word written below is entry 143 of the last table, at 340 + 4 * 143 = 912, so 948
  // bytes hold them all.
  std::vector<uint8_t> r(948, 0);
  Put(r, 36, 200);
  Put(r, 44, banker);
  Put(r, 52, banker);
  Put(r, 56, 0x101);
  for (size_t i = 0; i < 4; ++i) Put(r, 92 + 4 * i, dice[i]);
  Put(r, 128, 40);
  // -1 stands for a hand without a joker; the joker test overwrites this word.
  Put(r, 144, -1);
  // 53 is the number of tiles dealt: 14 for the banker and 3 * 13 for the others. It has to agree
  // with the counts written from 196 on.
  Put(r, 152, 40 + 53);
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), chair == banker ? 14 : 13);
  // Fourteen slots get 0, 4, 8 up to 52 and the other eighteen -1 for empty. The slots are filled
  // alike for any banker; only the count words at 196 tell 13 from 14.
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? 4 * i % 136 : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  return r;
}

// User 77 is none of the session's users, who are 10 + chair, so a board that reacts to this
// record was found by its chair and not by the user id.
UserRecord UserOn(int32_t chair) {
  UserRecord u;
  u.SetWord(UserRecord::kUserId, 77);
  u.SetWord(UserRecord::kChair, chair);
  return u;
}

// Two ways lead into the view: Send passes a server record through the notification dispatcher,
// which reaches data and view by way of the host, and Frame hands an event straight to the view.
// The boards ask the session's callbacks for names and ranks, and what the panels say to the
// player is collected in lines_.
class SeatBoards : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path common = ui_test::CommonPackPath();
    for (const char* pack : {"frame.obr", "mjtable.obr"}) {
      // The packs lie beside the common pack, so only the file name is swapped.
      const std::string path = std::filesystem::path(common).replace_filename(pack).string();
      ASSERT_NE(scene_.Root()->LoadResourcePack(path.c_str()), 0) << path;
    }
    names_ = {"东风客", "南山翁", "西楼月", "北窗竹"};
    view_ = new CMahjongView(&host_.data);
    view_->SetOwnChair(kOwn);
    view_->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    view_->Panels().SetBoardMaker([] { return new CZorpPlayerBoard; });
    CTablePanels::Session s;
    // Names and ranks are read at the time of the call, so a test changes names_ or ranks_ first
    // and then causes the board to ask again.
    s.seat = [this](int chair) {
      BoardSeat seat;
      // The range test must come first: chair -1 cast to size_t would index far outside the array.
      // A bad chair and an empty name both give the default seat, which means a free chair.
      if (chair < 0 || chair >= 4 || names_[static_cast<size_t>(chair)].empty()) return seat;
      seat.userId = 10 + chair;
      seat.nickname = names_[static_cast<size_t>(chair)];
      seat.rankLevel = ranks_[static_cast<size_t>(chair)];
      return seat;
    };
    s.ownChair = [] { return kOwn; };
    // Read through this at the time of the call, so a test can still switch offline_ on after
    // SetUp.
    s.offline = [this] { return offline_; };
    s.replay = [] { return false; };
    s.systemText = [this](const std::string& line) { lines_.push_back(line); };
    view_->Panels().SetSession(s);
    scene_.Add(view_);
    host_.view = view_;
  }

  void Send(int32_t id, const std::vector<uint8_t>& r) {
    notify_.DispatchMessage(id, r.data(), static_cast<int32_t>(r.size()));
  }
  // The record travels as an integer made from its pointer. OnEvent runs before Frame returns, so
  // a local record of the test lives long enough.
  void Frame(int code, const void* param = nullptr) {
    EventRecord e;
    MakeEventRecord(&e, 0, code, reinterpret_cast<std::intptr_t>(param), 0);
    view_->OnEvent(&e);
  }
  // Gives null for a chair outside 0 to 3; the tests use the result unchecked only with chairs
  // inside that range.
  CPlayerBoard* BoardOf(int chair) { return view_->Panels().BoardOfChair(chair); }
  // Counts by table position, not by chair: the own hand is position 3. A sprite counts only while
  // it is shown and in the hand state, so thrown tiles and hidden sprites drop out.
  int HandTiles(int position) {
    int n = 0;
    for (int i = 0; i < view_->TileSpriteCount(); ++i) {
      const CMahjongCard* c = view_->TileSprite(i);
      n += c->Shown && c->State == kCardHand && c->Position == position;
    }
    return n;
  }
  bool DieShown(int i) { return view_->Panels().Die(i)->IsShown() != 0; }
  // The chair is the last word of the 16 bytes, at offset 12.
  std::vector<uint8_t> Ready(int chair) {
    std::vector<uint8_t> r(16, 0);
    Put(r, 12, chair);
    return r;
  }

  ui_test::UiScene scene_{1024, 768};
  Host host_;
  CZorpNotify notify_{&host_};
  CMahjongView* view_ = nullptr;
  std::array<std::string, 4> names_;
  // -1 means no rank, which leaves the badge hidden until some mark needs it.
  std::array<int, 4> ranks_{-1, -1, -1, -1};
  std::vector<std::string> lines_;
  bool offline_ = false;
};

TEST_F(SeatBoards, EnteringSeatsEachPlayerAtItsPositionWithTheReadyMarks) {
  names_[3].clear();  // chair 3 is free
  // Sent before the own player enters, so the ready state has to be kept in the data and be drawn
  // by the enter event that follows.
  Send(kNotifyPlayerReady, Ready(2));
  Frame(EVENT_ENTER_GAME);
  for (int chair = 0; chair < 3; ++chair) {
    CPlayerBoard* b = BoardOf(chair);
    ASSERT_NE(b, nullptr) << chair;
    EXPECT_EQ(b->Chair(), chair);
    EXPECT_EQ(b->SeatPosition(), view_->ChairToPosition(chair));
    EXPECT_TRUE(b->Plate()->IsShown()) << chair;
    EXPECT_EQ(b->ShownName(), names_[static_cast<size_t>(chair)]);
    // The object's name carries the position, not the chair: the own board, chair 1, ends in 3.
    EXPECT_EQ(std::string(b->GetName()), "玩家姓名板" + std::to_string(b->SeatPosition()));
  }
  // A free chair still has its board, only with no player (-1) and the plate hidden.
  EXPECT_EQ(BoardOf(3)->Chair(), -1);
  EXPECT_FALSE(BoardOf(3)->Plate()->IsShown());
  // Chair 2 was ready before the own player came: its mark shows, nobody else's.
  ASSERT_NE(BoardOf(2)->Animation(), nullptr);
  EXPECT_TRUE(BoardOf(2)->Animation()->IsShown());
  // The ready animation is made when first needed, so a board without any mark so far has a null
  // pointer here and not a hidden object.
  EXPECT_EQ(BoardOf(0)->Animation(), nullptr);
  // A player getting ready later: the mark and a line naming the player.
  Send(kNotifyPlayerReady, Ready(0));
  EXPECT_TRUE(BoardOf(0)->Animation()->IsShown());
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_.back().find("东风客 已经开始"), std::string::npos);
}

TEST_F(SeatBoards, HostileChairsChangeNoBoard) {
  Frame(EVENT_ENTER_GAME);
  // -1 and 4 lie directly outside the valid range, and the two extremes would overflow if a bound
  // were checked by adding or negating.
  const int32_t hostile[] = {-1, 4, 7, 8, 1000, INT_MAX, INT_MIN};
  for (int32_t chair : hostile) {
    const UserRecord u = UserOn(chair);
    Frame(EVENT_USER_LEAVE, &u);
    Frame(EVENT_USER_ENTER, &u);
    // Called directly, so the view has to turn the chair down itself, without help from the
    // notification path.
    view_->OnPlayerReady(chair);
    std::vector<uint8_t> flower(28, 0);
    Put(flower, 12, chair);
    view_->Panels().OnFlower(flower.data(), flower.size());
    // Even a board that already has its player must keep it when it is told to take a chair that
    // does not exist.
    for (int c = 0; c < 4; ++c) BoardOf(c)->SetPlayer(chair);
  }
  view_->Panels().OnFlower(nullptr, 28);
  // The chair word covers bytes 12 to 15, so 15 bytes are one too few and the record has to be
  // dropped unread.
  view_->Panels().OnFlower(std::vector<uint8_t>(15, 0).data(), 15);
  for (int chair = 0; chair < 4; ++chair) {
    CPlayerBoard* b = BoardOf(chair);
    EXPECT_EQ(b->Chair(), chair);
    EXPECT_TRUE(b->Plate()->IsShown());
    EXPECT_EQ(b->FlowerCount(), 0);
    EXPECT_EQ(b->Animation(), nullptr);
  }
  EXPECT_EQ(view_->Panels().BoardOfChair(-1), nullptr);
  EXPECT_EQ(view_->Panels().BoardOfChair(4), nullptr);
}

TEST_F(SeatBoards, NicknamesAreCutOnWholeCharactersAndDrawnAsText) {
  struct Case {
    std::string name, shown;
  };
  // Widths count two bytes for a Chinese character. A name that is too wide keeps at most 8 bytes
  // and gets two dots: four characters make 8, while a leading "a" and three characters make 7,
  // since a fourth would end at 9.
  const Case cases[] = {
      {"一二三四五六七", "一二三四五六七"},               // 14 bytes fit beside the picture
      {"一二三四五六七八九十", "一二三四.."},            // too wide: shortened
      {"a一二三四五六七八九十", "a一二三.."},            // the 8th byte would halve 四
      {"<c=255>#r", "<c=255>#r"},                        // mark-up is only text here
      // Past the nickname field's 31 bytes: cut there first, never in a character.
      {std::string(40, 'x'), "xxxxxxxx.."},
  };
  for (const Case& c : cases) {
    names_[0] = c.name;
    // SetPlayer alone asks the session again, so no enter event is needed for the new name to
    // show.
    BoardOf(0)->SetPlayer(0);
    EXPECT_EQ(BoardOf(0)->ShownName(), c.shown) << c.name;
  }
}

TEST_F(SeatBoards, LeavingClearsTheBoardAndItsMarks) {
  Frame(EVENT_ENTER_GAME);
  CPlayerBoard* b = BoardOf(2);
  b->ShowReady();
  b->AddFlower();
  b->AddFlower();
  b->ShowOffline(1);
  const int dice[2] = {3, 5};
  b->ShowBankerDice(dice);
  // The marks must be seen on first; otherwise the checks after the leave would pass on a board
  // that had shown nothing.
  ASSERT_TRUE(b->FlowerDigits()->IsShown());
  ASSERT_TRUE(b->DiceCanvas()->IsShown());
  ASSERT_TRUE(b->Badge()->IsShown());

  const UserRecord u = UserOn(2);
  Frame(EVENT_USER_LEAVE, &u);
  // The same board pointer is used on: leaving empties the board and does not destroy it.
  EXPECT_EQ(b->Chair(), -1);
  EXPECT_EQ(b->ShownName(), "");
  EXPECT_FALSE(b->Plate()->IsShown());
  EXPECT_FALSE(b->Animation()->IsShown());
  EXPECT_FALSE(b->DiceCanvas()->IsShown());
  EXPECT_FALSE(b->Badge()->IsShown());
  EXPECT_FALSE(b->FlowerDigits()->IsShown());
  EXPECT_EQ(b->FlowerCount(), 0);
  EXPECT_EQ(b->IsOffline(), 0);
  // The others keep their boards; the next player starts clean.
  EXPECT_EQ(BoardOf(0)->Chair(), 0);
  Frame(EVENT_USER_ENTER, &u);
  EXPECT_EQ(b->Chair(), 2);
  EXPECT_FALSE(b->Animation()->IsShown());
  EXPECT_EQ(b->FlowerCount(), 0);
}

TEST_F(SeatBoards, MarksOnTheBadgeBlinkThreeTimesAndGiveWayToTheRank) {
  // Set before the enter event, because the rank is read when the player is seated.
  ranks_[0] = 4;
  Frame(EVENT_ENTER_GAME);
  CPlayerBoard* ranked = BoardOf(0);
  // The tests tell the badge's pictures apart by their width. The rank level is the frame number:
  // level 4 uses frame 4.
  const ImageInfo rank = scene_.Picture("bit_Duan", 4), offline = scene_.Picture("animation_Offline");
  ASSERT_TRUE(ranked->Badge()->IsShown());
  EXPECT_EQ(ranked->Badge()->GetWidth(), rank.width);
  ranked->ShowOffline(1);
  EXPECT_EQ(ranked->Badge()->GetWidth(), offline.width);
  scene_.RunFor(300);
  EXPECT_LT(ranked->Badge()->GetAlpha(), 1.0) << "blinking";
  // 7300 ms after the mark came on the blinking is over, and the alpha must be back at exactly
  // 1.0, not left at some value in between.
  scene_.RunFor(7000);
  EXPECT_EQ(ranked->Badge()->GetAlpha(), 1.0) << "three blinks, then it stays";
  EXPECT_TRUE(ranked->Badge()->IsShown());
  // Taking the mark away brings the rank back; on a board without a rank the badge goes away
  // altogether, as the second half shows.
  ranked->ShowOffline(0);
  EXPECT_EQ(ranked->Badge()->GetWidth(), rank.width);
  EXPECT_TRUE(ranked->Badge()->IsShown());
  // Outside a match no badge: auto-play shows its mark and takes it away.
  CPlayerBoard* plain = BoardOf(2);
  EXPECT_FALSE(plain->Badge()->IsShown());
  plain->ShowAutoPlay(1);
  EXPECT_TRUE(plain->Badge()->IsShown());
  plain->ShowAutoPlay(0);
  EXPECT_FALSE(plain->Badge()->IsShown());
}

TEST_F(SeatBoards, FlowersAndBankerDice) {
  Frame(EVENT_ENTER_GAME);
  CPlayerBoard* b = BoardOf(0);
  b->AddFlower();
  b->AddFlower();
  EXPECT_TRUE(b->FlowerDigits()->IsShown());
  EXPECT_EQ(b->FlowerDigits()->GetValue(), 2);
  b->ResetRound();
  EXPECT_EQ(b->FlowerCount(), 0);
  EXPECT_FALSE(b->FlowerDigits()->IsShown());

  // Dice 3 and 5: frames 2 and 4 of the banker dice, the second over the first.
  const int dice[2] = {3, 5};
  b->ShowBankerDice(dice);
  CanvasObject* c = b->DiceCanvas();
  EXPECT_TRUE(c->IsShown());
  // The expected picture is built on a canvas of the same size and colour key, so the two can be
  // compared pixel by pixel.
  CanvasObject* want = scene_.Root()->CreateCanvas(c->GetPixelWidth(), c->GetPixelHeight(), 0xFF00FF);
  want->Clear();
  const ImageInfo three = scene_.Picture("banker_dice", 2), five = scene_.Picture("banker_dice", 4);
  want->DrawImage(&three, 5, 3, three.width, three.height, 0, 1.0);
  // Drawn second, because it has to cover the first die where they overlap. A value picks the
  // frame one below it: 3 gives 2 and 5 gives 4.
  want->DrawImage(&five, five.width, 6, five.width, five.height, 0, 1.0);
  const size_t n = static_cast<size_t>(c->GetPixelWidth() * c->GetPixelHeight());
  EXPECT_EQ(std::vector<uint32_t>(c->GetPixels(), c->GetPixels() + n), std::vector<uint32_t>(want->GetPixels(), want->GetPixels() + n));
  const ImageInfo one = scene_.Picture("banker_dice", 0);
  // Spoils the expected picture on purpose, to prove that the comparison notices a wrong face.
  // That is why it is cleared before it is used again.
  want->DrawImage(&one, 5, 3, one.width, one.height, 0, 1.0);
  EXPECT_NE(std::vector<uint32_t>(c->GetPixels(), c->GetPixels() + n), std::vector<uint32_t>(want->GetPixels(), want->GetPixels() + n))
      << "another face shows otherwise";
  // A value of 0 leaves the canvas empty.
  const int none[2] = {0, 4};
  b->ShowBankerDice(none);
  want->Clear();
  EXPECT_EQ(std::vector<uint32_t>(c->GetPixels(), c->GetPixels() + n), std::vector<uint32_t>(want->GetPixels(), want->GetPixels() + n));
  // Faces past 6 from a hostile record have no picture: nothing is drawn.
  const int hostile[2] = {9, 1000};
  b->ShowBankerDice(hostile);
  EXPECT_EQ(std::vector<uint32_t>(c->GetPixels(), c->GetPixels() + n), std::vector<uint32_t>(want->GetPixels(), want->GetPixels() + n));
}

TEST_F(SeatBoards, TwoDiceHandOverToTheDealAfterOneSecond) {
  Frame(EVENT_ENTER_GAME);
  // Gives the hand start a ready mark to take away.
  Send(kNotifyPlayerReady, Ready(2));
  // Zeros in the last two places mean a roll with two dice only.
  Send(kNotifyHandStart, HandStart({3, 5, 0, 0}));
  EXPECT_FALSE(BoardOf(2)->Animation()->IsShown()) << "a new hand takes the ready marks away";
  for (int p = 0; p < 4; ++p) EXPECT_EQ(HandTiles(p), 0) << "nothing dealt during the roll";
  scene_.RunFor(100);
  EXPECT_TRUE(DieShown(0));
  EXPECT_TRUE(DieShown(1));
  EXPECT_FALSE(DieShown(2));
  // 980 ms after the start, shortly before the first second is over: the roll must still be
  // running.
  scene_.RunFor(880);
  EXPECT_TRUE(view_->Panels().IsOpening());
  EXPECT_TRUE(DieShown(0));
  // At 1000 ms the dice go and the banker (the own seat) takes its tiles first.
  scene_.RunFor(150);
  EXPECT_FALSE(DieShown(0));
  EXPECT_EQ(HandTiles(3), 14);
  EXPECT_EQ(HandTiles(2), 0);
  // At 1630 ms the second seat has its tiles and the third still waits, so the deal goes seat by
  // seat, from position 3 down.
  scene_.RunFor(500);
  EXPECT_EQ(HandTiles(2), 13) << "then the seat that plays next";
  EXPECT_EQ(HandTiles(1), 0);
  scene_.RunFor(1500);
  EXPECT_FALSE(view_->Panels().IsOpening());
  // Position 3 is left out because the banker holds 14.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(HandTiles(p), 13) << p;
  // The deal's end: the info panel with the base silver, the banker's dice.
  ASSERT_NE(view_->Panels().InfoPanel(), nullptr);
  EXPECT_TRUE(view_->Panels().InfoPanel()->IsShown());
  EXPECT_EQ(view_->Panels().InfoText(), "200两");
  EXPECT_TRUE(BoardOf(kOwn)->DiceCanvas()->IsShown());
  EXPECT_FALSE(BoardOf(0)->DiceCanvas()->IsShown());
}

TEST_F(SeatBoards, TheInfoPanelShowsTheJokerOnlyWhenTheHandHasOne) {
  Frame(EVENT_ENTER_GAME);
  std::vector<uint8_t> start = HandStart({3, 5, 0, 0});
  Put(start, 132, 100);
  Put(start, 144, 76);
  Send(kNotifyHandStart, start);
  // Long enough for the roll, the deal and the fading in of the panel.
  scene_.RunFor(3500);
  CanvasObject* panel = view_->Panels().InfoPanel();
  CanvasObject* joker = view_->Panels().JokerCanvas();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(joker, nullptr);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetAlpha(), 1.0) << "faded in";
  EXPECT_TRUE(joker->IsShown());
  // The big panel (768 px high): the joker 95 px in, 20 below the middle;
  // the panel right of the table's middle, 35 px above it.
  EXPECT_EQ(joker->GetX(), panel->GetLeft() + 95);
  EXPECT_EQ(joker->GetY(), panel->GetY() + 20);
  EXPECT_EQ(joker->GetWidth(), 26);
  EXPECT_EQ(panel->GetLeft(), 512);
  EXPECT_EQ(panel->GetY(), 384 - 35);
  // The next hand has none: the panel goes between hands and comes back without it.
  view_->ResetTable();
  EXPECT_FALSE(panel->IsShown());
  Send(kNotifyHandStart, HandStart({3, 5, 0, 0}));
  scene_.RunFor(3500);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_FALSE(joker->IsShown());
}

TEST_F(SeatBoards, FourDiceHideTheFirstPairAtOneSecondAndDealAtTwo) {
  Frame(EVENT_ENTER_GAME);
  Send(kNotifyHandStart, HandStart({1, 2, 3, 4}, 0));
  scene_.RunFor(100);
  EXPECT_TRUE(DieShown(0));
  EXPECT_FALSE(DieShown(2));
  // Now at 1150 ms: the second pair has replaced the first, but four dice hold the deal back for
  // another second.
  scene_.RunFor(1050);
  EXPECT_FALSE(DieShown(0));
  EXPECT_TRUE(DieShown(2));
  EXPECT_TRUE(DieShown(3));
  EXPECT_EQ(HandTiles(view_->ChairToPosition(0)), 0);
  // At 2250 ms the second pair is gone as well and the banker is served.
  scene_.RunFor(1100);
  EXPECT_FALSE(DieShown(2));
  EXPECT_EQ(HandTiles(view_->ChairToPosition(0)), 14) << "the banker, chair 0, first";
  EXPECT_EQ(HandTiles(3), 0);
  scene_.RunFor(2100);
  // The own hand gets 13 although the record fills 14 slots, in line with its count word.
  EXPECT_EQ(HandTiles(3), 13);
  EXPECT_TRUE(BoardOf(0)->DiceCanvas()->IsShown());
}

TEST_F(SeatBoards, APlayNotificationDuringTheRollEndsTheOpening) {
  Frame(EVENT_ENTER_GAME);
  Send(kNotifyHandStart, HandStart({2, 6, 0, 0}, 2));
  scene_.RunFor(300);
  // Makes sure the throw below really comes in the middle of the roll.
  ASSERT_TRUE(DieShown(0));
  // Chair 2 (the banker, position 2) throws at once.
  std::vector<uint8_t> thrown(128, 0);
  Put(thrown, 4, 2);
  Put(thrown, 84, 77);
  // The throw cannot wait for the dice, so the rest of the opening is carried out at once: all
  // hands dealt and the panel shown, then the tile thrown.
  Send(play::kNtfThrown, thrown);
  EXPECT_FALSE(view_->Panels().IsOpening());
  EXPECT_FALSE(DieShown(0));
  EXPECT_EQ(HandTiles(3), 13);
  // The banker had 14 and has thrown one.
  EXPECT_EQ(HandTiles(2), 13);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 1);
  EXPECT_TRUE(view_->Panels().InfoPanel()->IsShown());
  // The roll's own events come later and change nothing.
  scene_.RunFor(4000);
  EXPECT_FALSE(DieShown(0));
  EXPECT_EQ(HandTiles(0), 13);
  EXPECT_EQ(view_->ShownSprites(kCardThrown), 1);
}

TEST_F(SeatBoards, TheOfflineTableRollsItsOwnDiceAndSaysSo) {
  offline_ = true;
  Frame(EVENT_ENTER_GAME);
  // The record brings no dice, so the values have to come from the table itself.
  Send(kNotifyHandStart, HandStart({0, 0, 0, 0}));
  ASSERT_EQ(lines_.size(), 1u);
  int v[4] = {};
  ASSERT_EQ(std::sscanf(lines_[0].c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]), 4) << lines_[0];
  // The values are random, so only their range can be checked.
  for (int x : v) EXPECT_TRUE(x >= 1 && x <= 6) << x;
  EXPECT_NE(lines_[0].find("\r\n"), std::string::npos);
  // The third die appears only in the second after the first pair, which a roll of two dice does
  // not have.
  scene_.RunFor(1200);
  EXPECT_TRUE(DieShown(2)) << "four values: four dice";
}

}  // namespace
