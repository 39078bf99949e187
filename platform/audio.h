// The program's one audio device over SDL2_mixer: 44,100 Hz 16-bit stereo,
// voices made from sound files in memory (one handle is one voice on its own
// mixer channel), play with restart or resume, pause, stop, an activity
// test, per-voice and master volume. The MIDI synthesiser renders into the
// same device through the music hook, and a tap sees every mixed buffer
// (tests check what is heard through it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

inline constexpr int kFrequency = 44100;
inline constexpr int kChannels = 2;

// 0 is never a voice.
using Voice = uint32_t;

// Activity of a voice.
enum Activity : int { kStopped = 0, kPlaying = 1, kPaused = 3 };

// Counted: each successful open wants one close. False when the desktop has
// no audio device to give (SDL_AUDIODRIVER=dummy gives one that plays to
// nowhere in real time).
bool OpenDevice();
void CloseDevice();
bool IsDeviceOpen();

// Decodes a sound file (wav, ogg, mp3, ...) from memory; the bytes are not
// kept. 0 when the data do not decode or there is no device.
Voice CreateVoice(const uint8_t* data, size_t size);
void FreeVoice(Voice voice);
// restart: from the start. Otherwise a paused voice resumes, a playing one
// goes on, and one that has ended starts again.
bool Play(Voice voice, bool restart);
bool Pause(Voice voice);
bool Stop(Voice voice);
Activity IsActive(Voice voice);
// 0..1, applied to the voice's samples.
bool SetVoiceVolume(Voice voice, float volume);
float GetVoiceVolume(Voice voice);
// 0..1, applied to the whole output, music included.
void SetMasterVolume(float volume);
float GetMasterVolume();
// 0..1, applied to the music hook's output only (under the master volume).
void SetMusicVolume(float volume);
float GetMusicVolume();
size_t VoiceCount();

// Fills frameCount interleaved stereo frames; runs on the audio thread.
using MusicRenderer = void (*)(void* user, int16_t* frames, int frameCount);
// One renderer at a time; null removes it. Returns when the audio thread no
// longer runs the previous one.
void SetMusicRenderer(MusicRenderer renderer, void* user);

// Sees each mixed buffer (interleaved stereo samples) on the audio thread.
using MixTap = void (*)(void* user, const int16_t* samples, int sampleCount);
void SetMixTap(MixTap tap, void* user);

}  // namespace platform::audio
