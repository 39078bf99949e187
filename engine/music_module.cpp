/*
 * Plays sounds by resource key: a cached voice, or a freshly loaded voice or MIDI piece, is
 * started and then appended to a list of playing records. Run polls that list at the module's
 * interval and either restarts an ended sound or takes its record out and posts its event. Voices
 * stay in cache_ until FreeSound or a full cleanup, while the records live in pool_, so a record
 * should leave the list before its voice is freed. Init has to succeed first, since it makes the
 * pool and opens the device.
 */
#include "engine/music_module.h"

#include <string>

#include "engine/engine_tools.h"
#include "engine/midi_player.h"
#include "engine/object_module.h"
#include "engine/resource_module.h"
#include "platform/audio.h"
#include "platform/midi.h"

namespace {

const uint32_t kMidHash = RSHashOf(".mid");
const uint32_t kMidiHash = RSHashOf(".midi");

}  // namespace

MusicModule::MusicModule() = default;

MusicModule::~MusicModule() {
  // The player and the voices go before the device is closed, since they play through it.
  midi_.reset();
  // Records still listed go with the pool.
  head_ = nullptr;
  pool_.reset();
  FreeCache();
  if (deviceOpen_) platform::audio::CloseDevice();
}

bool MusicModule::Init() {
  resources_ = dynamic_cast<ResourceModule*>(GetModule(MODULE_RESOURCE));
  if (resources_ == nullptr) return false;
  if (!deviceOpen_) deviceOpen_ = platform::audio::OpenDevice();
  if (!deviceOpen_) return false;
  pool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(PlayingSound)), kPlayingPerBlock);
  SetInterval(kRunInterval);
  return true;
}

bool MusicModule::Release() {
  midi_.reset();
  // The MIDI player is already gone here, so StopChannel does nothing for a MIDI record. No notify
  // events are sent, unlike in StopAll.
  for (PlayingSound* p = head_; p != nullptr; p = p->next) StopChannel(p->channel);
  head_ = nullptr;
  if (pool_) pool_->Reset();
  FreeCache();
  platform::midi::ShutdownSynth();
  if (deviceOpen_) platform::audio::CloseDevice();
  deviceOpen_ = false;
  return true;
}

void MusicModule::FreeCache() {
  for (auto& [key, entry] : cache_) platform::audio::FreeVoice(entry.stream);
  cache_.clear();
}

int MusicModule::Run() {
  // A piece that ended on the service's thread is stopped and re-armed here.
  if (midi_) midi_->FinishEnded();
  PlayingSound* prev = nullptr;
  for (PlayingSound* p = head_; p != nullptr;) {
    PlayingSound* next = p->next;
    if (IsActive(p->channel)) {
      prev = p;
      p = next;
      continue;
    }
    // The count falls by one for each finished play: 3 goes to 2, 1 and 0, which gives two
    // restarts and then the event. A start value of 0 becomes -1 at the first end and moves away
    // from 0, so the sound keeps restarting.
    if (--p->remaining == 0) {
      if (prev) prev->next = next;
      else head_ = next;
      // The event is copied because the record's block goes back to the pool before it is sent.
      const EventRecord notify = p->notify;
      pool_->Free(p);
      NotifyFinished(&notify);
    } else {
      Resume(p->channel, true);
      prev = p;
    }
    p = next;
  }
  return 1;
}

int MusicModule::OnMessage(int, std::intptr_t, std::intptr_t) { return 1; }

void MusicModule::SetMute(bool mute) { mute_ = mute; }

uint32_t MusicModule::FindCached(const ResourceKey& key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? 0 : it->second.stream;
}

uint32_t MusicModule::PlayByKey(const ResourceKey& key, int loops, const EventRecord* notify) {
  if (const uint32_t cached = FindCached(key)) return PlayChannel(cached, loops, notify);
  uint32_t voice = 0;
  if (!LoadSound(key, &voice)) return 0;
  // Success with voice 0 means that LoadSound has put a MIDI piece into midi_. The 0 returned for
  // it is also kMidiChannel, so the caller can pass it on to Stop or Pause.
  if (voice != 0) return PlayChannel(voice, loops, notify);
  PlayMidi(loops, notify);
  return 0;
}

uint32_t MusicModule::PlaySound(const char* path, int loops, const EventRecord* notify) {
  if (!deviceOpen_ || mute_ || path == nullptr) return 0;
  char title[260];
  GetFileTitle(path, title);
  return PlayByKey(MakeResourceKey(std::string(title) + ".sound"), loops, notify);
}

void MusicModule::SetVolume(float volume) { platform::audio::SetMasterVolume(volume); }
float MusicModule::GetVolume() { return platform::audio::GetMasterVolume(); }

void MusicModule::FreeSound(const char* path) {
  if (!deviceOpen_ || path == nullptr) return;
  char title[260];
  GetFileTitle(path, title);
  auto it = cache_.find(MakeResourceKey(std::string(title) + ".sound"));
  if (it == cache_.end()) {
    // MIDI pieces are never cached: an uncached name frees the player.
    Retire(kMidiChannel);
    midi_.reset();
    return;
  }
  const uint32_t voice = it->second.stream;
  cache_.erase(it);
  // Retire has to come before FreeVoice: a record left in the list would make Run poll a freed
  // handle.
  Retire(voice);
  platform::audio::FreeVoice(voice);
}

void MusicModule::StopChannel(uint32_t channel) {
  if (channel == kMidiChannel) {
    if (midi_) midi_->Stop(true);
  } else {
    platform::audio::Stop(channel);
  }
}

void MusicModule::Pause(uint32_t channel) {
  if (channel == kMidiChannel) {
    if (midi_) midi_->Pause();
  } else {
    platform::audio::Pause(channel);
  }
}

void MusicModule::Stop(uint32_t channel) {
  StopChannel(channel);
  Retire(channel);
}

void MusicModule::Resume(uint32_t channel, bool restart) {
  if (channel == kMidiChannel) {
    if (midi_) midi_->Play(false);
  } else {
    platform::audio::Play(channel, restart);
  }
}

void MusicModule::StopAll() {
  while (head_ != nullptr) {
    // The record is unlinked before anything else happens to it. A sound stopped here still sends
    // its event.
    PlayingSound* p = head_;
    head_ = p->next;
    StopChannel(p->channel);
    const EventRecord notify = p->notify;
    pool_->Free(p);
    NotifyFinished(&notify);
  }
}

int MusicModule::IsActive(uint32_t channel) {
  if (channel == kMidiChannel) return midi_ ? midi_->IsPlaying() : 0;
  // Compared with stopped rather than playing, so a paused voice counts as active and Run does not
  // restart it.
  return platform::audio::IsActive(channel) != platform::audio::kStopped ? 1 : 0;
}

int MusicModule::LoadSound(const ResourceKey& key, uint32_t* out) {
  if (out) *out = 0;
  if (resources_ == nullptr || !resources_->Exists(key)) return 0;
  ResourceRecord* record = resources_->GetResource(key);
  const uint8_t* bytes = resources_->GetBytes(key);
  if (record == nullptr || bytes == nullptr) return 0;
  if (record->extensionHash == kMidHash || record->extensionHash == kMidiHash) {
    // The old player is destroyed before the new one is made; assigning alone would have both
    // alive for a moment.
    midi_.reset();
    midi_ = std::make_unique<MidiPlayer>();
    midi_->Load(bytes, record->size);
    return 1;
  }
  // A sound that does not decode is reported as not playable and not cached,
  // so it is never taken for a MIDI piece.
  const uint32_t voice = platform::audio::CreateVoice(bytes, record->size);
  if (voice == 0) return 0;
  cache_[key] = CachedSound{voice};
  if (out) *out = voice;
  return 1;
}

void MusicModule::Append(uint32_t channel, int loops, const EventRecord* notify) {
  if (!pool_) return;
  auto* p = new (pool_->Alloc(static_cast<uint32_t>(sizeof(PlayingSound)))) PlayingSound();
  p->channel = channel;
  p->remaining = loops;
  if (notify) p->notify = *notify;
  PlayingSound** tail = &head_;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = p;
}

uint32_t MusicModule::PlayChannel(uint32_t handle, int loops, const EventRecord* notify) {
  platform::audio::Play(handle, false);
  Append(handle, loops, notify);
  return handle;
}

int MusicModule::PlayMidi(int loops, const EventRecord* notify) {
  if (!midi_) return 0;
  midi_->Play(false);
  Append(kMidiChannel, loops, notify);
  return 1;
}

void MusicModule::Retire(uint32_t channel) {
  // The sound itself is not stopped here; Stop does that before it calls this. A channel that is
  // not listed sends no event.
  PlayingSound** link = &head_;
  while (*link != nullptr && (*link)->channel != channel) link = &(*link)->next;
  if (*link == nullptr) return;
  PlayingSound* p = *link;
  *link = p->next;
  const EventRecord notify = p->notify;
  pool_->Free(p);
  NotifyFinished(&notify);
}

void MusicModule::NotifyFinished(const EventRecord* notify) {
  // Code 0 means that no event was asked for. The message's last argument, 0, makes the object
  // module release the copy with delete, which matches the new used here.
  if (notify == nullptr || notify->code == 0) return;
  // The object module delivers it and deletes the copy.
  PostMessage(MODULE_OBJECT, MSG_DELIVER_AND_FREE, reinterpret_cast<std::intptr_t>(new EventRecord(*notify)), 0);
}

void MusicModule::SetChannelAttribute(uint32_t channel, int attribute, float value) {
  if (attribute != kChannelVolume) return;
  // The MIDI piece renders through the music hook: its volume is the hook's.
  if (channel == kMidiChannel) platform::audio::SetMusicVolume(value);
  else platform::audio::SetVoiceVolume(channel, value);
}

size_t MusicModule::GetPlayingCount() const {
  size_t n = 0;
  for (const PlayingSound* p = head_; p != nullptr; p = p->next) ++n;
  return n;
}
