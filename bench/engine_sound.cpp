// One MIDI scheduling pass (60 ms of a dense piece: the stream plays what
// falls due and the player refills the buffers it hands back) against a
// plain loop dispatching the same events from a decoded list; and starting a
// cached sound through the music module (name key, cache, play, listing,
// then its stop) against the bare voice play and stop of platform/audio.
// Rounds alternate between the two sides; "ratio" is ours over the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game_core.h"
#include "engine/midi_player.h"
#include "engine/music_module.h"
#include "engine/resource_module.h"
#include "platform/audio.h"
#include "platform/bytes.h"
#include "platform/midi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kPassUs = 60000;

class CountingSink : public platform::midi::Sink {
 public:
  void Event(uint64_t tick, uint32_t message) override { sum += tick ^ message; }
  void Reset() override {}
  uint64_t sum = 0;
};

void AppendVar(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[5];
  int n = 0;
  b[n++] = v & 0x7F;
  while ((v >>= 7) != 0) b[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(b[--n]);
}

// Notes every 4 ticks at 480 ticks a quarter, 120 a minute: about 100
// events in a 60 ms pass.
std::vector<uint8_t> DenseSong(int notes) {
  std::vector<uint8_t> t;
  for (int i = 0; i < notes; ++i) {
    AppendVar(t, 4);
    t.insert(t.end(), {0x90, static_cast<uint8_t>(40 + i % 40), static_cast<uint8_t>(i % 2 ? 0 : 90)});
  }
  t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd'};
  platform::AppendBe32(f, 6);
  platform::AppendBe16(f, 0);
  platform::AppendBe16(f, 1);
  platform::AppendBe16(f, 480);
  f.insert(f.end(), {'M', 'T', 'r', 'k'});
  platform::AppendBe32(f, static_cast<uint32_t>(t.size()));
  f.insert(f.end(), t.begin(), t.end());
  return f;
}

// The peer: the same events decoded once, dispatched by time in a loop.
struct DecodedEvent {
  double us;
  uint32_t message;
};

void BM_MidiSchedulingPass(benchmark::State& state) {
  const std::vector<uint8_t> song = DenseSong(200000);
  CountingSink sink;
  MidiPlayer player(&sink, true);
  if (!player.Load(song.data(), static_cast<uint32_t>(song.size())) || !player.Play(true)) {
    state.SkipWithError("the piece did not load");
    return;
  }
  std::vector<DecodedEvent> decoded;
  for (int i = 0; i < 200000; ++i)
    decoded.push_back({(i + 1) * 4 * 500000.0 / 480, static_cast<uint32_t>(0x90 | (40 + i % 40) << 8)});
  size_t next = 0;
  double peerNow = 0;
  double ours = 0, peer = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    player.GetStream()->Advance(kPassUs);
    ours += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    peerNow += kPassUs;
    for (; next < decoded.size() && decoded[next].us <= peerNow; ++next) sink.Event(next, decoded[next].message);
    if (next == decoded.size()) next = 0, peerNow = 0;
    peer += std::chrono::duration<double>(Clock::now() - start).count();
    ++rounds;
  }
  benchmark::DoNotOptimize(sink.sum);
  if (rounds && peer > 0) {
    state.counters["pass_us"] = ours / static_cast<double>(rounds) * 1e6;
    state.counters["ratio"] = ours / peer;
  }
}
BENCHMARK(BM_MidiSchedulingPass);

uint8_t* SineWav(uint32_t frames) {
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
  platform::AppendLe32(w, 36 + frames * 2);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  for (uint32_t v : {16u, 1u | (1u << 16), 44100u, 88200u, 2u | (16u << 16)}) platform::AppendLe32(w, v);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  platform::AppendLe32(w, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) w.insert(w.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i)});
  auto* p = static_cast<uint8_t*>(std::malloc(w.size()));
  std::memcpy(p, w.data(), w.size());
  return p;
}

void BM_StartCachedSound(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  GameCore core;
  core.Init(nullptr);
  auto* resources = new ResourceModule;
  auto* music = new MusicModule;
  core.LoadModule(resources, true, false);
  if (core.LoadModule(music, true, false) != ORBILON_RETURN_SUCCESS) {
    state.SkipWithError("no audio device");
    return;
  }
  const uint32_t frames = 4410;
  resources->AddMemory(nullptr, "hit.wav", SineWav(frames), 44 + frames * 2);
  const uint32_t cached = music->PlaySound("sound\\hit.wav", 1, nullptr);
  music->Stop(cached);
  uint8_t* raw = SineWav(frames);
  const platform::audio::Voice bare = platform::audio::CreateVoice(raw, 44 + frames * 2);
  std::free(raw);
  double ours = 0, peer = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const uint32_t ch = music->PlaySound("sound\\hit.wav", 1, nullptr);
    music->Stop(ch);
    ours += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    platform::audio::Play(bare, true);
    platform::audio::Stop(bare);
    peer += std::chrono::duration<double>(Clock::now() - start).count();
    ++rounds;
  }
  platform::audio::FreeVoice(bare);
  if (rounds && peer > 0) {
    state.counters["start_us"] = ours / static_cast<double>(rounds) * 1e6;
    state.counters["ratio"] = ours / peer;
  }
  core.UnloadAllModules();
}
BENCHMARK(BM_StartCachedSound);

}  // namespace

BENCHMARK_MAIN();
