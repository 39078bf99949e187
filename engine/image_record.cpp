/*
 * Extracts, copies, frees and resizes decoded pictures held in malloc buffers. An ImageRecord has
 * no destructor and plain assignment copies just its pointers, so the functions build a result in
 * a local record with buffers of its own and assign it at the end. Whoever holds a filled record
 * must pass it to FreeImageRecord, while the resizer works on bare pixels and returns a bare
 * buffer.
 */
#include "engine/image_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Null means either nothing to copy or no memory; callers cannot tell which.
void* DupBlock(const void* source, size_t n) {
  if (source == nullptr || n == 0) return nullptr;
  void* p = std::malloc(n);
  if (p != nullptr) std::memcpy(p, source, n);
  return p;
}

}  // namespace

bool ExtractImageFrame(ImageRecord* out, const ImageRecord* source, int frame) {
  if (out == nullptr || source == nullptr || source->pixels == nullptr || frame < 0 ||
      IsIndexedImage(*source) || source->width == 0 || source->height == 0)
    return false;
  const uint64_t w = source->width;
  const uint64_t h = source->height;
  // Frames are laid out in a grid, or stacked when this is 1. With 10 x 5 frames, 4 per row, frame
  // 6 starts at pixel row 5 and column 20; the stride is 160 bytes and its data ends at byte 1560.
  const uint64_t perRow = source->framesPerRow > 1 ? static_cast<uint64_t>(source->framesPerRow) : 1;
  const uint64_t stride = perRow * w * 4;
  const uint64_t firstRow = (static_cast<uint64_t>(frame) / perRow) * h;
  const uint64_t firstCol = (static_cast<uint64_t>(frame) % perRow) * w;
  // The last byte the copy reads must lie inside the source buffer.
  const uint64_t end = (firstRow + h - 1) * stride + (firstCol + w) * 4;
  // The buffer size decides whether the frame exists; frameCount is not consulted.
  if (end > source->byteCount) return false;

  const size_t size = static_cast<size_t>(w * h * 4);
  auto* pixels = static_cast<uint8_t*>(std::calloc(size, 1));
  if (pixels == nullptr) return false;
  for (uint64_t row = 0; row < h; ++row)
    std::memcpy(pixels + row * w * 4, source->pixels + (firstRow + row) * stride + firstCol * 4,
                static_cast<size_t>(w * 4));

  ImageRecord r;
  r.width = source->width;
  r.height = source->height;
  r.pixels = pixels;
  // The cast loses nothing: one frame is no larger than the end offset checked above, which fits
  // the 32-bit byteCount.
  r.byteCount = static_cast<uint32_t>(size);
  r.colorKey = source->colorKey;
  r.frameCount = 1;
  // No duration table is carried over, so its flag must go too. Assigning to out does not free
  // what it held, so it should be empty on entry.
  r.flags = source->flags & ~static_cast<uint32_t>(IMAGE_DURATIONS);
  r.hotSpotX = source->hotSpotX;
  r.hotSpotY = source->hotSpotY;
  r.framesPerRow = 1;
  *out = r;
  return true;
}

void FreeImageRecord(ImageRecord* record) {
  if (record == nullptr) return;
  std::free(record->durations);
  std::free(record->palette);
  std::free(record->pixels);
  *record = ImageRecord{};
}

void CopyImageRecord(const ImageRecord* source, ImageRecord* target, bool withPixels) {
  // Copying a record onto itself must stop here, or freeing the target would destroy the source.
  if (source == nullptr || target == nullptr || source == target) return;
  FreeImageRecord(target);
  ImageRecord r = *source;
  // The struct copy shares the source's buffers; clearing the pointers keeps a failed or skipped
  // duplication from leaving two owners.
  r.durations = nullptr;
  r.palette = nullptr;
  r.pixels = nullptr;
  if ((source->flags & IMAGE_DURATIONS) && source->durations != nullptr)
    r.durations = static_cast<uint32_t*>(DupBlock(source->durations, size_t{source->frameCount} * 4));
  if (source->palette != nullptr) {
    // The colour table of flag 0x2 is 32 bytes; an RGB palette is count x 3.
    size_t n = (source->flags & IMAGE_PALETTE) ? size_t{source->paletteCount} * 3
               : (source->flags & IMAGE_COLOR_TABLE) ? 32 : 0;
    r.palette = static_cast<uint8_t*>(DupBlock(source->palette, n));
  }
  if (withPixels) {
    r.pixels = static_cast<uint8_t*>(DupBlock(source->pixels, source->byteCount));
    // Keeps the byte count in step with the missing pixels.
    if (r.pixels == nullptr) r.byteCount = 0;
  } else {
    r.byteCount = 0;
  }
  r.framesPerRow = 1;
  r.loadTime = 0;
  *target = r;
}

// The region is not checked against the buffer, so the caller must keep it inside. An unchanged
// size is copied directly.
uint32_t* ResizePixels(const uint32_t* pixels, int stride, int x, int y, int width, int height,
                       int newWidth, int newHeight) {
  if (pixels == nullptr || newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0)
    return nullptr;
  auto* out = static_cast<uint32_t*>(
      std::malloc(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4));
  if (out == nullptr) return nullptr;
  const auto at = [&](int col, int row) {
    return pixels[static_cast<ptrdiff_t>(y + row) * stride + (x + col)];
  };
  if (newWidth == width && newHeight == height) {
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) out[static_cast<size_t>(row) * width + col] = at(col, row);
    return out;
  }
  // 10-bit fixed point; the first output pixel samples the first source pixel
  // and the last the last.
  const int64_t stepX = (width >= 2 && newWidth >= 2) ? (int64_t{width} * 1024 - 1024) / (newWidth - 1) : 0;
  const int64_t stepY = (height >= 2 && newHeight >= 2) ? (int64_t{height} * 1024 - 1024) / (newHeight - 1) : 0;
  // Starting at half a pixel rounds to the nearest source pixel. Width 4 to 7 gives a step of 512
  // and source columns 0, 1, 1, 2, 2, 3, 3.
  int64_t yacc = 512;
  for (int row = 0; row < newHeight; ++row, yacc += stepY) {
    const int sy = static_cast<int>(std::min<int64_t>(yacc >> 10, height - 1));
    int64_t xacc = 512;
    for (int col = 0; col < newWidth; ++col, xacc += stepX) {
      const int sx = static_cast<int>(std::min<int64_t>(xacc >> 10, width - 1));
      out[static_cast<size_t>(row) * newWidth + col] = at(sx, sy);
    }
  }
  return out;
}
