#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "net/qmt_key.h"
#include "net/qmt_packet.h"
#include "net/support/loopback_peer.h"
#include "net/support/netprobe_run.h"
#include "net/support/proxy_daemons.h"
#include "net/support/proxy_fake.h"

namespace {

using qmt_test::LoopbackPeer;
using qmt_test::MakeMessage;
using qmt_test::PeerMessage;
using qmt_test::PlainMessage;
using qmt_test::WireCodec;

using qmt_test::ProbeRun;

ProbeRun Probe(const std::string& args) { return qmt_test::RunNetprobe(NETPROBE_PATH, args); }

WireCodec Codec() { return {QmtDefaultPacketKey().data(), 128, 0x100, 0, 4000}; }

TEST(NetprobeTest, PrintsTheReplyAndTheNotices) {
  LoopbackPeer peer(Codec());
  peer.Serve([&peer](const PeerMessage& request, PlainMessage* reply) {
    if (request.message.Id() != 1234) return false;
    peer.SendNotice(MakeMessage(5000, {0xCA, 0xFE}));
    *reply = MakeMessage(10, request.message.data);
    return true;
  });
  const ProbeRun r = Probe("--port " + std::to_string(peer.Port()) +
                      " --request 1234 --body 0102ff --timeout 5000 --listen 300");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("reply: result 10, 3 bytes: 0102ff"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("notice: id 5000, sequence 1, 2 bytes: cafe"), std::string::npos) << r.out;
}

TEST(NetprobeTest, ReportsTimeOutsWrongKeysAndRefusals) {
  LoopbackPeer peer(Codec());
  peer.Serve([](const PeerMessage&, PlainMessage*) { return false; });
  ProbeRun r = Probe("--port " + std::to_string(peer.Port()) + " --request 1 --timeout 200");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("no reply to request 1 within 200 ms"), std::string::npos) << r.out;

  // A client with another key: the peer cannot read it and does not answer.
  r = Probe("--port " + std::to_string(peer.Port()) +
            " --request 1 --timeout 200 --key 00112233445566778899aabbccddeeff");
  EXPECT_EQ(r.status, 3) << r.out;
  peer.Stop();

  const uint16_t port = qmt_test::UnusedPort();
  r = Probe("--port " + std::to_string(port) + " --request 1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("cannot connect to 127.0.0.1:" + std::to_string(port) + " (refused or unreachable)"),
            std::string::npos)
      << r.out;

  EXPECT_EQ(Probe("--port 0").status, 64);
  EXPECT_EQ(Probe("--port 1 --key xyz").status, 64);
}

TEST(NetprobeTest, HelpAndArgumentErrorsSayWhatIsWrong) {
  const ProbeRun help = Probe("--help");
  EXPECT_EQ(help.status, 0) << help.out;
  for (const char* option : {"--request ID", "--timeout MS", "--listen MS", "--key HEX", "--proxy"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"--bogus", "unknown option --bogus"},
      {"--request", "--request needs a value"},
      {"--port 0", "--port needs a port from 1 to 65535"},
      {"--port 80x", "--port needs a port from 1 to 65535, not \"80x\""},
      {"--timeout -5", "--timeout needs milliseconds"},
      {"--body 0g", "--body needs pairs of hex digits"},
      {"--body -1", "--body needs pairs of hex digits"},
      {"--host ''", "--host needs a server address or name"},
      {"--proxy socks9://h:1", "--proxy needs socks4|socks4a|socks5|http://"},
      {"--key xyz", "--key needs 32 to 256 hex digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProbeRun r = Probe(c.args);
    EXPECT_EQ(r.status, 64) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

TEST(NetprobeTest, ProxyThatNeverAnswersIsATimeOut) {
  // Takes the SOCKS5 greeting and then holds still.
  proxytest::FakeProxy silent({{3, ""}}, false);
  const ProbeRun r = Probe("--port 9 --request 1 --connect-timeout 1 --proxy socks5://127.0.0.1:" +
                           std::to_string(silent.Port()));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("through the proxy 127.0.0.1:" + std::to_string(silent.Port()) +
                       " (no answer within 1 s)"),
            std::string::npos)
      << r.out;
}

TEST(NetprobeTest, ReachesTheServerThroughAProxy) {
  proxytest::RunningProxy proxy = proxytest::StartMicrosocks("probe", "secret");
  ASSERT_TRUE(proxy.ok()) << proxy.error;
  LoopbackPeer peer(Codec());
  peer.Serve([](const PeerMessage& request, PlainMessage* reply) {
    *reply = MakeMessage(10, request.message.data);
    return true;
  });
  const std::string target = "--port " + std::to_string(peer.Port()) + " --request 9 --body 0a0b";
  ProbeRun r = Probe(target + " --proxy socks5://probe:secret@127.0.0.1:" + std::to_string(proxy.port));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("reply: result 10, 2 bytes: 0a0b"), std::string::npos) << r.out;
  r = Probe(target + " --proxy socks5://probe:wrong@127.0.0.1:" + std::to_string(proxy.port));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("through the proxy"), std::string::npos) << r.out;
  EXPECT_EQ(Probe(target + " --proxy nonsense").status, 64);
}

TEST(NetprobeTest, ReportsAMalformedReply) {
  LoopbackPeer peer(Codec());
  peer.Serve([&peer](const PeerMessage& request, PlainMessage*) {
    // A reply packet whose CRC does not match.
    qmt_test::Bytes bytes = peer.BuildMessageBytes(2, request.sequence, MakeMessage(10, {1, 2}));
    bytes[80] ^= 0x10;
    peer.Send(bytes);
    return false;
  });
  const ProbeRun r = Probe("--port " + std::to_string(peer.Port()) + " --request 7 --timeout 300");
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find("malformed reply"), std::string::npos) << r.out;
}

TEST(NetprobeTest, AResetIsNotAMalformedReply) {
  LoopbackPeer peer(Codec());
  peer.Serve([&peer](const PeerMessage&, PlainMessage*) {
    peer.Rst();
    return false;
  });
  const ProbeRun r = Probe("--port " + std::to_string(peer.Port()) + " --request 7 --timeout 20000");
  EXPECT_EQ(r.status, 6) << r.out;
  EXPECT_NE(r.out.find("error: the server reset the connection"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("error: the connection ended before the reply to request 7 came"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("malformed"), std::string::npos) << r.out;
}

// A scratch writable folder for the tool's log, removed afterwards.
class ProbeHome {
 public:
  ProbeHome() : dir_(std::filesystem::temp_directory_path() / ("zorp_netprobe_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  ~ProbeHome() {
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  // Every log file of the folder, joined.
  std::string Logs() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      all += ss.str();
    }
    return all;
  }

 private:
  std::filesystem::path dir_;
};

TEST(NetprobeTest, AReplyThatDoesNotDecodeIsLoggedAndNamed) {
  const ProbeHome home;
  LoopbackPeer peer(Codec());
  peer.Serve([&peer](const PeerMessage& request, PlainMessage*) {
    // Sound packets around bytes that are no encoded message.
    peer.Send(qmt_test::Concat(
        qmt_test::MakePackets(QMT_PACKET_REPLY, request.sequence, qmt_test::Pattern(40), 4000, true)));
    return false;
  });
  const ProbeRun r = Probe("--port " + std::to_string(peer.Port()) + " --request 7 --timeout 500");
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find("log: connection 1 dropped the reply to request 1 (44 bytes): the cipher layer"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("error: the reply to request 7 came but could not be decoded"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("no reply"), std::string::npos) << r.out;
  EXPECT_NE(home.Logs().find("dropped the reply to request 1"), std::string::npos) << home.Logs();
}

TEST(NetprobeTest, PipedOutputComesLineByLineAndEndsWithTheConnection) {
  LoopbackPeer peer(Codec());
  peer.Serve([&peer](const PeerMessage& request, PlainMessage* reply) {
    *reply = MakeMessage(10, request.message.data);
    return true;
  });
  const std::string port = std::to_string(peer.Port());
  {
    // A notice that comes while the tool listens shows before the listening ends.
    qmt_test::ProbeProcess probe(NETPROBE_PATH, "--port " + port + " --request 1 --listen 60000");
    ASSERT_TRUE(probe.WaitFor("reply: result 10", 20000)) << probe.Out();
    ASSERT_TRUE(peer.SendNotice(MakeMessage(5000, {0xCA, 0xFE})));
    EXPECT_TRUE(probe.WaitFor("notice: id 5000", 20000)) << probe.Out();
    peer.Fin();
    ProbeRun r;
    ASSERT_TRUE(probe.Finish(20000, &r)) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("closed: the server ended the connection"), std::string::npos) << r.out;
  }
  {
    // A connection that fails ends the listening too.
    qmt_test::ProbeProcess probe(NETPROBE_PATH, "--port " + port + " --request 1 --listen 60000");
    ASSERT_TRUE(probe.WaitFor("reply: result 10", 20000)) << probe.Out();
    peer.Rst();
    ProbeRun r;
    ASSERT_TRUE(probe.Finish(20000, &r)) << r.out;
    EXPECT_EQ(r.status, 6) << r.out;
    EXPECT_NE(r.out.find("error: the server reset the connection"), std::string::npos) << r.out;
  }
}

TEST(NetprobeTest, ProxyRefusalsAreNamed) {
  struct Case {
    const char* name;
    std::string reply;
    bool hangUp;
    std::string says;
  } cases[] = {
      {"407", "HTTP/1.1 407 Proxy Authentication Required\r\n", false,
       "(the HTTP proxy wants a user and password (HTTP 407 Proxy Authentication Required))"},
      {"403", "HTTP/1.1 403 Forbidden\r\n", false, "(the HTTP proxy forbids a tunnel to this server (HTTP 403 Forbidden))"},
      {"500", "HTTP/1.1 500 Internal Server Error\r\n", false,
       "(the HTTP proxy failed on its side (HTTP 500 Internal Server Error))"},
      {"hang_up", "HTTP/1.1 2", true, "(the proxy hung up in the middle of the handshake)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proxytest::FakeProxy proxy({{0, c.reply}}, false);
    if (c.hangUp) proxy.HangUpAfterScript();
    const ProbeRun r = Probe("--port 9 --request 1 --proxy http://127.0.0.1:" + std::to_string(proxy.Port()));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
