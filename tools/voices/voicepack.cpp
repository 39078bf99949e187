// voicepack: packs the table's voices and sounds into the skin folder.
//
//   voicepack <wav dir> <skins folder>
//
// <wav dir>/male/*.wav and <wav dir>/female/*.wav (spoken at build time by
// espeak-ng, see speak.cmake) become malesound.obr and femalesound.obr. The
// short effects ("SndThrow", "SndDice", ...) are made here from envelopes
// over noise and tones, and the background music "SndBKMusic" is a short
// loopable MIDI piece written here note by note; both go into gamesound.obr.
// Nothing recorded is used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resource_key.h"
#include "engine/resource_pack.h"
#include "platform/bytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

// 16-bit mono PCM WAV of samples in -1..1.
std::vector<uint8_t> Wav(const std::vector<double>& s) {
  std::vector<uint8_t> w;
  const auto text = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  const auto n = static_cast<uint32_t>(s.size());
  text("RIFF");
  platform::AppendLe32(w, 36 + 2 * n);
  text("WAVE");
  text("fmt ");
  platform::AppendLe32(w, 16);
  platform::AppendLe32(w, 1 | (1u << 16));
  platform::AppendLe32(w, kRate);
  platform::AppendLe32(w, kRate * 2);
  platform::AppendLe32(w, 2 | (16u << 16));
  text("data");
  platform::AppendLe32(w, 2 * n);
  for (double v : s) {
    const auto q = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 30000);
    w.push_back(static_cast<uint8_t>(q));
    w.push_back(static_cast<uint8_t>(static_cast<uint16_t>(q) >> 8));
  }
  return w;
}

// A small deterministic noise source (the packs are the same on every build).
struct Noise {
  uint32_t state = 0x2545F491;
  double Next() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return (state / 4294967295.0) * 2 - 1;
  }
};

// One part of an effect: a tone (hz > 0) or noise (hz 0) from start for
// length seconds, with an attack and an exponential decay.
struct Part {
  double start, length, hz, level, decay;
};

std::vector<double> Effect(std::initializer_list<Part> parts) {
  double end = 0;
  for (const Part& p : parts) end = std::max(end, p.start + p.length);
  std::vector<double> s(static_cast<size_t>(end * kRate) + 1, 0.0);
  Noise noise;
  double low = 0;
  for (const Part& p : parts) {
    const auto first = static_cast<size_t>(p.start * kRate);
    const auto count = static_cast<size_t>(p.length * kRate);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double env = std::min(1.0, t / 0.004) * std::exp(-t * p.decay);
      double v;
      if (p.hz > 0) {
        v = std::sin(2 * kPi * p.hz * t) + 0.3 * std::sin(4 * kPi * p.hz * t);
      } else {
        low += (noise.Next() - low) * 0.35;  // a softer, woody noise
        v = low * 2.2;
      }
      s[first + i] += v * env * p.level;
    }
  }
  return s;
}

struct NamedEffect {
  const char* name;
  std::vector<double> (*make)();
};

const NamedEffect kEffects[] = {
    {"SndThrow", [] { return Effect({{0, 0.12, 0, 0.9, 40}, {0, 0.08, 180, 0.3, 60}}); }},
    {"SndCatch", [] { return Effect({{0, 0.08, 0, 0.6, 60}, {0.0, 0.06, 260, 0.2, 70}}); }},
    {"SndDice",
     [] { return Effect({{0, 0.05, 0, 0.8, 70}, {0.09, 0.05, 0, 0.7, 70}, {0.16, 0.05, 0, 0.6, 80}, {0.25, 0.06, 0, 0.5, 80}}); }},
    {"SndTanPai", [] { return Effect({{0, 0.1, 0, 0.7, 50}, {0.05, 0.1, 0, 0.7, 50}, {0.1, 0.12, 0, 0.7, 45}}); }},
    {"SndSort", [] { return Effect({{0, 0.05, 0, 0.5, 80}, {0.06, 0.05, 0, 0.5, 80}}); }},
    {"SndSelectBlock", [] { return Effect({{0, 0.1, 880, 0.4, 35}}); }},
    {"SndTouchButton", [] { return Effect({{0, 0.06, 1320, 0.25, 60}}); }},
    {"SndHitButton", [] { return Effect({{0, 0.1, 660, 0.4, 40}, {0, 0.03, 0, 0.3, 120}}); }},
    {"SndWin",
     [] { return Effect({{0, 0.3, 523, 0.4, 6}, {0.15, 0.3, 659, 0.4, 6}, {0.3, 0.3, 784, 0.4, 6}, {0.45, 0.6, 1047, 0.45, 4}}); }},
    {"SndAhoo", [] { return Effect({{0, 0.4, 392, 0.4, 5}, {0.2, 0.4, 330, 0.4, 6}}); }},
    {"SndDe", [] { return Effect({{0, 0.15, 587, 0.4, 20}}); }},
    {"SndFa", [] { return Effect({{0, 0.15, 698, 0.4, 20}}); }},
    {"SndHi", [] { return Effect({{0, 0.2, 988, 0.4, 15}}); }},
};

// The background piece: a pentatonic tune over a slow bass, eight bars that
// end where they began so the piece loops. Type 0, 480 ticks a beat.
std::vector<uint8_t> BackgroundMidi() {
  std::vector<uint8_t> track;
  const auto var = [&](uint32_t v) {
    uint8_t b[4];
    int n = 0;
    b[n++] = v & 0x7F;
    while (v >>= 7) b[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) track.push_back(b[--n]);
  };
  const auto event = [&](uint32_t delta, std::initializer_list<uint8_t> bytes) {
    var(delta);
    track.insert(track.end(), bytes);
  };
  event(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0});  // 100 beats a minute
  event(0, {0xC0, 73});                             // flute
  event(0, {0xC1, 46});                             // harp
  event(0, {0xB0, 7, 90});
  event(0, {0xB1, 7, 70});
  const int tune[] = {69, 72, 74, 76, 74, 72, 69, 67, 69, 72, 76, 79, 76, 74, 72, 74,
                      76, 74, 72, 69, 67, 69, 72, 74, 72, 69, 67, 64, 67, 69, 72, 69};
  const int bass[] = {45, 43, 41, 43, 45, 40, 41, 45};
  for (int bar = 0; bar < 8; ++bar) {
    event(0, {0x91, static_cast<uint8_t>(bass[bar]), 70});
    for (int k = 0; k < 4; ++k) {
      const auto note = static_cast<uint8_t>(tune[bar * 4 + k]);
      event(0, {0x90, note, 84});
      event(480, {0x80, note, 0});
    }
    event(0, {0x81, static_cast<uint8_t>(bass[bar]), 0});
  }
  event(0, {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const auto n = static_cast<uint32_t>(track.size());
  file.push_back(static_cast<uint8_t>(n >> 24)), file.push_back(static_cast<uint8_t>(n >> 16));
  file.push_back(static_cast<uint8_t>(n >> 8)), file.push_back(static_cast<uint8_t>(n));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

PackItem Item(const std::string& file, std::vector<uint8_t> data) {
  PackItem item;
  item.key = ResourceKeyForFile(file);
  item.extensionHash = RSHashOf(ResourceFileExtension(file));
  item.data = std::move(data);
  return item;
}

bool Write(const fs::path& path, const std::vector<PackItem>& items) {
  const std::vector<uint8_t> bytes = BuildPack(items);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

bool PackFolder(const fs::path& dir, const fs::path& target) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".wav") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) return false;
  std::vector<PackItem> items;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 44) return false;
    items.push_back(Item(f.filename().string(), std::move(data)));
  }
  return Write(target, items);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: voicepack <wav dir> <skins folder>\n");
    return 2;
  }
  const fs::path wavs = argv[1], skins = argv[2];
  std::error_code ec;
  fs::create_directories(skins, ec);
  for (const char* kind : {"male", "female"}) {
    if (!PackFolder(wavs / kind, skins / (std::string(kind) + "sound.obr"))) {
      std::fprintf(stderr, "voicepack: no usable voices under %s\n", (wavs / kind).string().c_str());
      return 1;
    }
  }
  std::vector<PackItem> sounds;
  for (const NamedEffect& e : kEffects) sounds.push_back(Item(std::string(e.name) + ".wav", Wav(e.make())));
  sounds.push_back(Item("SndBKMusic.mid", BackgroundMidi()));
  if (!Write(skins / "gamesound.obr", sounds)) {
    std::fprintf(stderr, "voicepack: cannot write gamesound.obr\n");
    return 1;
  }
  return 0;
}
