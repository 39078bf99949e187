/*
 * Merges the tracks of a loaded MIDI file by tick into stream records and keeps two buffers of
 * them circulating through a platform MIDI stream. Load checks and indexes the chunks,
 * QueueBuffers opens the stream and hands it the first buffers, and Play starts it. While playing,
 * a Done notice makes OnBufferDone refill the returned buffer through FillStreamBuffer, which
 * reads with ReadNextEvent and packs with AppendStreamEvent. Track positions, tick counters and
 * merge flags are shared with the notices under one recursive lock. The stream is stopped and
 * closed outside that lock, and a piece that ran out is re-armed by FinishEnded.
 */
#include "engine/midi_player.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace {

using platform::midi::Buffer;
using platform::midi::Notice;

// Four id bytes, a four-byte length and six bytes of data.
constexpr uint32_t kHeaderSize = 14;
constexpr uint32_t kChunkHead = 8;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kControllerVolume = 7;
constexpr int kVarLengthBytes = 4;

bool IsOneDataByte(uint8_t status) { return (status & 0xE0) == 0xC0; }  // program change, channel pressure
bool IsEndOfTrack(const MidiEvent& e) { return e.status == 0xFF && e.data1 == kMetaEndOfTrack; }

// Appends delta time, a zero word and the event word, 12 bytes in all. The caller must have
// checked the room, as nothing is checked here.
void WriteRecord(MidiStreamBuffer* b, uint32_t delta, uint32_t word) {
  uint8_t* r = b->data.data() + b->written;
  platform::PutLe32(r, delta);
  platform::PutLe32(r + 4, 0);
  platform::PutLe32(r + 8, word);
  b->written += platform::midi::kRecordSize;
}

}  // namespace

MidiPlayer::MidiPlayer(platform::midi::Sink* sink, bool manualClock) : sink_(sink), manualClock_(manualClock) {
  // Lets OnBufferDone get from a returned header to its buffer. The address stays valid because
  // the buffers are members and the player cannot be copied.
  for (MidiStreamBuffer& b : buffers_) b.header.user = &b;
}

MidiPlayer::~MidiPlayer() {
  Stop(false);
  CloseStream();
}

// The instance is the player that QueueBuffers gave to Stream::Open. A Position notice carries the
// offset of the record that caused it.
void MidiPlayer::StreamCallback(Notice notice, void* instance, Buffer* header) {
  auto* self = static_cast<MidiPlayer*>(instance);
  switch (notice) {
    case Notice::Open: self->OnOpen(); break;
    case Notice::Close: self->OnClose(); break;
    case Notice::Done: self->OnBufferDone(header); break;
    case Notice::Position:
      if (header != nullptr) self->OnVolumeEvent(header, header->data + header->offset);
      break;
  }
}

// Succeeds once per player: when a piece is loaded, later calls return 0. The lock is released
// before QueueBuffers takes it again.
int MidiPlayer::Load(const uint8_t* bytes, uint32_t size, VolumeNotify notify) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (loaded_ || bytes == nullptr || size < kHeaderSize) return 0;
    if (std::memcmp(bytes, "MThd", 4) != 0 || platform::GetBe32(bytes + 4) != 6) return 0;
    const uint16_t format = platform::GetBe16(bytes + 8), count = platform::GetBe16(bytes + 10);
    const uint16_t division = platform::GetBe16(bytes + 12);
    // Time code divisions are not played; a zero division has no time.
    if (division == 0 || (division & 0x8000) != 0) return 0;
    bytes_.assign(bytes, bytes + size);
    std::vector<MidiTrack> tracks(count);
    uint32_t pos = kHeaderSize;
    for (MidiTrack& t : tracks) {
      // Every chunk must lie inside the file: a length that claims more is a
      // damaged or hostile file, refused rather than read past its end.
      if (size - pos < kChunkHead || std::memcmp(bytes + pos, "MTrk", 4) != 0) return 0;
      const uint32_t length = platform::GetBe32(bytes + pos + 4);
      // Keeps pos at or below size, so the unsigned subtractions cannot wrap. With size 100 and
      // pos 14, a length of 78 is the largest accepted.
      if (length > size - pos - kChunkHead) return 0;
      t.start = pos + kChunkHead;
      t.size = length;
      pos = t.start + length;
    }
    tracks_ = std::move(tracks);
    format_ = format;
    division_ = division;
    // The first delta is read ahead, since the merge compares nextTick before it reads an event.
    for (MidiTrack& t : tracks_) {
      if (t.size == 0) t.flags |= kTrackEnded;
      else if (!ReadVarLength(&t, &t.nextTick)) return 0;
    }
    loaded_ = true;
    notify_ = std::move(notify);
    std::fill(std::begin(channelVolume_), std::end(channelVolume_), 100);
  }
  return QueueBuffers();
}

int MidiPlayer::ReadByte(MidiTrack* track, uint8_t* out) {
  if (track->pos >= track->size) return 0;
  *out = bytes_[track->start + track->pos++];
  return 1;
}

// Joins seven bits per byte, high bits first, until a byte without its top bit: 0x81 0x48 gives (1
// << 7) | 0x48 = 200. On failure out is left alone, but the read position has moved.
int MidiPlayer::ReadVarLength(MidiTrack* track, uint32_t* out) {
  if (track->flags & kTrackEnded) return 0;
  uint32_t value = 0;
  // Four bytes at most: a longer quantity is not MIDI.
  for (int i = 0; i < kVarLengthBytes; ++i) {
    uint8_t b = 0;
    if (!ReadByte(track, &b)) return 0;
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) {
      *out = value;
      return 1;
    }
  }
  return 0;
}

// Reads the event due at nextTick, then the delta after it, so nextTick tells when the next unread
// event is due. The track must be an element of tracks_, because its index is taken from its
// address.
int MidiPlayer::ReadNextEvent(MidiTrack* track, MidiEvent* event) {
  *event = MidiEvent{};
  if ((track->flags & kTrackEnded) || track->pos >= track->size) return 0;
  const int index = static_cast<int>(track - tracks_.data());
  uint8_t b = 0;
  ReadByte(track, &b);
  // A byte below 0x80 is already the first data byte of a message that reuses the track's last
  // channel status.
  if (b < 0x80) {
    if (track->runningStatus == 0) {
      OnParseError(index, "Reference to missing running status.");
      return 0;
    }
    event->status = track->runningStatus;
    event->data1 = b;
    event->length = 2;
    if (!IsOneDataByte(event->status)) {
      if (!ReadByte(track, &event->data2)) return 0;
      event->length = 3;
    }
  } else if (b < 0xF0) {
    event->status = b;
    track->runningStatus = b;
    if (!ReadByte(track, &event->data1)) return 0;
    event->length = 2;
    if (!IsOneDataByte(b)) {
      if (!ReadByte(track, &event->data2)) return 0;
      event->length = 3;
    }
  } else if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
    event->status = b;
    const bool meta = b == 0xFF;
    if (meta && !ReadByte(track, &event->data1)) {
      OnParseError(index, "Meta event truncated");
      return 0;
    }
    uint32_t length = 0;
    if (!ReadVarLength(track, &length)) {
      OnParseError(index, meta ? "Meta event truncated (length)" : "SysEx event truncated (length)");
      return 0;
    }
    if (length > track->size - track->pos) {
      OnParseError(index, meta ? "Meta event truncated" : "SysEx event truncated");
      return 0;
    }
    event->length = length;
    // Points into bytes_ without copying, so the event is good only while those bytes stay in
    // place.
    event->data = length ? bytes_.data() + track->start + track->pos : nullptr;
    track->pos += length;
    // Set before the delta is read below, because no delta follows the end of a track.
    if (meta && event->data1 == kMetaEndOfTrack) track->flags |= kTrackEnded;
  } else {
    return 0;
  }
  // With nextTick 96 and a following delta of 48, this event gets tick 96 and the track moves on
  // to 144.
  event->tick = track->nextTick;
  if (!(track->flags & kTrackEnded)) {
    uint32_t delta = 0;
    // A track that runs out without its end-of-track event ends here.
    if (ReadVarLength(track, &delta)) track->nextTick += delta;
    else track->flags |= kTrackEnded;
  }
  return 1;
}

// The value is microseconds per quarter note, so a higher percentage gives a smaller one: 500000
// at 200 percent becomes 250000. It is capped at 24 bits because the top byte holds the record
// kind.
uint32_t MidiPlayer::EventWord(uint32_t tempo) const {
  const uint64_t scaled = uint64_t{tempo} * 100 / std::max<uint32_t>(tempoPercent_, 1);
  return static_cast<uint32_t>(std::min<uint64_t>(scaled, 0xFFFFFF)) | (platform::midi::kKindTempo << 24);
}

// Returns 0 for an event written or a SysEx dropped, kMetaSkipped for other meta events, and
// kBufferFull when the caller must keep the event for the next buffer.
int MidiPlayer::AppendStreamEvent(MidiEvent* event, MidiStreamBuffer* buffer) {
  // Stream ticks run on across loop passes: tick 96 of a pass that began at 1920 is 2016.
  const uint64_t tick = loopBase_ + event->tick;
  pieceEnd_ = std::max(pieceEnd_, event->tick);
  if (buffer->written == 0) buffer->firstTick = lastTick_;
  // Limits a buffer by time as well as bytes. The test looks at the last written record, and the
  // first event to find the span exceeded is still let in; the next one is refused. With a span of
  // 57 and 60 ticks written, one more event is taken.
  if (lastTick_ - buffer->firstTick > tickSpan_) {
    if (!buffer->spanFlag) {
      buffer->spanFlag = 1;
    } else {
      buffer->spanFlag = 0;
      return kBufferFull;
    }
  }
  const bool channel = event->status < 0xF0;
  uint32_t t = 0;
  // The three data bytes are big-endian: 07 A1 20 is 500000.
  if (event->status == 0xFF && event->data1 == kMetaTempo && event->length >= 3)
    t = (uint32_t{event->data[0]} << 16) | (uint32_t{event->data[1]} << 8) | event->data[2];
  // A tempo of zero counts as no tempo and is skipped like other meta events, which also keeps the
  // division for tickSpan_ from dividing by zero.
  const bool tempo = t != 0;
  const bool withTempo = insertTempo_ && tempo_ != 0;
  // Room is checked before anything changes, so an event that does not fit
  // keeps its time for the next buffer.
  const uint32_t need = (withTempo ? 12u : 0u) + (channel || tempo ? 12u : 0u);
  if (buffer->capacity - buffer->written < need) return kBufferFull;
  // Only written records move the last tick: a dropped event's time stays
  // in the next record's delta.
  const auto delta = static_cast<uint32_t>(tick - lastTick_);
  // Play asks for the tempo in force to be repeated. It goes in with delta 0, ahead of the event,
  // so the event's own delta is unchanged.
  if (insertTempo_) {
    insertTempo_ = false;
    if (withTempo) WriteRecord(buffer, 0, EventWord(tempo_));
  }
  if (channel || tempo) lastTick_ = tick;
  if (channel) {
    // Status is in the low byte, then the data bytes: 0x90, 0x3C, 0x64 becomes 0x643C90. Volume
    // changes also carry the callback bit, for OnVolumeEvent.
    uint32_t word = event->status | (uint32_t{event->data1} << 8) | (uint32_t{event->data2} << 16);
    if ((event->status & 0xF0) == 0xB0 && event->data1 == kControllerVolume) word |= platform::midi::kCallbackBit;
    WriteRecord(buffer, delta, word);
    return 0;
  }
  if (event->status == 0xF0 || event->status == 0xF7) return 0;
  if (!tempo) return kMetaSkipped;
  tempo_ = t;
  WriteRecord(buffer, delta, EventWord(t));
  // Converts kSpanMs to ticks at this tempo: 480 ticks per quarter at 500000 gives 480 * 60 * 1000
  // / 500000 = 57.
  tickSpan_ = static_cast<uint32_t>(uint64_t{division_} * kSpanMs * 1000 / t);
  return 0;
}

// Returns 0 when the buffer is full or the tracks have just run out, so the last records still get
// played; kAllEnded comes on the call after that.
int MidiPlayer::FillStreamBuffer(bool reset, MidiStreamBuffer* buffer) {
  buffer->written = 0;
  if (reset) {
    mergeFlags_ = 0;
    pending_ = MidiEvent{};
  }
  if (mergeFlags_ & kMergeEnded) {
    // A piece of no length cannot loop: its passes would take no time and
    // the stream would play them for ever without its clock moving.
    if (!loop_ || pieceEnd_ == 0) return kAllEnded;
    RewindTracks();
    mergeFlags_ = 0;
  }
  if (mergeFlags_ & kMergeError) return kReadError;
  // The kept event has already been read from its track, so it must go in before anything else or
  // it would be lost.
  if (mergeFlags_ & kMergePending) {
    mergeFlags_ &= ~kMergePending;
    if (!IsEndOfTrack(pending_) && AppendStreamEvent(&pending_, buffer) == kBufferFull) {
      mergeFlags_ |= kMergePending;
      return 0;
    }
  }
  for (;;) {
    MidiTrack* next = nullptr;
    // The strict comparison gives equal ticks to the earlier track, so a tempo change in the first
    // track precedes notes at the same tick in later ones.
    for (MidiTrack& t : tracks_)
      if (!(t.flags & kTrackEnded) && (next == nullptr || t.nextTick < next->nextTick)) next = &t;
    if (next == nullptr) {
      mergeFlags_ |= kMergeEnded;
      return 0;
    }
    MidiEvent e;
    if (!ReadNextEvent(next, &e)) {
      // The error stays set, so later calls return kReadError until the flags are cleared by a
      // reset or a re-arming Stop.
      mergeFlags_ |= kMergeError;
      return kReadFailed;
    }
    // One track's end does not end the piece, but its tick counts towards the length of the pass,
    // so silence before it is kept when looping.
    if (IsEndOfTrack(e)) {
      pieceEnd_ = std::max(pieceEnd_, e.tick);
      continue;
    }
    const int r = AppendStreamEvent(&e, buffer);
    if (r == 0 || r == kMetaSkipped) continue;
    if (r == kBufferFull) {
      pending_ = e;
      mergeFlags_ |= kMergePending;
      return 0;
    }
    return 1;
  }
}

// Rewinds the tracks only; merge flags and tick counters are left to the caller. Stop clears them,
// while RewindTracks moves loopBase_ on.
int MidiPlayer::ResetTracks() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!loaded_) return 0;
  for (MidiTrack& t : tracks_) {
    t.pos = 0;
    t.runningStatus = 0;
    t.nextTick = 0;
    t.flags = 0;
    if (t.size == 0 || !ReadVarLength(&t, &t.nextTick)) t.flags |= kTrackEnded;
  }
  return 1;
}

// A loop's next pass begins where the last one ended, so its deltas go on
// from the end of the piece rather than back to tick 0.
void MidiPlayer::RewindTracks() {
  // Must come before pieceEnd_ is cleared. A piece of 1920 ticks starts its passes at 0, 1920 and
  // 3840.
  loopBase_ += pieceEnd_;
  pieceEnd_ = 0;
  ResetTracks();
}

int MidiPlayer::QueueBuffers() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!loaded_) return 0;
  if (!stream_) {
    platform::midi::Stream::Options o;
    o.sink = sink_;
    o.manualClock = manualClock_;
    stream_ = platform::midi::Stream::Open(&MidiPlayer::StreamCallback, this, o);
    if (!stream_) {
      OnError(platform::midi::kInvalid);
      return 0;
    }
  }
  if (const int r = stream_->SetTimeDivision(division_); r != platform::midi::kOk) {
    OnError(r);
    return 0;
  }
  for (int i = 0; i < kBufferCount; ++i) {
    MidiStreamBuffer& b = buffers_[i];
    if (b.header.queued) continue;
    b.data.assign(kBufferBytes, 0);
    b.header.data = b.data.data();
    b.header.length = kBufferBytes;
    b.capacity = kBufferBytes;
    b.written = 0;
    b.spanFlag = 0;
    // Only the first buffer resets the merge; the second goes on where it stopped. When a piece
    // fits in the first, the second reports kAllEnded and is still queued, empty, and counted.
    const int r = FillStreamBuffer(i == 0, &b);
    if (r != 0 && r != kAllEnded) return 0;
    b.header.recorded = b.written;
    if (const int out = stream_->Out(&b.header); out != platform::midi::kOk) {
      OnError(out);
      break;
    }
    ++buffersOut_;
    if (r == kAllEnded) break;
  }
  return 1;
}

void MidiPlayer::FreeBuffers() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  for (MidiStreamBuffer& b : buffers_) {
    if (b.header.queued) continue;  // still the stream's
    b.data.clear();
    b.data.shrink_to_fit();
    b.header.data = nullptr;
    b.header.length = b.header.recorded = 0;
  }
}

void MidiPlayer::CloseStream() {
  std::unique_ptr<platform::midi::Stream> closing;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Other threads see no stream from here on, while its destructor runs below without the lock
    // that its notices need.
    closing = std::move(stream_);
  }
  closing.reset();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  buffersOut_ = 0;
}

// A paused piece just resumes and the loop argument is ignored; a playing one is stopped and
// starts again from its beginning.
int MidiPlayer::Play(bool loop) {
  FinishEnded();
  bool wasPlaying = false;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (paused_) {
      Resume();
      return 1;
    }
    wasPlaying = playing_;
  }
  if (wasPlaying) Stop(true);
  std::lock_guard<std::recursive_mutex> hold(lock_);
  state_ = kIdle;
  if (!loop_) insertTempo_ = true;
  if (!stream_) {
    OnError(platform::midi::kInvalid);
    return 0;
  }
  if (const int r = stream_->Restart(); r != platform::midi::kOk) {
    OnError(r);
    return 0;
  }
  // Set under the same hold of the lock as Restart, so a Done notice on the service's thread waits
  // and then finds the player playing instead of dropping the buffer.
  playing_ = true;
  loop_ = loop;
  return 1;
}

int MidiPlayer::Stop(bool rearm) {
  bool active = false;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A piece that is queued but was never played is in kIdle and counts as active too, since its
    // buffers must come back from the stream.
    active = playing_ || state_ != kStopped;
    if (active) {
      paused_ = false;
      playing_ = false;
      endPending_ = false;
      // Makes OnBufferDone count the returning buffers without refilling them. kEnding already
      // does that, so it is kept.
      if (state_ != kStopped && state_ != kEnding) state_ = kStopping;
    }
  }
  // Outside the lock: the stream hands every buffer back through
  // OnBufferDone before Stop returns, so nothing here ever waits, and the UI
  // thread is never held up under the core lock.
  if (active && stream_) {
    stream_->Stop();
    stream_->Reset();
  }
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    state_ = kIdle;
  }
  FreeBuffers();
  CloseStream();
  if (!rearm) return 1;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!loaded_) return 0;
    // A stopped piece starts again from its beginning, looping or not.
    ResetTracks();
    mergeFlags_ = 0;
    lastTick_ = loopBase_ = 0;
    pieceEnd_ = 0;
  }
  return QueueBuffers();
}

// Leaves playing_ set; Play looks at paused_ to tell a resume from a restart.
void MidiPlayer::Pause() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!loaded_ || !stream_ || !playing_ || paused_) return;
  stream_->Pause();
  paused_ = true;
}

void MidiPlayer::Resume() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!loaded_ || !stream_ || !playing_ || !paused_) return;
  stream_->Restart();
  paused_ = false;
}

void MidiPlayer::OnBufferDone(Buffer* header) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (state_ == kStopped || header == nullptr) return;
  --buffersOut_;
  // Only marks the end. Stopping closes the stream, which cannot be done inside its own callback,
  // so FinishEnded picks up endPending_ later.
  const auto finish = [this] {
    state_ = kStopped;
    playing_ = false;
    endPending_ = true;
  };
  if (state_ == kEnding) {
    if (buffersOut_ <= 0) finish();
    return;
  }
  if (state_ == kStopping) {
    if (buffersOut_ <= 0) state_ = kStopped;
    return;
  }
  if (!playing_) return;
  auto* b = static_cast<MidiStreamBuffer*>(header->user);
  b->written = 0;
  b->capacity = kBufferBytes;
  b->firstTick = 0;
  b->spanFlag = 0;
  // The end of the piece, a read error, or a loop with nothing in it:
  // nothing more comes, so the player ends instead of standing "playing"
  // for ever (or handing the stream empty buffers without end).
  if (FillStreamBuffer(false, b) != 0 || b->written == 0) {
    // The other buffer may still be sounding. If it is out, buffersOut_ is 1 here and its return
    // brings the count to 0 and finishes the piece.
    state_ = kEnding;
    if (buffersOut_ <= 0) finish();
    return;
  }
  header->recorded = b->written;
  if (const int r = stream_->Out(header); r != platform::midi::kOk) {
    OnError(r);
    return;
  }
  ++buffersOut_;
}

void MidiPlayer::OnVolumeEvent(Buffer* header, const uint8_t* record) {
  (void)header;
  const uint32_t word = platform::GetLe32(record + 8);
  const uint8_t status = word & 0xFF, controller = (word >> 8) & 0x7F, value = (word >> 16) & 0x7F;
  if ((status & 0xF0) != 0xB0 || controller != kControllerVolume) return;
  // Scales 0..127 to 0..100, rounding down: 64 gives 50.
  const int channel = status & 0x0F, volume = value * 100 / 127;
  VolumeNotify notify;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    channelVolume_[channel] = volume;
    // Copied so that the handler is called after this hold of the lock has ended.
    notify = notify_;
  }
  // Volume 50 on channel 3 is sent as 0x00320003.
  if (notify) notify(this, static_cast<uint32_t>(volume) << 16 | static_cast<uint32_t>(channel));
}

int MidiPlayer::FinishEnded() {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!endPending_) return 0;
    // Cleared before Stop, so one reported end is handled once even if this is called again.
    endPending_ = false;
  }
  Stop(true);
  return 1;
}

// Still 1 while paused.
int MidiPlayer::IsPlaying() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return playing_ ? 1 : 0;
}
int MidiPlayer::IsPaused() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return paused_ ? 1 : 0;
}
MidiPlayer::State MidiPlayer::GetState() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return state_;
}
int MidiPlayer::GetChannelVolume(int channel) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return channel >= 0 && channel < 16 ? channelVolume_[channel] : 0;
}
// Microseconds per quarter note from the last tempo event merged, before the percentage is
// applied. It can run ahead of what is heard, and is 0 until a tempo has been read.
uint32_t MidiPlayer::GetTempo() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return tempo_;
}
size_t MidiPlayer::GetBuffersOut() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The count is signed, so it is held at 0 before the cast to an unsigned type.
  return static_cast<size_t>(std::max(buffersOut_, 0));
}
