// Standard MIDI files written by the tests: tracks of {delta, bytes} events
// put together with their chunk headers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/bytes.h"

namespace midi_file {

struct Event {
  uint32_t delta;
  std::vector<uint8_t> bytes;
};

inline void AppendVarLength(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[5];
  int n = 0;
  b[n++] = v & 0x7F;
  while ((v >>= 7) != 0) b[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(b[--n]);
}

inline std::vector<uint8_t> Track(std::initializer_list<Event> events) {
  std::vector<uint8_t> data;
  for (const Event& e : events) {
    AppendVarLength(data, e.delta);
    data.insert(data.end(), e.bytes.begin(), e.bytes.end());
  }
  return data;
}

inline std::vector<uint8_t> File(uint16_t format, uint16_t division, std::initializer_list<std::vector<uint8_t>> tracks) {
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd'};
  platform::AppendBe32(f, 6);
  platform::AppendBe16(f, format);
  platform::AppendBe16(f, static_cast<uint16_t>(tracks.size()));
  platform::AppendBe16(f, division);
  for (const std::vector<uint8_t>& t : tracks) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    platform::AppendBe32(f, static_cast<uint32_t>(t.size()));
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

inline std::vector<uint8_t> Tempo(uint32_t us) {
  return {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)};
}
inline std::vector<uint8_t> EndOfTrack() { return {0xFF, 0x2F, 0x00}; }

// Two tracks at 96 ticks a quarter: the tempo halves at tick 192; the second
// track sets an instrument, plays two notes with running status, turns its
// volume to 64 at tick 96 and carries a SysEx; both end at tick 384.
inline std::vector<uint8_t> TwoTrackSong() {
  return File(1, 96,
              {Track({{0, Tempo(500000)}, {192, Tempo(250000)}, {192, EndOfTrack()}}),
               Track({{0, {0xC0, 0x00}},
                      {0, {0x90, 60, 100}},
                      {96, {60, 0}},  // running status: note 60 off
                      {0, {0xB0, 7, 64}},
                      {96, {0x90, 64, 90}},
                      {50, {0xF0, 0x02, 0x7E, 0xF7}},
                      {46, {0x80, 64, 0}},
                      {96, EndOfTrack()}})});
}

}  // namespace midi_file
