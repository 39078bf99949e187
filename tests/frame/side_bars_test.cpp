// The side bar's upper bars on a headless engine with the side bar's skin:
// the advert bar's score table grows a column per hand up to thirty, the
// advert comes back by itself a set number of times and a click into the
// table stops that; the match list bar's title and clock texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "frame/advert_bar.h"
#include "frame/match_list.h"
#include "frame/match_list_bar.h"
#include "frame/match_list_item.h"
#include "platform/bytes.h"
#include "ui/text_button_object.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "ui/button_object.h"
#include "ui/image_number_object.h"
#include "ui/support/ui_scene.h"

namespace {

class TestApp : public CGameApp {
 public:
  TestApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
};

// A ranking list of n players 7001.. ranked 1..n, named p0.., those from
// knockedOutFrom on out of the match.
std::vector<uint8_t> Ranking(int n, int leading, int topFlag, int knockedOutFrom) {
  std::vector<uint8_t> list(RankingList::kHeadSize + static_cast<size_t>(n) * RankingEntry::kSize, 0);
  platform::PutLeI32(list.data() + RankingList::kCount, n);
  platform::PutLeI32(list.data() + RankingList::kLeading, leading);
  platform::PutLeI32(list.data() + RankingList::kTopFlag, topFlag);
  for (int i = 0; i < n; ++i) {
    uint8_t* e = list.data() + RankingList::kHeadSize + static_cast<size_t>(i) * RankingEntry::kSize;
    platform::PutLeI32(e + RankingEntry::kUserId, 7001 + i);
    platform::PutLeI32(e + RankingEntry::kRank, i + 1);
    platform::PutLeI32(e + RankingEntry::kKnockedOut, i >= knockedOutFrom);
    std::snprintf(reinterpret_cast<char*>(e + RankingEntry::kName), 32, "p%d", i);
  }
  return list;
}

struct Advert {
  ui_test::UiScene scene{300, 200};
  CAdvertBar* bar = nullptr;
  Advert() {
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    const int metrics[][2] = {{METRIC_SCORE_TAB_HEIGHT, 22}, {METRIC_SCORE_HEADER_HEIGHT, 20},
                              {METRIC_SCORE_ROW_HEIGHT, 20}, {METRIC_SCORE_COLUMN_WIDTH, 70},
                              {METRIC_HSCROLL_HEIGHT, 12}};
    for (const auto& m : metrics) scene.Root()->SetGlobalInt(m[0], m[1]);
    bar = scene.Add(new CAdvertBar);
    bar->MoveTo(140, 70);
    bar->SetBarSize(280, 135);
  }
  void Send(int code) {
    EventRecord e;
    bar->OnEvent(MakeEventRecord(&e, bar->GetId(), code, 0, 0));
  }
};

TEST(AdvertBar, ScoreTableGrowsPerHandUpToThirty) {
  TestApp app;
  Advert a;
  ASSERT_NE(a.bar->GetScoreTable(), nullptr);
  // No hand yet: the name column, the total and one empty hand column,
  // stretched to the bar.
  EXPECT_EQ(CAdvertBar::ScoreColumns(0), 2);
  EXPECT_EQ(a.bar->GetScoreTable()->GetPixelWidth(), 280);
  const int32_t hand[4] = {10, -5, -5, 0};
  for (int i = 0; i < 35; ++i) app.AddScoreHistory(hand);
  a.Send(EVENT_SCORE_HISTORY);
  EXPECT_EQ(CAdvertBar::ScoreColumns(35), 31);
  EXPECT_EQ(a.bar->GetScoreTable()->GetPixelWidth(), 31 * 70 + 110);
  EXPECT_EQ(a.bar->GetScoreTable()->GetPixelHeight(), 20 + 20 * 4);
  // Scrolling stops at the table's right edge.
  a.bar->ScrollScoreHistory(100000);
  EXPECT_EQ(a.bar->TableOffset(), 31 * 70 + 110 - 280);
  a.bar->ScrollScoreBack();
  EXPECT_EQ(a.bar->TableOffset(), 31 * 70 + 110 - 280 - 70);
  a.bar->ScrollScoreHistory(60);
  a.bar->ScrollScoreBack();  // a step back below 100 pixels goes to the start
  EXPECT_EQ(a.bar->TableOffset(), 0);
}

TEST(AdvertBar, TheAdvertComesBackUntilTheTableIsClicked) {
  TestApp app;
  Advert a;
  // The bar starts on the score table; the defaults bring the advert back
  // 10 s after each switch, three times in all (the first switch counts).
  EXPECT_TRUE(a.bar->IsScoreActive());
  EXPECT_EQ(a.bar->ReshowsLeft(), 2);
  EXPECT_EQ(a.bar->GetWebView(), nullptr) << "no advert address: no page";
  a.scene.RunFor(10100);
  EXPECT_FALSE(a.bar->IsScoreActive());
  EXPECT_TRUE(a.bar->IsAdvertShown());
  a.Send(CAdvertBar::kShowScore);
  EXPECT_EQ(a.bar->ReshowsLeft(), 1);
  a.Send(CAdvertBar::kTableClick);
  EXPECT_EQ(a.bar->ReshowsLeft(), 0);
  a.scene.RunFor(10100);
  EXPECT_TRUE(a.bar->IsScoreActive()) << "a click into the table keeps it";
  EXPECT_FALSE(a.bar->GetScoreTable()->IsShown() == 0);
  a.Send(CAdvertBar::kShowAdvert);
  EXPECT_FALSE(a.bar->GetScoreTable()->IsShown());
  EXPECT_EQ(a.bar->GetAdvertTab()->IsChecked(), 1);
  EXPECT_EQ(a.bar->GetScoreTab()->IsChecked(), 0);
}

TEST(MatchListBar, TitleAndClockTexts) {
  EXPECT_EQ(CMatchListBar::TitleCharWidth(230, 20), 10);
  EXPECT_EQ(CMatchListBar::TitleCharWidth(230, 8), 16);
  EXPECT_EQ(CMatchListBar::ClockText(3725, 3),
            " <rgb=115,226,149>总第<rgb=198,255,10> 03 <rgb=115,226,149>局   比赛进行:<rgb=198,255,10>01小时02分05秒");
  EXPECT_EQ(CMatchListBar::ClockText(59, 0), "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>00小时00分59秒");
  // The largest count of seconds still formats whole.
  EXPECT_NE(CMatchListBar::ClockText(4294967295u, 0).find("1193046小时28分15秒"), std::string::npos);
}

// The ranking list: the leader's row, the promoted rows and the others
// each have their band; a right press opens the menu, whose call entry
// works only for a player at this table; the own standing goes to the
// digits.
TEST(MatchListBar, RankingRowsAndTheirMenu) {
  TestApp app;
  app.Seat(1).SetWord(UserRecord::kUserId, 7002);
  app.Seat(1).SetWord(UserRecord::kChair, 1);
  const std::vector<uint8_t> list = Ranking(4, 2, 1, 3);
  app.SetRankingList(list.data(), list.size());
  ui_test::UiScene scene(300, 420);
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  auto* bar = scene.Add(new CMatchListBar);
  ASSERT_TRUE(bar->IsRegistered());
  bar->MoveTo(130, 200);
  bar->SetBarSize(250, 380);
  bar->RefreshList();
  CMatchList* rows = bar->GetList();
  ASSERT_NE(rows, nullptr);
  std::vector<CMatchListItem*> items;
  for (int id = 1; id < 4000; ++id)
    if (auto* item = dynamic_cast<CMatchListItem*>(scene.Root()->FindObjectById(id))) items.push_back(item);
  ASSERT_EQ(items.size(), 4u);
  std::vector<int> kinds;
  for (CMatchListItem* i : items) kinds.push_back(i->Kind());
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int>{2, 3, 4, 5})) << "leader 5, the promoted second 2, the others 3 and 4";
  CMatchListItem* second = nullptr;
  for (CMatchListItem* i : items)
    if (i->GetUserId() == 7002) second = i;
  ASSERT_NE(second, nullptr);
  EventRecord e;
  rows->OnEvent(MakeEventRecord(&e, rows->GetId(), kListRowRight, reinterpret_cast<std::intptr_t>(second), 0));
  EXPECT_EQ(rows->GetSelected(), second);
  EXPECT_TRUE(second->IsHighlighted());
  ASSERT_NE(rows->GetMenu(), nullptr);
  EXPECT_TRUE(rows->GetMenu()->IsShown());
  ASSERT_NE(rows->GetCallButton(), nullptr);
  EXPECT_TRUE(rows->GetCallButton()->IsInputEnabled()) << "7002 sits at this table";
  for (CMatchListItem* i : items)
    if (i->GetUserId() == 7003) {
      rows->OnEvent(MakeEventRecord(&e, rows->GetId(), kListRowRight, reinterpret_cast<std::intptr_t>(i), 0));
      EXPECT_FALSE(rows->GetCallButton()->IsInputEnabled());
      // Calling a player with no chair here does nothing; the menu stays.
      rows->OnEvent(MakeEventRecord(&e, rows->GetId(), kListCallPlayer, 0, 0));
      EXPECT_TRUE(rows->GetMenu()->IsShown());
    }
  rows->OnEvent(MakeEventRecord(&e, rows->GetId(), kListCloseMenu, 0, 0));
  EXPECT_FALSE(rows->GetMenu()->IsShown());
  // A rebuild forgets the selection.
  bar->RefreshList();
  EXPECT_EQ(rows->GetSelected(), nullptr);
  // The list's font goes back to the chat font as a whole.
  rows->SetFaceName("黑体");
  rows->SetFontSize(20);
  rows->SetStyleBits(NODE_ITALIC | NODE_BOLD);
  rows->SetColour(255);
  rows->ResetFont();
  EXPECT_STREQ(rows->GetFaceName(), "宋体");
  EXPECT_EQ(rows->GetFontSize(), 12);
  EXPECT_EQ(rows->GetStyleBits() & kNodeStyleBits, 0u);
  EXPECT_EQ(rows->GetColour(), 0u);
}

// The bar as a match goes on: the list fills the bar's width and its 168
// rows of height, the clock counts the seconds from the start until the
// match is over, and the own rank stands in digits.
TEST(MatchListBar, ClockListAndRankThroughAMatch) {
  TestApp app;
  app.SetUserID(7002);
  // More rows than the list's height holds: its scroll bar comes.
  const std::vector<uint8_t> list = Ranking(12, 0, 0, 12);
  app.SetRankingList(list.data(), list.size());
  ui_test::UiScene scene(300, 420);
  auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
  ASSERT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
  auto* bar = scene.Add(new CMatchListBar);
  ASSERT_TRUE(bar->IsRegistered());
  bar->MoveTo(130, 200);
  bar->SetBarSize(250, 380);
  ASSERT_NE(bar->GetList(), nullptr);
  bar->RefreshList();
  scene.RunFor(1000);
  EXPECT_GE(bar->GetList()->GetTextAreaWidth(), 250 - 12 - 20) << "the list spans the bar";
  EXPECT_EQ(bar->GetList()->GetTextAreaHeight(), CMatchListBar::kListHeight);
  ASSERT_NE(bar->GetRankDigits(), nullptr);
  EXPECT_EQ(bar->GetRankDigits()->GetValue(), 2);
  ImageInfo glyph;
  scene.Root()->GetImageInfo(&glyph, "digitUserRank", 2);
  EXPECT_EQ(glyph.record != nullptr ? 1 : 0, 1) << "a picture for each digit";
  EXPECT_LT(glyph.width, 30) << "one digit, not the strip of all ten";
  bar->StartClock();
  const std::vector<uint32_t> before(bar->GetTextCanvas()->GetPixels(),
                                     bar->GetTextCanvas()->GetPixels() + 230 * 20);
  scene.RunFor(2100);
  EXPECT_EQ(bar->Elapsed(), 2u);
  EXPECT_FALSE(std::equal(before.begin(), before.end(), bar->GetTextCanvas()->GetPixels())) << "the clock's text";
  bar->StopClock();
  scene.RunFor(2100);
  EXPECT_EQ(bar->Elapsed(), 2u) << "the clock stands once the match is over";
  // Entered again while the match runs: the clock goes on from the match's
  // own time (given as a negative count of seconds), only then.
  app.MatchState().SetWord(MatchStateBlock::kSeconds, 125);
  bar->ResumeClock();
  EXPECT_FALSE(bar->ClockRunning());
  app.MatchState().SetWord(MatchStateBlock::kSeconds, -125);
  bar->ResumeClock();
  scene.RunFor(1050);
  EXPECT_EQ(bar->Elapsed(), 126u);
  bar->StopClock();
}

// The list's commands, as the rows and the menu send them: a left press or
// "查看详细" asks for the selected player's details, a right press opens the
// menu at the row, "呼叫玩家" calls only a player at this table, entering and
// leaving a row lights it (the selected row stays lit), and a second
// selection of the same row plays no second sound.
TEST(MatchList, RowAndMenuCommands) {
  struct Probe : CMatchList {
    std::vector<int32_t> details, calls;
    void RequestDetails(int32_t id) override { details.push_back(id); }
    void CallPlayer(int32_t id) override { calls.push_back(id); }
    bool IsAtThisTable(int32_t id) override { return id == 7002; }
  };
  ui_test::UiScene scene(300, 300);
  auto* list = scene.Add(new Probe);
  list->Create(240, 200, 0x409, 0x200);
  list->MoveTo(150, 150);
  list->ShowPopupMenu();
  list->Show();
  CMatchListItem* rows[2] = {};
  for (int i = 0; i < 2; ++i) {
    RankingEntry entry;
    entry.SetWord(RankingEntry::kUserId, 7001 + i);
    rows[i] = new CMatchListItem;
    list->AddObject(rows[i]);
    rows[i]->Create(list->GetId(), 240, 22, entry, 3);
    list->AppendObject(rows[i]);
  }
  EventRecord e;
  const auto send = [&](int code, CMatchListItem* row) {
    list->OnEvent(MakeEventRecord(&e, list->GetId(), code, reinterpret_cast<std::intptr_t>(row), 0));
  };
  send(kListRowLeft, rows[0]);
  EXPECT_EQ(list->GetSelected(), rows[0]);
  EXPECT_EQ(list->details, (std::vector<int32_t>{7001}));
  EXPECT_FALSE(list->GetMenu()->IsShown());
  send(kListRowRight, rows[1]);
  EXPECT_EQ(list->GetSelected(), rows[1]);
  EXPECT_FALSE(rows[0]->IsHighlighted());
  EXPECT_TRUE(list->GetMenu()->IsShown());
  EXPECT_DOUBLE_EQ(list->GetMenu()->GetY(), rows[1]->GetY()) << "the menu at the selected row";
  EXPECT_DOUBLE_EQ(list->GetMenu()->GetX(), list->GetRight() - CMatchList::kMenuWidth / 2.0 - 20);
  send(kListCallPlayer, nullptr);
  EXPECT_EQ(list->calls, (std::vector<int32_t>{7002}));
  EXPECT_FALSE(list->GetMenu()->IsShown());
  send(kListRowRight, rows[1]);
  send(kListDetails, nullptr);
  EXPECT_EQ(list->details, (std::vector<int32_t>{7001, 7002}));
  EXPECT_FALSE(list->GetMenu()->IsShown());
  send(kListRowEnter, rows[0]);
  EXPECT_TRUE(rows[0]->IsHighlighted());
  send(kListRowLeave, rows[0]);
  EXPECT_FALSE(rows[0]->IsHighlighted());
  send(kListRowLeave, rows[1]);
  EXPECT_TRUE(rows[1]->IsHighlighted()) << "the selection stays lit";
  // A player elsewhere is not called.
  send(kListRowRight, rows[0]);
  send(kListCallPlayer, nullptr);
  EXPECT_EQ(list->calls.size(), 1u);
  EXPECT_TRUE(list->GetMenu()->IsShown());
  list->Clear();
  EXPECT_EQ(list->GetSelected(), nullptr);
}

}  // namespace
