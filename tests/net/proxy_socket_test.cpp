// The proxy handshakes byte for byte against a scripted proxy on loopback.
#include "net/proxy_socket.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "net/support/proxy_fake.h"

namespace {

using proxytest::FakeProxy;
using proxytest::FakeProxyStep;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

using TestConnectSocket = proxytest::NameSocket;

constexpr uint16_t kTargetPort = 0x1234;  // 4660
const std::string kName = "game.zorp.test";
const std::string kPort = B({0x12, 0x34});
const std::string kLoopback = B({0x7F, 0, 0, 1});
const std::string kEarly = "EARLY";  // tunnel bytes that arrive with the last reply

struct Exchange {
  std::string expect;  // what the client must send; a header block is read to its empty line
  std::string reply;
  bool header = false;
};

struct HandshakeCase {
  const char* name;
  int type;
  std::string host;
  std::string user, password;
  std::vector<Exchange> script;
  int result;
  int error;
};

const std::string kSocks5ReplyV4 = B({5, 0, 0, 1, 0x7F, 0, 0, 1, 0x12, 0x34});
const std::string kSocks5Request = B({5, 1, 0, 1}) + kLoopback + kPort;
const std::string kSocks5NameRequest = B({5, 1, 0, 3, 14}) + kName + kPort;
const std::string kHttpNoLogin =
    "CONNECT game.zorp.test:4660 HTTP/1.1\r\nHost: game.zorp.test:4660\r\n\r\n";
const std::string kHttpLogin =
    "CONNECT 127.0.0.1:4660 HTTP/1.1\r\nHost: 127.0.0.1:4660\r\n"
    "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
    "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n";
const std::string kLongCredentials =
    "cGxheWVyOnBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcA==";
const std::string kHttpLongLogin = "CONNECT 127.0.0.1:4660 HTTP/1.1\r\nHost: 127.0.0.1:4660\r\n"
                                   "Authorization: Basic " + kLongCredentials + "\r\n"
                                   "Proxy-Authorization: Basic " + kLongCredentials + "\r\n\r\n";

std::vector<HandshakeCase> Cases() {
  const std::string s4granted = B({0, 90, 0, 0, 0, 0, 0, 0});
  return {
      // Tunnels that come up.
      {"socks4", PROXY_SOCKS4, "127.0.0.1", "", "",
       {{B({4, 1, 0x12, 0x34}) + kLoopback + B({0}), s4granted + kEarly}}, 1, PROXY_OK},
      {"socks4a_name", PROXY_SOCKS4A, kName, "", "",
       {{B({4, 1, 0x12, 0x34, 0, 0, 0, 1, 0}) + kName + B({0}), s4granted + kEarly}}, 1, PROXY_OK},
      {"socks4a_address", PROXY_SOCKS4A, "127.0.0.1", "", "",
       {{B({4, 1, 0x12, 0x34}) + kLoopback + B({0}), s4granted + kEarly}}, 1, PROXY_OK},
      {"socks5_no_login", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 0})}, {kSocks5Request, kSocks5ReplyV4 + kEarly}}, 1, PROXY_OK},
      {"socks5_login_name", PROXY_SOCKS5, kName, "u", "p",
       {{B({5, 2, 2, 0}), B({5, 2})},
        {B({1, 1, 'u', 1, 'p'}), B({1, 0})},
        {kSocks5NameRequest, B({5, 0, 0, 3, 9}) + "bound.nam" + kPort + kEarly}},  // 16-byte reply
       1, PROXY_OK},
      {"socks5_login_not_needed", PROXY_SOCKS5, "127.0.0.1", "u", "p",
       {{B({5, 2, 2, 0}), B({5, 0})}, {kSocks5Request, kSocks5ReplyV4 + kEarly}}, 1, PROXY_OK},
      {"socks5_ipv6_reply", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 0})},
        {kSocks5Request, B({5, 0, 0, 4}) + std::string(16, '\x01') + kPort + kEarly}}, 1, PROXY_OK},
      {"http_no_login", PROXY_HTTP, kName, "", "",
       {{kHttpNoLogin, "HTTP/1.1 200 Connection established\r\nProxy-Agent: fake\r\n\r\n" + kEarly, true}},
       1, PROXY_OK},
      {"http_login", PROXY_HTTP, "127.0.0.1", "Aladdin", "open sesame",
       {{kHttpLogin, "HTTP/1.0 200 OK\r\n\r\n" + kEarly, true}}, 1, PROXY_OK},
      {"http_long_login", PROXY_HTTP, "127.0.0.1", "player", std::string(60, 'p'),
       {{kHttpLongLogin, "HTTP/1.1 200 OK\r\n\r\n" + kEarly, true}}, 1, PROXY_OK},
      // Refusals.
      {"socks4_rejected", PROXY_SOCKS4, "127.0.0.1", "", "",
       {{B({4, 1, 0x12, 0x34}) + kLoopback + B({0}), B({0, 91, 0, 0, 0, 0, 0, 0})}}, 0, PROXY_ERROR_HANDSHAKE},
      {"socks4_bad_version", PROXY_SOCKS4, "127.0.0.1", "", "",
       {{B({4, 1, 0x12, 0x34}) + kLoopback + B({0}), B({4, 90, 0, 0, 0, 0, 0, 0})}}, 0, PROXY_ERROR_HANDSHAKE},
      {"socks5_wants_login_none_set", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 2})}}, 0, PROXY_ERROR_SOCKS5_NO_LOGIN},
      {"socks5_no_acceptable_method", PROXY_SOCKS5, "127.0.0.1", "u", "p",
       {{B({5, 2, 2, 0}), B({5, 0xFF})}}, 0, PROXY_ERROR_SOCKS5_METHODS},
      {"socks5_wrong_version", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({4, 0})}}, 0, PROXY_ERROR_SOCKS5_METHODS},
      {"socks5_other_method", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 1})}}, 0, PROXY_ERROR_SOCKS5_METHOD},
      {"socks5_login_refused", PROXY_SOCKS5, "127.0.0.1", "u", "bad",
       {{B({5, 2, 2, 0}), B({5, 2})}, {B({1, 1, 'u', 3, 'b', 'a', 'd'}), B({1, 1})}}, 0,
       PROXY_ERROR_SOCKS5_LOGIN},
      {"socks5_target_refused", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 0})}, {kSocks5Request, B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}, 0,
       PROXY_ERROR_HANDSHAKE},
      {"socks5_unknown_address_type", PROXY_SOCKS5, "127.0.0.1", "", "",
       {{B({5, 1, 0}), B({5, 0})}, {kSocks5Request, B({5, 0, 0, 7, 0, 0, 0, 0, 0, 0}) + kEarly}}, 0,
       PROXY_ERROR_HANDSHAKE},
      {"http_407_on_status_line", PROXY_HTTP, kName, "", "",
       {{kHttpNoLogin, "HTTP/1.1 407 Proxy Authentication Required\r\n", true}}, 0, PROXY_ERROR_HANDSHAKE},
      {"http_not_http", PROXY_HTTP, kName, "", "", {{kHttpNoLogin, "SSH-2.0-x\r\n", true}}, 0,
       PROXY_ERROR_HANDSHAKE},
      {"http_status_without_blank", PROXY_HTTP, kName, "", "", {{kHttpNoLogin, "HTTP/1.1\r\n2 \r\n\r\n", true}},
       0, PROXY_ERROR_HANDSHAKE},
      {"http_endless_header", PROXY_HTTP, kName, "", "",
       {{kHttpNoLogin, "HTTP/1.1 200 OK\r\nX-Fill: " + std::string(9000, 'a'), true}}, 0, PROXY_ERROR_HANDSHAKE},
  };
}

TEST(ProxyHandshakeTest, SendsExactBytesAndTunnelsOrRefuses) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<FakeProxyStep> steps;
    std::string expected;
    for (const auto& e : c.script) {
      steps.push_back({e.header ? 0 : e.expect.size(), e.reply});
      expected += e.expect;
    }
    FakeProxy proxy(steps, c.result == 1);
    TestConnectSocket s;
    s.unresolvable.insert(kName);
    const int r = s.ConnectWithTimeout(c.host, kTargetPort, c.type, "127.0.0.1", proxy.Port(), c.user,
                                       c.password, 30);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(s.GetProxyError(), c.error);
    proxy.WaitScript();
    EXPECT_EQ(proxy.Received(), expected);
    if (r != 1) {
      EXPECT_FALSE(s.IsOpen());
      continue;
    }
    // The tunnel takes over: nothing behind the proxy's reply was eaten.
    int fd = s.Detach();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(proxytest::ReadExactly(fd, kEarly.size()), kEarly);
    ASSERT_TRUE(proxytest::WriteAll(fd, "ping"));
    EXPECT_EQ(proxytest::ReadExactly(fd, 4), "ping");
    close(fd);
  }
}

TEST(ProxyHandshakeTest, FailsBeforeConnectingWhenNoTunnelCanStart) {
  proxytest::EchoTarget notAProxy;
  struct Case {
    const char* name;
    int type;
    std::string host;
    uint16_t proxyPort;
    int error;
  } cases[] = {
      {"socks4_name_unresolved", PROXY_SOCKS4, kName, notAProxy.Port(), PROXY_ERROR_SOCKS4_NAME},
      {"proxy_port_closed", PROXY_SOCKS5, "127.0.0.1", proxytest::UnusedPort(), PROXY_ERROR_CONNECT},
      {"unknown_type", 9, "127.0.0.1", notAProxy.Port(), PROXY_OK},
      // A SOCKS5 name has a one-byte length.
      {"socks5_name_too_long", PROXY_SOCKS5, std::string(300, 'n') + ".test", notAProxy.Port(),
       PROXY_ERROR_HANDSHAKE},
      // A line break in the name would add header lines to the request.
      {"http_name_with_line_break", PROXY_HTTP, "evil\r\nX-Injected: 1", notAProxy.Port(), PROXY_ERROR_HANDSHAKE},
      {"socks4a_name_with_zero", PROXY_SOCKS4A, std::string("evil\0name", 9), notAProxy.Port(),
       PROXY_ERROR_HANDSHAKE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestConnectSocket s;
    s.unresolvable.insert(kName);
    EXPECT_EQ(s.ConnectWithTimeout(c.host, kTargetPort, c.type, "127.0.0.1", c.proxyPort, "", "", 30), 0);
    EXPECT_EQ(s.GetProxyError(), c.error);
    EXPECT_FALSE(s.IsOpen());
  }
  EXPECT_EQ(notAProxy.Connections(), 0);

  CProxySocket s4;
  s4.SetProxy(PROXY_SOCKS4, "127.0.0.1", notAProxy.Port());
  ASSERT_TRUE(s4.Create());
  EXPECT_EQ(s4.ConnectHost("no-such-host.invalid", kTargetPort), 0);
  EXPECT_EQ(s4.GetProxyError(), PROXY_ERROR_SOCKS4_NAME);
  EXPECT_EQ(s4.GetSocketError(), EINVAL);
}

TEST(ProxyHandshakeTest, ProxyHangingUpFailsTheHandshake) {
  FakeProxy proxy({{3, ""}}, false);
  proxy.HangUpAfterScript();
  CProxyConnectSocket s;
  EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, PROXY_SOCKS5, "127.0.0.1", proxy.Port(), "", "", 30), 0);
  EXPECT_EQ(s.GetProxyError(), PROXY_ERROR_HANDSHAKE);
}

// Each way a proxy can turn the tunnel down is told apart, with the HTTP status.
TEST(ProxyHandshakeTest, RefusalsSayWhichOneItWas) {
  struct Case {
    const char* name;
    int type;
    std::string user;
    std::vector<FakeProxyStep> script;
    bool hangUp;
    int status;
    std::string says;
  } cases[] = {
      {"http_401", PROXY_HTTP, "u", {{0, "HTTP/1.1 401 Unauthorized\r\n"}}, false, 401,
       "the HTTP proxy refused the user and password (HTTP 401 Unauthorized)"},
      {"http_403", PROXY_HTTP, "", {{0, "HTTP/1.0 403 Forbidden\r\n\r\n"}}, false, 403,
       "the HTTP proxy forbids a tunnel to this server (HTTP 403 Forbidden)"},
      {"http_407_login", PROXY_HTTP, "u", {{0, "HTTP/1.1 407 Proxy Authentication Required\r\n"}}, false,
       407, "the HTTP proxy refused the user and password (HTTP 407 Proxy Authentication Required)"},
      {"http_407_none", PROXY_HTTP, "", {{0, "HTTP/1.1 407 Proxy Authentication Required\r\n"}}, false,
       407, "the HTTP proxy wants a user and password (HTTP 407 Proxy Authentication Required)"},
      {"http_500", PROXY_HTTP, "", {{0, "HTTP/1.1 500 Internal \x01" "Error\r\n"}}, false, 500,
       "the HTTP proxy failed on its side (HTTP 500 Internal Error)"},
      {"http_302", PROXY_HTTP, "", {{0, "HTTP/1.1 302 Found\r\n"}}, false, 302,
       "the HTTP proxy refused the tunnel (HTTP 302 Found)"},
      {"http_hangs_up_in_status_line", PROXY_HTTP, "", {{0, "HTTP/1.1 2"}}, true, 0,
       "the proxy hung up in the middle of the handshake"},
      {"socks5_hangs_up_after_greeting", PROXY_SOCKS5, "", {{3, ""}}, true, 0,
       "the proxy hung up in the middle of the handshake"},
      {"http_not_http", PROXY_HTTP, "", {{0, "SSH-2.0-x\r\n"}}, false, 0,
       "the proxy refused the request or answered wrongly"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProxy proxy(c.script, false);
    if (c.hangUp) proxy.HangUpAfterScript();
    CProxyConnectSocket s;
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, c.type, "127.0.0.1", proxy.Port(), c.user,
                                   c.user.empty() ? "" : "pw", 30),
              0);
    EXPECT_EQ(s.GetProxyError(), PROXY_ERROR_HANDSHAKE);
    EXPECT_EQ(s.GetHttpStatus(), c.status);
    EXPECT_EQ(s.ProxyHungUp(), c.hangUp);
    EXPECT_EQ(s.DescribeProxyError(), c.says);
  }
}

// A clock only the test moves, readable from the proxy's thread.
class SteppedClock : public platform::ClockSource {
 public:
  uint32_t Ticks() override { return ticks.load(); }
  platform::LocalTime Now() override { return {}; }
  std::atomic<uint32_t> ticks{0};
};

TEST(ProxyConnectWaitTest, OneDeadlineForTheWholeHandshake) {
  SteppedClock clock;
  platform::ScopedClock use(&clock);
  platform::Event consumed(false, false);
  std::atomic<bool> over{false};
  // Each byte of the final reply comes 600 ms after the one before; a
  // deadline restarted by every byte would let the 10 bytes through.
  FakeProxyStep last{kSocks5Request.size(), kSocks5ReplyV4, [&] {
                       if (!over) consumed.Wait(10000);
                       clock.ticks += 600;
                     }};
  FakeProxy proxy({{3, B({5, 0})}, last}, false);
  CProxyConnectSocket s;
  s.SetMessagePump(-1, [&] {
    consumed.Set();
    return true;
  });
  const int r = s.ConnectWithTimeout("127.0.0.1", kTargetPort, PROXY_SOCKS5, "127.0.0.1", proxy.Port(), "", "", 2);
  over = true;
  consumed.Set();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(s.GetProxyError(), PROXY_OK);  // a time-out, not a refusal
  EXPECT_FALSE(s.IsOpen());
  EXPECT_GE(clock.ticks.load(), 2000u);
  EXPECT_LT(clock.ticks.load(), 6000u);
}

TEST(ProxyConnectWaitTest, CancelAndQuitEndTheWait) {
  {
    FakeProxy proxy({{3, ""}}, false);  // takes the greeting, never answers
    CProxyConnectSocket s;
    std::thread canceller([&] {
      proxy.WaitScript();
      s.Cancel();
    });
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, PROXY_SOCKS5, "127.0.0.1", proxy.Port(), "", "", 300),
              0);
    canceller.join();
    EXPECT_FALSE(s.IsOpen());
  }
  {
    FakeProxy proxy({{3, ""}}, false);
    CProxyConnectSocket s;
    int pumps = 0;
    s.SetMessagePump(-1, [&] { return ++pumps < 3; });
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, PROXY_SOCKS5, "127.0.0.1", proxy.Port(), "", "", 300),
              0);
    EXPECT_EQ(pumps, 3);
  }
}

// The proxy named by its host name: the lookup runs with the message pump
// going (a pump that keeps going gets the tunnel as with the dotted
// address; one that says quit during the lookup ends it there, before the
// proxy is ever reached, as a name that did not resolve).
TEST(ProxyConnectWaitTest, TheProxysNameIsLookedUpWithThePumpGoing) {
  const struct {
    const char* what;
    int quitAt;  // the pump call that says quit; 0 for none
    int result;
    int error;
  } cases[] = {
      {"the pump keeps going", 0, 1, PROXY_OK},
      {"the pump says quit during the lookup", 1, 0, PROXY_ERROR_CONNECT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProxy proxy({{3, B({5, 0})}, {kSocks5Request.size(), kSocks5ReplyV4}}, false);
    CProxyConnectSocket s;
    int pumps = 0;
    s.SetMessagePump(-1, [&] { return ++pumps != c.quitAt; });
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, PROXY_SOCKS5, "localhost", proxy.Port(), "", "", 30),
              c.result);
    EXPECT_EQ(s.GetProxyError(), c.error);
    EXPECT_GE(pumps, 1);
    if (c.result) {
      EXPECT_EQ(proxy.Received(), B({5, 1, 0}) + kSocks5Request);
      ::close(s.Detach());
    } else {
      EXPECT_EQ(proxy.Received(), "") << "the proxy was reached";
      EXPECT_FALSE(s.IsOpen());
    }
  }
}

TEST(ProxyConnectWaitTest, DirectConnectionNeedsNoHandshake) {
  proxytest::EchoTarget target("hi");
  CProxyConnectSocket s;
  ASSERT_EQ(s.ConnectWithTimeout("127.0.0.1", target.Port(), PROXY_NONE, "", 0, "", "", 30), 1);
  int fd = s.Detach();
  EXPECT_EQ(proxytest::ReadExactly(fd, 2), "hi");
  close(fd);
}

// Drives the notices by hand and records what the handshake tells its user.
class RecordingSocket : public CProxySocket {
 public:
  int sends = 0, accepts = 0, errors = 0;
  uint32_t boundAddress = 0;
  uint16_t boundPort = 0;
  void OnProxyError(int) override { ++errors; }
  void OnProxyBound(uint32_t address, uint16_t port) override {
    boundAddress = address;
    boundPort = port;
  }
  // Pumps until done() or the socket is gone; false when it never got there.
  template <typename Done>
  bool PumpUntil(Done done) {
    for (int i = 0; i < 200 && !done() && IsOpen(); ++i) Pump(5000);
    return done();
  }

 protected:
  void OnSend(int) override { ++sends; }
  void OnAccept(int) override { ++accepts; }
};

TEST(ProxySocketTest, UserDataWaitsForTheHandshake) {
  FakeProxy proxy({{3, B({5, 0})}, {kSocks5Request.size(), kSocks5ReplyV4}});
  RecordingSocket s;
  s.SetProxy(PROXY_SOCKS5, "127.0.0.1", proxy.Port());
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.ConnectHost("127.0.0.1", kTargetPort), 0);
  EXPECT_EQ(s.GetSocketError(), PROXY_SOCKET_WOULDBLOCK);
  EXPECT_EQ(s.GetMode(), PROXY_MODE_CONNECT);
  char buf[8];
  EXPECT_EQ(s.Send("ping", 4), -1);
  EXPECT_EQ(s.GetSocketError(), PROXY_SOCKET_WOULDBLOCK);
  EXPECT_EQ(s.Receive(buf, sizeof buf), -1);
  EXPECT_EQ(s.GetSocketError(), PROXY_SOCKET_WOULDBLOCK);
  // Connection up, then the handshake's end: two send notices.
  ASSERT_TRUE(s.PumpUntil([&] { return s.sends == 2; }));
  EXPECT_EQ(s.GetMode(), PROXY_MODE_NONE);
  EXPECT_EQ(s.Send("ping", 4), 4);
  std::string echoed = proxytest::ReadExactly(s.GetHandle(), 4);
  EXPECT_EQ(echoed, "ping");
  EXPECT_EQ(s.errors, 0);
}

TEST(ProxySocketTest, HttpTargetGivenByAddressIsNamedByItsDottedForm) {
  FakeProxy proxy({{0, "HTTP/1.1 200 OK\r\n\r\n"}});
  RecordingSocket s;
  s.SetProxy(PROXY_HTTP, "127.0.0.1", proxy.Port());
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.ConnectAddress(ProxyAddress{0x0A010203, kTargetPort}), 0);
  ASSERT_TRUE(s.PumpUntil([&] { return s.sends == 2; }));
  proxy.WaitScript();
  EXPECT_EQ(proxy.Received(), "CONNECT 10.1.2.3:4660 HTTP/1.1\r\nHost: 10.1.2.3:4660\r\n\r\n");
}

TEST(ProxySpecTest, ParsesSchemeLoginHostAndPort) {
  struct Case {
    std::string text;
    bool ok;
    int type;
    std::string host;
    uint16_t port;
    std::string user, password;
  } cases[] = {
      {"socks4://10.0.0.1:1080", true, PROXY_SOCKS4, "10.0.0.1", 1080, "", ""},
      {"SOCKS4A://proxy.example:1080", true, PROXY_SOCKS4A, "proxy.example", 1080, "", ""},
      {"socks5://u:p@127.0.0.1:9050", true, PROXY_SOCKS5, "127.0.0.1", 9050, "u", "p"},
      {"http://zorp:pa@ss:w@proxy:3128/", true, PROXY_HTTP, "proxy", 3128, "zorp", "pa@ss:w"},
      {"http://user@proxy:8080", true, PROXY_HTTP, "proxy", 8080, "user", ""},
      {"ftp://proxy:21", false, 0, "", 0, "", ""},
      {"socks5://proxy", false, 0, "", 0, "", ""},
      {"socks5://proxy:0", false, 0, "", 0, "", ""},
      {"socks5://proxy:65536", false, 0, "", 0, "", ""},
      {"socks5://proxy:12x", false, 0, "", 0, "", ""},
      {"socks5://:1080", false, 0, "", 0, "", ""},
      {"socks5://:pw@proxy:1080", false, 0, "", 0, "", ""},
      {"socks5:proxy:1080", false, 0, "", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProxySpec spec;
    ASSERT_EQ(ProxyParseSpec(c.text, spec), c.ok);
    if (!c.ok) {
      EXPECT_EQ(spec.type, PROXY_NONE);
      continue;
    }
    EXPECT_EQ(spec.type, c.type);
    EXPECT_EQ(spec.host, c.host);
    EXPECT_EQ(spec.port, c.port);
    EXPECT_EQ(spec.user, c.user);
    EXPECT_EQ(spec.password, c.password);
  }
}

TEST(ProxySocketTest, BindReportsTheBoundPortThenTheConnection) {
  struct Case {
    const char* name;
    int type;
    std::vector<FakeProxyStep> script;
    uint32_t address;
    uint16_t port;
  } cases[] = {
      // An address of 0 stands for the proxy's own.
      {"socks4",
       PROXY_SOCKS4,
       {{9, B({0, 90, 0x1F, 0x90, 0, 0, 0, 0}) + B({0, 90, 0, 0, 0, 0, 0, 0})}},
       0x7F000001,
       8080},
      {"socks5",
       PROXY_SOCKS5,
       {{3, B({5, 0})},
        {10, B({5, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90}) + B({5, 0, 0, 1, 0x7F, 0, 0, 1, 0xD4, 0x31})}},
       0x0A000001,
       8080},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProxy proxy(c.script);
    RecordingSocket s;
    s.SetProxy(c.type, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.ListenViaProxy(ProxyAddress{0x7F000001, 0}), 1);
    ASSERT_TRUE(s.PumpUntil([&] { return s.accepts == 1; }));
    EXPECT_EQ(s.boundAddress, c.address);
    EXPECT_EQ(s.boundPort, c.port);
    proxy.WaitScript();
    const std::string request = c.type == PROXY_SOCKS4 ? B({4, 2, 0, 0}) + kLoopback + B({0})
                                                       : B({5, 1, 0}) + B({5, 2, 0, 1}) + kLoopback + B({0, 0});
    EXPECT_EQ(proxy.Received(), request);
    CProxySocketBase tunnel;
    EXPECT_EQ(s.AcceptTunnel(tunnel), 1);
    EXPECT_FALSE(s.IsOpen());
    ASSERT_TRUE(tunnel.IsOpen());
    EXPECT_EQ(tunnel.Send("ping", 4), 4);
    EXPECT_EQ(proxytest::ReadExactly(tunnel.GetHandle(), 4), "ping");
  }
}

}  // namespace
