// A burst of notifications written at once, until every one has reached the
// owner. The time per notification must stay flat as the burst grows: the
// reassembly is linear in the bytes buffered.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/qmt_key.h"
#include "net/qmt_socket.h"
#include "net/support/loopback_peer.h"

namespace {

class CountingSink : public QmtMessageSink {
 public:
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override {
    QmtDeleteNetRecords(header, message);
    std::lock_guard<std::mutex> lk(lock_);
    ++count_;
    signal_.notify_all();
    return true;
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lk(lock_);
    return signal_.wait_for(lk, std::chrono::seconds(60), [&] { return count_ >= count; });
  }

 private:
  std::mutex lock_;
  std::condition_variable signal_;
  size_t count_ = 0;
};

void BM_NotificationBurst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  qmt_test::WireCodec codec{QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0, 4000};
  qmt_test::LoopbackPeer peer(codec);
  CountingSink sink;
  CQmtSocket socket(nullptr, 0, 0, 0, 1, 4000);
  socket.SetCodec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, 0);
  if (!socket.Connect("127.0.0.1", peer.Port(), 10, &sink, 0, QMT_GREETING, QMT_GREETING_LENGTH,
                      10000) ||
      !peer.Accept()) {
    state.SkipWithError("connect failed");
    return;
  }
  qmt_test::Bytes greeting;
  peer.ReadGreeting(&greeting);
  qmt_test::Bytes burst;
  for (int i = 0; i < count; ++i) {
    const qmt_test::Bytes one = peer.BuildMessageBytes(
        1, i + 1, qmt_test::MakeMessage(300000 + i, qmt_test::Bytes(6072, static_cast<uint8_t>(i))));
    burst.insert(burst.end(), one.begin(), one.end());
  }
  size_t delivered = 0;
  for (auto _ : state) {
    std::thread writer([&] { peer.Send(burst); });
    delivered += static_cast<size_t>(count);
    if (!sink.WaitFor(delivered)) state.SkipWithError("notifications lost");
    writer.join();
  }
  socket.Close();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(burst.size()));
  state.counters["per_notice"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NotificationBurst)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
