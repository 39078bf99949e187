// netprobe through real proxies: --proxy carries the greeting and a request
// to the loopback game-server peer.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "net/qmt_key.h"
#include "net/support/loopback_peer.h"
#include "net/support/netprobe_run.h"
#include "net/support/proxy_daemons.h"

namespace {

const std::string kNetprobe = NETPROBE_PATH;

qmt_test::ProbeRun Probe(const std::string& args) { return qmt_test::RunNetprobe(kNetprobe, args); }

TEST(ProxyNetprobeTest, TalksToTheServerThroughEachProxyKind) {
  ASSERT_EQ(access(kNetprobe.c_str(), X_OK), 0) << kNetprobe << " is not built";
  struct Case {
    const char* name;
    proxytest::RunningProxy proxy;
    std::string spec;  // "%p" stands for the proxy's port
    int status;
    std::string expect;
  } cases[] = {
      {"socks4_danted", proxytest::StartDanted(), "socks4://127.0.0.1:%p", 0, "reply: result 10, 2 bytes: 0a0b"},
      {"socks4a_ssh", proxytest::StartSshSocks(), "socks4a://127.0.0.1:%p", 0, "reply: result 10, 2 bytes: 0a0b"},
      {"socks5_microsocks", proxytest::StartMicrosocks("zorp", "mj-pass"), "socks5://zorp:mj-pass@127.0.0.1:%p", 0,
       "reply: result 10, 2 bytes: 0a0b"},
      {"http_tinyproxy", proxytest::StartTinyproxy("zorp", "http-pass"), "http://zorp:http-pass@127.0.0.1:%p", 0,
       "reply: result 10, 2 bytes: 0a0b"},
      {"socks5_wrong_password", proxytest::StartMicrosocks("zorp", "mj-pass"), "socks5://zorp:Wr0ngPw@127.0.0.1:%p",
       2, "refused the user and password"},
      {"bad_spec", proxytest::RunningProxy{}, "gopher://127.0.0.1:%p", 64, "--proxy"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.proxy.ok()) << c.proxy.error;
    qmt_test::LoopbackPeer peer(qmt_test::WireCodec{QmtDefaultPacketKey().data(), 128, 0x100, 0, 4000});
    peer.Serve([](const qmt_test::PeerMessage& request, qmt_test::PlainMessage* reply) {
      *reply = qmt_test::MakeMessage(10, request.message.data);
      return true;
    });
    std::string spec = c.spec;
    spec.replace(spec.find("%p"), 2, std::to_string(c.proxy.port));
    const qmt_test::ProbeRun r = Probe("--port " + std::to_string(peer.Port()) + " --proxy " + spec +
                             " --request 1234 --body 0a0b --timeout 5000 --connect-timeout 10");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Wr0ngPw"), std::string::npos) << r.out;  // credentials are never printed
    peer.Stop();
  }
}

}  // namespace
