// Tunnels through real proxy servers, each started by the test on loopback,
// to an echo target of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/proxy_socket.h"
#include "net/support/proxy_daemons.h"
#include "net/support/proxy_fake.h"

namespace {

using proxytest::RunningProxy;

const std::string kGreeting = "ZORP echo\n";

using proxytest::NameSocket;

struct Route {
  const char* name;
  int type;
  std::string host;  // "" for 127.0.0.1; a name here is left to the proxy
  std::string user, password;
  bool closedTarget;  // aim at a port where nothing listens
  int result;
  int error;
};

// Runs every route through the proxy; a tunnel must carry the target's
// greeting and an echo both ways.
void RunRoutes(const RunningProxy& proxy, const std::vector<Route>& routes) {
  ASSERT_TRUE(proxy.ok()) << proxy.error;
  proxytest::EchoTarget target(kGreeting);
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    NameSocket s;
    std::string host = r.host.empty() ? "127.0.0.1" : r.host;
    if (!r.host.empty()) s.unresolvable.insert(r.host);
    const uint16_t port = r.closedTarget ? proxytest::UnusedPort() : target.Port();
    const int got = s.ConnectWithTimeout(host, port, r.type, "127.0.0.1", proxy.port, r.user, r.password, 20);
    EXPECT_EQ(got, r.result);
    EXPECT_EQ(s.GetProxyError(), r.error);
    if (got != 1) continue;
    int fd = s.Detach();
    EXPECT_EQ(proxytest::ReadExactly(fd, kGreeting.size()), kGreeting);
    const std::string request(3000, 'q');
    ASSERT_TRUE(proxytest::WriteAll(fd, request));
    EXPECT_EQ(proxytest::ReadExactly(fd, request.size()), request);
    close(fd);
  }
}

TEST(ProxyRealTest, DantedSocks4AndSocks5) {
  RunRoutes(proxytest::StartDanted(),
            {
                {"socks4", PROXY_SOCKS4, "", "", "", false, 1, PROXY_OK},
                {"socks5", PROXY_SOCKS5, "", "", "", false, 1, PROXY_OK},
                {"socks4_target_refused", PROXY_SOCKS4, "", "", "", true, 0, PROXY_ERROR_HANDSHAKE},
                {"socks5_target_refused", PROXY_SOCKS5, "", "", "", true, 0, PROXY_ERROR_HANDSHAKE},
            });
}

TEST(ProxyRealTest, DantedSocks5WithLogin) {
  RunRoutes(proxytest::StartDanted("zorpproxy", "s3cret-pw"),
            {
                {"login", PROXY_SOCKS5, "", "zorpproxy", "s3cret-pw", false, 1, PROXY_OK},
                {"wrong_password", PROXY_SOCKS5, "", "zorpproxy", "wrong", false, 0, PROXY_ERROR_SOCKS5_LOGIN},
                // Offered only "no login", the proxy accepts no method.
                {"no_login", PROXY_SOCKS5, "", "", "", false, 0, PROXY_ERROR_SOCKS5_METHODS},
            });
}

TEST(ProxyRealTest, MicrosocksSocks5WithLogin) {
  RunRoutes(proxytest::StartMicrosocks("zorp", "mj-pass"),
            {
                {"login", PROXY_SOCKS5, "", "zorp", "mj-pass", false, 1, PROXY_OK},
                {"login_name_target", PROXY_SOCKS5, "localhost", "zorp", "mj-pass", false, 1, PROXY_OK},
                {"wrong_password", PROXY_SOCKS5, "", "zorp", "nope", false, 0, PROXY_ERROR_SOCKS5_LOGIN},
            });
}

TEST(ProxyRealTest, TinyproxyHttpConnectWithBasicAuth) {
  RunRoutes(proxytest::StartTinyproxy("zorp", "http-pass"),
            {
                {"login", PROXY_HTTP, "", "zorp", "http-pass", false, 1, PROXY_OK},
                {"login_name_target", PROXY_HTTP, "localhost", "zorp", "http-pass", false, 1, PROXY_OK},
                {"wrong_password_407", PROXY_HTTP, "", "zorp", "nope", false, 0, PROXY_ERROR_HANDSHAKE},
                {"no_login_407", PROXY_HTTP, "", "", "", false, 0, PROXY_ERROR_HANDSHAKE},
                {"target_refused", PROXY_HTTP, "", "zorp", "http-pass", true, 0, PROXY_ERROR_HANDSHAKE},
            });
}

TEST(ProxyRealTest, SshDynamicForwardSocks4aResolvesNames) {
  RunRoutes(proxytest::StartSshSocks(),
            {
                {"socks4a_name", PROXY_SOCKS4A, "localhost", "", "", false, 1, PROXY_OK},
                {"socks4a_address", PROXY_SOCKS4A, "", "", "", false, 1, PROXY_OK},
                {"socks5_name", PROXY_SOCKS5, "localhost", "", "", false, 1, PROXY_OK},
            });
}

}  // namespace
