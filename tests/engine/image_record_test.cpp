// Record operations: frame extraction from stacks and grids, deep copies, resize.
#include "engine/image_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A 32-bit record of w x h frames whose pixel value names (frame, x, y).
ImageRecord Grid(uint16_t w, uint16_t h, int frames, int perRow) {
  ImageRecord r;
  r.width = w;
  r.height = h;
  r.frameCount = static_cast<uint16_t>(frames);
  r.framesPerRow = perRow;
  // A perRow of 0 or 1 means a single column. Rows are rounded up: 5 frames at 3 per row need (5 +
  // 2) / 3 = 2 rows.
  const int cols = perRow > 1 ? perRow : 1;
  const int rows = (frames + cols - 1) / cols;
  const size_t n = size_t{w} * cols * h * rows;
  r.byteCount = static_cast<uint32_t>(n * 4);
  // Pixels and durations come from malloc because FreeImageRecord releases them later.
  auto* px = static_cast<uint32_t*>(std::malloc(r.byteCount));
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Frame 4 of a 4 x 3 grid with 3 per row sits in cell row 1, column 1, so its first pixel
        // is at row 3, column 4: index 3 * 12 + 4 = 40. In a single column it would be 4 * 3 * 4 =
        // 48.
        const size_t row = size_t(f / cols) * h + y, col = size_t(f % cols) * w + x;
        px[row * w * cols + col] = 0xFF000000u | (f << 16) | (x << 8) | y;
      }
  r.pixels = reinterpret_cast<uint8_t*>(px);
  r.flags = IMAGE_DURATIONS | IMAGE_ALPHA;
  r.durations = static_cast<uint32_t*>(std::malloc(4 * frames));
  for (int f = 0; f < frames; ++f) r.durations[f] = 100;
  r.hotSpotX = 2;
  return r;
}

// Uses the frame width as the row length, so it is right for single frames and stacks but not for
// grids.
uint32_t Px(const ImageRecord& r, int x, int y) {
  uint32_t v;
  std::memcpy(&v, r.pixels + (size_t(y) * r.width + x) * 4, 4);
  return v;
}

}  // namespace

TEST(ImageRecord, ExtractFrameFromStackAndGrid) {
  // Frame 6, refused below, lies outside both layouts: the stack ends after frame 4, while the
  // grid's two rows of three hold cells 0 to 5.
  for (int perRow : {1, 3}) {
    ImageRecord src = Grid(4, 3, 5, perRow);
    ImageRecord one;
    ASSERT_TRUE(ExtractImageFrame(&one, &src, 4)) << perRow;
    EXPECT_EQ(one.frameCount, 1);
    EXPECT_EQ(one.framesPerRow, 1);
    // The durations flag is gone, since a single frame has no timing.
    EXPECT_EQ(one.flags, uint32_t{IMAGE_ALPHA});
    EXPECT_EQ(one.byteCount, 4u * 3u * 4u);
    EXPECT_EQ(one.hotSpotX, 2);
    EXPECT_EQ(Px(one, 0, 0), 0xFF040000u) << perRow;
    EXPECT_EQ(Px(one, 3, 2), 0xFF040302u) << perRow;
    FreeImageRecord(&one);
    // A frame beyond the pixels is refused rather than read past the buffer.
    EXPECT_FALSE(ExtractImageFrame(&one, &src, 6));
    FreeImageRecord(&src);
  }
}

TEST(ImageRecord, CopyIsDeepAndFreeZeroes) {
  ImageRecord src = Grid(2, 2, 2, 1);
  src.serial = 7;
  src.loadTime = 99;
  ImageRecord copy;
  CopyImageRecord(&src, &copy, true);
  EXPECT_EQ(copy.serial, 7u);
  // The load time is not carried over, although the serial is.
  EXPECT_EQ(copy.loadTime, 0u);
  EXPECT_EQ(copy.framesPerRow, 1);
  ASSERT_NE(copy.pixels, src.pixels);
  ASSERT_NE(copy.durations, src.durations);
  EXPECT_EQ(0, std::memcmp(copy.pixels, src.pixels, src.byteCount));
  CopyImageRecord(&src, &copy, false);  // frees the earlier copy first
  // With false the pixels are left out, and the byte count drops to 0 to match.
  EXPECT_EQ(copy.pixels, nullptr);
  EXPECT_EQ(copy.byteCount, 0u);
  FreeImageRecord(&copy);
  EXPECT_TRUE(copy.pixels == nullptr && copy.durations == nullptr && copy.width == 0 && copy.serial == 0 &&
              copy.framesPerRow == 0 && copy.flags == 0);
  FreeImageRecord(&src);
  FreeImageRecord(nullptr);
}

TEST(ImageRecord, ResizeNearestNeighbour) {
  // A 4 x 2 region inside rows of 6 pixels.
  std::vector<uint32_t> buf(6 * 3);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint32_t>(i);
  uint32_t* same = ResizePixels(buf.data(), 6, 1, 1, 4, 2, 4, 2);
  ASSERT_NE(same, nullptr);
  // The region starts at column 1, row 1: 1 * 6 + 1 = 7. Its last pixel is at column 4, row 2: 2 *
  // 6 + 4 = 16.
  EXPECT_EQ(same[0], 7u);
  EXPECT_EQ(same[7], 16u);
  std::free(same);
  uint32_t* big = ResizePixels(buf.data(), 6, 1, 1, 4, 2, 7, 3);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big[0], 7u);           // first samples first
  EXPECT_EQ(big[3 * 7 - 1], 16u);  // last samples last
  // step x = 3072 / 6 = 512: columns 0,1,1,2,2,3,3 after the 512 start
  const uint32_t row0[7] = {7, 8, 8, 9, 9, 10, 10};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(big[i], row0[i]) << i;
  std::free(big);
  // A target width of zero gives null, so there is nothing to free.
  EXPECT_EQ(ResizePixels(buf.data(), 6, 0, 0, 4, 2, 0, 5), nullptr);
}
