// The game-server connection against the table server of tools/tableserver:
// connect, version, enter with the table information, statistics and the
// closing steps, directly and through a SOCKS5 proxy; and, on a socket whose
// sends are scripted, the result codes and texts and the request bodies.
#include "session/game_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "net/support/full_listener.h"
#include "net/support/loopback_peer.h"
#include "net/support/proxy_daemons.h"
#include "net/support/recording_sink.h"
#include "rules/rules_kit.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "tableserver/table_server.h"

namespace {

int32_t W(const std::vector<uint8_t>& b, size_t at) { return platform::GetLeI32(b.data() + at); }

class FakeHost : public GameConnectionHost {
 public:
  int32_t user = 501;
  int32_t chair = 0;
  uint32_t roomConfig = 0;
  bool hasRecord = true;
  bool lookOn = false;
  int major = 1, minor = 0;
  std::vector<uint8_t> tableInfo;
  int enteredIdle = 0;
  int32_t GetUserID() override { return user; }
  int32_t GetRoomID() override { return 1; }
  int32_t GetTableNO() override { return 1; }
  int32_t GetChairNO() override { return chair; }
  bool IsLookOn() override { return lookOn; }
  int32_t GetGameID() override { return 77; }
  uint32_t GetRoomConfig() override { return roomConfig; }
  int32_t GetRoomBlockWord(size_t offset) override { return offset == 304 ? 3040 : 2960; }
  std::string GetMachineId() override { return "MACHINE-0123456789"; }
  int GetVersionMajor() override { return major; }
  int GetVersionMinor() override { return minor; }
  bool GetOwnUserFlags(int32_t* flags) override {
    *flags = 0x44;
    return hasRecord;
  }
  bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
    block->fill(0x5A);
    return hasRecord;
  }
  void StoreTableInfo(const uint8_t* data, size_t length) override { tableInfo.assign(data, data + length); }
  void OnEnterGameIdle(const uint8_t*, size_t) override { ++enteredIdle; }
  std::array<int32_t, 4> lastMessage{};
  std::vector<uint8_t> gameState;
  int players = 0;
  void StoreGameState(const uint8_t* data, size_t length) override { gameState.assign(data, data + length); }
  void UpdatePlayersFromList(const uint8_t*, size_t) override { ++players; }
  std::array<int32_t, 4> GetLastMessage() override { return lastMessage; }
  std::vector<int32_t> matchReplies;
  std::vector<uint8_t> matchEntered;
  void OnMatchReply(int32_t code, const uint8_t* data, size_t length) override {
    matchReplies.push_back(code);
    if (code == 210500) matchEntered.assign(data, data + length);
  }
};

tableserver::ServerOptions Options(int major = 1) {
  tableserver::ServerOptions o;
  o.game.robots = 3;
  o.game.robotDelayMs = 0;
  o.game.versionMajor = major;
  return o;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  for (int i = 0; i < ms / 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The session a player has with the server, through the proxy or not.
void PlayTheSession(tableserver::TableServer& server, CGameConnection& c, FakeHost& host) {
  std::string text;
  int major = 0, minor = 0;
  EXPECT_TRUE(c.CheckVersion(&text, &major, &minor)) << text;
  ASSERT_TRUE(c.EnterGame(&text)) << text;
  EXPECT_EQ(host.enteredIdle, 1);
  // The table's enter record: four chairs, the robots' (1 to 3) ready.
  ASSERT_EQ(host.tableInfo.size(), 1096u);
  EXPECT_EQ(W(host.tableInfo, 8), 4);
  EXPECT_EQ(W(host.tableInfo, 20) & 0x2, 0);
  EXPECT_EQ(W(host.tableInfo, 20 + 4 * 3) & 0x2, 0x2);
  EXPECT_FALSE(c.QueryGameRunning());
  EXPECT_EQ(c.Stats().Count(), 3);
  c.ReportNetStats();
  EXPECT_TRUE(c.LastSendOk());
  EXPECT_EQ(c.Stats().Count(), 0);
  EXPECT_TRUE(WaitUntil([&] { return server.StatsReports() == 1; }));
  bool runs = true;
  EXPECT_FALSE(c.AskToLeave(&text, &runs));  // the server lets the player go
  EXPECT_FALSE(runs);
  c.Disconnect();
  const std::vector<int32_t> ids = server.RequestIds();
  const std::vector<int32_t> expected = {201001, 200110, 201130, 201020, 201130, 201125};
  EXPECT_EQ(ids, expected);
}

TEST(GameConnection, TalksToTheTableServer) {
  tableserver::TableServer server(Options());
  ASSERT_TRUE(server.Start());
  FakeHost host;
  CGameConnection c(&host);
  c.InitCodec();
  bool proxyFailed = true;
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
  EXPECT_FALSE(proxyFailed);
  EXPECT_EQ(c.ConnectedPort(), server.Port());
  PlayTheSession(server, c, host);
}

TEST(GameConnection, TalksThroughASocks5Proxy) {
  proxytest::RunningProxy proxy = proxytest::StartMicrosocks("zorp", "mj-pass");
  ASSERT_TRUE(proxy.ok()) << proxy.error;
  tableserver::TableServer server(Options());
  ASSERT_TRUE(server.Start());
  FakeHost host;
  CGameConnection c(&host);
  c.InitCodec();
  c.SetProxy(1, PROXY_SOCKS5, "127.0.0.1", proxy.port, "zorp", "mj-pass");
  bool proxyFailed = true;
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
  EXPECT_FALSE(proxyFailed);
  PlayTheSession(server, c, host);

  // A refused login is the proxy's failure, not the server's.
  CGameConnection refused(&host);
  refused.InitCodec();
  refused.SetProxy(1, PROXY_SOCKS5, "127.0.0.1", proxy.port, "zorp", "wrong");
  EXPECT_FALSE(refused.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
  EXPECT_TRUE(proxyFailed);
}

// A person at chair 0 with three robots plays a bout over the wire: the
// start record shows only the own hand, other chairs' draws arrive as backs,
// the server draws for a person who does not ask, flowers are replaced on
// request and the result balances.
TEST(GameConnection, PlaysABoutAsAPerson) {
  tableserver::ServerOptions o = Options();
  o.game.bouts = 1;
  o.game.graceMs = 50;  // the server draws at once for a person who waits
  tableserver::TableServer server(o);
  ASSERT_TRUE(server.Start());
  FakeHost host;
  CGameConnection c(&host);
  qmt_test::RecordingSink sink;
  c.SetNotifyThread(&sink);
  c.InitCodec();
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), nullptr));
  std::string text;
  ASSERT_TRUE(c.EnterGame(&text)) << text;
  ASSERT_TRUE(c.SendStart(&text));

  std::vector<int32_t> hand;
  auto isFlower = [](int id) { return IsFlowerTile(id, -1, -1, 0x80003000) != 0; };
  auto drop = [&](int id) { hand.erase(std::find(hand.begin(), hand.end(), id)); };
  int throws = 0, flowers = 0, ownDraws = 0, otherDraws = 0, passes = 0;
  auto play = [&]() {
    for (int guard = 0; guard < 8; ++guard) {
      auto f = std::find_if(hand.begin(), hand.end(), isFlower);
      if (f == hand.end()) break;
      std::vector<uint8_t> body(44, 0);
      platform::PutLeI32(&body[20], *f);
      int32_t length = 44, code = 0;
      std::vector<uint8_t> reply;
      ASSERT_TRUE(c.Request(&text, 229060, &length, body.data(), &code, &reply, 1));
      ASSERT_EQ(code, 10);
      drop(*f);
      ++flowers;
      if (W(reply, 4) >= 0) hand.push_back(W(reply, 4));
    }
    std::vector<uint8_t> body(108, 0);
    platform::PutLeI32(&body[100], 1);
    platform::PutLeI32(&body[104], hand.back());
    int32_t length = 108, code = 0;
    std::vector<uint8_t> reply;
    ASSERT_TRUE(c.Request(&text, 222080, &length, body.data(), &code, &reply, 1));
    EXPECT_EQ(code, 10);
    drop(hand.back());
    ++throws;
  };
  std::vector<uint8_t> result;
  size_t seen = 0;
  for (int wait = 0; wait < 3000 && result.empty(); ++wait) {
    std::vector<qmt_test::Delivered> items = sink.Items();
    if (items.size() == seen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    for (; seen < items.size() && result.empty(); ++seen) {
      const qmt_test::Delivered& m = items[seen];
      if (m.id == 211040) {
        ASSERT_EQ(m.data.size(), 948u);
        for (size_t k = 0; k < 32; ++k)
          if (W(m.data, 212 + 4 * k) >= 0) hand.push_back(W(m.data, 212 + 4 * k));
        EXPECT_EQ(static_cast<int>(hand.size()), W(m.data, 196)) << "the own hand and its count";
        if (W(m.data, 52) == 0) play();
      } else if (m.id == 229160) {
        if (W(m.data, 0) == 0) {
          EXPECT_NE(W(m.data, 4), 200);
          hand.push_back(W(m.data, 4));
          ++ownDraws;
          play();
        } else {
          EXPECT_EQ(W(m.data, 4), 200) << "another chair's draw shown";
          ++otherDraws;
        }
      } else if (m.id == 222170) {
        // Only the own offer is in the record; the person passes on it.
        for (size_t chair = 1; chair < 4; ++chair) EXPECT_EQ(W(m.data, 24 + 4 * chair), 0);
        if (W(m.data, 24) != 0) {
          EXPECT_NE(W(m.data, 24) & 32, 0) << "the pass bit";
          std::vector<uint8_t> body(40, 0);
          int32_t length = 40;
          EXPECT_TRUE(c.Request(&text, 229005, &length, body.data(), nullptr, nullptr, 0));
          ++passes;
        }
      } else if (m.id == 211080) {
        result = m.data;
      }
    }
  }
  ASSERT_FALSE(result.empty());
  EXPECT_GT(throws, 0);
  EXPECT_GT(ownDraws, 0);
  EXPECT_GT(otherDraws, 0);
  int64_t sum = 0;
  for (size_t chair = 0; chair < 4; ++chair) sum += W(result, 160 + 4 * chair);
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(server.WaitFinished(5000));
  (void)flowers, (void)passes;
}

// The match server: the person enters, signs up, is entered again, and the
// match notifications arrive on the connection (a robot plays the seat).
TEST(GameConnection, EntersASignedUpMatchOnTheTableServer) {
  tableserver::ServerOptions o = Options();
  o.match = true;
  o.matchSettings.startSeconds = 2;
  o.matchSettings.robotPerson = true;
  tableserver::TableServer server(o);
  ASSERT_TRUE(server.Start());
  FakeHost host;
  CGameConnection c(&host);
  qmt_test::RecordingSink sink;
  c.SetNotifyThread(&sink);
  c.InitCodec();
  ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), nullptr));
  std::string text;
  ASSERT_TRUE(c.EnterMatch(&text)) << text;
  ASSERT_TRUE(c.MatchSignUp());
  auto has = [&](int32_t id) {
    for (const qmt_test::Delivered& d : sink.Items())
      if (d.id == id) return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return has(211203); }));
  ASSERT_TRUE(c.EnterMatch(&text)) << text;
  ASSERT_EQ(host.matchReplies, (std::vector<int32_t>{210521, 210500}));
  ASSERT_GE(host.matchEntered.size(), 328u);
  EXPECT_EQ(W(host.matchEntered, 0), host.user);
  EXPECT_EQ(W(host.matchEntered, 268), 100);  // waiting
  EXPECT_TRUE(WaitUntil([&] { return has(211199) && has(211150); }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return has(211191); }, 60000));
  bool finished = false;
  server.WithMatch([&](tableserver::MatchGame& m) {
    finished = m.CurrentStage() == tableserver::MatchGame::Stage::kFinished ||
               m.PersonEntry() == tableserver::MatchGame::Entry::kWashedOut;
  });
  EXPECT_TRUE(finished);
  c.Disconnect();
}

TEST(GameConnection, VersionTexts) {
  const struct {
    int serverMajor, ownMajor, ownMinor;
    const char* text;
    int requiredMajor, requiredMinor;
  } kCases[] = {
      {2, 1, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 2, -1},
      {1, 2, 0, "服务正在更新中，请稍候再试。", -1, -1},
      {1, 1, 5, "服务正在更新中，请稍候再试。", -1, -1},
  };
  for (const auto& k : kCases) {
    tableserver::TableServer server(Options(k.serverMajor));
    ASSERT_TRUE(server.Start());
    FakeHost host;
    host.major = k.ownMajor;
    host.minor = k.ownMinor;
    CGameConnection c(&host);
    c.InitCodec();
    ASSERT_TRUE(c.Connect("local", "127.0.0.1", server.Port(), nullptr));
    std::string text;
    int major = -1, minor = -1;
    EXPECT_FALSE(c.CheckVersion(&text, &major, &minor));
    EXPECT_EQ(text, k.text);
    EXPECT_EQ(major, k.requiredMajor);
    EXPECT_EQ(minor, k.requiredMinor);
  }
}

// The UI thread's hook runs while the connection is made and the version
// checked, so the wait dialog stays drawn: a server or proxy that never
// answers fails after the connect's ten seconds (on the tick count, which
// the hook moves a second a call) with today's proxy flag, and a hook that
// gives up ends the wait at once, which is no refusal of the proxy.
TEST(GameConnection, AWaitHookRunsWhileTheServerIsSlowAndCanGiveUp) {
  qmt_test::FullListener busy;
  ASSERT_TRUE(busy.ok());
  FakeHost host;
  {
    platform::ManualClock clock;
    platform::ScopedClock scoped(&clock);
    const struct {
      const char* what;
      bool viaProxy;
      int giveUpAt;  // the hook call that gives up, 0 for none
      bool proxyFailed;
    } cases[] = {
        {"server never answers", false, 0, false},
        {"given up while the server is awaited", false, 3, false},
        {"proxy never answers", true, 0, true},
        {"given up while the proxy is awaited", true, 3, false},
    };
    for (const auto& c : cases) {
      CGameConnection conn(&host);
      conn.InitCodec();
      if (c.viaProxy) conn.SetProxy(1, PROXY_SOCKS5, "127.0.0.1", busy.Port(), "", "");
      int calls = 0;
      conn.SetWaitHook([&] {
        clock.Advance(1000);
        return ++calls != c.giveUpAt;
      });
      bool proxyFailed = !c.proxyFailed;
      EXPECT_FALSE(conn.Connect("local", "127.0.0.1", c.viaProxy ? 1 : busy.Port(), &proxyFailed)) << c.what;
      EXPECT_EQ(proxyFailed, c.proxyFailed) << c.what;
      if (c.giveUpAt) {
        EXPECT_EQ(calls, c.giveUpAt) << c.what;
      } else {
        EXPECT_GE(calls, 10) << c.what;
        EXPECT_LE(calls, 12) << c.what;
      }
      EXPECT_FALSE(conn.IsConnected()) << c.what;
    }
  }
  // A server that answers: the hook also runs while the version is checked,
  // and giving up there closes the connection.
  tableserver::TableServer server(Options());
  ASSERT_TRUE(server.Start());
  CGameConnection conn(&host);
  conn.InitCodec();
  int calls = 0;
  bool keep = true;
  conn.SetWaitHook([&] {
    ++calls;
    return keep;
  });
  bool proxyFailed = true;
  ASSERT_TRUE(conn.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
  EXPECT_FALSE(proxyFailed);
  const int connecting = calls;
  std::string text;
  EXPECT_TRUE(conn.CheckVersion(&text, nullptr, nullptr)) << text;
  EXPECT_GT(calls, connecting);
  keep = false;
  EXPECT_FALSE(conn.CheckVersion(&text, nullptr, nullptr));
  EXPECT_EQ(text, "服务器繁忙，请稍候再试。");
  EXPECT_FALSE(conn.IsConnected());
  // Without the hook the waits are plain again.
  conn.SetWaitHook({});
  ASSERT_TRUE(conn.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
  const int before = calls;
  EXPECT_TRUE(conn.CheckVersion(&text, nullptr, nullptr)) << text;
  EXPECT_EQ(calls, before);
  conn.Disconnect();
}

// A game server that takes the connection and every request but answers
// only the enter (200110), and that only once the test lets it; it records
// the ids of the requests it read.
class SilentServer {
 public:
  SilentServer() : peer_(qmt_test::WireCodec{QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH}) {
    peer_.Serve([this](const qmt_test::PeerMessage& request, qmt_test::PlainMessage* reply) {
      {
        std::lock_guard<std::mutex> g(lock_);
        ids_.push_back(request.message.Id());
      }
      if (request.message.Id() != 200110) return false;
      for (int i = 0; i < 1000 && !answer_.load() && !stopping_.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!answer_.load() || stopping_.load()) return false;
      *reply = qmt_test::MakeMessage(210200, std::vector<uint8_t>(64, 3));
      return true;
    });
  }
  ~SilentServer() {
    stopping_ = true;
    peer_.Stop();
  }
  int Port() const { return peer_.Port(); }
  void Answer() { answer_ = true; }
  std::vector<int32_t> Ids() {
    std::lock_guard<std::mutex> g(lock_);
    return ids_;
  }

 private:
  std::mutex lock_;
  std::vector<int32_t> ids_;
  std::atomic<bool> answer_{false};
  std::atomic<bool> stopping_{false};
  qmt_test::LoopbackPeer peer_;  // last: its thread goes before what it uses
};

// A request that waits for its reply keeps the hook running, as the
// connect does: a server that never answers the enter holds it for the
// enter's thirty seconds (on the tick count, a second a hook call) with
// today's text; a hook that gives up (the program asked to end) or closes
// the connection ends it at once. From inside the hook a second request
// that wants a reply and a new connect are refused, a request that wants
// none goes out, and the waiting enter still gets its own reply.
TEST(GameConnection, ARequestToASilentServerKeepsTheHookRunning) {
  platform::ManualClock clock;
  clock.SetTicks(platform::TickCount());
  platform::ScopedClock scoped(&clock);
  enum Action { kNone, kGiveUp, kDisconnect, kNested };
  const struct {
    const char* what;
    Action action;
    int actAt;  // the hook call that acts
    bool entered;
    int minCalls, maxCalls;
    bool connectedAfter;
  } cases[] = {
      {"the enter is never answered", kNone, 0, false, 30, 31, true},
      {"the hook gives up", kGiveUp, 5, false, 5, 5, false},
      {"the hook disconnects", kDisconnect, 3, false, 3, 3, false},
      {"requests from inside the hook", kNested, 3, true, 3, 31, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SilentServer server;
    FakeHost host;
    CGameConnection conn(&host);
    conn.InitCodec();
    int calls = 0;
    bool counting = false;
    bool nestedAsk = true, nestedSend = false, nestedConnect = true;
    conn.SetWaitHook([&] {
      clock.Advance(1000);
      if (!counting) return true;
      ++calls;
      if (calls == c.actAt) {
        switch (c.action) {
          case kGiveUp:
            return false;
          case kDisconnect:
            conn.Disconnect();
            break;
          case kNested: {
            nestedAsk = conn.QueryGameRunning();
            nestedSend = conn.SendChat("hello");
            bool proxyFailed = true;
            nestedConnect = conn.Connect("local", "127.0.0.1", server.Port(), &proxyFailed);
            server.Answer();
            break;
          }
          case kNone:
            break;
        }
      }
      return true;
    });
    bool proxyFailed = true;
    ASSERT_TRUE(conn.Connect("local", "127.0.0.1", server.Port(), &proxyFailed));
    counting = true;
    std::string text;
    EXPECT_EQ(conn.EnterGame(&text), c.entered) << text;
    counting = false;
    EXPECT_GE(calls, c.minCalls);
    EXPECT_LE(calls, c.maxCalls);
    EXPECT_EQ(conn.IsConnected(), c.connectedAfter);
    if (!c.entered) {
      EXPECT_EQ(text, "服务器未回应登入请求!");
      EXPECT_EQ(host.enteredIdle, 0);
    } else {
      EXPECT_EQ(host.enteredIdle, 1);
    }
    if (c.action == kNested) {
      EXPECT_FALSE(nestedAsk) << "a second request that waits is refused";
      EXPECT_TRUE(nestedSend) << "a request that waits for nothing goes out";
      EXPECT_FALSE(nestedConnect) << "a new connection under the waiting request is refused";
      EXPECT_TRUE(WaitUntil([&] { return server.Ids().size() >= 2; }));
      EXPECT_EQ(server.Ids(), (std::vector<int32_t>{200110, 201211}));
      // Outside the wait the same request goes as ever.
      server.Answer();
      EXPECT_FALSE(conn.QueryGameRunning());  // not answered by this server, so no bout
      EXPECT_TRUE(WaitUntil([&] { return server.Ids().size() >= 3; }));
      EXPECT_EQ(server.Ids().back(), 201130);
    }
    conn.Disconnect();
  }
}

// A connection whose sends are scripted: each request is recorded and
// answered, times out or fails as the test says.
class ScriptedConnection : public CGameConnection {
 public:
  using CGameConnection::CGameConnection;
  enum class Mode { kAnswer, kTimeOut, kFail };
  Mode mode = Mode::kAnswer;
  bool connected = true;
  int32_t answerCode = 10;
  std::vector<uint8_t> answer;
  struct Sent {
    int32_t id;
    int replyWanted;
    std::vector<uint8_t> body;
  };
  std::vector<Sent> sent;
  bool IsConnected() const override { return connected; }
  int SendRequest(const QmtNetHeader& delivery, const QmtMessage& request, QmtMessage* reply, int* timedOut,
                  uint32_t timeoutMs, uint32_t, uint32_t, int, const char*, int) override {
    lastTimeoutMs = timeoutMs;
    *timedOut = 0;
    if (mode == Mode::kFail) return 0;
    if (mode == Mode::kTimeOut) {
      *timedOut = 1;
      return 0;
    }
    sent.push_back({request.header.Id(), delivery.replyWanted,
                    std::vector<uint8_t>(request.data, request.data + request.dataLength)});
    if (reply) {
      reply->header.SetId(answerCode);
      QmtSetMessageData(reply, answer.data(), static_cast<int32_t>(answer.size()));
    }
    return 1;
  }
  uint32_t lastTimeoutMs = 0;
};

TEST(GameConnection, ResultCodesAndTexts) {
  FakeHost host;
  ScriptedConnection c(&host);
  std::string text;
  int32_t code = 0, length = 0;
  std::vector<uint8_t> reply;

  c.connected = false;
  EXPECT_FALSE(c.Request(&text, 201140, &length, nullptr, &code, &reply, 1));
  EXPECT_EQ(code, 1031);
  EXPECT_EQ(text, "与服务器连接断开。");
  // A send-only request that never left says so.
  EXPECT_FALSE(c.SendStart(&text));

  c.connected = true;
  c.mode = ScriptedConnection::Mode::kTimeOut;
  EXPECT_FALSE(c.Request(&text, 201140, &length, nullptr, &code, &reply, 1));
  EXPECT_EQ(code, 1030);
  EXPECT_EQ(text, "请求处理超时。");

  // A failed send reports a definite failure, never the previous request's code.
  code = 10;
  c.mode = ScriptedConnection::Mode::kFail;
  EXPECT_FALSE(c.Request(&text, 201140, &length, nullptr, &code, &reply, 1));
  EXPECT_EQ(code, 1010);
  EXPECT_EQ(text, "请求发送失败。");
  EXPECT_FALSE(c.SendChat("hello"));

  c.mode = ScriptedConnection::Mode::kAnswer;
  c.answerCode = 210020;
  EXPECT_TRUE(c.Request(&text, 201140, &length, nullptr, &code, &reply, 1));
  EXPECT_EQ(text, "没有空余的旁观位置。");
  std::string platformText;
  c.GetPlatformResultText(&platformText, 60078);
  EXPECT_EQ(platformText, "房间未开放。");
  c.GetPlatformResultText(&platformText, 12345);
  EXPECT_EQ(platformText, "操作失败！");

  const struct {
    int32_t id;
    int seconds;
  } kTimeouts[] = {{200110, 30}, {201220, 30}, {201001, 15}, {201130, 5}, {222080, 5}, {229000, 5}, {201140, 10}, {200040, 10}};
  for (const auto& t : kTimeouts) {
    EXPECT_EQ(c.GetRequestTimeout(t.id), t.seconds) << t.id;
    c.Request(&text, t.id, &length, nullptr, &code, &reply, 1);
    EXPECT_EQ(c.lastTimeoutMs, static_cast<uint32_t>(t.seconds) * 1000u) << t.id;
  }
}

TEST(GameConnection, RequestBodies) {
  FakeHost host;
  ScriptedConnection c(&host);
  std::string text;
  // Without room bit 0x40 the LoginBlock alone; with it the PlayerBlock follows.
  c.answerCode = 210200;
  EXPECT_TRUE(c.EnterGame(&text));
  host.roomConfig = 0x40;
  EXPECT_TRUE(c.EnterGame(&text));
  ASSERT_EQ(c.sent.size(), 2u);
  EXPECT_EQ(c.sent[0].body.size(), 108u);
  EXPECT_EQ(c.sent[1].body.size(), 244u);
  const std::vector<uint8_t>& login = c.sent[0].body;
  EXPECT_EQ(W(login, 0), 501);
  EXPECT_EQ(W(login, 4), 0x44);
  EXPECT_EQ(W(login, 8), 77);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[24])), "MACHINE-0123456789");
  EXPECT_EQ(W(login, 88), 3040);
  EXPECT_EQ(c.sent[1].body[108], 0x5A);

  // A running bout in a hidden-table room: the player list first, the state
  // block after it; a list longer than the reply is refused whole.
  host.roomConfig = 0x8;
  c.answerCode = 210210;
  c.answer.assign(468 + 12, 0);
  platform::PutLeI32(&c.answer[8], 3);
  c.answer[468] = 0xAB;
  EXPECT_TRUE(c.EnterGame(&text));
  EXPECT_EQ(host.players, 1);
  ASSERT_EQ(host.gameState.size(), 12u);
  EXPECT_EQ(host.gameState[0], 0xAB);
  platform::PutLeI32(&c.answer[8], 9);
  host.gameState.clear();
  EXPECT_FALSE(c.EnterGame(&text));
  platform::PutLeI32(&c.answer[8], 4);
  EXPECT_FALSE(c.EnterGame(&text));
  EXPECT_TRUE(host.gameState.empty());
  EXPECT_EQ(host.players, 1);
  c.sent.resize(2);
  c.answer.clear();

  host.hasRecord = false;
  EXPECT_FALSE(c.EnterGame(&text));
  EXPECT_EQ(text, "对象不存在。");
  EXPECT_EQ(c.sent.size(), 2u);

  c.sent.clear();
  EXPECT_TRUE(c.RequestForceExit(std::string(80, 'r')));
  host.lastMessage = {211011, 0, 136, 99};
  c.ReportDispatchError(211030, nullptr, 33);
  EXPECT_TRUE(c.LastSendOk());
  ASSERT_EQ(c.sent.size(), 2u);
  EXPECT_EQ(c.sent[0].body.size(), 84u);
  EXPECT_EQ(c.sent[0].body[83], 'r');  // cut at the field's 64 bytes
  EXPECT_EQ(c.sent[0].replyWanted, 0);
  const std::vector<uint8_t>& error = c.sent[1].body;
  ASSERT_EQ(error.size(), 128u);
  EXPECT_EQ(W(error, 20), 211030);
  EXPECT_EQ(W(error, 28), 33);
  EXPECT_EQ(W(error, 36), 211011);
  EXPECT_EQ(W(error, 44), 136);
  EXPECT_EQ(W(error, 48), 99);
  for (size_t at = 52; at < 128; ++at) EXPECT_EQ(error[at], 0) << at;

  // A looker-on sends no ready request of the second kind.
  c.sent.clear();
  host.lookOn = true;
  host.roomConfig = 0x82;
  EXPECT_FALSE(c.RequestReadyEx(&text));
  EXPECT_TRUE(c.sent.empty());

  // The chat field holds 61 bytes: a two-byte character that would straddle
  // the end is left out whole, for both chat requests.
  c.sent.clear();
  host.lookOn = false;
  const std::string chat = std::string(60, 'a') + "中b";
  EXPECT_TRUE(c.SendChat(chat));
  EXPECT_TRUE(c.SendText201210(chat));
  ASSERT_EQ(c.sent.size(), 2u);
  for (const auto& sent : c.sent) {
    ASSERT_EQ(sent.body.size(), 128u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent.body[48])), std::string(60, 'a'));
  }

  // The forced-exit reason's 64 bytes end on a whole character as well: a
  // double-byte character on bytes 64 and 65 is left out, the rest zero.
  c.sent.clear();
  EXPECT_TRUE(c.RequestForceExit(std::string(63, 'r') + "走开"));
  ASSERT_EQ(c.sent.size(), 1u);
  ASSERT_EQ(c.sent[0].body.size(), 84u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.sent[0].body[20]), 64), std::string(63, 'r') + '\0');
  c.sent.clear();
  EXPECT_TRUE(c.RequestForceExit(std::string(62, 'r') + "走开"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.sent[0].body[20]), 64), std::string(62, 'r') + "走");

  // A leave whose reply never comes lets the caller go.
  c.mode = ScriptedConnection::Mode::kTimeOut;
  EXPECT_FALSE(c.RequestLeave(&text, 501, 0));
}

TEST(GameConnection, ResponseStatistics) {
  ResponseStats s;
  uint32_t average = 1, maximum = 1;
  s.Take(&average, &maximum);
  EXPECT_EQ(average, 0u);
  EXPECT_EQ(maximum, 0u);
  s.Add(70000);
  s.Add(10000);
  s.Take(&average, &maximum);
  EXPECT_EQ(average, 40000u);
  EXPECT_EQ(maximum, 60000u);
  s.Add(70000);
  s.Take(&average, &maximum);
  EXPECT_EQ(average, 60000u);

  FakeHost host;
  ScriptedConnection c(&host);
  EXPECT_FALSE(c.ReportNetStatsIfDue(1000));  // the first tick starts the period
  EXPECT_FALSE(c.ReportNetStatsIfDue(60999));
  EXPECT_TRUE(c.ReportNetStatsIfDue(61000));
  ASSERT_EQ(c.sent.size(), 1u);
  EXPECT_EQ(c.sent[0].id, 201020);
  EXPECT_EQ(c.sent[0].body.size(), 16u);
}

}  // namespace
