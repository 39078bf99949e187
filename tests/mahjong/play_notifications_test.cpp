// The bout's notifications against a recording view: the own throw's echo,
// offers from another chair's throw, a pending peng settled by the server's
// report, kongs and flowers, short records, and the auto-play switch with
// its five-second pause.
#include "mahjong/play_notifications.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/bytes.h"

namespace {

// Drives the notification handlers with hand-made records and watches both ends: Link logs the
// requests that go out and answers those that wait, and View logs what would be shown. Between
// them the fixture wires the real request builder, claim flow and notification handler. A server
// record enters through the handler, changes the flow's buttons or pending claim, and a button
// press then comes out as a logged request. Time is passed in as milliseconds, so the auto-play
// pause is tested without waiting.
class Link : public play::PlayLink {
 public:
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> sent;
  int32_t answer = play::kAnswerDone;
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    // Logged before the answer is made up, so refused and pending requests count as sent too.
    sent.emplace_back(id, body);
    if (wait) {
      *code = answer;
      // A waiting request gets the chosen answer and an all-zero reply of full size. For others
      // code and reply are left untouched, and the result is still true.
      reply->assign(play::kDrawReplySize, 0);
    }
    return true;
  }
  int Count(int32_t id) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
  }
};

class View : public PlayViewHost {
 public:
  std::vector<OwnTile> row;
  std::vector<std::pair<int, int32_t>> thrown, drawn;
  std::vector<int32_t> melds;
  std::vector<std::string> texts, voices;
  std::vector<std::pair<int, bool>> autoShown;
  int clock = 0, turn = -1;
  // Returned by value, so a test changes the hand by assigning row before it calls a handler.
  std::vector<OwnTile> OwnRow() override { return row; }
  void ShowThrown(int chair, int32_t tile) override { thrown.emplace_back(chair, tile); }
  void ShowDrawn(int chair, int32_t, int32_t tile) override { drawn.emplace_back(chair, tile); }
  void PlaceReportedMeld(int32_t id, int, const uint8_t*, size_t) override { melds.push_back(id); }
  void ChairVoice(int, const char* name) override { voices.push_back(name); }
  void AddSystemText(const std::string& m) override { texts.push_back(m); }
  void AutoPlayShown(int chair, bool on) override { autoShown.emplace_back(chair, on); }
  void SetClock(int s) override { clock = s; }
  int ClockValue() override { return clock; }
  void TurnTo(int chair) override { turn = chair; }
};

// Zero-filled record of the given size with 32-bit values at byte offsets; words that a test
// leaves out therefore read as 0, which is also the own chair.
std::vector<uint8_t> Record(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> r(size, 0);
  for (auto [at, v] : words) platform::PutLeI32(r.data() + at, v);
  return r;
}

class PlayNotificationsTest : public ::testing::Test {
 protected:
  // Members are built in this order and each later one keeps to pointers at earlier ones, so link
  // and view must come before requests, flow and notes.
  Link link;
  View view;
  // The last field is the own chair, 0, which the records below use to tell the own player from
  // the others.
  play::PlayRequests requests{&link, play::TableBody{501, 7, 3, 0}, "M"};
  ClaimFlow flow{&requests, &view, ClaimRules{}};
  PlayNotifications notes{&flow, &view, &requests};
};

TEST_F(PlayNotificationsTest, OwnThrowEchoChangesNothingAndOffersFollowOtherThrows) {
  view.row = {{-1, false, 0, false}, {13, true, 0, false}, {22, true, 0, false}};
  // Word 4 is the thrower. Chair 0 is the own seat, so this echo must not show the tile a second
  // time; the next record, from chair 2, is shown and its option word 24 brings up the peng and
  // pass buttons.
  const auto own = Record(88, {{4, 0}, {84, 5}});
  notes.OnCardsThrown(own.data(), own.size());
  EXPECT_TRUE(view.thrown.empty());
  const auto other = Record(88, {{4, 2}, {24, kOptPeng | kOptPass}, {84, 4}});
  notes.OnCardsThrown(other.data(), other.size());
  ASSERT_EQ(view.thrown.size(), 1u);
  EXPECT_TRUE(flow.IsShown(kButtonPeng));
  EXPECT_TRUE(flow.IsShown(kButtonPass));
  EXPECT_EQ(view.clock, ClaimRules{}.claimSeconds);
  // A short record or a chair outside the table is dropped.
  const auto shortRecord = Record(8, {{4, 9}});
  notes.OnCardsThrown(shortRecord.data(), shortRecord.size());
  notes.OnCardsThrown(nullptr, 0);
  EXPECT_EQ(view.thrown.size(), 1u);
}

TEST_F(PlayNotificationsTest, PendingPengIsSettledByTheServersReport) {
  view.row = {{-1, false, 0, false}, {13, true, 0, false}, {22, true, 0, false}};
  const auto thrown = Record(88, {{4, 2}, {24, kOptPeng | kOptPass}, {84, 4}});
  notes.OnCardsThrown(thrown.data(), thrown.size());
  // The answer must be switched before the button is pressed, because the peng request takes it
  // during the call. A pending answer leaves the claim at 1 until the report for chair 0 arrives
  // and resets it to 0.
  link.answer = play::kAnswerPending;
  flow.OnPengButton();
  EXPECT_EQ(flow.PendingClaim(), 1);
  const auto done = Record(64, {{12, 0}});
  notes.OnMeldDone(play::kNtfPengDone, done.data(), done.size());
  EXPECT_EQ(view.melds, (std::vector<int32_t>{play::kNtfPengDone}));
  EXPECT_EQ(flow.PendingClaim(), 0);
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowOwn);
  // A concealed kong elsewhere: voice, three more seconds, the replacement drawn.
  view.clock = 10;
  // Chair 3 in word 12, the replacement tile in word 44. The clock was set to 10 just above, so
  // the three extra seconds make 13.
  const auto kong = Record(48, {{12, 3}, {40, 130}, {44, 200}});
  notes.OnMeldDone(play::kNtfAnGangDone, kong.data(), kong.size());
  EXPECT_EQ(view.clock, 13);
  EXPECT_EQ(view.voices.back(), "gang1");
  EXPECT_EQ(view.drawn.back(), (std::pair<int, int32_t>{3, 200}));
}

TEST_F(PlayNotificationsTest, FlowerWithoutReplacementPassesTheTurn) {
  // With -1 in words 20 and 24 there is no replacement, so nothing is drawn and the turn passes
  // from chair 1 to chair 0, which also turns the arrow to the own side and restarts the clock.
  const auto flower = Record(28, {{12, 1}, {16, 140}, {20, -1}, {24, -1}});
  notes.OnFlower(flower.data(), flower.size());
  EXPECT_EQ(view.turn, 0);
  EXPECT_EQ(flow.TurnArrow(), kTurnArrowOwn);
  EXPECT_EQ(view.clock, ClaimRules{}.claimSeconds);
  EXPECT_TRUE(view.drawn.empty());
  const auto replaced = Record(28, {{12, 2}, {16, 141}, {20, 100}, {24, 200}});
  notes.OnFlower(replaced.data(), replaced.size());
  EXPECT_EQ(view.drawn.back().first, 2);
}

TEST_F(PlayNotificationsTest, RobbableKongOffersHuAndPass) {
  // The option word 16 holds only kOptHu, yet pass must appear as well, so that the player can
  // decline.
  const auto claimed = Record(48, {{0, 2}, {4, 2}, {8, 33}, {12, 2}, {16, kOptHu}});
  notes.OnClaimed(play::kNtfGangClaimed, claimed.data(), claimed.size());
  EXPECT_TRUE(flow.IsShown(kButtonHu));
  EXPECT_TRUE(flow.IsShown(kButtonPass));
  EXPECT_EQ(flow.Record(kButtonHu)[play::ClaimRecord::kRobKind], 2);
  flow.ClaimHu();
  ASSERT_EQ(link.sent.back().first, play::kReqHu);
  // The button's record keeps rob kind 2 while the request carries 4 at byte 24; the two numbers
  // are different codes and must not be compared.
  EXPECT_EQ(platform::GetLeI32(link.sent.back().second.data() + 24), 4);
}

TEST_F(PlayNotificationsTest, AutoPlayFollowsTheServersEchoAndWaitsFiveSeconds) {
  EXPECT_FALSE(notes.ToggleAutoPlay(1000, false));  // no bout: nothing
  EXPECT_TRUE(notes.ToggleAutoPlay(1000, true));
  ASSERT_EQ(link.Count(play::kReqGameMessage), 1);
  EXPECT_EQ(link.sent.back().second.size(), 24u);
  EXPECT_FALSE(flow.AutoPlayOn());  // not before the echo
  // The echo carries the same table body as the fixture's own requests. Only this message switches
  // the flow; the toggle itself just sends, as the check above shows.
  const auto on = play::BuildAutoPlayMessage(play::TableBody{501, 7, 3, 0}, true);
  notes.OnGameMessage(on.data(), on.size(), 1100);
  EXPECT_TRUE(flow.AutoPlayOn());
  EXPECT_TRUE(notes.ToggleAutoPlay(2000, true));
  // The toggle picks its message from the current state: auto-play is on by now, so byte 8 holds
  // the off id.
  EXPECT_EQ(platform::GetLeI32(link.sent.back().second.data() + 8), play::kMsgAutoPlayOff);
  const auto off = play::BuildAutoPlayMessage(play::TableBody{501, 7, 3, 0}, false);
  // The pause runs from this off echo at 10000. At 13000 only 3000 ms have passed, so the toggle
  // is refused with a text and the request count stays at 2. At 15000 exactly 5000 ms have passed
  // and the toggle goes through, so the limit itself is allowed.
  notes.OnGameMessage(off.data(), off.size(), 10000);
  EXPECT_FALSE(flow.AutoPlayOn());
  EXPECT_FALSE(notes.ToggleAutoPlay(13000, true));
  ASSERT_EQ(view.texts.size(), 1u);
  EXPECT_NE(view.texts[0].find("3"), std::string::npos);
  EXPECT_EQ(link.Count(play::kReqGameMessage), 2);
  EXPECT_TRUE(notes.ToggleAutoPlay(15000, true));
  // Another chair's auto-play is only shown.
  const auto other = play::BuildAutoPlayMessage(play::TableBody{502, 7, 3, 2}, true);
  // Both the first field, 502, and the chair, 2, differ from the own table body, so the view is
  // told about chair 2 while the own state stays off.
  notes.OnGameMessage(other.data(), other.size(), 16000);
  EXPECT_FALSE(flow.AutoPlayOn());
  EXPECT_EQ(view.autoShown.back(), (std::pair<int, bool>{2, true}));
}

}  // namespace
