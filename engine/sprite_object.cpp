/*
 * Ties an image to an object that can take over its size, and adds up frame times over a range
 * that may wrap round the animation.
 */
#include "engine/sprite_object.h"

void SpriteObject::SetImage(const ImageInfo* info, bool resize) {
  if (info == nullptr) return;
  image_.SetImageInfo(info);
  if (resize) Resize(info->width, info->height);
  Update();
}

void SpriteObject::SetColorKey(uint32_t key) { image_.SetColorKey(key); }

uint32_t SpriteObject::GetFrameDuration(int frame) const { return image_.GetFrameDuration(frame & 0xFFFF); }

// Sums frames from a up to but not including b; a smaller b gets one turn added. With 4 frames, a
// 3 and b 1 count frames 3 and 0.
uint32_t SpriteObject::GetDurationBetween(int a, int b) const {
  const int64_t count = image_.GetFrameCount();
  if (count <= 0) return 0;
  int64_t to = b;
  if (to < a) to += count;
  if (to <= a) return 0;
  // Whole turns of the animation are counted at once, so a wide range costs
  // no more than one turn.
  const int64_t span = to - a;
  uint64_t sum = static_cast<uint64_t>(span / count) * GetTotalDuration();
  for (int64_t i = 0; i < span % count; ++i) {
    // The second modulo brings a negative a into range: -1 of 4 becomes 3.
    const int64_t frame = ((a + i) % count + count) % count;
    sum += GetFrameDuration(static_cast<int>(frame));
  }
  return static_cast<uint32_t>(sum);
}

uint32_t SpriteObject::SetFrame(int n) { return image_.SetFrame(n & 0xFFFF); }
