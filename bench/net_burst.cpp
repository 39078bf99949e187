// A burst of 6 KB notifications written at once, until every one has been
// taken off the owner's thread queue (the real sink, as the game frame's
// communication thread takes them), side by side with a raw read of the same
// bytes on another loopback connection. The two take turns; the ratio
// printed is the median of the per-round ratios of our time to the raw
// read's. Every notification is counted and its id checked.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "net/qmt_key.h"
#include "net/qmt_socket.h"
#include "net/support/loopback_peer.h"
#include "platform/threads.h"
#include "support/net_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 11;
constexpr int32_t kFirstId = 300000;

// The owner's thread: takes each message off the queue and frees it.
class QueueOwner {
 public:
  QueueOwner() : sink_(&queue_) {
    thread_ = std::thread([this] {
      platform::ThreadMessage m;
      while (queue_.Wait(m)) {
        auto* header = reinterpret_cast<QmtNetHeader*>(m.wparam);
        auto* message = reinterpret_cast<QmtMessage*>(m.lparam);
        const int32_t id = message->header.Id();
        QmtDeleteNetRecords(header, message);
        std::lock_guard<std::mutex> lk(lock_);
        if (id != kFirstId + static_cast<int32_t>(taken_)) wrong_ = true;
        ++taken_;
        if (taken_ >= target_) signal_.notify_all();
      }
    });
  }
  ~QueueOwner() {
    queue_.Close();
    thread_.join();
  }
  QmtMessageSink* Sink() { return &sink_; }
  // Waits until count messages have been taken in all; false on a wrong one or after a minute.
  bool WaitFor(uint64_t count) {
    std::unique_lock<std::mutex> lk(lock_);
    target_ = count;
    return signal_.wait_for(lk, std::chrono::seconds(60), [&] { return taken_ >= count; }) && !wrong_;
  }
  // The id numbering restarts with each burst.
  void Restart() {
    std::lock_guard<std::mutex> lk(lock_);
    taken_ = 0;
    target_ = 0;
  }

 private:
  platform::ThreadQueue queue_;
  QmtQueueSink sink_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable signal_;
  uint64_t taken_ = 0;
  uint64_t target_ = 0;
  bool wrong_ = false;
};

void BM_NotificationBurst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  qmt_test::WireCodec codec{QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, 4000};
  qmt_test::LoopbackPeer peer(codec);
  QueueOwner owner;
  CQmtSocket socket(nullptr, 0, 0, 0, 1, 4000);
  socket.SetCodec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0);
  if (!socket.Connect("127.0.0.1", peer.Port(), 10, owner.Sink(), 0, QMT_GREETING, QMT_GREETING_LENGTH,
                      10000) ||
      !peer.Accept()) {
    netbench::Fail(state, "connect failed");
    return;
  }
  qmt_test::Bytes greeting;
  peer.ReadGreeting(&greeting);
  qmt_test::Bytes burst;
  for (int i = 0; i < count; ++i) {
    const qmt_test::Bytes one = peer.BuildMessageBytes(
        1, i + 1, qmt_test::MakeMessage(kFirstId + i, qmt_test::Bytes(6072, static_cast<uint8_t>(i))));
    burst.insert(burst.end(), one.begin(), one.end());
  }

  // The raw peer: the same bytes down a plain loopback connection.
  uint16_t port = 0;
  const int listener = netbench::Listen(&port);
  const int rawWriter = netbench::ConnectTo(port);
  const int rawReader = netbench::AcceptFrom(listener);
  std::vector<uint8_t> sink(1 << 16);

  std::vector<double> ratios, oursMs, rawMs;
  for (auto _ : state) {
    for (int round = 0; round <= kRounds; ++round) {
      double seconds[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const int who = (round + k) % 2;
        const auto start = Clock::now();
        if (who == 0) {
          owner.Restart();
          std::thread writer([&] { peer.Send(burst); });
          const bool all = owner.WaitFor(static_cast<uint64_t>(count));
          seconds[0] = std::chrono::duration<double>(Clock::now() - start).count();
          writer.join();
          if (!all) {
            netbench::Fail(state, "notifications lost or out of order");
            return;
          }
        } else {
          std::thread writer([&] { netbench::WriteAll(rawWriter, burst.data(), burst.size()); });
          size_t got = 0;
          while (got < burst.size()) {
            const ssize_t r = ::recv(rawReader, sink.data(), sink.size(), 0);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
          }
          seconds[1] = std::chrono::duration<double>(Clock::now() - start).count();
          writer.join();
          if (got != burst.size()) {
            netbench::Fail(state, "the raw read came short");
            return;
          }
        }
      }
      if (round == 0) continue;  // warming up
      ratios.push_back(seconds[0] / seconds[1]);
      oursMs.push_back(seconds[0] * 1e3);
      rawMs.push_back(seconds[1] * 1e3);
    }
    state.SetIterationTime(netbench::Median(oursMs) * 1e-3);
  }
  socket.Close();
  ::close(rawWriter);
  ::close(rawReader);
  ::close(listener);
  const double ratio = netbench::Median(ratios);
  state.counters["ours_ms"] = netbench::Median(oursMs);
  state.counters["raw_ms"] = netbench::Median(rawMs);
  state.counters["per_notice_us"] = netbench::Median(oursMs) * 1e3 / count;
  state.counters["to_raw"] = ratio;
  std::printf("burst of %d x 6 KB: ours %.2f ms (%.2f us each), raw read %.2f ms; ratio %.2f\n", count,
              netbench::Median(oursMs), netbench::Median(oursMs) * 1e3 / count, netbench::Median(rawMs), ratio);
}
BENCHMARK(BM_NotificationBurst)->Arg(250)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return netbench::RunBenchmarks(argc, argv); }
