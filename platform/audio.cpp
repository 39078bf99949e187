/*
 * Keeps one shared device state that maps each voice handle to a decoded chunk and a mixer channel
 * reserved for it. Opening the device fills the list of free channels and installs two hooks;
 * creating a voice takes a channel from the list and freeing it puts the channel back. The mixer
 * plays the channels, while the music hook pulls samples from the installed renderer and the
 * post-mix hook hands the finished buffer to the tap. The hooks run on the audio thread, so what
 * they read is changed under hookLock.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace platform::audio {
namespace {

// At 44,100 Hz a buffer of 1024 frames lasts about 23 ms.
constexpr int kChunkFrames = 1024;
constexpr int kFirstChannels = 16;

// Owns its chunk, which is released by FreeVoice or by the last CloseDevice. The volume stays a
// float so that a reader gets back the clamped value, not the mixer's coarser step.
struct VoiceEntry {
  Mix_Chunk* chunk = nullptr;
  int channel = -1;
  float volume = 1.0f;
};

// Touched on the UI thread only, except the hooks (read under the audio lock).
struct DeviceState {
  int opens = 0;
  Voice nextVoice = 1;
  std::map<Voice, VoiceEntry> voices;
  // Used as a stack: the channel given back last is taken first.
  std::vector<int> freeChannels;
  int channelCount = 0;
  float master = 1.0f;
  float music = 1.0f;
  MusicRenderer renderer = nullptr;
  void* rendererUser = nullptr;
  MixTap tap = nullptr;
  void* tapUser = nullptr;
  // Held by the audio thread while it runs a hook, so a hook that is taken
  // away is never running afterwards.
  std::mutex hookLock;
};

DeviceState& State() {
  static DeviceState s;
  return s;
}

// Adding 0.5 rounds to the nearest of the mixer's steps 0 to 128: 0.3 gives 38.4 + 0.5, cut to 38.
int ToMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

void SDLCALL MusicHook(void*, Uint8* stream, int len) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.hookLock);
  auto* frames = reinterpret_cast<int16_t*>(stream);
  // len counts bytes: 4096 bytes are 2048 samples, or 1024 stereo frames for the renderer.
  const int samples = len / static_cast<int>(sizeof(int16_t));
  if (s.renderer == nullptr) {
    std::fill(frames, frames + samples, int16_t{0});
    return;
  }
  s.renderer(s.rendererUser, frames, samples / kChannels);
  // The master volume covers the music too; the mixer scales only channels.
  const float gain = s.master * s.music;
  if (gain < 1.0f)
    for (int i = 0; i < samples; ++i) frames[i] = static_cast<int16_t>(frames[i] * gain);
}

void SDLCALL PostMix(void*, Uint8* stream, int len) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.hookLock);
  if (s.tap) s.tap(s.tapUser, reinterpret_cast<const int16_t*>(stream), len / static_cast<int>(sizeof(int16_t)));
}

// The pointer goes into the map and is valid until that voice is erased; an unknown handle gives
// null and adds no entry.
VoiceEntry* Find(Voice v) {
  auto it = State().voices.find(v);
  return it == State().voices.end() ? nullptr : &it->second;
}

int TakeChannel() {
  DeviceState& s = State();
  if (s.freeChannels.empty()) {
    const int grown = std::max(s.channelCount * 2, kFirstChannels);
    Mix_AllocateChannels(grown);
    // Pushed from high to low so the lowest new channel is taken first: growing from 16 to 32 adds
    // 31 down to 16, and 16 is handed out next.
    for (int c = grown - 1; c >= s.channelCount; --c) s.freeChannels.push_back(c);
    s.channelCount = grown;
  }
  const int c = s.freeChannels.back();
  s.freeChannels.pop_back();
  return c;
}

}  // namespace

bool OpenDevice() {
  DeviceState& s = State();
  if (s.opens > 0) {
    ++s.opens;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
    // Balances the successful init above, so a failed open leaves nothing counted and can be tried
    // again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  s.channelCount = Mix_AllocateChannels(kFirstChannels);
  s.freeChannels.clear();
  for (int c = s.channelCount - 1; c >= 0; --c) s.freeChannels.push_back(c);
  Mix_HookMusic(&MusicHook, nullptr);
  Mix_SetPostMix(&PostMix, nullptr);
  // Applies a master volume that was set while the device was closed.
  Mix_MasterVolume(ToMixVolume(s.master));
  s.opens = 1;
  return true;
}

void CloseDevice() {
  DeviceState& s = State();
  // A close without an open does nothing; after two opens the first close only lowers the count to
  // 1.
  if (s.opens == 0 || --s.opens > 0) return;
  // Channels stop before their chunks are freed below, since a playing channel still reads its
  // chunk.
  Mix_HaltChannel(-1);
  Mix_HookMusic(nullptr, nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  // Voices still alive end here. nextVoice is not reset, so numbering goes on after a reopen.
  for (auto& [v, e] : s.voices) Mix_FreeChunk(e.chunk);
  s.voices.clear();
  s.freeChannels.clear();
  s.channelCount = 0;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool IsDeviceOpen() { return State().opens > 0; }

Voice CreateVoice(const uint8_t* data, size_t size) {
  // SDL takes the size as an int, hence the upper limit.
  if (!IsDeviceOpen() || data == nullptr || size == 0 || size > 0x7FFFFFFF) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return 0;
  // Closed here: the mixer leaves the reader open when it rejects the data.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  SDL_RWclose(rw);
  if (chunk == nullptr) return 0;
  DeviceState& s = State();
  const Voice v = s.nextVoice++;
  // After the highest number the counter wraps to 0, which must not become a handle.
  if (s.nextVoice == 0) s.nextVoice = 1;
  VoiceEntry e;
  e.chunk = chunk;
  e.channel = TakeChannel();
  // A reused channel still has its last voice's volume; full volume matches the default in
  // VoiceEntry.
  Mix_Volume(e.channel, MIX_MAX_VOLUME);
  s.voices.emplace(v, e);
  return v;
}

void FreeVoice(Voice voice) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr) return;
  Mix_HaltChannel(e->channel);
  Mix_FreeChunk(e->chunk);
  // Must come before the erase, which destroys the entry e points to.
  State().freeChannels.push_back(e->channel);
  State().voices.erase(voice);
}

bool Play(Voice voice, bool restart) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr) return false;
  // Mix_Playing is also non-zero for a paused channel, so the paused case is sorted out inside.
  if (!restart && Mix_Playing(e->channel)) {
    if (Mix_Paused(e->channel)) Mix_Resume(e->channel);
    return true;
  }
  return Mix_PlayChannel(e->channel, e->chunk, 0) >= 0;
}

bool Pause(Voice voice) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr) return false;
  Mix_Pause(e->channel);
  return true;
}

bool Stop(Voice voice) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr) return false;
  Mix_HaltChannel(e->channel);
  return true;
}

Activity IsActive(Voice voice) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr || !Mix_Playing(e->channel)) return kStopped;
  return Mix_Paused(e->channel) ? kPaused : kPlaying;
}

bool SetVoiceVolume(Voice voice, float volume) {
  VoiceEntry* e = Find(voice);
  if (e == nullptr) return false;
  e->volume = std::clamp(volume, 0.0f, 1.0f);
  Mix_Volume(e->channel, ToMixVolume(e->volume));
  return true;
}

float GetVoiceVolume(Voice voice) {
  VoiceEntry* e = Find(voice);
  return e ? e->volume : 0.0f;
}

void SetMasterVolume(float volume) {
  DeviceState& s = State();
  {
    std::lock_guard<std::mutex> hold(s.hookLock);
    s.master = std::clamp(volume, 0.0f, 1.0f);
  }
  // Called after the lock is released, so hookLock is not held while entering the mixer. With no
  // device open the value just waits for OpenDevice.
  if (IsDeviceOpen()) Mix_MasterVolume(ToMixVolume(s.master));
}

float GetMasterVolume() { return State().master; }

void SetMusicVolume(float volume) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.hookLock);
  // std::clamp would pass a NaN through, so it is turned into silence first.
  s.music = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float GetMusicVolume() { return State().music; }

size_t VoiceCount() { return State().voices.size(); }

// Function and user pointer change under one lock, so the hook cannot pair a new one with an old
// one. A renderer or tap must not call this: its hook already holds the non-recursive lock.
void SetMusicRenderer(MusicRenderer renderer, void* user) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.hookLock);
  s.renderer = renderer;
  s.rendererUser = user;
}

void SetMixTap(MixTap tap, void* user) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.hookLock);
  s.tap = tap;
  s.tapUser = user;
}

}  // namespace platform::audio
