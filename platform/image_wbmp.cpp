#include <cstring>

#include "platform/image_decoders.h"

namespace platform {

namespace {

// A picture of this many pixels or more is refused before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

bool Fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

// A multi-byte integer: 7 bits a byte, most significant first, the top bit
// set on every byte but the last. At most five bytes, and it must fit 32 bits.
bool ReadMultiByte(const uint8_t* data, size_t size, size_t& at, uint32_t& value) {
  uint64_t v = 0;
  for (int n = 0; n < 5; ++n) {
    if (at >= size) return false;
    const uint8_t b = data[at++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      if (v > UINT32_MAX) return false;
      value = static_cast<uint32_t>(v);
      return true;
    }
  }
  return false;
}

}  // namespace

bool DecodeWbmp(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
  if (data == nullptr || out == nullptr) return Fail(error, "no image data");
  size_t at = 0;
  uint32_t type = 0;
  if (!ReadMultiByte(data, size, at, type)) return Fail(error, "wbmp header cut short");
  if (type != 0) return Fail(error, "wbmp type other than 0");
  if (at >= size) return Fail(error, "wbmp header cut short");
  const uint8_t fixed = data[at++];
  if (fixed & 0x80) {
    // Extension headers: type 0 is a run of bytes with the top bit as "more";
    // type 3 is parameter/value pairs whose lengths the header byte gives.
    const int extension = (fixed >> 5) & 3;
    if (extension == 0) {
      uint8_t b;
      do {
        if (at >= size) return Fail(error, "wbmp extension cut short");
        b = data[at++];
      } while (b & 0x80);
    } else if (extension == 3) {
      uint8_t b;
      do {
        if (at >= size) return Fail(error, "wbmp extension cut short");
        b = data[at++];
        const size_t skip = ((b >> 4) & 7) + (b & 15);
        if (size - at < skip) return Fail(error, "wbmp extension cut short");
        at += skip;
      } while (b & 0x80);
    } else {
      return Fail(error, "wbmp extension of an unknown kind");
    }
  }
  uint32_t width = 0, height = 0;
  if (!ReadMultiByte(data, size, at, width) || !ReadMultiByte(data, size, at, height))
    return Fail(error, "wbmp size cut short");
  if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
      uint64_t{width} * height >= kMaxPixels)
    return Fail(error, "image size out of range");
  const size_t stride = (width + 7) / 8;
  if ((size - at) / stride < height) return Fail(error, "wbmp pixels cut short");

  DecodedImage img;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.indexed = true;
  img.palette = {0, 0, 0, 255, 255, 255};
  img.paletteAlpha = {255, 255};
  img.frames.emplace_back(size_t{width} * height);
  img.delays.push_back(0);
  uint8_t* px = img.frames.back().data();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = data + at + size_t{y} * stride;
    for (uint32_t x = 0; x < width; ++x) px[size_t{y} * width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
  }
  *out = std::move(img);
  return true;
}

}  // namespace platform
