// Picture decoding from memory (bmp, gif and mng with every frame and its
// delay, jpg, png, ico, tif, tga, pcx, wbmp, and wmf metafiles played onto a
// picture) into frames of 32-bit or palette pixels with the
// palette, the transparent index or colour, and whether alpha is real.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // Palette images: one index byte per pixel (rows top-down), palette as
  // red, green, blue triples. Otherwise 4 bytes per pixel: blue, green, red,
  // alpha (rows top-down).
  bool indexed = false;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> paletteAlpha;  // alpha of each palette entry (255 when opaque)
  // The decoder found a transparent index (palette images) or colour.
  bool transparent = false;
  int transparentIndex = -1;
  uint32_t transparentColor = 0;  // 0x00BBGGRR
  // The alpha bytes (or palette alphas) carry real transparency.
  bool alphaValid = false;
  // One buffer per frame, and each frame's display time in ms (0 when the
  // file gave none).
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint32_t> delays;
};

// The formats the decoder takes, by lower-cased extension with its dot.
bool IsDecodableImageExtension(std::string_view extension);

// Decodes size bytes of a picture of the given extension (".tga" must be
// named: the format has no signature). False, with a reason in error, for an
// unsupported format or data that do not decode.
bool DecodeImage(const uint8_t* data, size_t size, std::string_view extension, DecodedImage* out,
                 std::string* error = nullptr);

}  // namespace platform
