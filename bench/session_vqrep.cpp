// Replay playback in a long bout (3000 records on a table of four): seeking
// to the end and one step back from there, with the player's checkpoints,
// beside a player that keeps none and replays from the first record as a
// replay player without an index would, in alternating rounds. "ratio" is
// ours over that peer; "frame_ratio" is ours over a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "session/game_app.h"
#include "session/game_notify.h"
#include "session/vqrep_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRecords = 3000;

// The discards and draws of the table, as a table view keeps them; part of
// the replay state so checkpoints carry them.
class BenchApp : public CGameApp {
 public:
  class Notify : public CGameNotify {
   public:
    Notify(GameNotifyHost* host, BenchApp& app) : CGameNotify(host), app_(app) {}
    int DispatchMessage(int32_t id, const uint8_t* d, int32_t n) override {
      if (id == 222170 && n >= 88) app_.table.push_back(platform::GetLeI32(d + 84));
      if (id == 229160 && n >= 8) app_.table.push_back(-platform::GetLeI32(d + 4));
      return id == 222170 || id == 229160 ? 1 : CGameNotify::DispatchMessage(id, d, n);
    }

   private:
    BenchApp& app_;
  };
  BenchApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
  GameNotifyLink* GetNotify() override { return &notify; }
  void SaveReplayState(std::vector<uint8_t>* out) override {
    CGameApp::SaveReplayState(out);
    for (int32_t v : table) platform::AppendLe32(*out, static_cast<uint32_t>(v));
  }
  bool RestoreReplayState(const uint8_t* in, size_t length) override {
    std::vector<uint8_t> base;
    CGameApp::SaveReplayState(&base);
    if (!CGameApp::RestoreReplayState(in, base.size())) return false;
    table.clear();
    for (size_t at = base.size(); at + 4 <= length; at += 4) table.push_back(platform::GetLeI32(in + at));
    return true;
  }
  std::vector<int32_t> table;
  GameNotifyHost host;
  Notify notify{&host, *this};
};

std::vector<uint8_t> LongBout() {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  BenchApp app;
  app.SetChairNO(0);
  CVqRepRecorder r(app, nullptr);
  r.BeginRecord();
  r.WriteGameRecord();
  std::vector<uint8_t> start(948, 0), draw(16, 0), thrown(88, 0);
  r.AddRecord(211040, start.data(), static_cast<uint32_t>(start.size()));
  for (int i = 1; i < kRecords; ++i) {
    clock.Advance(400);
    if (i % 2) {
      platform::PutLeI32(draw.data(), i % 4);
      platform::PutLeI32(draw.data() + 4, i);
      r.AddRecord(229160, draw.data(), static_cast<uint32_t>(draw.size()));
    } else {
      platform::PutLeI32(thrown.data() + 4, i % 4);
      platform::PutLeI32(thrown.data() + 84, i);
      r.AddRecord(222170, thrown.data(), static_cast<uint32_t>(thrown.size()));
    }
  }
  std::vector<uint8_t> image(r.GetData(), r.GetData() + r.GetSize());
  platform::PutLe32(image.data() + VqRepHeader::kBodyLength, static_cast<uint32_t>(image.size() - VqRepHeader::kSize));
  return MakeVqRepFile(VqRepForm::kNormal, image);
}

struct Loaded {
  BenchApp app;
  CVqRepRecorder player{app, nullptr};
  explicit Loaded(const std::vector<uint8_t>& file, bool checkpoints) {
    if (!checkpoints) player.SetCheckpointSpan(0);
    ok = player.Load(file.data(), file.size()) && player.RecordCount() == kRecords;
  }
  bool ok = false;
};

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void Report(benchmark::State& state, double ours, double peer) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["peer_ms"] = peer / n;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
  state.counters["frame_ratio"] = ours / n / kFrameMs;
}

// From the start to the last record. The first seek plays every record
// once and leaves the checkpoints; a later one starts from the last of them.
void BM_SeekToEnd(benchmark::State& state) {
  const std::vector<uint8_t> file = LongBout();
  Loaded ours(file, true), peer(file, false);
  if (!ours.ok || !peer.ok) {
    state.SkipWithError("the replay was refused");
    return;
  }
  auto t = Clock::now();
  ours.player.SeekToIndex(kRecords);
  state.counters["first_ms"] = Ms(t);
  double oursMs = 0, peerMs = 0;
  for (auto _ : state) {
    ours.player.SeekToIndex(0);
    peer.player.SeekToIndex(0);
    t = Clock::now();
    ours.player.SeekToIndex(kRecords);
    oursMs += Ms(t);
    t = Clock::now();
    peer.player.SeekToIndex(kRecords);
    peerMs += Ms(t);
  }
  if (ours.app.table != peer.app.table) state.SkipWithError("the two players disagree");
  Report(state, oursMs, peerMs);
}
BENCHMARK(BM_SeekToEnd)->UseRealTime();

// One step back from the last record.
void BM_StepBackAtEnd(benchmark::State& state) {
  const std::vector<uint8_t> file = LongBout();
  Loaded ours(file, true), peer(file, false);
  if (!ours.ok || !peer.ok) {
    state.SkipWithError("the replay was refused");
    return;
  }
  ours.player.SeekToIndex(kRecords);
  peer.player.SeekToIndex(kRecords);
  double oursMs = 0, peerMs = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    ours.player.StepBack();
    oursMs += Ms(t);
    t = Clock::now();
    peer.player.StepBack();
    peerMs += Ms(t);
    if (ours.app.table != peer.app.table) {
      state.SkipWithError("the two players disagree");
      break;
    }
    ours.player.SeekToIndex(kRecords);
    peer.player.SeekToIndex(kRecords);
  }
  Report(state, oursMs, peerMs);
}
BENCHMARK(BM_StepBackAtEnd)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
