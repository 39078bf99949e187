// MusicModule (id 1004): plays the program's sounds and music. Sound files
// come from the resource packs by name and play as voices of platform/audio;
// MIDI pieces play through the module's one MidiPlayer. It caches the voices
// it made, keeps the list of sounds playing with their remaining plays, and
// posts a sound's notify event when it has finished.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/block_pool.h"
#include "engine/game_module.h"
#include "engine/resource_key.h"
#include "engine/scene_object_types.h"

class MidiPlayer;
class ResourceModule;

// Channel attributes of MusicModule::SetChannelAttribute.
inline constexpr int kChannelVolume = 2;  // 0..1

class MusicModule : public Module {
 public:
  static constexpr uint32_t kRunInterval = 100;
  static constexpr uint32_t kPlayingPerBlock = 32;
  // The channel that stands for the MIDI player.
  static constexpr uint32_t kMidiChannel = 0;

  MusicModule();
  ~MusicModule() override;

  // Needs the resource module; opens the audio device (44,100 Hz). Without
  // an audio device the module does not load and the program is silent.
  bool Init() override;
  // Stops everything, frees the cache and closes the device.
  bool Release() override;
  // Restarts or retires the sounds that have ended.
  int Run() override;
  int GetModuleID() override { return MODULE_MUSIC; }
  const char* GetModuleName() override { return "MusicModule"; }
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;
  int GetMaxQueue() override { return 8096; }

  // While set nothing new is played.
  virtual void SetMute(bool mute);
  // loops: n plays n times, 0 for ever. The channel, 0 for a MIDI piece or
  // nothing played.
  virtual uint32_t PlayByKey(const ResourceKey& key, int loops, const EventRecord* notify);
  // The resource of the path's file title + ".sound" ("sound\hit.wav" is
  // "hit.sound"); 0 without a device or while muted.
  virtual uint32_t PlaySound(const char* path, int loops, const EventRecord* notify);
  virtual void SetVolume(float volume);
  virtual float GetVolume();
  // Frees a cached voice; a name that is not cached frees the MIDI player.
  virtual void FreeSound(const char* path);
  virtual void Pause(uint32_t channel);
  // Stops; a listed channel leaves the list and its notify event is sent.
  virtual void Stop(uint32_t channel);
  virtual void Resume(uint32_t channel, bool restart);
  virtual void StopAll();
  // Nonzero while playing or paused.
  virtual int IsActive(uint32_t channel);
  // 1 with a voice in *out, 1 with *out 0 for a loaded MIDI piece, 0 when the
  // resource cannot be played.
  virtual int LoadSound(const ResourceKey& key, uint32_t* out);
  virtual uint32_t PlayChannel(uint32_t handle, int loops, const EventRecord* notify);
  virtual int PlayMidi(int loops, const EventRecord* notify);
  // Posts a copy to the object module when the code is nonzero.
  virtual void NotifyFinished(const EventRecord* notify);

  void SetChannelAttribute(uint32_t channel, int attribute, float value);

  bool IsMuted() const { return mute_; }
  MidiPlayer* GetMidiPlayer() const { return midi_.get(); }
  size_t GetCachedCount() const { return cache_.size(); }
  size_t GetPlayingCount() const;
  // The voice cached for the key, 0 when none.
  uint32_t FindCached(const ResourceKey& key) const;

 private:
  struct PlayingSound {
    uint32_t channel = 0;
    int32_t remaining = 0;
    EventRecord notify;
    PlayingSound* next = nullptr;
  };
  // The voice holds the decoded samples; the file's bytes stay with the
  // resource module.
  struct CachedSound {
    uint32_t stream = 0;
  };

  void Append(uint32_t channel, int loops, const EventRecord* notify);
  // Takes the channel's record out of the list, sends its event and frees it.
  void Retire(uint32_t channel);
  void StopChannel(uint32_t channel);
  void FreeCache();

  bool mute_ = false;
  bool deviceOpen_ = false;
  PlayingSound* head_ = nullptr;
  std::unique_ptr<BlockPool> pool_;
  ResourceModule* resources_ = nullptr;
  std::map<ResourceKey, CachedSound, ResourceKeyLess> cache_;
  std::unique_ptr<MidiPlayer> midi_;
};
