// The engine kernel's hot paths: one frame over five modules, posted
// messages carried to their module, and the block pool against the heap.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/block_pool.h"
#include "engine/game_core.h"

namespace {

// Times the engine core with a synthetic clock and trivial modules, so the figures reflect
// dispatch and allocation rather than module work. Each Counter call moves time on by 5 at a
// frequency of 1000, which is 5 ms a reading, while Ticks reports the same time without advancing
// it. The frame benchmarks load five Sink modules and call GameCore::Run; the two record
// benchmarks hold 128 blocks of 16 bytes at once.
class SteppingClock : public CoreClockSource {
 public:
  int64_t Counter() override { return now += 5; }
  int64_t Frequency() override { return 1000; }
  uint32_t Ticks() override { return static_cast<uint32_t>(now); }
  int64_t now = 0;
};

class Sink : public Module {
 public:
  explicit Sink(int id) : id_(id) {}
  bool Init() override { return true; }
  bool Release() override { return true; }
  int Run() override {
    DrainMessages();
    return 0;
  }
  int GetModuleID() override { return id_; }
  const char* GetModuleName() override { return "Sink"; }
  int OnMessage(int, std::intptr_t p, std::intptr_t) override {
    sum += p;
    return ORBILON_RETURN_SUCCESS;
  }
  std::intptr_t sum = 0;

 private:
  int id_;
};

void LoadFive(GameCore& core) {
  // Odd and even ids get different last arguments, so the five modules are loaded with a mix of
  // both settings.
  for (int id = MODULE_RESOURCE; id <= MODULE_INPUT; ++id) core.LoadModule(new Sink(id), true, id % 2 == 1);
}

void BM_IdleFrame(benchmark::State& state) {
  SteppingClock clock;
  GameCore core(&clock);
  LoadFive(core);
  for (auto _ : state) core.Run();
}
BENCHMARK(BM_IdleFrame);

void BM_FrameWithPostedMessages(benchmark::State& state) {
  SteppingClock clock;
  GameCore core(&clock);
  LoadFive(core);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Messages go round the five consecutive ids: i = 7 goes to MODULE_RESOURCE + 2.
    for (int i = 0; i < n; ++i) core.PostMessage(MODULE_RESOURCE + i % 5, 1, i, 0);
    core.Run();
  }
  // Counts messages, not frames, so the rate is comparable between 16 and 1024 posts.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithPostedMessages)->Arg(16)->Arg(1024);

void BM_BlockPoolRecords(benchmark::State& state) {
  BlockPool pool(16, 256);
  std::vector<void*> live(128);
  for (auto _ : state) {
    for (auto& p : live) p = pool.Alloc(16);
    for (void* p : live) pool.Free(p);
    pool.Reset();
  }
  state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_BlockPoolRecords);

void BM_HeapRecords(benchmark::State& state) {
  std::vector<char*> live(128);
  for (auto _ : state) {
    for (auto& p : live) {
      p = new char[16];
      // Makes the pointer escape; otherwise the compiler may remove the new and delete pair.
      benchmark::DoNotOptimize(p);
    }
    for (char* p : live) delete[] p;
  }
  state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_HeapRecords);

}  // namespace

BENCHMARK_MAIN();
