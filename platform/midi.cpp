#include "platform/midi.h"

#include <fluidsynth.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/bytes.h"

namespace platform::midi {
namespace {

// Where Debian's General MIDI soundfonts live.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};
constexpr auto kSchedulerStep = std::chrono::milliseconds(2);
constexpr int kMidiChannels = 16;

std::mutex g_synthLock;
std::string g_soundFontPath;

void QuietLog(int, const char*, void*) {}

// FluidSynth with one soundfont, rendering into the music hook.
class Synth : public Sink {
 public:
  static std::unique_ptr<Synth> Make(const std::string& soundFont) {
    if (soundFont.empty() || !std::filesystem::exists(soundFont)) return nullptr;
    if (!audio::OpenDevice()) return nullptr;
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, &QuietLog, nullptr);
    std::unique_ptr<Synth> s(new Synth);
    s->settings_ = new_fluid_settings();
    fluid_settings_setnum(s->settings_, "synth.sample-rate", audio::kFrequency);
    // Samples load when a programme first asks for them, on the scheduler's
    // thread: opening the synthesiser stays short for the UI thread.
    fluid_settings_setint(s->settings_, "synth.dynamic-sample-loading", 1);
    // No reverb or chorus tail: a stopped piece is silent at once.
    fluid_settings_setint(s->settings_, "synth.reverb.active", 0);
    fluid_settings_setint(s->settings_, "synth.chorus.active", 0);
    s->synth_ = new_fluid_synth(s->settings_);
    if (s->synth_ == nullptr || fluid_synth_sfload(s->synth_, soundFont.c_str(), 1) == FLUID_FAILED) return nullptr;
    audio::SetMusicRenderer(&Synth::Render, s.get());
    return s;
  }
  ~Synth() override {
    if (synth_ != nullptr) audio::SetMusicRenderer(nullptr, nullptr);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
    if (opened_) audio::CloseDevice();
  }
  void Event(uint64_t, uint32_t message) override {
    const int status = static_cast<int>(message & 0xFF);
    const int ch = status & 0x0F, d1 = static_cast<int>((message >> 8) & 0x7F),
              d2 = static_cast<int>((message >> 16) & 0x7F);
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
      case 0x90:
        if (d2 == 0) fluid_synth_noteoff(synth_, ch, d1);
        else fluid_synth_noteon(synth_, ch, d1, d2);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
      case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
      case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
      default: break;
    }
  }
  void Reset() override {
    for (int ch = 0; ch < kMidiChannels; ++ch) fluid_synth_all_sounds_off(synth_, ch);
  }

 private:
  Synth() : opened_(true) {}
  static void Render(void* user, int16_t* frames, int count) {
    auto* self = static_cast<Synth*>(user);
    fluid_synth_write_s16(self->synth_, count, frames, 0, 2, frames, 1, 2);
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  bool opened_ = false;
};

std::unique_ptr<Synth> g_synth;
bool g_synthTried = false;

std::string FindSoundFont() {
  if (!g_soundFontPath.empty()) return g_soundFontPath;
  for (const char* p : kSoundFonts)
    if (std::filesystem::exists(p)) return p;
  return {};
}

}  // namespace

void SetSoundFontPath(const std::string& path) {
  std::lock_guard<std::mutex> hold(g_synthLock);
  g_soundFontPath = path;
  g_synth.reset();
  g_synthTried = false;
}

Sink* SynthSink() {
  std::lock_guard<std::mutex> hold(g_synthLock);
  if (!g_synthTried) {
    g_synthTried = true;
    g_synth = Synth::Make(FindSoundFont());
  }
  return g_synth.get();
}

void ShutdownSynth() {
  std::lock_guard<std::mutex> hold(g_synthLock);
  g_synth.reset();
  g_synthTried = false;
}

struct Stream::State {
  Callback callback = nullptr;
  void* instance = nullptr;
  Sink* sink = nullptr;
  bool manual = false;

  // Guards everything below; never held while a notice is delivered.
  mutable std::mutex lock;
  std::deque<Buffer*> queue;
  uint32_t record = 0;         // index of the next record of the front buffer
  uint32_t division = kDefaultDivision;
  uint32_t tempo = kDefaultTempo;
  bool running = false;
  uint64_t lastTick = 0;       // tick of the last event played
  double lastEventUs = 0;      // stream time of that event
  double nowUs = 0;            // stream time: runs only while running
  bool quit = false;
  std::condition_variable wake;
  std::thread thread;

  // Held while notices go out, so that Stop and Close see no notice of the
  // scheduler still running; recursive, since a notice may queue again.
  std::recursive_mutex notices;
};

Stream::Stream() : s_(std::make_unique<State>()) {}

std::unique_ptr<Stream> Stream::Open(Callback callback, void* instance, const Options& options) {
  std::unique_ptr<Stream> st(new Stream);
  st->s_->callback = callback;
  st->s_->instance = instance;
  st->s_->sink = options.sink != nullptr ? options.sink : SynthSink();
  st->s_->manual = options.manualClock;
  if (callback) callback(Notice::Open, instance, nullptr);
  if (!options.manualClock) st->s_->thread = std::thread([p = st.get()] { p->Run(); });
  return st;
}

Stream::~Stream() {
  if (s_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> hold(s_->lock);
      s_->quit = true;
    }
    s_->wake.notify_all();
    s_->thread.join();
  }
  Stop();
  if (s_->callback) s_->callback(Notice::Close, s_->instance, nullptr);
}

int Stream::SetTimeDivision(uint32_t ticksPerQuarter) {
  if (ticksPerQuarter == 0 || ticksPerQuarter > 0x7FFF) return kInvalid;
  std::lock_guard<std::mutex> hold(s_->lock);
  s_->division = ticksPerQuarter;
  return kOk;
}

uint32_t Stream::GetTimeDivision() const {
  std::lock_guard<std::mutex> hold(s_->lock);
  return s_->division;
}

uint32_t Stream::GetTempo() const {
  std::lock_guard<std::mutex> hold(s_->lock);
  return s_->tempo;
}

int Stream::Out(Buffer* buffer) {
  if (buffer == nullptr || buffer->data == nullptr || buffer->recorded > buffer->length ||
      buffer->recorded % kRecordSize != 0)
    return kInvalid;
  std::lock_guard<std::mutex> hold(s_->lock);
  if (buffer->queued) return kStillPlaying;
  buffer->queued = true;
  buffer->offset = 0;
  s_->queue.push_back(buffer);
  s_->wake.notify_all();
  return kOk;
}

int Stream::Restart() {
  std::lock_guard<std::mutex> hold(s_->lock);
  s_->running = true;
  s_->wake.notify_all();
  return kOk;
}

int Stream::Pause() {
  std::lock_guard<std::mutex> hold(s_->lock);
  s_->running = false;
  return kOk;
}

int Stream::Stop() {
  std::lock_guard<std::recursive_mutex> notices(s_->notices);
  std::deque<Buffer*> back;
  {
    std::lock_guard<std::mutex> hold(s_->lock);
    back.swap(s_->queue);
    s_->running = false;
    s_->record = 0;
    s_->nowUs = s_->lastEventUs = 0;
    s_->lastTick = 0;
  }
  for (Buffer* b : back) {
    b->queued = false;
    if (s_->callback) s_->callback(Notice::Done, s_->instance, b);
  }
  return kOk;
}

int Stream::Reset() {
  if (s_->sink) s_->sink->Reset();
  return kOk;
}

bool Stream::IsRunning() const {
  std::lock_guard<std::mutex> hold(s_->lock);
  return s_->running;
}

uint64_t Stream::GetTick() const {
  std::lock_guard<std::mutex> hold(s_->lock);
  const double since = (s_->nowUs - s_->lastEventUs) * s_->division / s_->tempo;
  return s_->lastTick + static_cast<uint64_t>(since);
}

size_t Stream::QueuedCount() const {
  std::lock_guard<std::mutex> hold(s_->lock);
  return s_->queue.size();
}

void Stream::Advance(uint64_t microseconds) {
  if (s_->manual) Play(microseconds);
}

void Stream::Run() {
  auto last = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(s_->lock);
  while (!s_->quit) {
    s_->wake.wait_for(hold, kSchedulerStep);
    const auto now = std::chrono::steady_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
    last = now;
    if (!s_->running) continue;
    hold.unlock();
    Play(static_cast<uint64_t>(us));
    hold.lock();
  }
}

// Plays what falls due in that much time. Each event is due its delta after
// the one before it, at the tempo in force; while no record waits the clock
// stands at the last event, so a late buffer keeps the gaps of the music.
void Stream::Play(uint64_t microseconds) {
  std::lock_guard<std::recursive_mutex> notices(s_->notices);
  {
    std::lock_guard<std::mutex> hold(s_->lock);
    if (!s_->running) return;
    s_->nowUs += static_cast<double>(microseconds);
  }
  // A piece may crowd millions of events into a few milliseconds (a tiny
  // tempo over a fine division, looped): one pass plays at most this many,
  // and the time it could not keep up with is dropped, not carried over, so
  // no piece can hold the scheduler (or its buffer refills) in one pass.
  constexpr int kMaxEventsPerPass = 4096;
  int played = 0;
  for (;;) {
    std::pair<Notice, Buffer*> notice{Notice::Open, nullptr};
    {
      std::lock_guard<std::mutex> hold(s_->lock);
      if (!s_->running) return;
      if (played >= kMaxEventsPerPass) {
        s_->nowUs = s_->lastEventUs;
        return;
      }
      if (s_->queue.empty()) {
        s_->nowUs = s_->lastEventUs;
        return;
      }
      Buffer* b = s_->queue.front();
      if (s_->record * kRecordSize >= b->recorded) {
        s_->queue.pop_front();
        s_->record = 0;
        b->queued = false;
        notice = {Notice::Done, b};
      } else {
        const uint8_t* r = b->data + size_t{s_->record} * kRecordSize;
        const uint32_t delta = GetLe32(r), word = GetLe32(r + 8);
        const double due = s_->lastEventUs + static_cast<double>(delta) * s_->tempo / s_->division;
        if (due > s_->nowUs) return;
        s_->lastEventUs = due;
        s_->lastTick += delta;
        ++played;
        const uint32_t kind = EventKind(word);
        if (kind == kKindTempo && (word & 0xFFFFFF) != 0) s_->tempo = word & 0xFFFFFF;
        else if (kind == kKindShort && s_->sink) s_->sink->Event(s_->lastTick, word & 0xFFFFFF);
        if (word & kCallbackBit) {
          b->offset = s_->record * kRecordSize;
          notice = {Notice::Position, b};
        }
        ++s_->record;
      }
    }
    if (notice.second != nullptr && s_->callback) s_->callback(notice.first, s_->instance, notice.second);
  }
}

}  // namespace platform::midi
