// The socket client over a proxy tunnel: the greeting and a request with its
// reply cross a real proxy to the loopback game-server peer.
#include <gtest/gtest.h>

#include <string>

#include "net/proxy_socket.h"
#include "net/qmt_codec.h"
#include "net/qmt_key.h"
#include "net/qmt_packet.h"
#include "net/qmt_socket.h"
#include "net/support/loopback_peer.h"
#include "net/support/proxy_daemons.h"
#include "net/support/proxy_fake.h"
#include "net/support/recording_sink.h"

namespace {

using qmt_test::Bytes;

TEST(ProxyQmtSocketTest, RequestAndReplyCrossTheTunnel) {
  struct Case {
    const char* name;
    proxytest::RunningProxy proxy;
    int type;
    std::string host, user, password;
  } cases[] = {
      {"socks5_microsocks", proxytest::StartMicrosocks("zorp", "mj-pass"), PROXY_SOCKS5, "127.0.0.1", "zorp",
       "mj-pass"},
      {"http_tinyproxy", proxytest::StartTinyproxy("zorp", "http-pass"), PROXY_HTTP, "127.0.0.1", "zorp",
       "http-pass"},
      {"socks4a_ssh", proxytest::StartSshSocks(), PROXY_SOCKS4A, "localhost", "", ""},
  };
  const uint8_t* key = QmtDefaultPacketKey().data();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.proxy.ok()) << c.proxy.error;
    qmt_test::LoopbackPeer peer(qmt_test::WireCodec{key, 128, QMT_CIPHER_AES, 0});
    peer.Serve([](const qmt_test::PeerMessage& request, qmt_test::PlainMessage* reply) {
      Bytes data = request.message.data;
      data.insert(data.begin(), 0x5A);
      *reply = qmt_test::MakeMessage(10, data);
      return true;
    });

    proxytest::NameSocket tunnel;
    if (c.host == "localhost") tunnel.unresolvable.insert(c.host);
    ASSERT_EQ(tunnel.ConnectWithTimeout(c.host, peer.Port(), c.type, "127.0.0.1", c.proxy.port, c.user,
                                        c.password, 10),
              1);
    CQmtSocket socket(nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH);
    socket.SetCodec(key, 128, QMT_CIPHER_AES, 0);
    qmt_test::RecordingSink sink;
    ASSERT_EQ(socket.AttachConnected(tunnel.Detach(), &sink, 0, QMT_GREETING, QMT_GREETING_LENGTH, 10000), 1);

    const Bytes body(9000, 0x33);  // more than one part
    QmtMessage request;
    request.header.SetId(222080);
    QmtSetMessageData(&request, body.data(), static_cast<int32_t>(body.size()));
    QmtNetHeader delivery;
    delivery.replyWanted = 1;
    QmtMessage reply;
    int timedOut = -1;
    EXPECT_EQ(socket.SendRequest(delivery, request, &reply, &timedOut, 10000), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.header.Id(), 10);
    ASSERT_EQ(reply.dataLength, static_cast<int32_t>(body.size() + 1));
    EXPECT_EQ(reply.data[0], 0x5A);
    EXPECT_EQ(Bytes(reply.data + 1, reply.data + reply.dataLength), body);
    QmtFreeMessage(&reply);
    QmtFreeMessage(&request);
    socket.Close();
    peer.Stop();
  }
}

}  // namespace
