// Request round trips over loopback through the socket client, side by side
// with two raw peers that put the same wire bytes on the same lean server: a
// plain ping-pong (the caller writes the request and reads the reply's
// packets itself) and the same ping-pong with one thread hand-off (a reader
// thread takes the reply and wakes the waiting caller, the floor of a design
// where a worker reads and the caller waits). The three take turns request
// by request; the ratios printed are medians of the per-round ratios of our
// time to each peer's (a round's time being the median of its requests).
// Every reply is checked.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/qmt_key.h"
#include "net/qmt_socket.h"
#include "net/support/loopback_peer.h"
#include "support/net_bench.h"

namespace {

using Clock = std::chrono::steady_clock;
using qmt_test::Bytes;

constexpr int kRounds = 21;

qmt_test::WireCodec Codec() { return {QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, 4000}; }

Bytes RequestPackets(const Bytes& body, int32_t sequence) {
  return qmt_test::Concat(qmt_test::MakePackets(
      QMT_PACKET_MESSAGE, sequence, qmt_test::EncodeMessage(Codec(), qmt_test::MakeMessage(222080, body)),
      4000, true, true));
}

// The game server's side, as lean as it can be: it reads whole request
// packets and writes the reply's packets, made beforehand for each sequence
// (the sequence is inside the CRC). Every connection's k-th request gets the
// reply of sequence k, so each client reads the same wire bytes and the
// server sends each of them its replies from memory alike (each reply once):
// answering the raw peers always with one reply kept that one in the cache
// while ours came from memory, which the server paid for in ours' time.
class LeanServer {
 public:
  LeanServer(const Bytes& body, int32_t sequences) {
    const Bytes encoded = qmt_test::EncodeMessage(Codec(), qmt_test::MakeMessage(10, body));
    for (int32_t s = 1; s <= sequences; ++s) {
      replies_.push_back(qmt_test::Concat(qmt_test::MakePackets(QMT_PACKET_REPLY, s, encoded, 4000, true)));
    }
    listener_ = netbench::Listen(&port_);
    accepter_ = std::thread([this] {
      for (;;) {
        const int fd = netbench::AcceptFrom(listener_);
        if (fd < 0) return;
        std::lock_guard<std::mutex> g(lock_);
        fds_.push_back(fd);
        serving_.emplace_back([this, fd] { Serve(fd); });
      }
    });
  }
  ~LeanServer() {
    shutdown(listener_, SHUT_RDWR);
    accepter_.join();
    ::close(listener_);
    std::lock_guard<std::mutex> g(lock_);
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    for (auto& t : serving_) t.join();
    for (int fd : fds_) ::close(fd);
  }
  uint16_t Port() const { return port_; }
  const Bytes& Reply(int32_t sequence) const { return replies_[static_cast<size_t>(sequence - 1)]; }

 private:
  void Serve(int fd) {
    netbench::PacketReader reader(fd);
    Bytes greeting;
    if (!reader.ReadBlock(&greeting)) return;
    const uint8_t* message = nullptr;
    size_t length = 0;
    int32_t sequence = 0;
    for (int32_t k = 1; reader.ReadMessage(&message, &length, &sequence); ++k) {
      if (sequence < 1 || k > static_cast<int32_t>(replies_.size())) return;
      const Bytes& reply = Reply(k);
      if (!netbench::WriteAll(fd, reply.data(), reply.size())) return;
    }
  }

  std::vector<Bytes> replies_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread accepter_;
  std::mutex lock_;
  std::vector<int> fds_;
  std::vector<std::thread> serving_;
};

class Peer {
 public:
  virtual ~Peer() = default;
  // One request and its reply; false when it failed or the reply was wrong.
  virtual bool RoundTrip(double* seconds) = 0;
};

// The socket client, as the game frame uses it.
class Ours : public Peer {
 public:
  Ours(const LeanServer& server, const Bytes& body) : body_(body) {
    socket_.SetCodec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0);
    ok_ = socket_.Connect("127.0.0.1", server.Port(), 10, &sink_, 0, QMT_GREETING, QMT_GREETING_LENGTH,
                          10000) == 1;
    request_.header.SetId(222080);
    QmtSetMessageData(&request_, body.data(), static_cast<int32_t>(body.size()));
    delivery_.replyWanted = 1;
  }
  ~Ours() override {
    QmtFreeMessage(&request_);
    socket_.Close();
  }
  bool RoundTrip(double* seconds) override {
    if (!ok_) return false;
    QmtMessage reply;
    int timedOut = 0;
    const auto start = Clock::now();
    const int sent = socket_.SendRequest(delivery_, request_, &reply, &timedOut, 5000);
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool good = sent && reply.header.Id() == 10 && reply.dataLength == static_cast<int32_t>(body_.size()) &&
                      (body_.empty() || std::memcmp(reply.data, body_.data(), body_.size()) == 0);
    QmtFreeMessage(&reply);
    return good;
  }

 private:
  class NullSink : public QmtMessageSink {
   public:
    bool PostNetMessage(QmtNetHeader*, QmtMessage*) override { return false; }
  };
  const Bytes& body_;
  NullSink sink_;
  CQmtSocket socket_{nullptr, 0, 0, 0, 1, 4000};
  QmtMessage request_;
  QmtNetHeader delivery_;
  bool ok_ = false;
};

// Writes the same request packets each time; the server answers with the
// reply of the next sequence.
class RawBase : public Peer {
 protected:
  RawBase(const LeanServer& server, const Bytes& body)
      : server_(server), request_(RequestPackets(body, 1)), fd_(netbench::ConnectTo(server.Port())) {
    const std::vector<uint8_t> greeting = QmtBuildRawBlock(QMT_GREETING, QMT_GREETING_LENGTH);
    ok_ = fd_ >= 0 && netbench::WriteAll(fd_, greeting.data(), greeting.size());
  }
  ~RawBase() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // The reply to this peer's next request (the server answers its k-th
  // request with the reply of sequence k).
  bool Check(const uint8_t* reply, size_t length, int32_t sequence) {
    const int32_t k = ++answered_;
    const Bytes& want = server_.Reply(k);
    return sequence == k && length == want.size() && std::memcmp(reply, want.data(), length) == 0;
  }
  const LeanServer& server_;
  int32_t answered_ = 0;
  const Bytes request_;
  int fd_;
  bool ok_ = false;
};

class RawPingPong : public RawBase {
 public:
  RawPingPong(const LeanServer& server, const Bytes& body) : RawBase(server, body), reader_(fd_) {}
  bool RoundTrip(double* seconds) override {
    if (!ok_) return false;
    const uint8_t* reply = nullptr;
    size_t length = 0;
    int32_t sequence = 0;
    const auto start = Clock::now();
    const bool done = netbench::WriteAll(fd_, request_.data(), request_.size()) &&
                      reader_.ReadMessage(&reply, &length, &sequence);
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return done && Check(reply, length, sequence);
  }

 private:
  netbench::PacketReader reader_;
};

class RawHandOff : public RawBase {
 public:
  RawHandOff(const LeanServer& server, const Bytes& body) : RawBase(server, body) {
    reader_ = std::thread([this] {
      netbench::PacketReader reader(fd_);
      for (;;) {
        const uint8_t* reply = nullptr;
        size_t length = 0;
        int32_t sequence = 0;
        const bool got = reader.ReadMessage(&reply, &length, &sequence);
        std::lock_guard<std::mutex> g(lock_);
        done_ = true;
        good_ = got && Check(reply, length, sequence);
        ended_ = !got;
        signal_.notify_one();
        if (!got) return;
      }
    });
  }
  ~RawHandOff() override {
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    reader_.join();
  }
  bool RoundTrip(double* seconds) override {
    if (!ok_) return false;
    const auto start = Clock::now();
    if (!netbench::WriteAll(fd_, request_.data(), request_.size())) return false;
    std::unique_lock<std::mutex> lk(lock_);
    signal_.wait(lk, [this] { return done_; });
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done_ = false;
    return good_ && !ended_;
  }

 private:
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable signal_;
  bool done_ = false;
  bool good_ = false;
  bool ended_ = false;
};

void BM_RequestRoundTrip(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const int perRound = n >= 16384 ? 31 : 61;
  const Bytes body = qmt_test::Pattern(n);
  LeanServer server(body, perRound * (kRounds + 1) + 16);
  Ours ours(server, body);
  RawPingPong raw(server, body);
  RawHandOff handOff(server, body);
  Peer* peers[3] = {&ours, &raw, &handOff};
  std::vector<double> toRaw, toHandOff, oursUs, rawUs, handOffUs;
  for (auto _ : state) {
    // Round 0 warms every path up and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
      // The three take turns request by request, each in turn going first,
      // so a change in the machine's load falls on all of them alike.
      // A round's time of each is the median of its requests, so that one
      // request that the busy machine held up does not decide the round.
      std::vector<double> times[3];
      for (int i = 0; i < perRound; ++i) {
        for (int k = 0; k < 3; ++k) {
          const int who = (i + k) % 3;
          double seconds = 0;
          if (!peers[who]->RoundTrip(&seconds)) {
            netbench::Fail(state, who == 0 ? "request failed or its reply was wrong"
                                         : "a raw peer's reply was wrong");
            return;
          }
          times[who].push_back(seconds);
        }
      }
      if (round == 0) continue;
      const double t[3] = {netbench::Median(times[0]), netbench::Median(times[1]), netbench::Median(times[2])};
      toRaw.push_back(t[0] / t[1]);
      toHandOff.push_back(t[0] / t[2]);
      oursUs.push_back(t[0] * 1e6);
      rawUs.push_back(t[1] * 1e6);
      handOffUs.push_back(t[2] * 1e6);
    }
    state.SetIterationTime(netbench::Median(oursUs) * 1e-6);
  }
  const double r1 = netbench::Median(toRaw), r2 = netbench::Median(toHandOff);
  state.counters["ours_us"] = netbench::Median(oursUs);
  state.counters["raw_us"] = netbench::Median(rawUs);
  state.counters["handoff_us"] = netbench::Median(handOffUs);
  state.counters["to_raw"] = r1;
  state.counters["to_handoff"] = r2;
  std::printf("round trip %6zu B: ours %.1f us, raw ping-pong %.1f us, with hand-off %.1f us; "
              "ratio to raw %.2f, to hand-off %.2f\n",
              n, netbench::Median(oursUs), netbench::Median(rawUs), netbench::Median(handOffUs), r1, r2);
}
BENCHMARK(BM_RequestRoundTrip)
    ->Arg(28)
    ->Arg(1024)
    ->Arg(6144)
    ->Arg(16384)
    ->Arg(65536)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return netbench::RunBenchmarks(argc, argv); }
