#include "engine/music_module.h"

#include "engine/midi_player.h"

// The voices and the MIDI player arrive with the audio layer; until then the
// module loads nothing and plays nothing.
MusicModule::MusicModule() = default;
MusicModule::~MusicModule() = default;
bool MusicModule::Init() { return false; }
bool MusicModule::Release() { return true; }
int MusicModule::Run() { return 1; }
int MusicModule::OnMessage(int, std::intptr_t, std::intptr_t) { return 1; }
void MusicModule::SetMute(bool mute) { mute_ = mute; }
uint32_t MusicModule::PlayByKey(const ResourceKey&, int, const EventRecord*) { return 0; }
uint32_t MusicModule::PlaySound(const char*, int, const EventRecord*) { return 0; }
void MusicModule::SetVolume(float) {}
float MusicModule::GetVolume() { return 0; }
void MusicModule::FreeSound(const char*) {}
void MusicModule::Pause(uint32_t) {}
void MusicModule::Stop(uint32_t) {}
void MusicModule::Resume(uint32_t, bool) {}
void MusicModule::StopAll() {}
int MusicModule::IsActive(uint32_t) { return 0; }
int MusicModule::LoadSound(const ResourceKey&, uint32_t* out) {
  if (out) *out = 0;
  return 0;
}
uint32_t MusicModule::PlayChannel(uint32_t, int, const EventRecord*) { return 0; }
int MusicModule::PlayMidi(int, const EventRecord*) { return 0; }
void MusicModule::NotifyFinished(const EventRecord*) {}
void MusicModule::SetChannelAttribute(uint32_t, int, float) {}
size_t MusicModule::GetPlayingCount() const { return 0; }
uint32_t MusicModule::FindCached(const ResourceKey&) const { return 0; }
