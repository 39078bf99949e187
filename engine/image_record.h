// Decoded pictures as the engine holds them (ImageRecord), descriptors of what
// to draw from them (ImageInfo), and the record operations.
//
// Buffers inside a record are allocated with std::malloc and released with
// std::free; FreeImageRecord releases a whole record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/resource_key.h"

// ImageRecord::flags bits.
enum ImageFlag : uint32_t {
  IMAGE_TRANSPARENT = 0x1,   // 32-bit: key-coloured pixels got alpha 0; indexed: key index is clear
  IMAGE_COLOR_TABLE = 0x2,   // indexed with a 32-byte colour table (container only)
  IMAGE_PALETTE = 0x4,       // indexed with an RGB palette
  IMAGE_ALPHA = 0x8,         // per-pixel alpha (indexed: two bytes per pixel)
  IMAGE_DURATIONS = 0x10,    // frame durations present
  IMAGE_HOTSPOT = 0x20,      // hot spot present
  IMAGE_CHANGED = 0x200,     // frame changed (set by image references)
};

// One decoded image of one or more frames. Zero-filled when empty.
// 32-bit pixels are B, G, R, A bytes (0xAARRGGBB words), rows top-down without
// padding; indexed pixels are one byte (index) or two (index, alpha).
struct ImageRecord {
  uint32_t serial = 0;        // 0 not cached, 1 canvas-private, 2+ cache serial
  uint16_t width = 0;         // of one frame
  uint16_t height = 0;
  uint8_t* pixels = nullptr;  // owned: all frames
  uint32_t byteCount = 0;     // size of pixels
  uint32_t colorKey = 0;      // 32-bit: 0x00BBGGRR; indexed: transparent index or 256
  uint16_t frameCount = 0;    // at least 1 in a filled record
  uint32_t flags = 0;         // ImageFlag
  uint8_t* palette = nullptr; // owned: paletteCount x (R, G, B), or the 32-byte colour table
  uint16_t paletteCount = 0;
  uint32_t* durations = nullptr;  // owned, with IMAGE_DURATIONS: ms per frame
  int16_t hotSpotX = 0;
  int16_t hotSpotY = 0;
  int32_t framesPerRow = 0;   // 0 or 1: frames stacked; n > 1: a grid n frames wide (32-bit only)
  uint32_t loadTime = 0;      // engine ms when the paint cache stored it
};

// What to draw from a record.
struct ImageInfo {
  uint32_t serial = 0;              // the record's serial when the descriptor was made
  ImageRecord* record = nullptr;    // not owned
  int32_t sourceX = 0;              // top-left of the drawn part within a frame
  int32_t sourceY = 0;
  int32_t width = 0;                // size of the drawn part
  int32_t height = 0;
  int32_t frame = 0;                // frame index
  uint32_t colorKey = 0;            // 0xFF00FF blends; any other value selects matte compositing
  ResourceKey key;                  // key of the image name + ".imge"
};

inline constexpr uint32_t IMAGE_BLEND_KEY = 0xFF00FF;

// True when the record holds palette indices rather than 32-bit pixels.
inline bool IsIndexedImage(const ImageRecord& r) {
  return (r.flags & (IMAGE_COLOR_TABLE | IMAGE_PALETTE)) != 0;
}

// A new record holding frame `frame` of a 32-bit record (its own zero-filled
// pixels). False, with out untouched, when source is null, indexed, or lacks the
// frame's pixels.
bool ExtractImageFrame(ImageRecord* out, const ImageRecord* source, int frame);

// Frees durations, palette and pixels and zero-fills the record; null does nothing.
void FreeImageRecord(ImageRecord* record);

// target becomes a copy of source with its own durations and palette, and with
// its own pixels when withPixels (else no pixels, byte count 0); frames per row 1,
// load time 0. Nothing when either is null.
void CopyImageRecord(const ImageRecord* source, ImageRecord* target, bool withPixels);

// Nearest-neighbour resize of the region (x, y, width, height) of a buffer of
// 32-bit pixels whose rows are stride pixels long; null for a zero target size.
// The caller frees the result with std::free.
uint32_t* ResizePixels(const uint32_t* pixels, int stride, int x, int y, int width, int height,
                       int newWidth, int newHeight);
