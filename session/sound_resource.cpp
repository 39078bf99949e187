// The program's numbered sounds: found in the program's sound packs and
// played on one voice of the audio device, the way the desktop's simple
// sound call plays one sound of a program at a time.
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/resource_key.h"
#include "engine/resource_pack.h"
#include "net/qmt_log.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "session/format_text.h"
#include "session/platform_settings.h"

namespace {

constexpr const char* kDefaultPack = "skins/gamesound.obr";
// A sound played to its end never holds the caller longer than this.
constexpr uint32_t kLongestWaitMs = 30000;
constexpr uint32_t kWaitStepMs = 10;

struct SoundResources {
  std::mutex lock;
  std::vector<std::string> packs;
  platform::audio::Voice voice = 0;
  bool device = false;
};

SoundResources& State() {
  static SoundResources s;
  return s;
}

// The bytes of the entry with that key in a pack, read within the pack's
// checked directory.
bool ReadEntry(const std::string& path, const ResourceKey& key, std::vector<uint8_t>* out) {
  ResourcePack pack;
  if (!pack.Open(path)) return false;
  for (const PackEntry& e : pack.Entries()) {
    if (!(e.key == key)) continue;
    std::ifstream in(platform::ToNativePath(path), std::ios::binary);
    if (!in.seekg(e.offset)) return false;
    out->resize(e.size);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), e.size));
  }
  return false;
}

// Ends and frees the voice that plays; under the lock.
void EndVoice(SoundResources& s) {
  if (!s.voice) return;
  platform::audio::Stop(s.voice);
  platform::audio::FreeVoice(s.voice);
  s.voice = 0;
}

}  // namespace

void SetSoundResourcePacks(const std::vector<std::string>& packs) {
  SoundResources& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.packs = packs;
}

int PlaySoundResource(int resourceId, uint32_t flags) {
  // The system sounds are short notices: a loop is not one of them.
  if (flags & kSoundLoop) return 0;
  SoundResources& s = State();
  platform::audio::Voice voice = 0;
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.voice && platform::audio::IsActive(s.voice) == platform::audio::kPlaying && (flags & kSoundNoStop)) return 0;
    const ResourceKey key = ResourceKeyForFile(FormatText("#%d.wav", resourceId));
    const std::vector<std::string> packs =
        s.packs.empty() ? std::vector<std::string>{platform::ProgramDir() + kDefaultPack} : s.packs;
    std::vector<uint8_t> data;
    bool found = false;
    for (const std::string& pack : packs)
      if ((found = ReadEntry(pack, key, &data))) break;
    if (!found) {
      QmtLog("sound resource %d: not in the program's sound packs", resourceId);
      return 0;
    }
    if (!s.device && !(s.device = platform::audio::OpenDevice())) return 0;
    EndVoice(s);
    s.voice = platform::audio::CreateVoice(data.data(), data.size());
    if (!s.voice) {
      QmtLog("sound resource %d: its data do not decode", resourceId);
      return 0;
    }
    if (!platform::audio::Play(s.voice, true)) return 0;
    voice = s.voice;
  }
  if (flags & kSoundAsync) return 1;
  const uint32_t start = platform::TickCount();
  for (;;) {
    {
      std::lock_guard<std::mutex> g(s.lock);
      if (s.voice != voice || platform::audio::IsActive(voice) != platform::audio::kPlaying) break;
    }
    if (platform::TickCount() - start > kLongestWaitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  }
  return 1;
}

void StopSoundResources() {
  SoundResources& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  EndVoice(s);
  if (s.device) platform::audio::CloseDevice();
  s.device = false;
}
