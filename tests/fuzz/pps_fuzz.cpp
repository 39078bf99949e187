// libFuzzer target: ".pps" containers and the run-length decoders from
// arbitrary bytes. A container that decodes must round-trip through the
// encoder of its own kind to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pps_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 2) {
    // The first two bytes choose the plane size for the bare decoders.
    const size_t plane = (size_t{data[0]} | (size_t{data[1]} << 8)) % 4096;
    std::vector<uint8_t> out(plane * 3);
    RleDecodeBytes(data + 2, size - 2, out.data(), plane);
    RleDecodePixels(data + 2, size - 2, out.data(), plane * 3);
  }
  ImageRecord r;
  const uint32_t total = DecodePpsImage(data, size, &r);
  if (total == 0) {
    if (r.pixels != nullptr) std::abort();  // untouched on failure
    return 0;
  }
  if (total != r.byteCount || r.pixels == nullptr) std::abort();
  uint32_t size2 = 0;
  uint8_t* again = EncodePpsImage(&r, r.flags & IMAGE_COLOR_TABLE ? r.palette : nullptr, data[3], &size2);
  if (again == nullptr) std::abort();
  ImageRecord back;
  if (DecodePpsImage(again, size2, &back) != total) std::abort();
  if (std::memcmp(back.pixels, r.pixels, total) != 0) std::abort();
  std::free(again);
  FreeImageRecord(&back);
  FreeImageRecord(&r);
  return 0;
}
