// The own row under the mouse in the table view on the real table skin: a
// tile rises under the pointer, the right button drags it to another place
// in the row (never while a claim waits or when it is dimmed, and a drag
// that leaves the row lets go at once), and a press on the bare felt ends
// auto-play. The game's round header line, as each kind of room writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input_module_events.h"
#include "game/zorp_app.h"
#include "game/zorp_cursor.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "game/zorp_view.h"
#include "mahjong/claim_flow.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/play_requests.h"
#include "platform/bytes.h"
#include "session/game_records.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kOwn = 1;

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { platform::PutLeI32(r.data() + at, v); }

// The own seat deals as the banker: 14 tiles, slot 0 the 14th; four
// 1-characters and four 2-characters among them offer two kongs.
std::vector<uint8_t> HandStart() {
  std::vector<uint8_t> r(948, 0);
  Put(r, 32, 3);      // hand number
  Put(r, 36, 500);    // base silver
  Put(r, 40, 20);     // base score
  Put(r, 44, kOwn);   // banker
  Put(r, 52, kOwn);   // the banker's turn
  Put(r, 56, 0x101);  // a bout runs, the turn chair must throw
  Put(r, 112, 1);     // chi allowed
  Put(r, 128, 40);
  Put(r, 144, -1);
  Put(r, 152, 40 + 53);
  for (int chair = 0; chair < 4; ++chair) Put(r, 196 + 4 * static_cast<size_t>(chair), chair == kOwn ? 14 : 13);
  const int tiles[14] = {0, 9, 18, 27, 1, 10, 19, 28, 40, 49, 58, 77, 86, 95};
  for (int i = 0; i < 32; ++i) Put(r, 212 + 4 * static_cast<size_t>(i), i < 14 ? tiles[i] : -1);
  for (int i = 0; i < 144; ++i) Put(r, 340 + 4 * static_cast<size_t>(i), -1);
  return r;
}

// Every request answered 10.
class Server : public play::PlayLink {
 public:
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> sent;
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    sent.push_back({id, body});
    if (!wait) return true;
    *code = play::kAnswerDone;
    reply->assign(play::kDrawReplySize, 0);
    return true;
  }
};

struct Host : ZorpNotifyHost {
  CZorpGameData data;
  MahjongViewLink* view = nullptr;
  CZorpGameData* GetZorpData() override { return &data; }
  CMahjongData* GetMahjongData() override { return &data; }
  MahjongViewLink* GetMainGameView() override { return view; }
};

class OwnRowMouse : public testing::Test {
 protected:
  void SetUp() override {
    const std::string pack = std::filesystem::path(ui_test::CommonPackPath()).replace_filename("mjtable.obr").string();
    ASSERT_NE(scene_.Root()->LoadResourcePack(pack.c_str()), 0) << pack;
    view_ = new CMahjongView(&host_.data);
    view_->SetOwnChair(kOwn);
    view_->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene_.Add(view_);
    host_.view = view_;
    view_->SetPlayRequests(&requests_);
    const std::vector<uint8_t> start = HandStart();
    ASSERT_EQ(notify_.DispatchMessage(kNotifyHandStart, start.data(), static_cast<int32_t>(start.size())), 1);
    scene_.RunFor(3200);  // dice and deal
  }

  // The own row's tile ids from slot 0 up (-1 for an empty slot).
  std::vector<int> Row() {
    std::vector<int> ids;
    for (int s = 0; s < 14; ++s) {
      const CTileTable::Card* c = view_->Table().HandCard(3, s);
      ids.push_back(c && c->Shown && c->InHand ? c->CardTileId : -1);
    }
    return ids;
  }
  int IndexOfSlot(int slot) {
    const CTileTable::Card* c = view_->Table().HandCard(3, slot);
    return c ? static_cast<int>(c - view_->Table().Pool().data()) : -1;
  }
  CMahjongCard* SpriteOfSlot(int slot) { return view_->TileSprite(IndexOfSlot(slot)); }
  // A point on the table whose tile centre puts the tile's left edge 5
  // pixels into the given slot's tile.
  int OverSlotX(int slot) {
    CMahjongCard* s = SpriteOfSlot(slot);
    return static_cast<int>(s->GetX() - s->GetWidth() / 2) + 5 + static_cast<int>(s->GetWidth() / 2);
  }
  int RowY() { return (view_->GetHandRect().top + view_->GetHandRect().bottom) / 2; }
  void Mouse(int code, int slot, int x = 0, int y = 0, int dx = 1, int dy = 0, int hovered = 0) {
    MouseState m;
    m.x = x, m.y = y, m.dx = dx, m.dy = dy, m.hovered = hovered;
    EventRecord e;
    view_->OnEvent(MakeEventRecord(&e, view_->GetId(), code, IndexOfSlot(slot), reinterpret_cast<std::intptr_t>(&m)));
  }
  void Drag(int from, int x, int y) {
    Mouse(CMahjongView::kTileDragBeginEvent, from);
    Mouse(CMahjongView::kTileDragEvent, from, x, y);
    Mouse(CMahjongView::kTileDropEvent, from);
  }
  // The row after the tile of slot from lands in slot to, the others closing up.
  static std::vector<int> Moved(std::vector<int> row, int from, int to) {
    const int id = row[static_cast<size_t>(from)];
    row.erase(row.begin() + from);
    row.insert(row.begin() + to, id);
    return row;
  }

  ui_test::UiScene scene_{1024, 768};
  Host host_;
  CZorpNotify notify_{&host_};
  CMahjongView* view_ = nullptr;
  Server server_;
  play::PlayRequests requests_{&server_, play::TableBody{501, 1, 7, kOwn}, "VIEW-TEST"};
};

TEST_F(OwnRowMouse, ARightButtonDragReordersTheRow) {
  const std::vector<int> before = Row();
  ASSERT_EQ(std::count(before.begin(), before.end(), -1), 0);
  // Dropped on a tile further left: it lands just right of that tile.
  Drag(3, OverSlotX(8), RowY());
  EXPECT_EQ(Row(), Moved(before, 3, 7));
  // Dropped on a tile further right: it takes that tile's place.
  const std::vector<int> second = Row();
  Drag(10, OverSlotX(2), RowY());
  EXPECT_EQ(Row(), Moved(second, 10, 2));
  // Left of the leftmost tile: after the last one.
  const std::vector<int> third = Row();
  const PageRect r = view_->GetHandRect();
  Drag(4, r.left + 2, RowY());
  EXPECT_EQ(Row(), Moved(third, 4, 13));
  // Right of the rightmost (drawn) tile: into slot 0.
  const std::vector<int> fourth = Row();
  Drag(6, r.right - 2, RowY());
  EXPECT_EQ(Row(), Moved(fourth, 6, 0));
  // Every tile object stands where its slot puts it again.
  for (int s = 0; s < 14; ++s) EXPECT_EQ(view_->Table().HandCard(3, s)->SlotIndex, s);
  // A press and release without a move leaves the row.
  const std::vector<int> fifth = Row();
  Mouse(CMahjongView::kTileDragBeginEvent, 5);
  Mouse(CMahjongView::kTileDropEvent, 5);
  EXPECT_EQ(Row(), fifth);
}

TEST_F(OwnRowMouse, TheDraggedTileRidesOverTheRowAndFollowsThePointer) {
  CMahjongCard* s = SpriteOfSlot(3);
  const double depth = s->GetZ();
  Mouse(CMahjongView::kTileDragBeginEvent, 3);
  EXPECT_EQ(s->GetZ(), depth + 2900);
  Mouse(CMahjongView::kTileDragEvent, 3, 300, RowY());
  EXPECT_EQ(s->GetX(), 300);
  EXPECT_EQ(s->GetY(), view_->GetHandRect().bottom - view_->Geometry().V(OwnHandDepth) / 2 - 10);
  Mouse(CMahjongView::kTileDropEvent, 3);
}

TEST_F(OwnRowMouse, ADragThatLeavesTheRowLetsGoAtOnce) {
  const std::vector<int> before = Row();
  Mouse(CMahjongView::kTileDragBeginEvent, 3);
  Mouse(CMahjongView::kTileDragEvent, 3, OverSlotX(8), RowY());
  // Up over the table: the tile is dropped where it was last, over slot 8.
  Mouse(CMahjongView::kTileDragEvent, 3, OverSlotX(8), view_->GetHandRect().top - 40);
  EXPECT_EQ(view_->DraggedTile(), -1);
  const std::vector<int> dropped = Row();
  EXPECT_EQ(dropped, Moved(before, 3, 7));
  // Back over the row with the button still down, then up: nothing more.
  Mouse(CMahjongView::kTileDragEvent, 7, OverSlotX(1), RowY());
  Mouse(CMahjongView::kTileDropEvent, 7);
  EXPECT_EQ(Row(), dropped);
}

TEST_F(OwnRowMouse, NoDragWhileAClaimWaitsOrOnADimmedTile) {
  const std::vector<int> before = Row();
  // Two kongs: the kong button opens the choice, a claim of kind 2 waits.
  ASSERT_TRUE(view_->Bar().IsEnabled(kButtonGang));
  view_->OnActionButton(kButtonGang);
  ASSERT_EQ(view_->Flow()->PendingClaim(), play::CLAIM_KIND_GANG);
  int lit = 1;  // a tile of a kong: not dimmed
  while (lit < 13 && view_->Table().HandCard(3, lit)->Disabled) ++lit;
  ASSERT_FALSE(view_->Table().HandCard(3, lit)->Disabled);
  const double depth = SpriteOfSlot(lit)->GetZ();
  Drag(lit, OverSlotX(9), RowY());
  EXPECT_EQ(Row(), before);
  EXPECT_EQ(SpriteOfSlot(lit)->GetZ(), depth);
  // The choice closed; a dimmed tile still stays where it is.
  view_->OnActionButton(kButtonGang);
  ASSERT_EQ(view_->Flow()->PendingClaim(), 0);
  view_->Table().HandCard(3, 4)->Disabled = 1;
  Drag(4, OverSlotX(9), RowY());
  EXPECT_EQ(Row(), before);
  // Undimmed, the same drag moves it.
  view_->Table().HandCard(3, 4)->Disabled = 0;
  Drag(4, OverSlotX(9), RowY());
  EXPECT_EQ(Row(), Moved(before, 4, 8));
}

TEST_F(OwnRowMouse, ATileRisesUnderThePointerAndARestingLeaveKeepsIt) {
  const auto hovered = [&](int slot) { return view_->Table().HandCard(3, slot)->Hovered != 0; };
  const double y = SpriteOfSlot(5)->GetY();
  Mouse(CMahjongView::kTileEnterEvent, 5);
  EXPECT_TRUE(hovered(5));
  EXPECT_EQ(SpriteOfSlot(5)->GetY(), y - 10);
  // The tile rose from under a resting pointer: that leave is no leave.
  Mouse(CMahjongView::kTileLeaveEvent, 5, 0, 0, 0, 0);
  EXPECT_TRUE(hovered(5));
  // Another tile entered: one raised tile at a time.
  Mouse(CMahjongView::kTileEnterEvent, 6);
  EXPECT_FALSE(hovered(5));
  EXPECT_TRUE(hovered(6));
  EXPECT_EQ(SpriteOfSlot(5)->GetY(), y);
  Mouse(CMahjongView::kTileLeaveEvent, 6, 0, 0, 3, -2);
  EXPECT_FALSE(hovered(6));
  // Another seat's tiles are not the view's to raise: not taken.
  const CTileTable::Card* other = view_->Table().HandCard(0, 3);
  ASSERT_NE(other, nullptr);
  MouseState m;
  EventRecord e;
  EXPECT_FALSE(view_->OnHandMouse(MakeEventRecord(&e, view_->GetId(), CMahjongView::kTileEnterEvent,
                                                  other - view_->Table().Pool().data(),
                                                  reinterpret_cast<std::intptr_t>(&m))));
}

TEST_F(OwnRowMouse, APressOnTheBareFeltEndsAutoPlay) {
  const auto autoPlayOffSent = [&] {
    return std::count_if(server_.sent.begin(), server_.sent.end(), [](const auto& s) {
      return s.first == play::kReqGameMessage && s.second.size() >= 12 &&
             platform::GetLeI32(s.second.data() + 8) == play::kMsgAutoPlayOff;
    });
  };
  const auto press = [&](int x, int y, int hovered) {
    MouseState m;
    m.x = x, m.y = y, m.hovered = hovered;
    EventRecord e;
    view_->OnEvent(MakeEventRecord(&e, view_->GetId(), CMahjongView::kTableClickEvent, 0,
                                   reinterpret_cast<std::intptr_t>(&m)));
  };
  // Auto-play off: a press asks for nothing.
  press(500, 300, 0);
  EXPECT_EQ(server_.sent.size(), 0u);
  view_->Flow()->SetAutoPlayOn(true);
  // A press on an object (a tile, a button) is that object's.
  press(500, 300, view_->GetId() + 1);
  EXPECT_EQ(autoPlayOffSent(), 0);
  // Off the table area: the side bar's.
  press(1030, 300, 0);
  EXPECT_EQ(autoPlayOffSent(), 0);
  press(500, 300, 0);
  EXPECT_EQ(autoPlayOffSent(), 1);
}

// ---- the game's round header ------------------------------------------------------

// The game's view with its chat lines kept.
class HeaderView : public CZorpView {
 public:
  using CZorpView::CZorpView;
  std::vector<std::string> lines;

 protected:
  void AddSystemText(const std::string& markup) override { lines.push_back(markup); }
};

class MatchApp : public CZorpApp {
 public:
  bool match = false;
  bool IsMatch() override { return match; }
};

TEST(ZorpRoundHeader, EachRoomKindWritesItsLine) {
  struct Case {
    const char* what;
    bool silver, match, replay;
    int knockout;
    const char* want;  // empty: no line
  } cases[] = {
      {"silver room", true, false, false, 0, "\r\n<size=12>【第3局】基础银：<c=255>500<>两\r\n"},
      {"score room", false, false, false, 0, "\r\n<size=12>【第3局】基础分：<c=255>20<>分\r\n"},
      {"match, knock-out round 3", true, true, false, 3, " <c=255><size=16>淘汰赛第三轮\r\n"},
      {"match before its knock-out rounds", false, true, false, 0, "\r\n<size=12>【第3局】基础分：<c=255>20<>分\r\n"},
      {"knock-out round past twenty", false, true, false, 23, " <c=255><size=16>淘汰赛第23轮\r\n"},
      {"replaying", true, false, true, 0, ""},
  };
  const std::string pack = std::filesystem::path(ui_test::CommonPackPath()).replace_filename("mjtable.obr").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_test::UiScene scene{1024, 768};
    ASSERT_NE(scene.Root()->LoadResourcePack(pack.c_str()), 0);
    MatchApp app;
    app.match = c.match;
    // The knock-out round comes with the match's table header (211150).
    std::vector<uint8_t> header(TableHeader::kSize, 0);
    platform::PutLeI32(header.data() + TableHeader::kKnockoutStage, c.knockout);
    app.OnTableInfo(header.data(), header.size());
    app.SetChairNO(kOwn);
    app.Room().SetWord(RoomBlock::kRoomOption, c.silver ? kRoomOptionSilver : 0);
    if (c.replay) app.SetReplayMode(1);
    const std::vector<uint8_t> start = HandStart();
    ASSERT_TRUE(app.GetTableData()->SetTableInfo(start.data(), start.size()));
    auto* view = new HeaderView(app);
    view->SetFixedGeometry(TableGeometry::For(1024, 768, 0, 0, 1024, 768));
    scene.Add(view);
    view->lines.clear();
    view->WriteRoundHeader();
    if (*c.want) {
      ASSERT_EQ(view->lines.size(), 1u);
      EXPECT_EQ(view->lines[0], c.want);
    } else {
      EXPECT_TRUE(view->lines.empty());
    }
    scene.Root()->RemoveObject(view, false);
  }
}

}  // namespace

namespace {

// The two cursors the table draws: the hot spot on the shape itself, the
// shape outlined; a resource the program does not carry gives nothing.
TEST(ZorpCursor, TheTwoResourcesAreDrawnWithTheirHotSpotOnTheShape) {
  for (const int resource : {CZorpCursor::kArrowResource, CZorpCursor::kHandResource}) {
    int hx = -1, hy = -1;
    const std::vector<uint32_t> px = CZorpCursor::ResourcePixels(resource, &hx, &hy);
    ASSERT_EQ(px.size(), static_cast<size_t>(CZorpCursor::kCursorSize * CZorpCursor::kCursorSize)) << resource;
    EXPECT_EQ(px[static_cast<size_t>(hy * CZorpCursor::kCursorSize + hx)] >> 24, 0xFFu) << resource;
    const auto opaque = std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    EXPECT_GT(opaque, 60) << resource;
    EXPECT_LT(opaque, static_cast<long>(px.size()) / 2) << resource;
  }
  EXPECT_NE(CZorpCursor::ResourcePixels(CZorpCursor::kArrowResource, nullptr, nullptr),
            CZorpCursor::ResourcePixels(CZorpCursor::kHandResource, nullptr, nullptr));
  EXPECT_TRUE(CZorpCursor::ResourcePixels(289, nullptr, nullptr).empty());
  CZorpCursor cursor;
  EXPECT_EQ(cursor.AddFromResource(289, 0), 0);
}

}  // namespace
