/*
 * Turns the bytes of a picture into an ImageRecord. The ".pps" extension goes to the engine's own
 * codec. Any other extension goes through the platform decoder and then ImageRecordFromDecoded,
 * which checks dimensions and frame sizes before it allocates, then copies the frames one below
 * the other. Both paths fill a local record and assign it to the caller's at the very end, so a
 * failure leaves the caller's record as it was.
 */
#include "engine/image_record_load.h"

#include <cstdlib>
#include <cstring>

#include "engine/pps_codec.h"
#include "platform/image.h"

bool ImageRecordFromDecoded(const platform::DecodedImage& img, ImageRecord* out) {
  if (out == nullptr || img.width <= 0 || img.height <= 0 || img.width > 65535 || img.height > 65535 ||
      img.frames.empty() || img.frames.size() > 65535)
    return false;
  const size_t pixels = size_t(img.width) * size_t(img.height);
  const size_t frames = img.frames.size();
  const size_t entries = img.palette.size() / 3;
  const bool indexed = img.indexed && entries >= 1 && entries <= 256;
  const bool alpha = img.alphaValid;
  const size_t bpp = indexed ? (alpha ? 2 : 1) : 4;
  // The copy loops below read exactly this many bytes from each frame without further checks, so a
  // short or long frame must be refused here.
  for (const auto& f : img.frames)
    if (f.size() != pixels * (img.indexed ? 1 : 4)) return false;
  // A palette picture with no entries or more than 256 is refused; its one-byte pixels could not
  // be read as 32-bit ones.
  if (img.indexed && !indexed) return false;

  ImageRecord r;
  r.width = static_cast<uint16_t>(img.width);
  r.height = static_cast<uint16_t>(img.height);
  r.frameCount = static_cast<uint16_t>(frames);
  r.framesPerRow = 1;
  if (img.transparent) r.flags |= IMAGE_TRANSPARENT;
  if (alpha) r.flags |= IMAGE_ALPHA;
  // Computed in 64 bits because the limits above still allow far too much: one 65535 x 65535 frame
  // at 4 bytes is 17,179,344,900 bytes, beyond the 32-bit byteCount.
  const uint64_t bytes = uint64_t{pixels} * frames * bpp;
  if (bytes > UINT32_MAX) return false;
  r.byteCount = static_cast<uint32_t>(bytes);
  r.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (r.pixels == nullptr) return false;
  if (frames > 1) {
    r.flags |= IMAGE_DURATIONS;
    r.durations = static_cast<uint32_t*>(std::malloc(frames * 4));
    if (r.durations == nullptr) {
      FreeImageRecord(&r);
      return false;
    }
    for (size_t f = 0; f < frames; ++f) {
      const uint32_t d = f < img.delays.size() ? img.delays[f] : 0;
      // A missing or zero delay becomes 40, so no frame has a duration of zero and the total that
      // AdvanceByTime divides by is not zero for this reason.
      r.durations[f] = d != 0 ? d : 40;
    }
  }
  size_t counted = 0;
  if (indexed) {
    r.flags |= IMAGE_PALETTE;
    r.paletteCount = static_cast<uint16_t>(entries);
    r.palette = static_cast<uint8_t*>(std::malloc(entries * 3));
    if (r.palette == nullptr) {
      FreeImageRecord(&r);
      return false;
    }
    std::memcpy(r.palette, img.palette.data(), entries * 3);
    // A pixel is one byte, 0 to 255, so the key 256 matches none of them.
    r.colorKey = img.transparent && img.transparentIndex >= 0 ? static_cast<uint32_t>(img.transparentIndex) : 256;
    for (size_t f = 0; f < frames; ++f) {
      const uint8_t* src = img.frames[f].data();
      uint8_t* dst = r.pixels + f * pixels * bpp;
      for (size_t i = 0; i < pixels; ++i) {
        if (alpha) {
          dst[2 * i] = src[i];
          // Each pixel becomes an index and alpha pair; an index past the end of the alpha table
          // counts as opaque.
          dst[2 * i + 1] = src[i] < img.paletteAlpha.size() ? img.paletteAlpha[src[i]] : 255;
        } else {
          dst[i] = src[i];
          counted += src[i] == r.colorKey;
        }
      }
    }
  } else {
    r.colorKey = img.transparent ? img.transparentColor : 0;
    // The key colour as the pixel bytes blue, green, red, alpha 255.
    const uint8_t key[4] = {static_cast<uint8_t>(img.transparentColor >> 16),
                            static_cast<uint8_t>(img.transparentColor >> 8),
                            static_cast<uint8_t>(img.transparentColor), 255};
    for (size_t f = 0; f < frames; ++f) {
      const uint8_t* src = img.frames[f].data();
      uint8_t* dst = r.pixels + f * pixels * 4;
      std::memcpy(dst, src, pixels * 4);
      if (alpha) continue;
      for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = dst + 4 * i;
        // Three bytes are compared, so the source's alpha byte has no say in whether a pixel
        // matches the key.
        const bool clear = img.transparent && std::memcmp(p, key, 3) == 0;
        counted += clear;
        p[3] = clear ? 0 : 255;
      }
    }
  }
  // A picture that declares a key but has no pixel of that colour is marked as not transparent.
  // With real alpha nothing was counted, so the flag stays as declared.
  if (!alpha && counted == 0) r.flags &= ~static_cast<uint32_t>(IMAGE_TRANSPARENT);
  *out = r;
  return true;
}

bool DecodePictureRecord(const uint8_t* data, size_t size, std::string_view extension, ImageRecord* out) {
  if (out == nullptr || data == nullptr) return false;
  if (extension == ".pps") {
    ImageRecord r;
    if (DecodePpsImage(data, size, &r) == 0) return false;
    r.framesPerRow = 1;
    *out = r;
    return true;
  }
  platform::DecodedImage img;
  if (!platform::DecodeImage(data, size, extension, &img)) return false;
  // An icon shows its first picture only.
  if (extension == ".ico" && img.frames.size() > 1) {
    img.frames.resize(1);
    img.delays.resize(1);
  }
  return ImageRecordFromDecoded(img, out);
}
