// The MIDI stream service: a stream opened with a callback takes queued
// buffers of timed records {delta ticks, stream id, event word}, plays each
// event at its tick by the time division and the current tempo (tempo
// records change it), reports events that ask for it and every buffer it is
// done with, and can be restarted, paused, stopped (every queued buffer comes
// back), reset and closed. Events go to a sink: the General MIDI synthesiser
// (FluidSynth with a soundfont, rendered into the audio device's music hook)
// by default, silent when there is no soundfont or no device; or a sink of
// the caller's (tests record what was played and when).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::midi {

// Bytes of one stream record; the words are little-endian.
inline constexpr uint32_t kRecordSize = 12;
// The event word: the low 24 bits carry the event, bits 24-29 its kind.
inline constexpr uint32_t kKindShort = 0x00;  // a channel message: status | data1 << 8 | data2 << 16
inline constexpr uint32_t kKindTempo = 0x01;  // microseconds per quarter note
inline constexpr uint32_t kKindNop = 0x02;
// Set in an event word: a position notice when the event is played.
inline constexpr uint32_t kCallbackBit = 0x40000000;
inline constexpr uint32_t kDefaultTempo = 500000;
inline constexpr uint32_t kDefaultDivision = 96;

inline constexpr uint32_t EventKind(uint32_t word) { return (word >> 24) & 0x3F; }

// Results of the stream calls.
enum Result : int { kOk = 0, kInvalid = 11, kStillPlaying = 33 };

// One buffer of records, owned by the caller; the stream holds it from Out
// until it hands it back with a Done notice.
struct Buffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;    // bytes of room
  uint32_t recorded = 0;  // bytes of records, a multiple of kRecordSize
  uint32_t offset = 0;    // with a Position notice: the record being played
  bool queued = false;
  void* user = nullptr;   // the caller's
};

enum class Notice { Open, Close, Done, Position };

// Runs on the stream's scheduler thread (and, for Done, on the thread that
// stops or closes the stream). It may queue buffers again.
using Callback = void (*)(Notice notice, void* instance, Buffer* buffer);

// Where played events go. tick: the stream tick the event was scheduled for.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Event(uint64_t tick, uint32_t message) = 0;
  // Every sounding note of every channel ends at once.
  virtual void Reset() = 0;
};

// The soundfont the synthesiser loads: the given path, or when empty the
// first General MIDI soundfont found in the system's soundfont folders.
void SetSoundFontPath(const std::string& path);
// The shared synthesiser, made on first use; null (silence) without a
// soundfont or an audio device.
Sink* SynthSink();
// Releases the synthesiser (at the end of the program's audio).
void ShutdownSynth();

class Stream {
 public:
  struct Options {
    Sink* sink = nullptr;      // null: SynthSink(), or nowhere
    bool manualClock = false;  // no thread: time passes only through Advance
  };

  // Opens paused at tick 0 with the default division and tempo.
  static std::unique_ptr<Stream> Open(Callback callback, void* instance, const Options& options);
  // Stops (every buffer comes back) and sends the Close notice.
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int SetTimeDivision(uint32_t ticksPerQuarter);
  uint32_t GetTimeDivision() const;
  uint32_t GetTempo() const;
  int Out(Buffer* buffer);
  int Restart();
  int Pause();
  // Hands back every queued buffer before it returns; the tick goes to 0.
  int Stop();
  int Reset();
  bool IsRunning() const;
  uint64_t GetTick() const;
  size_t QueuedCount() const;
  // Manual clock only: lets that much time pass, playing what falls due.
  void Advance(uint64_t microseconds);

 private:
  struct State;
  Stream();
  void Run();
  void Play(uint64_t microseconds);
  std::unique_ptr<State> s_;
};

}  // namespace platform::midi
