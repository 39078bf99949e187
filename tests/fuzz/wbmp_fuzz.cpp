// libFuzzer target: wireless bitmaps from arbitrary bytes. A picture that
// decodes holds one palette index (0 or 1) a pixel, and written again as a
// plain type 0 bitmap it decodes to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image_decoders.h"

namespace {

void PutMultiByte(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DecodedImage img;
  std::string error;
  if (!platform::DecodeWbmp(data, size, &img, &error)) {
    if (error.empty() || !img.frames.empty()) std::abort();
    return 0;
  }
  const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
  if (w == 0 || h == 0 || img.frames.size() != 1 || img.frames[0].size() != w * h || img.palette.size() != 6)
    std::abort();
  // Every row took (w + 7) / 8 bytes of the input.
  if ((w + 7) / 8 * h > size) std::abort();
  std::vector<uint8_t> again = {0, 0};
  PutMultiByte(again, static_cast<uint32_t>(w));
  PutMultiByte(again, static_cast<uint32_t>(h));
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; x += 8) {
      uint8_t b = 0;
      for (size_t k = 0; k < 8 && x + k < w; ++k) {
        const uint8_t index = img.frames[0][y * w + x + k];
        if (index > 1) std::abort();
        b = static_cast<uint8_t>(b | (index << (7 - k)));
      }
      again.push_back(b);
    }
  }
  platform::DecodedImage back;
  if (!platform::DecodeWbmp(again.data(), again.size(), &back, &error)) std::abort();
  if (back.width != img.width || back.height != img.height || back.frames != img.frames) std::abort();
  return 0;
}
