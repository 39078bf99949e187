#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_key.h"
#include "net/qmt_lookup.h"
#include "net/qmt_packet.h"
#include "net/qmt_socket.h"
#include "platform/clock.h"
#include "net/support/full_listener.h"
#include "net/support/log_lines.h"
#include "net/support/loopback_peer.h"
#include "net/support/recording_sink.h"

namespace {

using qmt_test::Bytes;
using qmt_test::LoopbackPeer;
using qmt_test::MakeMessage;
using qmt_test::PeerMessage;
using qmt_test::Pattern;
using qmt_test::PeerPacket;
using qmt_test::PlainMessage;
using qmt_test::RecordingSink;
using qmt_test::WireCodec;

const uint8_t* Key() { return QmtDefaultPacketKey().data(); }

struct Outcome {
  int ok = 0;
  int timedOut = -1;
  int32_t id = 0;
  Bytes data;
};

// Sends a request on a thread of its own, as the user-interface thread would.
std::future<Outcome> Ask(CQmtSocket& socket, int32_t id, Bytes data, uint32_t timeoutMs,
                         bool wantReply = true) {
  return std::async(std::launch::async, [&socket, id, data = std::move(data), timeoutMs, wantReply] {
    QmtMessage request;
    request.header.SetId(id);
    QmtSetMessageData(&request, data.data(), static_cast<int32_t>(data.size()));
    QmtNetHeader delivery;
    delivery.replyWanted = wantReply ? 1 : 0;
    QmtMessage reply;
    Outcome o;
    o.ok = socket.SendRequest(delivery, request, &reply, &o.timedOut, timeoutMs);
    o.id = reply.header.Id();
    if (reply.data) o.data.assign(reply.data, reply.data + reply.dataLength);
    QmtFreeMessage(&reply);
    QmtFreeMessage(&request);
    return o;
  });
}

// Connects socket to peer with the greeting and reads the greeting there.
void ConnectAndGreet(CQmtSocket& socket, LoopbackPeer& peer, RecordingSink& sink,
                     Bytes* greeting = nullptr) {
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 10, &sink, 0, QMT_GREETING,
                           QMT_GREETING_LENGTH, 10000),
            1);
  ASSERT_TRUE(peer.Accept());
  Bytes block;
  ASSERT_TRUE(peer.ReadGreeting(&block));
  if (greeting) *greeting = block;
}

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { socket_.SetCodec(Key(), 128, QMT_CIPHER_AES, 0); }
  void TearDown() override { socket_.Close(); }

  void Connect() { ConnectAndGreet(socket_, peer_, sink_); }

  // A notice that tells the test that everything sent before it was processed.
  void SendMarkerAndWait(size_t expectedCount) {
    ASSERT_TRUE(peer_.SendNotice(MakeMessage(424242, {1, 2, 3})));
    ASSERT_TRUE(sink_.WaitFor(expectedCount));
    EXPECT_EQ(sink_.Items().back().id, 424242);
    EXPECT_EQ(sink_.Count(), expectedCount);
  }

  WireCodec codec_{Key(), 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH};
  LoopbackPeer peer_{codec_};
  RecordingSink sink_;
  CQmtSocket socket_{nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH};
};

TEST_F(SocketTest, GreetingAndRequestPacketsOnTheWire) {
  Bytes greeting;
  ConnectAndGreet(socket_, peer_, sink_, &greeting);
  Bytes expected = {0x15, 0, 0, 0};
  expected.insert(expected.end(), QMT_GREETING, QMT_GREETING + 21);
  EXPECT_EQ(greeting, expected);
  EXPECT_EQ(greeting.size(), 25u);
  EXPECT_EQ(greeting.back(), 0);

  // A request without data: one packet of 144 bytes.
  auto empty = Ask(socket_, 1001, {}, 0, false);
  PeerPacket packet;
  ASSERT_TRUE(peer_.ReadPacket(&packet));
  EXPECT_EQ(empty.get().ok, 1);
  ASSERT_EQ(packet.raw.size(), 144u);
  EXPECT_EQ(QmtGetU32(packet.raw.data()), 140u);
  EXPECT_EQ(packet.header.kind, 1u);
  EXPECT_EQ(packet.header.crcFlag, 1u);
  EXPECT_EQ(packet.header.sequence, 1);
  EXPECT_EQ(packet.header.partNumber, 1);
  EXPECT_EQ(packet.header.lastPart, 1u);
  EXPECT_EQ(packet.header.replyWanted, 0u);
  const Bytes outer = {0x00, 0x01, 0, 0, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0};
  EXPECT_EQ(Bytes(packet.part.begin(), packet.part.begin() + 20), outer);
  PlainMessage decoded;
  ASSERT_TRUE(qmt_test::DecodeMessage(codec_, packet.part, &decoded));
  EXPECT_EQ(decoded.Id(), 1001);
  EXPECT_TRUE(decoded.data.empty());

  // A 6072-byte body: two packets of L = 4056 and L = 2204.
  const Bytes body = Pattern(6072);
  auto big = Ask(socket_, 222080, body, 0, false);
  PeerMessage message;
  ASSERT_TRUE(peer_.ReadMessage(&message));
  EXPECT_EQ(big.get().ok, 1);
  ASSERT_EQ(message.packets.size(), 2u);
  EXPECT_EQ(QmtGetU32(message.packets[0].raw.data()), 4056u);
  EXPECT_EQ(QmtGetU32(message.packets[1].raw.data()), 2204u);
  EXPECT_EQ(message.packets[0].header.lastPart, 0u);
  EXPECT_EQ(message.packets[1].header.lastPart, 1u);
  EXPECT_EQ(message.packets[0].header.sequence, 2);
  EXPECT_EQ(message.packets[1].header.sequence, 2);
  EXPECT_EQ(message.packets[1].header.packetCounter, message.packets[0].header.packetCounter + 1);
  EXPECT_EQ(message.message.Id(), 222080);
  EXPECT_EQ(message.message.data, body);
}

// Both directions byte by byte, read and written here without the library's
// own record code: every word of the transport header at its offset, the
// CRC-32 by zlib over the packet with its flag and CRC words zero, and the
// part deciphered and enciphered by OpenSSL's ECB with the key's first 16
// bytes. A layout that the library wrote and read back consistently but
// wrongly fails here.
TEST_F(SocketTest, WireBytesAgreeWithAnIndependentReading) {
  auto le = [](const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  auto put = [](Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto ecb = [](bool encrypt, const Bytes& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(in.size());
    int n = 0;
    EXPECT_EQ(EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, Key(), nullptr, encrypt ? 1 : 0), 1);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())), 1);
    EVP_CIPHER_CTX_free(ctx);
    return out;
  };
  auto crcOf = [](Bytes packet) {
    std::fill(packet.begin() + 12, packet.begin() + 20, 0);
    return static_cast<uint32_t>(crc32(0, packet.data(), static_cast<uInt>(packet.size())));
  };
  // The plain text of a message with a stored compression layer, zero-filled
  // to the cipher's length: 16 x (floor(m / 16) + 1), m = p + 20.
  auto plainText = [&](int32_t id, const Bytes& data) {
    const uint32_t p = 28 + static_cast<uint32_t>(data.size());
    Bytes t;
    for (uint32_t w : {0u, p, 0u, 0u, p, 0u, static_cast<uint32_t>(id), 0u, 0u, 0u, 0u}) put(t, w);
    put(t, static_cast<uint32_t>(data.size()));
    t.insert(t.end(), data.begin(), data.end());
    t.resize(16 * ((p + 20) / 16 + 1), 0);
    return t;
  };

  Connect();
  const Bytes data = {1, 2, 3, 4, 5};
  auto answer = Ask(socket_, 222080, data, 5000);
  PeerPacket packet;
  ASSERT_TRUE(peer_.ReadPacket(&packet));
  const Bytes& raw = packet.raw;
  ASSERT_EQ(raw.size(), 60u + 84u);
  EXPECT_EQ(le(raw, 0), 140u);  // L = 56 + n
  const uint32_t words[13] = {1, 1, 1, crcOf(raw), 0, 0, 1, 1, 1, 0, 1, 0, 0};
  for (int w = 0; w < 13; ++w) EXPECT_EQ(le(raw, 4 + 4 * w), words[w]) << "word " << w;
  EXPECT_EQ(le(raw, 56), 84u);
  // The cipher layer: header {0x100, m, 0, 0}, the cipher length, the cipher text.
  EXPECT_EQ(le(raw, 60), 0x100u);
  EXPECT_EQ(le(raw, 64), 53u);
  EXPECT_EQ(le(raw, 68), 0u);
  EXPECT_EQ(le(raw, 72), 0u);
  EXPECT_EQ(le(raw, 76), 64u);
  EXPECT_EQ(ecb(false, Bytes(raw.begin() + 80, raw.end())), plainText(222080, data));

  // The reply, made the same way by hand: kind 2 under the request's sequence.
  const Bytes body = {9, 8, 7};
  const Bytes cipher = ecb(true, plainText(77, body));
  Bytes reply;
  put(reply, 56 + 20 + static_cast<uint32_t>(cipher.size()));
  for (uint32_t w : {2u, 1u, 1u, 0u, 0u, 0u, 1u, 1u, 1u, 0u, 0u, 0u, 0u}) put(reply, w);
  put(reply, 20 + static_cast<uint32_t>(cipher.size()));
  for (uint32_t w : {0x100u, 51u, 0u, 0u, static_cast<uint32_t>(cipher.size())}) put(reply, w);
  reply.insert(reply.end(), cipher.begin(), cipher.end());
  const uint32_t crc = crcOf(reply);
  for (int i = 0; i < 4; ++i) reply[16 + i] = static_cast<uint8_t>(crc >> (8 * i));
  ASSERT_TRUE(peer_.Send(reply));
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.id, 77);
  EXPECT_EQ(o.data, body);
  EXPECT_EQ(socket_.GetBadPackets(), 0u);
}

// Messages that encode to exactly one and just over one part, without layers
// of cipher (40 bytes of framing and the 28-byte plain header).
TEST(QmtSocketPartsTest, PartBoundary) {
  WireCodec plain{nullptr, 0, 0, 0, QMT_MAX_PART_LENGTH};
  struct Case {
    size_t data;
    std::vector<uint32_t> totals;
  };
  for (const Case& c : {Case{4000 - 68, {4056}}, Case{4001 - 68, {4056, 57}}}) {
    LoopbackPeer peer(plain);
    RecordingSink sink;
    CQmtSocket socket(nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH);
    ConnectAndGreet(socket, peer, sink);
    auto sent = Ask(socket, 3, Pattern(c.data), 0, false);
    PeerMessage m;
    ASSERT_TRUE(peer.ReadMessage(&m));
    EXPECT_EQ(sent.get().ok, 1);
    ASSERT_EQ(m.packets.size(), c.totals.size());
    for (size_t i = 0; i < c.totals.size(); ++i) {
      EXPECT_EQ(QmtGetU32(m.packets[i].raw.data()), c.totals[i]);
      EXPECT_EQ(m.packets[i].header.partNumber, static_cast<int32_t>(i + 1));
      EXPECT_EQ(m.packets[i].header.sequence, m.sequence);
      EXPECT_EQ(m.packets[i].header.lastPart, i + 1 == c.totals.size() ? 1u : 0u);
    }
    EXPECT_EQ(m.message.data, Pattern(c.data));
    socket.Close();
  }
}

TEST_F(SocketTest, WaitPumpRunsWhileARequestWaits) {
  std::atomic<int> pumped{0};
  socket_.SetWaitPump([&] { ++pumped; }, 5);
  Connect();
  auto timedOut = Ask(socket_, 1, {}, 50);
  PeerMessage r1;
  ASSERT_TRUE(peer_.ReadMessage(&r1));
  EXPECT_EQ(timedOut.get().timedOut, 1);
  EXPECT_GE(pumped.load(), 1);
  auto answered = Ask(socket_, 2, {}, 5000);
  PeerMessage r2;
  ASSERT_TRUE(peer_.ReadMessage(&r2));
  ASSERT_TRUE(peer_.SendReply(r2.sequence, MakeMessage(10, {4})));
  EXPECT_EQ(answered.get().data, (Bytes{4}));
}

TEST_F(SocketTest, RequestGetsItsReply) {
  Connect();
  auto answer = Ask(socket_, 1010, {9, 8, 7}, 5000);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  EXPECT_TRUE(request.replyWanted);
  EXPECT_EQ(request.message.data, (Bytes{9, 8, 7}));
  const Bytes body = Pattern(9000);
  ASSERT_TRUE(peer_.SendReply(request.sequence, MakeMessage(10, body)));
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.timedOut, 0);
  EXPECT_EQ(o.id, 10);
  EXPECT_EQ(o.data, body);
  EXPECT_EQ(sink_.Count(), 0u);  // a reply is not a notice
}

TEST_F(SocketTest, LateRepliesNeverAnswerTheNextRequest) {
  Connect();
  // The first request times out; its reply comes afterwards.
  auto first = Ask(socket_, 1, {}, 200);
  PeerMessage r1;
  ASSERT_TRUE(peer_.ReadMessage(&r1));
  const Outcome o1 = first.get();
  EXPECT_EQ(o1.ok, 0);
  EXPECT_EQ(o1.timedOut, 1);
  ASSERT_TRUE(peer_.SendReply(r1.sequence, MakeMessage(10, {0xAA})));

  // The second gets its own answer, even with the first's reply sent again
  // while it waits.
  auto second = Ask(socket_, 2, {}, 5000);
  PeerMessage r2;
  ASSERT_TRUE(peer_.ReadMessage(&r2));
  EXPECT_EQ(r2.sequence, r1.sequence + 1);
  ASSERT_TRUE(peer_.SendReply(r1.sequence, MakeMessage(10, {0xAA})));
  ASSERT_TRUE(peer_.SendReply(r2.sequence, MakeMessage(20, {0xBB})));
  const Outcome o2 = second.get();
  EXPECT_EQ(o2.ok, 1);
  EXPECT_EQ(o2.id, 20);
  EXPECT_EQ(o2.data, (Bytes{0xBB}));
  // A stale reply is dropped without a notice.
  SendMarkerAndWait(1);
}

TEST_F(SocketTest, RepliesThatFitNoRequestAreErrors) {
  Connect();
  // Nothing pending.
  ASSERT_TRUE(peer_.SendReply(1, MakeMessage(10)));
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, QMT_NOTICE_ERROR);
  // A sequence above the pending one.
  auto answer = Ask(socket_, 1, {}, 300);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  ASSERT_TRUE(peer_.SendReply(request.sequence + 5, MakeMessage(10)));
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_EQ(sink_.Items()[1].id, QMT_NOTICE_ERROR);
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.timedOut, 1);
  SendMarkerAndWait(3);  // the connection goes on
}

TEST_F(SocketTest, NoticesCarryTheirDeliveryHeader) {
  Connect();
  const Bytes body = Pattern(6072);
  ASSERT_TRUE(peer_.SendNotice(MakeMessage(777, body)));
  ASSERT_TRUE(sink_.WaitFor(1));
  const auto item = sink_.Items()[0];
  EXPECT_EQ(item.id, 777);
  EXPECT_EQ(item.data, body);
  EXPECT_EQ(item.header.sequence, 1);
  EXPECT_EQ(item.header.connectionId, socket_.GetId());
  EXPECT_EQ(item.header.socket, socket_.GetSocket());
  EXPECT_GT(socket_.GetReceivedBytes(), 6072u);
}

TEST(QmtPacketTest, LengthTest) {
  struct Case {
    int32_t total;
    uint32_t maxPart;
    bool ok;
  };
  const Case cases[] = {{24, 4000, true},    {25, 4000, false},   {56, 4000, false},
                        {57, 4000, true},    {4056, 4000, true},  {4057, 4000, false},
                        {4057, 4001, true},  {0, 4000, false},    {-60, 4000, false},
                        {23, 4000, false}};
  for (const Case& c : cases) EXPECT_EQ(QmtPacketLengthOk(c.total, c.maxPart), c.ok) << c.total;
}

// Scripts of packets a faulty or hostile server may send, with what the
// client must do: an error notice (the connection goes on) or nothing.
TEST_F(SocketTest, FaultyPacketsGiveTheirNotices) {
  const Bytes good = peer_.BuildMessageBytes(1, 50, MakeMessage(5, Pattern(100)));
  auto withLength = [](int32_t total) {
    Bytes b(4 + static_cast<size_t>(total), 0);
    QmtPutI32(b.data(), total);
    return b;
  };
  auto flip = [](Bytes b, size_t at) {
    b[at] ^= 0x01;
    return b;
  };
  Bytes partLength = good;
  QmtPutU32(partLength.data() + 56, QmtGetU32(partLength.data() + 56) - 1);
  Bytes badKind = peer_.BuildMessageBytes(3, 51, MakeMessage(5), false);
  Bytes zeroSequence = peer_.BuildMessageBytes(1, 0, MakeMessage(5), false);
  Bytes uncheckedFlip = flip(peer_.BuildMessageBytes(1, 52, MakeMessage(6), false), 4 + 16);
  Bytes onePart = withLength(57);  // passes the length test, one byte: cannot decode
  QmtPacketHeader h;
  h.kind = 1;
  h.sequence = 53;
  h.partNumber = 1;
  h.lastPart = 1;
  const uint8_t one = 0x42;
  onePart = QmtBuildPacket(h, &one, 1, true);

  struct Script {
    const char* what;
    Bytes bytes;
    int32_t notice;  // 0: none, else the notice id
    int32_t delivered;  // a message id that must arrive, or 0
  };
  const Script scripts[] = {
      {"a 24-byte packet is dropped", withLength(24), 0, 0},
      {"CRC flag set and a byte flipped", flip(good, 100), QMT_NOTICE_ERROR, 0},
      {"CRC flag 0: taken unchecked", uncheckedFlip, 0, 6},
      {"part length disagrees with L", partLength, QMT_NOTICE_ERROR, 0},
      {"unknown packet kind", badKind, QMT_NOTICE_ERROR, 0},
      {"sequence 0", zeroSequence, QMT_NOTICE_ERROR, 0},
      {"57 passes the length test; the message does not decode", onePart, 0, 0},
  };
  Connect();
  size_t expected = 0;
  for (const Script& s : scripts) {
    ASSERT_TRUE(peer_.Send(s.bytes)) << s.what;
    if (s.notice || s.delivered) {
      ASSERT_TRUE(sink_.WaitFor(++expected)) << s.what;
      EXPECT_EQ(sink_.Items().back().id, s.notice ? s.notice : s.delivered) << s.what;
    }
    SendMarkerAndWait(++expected);
  }
}

TEST_F(SocketTest, BadLengthsEndTheFraming) {
  for (int32_t total : {25, 56, 4057, -1}) {
    LoopbackPeer peer(codec_);
    RecordingSink sink;
    CQmtSocket socket(Key(), 128, QMT_CIPHER_AES, 0, 1, QMT_MAX_PART_LENGTH);
    ConnectAndGreet(socket, peer, sink);
    Bytes b(8, 0);
    QmtPutI32(b.data(), total);
    ASSERT_TRUE(peer.Send(b));
    ASSERT_TRUE(sink.WaitFor(1)) << total;
    EXPECT_EQ(sink.Items()[0].id, QMT_NOTICE_ERROR);
    // What follows cannot be framed any more; the end of the stream still counts.
    ASSERT_TRUE(peer.SendNotice(MakeMessage(5)));
    peer.Fin();
    ASSERT_TRUE(sink.WaitFor(2));
    EXPECT_EQ(sink.Items()[1].id, QMT_NOTICE_CLOSED) << total;
    socket.Close();
  }
}

TEST_F(SocketTest, PartsOutOfOrderDropTheMessage) {
  Connect();
  auto packets = qmt_test::MakePackets(1, 9, qmt_test::EncodeMessage(codec_, MakeMessage(8, Pattern(9000))),
                                       4000, true);
  ASSERT_EQ(packets.size(), 3u);
  ASSERT_TRUE(peer_.Send(qmt_test::Concat({packets[0], packets[2], packets[1]})));
  SendMarkerAndWait(1);
  // A second part with no message in assembly is dropped too.
  ASSERT_TRUE(peer_.Send(packets[1]));
  SendMarkerAndWait(2);
  // Reply parts out of order: an error, the request then times out.
  auto answer = Ask(socket_, 1, {}, 300);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  auto reply = qmt_test::MakePackets(2, request.sequence,
                                     qmt_test::EncodeMessage(codec_, MakeMessage(10, Pattern(5000))), 4000, true);
  ASSERT_TRUE(peer_.Send(qmt_test::Concat({reply[1], reply[0]})));
  ASSERT_TRUE(sink_.WaitFor(3));
  EXPECT_EQ(sink_.Items()[2].id, QMT_NOTICE_ERROR);
  EXPECT_EQ(answer.get().timedOut, 1);
}

TEST_F(SocketTest, StoredLayersAndBrokenZlibLayers) {
  Connect();
  // A server that sends its message unenciphered (method 0) is understood.
  WireCodec plain{nullptr, 0, 0, 0, QMT_MAX_PART_LENGTH};
  ASSERT_TRUE(peer_.Send(qmt_test::Concat(
      qmt_test::MakePackets(1, 1, qmt_test::EncodeMessage(plain, MakeMessage(31, {1})), 4000, true))));
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, 31);
  // A compressed message decodes whatever the socket's own compression flag is.
  WireCodec zipped{Key(), 128, QMT_CIPHER_AES, QMT_COMPRESS_ZLIB, QMT_MAX_PART_LENGTH};
  const Bytes body(6000, 'z');
  ASSERT_TRUE(peer_.Send(qmt_test::Concat(
      qmt_test::MakePackets(1, 2, qmt_test::EncodeMessage(zipped, MakeMessage(32, body)), 4000, true))));
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_EQ(sink_.Items()[1].data, body);
  // A zlib layer with corrupt data: dropped, no notice.
  CQmtBuffer layer;
  QmtMessage m;
  m.header.SetId(33);
  QmtSetMessageData(&m, body.data(), static_cast<int32_t>(body.size()));
  QmtWritePlainMessage(m, layer);
  QmtFreeMessage(&m);
  CQmtCodec compress(nullptr, 0, 0, QMT_COMPRESS_ZLIB);
  compress.Compress(layer, QMT_FORWARD);
  layer.GetAt(22)[0] = 0xFF;
  layer.GetAt(23)[0] = 0xFF;
  CQmtCodec encipher(Key(), 128, QMT_CIPHER_AES, 0);
  encipher.Encrypt(layer, QMT_FORWARD);
  ASSERT_TRUE(peer_.Send(qmt_test::Concat(qmt_test::MakePackets(
      1, 3, Bytes(layer.GetAt(0), layer.GetAt(0) + layer.GetLength()), 4000, true))));
  SendMarkerAndWait(3);
}

TEST_F(SocketTest, ManyPacketsInOneWriteAndOneSplitByteByByte) {
  Connect();
  std::vector<Bytes> all;
  for (int i = 0; i < 200; ++i) {
    all.push_back(peer_.BuildMessageBytes(1, i + 1, MakeMessage(1000 + i, Pattern(static_cast<size_t>(i) * 37))));
  }
  ASSERT_TRUE(peer_.Send(qmt_test::Concat(all)));
  ASSERT_TRUE(sink_.WaitFor(200));
  const auto items = sink_.Items();
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(items[static_cast<size_t>(i)].id, 1000 + i);
    EXPECT_EQ(items[static_cast<size_t>(i)].data, Pattern(static_cast<size_t>(i) * 37));
  }
  const Bytes body = Pattern(6072, 3);
  ASSERT_TRUE(peer_.SendInSlices(peer_.BuildMessageBytes(1, 500, MakeMessage(55, body)), 1));
  ASSERT_TRUE(sink_.WaitFor(201));
  EXPECT_EQ(sink_.Items()[200].data, body);
}

TEST_F(SocketTest, OversizedMessagesAreRefused) {
  Connect();
  // Parts that never end: the assembly stops at the cap with an error notice.
  QmtPacketHeader h;
  h.kind = 1;
  h.sequence = 1;
  const Bytes piece(4000, 0x11);
  Bytes stream;
  for (int part = 1; part <= 300; ++part) {
    h.partNumber = part;
    const Bytes p = QmtBuildPacket(h, piece.data(), 4000, false);
    stream.insert(stream.end(), p.begin(), p.end());
  }
  ASSERT_TRUE(peer_.Send(stream));
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, QMT_NOTICE_ERROR);
  SendMarkerAndWait(2);
}

TEST_F(SocketTest, EndOfStreamAndResetNotices) {
  Connect();
  const int32_t id = socket_.GetId();
  peer_.Fin();
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, QMT_NOTICE_CLOSED);
  EXPECT_EQ(sink_.Items()[0].header.connectionId, id);
  EXPECT_EQ(sink_.Items()[0].header.sequence, 0);
  socket_.Close();

  Connect();
  EXPECT_EQ(socket_.GetId(), id + 1);  // consecutive connection ids
  peer_.Rst();
  ASSERT_TRUE(sink_.WaitFor(2));
  EXPECT_EQ(sink_.Items()[1].id, QMT_NOTICE_ERROR);
  EXPECT_EQ(sink_.Items()[1].header.connectionId, id + 1);
  // Sending into a reset connection fails and raises no SIGPIPE.
  auto answer = Ask(socket_, 1, Pattern(100000), 100);
  EXPECT_EQ(answer.get().ok, 0);
}

// Exposes the socket's one send() call.
class RawSocket : public CQmtSocket {
 public:
  RawSocket() : CQmtSocket(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000) {}
  using CQmtSocket::Send;
};

TEST_F(SocketTest, SendingIntoADeadConnectionRaisesNoSignal) {
  RawSocket socket;
  ConnectAndGreet(socket, peer_, sink_);
  peer_.Rst();
  ASSERT_TRUE(sink_.WaitFor(1));  // the reset has been seen
  const Bytes b(1000, 1);
  errno = 0;
  // Writing into a reset connection fails with EPIPE, which would end the
  // process by SIGPIPE unless the send suppresses it.
  long r = 0;
  for (int i = 0; i < 3; ++i) r = socket.Send(socket.GetSocket(), b.data(), b.size());
  EXPECT_EQ(r, -1);
  EXPECT_EQ(errno, EPIPE);
  socket.Close();
}

TEST_F(SocketTest, CloseWakesAWaitingRequest) {
  Connect();
  auto answer = Ask(socket_, 1, {}, platform::kInfinite);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  socket_.Close();
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.timedOut, 1);
  EXPECT_EQ(socket_.GetId(), 0);
  EXPECT_EQ(socket_.GetSocket(), -1);
  EXPECT_EQ(socket_.GetReceivedBytes(), 0u);
  // No peer: a request fails at once without a time-out.
  EXPECT_EQ(Ask(socket_, 1, {}, 100).get().timedOut, 0);
  EXPECT_TRUE(peer_.SawEnd());
}

// The worker waits for the next bytes in its read; Close ends that wait,
// whether the connection is idle or half a packet has come, and the end it
// makes is not reported as the stream's (no closed or error notice). A
// reconnect on the same object works as the first connection did.
TEST_F(SocketTest, CloseEndsTheWorkersWaitInItsReadWithoutANotice) {
  size_t delivered = 0;
  for (const bool halfPacket : {false, true}) {
    Connect();
    SendMarkerAndWait(++delivered);  // the worker has read everything and waits again
    if (halfPacket) {
      const Bytes notice = peer_.BuildMessageBytes(QMT_PACKET_MESSAGE, 99, MakeMessage(7, Pattern(3000)));
      const uint32_t before = socket_.GetReadEvents();
      ASSERT_TRUE(peer_.Send(Bytes(notice.begin(), notice.begin() + 100)));
      // Every read of the worker is counted: once the count moves, the half
      // packet is in and the worker waits for the rest.
      for (int i = 0; i < 2500 && socket_.GetReadEvents() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ASSERT_GT(socket_.GetReadEvents(), before);
    }
    socket_.Close();
    EXPECT_EQ(socket_.GetSocket(), -1);
    EXPECT_TRUE(peer_.SawEnd());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink_.Count(), delivered) << halfPacket;  // the markers alone
  }
}

TEST_F(SocketTest, CloseFromTheWaitPumpEndsItsOwnRequestAtOnce) {
  // The user-interface thread reacts to a close while its request waits.
  std::atomic<bool> closeNow{false};
  std::atomic<int> closes{0};
  socket_.SetWaitPump(
      [&] {
        if (closeNow.exchange(false)) {
          socket_.Close();
          ++closes;
        }
      },
      5);
  qmt_test::LogLines log;
  Connect();
  auto answer = Ask(socket_, 1, {}, platform::kInfinite);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  closeNow = true;
  const Outcome o = answer.get();
  EXPECT_EQ(closes.load(), 1);
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.timedOut, 0);  // closed by its own caller, not timed out
  // The close counted no sender but its own caller, so it did not sit out
  // its wait for senders to leave.
  EXPECT_TRUE(log.Containing("senders still inside").empty());
  EXPECT_EQ(socket_.GetSocket(), -1);
  EXPECT_TRUE(peer_.SawEnd());
}

TEST_F(SocketTest, AnEndedStreamEndsTheWaitForAReply) {
  Connect();
  auto answer = Ask(socket_, 1, {}, 60000);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  peer_.Rst();
  // Long before the minute runs out: no reply can come any more.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.timedOut, 1);
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, QMT_NOTICE_ERROR);
  EXPECT_EQ(socket_.GetStreamError(), ECONNRESET);
  EXPECT_EQ(socket_.GetBadPackets(), 0u);
}

// Packets that frame and check well around bytes that are no encoded message.
Bytes Undecodable(uint32_t kind, int32_t sequence) {
  return qmt_test::Concat(qmt_test::MakePackets(kind, sequence, Pattern(40), QMT_MAX_PART_LENGTH, true));
}

TEST_F(SocketTest, UndecodedRepliesAndNotificationsAreLoggedWithTheirReason) {
  platform::ManualClock clock;
  const platform::ScopedClock useClock(&clock);
  qmt_test::LogLines log;
  Connect();
  auto answer = Ask(socket_, 1, {}, 300);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  ASSERT_TRUE(peer_.Send(Undecodable(QMT_PACKET_REPLY, request.sequence)));
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 0);
  EXPECT_EQ(o.timedOut, 1);
  EXPECT_EQ(socket_.GetUndecodedReplies(), 1u);
  EXPECT_EQ(socket_.GetBadPackets(), 0u);  // the packets themselves were sound
  auto lines = log.Containing("dropped");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("dropped the reply to request " + std::to_string(request.sequence)),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("the cipher layer does not decode"), std::string::npos) << lines[0];

  // A flood of them: a few lines per window, the rest counted into the next.
  for (int32_t i = 1; i <= 8; ++i) ASSERT_TRUE(peer_.Send(Undecodable(QMT_PACKET_MESSAGE, i)));
  SendMarkerAndWait(1);
  EXPECT_EQ(socket_.GetUndecodedMessages(), 8u);
  lines = log.Containing("dropped");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[1].find("dropped notification 1 "), std::string::npos) << lines[1];
  clock.Advance(10000);
  ASSERT_TRUE(peer_.Send(Undecodable(QMT_PACKET_MESSAGE, 9)));
  SendMarkerAndWait(2);
  lines = log.Containing("dropped");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[5].find("dropped notification 9 "), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find("; 4 more dropped before it were not logged"), std::string::npos) << lines[5];
}

TEST_F(SocketTest, RefusedPostsFreeTheirRecords) {
  Connect();
  sink_.Refuse(true);
  ASSERT_TRUE(peer_.SendNotice(MakeMessage(1, Pattern(500))));
  ASSERT_TRUE(peer_.SendNotice(MakeMessage(2, Pattern(500))));
  // The leak checker sees whether the refused records were freed.
  ASSERT_TRUE(sink_.WaitForRefused(2));
  sink_.Refuse(false);
  SendMarkerAndWait(1);
}

// Tells the test when the queue refused a post.
class WatchedQueueSink : public QmtQueueSink {
 public:
  using QmtQueueSink::QmtQueueSink;
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override {
    const bool taken = QmtQueueSink::PostNetMessage(header, message);
    if (!taken) refused.Set();
    return taken;
  }
  platform::Event refused{true, false};
};

TEST(QmtQueueSinkTest, PostsToAThreadQueueUntilItCloses) {
  WireCodec codec{Key(), 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH};
  LoopbackPeer peer(codec);
  platform::ThreadQueue queue;
  WatchedQueueSink sink(&queue);
  CQmtSocket socket(Key(), 128, QMT_CIPHER_AES, 0, 1, QMT_MAX_PART_LENGTH);
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 10, &sink, 0, QMT_GREETING,
                           QMT_GREETING_LENGTH, 10000),
            1);
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(peer.SendNotice(MakeMessage(61, {6})));
  platform::ThreadMessage m;
  ASSERT_TRUE(queue.Wait(m, 5000));
  EXPECT_EQ(m.id, WM_QMT_NETMSG);
  auto* header = reinterpret_cast<QmtNetHeader*>(m.wparam);
  auto* message = reinterpret_cast<QmtMessage*>(m.lparam);
  EXPECT_EQ(header->connectionId, socket.GetId());
  EXPECT_EQ(message->header.Id(), 61);
  QmtDeleteNetRecords(header, message);
  // Once the queue is closed, the socket frees what it cannot post (the
  // leak checker watches).
  queue.Close();
  ASSERT_TRUE(peer.SendNotice(MakeMessage(62, {7})));
  EXPECT_TRUE(sink.refused.Wait(5000));
  socket.Close();
}

TEST(QmtSocketConnectTest, RefusedAndUnansweredConnectsFail) {
  RecordingSink sink;
  CQmtSocket socket(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000);
  EXPECT_EQ(socket.Connect("127.0.0.1", qmt_test::UnusedPort(), 10, &sink, 0, QMT_GREETING, 21, 0), 0);
  EXPECT_EQ(socket.GetSocket(), -1);
  // A host text too long to be a name fails before any lookup.
  EXPECT_EQ(socket.Connect(std::string(200, 'a').c_str(), 1, 1, &sink, 0, QMT_GREETING, 21, 0), 0);

  // A listener whose queue is full never completes the handshake.
  qmt_test::FullListener full;
  ASSERT_TRUE(full.ok());
  CQmtSocket late(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000);
  EXPECT_EQ(late.Connect("127.0.0.1", full.Port(), 1, &sink, 0, QMT_GREETING, 21, 0), 0);
  EXPECT_EQ(sink.Count(), 0u);
}

// The user-interface thread keeps its pump running while a server is slow
// to take the connection: the wait runs in slices, its time-out on the tick
// count, and a pump that closes the socket ends it there and then. A refused
// connect still fails at once.
TEST(QmtSocketConnectTest, APumpedConnectPumpsUntilItsTimeOutOrAClose) {
  qmt_test::FullListener full;
  ASSERT_TRUE(full.ok());
  platform::ManualClock clock;
  platform::ScopedClock scoped(&clock);
  const struct {
    const char* what;
    int port;
    int closeAt;   // the pump call that closes the socket, 0 for none
    int maxPumps;  // a second of ticks passes with every pump
    int wantPumps; // -1: up to maxPumps
  } cases[] = {
      {"no answer: ten seconds of ticks", full.Port(), 0, 100, 10},
      {"closed by its own pump", full.Port(), 3, 100, 3},
      {"refused", qmt_test::UnusedPort(), 0, 1, -1},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    CQmtSocket socket(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000);
    int pumps = 0;
    socket.SetWaitPump(
        [&] {
          clock.Advance(1000);
          if (++pumps == c.closeAt) socket.Close();
        },
        5);
    EXPECT_EQ(socket.Connect("127.0.0.1", c.port, 10, &sink, 0, QMT_GREETING, 21, 0), 0) << c.what;
    if (c.wantPumps >= 0) {
      EXPECT_EQ(pumps, c.wantPumps) << c.what;
    }
    EXPECT_LE(pumps, c.maxPumps) << c.what;
    EXPECT_EQ(socket.GetSocket(), -1) << c.what;
    EXPECT_EQ(sink.Count(), 0u) << c.what;
  }
}

// The name lookup of a pumped connect runs aside: the pump keeps going
// until the name is found (and the connect goes on to the server), and a
// pump that closes the socket gives a lookup that never ends up at once. A
// dotted address takes no lookup at all.
TEST(QmtSocketConnectTest, APumpedConnectPumpsWhileTheNameIsLookedUp) {
  LoopbackPeer peer(WireCodec{Key(), 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH});
  const struct {
    const char* what;
    const char* host;
    int answerAfter;  // pumps before the lookup answers; 0: never (until released)
    int closeAt;      // the pump that closes the socket; 0: none
    int result;
  } cases[] = {
      {"found after five pumps", "game.server.test", 5, 0, 1},
      {"not found after three pumps", "nowhere.test", -3, 0, 0},
      {"given up by the pump", "silent.resolver.test", 0, 4, 0},
      {"a dotted address", "127.0.0.1", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    CQmtSocket socket(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000);
    std::atomic<int> pumps{0};
    std::atomic<bool> released{false};
    std::atomic<int> looked{0};
    std::atomic<int> finished{0};  // the lookup's last touch of this case's state
    std::thread::id lookupThread;
    std::mutex lookupLock;
    // A resolver that answers once the pump ran so often (minus: says the
    // name is unknown), or only when the test lets it go.
    socket.SetNameLookup([&, answerAfter = c.answerAfter](const char* host, int, uint32_t* address) {
      {
        std::lock_guard<std::mutex> g(lookupLock);
        lookupThread = std::this_thread::get_id();
      }
      ++looked;
      const int after = answerAfter < 0 ? -answerAfter : answerAfter;
      while (!released.load() && (after == 0 || pumps.load() < after))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int found = answerAfter < 0 || std::string(host).empty() ? 0 : 1;
      if (found) *address = htonl(INADDR_LOOPBACK);
      ++finished;
      return found;
    });
    socket.SetWaitPump(
        [&] {
          if (++pumps == c.closeAt) socket.Close();
        },
        2);
    const int rc = socket.Connect(c.host, peer.Port(), 10, &sink, 0, QMT_GREETING, 21, 0);
    const int pumpsThen = pumps.load();
    released = true;
    // A lookup given up still runs on its own: it ends before this case's
    // state goes.
    const bool dotted = std::string(c.host) == "127.0.0.1";
    for (int i = 0; i < 5000 && finished.load() != (dotted ? 0 : 1); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(finished.load(), dotted ? 0 : 1);
    EXPECT_EQ(rc, c.result);
    if (dotted) {
      EXPECT_EQ(looked.load(), 0) << "a dotted address is no name";
    } else {
      EXPECT_EQ(looked.load(), 1);
      std::lock_guard<std::mutex> g(lookupLock);
      EXPECT_NE(lookupThread, std::this_thread::get_id()) << "looked up on the caller's thread";
    }
    if (c.answerAfter != 0) {
      EXPECT_GE(pumpsThen, c.answerAfter < 0 ? -c.answerAfter : c.answerAfter);
    }
    if (c.closeAt) {
      EXPECT_EQ(pumpsThen, c.closeAt) << "the wait ended at the pump that closed";
    }
    if (rc) {
      ASSERT_TRUE(peer.Accept());
      Bytes greeting;
      EXPECT_TRUE(peer.ReadGreeting(&greeting));
    } else {
      EXPECT_EQ(socket.GetSocket(), -1);
    }
    socket.Close();
  }
}

// What the lookup in slices answers against the plain lookup: the same
// address or failure, and names that need no lookup never wait.
TEST(QmtLookupTest, TheWaitingLookupAnswersAsThePlainOne) {
  for (const char* host : {"", "127.0.0.1", "10.1.2.3", "localhost"}) {
    SCOPED_TRACE(host);
    uint32_t plain = 0, waited = 0;
    int calls = 0;
    const int want = QmtResolveAddress(host, 0, &plain);
    EXPECT_EQ(QmtResolveAddressWaiting(host, 0, &waited, [&] { return ++calls > 0; }, 2), want);
    EXPECT_EQ(waited, plain);
    EXPECT_EQ(calls > 0, QmtNeedsLookup(host));
  }
  uint32_t address = 7;
  // Too long to be a name: refused without a lookup, as before.
  int calls = 0;
  errno = 0;
  EXPECT_EQ(QmtResolveAddressWaiting(std::string(200, 'a').c_str(), 0, &address, [&] { return ++calls > 0; }, 2), 0);
  EXPECT_EQ(errno, EINVAL);  // as for a name that does not resolve
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(address, 7u);
}

// A pump runs while the request waits for its reply. Inside it, a second
// request that wants a reply on the same socket is refused before anything
// is sent (it would take the waiting one's reply slot); one that wants none
// goes out; the first request still gets its own reply.
TEST_F(SocketTest, APumpedRequestRefusesASecondRequestFromItsPump) {
  std::atomic<int> pumps{0};
  std::atomic<int> nestedOk{-1}, nestedTimedOut{-1}, sentOnlyOk{-1};
  const auto send = [&](int32_t id, bool wantReply, int* timedOut) {
    QmtMessage request;
    request.header.SetId(id);
    QmtNetHeader delivery;
    delivery.replyWanted = wantReply ? 1 : 0;
    QmtMessage reply;
    const int ok = socket_.SendRequest(delivery, request, &reply, timedOut, 5000);
    QmtFreeMessage(&reply);
    return ok;
  };
  std::atomic<bool> nestedDone{false};
  socket_.SetWaitPump(
      [&] {
        ++pumps;
        if (!socket_.IsAwaitedHere() || nestedDone.exchange(true)) return;
        int timedOut = -1;
        nestedOk = send(77, true, &timedOut);
        nestedTimedOut = timedOut;
        sentOnlyOk = send(78, false, nullptr);
      },
      2);
  Connect();
  EXPECT_FALSE(socket_.IsAwaitedHere());
  auto answer = Ask(socket_, 76, {}, 10000);
  PeerMessage first, second;
  ASSERT_TRUE(peer_.ReadMessage(&first));
  EXPECT_EQ(first.message.Id(), 76);
  ASSERT_TRUE(peer_.ReadMessage(&second));
  EXPECT_EQ(second.message.Id(), 78) << "the refused request sent nothing";
  EXPECT_FALSE(second.replyWanted);
  ASSERT_TRUE(peer_.SendReply(first.sequence, MakeMessage(10, {5})));
  const Outcome o = answer.get();
  EXPECT_EQ(o.ok, 1);
  EXPECT_EQ(o.data, (Bytes{5}));
  EXPECT_EQ(nestedOk.load(), 0);
  EXPECT_EQ(nestedTimedOut.load(), 0);
  EXPECT_EQ(sentOnlyOk.load(), 1);
  // A new connection from inside the pump is refused the same way.
  std::atomic<int> reconnect{-1};
  socket_.SetWaitPump(
      [&] {
        if (reconnect.load() < 0) reconnect = socket_.Connect("127.0.0.1", peer_.Port(), 1, &sink_, 0, QMT_GREETING, 21, 0);
      },
      2);
  auto again = Ask(socket_, 79, {}, 10000);
  PeerMessage third;
  ASSERT_TRUE(peer_.ReadMessage(&third));
  for (int i = 0; i < 5000 && reconnect.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(peer_.SendReply(third.sequence, MakeMessage(10, {6})));
  EXPECT_EQ(again.get().data, (Bytes{6}));
  EXPECT_EQ(reconnect.load(), 0);
  EXPECT_TRUE(socket_.IsConnected());
  // Outside a wait requests go as ever.
  EXPECT_EQ(send(80, false, nullptr), 1);
}

// A pumped request's time-out runs on the tick count: a server that takes
// the request and never answers holds it for its time-out and no longer,
// with the pump running throughout; a pump that closes the socket ends it
// there (failed, not timed out).
TEST_F(SocketTest, APumpedRequestToASilentServerEndsAtItsTimeOutOrAClose) {
  Connect();
  platform::ManualClock clock;
  clock.SetTicks(platform::TickCount());
  platform::ScopedClock scoped(&clock);
  const struct {
    const char* what;
    int closeAt;
    int ok, timedOut;
    int pumps;
  } cases[] = {
      {"never answered: fifteen seconds of ticks", 0, 0, 1, 15},
      {"closed by its pump", 4, 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> pumps{0};
    socket_.SetWaitPump(
        [&] {
          clock.Advance(1000);
          if (++pumps == c.closeAt) socket_.Close();
        },
        2);
    auto answer = Ask(socket_, 201001, {}, 15000);
    PeerMessage request;
    ASSERT_TRUE(peer_.ReadMessage(&request));
    const Outcome o = answer.get();
    EXPECT_EQ(o.ok, c.ok);
    EXPECT_EQ(o.timedOut, c.timedOut);
    EXPECT_GE(pumps.load(), c.pumps);
    EXPECT_LE(pumps.load(), c.pumps + 1);
  }
}

TEST_F(SocketTest, AttachedSocketSpeaksTheSameProtocol) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(peer_.Port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);  // blocking, as a tunnel
  ASSERT_EQ(socket_.AttachConnected(fd, &sink_, 0, QMT_GREETING, QMT_GREETING_LENGTH, 10000), 1);
  ASSERT_TRUE(peer_.Accept());
  Bytes greeting;
  ASSERT_TRUE(peer_.ReadGreeting(&greeting));
  EXPECT_EQ(greeting.size(), 25u);
  auto answer = Ask(socket_, 5, {1}, 5000);
  PeerMessage request;
  ASSERT_TRUE(peer_.ReadMessage(&request));
  ASSERT_TRUE(peer_.SendReply(request.sequence, MakeMessage(10, {2})));
  EXPECT_EQ(answer.get().data, (Bytes{2}));
  SendMarkerAndWait(1);
}

TEST_F(SocketTest, HandshakeModeWaitsForThePeersFirstData) {
  auto connected = std::async(std::launch::async, [&] {
    return socket_.Connect("127.0.0.1", peer_.Port(), 10, &sink_, 1, QMT_GREETING,
                           QMT_GREETING_LENGTH, 10000);
  });
  ASSERT_TRUE(peer_.Accept());
  ASSERT_TRUE(peer_.Send({0xDE, 0xAD}));  // the first data is only a sign of life
  EXPECT_EQ(connected.get(), 1);
  SendMarkerAndWait(1);

  // A peer that stays silent fails the connect, and nothing of it stays open.
  LoopbackPeer silent(codec_);
  auto failed = std::async(std::launch::async, [&] {
    return socket_.Connect("127.0.0.1", silent.Port(), 10, &sink_, 1, nullptr, 0, 200);
  });
  ASSERT_TRUE(silent.Accept());
  EXPECT_EQ(failed.get(), 0);
  EXPECT_FALSE(socket_.IsConnected());
  EXPECT_EQ(socket_.GetSocket(), -1);
  EXPECT_EQ(socket_.GetId(), 0);
  EXPECT_TRUE(silent.SawEnd());
  EXPECT_EQ(sink_.Count(), 1u);  // no notice of the failed connection
}

// A socket whose sends stop after a few bytes, as when the connection breaks
// in the middle of a packet.
class CutShortSocket : public CQmtSocket {
 public:
  CutShortSocket() : CQmtSocket(Key(), 128, QMT_CIPHER_AES, 0, 1, 4000) {}
  int armed = 0;

 protected:
  long Send(int socket, const void* bytes, size_t length) override {
    if (!armed) return CQmtSocket::Send(socket, bytes, length);
    if (armed++ == 1) return CQmtSocket::Send(socket, bytes, length < 10 ? length : 10);
    errno = ECONNRESET;
    return -1;
  }
};

TEST_F(SocketTest, ACutShortPacketEndsTheConnectionWithAnError) {
  CutShortSocket socket;
  ConnectAndGreet(socket, peer_, sink_);
  socket.armed = 1;
  EXPECT_EQ(Ask(socket, 1, {}, 1000).get().ok, 0);
  uint8_t head[10];
  ASSERT_TRUE(peer_.ReadExact(head, 10));
  EXPECT_TRUE(peer_.SawEnd());  // no more of the half packet, and no other packet
  ASSERT_TRUE(sink_.WaitFor(1));
  EXPECT_EQ(sink_.Items()[0].id, QMT_NOTICE_ERROR);
  socket.Close();
}

}  // namespace
