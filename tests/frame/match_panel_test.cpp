/*
 * Checks the match panel's logic without a window or a running clock. The tests fill the records
 * in FakeHost, call the panel's entry points directly and read the outcome from Model() and from
 * the calls the host wrote down. Timers and posted messages do not come back by themselves: a test
 * plays their arrival by calling OnTimer or OnQueuedShow, so the order of those calls is the order
 * of time. The last test puts CGameNotify in front of the panel, to show which raw records get
 * through to it.
 */
#include "frame/match_panel.h"

#include <gtest/gtest.h>

#include "frame/chat_escape.h"

#include <map>
#include <vector>

#include "platform/bytes.h"
#include "session/frame_events.h"
#include "session/game_notify.h"

namespace {

// A host that keeps the application's records and writes down every call.
struct FakeHost : MatchPanelHost {
  // MatchState() and FindServerPlayer() hand out pointers to these members, so what the panel
  // writes, such as the seconds counted down or a new rank level, can be read here afterwards.
  MatchStateBlock state{};
  MatchBlock match{};
  ServerPlayerRecord own{};
  int32_t userId = 77;
  int32_t stage = 0;
  bool playing = false;
  std::vector<std::string> calls;
  std::vector<std::string> chat;
  std::vector<std::string> logs;
  // Counts starts and not expiries. Looking up a kind that was not started inserts it with 0,
  // which is why the tests can compare with 0 directly.
  std::map<MatchTimer, int> timers;  // started, by kind
  int posts = 0;
  std::vector<std::pair<int32_t, int32_t>> stored;
  std::string opened;

  MatchStateBlock* MatchState() override { return &state; }
  const MatchBlock* Match() override { return &match; }
  int32_t GetUserID() override { return userId; }
  // Null for an id other than the one in own, which lets a test take the player's record away by
  // changing userId alone.
  ServerPlayerRecord* FindServerPlayer(int32_t id) override { return id == own.UserId() ? &own : nullptr; }
  int32_t KnockoutStage() override { return stage; }
  bool IsGamePlaying() override { return playing; }
  void StoreMatchResult(int32_t v, int32_t rank) override { stored.emplace_back(v, rank); }
  std::string MatchAwardUrl() override { return "http://award.example/m?id=3"; }
  // Requests are noted by their number as text. True tells the panel that the request went out.
  bool MatchSignUp() override { calls.push_back("201231"); return true; }
  bool MatchGiveUp() override { calls.push_back("201232"); return true; }
  void SendRequest201221() override { calls.push_back("201221"); }
  void SendRequest201161() override { calls.push_back("201161"); }
  void EnterMatchGame() override { calls.push_back("201220"); }
  void OpenUrlByHall(const std::string& url, int) override { opened = url; }
  void AddSystemText(const std::string& m) override { chat.push_back(m); }
  void ShowSystemBoard(const std::string& t, uint32_t, int) override { calls.push_back("board:" + t); }
  void PlaySound(const char* n) override { calls.push_back(std::string("sound:") + n); }
  // Noted as receiver, code and parameter joined by colons, so a sign-up count of 12 ends in
  // ":12".
  void DeliverEvent(const char* o, int32_t code, intptr_t p) override {
    calls.push_back(std::string(o) + ":" + std::to_string(code) + ":" + std::to_string(p));
  }
  void CloseWindow() override { calls.push_back("close"); }
  // The id is never 0, as the count is raised first: the first start gives 101. Nothing is
  // scheduled; the test passes the kind to OnTimer when the time is meant to be up.
  uint64_t StartTimer(MatchTimer t, uint32_t, int) override { ++timers[t]; return 100 + timers.size(); }
  void PostQueuedShow() override { ++posts; }
  void Log(const std::string& line) override { logs.push_back(line); }

  // Puts the match in a state before its start with this many seconds to go, which is what
  // OnMatchEntered needs to begin a countdown.
  void Waiting(int32_t seconds) {
    state.SetWord(MatchStateBlock::kState, 100);
    state.SetWord(MatchStateBlock::kSeconds, seconds);
  }
  // Compares the whole string and looks back over everything since the last calls.clear(), so a
  // check that something was not called must come before the step that calls it.
  bool Called(const std::string& c) const {
    for (const auto& x : calls) if (x == c) return true;
    return false;
  }
};

std::vector<uint8_t> Bytes(size_t n) { return std::vector<uint8_t>(n, 0); }
// Writes a little-endian word at a byte offset, the layout in which the panel reads its records.
// There is no bounds check: at + 4 must lie within b.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { platform::PutLeI32(b.data() + at, v); }

TEST(MatchPanel, CountdownTextAcrossDaysAndLargeCounts) {
  struct Case { int64_t s; const char* text; } cases[] = {
      {0, "比赛倒计时:0秒"},
      {59, "比赛倒计时:59秒"},
      {60, "比赛倒计时:1分0秒"},
      {3599, "比赛倒计时:59分59秒"},
      {3600, "比赛倒计时:1小时0分0秒"},
      {86400, "比赛倒计时:1天0小时0分0秒"},          // a whole day keeps its hours and minutes
      {86400 + 59, "比赛倒计时:1天0小时0分59秒"},
      {90061, "比赛倒计时:1天1小时1分1秒"},
      {2147483647, "比赛倒计时:24855天3小时14分7秒"},  // the largest count the record holds
      {-5, "比赛倒计时:0秒"},
  };
  // Units are split from the largest down: 90061 = 86400 + 3600 + 60 + 1 gives one of each. Once a
  // larger unit appears, the smaller ones stay even at 0, and a negative count reads as 0 seconds.
  for (const Case& c : cases) EXPECT_EQ(MatchCountdownText(c.s), c.text) << c.s;
}

TEST(MatchPanel, CountdownTicksStopAndHideGiveUp) {
  // Entering takes the first second off at once, so the text is for one second less than was set:
  // 61 shows 1 minute 0 seconds. With that little time left the give-up button stays hidden, while
  // 3600 still shows it.
  struct Case { int32_t seconds; const char* afterFirst; bool giveUp; } cases[] = {
      {90062, "比赛倒计时:1天1小时1分1秒", true},
      {3600, "比赛倒计时:59分59秒", true},
      {61, "比赛倒计时:1分0秒", false},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.Waiting(c.seconds);
    CMatchPanel panel(&host);
    panel.OnMatchEntered();
    EXPECT_EQ(panel.Model().countdownText, c.afterFirst);
    EXPECT_TRUE(panel.Model().countdownShown);
    EXPECT_EQ(panel.Model().giveUpShown, c.giveUp) << c.seconds;
    EXPECT_EQ(host.state.Seconds(), c.seconds - 1);
    EXPECT_EQ(host.timers[MatchTimer::CountdownTick], 1);
    EXPECT_TRUE(panel.CountdownRunning());
  }
  // Ticks run the count down to nothing, then the label goes.
  FakeHost host;
  // From 2, StartCountdown itself counts to 1, the first tick to 0 with the label still up, and
  // the second tick finds nothing left and hides it.
  host.Waiting(2);
  CMatchPanel panel(&host);
  panel.StartCountdown();
  panel.OnTimer(MatchTimer::CountdownTick);
  EXPECT_EQ(panel.Model().countdownText, "比赛倒计时:0秒");
  panel.OnTimer(MatchTimer::CountdownTick);
  EXPECT_FALSE(panel.Model().countdownShown);
  EXPECT_FALSE(panel.CountdownRunning());
}

TEST(MatchPanel, EnteredAfterTheStartAndWithNoSecondsLeft) {
  FakeHost host;
  // A match already under way gets no countdown and no give-up button; the signed-up count goes to
  // the main game instead, and the chat box is cleared.
  host.state.SetWord(MatchStateBlock::kState, kMatchStateStarted);
  host.state.SetWord(MatchStateBlock::kSignedUp, 12);
  CMatchPanel panel(&host);
  panel.OnMatchEntered();
  EXPECT_FALSE(panel.Model().giveUpShown);
  EXPECT_FALSE(panel.Model().countdownShown);
  EXPECT_TRUE(host.Called("MainGame:" + std::to_string(EVENT_SIGNUP_COUNT) + ":12"));
  EXPECT_TRUE(host.Called("SubSystem:" + std::to_string(EVENT_CLEAR_CHAT_BOX) + ":0"));

  FakeHost waiting;
  // With 0 seconds before the start the label still comes up, showing 0, and the count does not go
  // below it.
  waiting.Waiting(0);
  CMatchPanel zero(&waiting);
  zero.OnMatchEntered();
  EXPECT_EQ(zero.Model().countdownText, "比赛倒计时:0秒");
  EXPECT_TRUE(zero.Model().countdownShown);
}

TEST(MatchPanel, EntryStatesAsData) {
  // Each reply either leaves signing up open, with button and fee line, or ends the visit and arms
  // the timer that closes the window. No row does both.
  struct Case { int32_t reply; const char* picture; bool signUp; bool closes; } cases[] = {
      {210521, "animation_NoSignUp", true, false},   {210537, "bit_SelfCancel", true, false},
      {210531, "bit_Washout", false, true},          {210534, "bit_MatchEnd", false, true},
      {210533, "bit_MatchStarted", false, true},     {210540, "bit_MatchLate", false, true},
      {210536, "bit_SystemCancel", false, true},     {211201, "bit_SystemCancel", false, true},
      {210538, "bit_WaitSignUpCheck", false, true},  {210539, "bit_SystemRejected", false, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.Waiting(500);
    host.match.SetWord(MatchBlock::kFeeKind, 1);
    host.match.SetWord(MatchBlock::kFeeAmount, 300);
    CMatchPanel panel(&host);
    // Started beforehand so that the check at the end of the loop can tell replies that stop the
    // countdown from those that leave it running.
    panel.StartCountdown();
    ASSERT_TRUE(panel.ShowEntryState(c.reply));
    const MatchPanelModel& m = panel.Model();
    EXPECT_EQ(m.waitPicture, c.picture);
    EXPECT_TRUE(m.waitShown);
    EXPECT_EQ(m.signUpShown, c.signUp) << c.reply;
    EXPECT_EQ(m.feeShown, c.signUp);
    if (c.signUp) {
      EXPECT_EQ(m.feeText, "报名费300两\r\n");
    }
    EXPECT_EQ(m.closing, c.closes);
    EXPECT_EQ(host.timers[MatchTimer::CloseFrame], c.closes ? 1 : 0);
    if (c.closes) {
      panel.OnTimer(MatchTimer::CloseFrame);
      EXPECT_TRUE(host.Called("close"));
    }
    // Only the cancelled states stop the countdown. Closing is a separate matter: 210537 stops it
    // yet keeps the window, while 210531 closes the window with the countdown still running.
    const bool stops = c.reply == 210537 || c.reply == 210536 || c.reply == 211201;
    EXPECT_EQ(panel.CountdownRunning(), !stops) << c.reply;
  }
  FakeHost host;
  CMatchPanel panel(&host);
  // A reply that is not an entry state is refused with false, so the caller can tell that the
  // panel did not take it.
  EXPECT_FALSE(panel.ShowEntryState(210500));
  EXPECT_EQ(MatchFeeText(2, 5), "报名费5通宝\r\n");
  // An unknown fee kind gives an empty text rather than an amount without a unit.
  EXPECT_EQ(MatchFeeText(3, 5), "");
}

TEST(MatchPanel, SignUpAndGiveUpHoldTheirButtons) {
  FakeHost host;
  host.Waiting(600);
  CMatchPanel panel(&host);
  panel.ShowEntryState(210521);
  panel.OnSignUpButton();
  panel.OnSignUpButton();  // within the hold: the button is disabled
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "201231"), 1);
  // Only this timer ends the hold. The panel does not wait for the server's answer before it lets
  // the button send again.
  panel.OnTimer(MatchTimer::SignUpEnable);
  panel.OnSignUpButton();
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "201231"), 2);

  panel.OnSignUpOk();
  EXPECT_TRUE(host.Called("board:恭喜您，报名成功！"));
  EXPECT_TRUE(host.Called("201220"));
  EXPECT_FALSE(panel.Model().signUpShown);

  host.calls.clear();
  panel.OnMatchEntered();
  ASSERT_TRUE(panel.Model().giveUpShown);
  panel.OnGiveUpButton();
  // The give-up button is held in the same way as the sign-up button: the second press is
  // swallowed and one request is noted.
  panel.OnGiveUpButton();
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "201232"), 1);
  panel.OnWithdrawOk();
  EXPECT_TRUE(host.Called("board:您已退赛！"));
  EXPECT_FALSE(panel.Model().giveUpShown);
  EXPECT_FALSE(panel.CountdownRunning());
}

TEST(MatchPanel, WelcomeLineWithWideDifference) {
  FakeHost host;
  host.own.SetWord(0, 77);
  host.own.SetWord(ServerPlayerRecord::kRankLevel, 3);
  // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit an int.
  // Needed minus own is 2147483647 + 2147483648 = 4294967295, so the difference has to be taken in
  // 64 bits. The line names the level after the player's own, 3 + 1 = 4.
  host.own.SetWord(ServerPlayerRecord::kRankPoints, -2147483647 - 1);
  host.state.SetWord(MatchStateBlock::kNeededPoints, 2147483647);
  CMatchPanel panel(&host);
  panel.ShowMatchWelcome();
  ASSERT_EQ(host.chat.size(), 1u);
  EXPECT_NE(host.chat[0].find("<c=16711680>4294967295段位分<c=527845>升入<z=bit_Duan,4>"), std::string::npos)
      << host.chat[0];
  host.userId = 5;  // no record of the player: no line
  panel.ShowMatchWelcome();
  EXPECT_EQ(host.chat.size(), 1u);
}

TEST(MatchPanel, BeginKnockoutAndTablesRemaining) {
  FakeHost host;
  host.Waiting(10);
  CMatchPanel panel(&host);
  panel.OnMatchEntered();
  host.state.SetWord(MatchStateBlock::kState, kMatchStateStarted);
  panel.OnMatchBegin();
  EXPECT_TRUE(host.Called("sound:Snd_GameStart"));
  EXPECT_EQ(panel.Model().animation, kMatchBeginAnimation);
  EXPECT_TRUE(panel.Model().animationFading);
  EXPECT_FALSE(panel.Model().waitShown);
  EXPECT_FALSE(panel.CountdownRunning());
  // The request for the next step and the picture for arranging tables wait until the opening
  // animation has faded.
  panel.OnTimer(MatchTimer::BeginFadeDone);
  EXPECT_TRUE(host.Called("201221"));
  EXPECT_TRUE(panel.Model().waitShown);
  EXPECT_EQ(panel.Model().waitPicture, kWaitArrangeTable);

  host.stage = 2;
  panel.OnKnockoutRound();
  EXPECT_EQ(panel.Model().knockoutText, "定局淘汰第2轮");
  EXPECT_FALSE(panel.Model().waitShown);
  panel.OnTimer(MatchTimer::KnockoutHide);
  EXPECT_FALSE(panel.Model().knockoutShown);
  // The time-out sends its request only while a game is being played, so the same timer is fired
  // once before and once after playing is set.
  panel.OnTimer(MatchTimer::KnockoutTimeout);
  EXPECT_FALSE(host.Called("201161"));
  host.playing = true;
  panel.OnTimer(MatchTimer::KnockoutTimeout);
  EXPECT_TRUE(host.Called("201161"));

  // A 28-byte head and a 64-byte text. The word at 20 is the number of tables still playing and
  // the one at 24 how many players advance; with 0 there, the second half of the line is left out.
  auto progress = Bytes(28 + 64);
  Put(progress, 20, 3);
  Put(progress, 24, 4);
  panel.OnTablesRemaining(progress.data(), progress.size());
  EXPECT_EQ(panel.Model().restText, " 还有3桌游戏中，前4名晋级");
  Put(progress, 24, 0);
  // The word at 16 decides what the text at 28 is: with 1 it names the waiting picture, with 0 it
  // is shown as a system line in the chat. The 19 bytes copied below have no terminator; the
  // zeroed buffer supplies it.
  Put(progress, 16, 1);
  std::memcpy(progress.data() + 28, "animation_WaitFinal", 19);
  panel.OnTablesRemaining(progress.data(), progress.size());
  EXPECT_EQ(panel.Model().restText, "还有3桌游戏中");
  EXPECT_EQ(panel.Model().waitPicture, kWaitFinal);
  EXPECT_TRUE(panel.Model().waitCentredOnTable);
  Put(progress, 16, 0);
  panel.OnTablesRemaining(progress.data(), progress.size());
  ASSERT_FALSE(host.chat.empty());
  EXPECT_EQ(host.chat.back(), " <z=vq系统通知><c=255> animation_WaitFinal");
}

TEST(MatchPanel, EndThenResultInOrderAndAwardLinks) {
  FakeHost host;
  host.own.SetWord(0, 77);
  CMatchPanel panel(&host);
  auto end = Bytes(40);
  auto result = Bytes(224);
  // The words used here: 12 user id, 20 rank, 24 rank points, 28 tickets, 32 silver, 36 award id,
  // 44 award name, 180 new rank level. The id must match own for the level to be written into the
  // player's record.
  Put(result, 12, 77);
  Put(result, 16, 9);
  Put(result, 20, 2);
  Put(result, 24, 30);
  Put(result, 28, 5);
  Put(result, 32, 1000);
  Put(result, 36, 7);
  std::memcpy(result.data() + 44, "金牌", 4);
  Put(result, 180, 6);
  panel.QueueMatchEnd(end.data(), end.size());
  panel.QueueMatchResult(result.data(), result.size());
  EXPECT_EQ(host.posts, 1);  // the result waits for the end
  // Each call shows one queued item. The end goes first, and as the result is still waiting, the
  // panel posts again, which takes posts from 1 to 2.
  panel.OnQueuedShow();
  EXPECT_EQ(panel.Model().animation, kMatchEndAnimation);
  EXPECT_FALSE(panel.Model().resultShown);
  EXPECT_EQ(host.posts, 2);
  panel.OnQueuedShow();
  const MatchPanelModel& m = panel.Model();
  ASSERT_TRUE(m.resultShown);
  EXPECT_TRUE(m.dimShown);
  EXPECT_EQ(m.resultRankText, "第2名");
  EXPECT_EQ(m.resultAwardText, "\r\n  <c=65535>金牌\r\n  银两   +1000\r\n  奖券   +5\r\n\r\n  <c=16776960>段位分   +30");
  EXPECT_TRUE(m.resultAwardButton);
  EXPECT_EQ(host.own.Word(ServerPlayerRecord::kRankLevel), 6);
  panel.OpenAwardPage();
  EXPECT_EQ(host.opened, "http://award.example/m?id=3&act=lj&awardid=7");

  // A second result while the dialog is up changes only the stored words and the copy.
  Put(result, 20, 1);
  Put(result, 36, 0);
  Put(result, 180, 9);
  panel.QueueMatchResult(result.data(), result.size());
  panel.OnQueuedShow();
  EXPECT_EQ(panel.Model().resultRankText, "第2名");
  EXPECT_EQ(host.own.Word(ServerPlayerRecord::kRankLevel), 6);
  EXPECT_EQ(panel.LastResult().Rank(), 1);
  ASSERT_EQ(host.stored.size(), 2u);
  EXPECT_EQ(host.stored.back(), std::make_pair(9, 1));
  panel.OpenExchangePage();
  EXPECT_EQ(host.opened, "http://award.example/m?id=3&act=dj");

  // Puts the dialog away, so that the next result fills it anew instead of being only stored.
  panel.HideMatchNotice();
  panel.QueueMatchResult(result.data(), result.size());
  panel.OnQueuedShow();
  EXPECT_FALSE(panel.Model().resultAwardButton);  // award id 0: the exchange button
  // The name's bytes are still in the record at 44; the award id of 0 is what keeps its coloured
  // line out.
  EXPECT_EQ(panel.Model().resultAwardText.find("<c=65535>"), std::string::npos);
}

// The award's name comes from the server: its mark-up is shown, not obeyed.
TEST(MatchPanel, AwardTextFromTheServerIsPlainText) {
  FakeHost host;
  CMatchPanel panel(&host);
  auto result = Bytes(224);
  Put(result, 20, 1);
  // A non-zero award id is needed, or the name would not be shown and there would be nothing to
  // check.
  Put(result, 36, 3);
  const char hostile[] = "<url=http://x.example>#r<size=500>";
  std::memcpy(result.data() + 44, hostile, sizeof hostile - 1);
  panel.QueueMatchResult(result.data(), result.size());
  panel.OnQueuedShow();
  const std::string& text = panel.Model().resultAwardText;
  // If escaping left this name unchanged, the two checks below would contradict each other, so the
  // test stops here first.
  ASSERT_NE(EscapeChatText(hostile), hostile);
  EXPECT_EQ(text.find(std::string("<c=65535>") + hostile), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("<c=65535>") + EscapeChatText(hostile) + "\r\n"), std::string::npos) << text;
}

// The dispatcher's side: hostile match notifications reach nothing.
struct NotifyHost : GameNotifyHost {
  // Not owned. It has to point at the panel's link before the first dispatch, as the dispatcher
  // asks for it through GetGameFrame().
  GameFrameNotifyLink* frame = nullptr;
  int tableInfos = 0;
  GameFrameNotifyLink* GetGameFrame() override { return frame; }
  bool OnTableInfo(const uint8_t*, size_t) override { ++tableInfos; return true; }
};

TEST(MatchPanel, HostileMatchNotificationsAreDroppedWithALogLine) {
  FakeHost host;
  host.own.SetWord(0, 77);
  CMatchPanel panel(&host);
  NotifyHost nh;
  nh.frame = panel.NotifyLink();
  CGameNotify notify(&nh);
  std::vector<std::string> lines;
  notify.SetLogger([&](const std::string& l) { lines.push_back(l); });

  // Builds a zeroed record with the player count at offset 12. A knock-out round is 244 bytes plus
  // 288 for each player, so a count of 3 needs 1108 bytes and the case with room for 2 has 820.
  auto header = [](int32_t count, size_t size) {
    auto b = Bytes(size);
    Put(b, 12, count);
    return b;
  };
  struct Case { const char* what; int32_t id; std::vector<uint8_t> data; } cases[] = {
      {"knock-out round shorter than its header", 211150, Bytes(100)},
      {"knock-out round with a negative count", 211150, header(-1, 244 + 288)},
      {"knock-out round with more players than chairs", 211150, header(9, 244 + 288 * 9)},
      {"knock-out round with players past the data", 211150, header(3, 244 + 288 * 2)},
      {"match end cut short", 211190, Bytes(39)},
      {"match result cut short", 211191, Bytes(223)},
      {"match begin empty", 211199, Bytes(0)},
      {"progress cut before its text", 211220, Bytes(27)},
      {"failed sign-up without text", 211205, Bytes(16)},
  };
  for (const Case& c : cases) {
    lines.clear();
    // A refused record returns 0 and leaves exactly one log line with its id; an accepted one
    // returns 1, as further down. Several sizes are one byte short of the smallest accepted: 39 of
    // 40, 223 of 224, 27 of 28.
    EXPECT_EQ(notify.DispatchMessage(c.id, c.data.data(), static_cast<int32_t>(c.data.size())), 0) << c.what;
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_NE(lines[0].find(std::to_string(c.id)), std::string::npos) << lines[0];
  }
  EXPECT_EQ(nh.tableInfos, 0);
  EXPECT_EQ(host.posts, 0);
  EXPECT_FALSE(panel.Model().animationShown);

  // Counts out of range inside whole records show nothing wrong.
  auto progress = Bytes(28 + 64);
  Put(progress, 20, -2147483647 - 1);
  Put(progress, 24, 2147483647);
  std::memset(progress.data() + 28, 'x', 64);  // no NUL: the text stops at its field
  EXPECT_EQ(notify.DispatchMessage(211220, progress.data(), static_cast<int32_t>(progress.size())), 1);
  EXPECT_FALSE(panel.Model().restShown);
  ASSERT_FALSE(host.chat.empty());
  // The word at 16 is 0, so the text goes to the chat. Its length must be the prefix plus exactly
  // 64, which shows that reading ended at the end of the field without a terminator.
  EXPECT_EQ(host.chat.back().size(), std::string(" <z=vq系统通知><c=255> ").size() + 64);
  auto result = Bytes(224);
  Put(result, 12, 0);  // a free record's id names nobody
  // Fills everything from the name to the end of the record, 44 + 180 = 224, so neither the name
  // nor any later text has a terminator, and the rank level at 180 is overwritten too.
  std::memset(result.data() + 44, 'y', 180);
  EXPECT_EQ(notify.DispatchMessage(211191, result.data(), static_cast<int32_t>(result.size())), 1);
  // Dispatching only queues the result; the dialog appears with this call.
  panel.OnQueuedShow();
  EXPECT_TRUE(panel.Model().resultShown);
}

}  // namespace
