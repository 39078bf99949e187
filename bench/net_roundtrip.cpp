// Request round trips over loopback through the socket client, against a raw
// TCP ping-pong of the same byte counts in the same run; "ratio" is the
// request time over the raw time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "net/qmt_key.h"
#include "net/qmt_socket.h"
#include "net/support/loopback_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullSink : public QmtMessageSink {
 public:
  bool PostNetMessage(QmtNetHeader*, QmtMessage*) override { return false; }
};

bool ReadAll(int fd, uint8_t* p, size_t n) {
  while (n) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// A raw echo pair on loopback: seconds per ping-pong of n bytes each way.
double RawPingPong(size_t n, int rounds) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  ::listen(listener, 1);
  socklen_t size = sizeof(at);
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
  std::thread echo([listener, n] {
    int c = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::vector<uint8_t> b(n);
    while (ReadAll(c, b.data(), n) && WriteAll(c, b.data(), n)) {
    }
    ::close(c);
  });
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  std::vector<uint8_t> b(n, 0x5A);
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    WriteAll(fd, b.data(), n);
    ReadAll(fd, b.data(), n);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  echo.join();
  ::close(listener);
  return seconds / rounds;
}

void BM_RequestRoundTrip(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const double raw = RawPingPong(n, 2000);
  qmt_test::WireCodec codec{QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, 4000};
  qmt_test::LoopbackPeer peer(codec);
  peer.Serve([](const qmt_test::PeerMessage& request, qmt_test::PlainMessage* reply) {
    *reply = qmt_test::MakeMessage(10, request.message.data);
    return true;
  });
  NullSink sink;
  CQmtSocket socket(nullptr, 0, 0, 0, 1, 4000);
  socket.SetCodec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0);
  if (!socket.Connect("127.0.0.1", peer.Port(), 10, &sink, 0, QMT_GREETING, QMT_GREETING_LENGTH,
                      10000)) {
    state.SkipWithError("connect failed");
    return;
  }
  std::vector<uint8_t> body(n, 0x33);
  QmtMessage request;
  request.header.SetId(222080);
  QmtSetMessageData(&request, body.data(), static_cast<int32_t>(n));
  QmtNetHeader delivery;
  delivery.replyWanted = 1;
  double seconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    QmtMessage reply;
    int timedOut = 0;
    if (!socket.SendRequest(delivery, request, &reply, &timedOut, 5000)) {
      state.SkipWithError("request failed");
      break;
    }
    QmtFreeMessage(&reply);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++rounds;
  }
  QmtFreeMessage(&request);
  socket.Close();
  peer.Stop();
  if (rounds) {
    state.counters["raw_us"] = raw * 1e6;
    state.counters["ratio"] = seconds / static_cast<double>(rounds) / raw;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * n));
}
BENCHMARK(BM_RequestRoundTrip)->Arg(28)->Arg(6144)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
