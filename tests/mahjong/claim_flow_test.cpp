// The own claims against a scripted server: which buttons a throw offers,
// peng with a pending answer and its repeat, the chi and kong choice modes,
// a concealed kong the server keeps refusing, and the own throw that only
// leaves the hand once the server took it.
#include "mahjong/claim_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

#include "platform/bytes.h"

namespace {

using play::ClaimRecord;

// The offset is in bytes, not words, and four bytes must remain in the body from there on.
int32_t W(const std::vector<uint8_t>& b, size_t at) { return platform::GetLeI32(b.data() + at); }

struct Sent {
  int32_t id;
  std::vector<uint8_t> body;
  int wait;
};

// Every request is logged before it is answered, and Send itself always reports success. Refusals
// and delays therefore reach the flow only through the answer code, and tests check the traffic by
// counting ids and reading bodies.
class ScriptedServer : public play::PlayLink {
 public:
  std::map<int32_t, std::deque<int32_t>> codes;  // per request id; 10 when none is scripted
  std::vector<Sent> sent;
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    sent.push_back({id, body, wait});
    if (wait) {
      // The reference matters: popping from it moves the stored script on to the next answer.
      auto& q = codes[id];
      *code = q.empty() ? play::kAnswerDone : q.front();
      // The last code is never removed. With {pending, done} the first call gets pending and all
      // later ones done, while a single entry repeats for as long as the test leaves it there.
      if (!q.empty() && q.size() > 1) q.pop_front();
      // Each waiting request gets this same reply, whatever its id, so a draw finds its fields
      // filled in.
      reply->assign(play::kDrawReplySize, 0);
      platform::PutLeI32(reply->data() + 4, 99);
      platform::PutLeI32(reply->data() + 8, 140);
    }
    return true;
  }
  int Count(int32_t id) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const Sent& s) { return s.id == id; }));
  }
  // The pointer leads into the sent vector, so a later Send may invalidate it. Use it before the
  // flow is driven further.
  const Sent* Last(int32_t id) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  }
};

// The view records what it is told and keeps the row as the test laid it out, apart from selection
// marks. Melds and throws remove no tiles, and a draw adds none, so a test calls Hand again for
// the next situation.
class FakeView : public ClaimViewHost {
 public:
  std::vector<OwnTile> row;
  std::vector<MeldPlace> melds;
  std::vector<int32_t> thrown;
  std::vector<std::string> told;
  int autoToggles = 0;
  int clock = 0;
  bool previousThrow = false;
  // The row is handed out as a copy, so a selection made afterwards shows only in a fresh call.
  std::vector<OwnTile> OwnRow() override { return row; }
  void SetSelected(int32_t id, bool s) override {
    for (OwnTile& t : row)
      if (t.id == id) t.selected = s;
  }
  void ClearSelection() override {
    for (OwnTile& t : row) t.selected = false;
  }
  void PlaceMeld(MeldPlace k, const play::MeldCopy&) override { melds.push_back(k); }
  void AnimateOwnThrow(int32_t tile) override { thrown.push_back(tile); }
  void SetClock(int s) override { clock = s; }
  // Nothing counts down here. Tests call ResolvePendingClaim themselves to stand for the clock
  // running out.
  int ClockValue() override { return clock; }
  void TellPlayer(const std::string& m) override { told.push_back(m); }
  // The toggle is only counted and not passed back to the flow, which learns its state through
  // SetAutoPlayOn.
  void ToggleAutoPlay() override { ++autoToggles; }
  bool PreviousThrowShown() override { return previousThrow; }
};

// Own chair 0; chair 1 throws before it. Ids: 0..8 are characters 1..9 (first copy).
class ClaimFlowTest : public ::testing::Test {
 protected:
  ScriptedServer server;
  FakeView view;
  // Declaration order matters: requests keeps a pointer to server, and flow keeps pointers to
  // requests and view, so those must be constructed first and destroyed last.
  play::PlayRequests requests{&server, play::TableBody{501, 7, 3, 0}, "M"};
  ClaimFlow flow{&requests, &view, ClaimRules{}};

  void Hand(std::initializer_list<int32_t> ids, int32_t drawn = -1) {
    view.row.clear();
    // The drawn tile's place always comes first in the row. Without a drawn tile it stays there
    // with id -1 and its second field false.
    view.row.push_back({drawn, drawn >= 0, 0, false});
    for (int32_t id : ids) view.row.push_back({id, true, 0, false});
  }
  void Throw(int32_t thrower, int32_t tile, int32_t ownOptions) {
    // There is one option word per chair; only that of the own chair, index 0, is filled.
    std::array<int32_t, 8> options{};
    options[0] = ownOptions;
    flow.OnThrown(thrower, options, tile);
  }
  // Entry 0 belongs to button 1. In the expected lists peng is the first entry, chi the third and
  // pass the fifth.
  std::vector<bool> Shown() {
    std::vector<bool> s;
    for (int k = 1; k <= 5; ++k) s.push_back(flow.IsShown(k));
    return s;
  }
};

TEST_F(ClaimFlowTest, AThrowOffersWhatTheServerAllowsAndTheHandHolds) {
  // Characters 2, 3 (ids 1, 2) and two 5s (ids 13, 22): chair 1 throws a 1 then a 5.
  Hand({1, 2, 13, 22, 108});
  Throw(1, 0, kOptChi | kOptPass);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false, true}));
  // The count is of partner tiles, not of sequences: the 2 and 3 that complete the thrown 1 make
  // two.
  EXPECT_EQ(flow.Record(kButtonChi)[ClaimRecord::kCount], 2);
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowOwn);
  // A new throw replaces the earlier offer, so the chi button goes off again.
  Throw(1, 4, kOptPeng | kOptPass);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, true}));
  const ClaimRecord& peng = flow.Record(kButtonPeng);
  EXPECT_EQ(peng[ClaimRecord::kSource], 1);
  EXPECT_EQ(peng[ClaimRecord::kTile], 4);
  EXPECT_EQ(peng[ClaimRecord::kCount], 2);
  EXPECT_EQ(peng[ClaimRecord::kOffered], 1);
  // A throw by the chair opposite never offers chi, whatever the word says.
  Throw(2, 3, kOptChi | kOptPass);
  // The thrown 4 would fit the 2 and 3 in hand, so it is the thrower's chair alone that rules out
  // the chi.
  EXPECT_EQ(flow.Record(kButtonChi)[ClaimRecord::kCount], 0);
  EXPECT_NE(flow.TurnArrow(), kTurnArrowOwn);
  // Pass: all off, the pass record goes out without waiting.
  flow.OnPassButton();
  EXPECT_EQ(Shown(), std::vector<bool>(5, false));
  // ASSERT rather than EXPECT, because the next lines dereference the pointer.
  ASSERT_NE(server.Last(play::kReqPass), nullptr);
  EXPECT_EQ(server.Last(play::kReqPass)->wait, 0);
  EXPECT_EQ(W(server.Last(play::kReqPass)->body, 16), 2);
}

TEST_F(ClaimFlowTest, PendingPengIsRepeatedWhenTheClockRunsOut) {
  Hand({13, 22, 30});
  Throw(2, 4, kOptPeng | kOptPass);
  // The first execute is answered with pending and the repeat with done, which separates the
  // button press from the moment the meld is placed.
  server.codes[play::kReqPengExecute] = {play::kAnswerPending, play::kAnswerDone};
  flow.OnActionButton(kButtonPeng);
  EXPECT_EQ(server.Count(play::kReqPengClaim), 1);
  EXPECT_EQ(server.Count(play::kReqPengExecute), 1);
  EXPECT_TRUE(view.melds.empty());
  // While the answer is pending the buttons are already off, no meld is placed, and the flow
  // remembers the kind of claim, 1 for peng.
  EXPECT_TRUE(flow.ClaimReplyPending());
  EXPECT_EQ(flow.PendingClaim(), 1);
  EXPECT_EQ(Shown(), std::vector<bool>(5, false));
  flow.ResolvePendingClaim();
  // Running out of time repeats the execute request. Its done answer places the meld, clears the
  // pending state and starts the clock for the own throw.
  EXPECT_EQ(server.Count(play::kReqPengExecute), 2);
  ASSERT_EQ(view.melds.size(), 1u);
  EXPECT_EQ(view.melds[0], MeldPlace::kPeng);
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowOwn);
  EXPECT_FALSE(flow.ClaimReplyPending());
  EXPECT_EQ(view.clock, ClaimRules{}.throwSeconds);
}

TEST_F(ClaimFlowTest, RefusedAnswersChangeNothing) {
  Hand({13, 22, 30});
  Throw(2, 4, kOptPeng | kOptHu | kOptPass);
  server.codes[play::kReqPengExecute] = {play::kAnswerRefused};
  flow.OnPengButton();
  EXPECT_TRUE(view.melds.empty());
  EXPECT_FALSE(flow.ClaimReplyPending());
  server.codes[play::kReqHu] = {play::kAnswerRefused};
  // The throw is offered again so that the hu is tried on a fresh set of options after the refused
  // peng.
  Throw(2, 4, kOptHu | kOptPass);
  EXPECT_FALSE(flow.ClaimHu());
  ASSERT_NE(server.Last(play::kReqHu), nullptr);
  EXPECT_EQ(W(server.Last(play::kReqHu)->body, 24), 1);
}

TEST_F(ClaimFlowTest, ChiButtonOpensAndClosesItsChoice) {
  Hand({1, 2, 4, 5, 12, 21});  // 2 3 5 6 and two 4s: a thrown 4 makes three sequences
  Throw(1, 3, kOptChi | kOptPeng | kOptPass);
  // A thrown 4 fits 2-3, 3-5 and 5-6. Each pair adds its two tiles, so the 3 and the 5 are counted
  // twice and the record holds 6.
  EXPECT_EQ(flow.Record(kButtonChi)[ClaimRecord::kCount], 6);
  ASSERT_TRUE(flow.IsShown(kButtonChi));
  flow.OnChiButton();
  EXPECT_EQ(server.Count(play::kReqChiClaim), 1);
  EXPECT_FALSE(flow.ChiButtonNormal());
  // In choice mode only the chi button stays on, since a second press of it is the way back.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(flow.PendingClaim(), 3);
  flow.OnChiButton();
  EXPECT_TRUE(flow.ChiButtonNormal());
  // Closing the choice restores the whole offer, peng and pass included, and drops the pending
  // claim.
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(flow.PendingClaim(), 0);
  // Open again and pick a pair: 5 and 6 with the thrown 4 is sent...
  flow.OnChiButton();
  flow.OnChiChoiceClick(4);
  // One tile is not yet a pair, so nothing is sent until the second click.
  EXPECT_EQ(server.Count(play::kReqChiExecute), 0);
  flow.OnChiChoiceClick(5);
  ASSERT_EQ(server.Count(play::kReqChiExecute), 1);
  EXPECT_EQ(W(server.Last(play::kReqChiExecute)->body, 24), 4);
  EXPECT_EQ(W(server.Last(play::kReqChiExecute)->body, 28), 5);
  EXPECT_EQ(view.melds.back(), MeldPlace::kChi);
  // ...but a pair that makes no sequence never is.
  Hand({1, 2, 4, 5, 12, 21});
  Throw(1, 3, kOptChi | kOptPass);
  flow.OnChiButton();
  flow.OnChiChoiceClick(1);
  // Ids 1 and 12 are a 2 and a 4, which with the thrown 4 make no sequence. The count stays at the
  // 1 left from the pick above, as the server's log runs on through the test.
  flow.OnChiChoiceClick(12);
  EXPECT_EQ(server.Count(play::kReqChiExecute), 1);
}

TEST_F(ClaimFlowTest, ConcealedKongRetriesOnceThenTellsThePlayer) {
  // Four 1s (ids 0, 9, 18, 27) with a drawn tile, own turn.
  Hand({9, 18, 27, 5}, 0);
  // The own turn is set before UpdateGangButton, because a concealed kong is declared on the own
  // turn.
  flow.SetTurnArrow(kTurnArrowOwn);
  flow.UpdateGangButton();
  ASSERT_TRUE(flow.IsShown(kButtonGang));
  // A single scripted code repeats, so both the first request and its one retry stay pending. The
  // flow then gives up with one message and places no meld.
  server.codes[play::kReqAnGang] = {play::kAnswerPending};
  flow.OnGangButton();  // one kong value: it is selected and executed at once
  EXPECT_EQ(server.Count(play::kReqAnGang), 2);
  EXPECT_EQ(view.told.size(), 1u);
  EXPECT_TRUE(view.melds.empty());
  server.codes[play::kReqAnGang] = {play::kAnswerDone};
  view.told.clear();
  // The button is switched on by hand for another try. This time the answer is done at once, so
  // the total rises by just one, from 2 to 3.
  flow.SetButton(kButtonGang, true);
  flow.OnGangButton();
  EXPECT_EQ(server.Count(play::kReqAnGang), 3);
  ASSERT_EQ(view.melds.size(), 1u);
  EXPECT_EQ(view.melds[0], MeldPlace::kAnGang);
  const Sent* s = server.Last(play::kReqAnGang);
  EXPECT_EQ(W(s->body, 16), 0);
  std::vector<int32_t> four = {W(s->body, 20), W(s->body, 24), W(s->body, 28), W(s->body, 32)};
  // Sorted because the order of the four tiles in the body is not part of what is checked.
  std::sort(four.begin(), four.end());
  EXPECT_EQ(four, (std::vector<int32_t>{0, 9, 18, 27}));
  EXPECT_TRUE(view.told.empty());
}

TEST_F(ClaimFlowTest, TwoKongValuesOpenTheChoiceAndAClickExecutes) {
  // With the drawn 0 this holds all four 1s (0, 9, 18, 27) and all four 2s (1, 10, 19, 28). Two
  // values leave a real choice, so the button opens the choice mode and sends nothing.
  Hand({9, 18, 27, 1, 10, 19, 28}, 0);
  flow.SetTurnArrow(kTurnArrowOwn);
  flow.UpdateGangButton();
  flow.OnGangButton();
  EXPECT_FALSE(flow.GangButtonNormal());
  EXPECT_EQ(flow.PendingClaim(), 2);
  EXPECT_EQ(server.Count(play::kReqAnGang), 0);
  flow.OnGangChoiceClick(10);
  ASSERT_EQ(server.Count(play::kReqAnGang), 1);
  // One click settles the whole kong, and the clicked id 10 comes first in the body, ahead of the
  // lower id 1.
  EXPECT_EQ(W(server.Last(play::kReqAnGang)->body, 20), 10);
}

TEST_F(ClaimFlowTest, TheFourthTileDrawnToAPengGrowsItIntoAKong) {
  // A peng of 1s (ids 0, 9, 18) on the table; the fourth 1 drawn.
  Hand({5, 6}, 27);
  // Tiles of the peng on the table have their second field false and the third set to 1, which
  // tells them from the tiles still in hand.
  for (int32_t id : {0, 9, 18}) view.row.push_back({id, false, 1, false});
  flow.SetTurnArrow(kTurnArrowOwn);
  flow.UpdateGangButton();
  ASSERT_TRUE(flow.IsShown(kButtonGang));
  flow.OnGangButton();
  ASSERT_EQ(server.Count(play::kReqGangClaim), 1);
  EXPECT_EQ(W(server.Last(play::kReqGangClaim)->body, 36), 2);
  ASSERT_EQ(server.Count(play::kReqPnGang), 1);
  const Sent* s = server.Last(play::kReqPnGang);
  // The added tile comes first, followed by the three tiles of the peng it joins.
  EXPECT_EQ(W(s->body, 20), 27);
  std::vector<int32_t> peng = {W(s->body, 24), W(s->body, 28), W(s->body, 32)};
  std::sort(peng.begin(), peng.end());
  EXPECT_EQ(peng, (std::vector<int32_t>{0, 9, 18}));
  ASSERT_EQ(view.melds.size(), 1u);
  EXPECT_EQ(view.melds[0], MeldPlace::kPnGang);
}

TEST_F(ClaimFlowTest, OwnThrowLeavesTheHandOnlyWhenTheServerTookIt) {
  Hand({1, 2, 3}, 7);
  flow.SetTurnArrow(kTurnArrowOwn);
  server.codes[play::kReqThrow] = {play::kAnswerRefused};
  // A refused throw must leave everything as it was: no animation, and the arrow still on the own
  // turn so the player can throw again.
  EXPECT_FALSE(flow.ThrowTile(7));
  EXPECT_TRUE(view.thrown.empty());
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowOwn);
  server.codes[play::kReqThrow] = {play::kAnswerDone};
  EXPECT_TRUE(flow.ThrowTile(7));
  EXPECT_EQ(view.thrown, (std::vector<int32_t>{7}));
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowAfterOwn);
  // After the own throw the clock runs for the others' claims, not for a throw.
  EXPECT_EQ(view.clock, ClaimRules{}.claimSeconds);
  // Without a drawn tile nothing is sent.
  Hand({1, 2, 3});
  // Two throws have been sent by now, so the check compares with the count before the call rather
  // than with zero.
  const int before = server.Count(play::kReqThrow);
  EXPECT_FALSE(flow.ThrowTile(1));
  EXPECT_EQ(server.Count(play::kReqThrow), before);
}

TEST_F(ClaimFlowTest, AutoPlayIsSwitchedOffByAButtonAndPassesOrThrowsOnItsTicks) {
  Hand({13, 22, 30});
  Throw(2, 4, kOptPeng | kOptPass);
  flow.SetAutoPlayOn(true);
  // AutoPlayStep gives 0 while it waits, 1 when it has passed on an offer, and 2 when the caller
  // should throw.
  EXPECT_EQ(flow.AutoPlayStep(), 0);  // first tick of two
  EXPECT_EQ(flow.AutoPlayStep(), 1);
  EXPECT_EQ(server.Count(play::kReqPass), 1);
  Throw(2, 4, kOptPeng | kOptPass);
  flow.OnActionButton(kButtonPeng);
  // Pressing a button during auto play asks the view to switch it off once, and the peng still
  // goes out.
  EXPECT_EQ(view.autoToggles, 1);
  EXPECT_EQ(server.Count(play::kReqPengExecute), 1);
  // Own turn with a drawn tile: the caller throws on the second tick.
  Hand({1, 2}, 7);
  flow.SetTurnArrow(kTurnArrowOwn);
  // The ticks start over for the new situation, so the first step waits again.
  EXPECT_EQ(flow.AutoPlayStep(), 0);
  EXPECT_EQ(flow.AutoPlayStep(), 2);
}

TEST_F(ClaimFlowTest, ClockOutDrawsOnTheOwnTurnAndThrowsTheDrawnTile) {
  Hand({1, 2, 3});
  // Only pass is allowed, so no claim is pending when the clock runs out and the flow goes on to
  // draw.
  Throw(1, 30, kOptPass);
  view.previousThrow = true;
  flow.ResolvePendingClaim();
  EXPECT_EQ(server.Count(play::kReqCatch), 1);
  EXPECT_TRUE(flow.MayDraw());
  // The view adds no drawn tile by itself, so the test lays it out, using the 99 that the scripted
  // reply carries.
  Hand({1, 2, 3}, 99);
  flow.ResolvePendingClaim();
  ASSERT_NE(server.Last(play::kReqThrow), nullptr);
  EXPECT_EQ(W(server.Last(play::kReqThrow)->body, 104), 99);
  // The two runs of the clock together switch auto play just once.
  EXPECT_EQ(view.autoToggles, 1);
}

}  // namespace
