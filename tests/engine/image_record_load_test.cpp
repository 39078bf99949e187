// Pictures decoded into image records as the paint module caches them.
#include "engine/image_record_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/paint_module.h"
#include "engine/pps_codec.h"
#include "engine/resource_key.h"
#include "platform/image.h"
#include "platform/support/picture_bytes.h"

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error, and shows up later as a failed decode.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ImageRecordLoad, FormsOfTheRecord) {
  const struct {
    const char* file;
    const char* ext;
    uint32_t flags;
    uint16_t frames;
  } cases[] = {
      {"red.bmp", ".bmp", 0, 1},
      {"alpha.png", ".png", IMAGE_ALPHA, 1},
      {"still.gif", ".gif", IMAGE_PALETTE | IMAGE_TRANSPARENT, 1},
      {"anim.gif", ".gif", IMAGE_ALPHA | IMAGE_DURATIONS, 2},
      {"blue.ico", ".ico", 0, 1},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> data = Fixture(c.file);
    ImageRecord r;
    ASSERT_TRUE(DecodePictureRecord(data.data(), data.size(), c.ext, &r)) << c.file;
    // Alpha is masked out on both sides, so a decoder may add it where the table does not list it.
    // Where the table does list it, the check below demands it; the other flags must match
    // exactly.
    EXPECT_EQ(r.flags & ~uint32_t{IMAGE_ALPHA}, c.flags & ~uint32_t{IMAGE_ALPHA}) << c.file;
    if (c.flags & IMAGE_ALPHA) {
      EXPECT_TRUE(r.flags & IMAGE_ALPHA) << c.file;
    }
    EXPECT_EQ(r.frameCount, c.frames) << c.file;
    EXPECT_EQ(r.framesPerRow, 1) << c.file;
    EXPECT_EQ(r.serial, 0u);
    // An indexed pixel takes one byte, or two when an alpha byte follows the index; other pixels
    // take four. All frames share one buffer, so a 2 x 1 indexed frame with alpha would need 4
    // bytes, and two such frames 8.
    const uint32_t bpp = IsIndexedImage(r) ? ((r.flags & IMAGE_ALPHA) ? 2 : 1) : 4;
    EXPECT_EQ(r.byteCount, uint32_t{r.width} * r.height * r.frameCount * bpp) << c.file;
    if (c.frames > 1) {
      EXPECT_EQ(r.durations[0], 200u);
      EXPECT_EQ(r.durations[1], 500u);
    }
    if (r.flags & IMAGE_PALETTE) {
      // With a palette the colour key is an index and not a colour, hence the limit of 256. The
      // second byte of still.gif holds that index.
      EXPECT_LT(r.colorKey, 256u);
      EXPECT_EQ(r.pixels[1], r.colorKey);
    }
    FreeImageRecord(&r);
  }
}

TEST(ImageRecordLoad, KeyColourBecomesClear) {
  // A 2 x 1 picture whose first pixel has the transparent colour.
  platform::DecodedImage img;
  img.width = 2;
  img.height = 1;
  img.transparent = true;
  img.transparentColor = 0xFF00FF;  // 0x00BBGGRR
  img.frames = {{0xFF, 0x00, 0xFF, 0x77, 0x01, 0x02, 0x03, 0x00}};
  ImageRecord r;
  ASSERT_TRUE(ImageRecordFromDecoded(img, &r));
  EXPECT_EQ(r.flags, uint32_t{IMAGE_TRANSPARENT});
  // Alpha is decided by the colour key and not by the fourth input byte: the matching pixel goes
  // from 0x77 to 0, the other from 0 to 255.
  EXPECT_EQ(r.pixels[3], 0);
  EXPECT_EQ(r.pixels[7], 255);
  EXPECT_EQ(r.colorKey, 0xFF00FFu);
  FreeImageRecord(&r);
  img.transparentColor = 0x123456;  // no pixel has it: not transparent after all
  ASSERT_TRUE(ImageRecordFromDecoded(img, &r));
  EXPECT_EQ(r.flags, 0u);
  FreeImageRecord(&r);
  // Leaves 7 bytes where 2 x 1 pixels of 4 bytes need 8.
  img.frames[0].pop_back();  // a frame of the wrong size
  EXPECT_FALSE(ImageRecordFromDecoded(img, &r));
}

TEST(ImageRecordLoad, ContainersAndFailures) {
  std::vector<uint8_t> px(2 * 2 * 4, 0x40);
  ImageRecord src;
  src.width = 2;
  src.height = 2;
  src.frameCount = 1;
  src.flags = IMAGE_ALPHA;
  // The pixels stay owned by px, so src is never freed as a record.
  src.pixels = px.data();
  src.byteCount = static_cast<uint32_t>(px.size());
  uint32_t size = 0;
  uint8_t* pps = EncodePpsImage(&src, nullptr, PPS_BEST, &size);
  ASSERT_NE(pps, nullptr);
  ImageRecord r;
  ASSERT_TRUE(DecodePictureRecord(pps, size, ".pps", &r));
  // src never set framesPerRow; the decoded record still says 1, a plain stack of frames.
  EXPECT_EQ(r.framesPerRow, 1);
  EXPECT_EQ(r.byteCount, 16u);
  FreeImageRecord(&r);
  // The extension chooses the decoder, and the content is not used to find another one: valid data
  // is refused under .wbmp and .png. Under its own extension, a single missing byte is enough to
  // fail.
  EXPECT_FALSE(DecodePictureRecord(pps, size, ".wbmp", &r));
  EXPECT_FALSE(DecodePictureRecord(pps, size - 1, ".pps", &r));
  EXPECT_FALSE(DecodePictureRecord(pps, size, ".png", &r));
  // A failed decode leaves no pixels behind, so there is nothing to free here.
  EXPECT_EQ(r.pixels, nullptr);
  // The encoder's buffer belongs to the caller and is released with free, only after the last
  // decode that reads it.
  std::free(pps);
}

// Wireless bitmaps, MNG animations and metafiles become records the paint
// module draws, as every other picture in a pack does.
TEST(ImageRecordLoad, WirelessBitmapsAnimationsAndMetafiles) {
  using namespace picture_bytes;
  const std::vector<uint8_t> wbmp = Wbmp({0, 0, 10, 3}, {0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0});
  const std::vector<uint8_t> mng = TwoFrameMng(), wmf = RedRectangleWmf();
  GdiPaintModule paint;
  // The table refers to the vectors above without copying them, so they must outlive it.
  const struct {
    const char* ext;
    const std::vector<uint8_t>& data;
    uint32_t flags;
    uint16_t frames;
  } cases[] = {
      {".wbmp", wbmp, IMAGE_PALETTE, 1},
      {".mng", mng, IMAGE_ALPHA | IMAGE_DURATIONS, 2},
      {".wmf", wmf, IMAGE_ALPHA, 1},
  };
  for (const auto& c : cases) {
    ImageRecord r;
    // The paint module takes the hash of the extension where DecodePictureRecord takes the text,
    // and it answers 1 on success. It needs no core for this.
    ASSERT_EQ(paint.DecodeImage(c.data.data(), c.data.size(), RSHashOf(c.ext), &r), 1) << c.ext;
    ASSERT_NE(r.pixels, nullptr) << c.ext;
    // Here the flags must match exactly, so an unexpected alpha flag fails too.
    EXPECT_EQ(r.flags, c.flags) << c.ext;
    EXPECT_EQ(r.frameCount, c.frames) << c.ext;
    if (c.flags & IMAGE_PALETTE) {
      EXPECT_EQ(r.paletteCount, 2);
    }
    if (c.frames > 1) {
      EXPECT_EQ(r.durations[0], 200u);
    }
    FreeImageRecord(&r);
  }
}
