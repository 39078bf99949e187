// Test helpers for what the audio device plays: a sine wave as a WAV file in
// memory, and a tap on the mixed output that keeps the loudest sample of
// each span a test listens to.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/bytes.h"

namespace audio_probe {

// 16-bit mono PCM at 44,100 Hz.
inline std::vector<uint8_t> SineWav(double seconds, double amplitude, double hz = 440.0) {
  const auto frames = static_cast<uint32_t>(seconds * 44100);
  std::vector<uint8_t> w;
  const auto text = [&](const char* s) { w.insert(w.end(), s, s + 4); };
  text("RIFF");
  platform::AppendLe32(w, 36 + frames * 2);
  text("WAVE");
  text("fmt ");
  platform::AppendLe32(w, 16);
  platform::AppendLe32(w, 1 | (1u << 16));  // PCM, mono
  platform::AppendLe32(w, 44100);
  platform::AppendLe32(w, 44100 * 2);
  platform::AppendLe32(w, 2 | (16u << 16));  // block align, bits
  text("data");
  platform::AppendLe32(w, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * hz * i / 44100));
    w.push_back(static_cast<uint8_t>(v));
    w.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return w;
}

// The loudest sample since the last Reset, from the post-mix tap.
class Tap {
 public:
  Tap() { platform::audio::SetMixTap(&Tap::See, this); }
  ~Tap() { platform::audio::SetMixTap(nullptr, nullptr); }
  void Reset() { peak_ = 0; }
  // Listens for ms of real time (the dummy driver plays in real time).
  int Listen(int ms) {
    Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return peak_.load();
  }
  int Peak() const { return peak_.load(); }

 private:
  static void See(void* user, const int16_t* s, int n) {
    auto* self = static_cast<Tap*>(user);
    int peak = self->peak_.load();
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    self->peak_ = peak;
  }
  std::atomic<int> peak_{0};
};

}  // namespace audio_probe
