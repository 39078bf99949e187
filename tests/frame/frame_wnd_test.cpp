// The frame window and the communication thread in one process with a
// scripted hall: the start data stored field by field, hostile copy data,
// sign requests, looker-ons, leave notices, the close rules, server messages
// in order and those of an older connection, and the thread's stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "frame/support/frame_fixture.h"
#include "frame/support/local_site.h"
#include "frame/wait_dlg_window.h"
#include "platform/ini.h"
#include "platform/png_file.h"
#include "platform/bytes.h"
#include "session/hall_link.h"

namespace {

// The expected values come from the scripted hall's own start parts, so the comparison covers the
// whole way from the sent bytes through the window to the application's records.
TEST_F(FrameTest, StartDataArriveAndEveryRecordFieldIsStored) {
  Start();
  HallEvent ready;
  ASSERT_TRUE(hall->WaitFor(HallEvent::Ready, 0, &ready));
  EXPECT_EQ(ready.wparam, Window()->GetHallHandle());
  EXPECT_EQ(ready.lparam, 7u);
  const StartDataParts parts = hall->DefaultStart();
  EXPECT_EQ(app.GetRoom(), parts.room);
  TableBlock table = parts.table;
  // The stored table holds the numbers of seat and looker records that came with it, so the
  // expected copy takes both counts from the vectors before the two blocks are compared whole.
  table.SetWord(TableBlock::kPlayerCount, static_cast<int32_t>(parts.seats.size()));
  table.SetWord(TableBlock::kLookerCount, static_cast<int32_t>(parts.lookers.size()));
  EXPECT_EQ(app.GetTable(), table);
  // Seats are looked up by the chair written in the record, not by their place in the vector;
  // lookers and titles below are looked up in the order in which they were sent.
  for (const auto& s : parts.seats) EXPECT_EQ(app.Seat(s.Chair()), s) << "chair " << s.Chair();
  for (size_t i = 0; i < parts.lookers.size(); ++i) EXPECT_EQ(app.Looker(static_cast<int>(i)), parts.lookers[i]);
  for (size_t i = 0; i < parts.titles.size(); ++i) EXPECT_EQ(app.GetTitleText(static_cast<int>(i)), parts.titles[i]);
  EXPECT_EQ(app.GetRoomName(), "国标一号房");
  EXPECT_TRUE(app.IsSafeBoxEnabled());
  EXPECT_EQ(app.frame.ready, 1);
}

// Each bad message has to give three results: the send itself goes through, the answer is 0, and
// the snapshot of the records stays the same. Valid bytes from wrong senders follow, and last the
// same bytes from the right one.
TEST_F(FrameTest, HostileCopyDataIsRefusedWithoutTouchingARecord) {
  Start();
  const std::vector<uint8_t> before = Snapshot();
  const std::vector<uint8_t> start = hall->StartDataBytes();
  // These bytes are enciphered first and lengthened afterwards, so the case is marked raw: a
  // second enciphering would hide the extra 16-byte block that is being tested.
  std::vector<uint8_t> longer = EncipherHallData(start.data(), start.size());
  longer.resize(longer.size() + 16);
  const UserRecord user = hall->DefaultStart().seats[0];
  std::vector<uint8_t> shortUser(user.bytes.begin(), user.bytes.end() - 20);
  struct Case {
    const char* what;
    uint32_t id;
    std::vector<uint8_t> bytes;
    bool raw;
  } cases[] = {
      {"start data one block longer", HALL_DATA_START, longer, true},
      {"start data not in whole blocks", HALL_DATA_START, std::vector<uint8_t>(start.size(), 1), true},
      {"start data short of its own counts", HALL_DATA_START, std::vector<uint8_t>(start.begin(), start.end() - 320), false},
      {"user record short", HALL_DATA_USER_ENTER, shortUser, false},
      {"leave record a block long", HALL_DATA_LEAVE_TABLE, std::vector<uint8_t>(40, 0), false},
      {"show user empty", HALL_DATA_SHOW_USER, {}, true},
      {"unknown id", 99, std::vector<uint8_t>(16, 7), true},
      {"sign reply sent to the main window", HALL_DATA_SIGN_REPLY, std::vector<uint8_t>(272, 0), false},
  };
  const int refusedBefore = Window()->GetRefusedCopyData();
  for (const auto& c : cases) {
    // The answer starts at 9, which is neither the 0 of a refusal nor the 1 of an accepted
    // message, so a send that never fills it in cannot pass as either.
    uint32_t result = 9;
    // The send comes back with the window's answer, so it runs off the test's thread and leaves
    // that thread to the main window.
    const bool sent = OffThread([&] { return hall->SendCopyData(c.id, c.bytes, &result, c.raw); });
    EXPECT_TRUE(sent) << c.what;
    EXPECT_EQ(result, 0u) << c.what;
    // Comparing inside the loop ties a partly stored record to the case that caused it.
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  // All eight cases are answered with 0, but the counter rises by six: an answer of 0 alone does
  // not mean that the message was counted as refused.
  EXPECT_EQ(Window()->GetRefusedCopyData(), refusedBefore + 6);
  // Id 13 is the hall's own: deciphered, taken, dropped.
  uint32_t taken = 0;
  ASSERT_TRUE(OffThread([&] { return hall->SendCopyData(HALL_DATA_IGNORED, std::vector<uint8_t>(50, 3), &taken); }));
  EXPECT_EQ(taken, 1u);
  EXPECT_EQ(Snapshot(), before);

  // A sender that is not the hall: another window of the same uid.
  platform::HallEndpoint intruder;
  ASSERT_TRUE(intruder.Open([](const platform::HallFrame&, const platform::HallPeer&) { return 0u; }));
  // The user record is whole and properly enciphered here, so the next three refusals depend on
  // who sends it and not on its contents.
  const std::vector<uint8_t> sealed = EncipherHallData(user.bytes.data(), user.kSize);
  uint32_t result = 9;
  ASSERT_TRUE(OffThread([&] {
    return platform::HallSendCopyData(Window()->GetHallHandle(), intruder.Handle(), intruder.Handle(),
                                      HALL_DATA_USER_ENTER, sealed.data(), sealed.size(), 5000, &result);
  }));
  EXPECT_EQ(result, 0u);
  // The hall's handle claimed from another process or another uid.
  platform::HallFrame frame;
  // The frame is built by hand and given straight to the handler, because that lets the test
  // choose the process id and user id that come with it. The sender field carries the hall's true
  // handle.
  frame.kind = platform::kHallCopyData;
  frame.target = Window()->GetHallHandle();
  frame.sender = hall->Handle();
  frame.lparam = HALL_DATA_USER_ENTER;
  frame.data = sealed;
  // One identity value is wrong at a time: first the process id with the right user id, then the
  // reverse. A check of just one of them would let one of these two calls through.
  EXPECT_EQ(Window()->OnHallFrame(frame, {getpid() + 1, static_cast<uint32_t>(geteuid())}), 0u);
  EXPECT_EQ(Window()->OnHallFrame(frame, {getpid(), static_cast<uint32_t>(geteuid()) + 1}), 0u);
  // Six from the table of cases, one from the other window and two from the wrong identities make
  // nine. Id 13 in between was taken and adds nothing.
  EXPECT_EQ(Window()->GetRefusedCopyData(), refusedBefore + 9);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(app.frame.lookerEnters.empty());
  // The same record from the hall itself is taken.
  EXPECT_EQ(Window()->OnHallFrame(frame, {getpid(), static_cast<uint32_t>(geteuid())}), 1u);
  // One entry after four deliveries of the same bytes shows that the record was good all along and
  // that the three refused ones left nothing behind.
  EXPECT_EQ(app.frame.lookerEnters.size(), 1u);
}

// The hall's reply travels back to the wait dialog's handle, not to the main window, and the
// caller gets the signature as the return value of the same call.
TEST_F(FrameTest, SignRequestIsAnsweredWithinItsWait) {
  Start();
  EXPECT_EQ(app.RequestSign(), "5f1c0ffee");
  EXPECT_EQ(app.MakeSignedUrl("http://pay.invalid/p", true), "http://pay.invalid/p?uid=1001&sign=5f1c0ffee");
  // Without signing, the address stays as it is and no request is made. That is why the count at
  // the end is 2: one from RequestSign and one from the signed address.
  EXPECT_EQ(app.MakeSignedUrl("http://pay.invalid/p?a=1", false), "http://pay.invalid/p?a=1");
  HallEvent request;
  ASSERT_TRUE(hall->WaitFor(HallEvent::SignRequest, 0, &request));
  EXPECT_EQ(request.wparam, Comm()->GetWaitDialogHandle());
  EXPECT_NE(request.lparam, 0u);  // a token, never an address
  HallEvent sent;
  ASSERT_TRUE(hall->WaitFor(HallEvent::SignSent, 1000, &sent));
  // An answer of 1 means that the dialog accepted the reply; the next test shows 0 for one that
  // matches no request.
  EXPECT_EQ(sent.result, 1u);
  // The blocks stay until the application ends, so a late answer finds its own.
  EXPECT_EQ(app.GetSignRequestCount(), 2u);
}

// A reply has to match in both user and token. The hall's reply fails on the user, the one built
// by hand on the token.
TEST_F(FrameTest, SignReplyForAnotherUserOrAnOldTokenLeavesTheTextEmpty) {
  // The options are set before Start, so that the hall already has them when the first request
  // arrives.
  options.signUserId = 4242;
  Start();
  EXPECT_EQ(app.RequestSign(), "");
  HallSignReply stray;
  // This reply names user 1001, the one in the signed addresses, so token 77 is what is being
  // tested.
  stray.SetWord(HallSignReply::kUserId, 1001);
  stray.SetText(HallSignReply::kSign, 256, "late");
  stray.SetWord(HallSignReply::kToken, 77);
  uint32_t result = 9;
  // This one is sent from the test's own thread, unlike the sends to the main window: its target
  // is the communication side's dialog.
  ASSERT_TRUE(hall->SendCopyData(HALL_DATA_SIGN_REPLY, std::vector<uint8_t>(stray.bytes.begin(), stray.bytes.end()),
                                 &result, false, Comm()->GetWaitDialogHandle()));
  EXPECT_EQ(result, 0u);
}

// The caller is held for the full wait, so this test takes six real seconds. The address is still
// built, with nothing after "sign=".
TEST_F(FrameTest, UnansweredSignRequestGivesAnEmptySignatureAfterSixSeconds) {
  options.answerSign = false;
  Start();
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(app.MakeSignedUrl("http://x.invalid/", true), "http://x.invalid/?uid=1001&sign=");
  // The unsigned difference stays right when the tick counter wraps: from 4294967000 to 5704 it
  // gives 6000.
  EXPECT_GE(platform::TickCount() - start, 6000u);
}

// The limit counts the looker-on from the start data too. One is there already, so of the 64 sent
// here 63 find a place: 5000 to 5062 are stored and 5063 is dropped.
TEST_F(FrameTest, AtMostSixtyFourLookersAreStored) {
  Start();
  ASSERT_EQ(app.GetLookerCount(), 1);
  for (int i = 0; i < 64; ++i) {
    UserRecord r;
    r.SetWord(UserRecord::kUserId, 5000 + i);
    r.SetWord(UserRecord::kLookOn, 1);
    uint32_t result = 0;
    ASSERT_TRUE(OffThread([&] { return hall->SendUserEnter(r, &result); }));
    // The last record is answered with 1 as well, although it is not stored: a full list is not
    // reported to the hall as a refusal.
    EXPECT_EQ(result, 1u);
  }
  EXPECT_EQ(app.GetLookerCount(), 64);
  EXPECT_EQ(app.frame.lookerEnters.size(), 63u);
  EXPECT_NE(app.FindUserRecord(5062), nullptr);
  EXPECT_EQ(app.FindUserRecord(5063), nullptr);
}

// When the user only looks on, a player's leave starts the close timer and shows a notice, but
// sends no leave request to the server.
TEST_F(FrameTest, LeaveOfAPlayerAsLookerOnShowsTheNoticeWithoutTheLeaveRequest) {
  options.lookOn = 1;
  Start();
  app.connection = &connection;
  ASSERT_TRUE(OffThread([&] { return hall->SendLeaveTable(2000, 8, 0); }));  // another table
  // The table number is checked before anything else happens: a leave at table 8 must not start
  // closing a window that belongs to table 7.
  EXPECT_FALSE(Window()->IsTimerRunning(TIMER_CLOSE));
  ASSERT_TRUE(OffThread([&] { return hall->SendLeaveTable(2000, 7, 0); }));
  EXPECT_TRUE(connection.leaves.empty());
  EXPECT_TRUE(Window()->IsTimerRunning(TIMER_CLOSE));
  EXPECT_EQ(Window()->GetTimerPeriod(TIMER_CLOSE), 3000u);
  // The text appears in the communication side's dialog, not in the window that took the notice,
  // so the test pumps until it is there instead of checking at once.
  ASSERT_TRUE(PumpUntil([&] { return Comm()->WaitDialog().IsShown(); }));
  EXPECT_EQ(Comm()->WaitDialog().Text(), "玩家0已经退出,游戏结束。");
}

TEST_F(FrameTest, LeaveOfAPlayerWhenSeatedSendsTheLeaveRequest) {
  Start();
  app.connection = &connection;
  ASSERT_TRUE(OffThread([&] { return hall->SendLeaveTable(2000, 7, 0); }));
  ASSERT_EQ(connection.leaves.size(), 1u);
  // The request carries the user and chair of the player who left, not those of the local player.
  EXPECT_EQ(connection.leaves[0], std::make_pair(2000, 0));
  // With leave handling set to 0, a further leave at the same table sends nothing, so the count
  // stays at 1.
  Window()->SetLeaveHandling(0);
  ASSERT_TRUE(OffThread([&] { return hall->SendLeaveTable(2002, 7, 2); }));
  EXPECT_EQ(connection.leaves.size(), 1u);
}

// The close rules return false while the window has to stay and true once it may go. The outcome
// depends on whether a bout is running and on the age of the last exit request.
TEST_F(FrameTest, CloseTwiceWithinThirtySecondsOfAnExitRequestOnlyRepeatsTheWaitingLine) {
  Start();
  app.connection = &connection;
  connection.running = true;
  app.SetGamePlaying();
  app.exitTick = platform::TickCount();
  EXPECT_FALSE(Window()->RunCloseRules());
  EXPECT_FALSE(Window()->RunCloseRules());
  // One line per attempt: the second close repeats the text and opens nothing.
  ASSERT_EQ(app.frame.systemTexts.size(), 2u);
  EXPECT_EQ(app.frame.systemTexts[0], " <c=2906200>已经请求退出，请耐心等候其他玩家回应(30秒)。\r\n");
  EXPECT_EQ(app.frame.forceExit, 0);
  EXPECT_FALSE(hall->WaitFor(HallEvent::Exit, 0));
  // Once the request is older than 30 s, the forced exit is offered.
  app.exitTick = platform::TickCount() - 31000;
  // The request now counts as 31 seconds old, just past the 30 second limit, so the same call
  // offers the forced exit. The window still stays open.
  EXPECT_FALSE(Window()->RunCloseRules());
  EXPECT_EQ(app.frame.forceExit, 1);
  // No bout running: the leave request, the exit notice, the thread stopped.
  connection.running = false;
  EXPECT_TRUE(Window()->RunCloseRules());
  EXPECT_EQ(connection.leaveRequests, 1);
  EXPECT_EQ(app.GetCommThread(), nullptr);
  EXPECT_TRUE(hall->WaitFor(HallEvent::Exit, 0));
}

// The bout is left running on purpose: without the confirmed close, the rules would hold the
// window back as in the test above.
TEST_F(FrameTest, ACloseAfterTheFrameLeftTheTableAsksNothingMore) {
  Start();
  app.connection = &connection;
  connection.running = true;
  // The frame's leave went through (request, hall told, thread stopped):
  // its close is not a second question nor a second leave request.
  Window()->PostConfirmedClose();
  EXPECT_TRUE(Window()->RunCloseRules());
  EXPECT_EQ(connection.leaveRequests, 0);
  EXPECT_TRUE(app.frame.boxes.empty());
  EXPECT_EQ(app.frame.forceExit, 0);
}

// Both parts check what the hall receives: the fields of the record that asks it to open a page,
// and which of the two exit notices it gets.
TEST_F(FrameTest, PagesOpenThroughTheHallAndALostBoutSendsTheOtherExitNotice) {
  Start();
  ASSERT_TRUE(OffThread([&] { return app.OpenUrlByHall("http://shop.invalid/item?id=3", 1); }));
  HallEvent url;
  ASSERT_TRUE(hall->WaitFor(HallEvent::OpenUrl, 1000, &url));
  ASSERT_EQ(url.data.size(), 544u);  // sent as the cipher's 560 bytes
  HallUrlRecord record;
  record.Load(url.data.data());
  // Words are read as signed, so the handle is cast back before the comparison; otherwise a handle
  // with its top bit set would not compare as intended.
  EXPECT_EQ(static_cast<uint32_t>(record.Word(HallUrlRecord::kWindow)), Window()->GetHallHandle());
  EXPECT_EQ(record.Word(HallUrlRecord::kUserId), 1001);
  EXPECT_EQ(record.Word(HallUrlRecord::kGameId), 1);
  EXPECT_EQ(record.Word(HallUrlRecord::kHallValue), 2);
  EXPECT_EQ(record.Word(HallUrlRecord::kFlag), 1);
  EXPECT_EQ(record.Text(HallUrlRecord::kUrl, 256), "http://shop.invalid/item?id=3");
  app.SetDisconnectedInGame(1);
  EXPECT_TRUE(OffThread([&] { return Window()->RunCloseRules(); }));
  HallEvent exit;
  ASSERT_TRUE(hall->WaitFor(HallEvent::ExitInGame, 1000, &exit));
  EXPECT_EQ(platform::GetLeI32(exit.data.data() + 24), 1);
  // The two exit notices exclude each other: after a bout lost by disconnection the ordinary one
  // must not follow.
  EXPECT_FALSE(hall->WaitFor(HallEvent::Exit, 0));
}

// The test never deletes what Header and Message allocate: ownership passes to the sink when they
// are posted.
QmtNetHeader* Header(int32_t connection) {
  auto* h = new QmtNetHeader;
  h->connectionId = connection;
  return h;
}
QmtMessage* Message(int32_t id, int32_t length) {
  auto* m = new QmtMessage;
  m->header.SetId(id);
  // A length of 0 leaves the message without data. The vector is a temporary that ends with this
  // statement, so its pointer is good for the call alone.
  if (length) QmtSetMessageData(m, std::vector<uint8_t>(static_cast<size_t>(length), 1).data(), length);
  return m;
}

// Connection 5 is the current one here; 4 and 3 stand for older ones whose messages may still
// arrive late.
TEST_F(FrameTest, ServerMessagesArriveInOrderAndThoseOfAnOlderConnectionAreFreed) {
  Start();
  app.connection = &connection;
  QmtMessageSink* sink = Comm()->GetNetSink();
  // The id 211011 also occurs in the run on connection 5. If this older message got through, it
  // would stand first and break the expected order.
  ASSERT_TRUE(sink->PostNetMessage(Header(4), Message(211011, 40)));
  for (int32_t i = 0; i < 50; ++i) ASSERT_TRUE(sink->PostNetMessage(Header(5), Message(211000 + i, i)));
  // The same closing notice is posted for connection 5 at the end, where it does disconnect; from
  // connection 3 it must change nothing.
  ASSERT_TRUE(sink->PostNetMessage(Header(3), Message(QMT_NOTICE_CLOSED, 0)));
  ASSERT_TRUE(PumpUntil([&] { return app.notify.dispatched.size() == 50; }));
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(app.notify.dispatched[static_cast<size_t>(i)], 211000 + i);
  EXPECT_EQ(app.notify.last, app.notify.dispatched);
  EXPECT_EQ(connection.disconnects, 0);
  // A handler that throws is reported and the next message still runs.
  app.notify.throwOn = 211500;
  ASSERT_TRUE(sink->PostNetMessage(Header(5), Message(211500, 4)));
  ASSERT_TRUE(sink->PostNetMessage(Header(5), Message(211501, 4)));
  // The count reaches 52 because the message whose handler throws is recorded as well: 50 from the
  // run, then 211500 and 211501.
  ASSERT_TRUE(PumpUntil([&] { return app.notify.dispatched.size() == 52; }));
  EXPECT_EQ(connection.dispatchErrors, std::vector<int32_t>{211500});
  // The current connection closed: the notice to leave.
  ASSERT_TRUE(sink->PostNetMessage(Header(5), Message(QMT_NOTICE_CLOSED, 0)));
  ASSERT_TRUE(PumpUntil([&] { return !app.frame.notices.empty(); }));
  EXPECT_EQ(app.frame.notices[0], "与服务器连接断开。");
  EXPECT_EQ(connection.disconnects, 1);
}

// Start is not called, so the thread runs without a main window to deliver to. Posting still
// succeeds, and the waiting messages must be gone after the stop without having been dispatched.
TEST_F(FrameTest, MessagesBeforeTheWindowIsNamedAreFreedAndStopTwiceIsHarmless) {
  app.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
  ASSERT_TRUE(app.StartCommThread());
  QmtMessageSink* sink = app.GetCommThread()->GetNetSink();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(sink->PostNetMessage(Header(5), Message(211000, 64)));
  app.PostStatusTextEx("稍候", 5);
  app.StopCommThread();
  EXPECT_EQ(app.GetCommThread(), nullptr);
  // The thread is already null here, so a second stop and a status text after it must both cope
  // with its absence.
  app.StopCommThread();
  app.PostStatusText("nobody shows this");
  EXPECT_TRUE(app.notify.dispatched.empty());
}

// The room gives the period in seconds and the timer takes milliseconds: 5 becomes 5000, while 0
// starts no timer and reads back as 0.
TEST_F(FrameTest, MatchNoticeTimerTakesTheRoomPeriodAndIgnoresZero) {
  for (int32_t period : {0, 5}) {
    // Each period gets its own application and hall, so a timer or record from one pass cannot
    // decide the next.
    FrameApp matchApp;
    matchApp.SetMatch(1);
    HallScriptOptions o;
    o.chair = 0;
    ScriptedHall matchHall(o);
    ASSERT_TRUE(matchHall.Open());
    RoomBlock room;
    room.SetWord(RoomBlock::kNoticePeriod, period);
    MatchBlock match;
    match.SetText(MatchBlock::kMatchName, 64, "杯赛");
    matchHall.SetStartData(WriteMatchStartData(room, TableBlock{}, UserRecord{}, match));
    matchApp.SetCommandLine(matchHall.CommandLine());
    ASSERT_TRUE(matchApp.ParseCommandLine());
    matchApp.SetMainWndClass([](CGameApp& a) { return std::make_unique<CGameFrameWnd>(a); });
    matchApp.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
    ASSERT_TRUE(matchApp.StartCommThread());
    ASSERT_TRUE(matchApp.CreateMainWnd());
    // The window has to be served while the start data arrive, so the hall is asked with a wait of
    // 0 inside the pump instead of being waited for directly.
    ASSERT_TRUE(PumpUntil([&] { return matchHall.WaitFor(HallEvent::StartSent, 0); }));
    ASSERT_TRUE(matchHall.WaitFor(HallEvent::MatchReady, 0));
    auto* wnd = static_cast<CGameFrameWnd*>(matchApp.GetMainWnd());
    EXPECT_EQ(wnd->IsTimerRunning(TIMER_NOTICE), period > 0) << period;
    EXPECT_EQ(wnd->GetTimerPeriod(TIMER_NOTICE), static_cast<uint32_t>(period) * 1000u) << period;
    EXPECT_EQ(matchApp.GetMatchName(), "杯赛");
    // The thread is stopped before its window is destroyed, and the quit state is cleared so that
    // the next pass can pump messages again.
    matchApp.StopCommThread();
    matchApp.DestroyMainWnd();
    platform::ResetQuit();
  }
}

// Timer 2 of a match room fetches the room's notice from the notice host
// (a local http.server here): a body that begins with the tag, in any case,
// reaches the side bar's chat once and its file goes; any other body, or a
// host that is not a plain host name, shows nothing.
TEST_F(FrameTest, MatchNoticeIsFetchedOnTimerTwoAndShownInTheChat) {
  const std::filesystem::path site = home.Path() / "site";
  LocalSite server(site.string());
  ASSERT_GT(server.Port(), 0) << "python3 http.server did not start";
  const std::string local = "127.0.0.1:" + std::to_string(server.Port());
  const struct {
    const char* what;
    std::string host;
    const char* body;
    bool shown;
  } cases[] = {
      {"tagged notice", local, "<NOTIFY>\xB1\xC8\xC8\xFC\r\n", true},
      {"body without the tag", local, "no tag here", false},
      {"host with a path", local + "/notify/game/1.txt?", "<notify>x", false},
  };
  for (const auto& c : cases) {
    // Every case rewrites the same file, so the server always has a body to give, even for the
    // host that must not be asked.
    WriteTextFile((site / "notify/game/1.txt").string(), c.body);
    FrameApp matchApp;
    matchApp.SetMatch(1);
    HallScriptOptions o;
    o.chair = 0;
    ScriptedHall matchHall(o);
    ASSERT_TRUE(matchHall.Open());
    RoomBlock room;
    room.SetWord(RoomBlock::kNoticePeriod, 1);
    room.SetWord(RoomBlock::kRoomWord12, 33);
    room.SetText(RoomBlock::kNoticeHost, 64, c.host.c_str());
    matchHall.SetStartData(WriteMatchStartData(room, TableBlock{}, UserRecord{}, MatchBlock{}));
    matchApp.SetCommandLine(matchHall.CommandLine());
    ASSERT_TRUE(matchApp.ParseCommandLine());
    matchApp.SetMainWndClass([](CGameApp& a) { return std::make_unique<CGameFrameWnd>(a); });
    matchApp.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
    ASSERT_TRUE(matchApp.StartCommThread());
    ASSERT_TRUE(matchApp.CreateMainWnd());
    auto* wnd = static_cast<CGameFrameWnd*>(matchApp.GetMainWnd());
    // In the third case the host ends in "?", which would turn anything appended into a query and
    // still reach the tagged file. An empty chat there therefore comes from the refused host, not
    // from a failed download.
    const bool fetched = c.host == local;
    if (fetched) {
      ASSERT_TRUE(PumpUntil([&] { return wnd->GetNoticesFinished() >= 1; }, 15000)) << c.what;
    } else {
      // The condition is never true, so this pumps for the whole 2.5 seconds. With a period of one
      // second the timer has had time to fire, and zero downloads means something.
      PumpUntil([&] { return false; }, 2500);
      EXPECT_EQ(wnd->GetNoticeDownloads(), 0) << c.what;
    }
    if (c.shown) {
      ASSERT_EQ(matchApp.frame.noticeTexts.size(), 1u) << c.what;
      // The text arrives unchanged, with its tag and line end.
      EXPECT_EQ(matchApp.frame.noticeTexts[0], c.body) << c.what;
      EXPECT_EQ(matchApp.frame.events.back(), (std::pair<std::string, int32_t>{"SubSystem", 80000062}));
    } else {
      EXPECT_TRUE(matchApp.frame.noticeTexts.empty()) << c.what;
    }
    // The temporary file must be gone after an accepted body and a rejected one alike; where
    // nothing was fetched, it must never have appeared.
    EXPECT_FALSE(std::filesystem::exists(matchApp.GetTempDir() + "33_1.txt")) << c.what;
    matchApp.StopCommThread();
    matchApp.DestroyMainWnd();
    platform::ResetQuit();
  }
}

// ShowText takes the text, its seconds and the current tick. "a" sets the end at 0 + 5 × 1000 =
// 5000, and the untimed "b" replaces the words but not that end.
TEST(WaitDialog, TimedTextHidesEvenAfterAnUntimedOne) {
  CCommWaitDlg dlg;
  dlg.OnInitDialog("");
  dlg.ShowText("a", 5, 0);
  dlg.ShowText("b", 0, 1000);
  EXPECT_TRUE(dlg.IsShown());
  dlg.OnTimer(4999);
  EXPECT_TRUE(dlg.IsShown());
  dlg.OnTimer(5000);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.Text(), "b");
  dlg.ShowText("c", 0, 6000);
  dlg.OnTimer(60000);
  // The old end was used up when the dialog hid, so "c", shown without a time, is still there at
  // 60000.
  EXPECT_TRUE(dlg.IsShown());
}

// What the UI thread draws of the dialog: the skin's background picture
// stretched over it, its bar colours, the text in the text control's box;
// without a readable picture, the plain dialog colour.
TEST(WaitDialog, TheWindowDrawsTheSkinsBackgroundBarAndText) {
  FrameHome home;
  const std::string ini = (home.Path() / "skin.ini").string();
  // The picture has one colour throughout, so stretching cannot change it and any uncovered point
  // of the dialog must show exactly that value.
  std::vector<uint32_t> back(8 * 4, 0xFF336699u);
  ASSERT_TRUE(platform::WritePngFile((home.Path() / "back.png").string(), back.data(), 8, 4, 8));
  // This file exists but is no PNG, so the case tests a picture that cannot be decoded rather than
  // one that is missing.
  WriteTextFile((home.Path() / "broken.png").string(), "not a picture");
  const struct {
    const char* picture;
    uint32_t face;
  } cases[] = {{"back.png", 0xFF336699u}, {"broken.png", 0xFF000000u | CWaitDlgWindow::kButtonFace}};
  for (const auto& c : cases) {
    platform::IniWriteString(ini, "BitmapResource", "CommDlgBK", c.picture);
    platform::IniWriteString(ini, "CommColors", "WaitBarfg", "255 0 0");
    platform::IniWriteString(ini, "CommColors", "WaitBarbg", "0 0 255");
    CCommWaitDlg dlg;
    dlg.OnInitDialog(ini);
    dlg.ShowText("\xC7\xEB\xC9\xD4\xBA\xF2", 0, 0);
    CWaitDlgWindow view(dlg);
    view.Draw(dlg.GetLook());
    const std::vector<uint32_t>& px = view.Pixels();
    // Pixels are stored row by row, kWidth to a row, as alpha, red, green and blue from the
    // highest byte down.
    const auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * CWaitDlgWindow::kWidth + x]; };
    EXPECT_EQ(at(1, 1), c.face) << c.picture;
    EXPECT_EQ(at(CWaitDlgWindow::kWidth - 2, CWaitDlgWindow::kHeight - 2), c.face) << c.picture;
    // The centre band is the front colour, the outer ones fade to blue.
    int l = 0, r = 0;
    CWaitBar::BandSpan(3, CWaitDlgWindow::kBarW, l, r);
    EXPECT_EQ(at(CWaitDlgWindow::kBarX + (l + r) / 2, CWaitDlgWindow::kBarY + 1), 0xFFFF0000u) << c.picture;
    CWaitBar::BandSpan(0, CWaitDlgWindow::kBarW, l, r);
    // The low byte is blue. It runs from 0 in the front colour to 255 in the back colour, 85 a
    // step, so the outermost band, three steps out, has the full 255.
    EXPECT_EQ(at(CWaitDlgWindow::kBarX + 1, CWaitDlgWindow::kBarY + 1) & 0xFF, 0xFFu) << c.picture;
    // Counting the pixels that differ from the background shows that text was drawn without
    // depending on the exact shapes of a font.
    int ink = 0;
    for (int y = CWaitDlgWindow::kTextY; y < CWaitDlgWindow::kTextY + CWaitDlgWindow::kTextH; ++y)
      for (int x = CWaitDlgWindow::kTextX; x < CWaitDlgWindow::kTextX + 80; ++x) ink += at(x, y) != c.face;
    EXPECT_GT(ink, 40) << "the text is drawn (" << c.picture << ")";
  }
}

// Band 3 has the front colour and the others fade by their distance from it: three steps to band 0
// but only two to band 5, which is why the ends differ.
TEST(WaitBar, BandsFadeFromTheFrontColourAndRotate) {
  CWaitBar bar;
  // Red channel only: front 200, back 50; step (200 - 50) / 3 = 50.
  bar.SetColors(200, 50);
  const std::array<uint32_t, 6> expected = {50, 100, 150, 200, 150, 100};
  EXPECT_EQ(bar.Bands(), expected);
  // A tick moves each band one place to the right, and the last one, 100, comes round to the
  // front.
  bar.Tick();
  const std::array<uint32_t, 6> rotated = {100, 50, 100, 150, 200, 150};
  EXPECT_EQ(bar.Bands(), rotated);
  // Steps never pass the back colour, and round half away from zero.
  bar.SetColors(0x000010, 0x000000);  // red step 16 / 3 = 5.33 -> 5
  EXPECT_EQ(bar.Bands()[3], 0x10u);
  // Three steps of 5 from 16 leave 1, not quite the back colour's 0; band 5 is two steps away and
  // has 16 - 10 = 6.
  EXPECT_EQ(bar.Bands()[0], 0x01u);
  EXPECT_EQ(bar.Bands()[5], 0x06u);
  int l = 0, r = 0;
  CWaitBar::BandSpan(5, 100, l, r);
  // A sixth of 100 is 16 whole pixels, so band 5 begins at 5 × 16 = 80. It runs on to 100, which
  // leaves no gap at the right end.
  EXPECT_EQ(l, 80);
  EXPECT_EQ(r, 100);
}

}  // namespace
