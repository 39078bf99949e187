// libFuzzer target: resource-pack directories from arbitrary bytes. Every
// entry a reader accepts must lie inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourcePack pack;
  if (!pack.OpenMemory(data, size)) return 0;
  uint32_t sum = 0;
  for (const PackEntry& e : pack.Entries()) {
    if (uint64_t{e.offset} + e.size > size) std::abort();
    for (uint32_t i = 0; i < e.size; ++i) sum += data[e.offset + i];
  }
  pack.Rewind();
  PackEntry e;
  while (pack.GetEntry(&e) && pack.NextEntry(e.extensionHash)) {
  }
  return static_cast<int>(sum & 0);
}
