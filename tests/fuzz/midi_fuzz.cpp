// libFuzzer target: standard MIDI files from arbitrary bytes, loaded by the
// MIDI player and played (looping, so rewinds are exercised) through the
// stream service on its manual clock. Nothing may be read past a track.
#include <cstddef>
#include <cstdint>

#include "engine/midi_player.h"
#include "platform/midi.h"

namespace {

class Discard : public platform::midi::Sink {
 public:
  void Event(uint64_t, uint32_t) override {}
  void Reset() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  Discard sink;
  MidiPlayer player(&sink, true);
  if (!player.Load(data, static_cast<uint32_t>(size))) return 0;
  player.Play(true);
  for (int i = 0; i < 64 && player.GetStream() != nullptr; ++i) player.GetStream()->Advance(20000);
  player.Stop(true);
  player.Play(false);
  for (int i = 0; i < 64 && player.GetStream() != nullptr; ++i) {
    player.GetStream()->Advance(20000);
    player.FinishEnded();
  }
  return 0;
}
