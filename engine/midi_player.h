// MidiPlayer: plays one standard MIDI file through the MIDI stream service.
// It merges the file's tracks by tick into two small buffers of stream
// records (about 60 ms of music each) and refills each one as the service
// hands it back, so pause, stop and volume changes take effect quickly and
// the file is never converted at once. The service's thread and the UI
// thread share the player's state under the player's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/midi.h"

// One track of the file: a window of the player's bytes.
struct MidiTrack {
  uint32_t flags = 0;  // kTrackEnded
  uint32_t size = 0;
  uint32_t start = 0;  // offset of the data in the file
  uint32_t pos = 0;    // read position, from start
  uint32_t nextTick = 0;
  uint8_t runningStatus = 0;
};

// One event read from a track. SysEx and meta data point into the file.
struct MidiEvent {
  uint32_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;  // the meta type for 0xFF
  uint8_t data2 = 0;
  uint32_t length = 0;  // 2 or 3 for a channel message, else the data's
  const uint8_t* data = nullptr;
};

// A buffer handed to the stream and what the merge knows of it.
struct MidiStreamBuffer {
  platform::midi::Buffer header;
  uint32_t capacity = 0;
  uint32_t written = 0;
  uint64_t firstTick = 0;
  uint32_t spanFlag = 0;
  std::vector<uint8_t> data;
};

class MidiPlayer {
 public:
  static constexpr uint32_t kBufferBytes = 1024;
  static constexpr int kBufferCount = 2;
  static constexpr uint32_t kSpanMs = 60;
  static constexpr uint32_t kTrackEnded = 0x1;
  // Controller 7 volume notices for a window, as (player, volume << 16 | channel).
  static constexpr uint32_t kVolumeMessage = 0x417;

  enum State : int { kIdle = 0, kStopping = 100, kStopped = 200, kEnding = 300 };
  // Results of the merge.
  enum MergeResult : int {
    kReadFailed = -101,
    kReadError = -102,
    kAllEnded = -103,
    kBufferFull = -104,
    kMetaSkipped = -105,
  };
  enum MergeFlag : uint32_t { kMergeEnded = 1, kMergeError = 2, kMergePending = 4 };

  using VolumeNotify = std::function<void(MidiPlayer* player, uint32_t volumeAndChannel)>;

  // sink and manualClock are handed to the stream (null: the synthesiser).
  explicit MidiPlayer(platform::midi::Sink* sink = nullptr, bool manualClock = false);
  // Stops without re-arming and closes the stream.
  virtual ~MidiPlayer();
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  virtual void OnError(int result) { (void)result; }
  virtual void OnParseError(int track, const char* text) { (void)track, (void)text; }
  virtual void OnOpen() {}
  virtual void OnClose() {}
  // A buffer came back (on the service's thread).
  virtual void OnBufferDone(platform::midi::Buffer* header);
  // A controller 7 change was played.
  virtual void OnVolumeEvent(platform::midi::Buffer* header, const uint8_t* record);

  // 1 when the file is well formed and the first buffers are queued; a file
  // whose chunks claim more bytes than it has is refused.
  int Load(const uint8_t* bytes, uint32_t size, VolumeNotify notify = nullptr);
  int Play(bool loop);
  int Stop(bool rearm);
  void Pause();
  void Resume();
  int ResetTracks();
  int FillStreamBuffer(bool reset, MidiStreamBuffer* buffer);
  int ReadNextEvent(MidiTrack* track, MidiEvent* event);
  int ReadVarLength(MidiTrack* track, uint32_t* out);
  int AppendStreamEvent(MidiEvent* event, MidiStreamBuffer* buffer);
  int QueueBuffers();
  void FreeBuffers();
  // On the UI thread: a piece the service reported over is stopped and
  // re-armed here, never inside the service's callback. 1 when it did.
  int FinishEnded();

  int IsPlaying() const;
  int IsPaused() const;
  State GetState() const;
  int GetChannelVolume(int channel) const;
  uint16_t GetFormat() const { return format_; }
  uint16_t GetTrackCount() const { return static_cast<uint16_t>(tracks_.size()); }
  uint16_t GetDivision() const { return division_; }
  uint32_t GetTempo() const;
  platform::midi::Stream* GetStream() const { return stream_.get(); }
  size_t GetBuffersOut() const;

 private:
  static void StreamCallback(platform::midi::Notice notice, void* instance, platform::midi::Buffer* header);
  uint32_t EventWord(uint32_t tempo) const;
  int ReadByte(MidiTrack* track, uint8_t* out);
  void RewindTracks();
  // Closes the stream; never called with the lock held (the stream's
  // notices take it).
  void CloseStream();

  mutable std::recursive_mutex lock_;
  std::vector<uint8_t> bytes_;
  bool loaded_ = false;
  uint16_t format_ = 0;
  uint16_t division_ = 0;
  bool playing_ = false;
  bool loop_ = false;
  uint64_t lastTick_ = 0;      // of the last event written, in stream ticks
  uint64_t loopBase_ = 0;      // stream tick where the current pass began
  uint32_t pieceEnd_ = 0;      // the latest end-of-track tick of the pass
  uint32_t tickSpan_ = 0;
  uint32_t tempo_ = 0;
  uint32_t tempoPercent_ = 100;
  bool insertTempo_ = false;
  bool paused_ = false;
  State state_ = kIdle;
  bool endPending_ = false;
  int buffersOut_ = 0;
  VolumeNotify notify_;
  std::vector<MidiTrack> tracks_;
  int channelVolume_[16] = {};
  MidiStreamBuffer buffers_[kBufferCount];
  uint32_t mergeFlags_ = 0;
  MidiEvent pending_;
  platform::midi::Sink* sink_ = nullptr;
  bool manualClock_ = false;
  std::unique_ptr<platform::midi::Stream> stream_;
};
