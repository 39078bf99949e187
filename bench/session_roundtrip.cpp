// The version request's round trip through CGameConnection against the table
// server, beside a raw TCP ping-pong of the same bytes each way, in
// alternating rounds; "ratio" is the request's time over the raw one. And a
// whole bout of four robots on the server's table, per bout, beside robots
// that throw their first tile without the hand search ("ratio": searching
// robots over plain ones), and the bout on the server's threads against the
// table in-process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/qmt_key.h"
#include "net/qmt_server_peer.h"
#include "session/game_connection.h"
#include "tableserver/table_server.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// A raw pair on loopback: `out` bytes one way, `back` bytes answered.
class RawPair {
 public:
  RawPair(size_t out, size_t back) : out_(out), back_(back) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    ::listen(listener_, 1);
    socklen_t size = sizeof(at);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    echo_ = std::thread([this] {
      const int c = ::accept(listener_, nullptr, nullptr);
      const int one = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      std::vector<uint8_t> in(out_), reply(back_, 0x11);
      while (ReadAll(c, in.data(), out_) && WriteAll(c, reply.data(), back_)) {
      }
      ::close(c);
    });
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  }
  ~RawPair() {
    ::close(fd_);
    echo_.join();
    ::close(listener_);
  }
  void Round() {
    std::vector<uint8_t> b(std::max(out_, back_), 0x5A);
    WriteAll(fd_, b.data(), out_);
    ReadAll(fd_, b.data(), back_);
  }

 private:
  size_t out_, back_;
  int listener_ = -1, fd_ = -1;
  std::thread echo_;
};

class Host : public GameConnectionHost {};

void BM_VersionRequest(benchmark::State& state) {
  tableserver::ServerOptions o;
  o.game.robots = 0;
  tableserver::TableServer server(o);
  if (!server.Start()) {
    state.SkipWithError("no server");
    return;
  }
  Host host;
  CGameConnection c(&host);
  c.InitCodec();
  if (!c.Connect("bench", "127.0.0.1", server.Port(), nullptr)) {
    state.SkipWithError("connect failed");
    return;
  }
  // The bytes each way on the wire: the request's packets and the reply's.
  QmtWireSettings wire{QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH, true};
  const uint8_t reply[28] = {};
  const size_t out = QmtEncodeServerMessage(wire, QMT_PACKET_MESSAGE, 1, 201001, nullptr, 0).size();
  const size_t back = QmtEncodeServerMessage(wire, QMT_PACKET_REPLY, 1, 10, reply, 28).size();
  RawPair raw(out, back);
  double requestSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    raw.Round();
    rawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    std::string text;
    int32_t code = 0, length = 0;
    std::vector<uint8_t> answer;
    if (!c.Request(&text, 201001, &length, nullptr, &code, &answer, 1) || code != 10) {
      state.SkipWithError("request failed");
      break;
    }
    requestSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  c.Disconnect();
  state.counters["wire_bytes"] = static_cast<double>(out + back);
  if (rawSeconds > 0) {
    state.counters["raw_us"] = rawSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = requestSeconds / rawSeconds;
  }
}
BENCHMARK(BM_VersionRequest)->UseRealTime();

class NullOutbox : public tableserver::TableOutbox {
 public:
  void Notify(int, int32_t, const tableserver::Bytes&) override {}
};

double PlayBouts(bool plain, uint64_t seed, int bouts) {
  tableserver::GameSettings s;
  s.robots = 4;
  s.bouts = bouts;
  s.seed = seed;
  s.plainRobots = plain;
  NullOutbox out;
  tableserver::TableGame game(s, &out);
  const auto start = Clock::now();
  while (!game.Finished()) game.Pump();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RobotBout(benchmark::State& state) {
  double searching = 0, plain = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    searching += PlayBouts(false, seed, 1);
    plain += PlayBouts(true, seed, 1);
    ++seed;
  }
  state.counters["bout_ms"] = searching / static_cast<double>(state.iterations()) * 1e3;
  state.counters["plain_bout_ms"] = plain / static_cast<double>(state.iterations()) * 1e3;
  if (plain > 0) state.counters["ratio"] = searching / plain;
}
BENCHMARK(BM_RobotBout)->UseRealTime();

// The same bouts played by the server on its own threads (its lock, pump and
// seat map around the table), beside the table in-process.
void BM_ServerBout(benchmark::State& state) {
  double server = 0, inProcess = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    tableserver::ServerOptions o;
    o.game.robots = 4;
    o.game.bouts = 1;
    o.game.seed = seed;
    tableserver::TableServer s(o);
    const auto start = Clock::now();
    if (!s.Start() || !s.WaitFinished(60000)) {
      state.SkipWithError("the server did not finish");
      break;
    }
    server += std::chrono::duration<double>(Clock::now() - start).count();
    s.Stop();
    inProcess += PlayBouts(false, seed, 1);
    ++seed;
  }
  state.counters["server_bout_ms"] = server / static_cast<double>(state.iterations()) * 1e3;
  if (inProcess > 0) state.counters["ratio"] = server / inProcess;
}
BENCHMARK(BM_ServerBout)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
