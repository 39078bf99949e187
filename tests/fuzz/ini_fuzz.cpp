// libFuzzer target: ini files from arbitrary bytes. The input is written to
// one scratch file of this run; a few keys are read, and a key written into
// the file must read back as written while the other keys keep their values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ini.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/zorp_ini_fuzz_" + std::to_string(getpid()) + ".ini";
  static const bool removedAtExit = std::atexit([] { std::remove(ScratchPath().c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  if (!WriteFile(path, data, size)) std::abort();
  const std::string key = platform::IniReadString(path, "NETWORK", "PacketKey", "none");
  platform::IniReadInt(path, "Game", "Port", 7);
  platform::IniReadInt(path, "", "", -1);
  const auto section = platform::IniReadSection(path, "Game");
  // A line never holds a line feed, so neither does a key or value.
  for (const auto& [k, v] : section) {
    if (k.find('\n') != std::string::npos || v.find('\n') != std::string::npos) std::abort();
  }

  const bool had = platform::IniReadString(path, "Game", "Fuzz", "\x01") != "\x01";
  if (!platform::IniWriteString(path, "Game", "Fuzz", "42")) std::abort();
  if (platform::IniReadString(path, "Game", "Fuzz", "") != "42") std::abort();
  if (platform::IniReadInt(path, "Game", "Fuzz", 0) != 42) std::abort();
  if (platform::IniReadString(path, "NETWORK", "PacketKey", "none") != key) std::abort();
  if (!platform::IniDeleteKey(path, "Game", "Fuzz")) std::abort();
  // Only the first of repeated keys is replaced and removed.
  if (!had && platform::IniReadString(path, "Game", "Fuzz", "gone") != "gone") std::abort();
  return 0;
}
