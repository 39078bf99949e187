// Picture decoding from memory over the image libraries: every format the
// engine names (wireless bitmaps, MNG animations and metafiles built here
// byte by byte), palettes, transparency, alpha and animation frames, and
// clear failures for formats it does not take and for damaged data.
#include "platform/image.h"
#include "platform/support/picture_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads a whole test picture from the source tree. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Blue, green, red, alpha of pixel (x, y) of frame f of a 32-bit image.
uint32_t Bgra(const platform::DecodedImage& img, int x, int y, size_t f = 0) {
  // Rows follow each other without padding, four bytes a pixel. In an image 3 wide, pixel (2, 1)
  // starts at (1 * 3 + 2) * 4 = 20. The bytes are put together with blue lowest, so opaque red
  // reads 0xFFFF0000.
  const uint8_t* p = img.frames[f].data() + (static_cast<size_t>(y) * img.width + x) * 4;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The colour (0xRRGGBB) of pixel (x, y) whatever the image's form.
uint32_t Rgb(const platform::DecodedImage& img, int x, int y) {
  // Without the alpha byte, the packed value is already 0xRRGGBB.
  if (!img.indexed) return Bgra(img, x, y) & 0xFFFFFF;
  // An indexed image has one byte a pixel, which picks three palette bytes in the order red,
  // green, blue: index 5 uses bytes 15, 16 and 17.
  const uint8_t i = img.frames[0][static_cast<size_t>(y) * img.width + x];
  return (uint32_t{img.palette[i * 3]} << 16) | (uint32_t{img.palette[i * 3 + 1]} << 8) | img.palette[i * 3 + 2];
}

}  // namespace

TEST(Image, EveryFormatDecodes) {
  const struct {
    const char* file;
    const char* ext;
    int w, h;
    uint32_t rgb;  // colour of pixel (0, 0)
  } cases[] = {
      {"red.bmp", ".bmp", 4, 3, 0xFF0000},     {"gray.jpg", ".jpg", 4, 3, 0x808080},
      {"yellow.tga", ".tga", 4, 3, 0xFFFF00},  {"cyan.pcx", ".pcx", 4, 3, 0x00FFFF},
      {"magenta.tif", ".tif", 4, 3, 0xFF00FF}, {"blue.ico", ".ico", 16, 16, 0x0000FF},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> data = Fixture(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    platform::DecodedImage img;
    std::string error;
    ASSERT_TRUE(platform::DecodeImage(data.data(), data.size(), c.ext, &img, &error)) << c.file << ": " << error;
    EXPECT_EQ(img.width, c.w) << c.file;
    EXPECT_EQ(img.height, c.h) << c.file;
    ASSERT_EQ(img.frames.size(), 1u) << c.file;
    // Rgb reads both forms, so the table need not say which formats decode to a palette.
    const uint32_t got = Rgb(img, 0, 0);
    for (int shift : {0, 8, 16})  // jpeg may be off by a step
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.rgb >> shift) & 0xFF), 2)
          << c.file << " channel " << shift;
  }
  platform::DecodedImage bmp;
  const std::vector<uint8_t> data = Fixture("red.bmp");
  ASSERT_TRUE(platform::DecodeImage(data.data(), data.size(), ".bmp", &bmp));
  EXPECT_EQ(Rgb(bmp, 1, 1), 0x0000FFu);  // rows come top-down
}

TEST(Image, AlphaAndTransparency) {
  const std::vector<uint8_t> png = Fixture("alpha.png");
  platform::DecodedImage img;
  ASSERT_TRUE(platform::DecodeImage(png.data(), png.size(), ".png", &img));
  EXPECT_FALSE(img.indexed);
  EXPECT_TRUE(img.alphaValid);
  EXPECT_EQ(Bgra(img, 0, 0) >> 24, 0u);
  EXPECT_NEAR(static_cast<int>(Bgra(img, 1, 0) >> 24), 128, 1);

  // The same object is used again, so this decode must replace what the PNG left: indexed goes
  // from false to true.
  const std::vector<uint8_t> gif = Fixture("still.gif");
  ASSERT_TRUE(platform::DecodeImage(gif.data(), gif.size(), ".gif", &img));
  ASSERT_TRUE(img.indexed);
  EXPECT_TRUE(img.transparent);
  // Checked first, because a pixel byte can never equal a negative index and the "not transparent"
  // check below would then pass for nothing.
  ASSERT_GE(img.transparentIndex, 0);
  EXPECT_NE(img.frames[0][0], img.transparentIndex);  // the black point
  EXPECT_EQ(img.frames[0][1], img.transparentIndex);
}

TEST(Image, AnimationKeepsEveryFrameAndDelay) {
  const std::vector<uint8_t> gif = Fixture("anim.gif");
  platform::DecodedImage img;
  ASSERT_TRUE(platform::DecodeImage(gif.data(), gif.size(), ".gif", &img));
  ASSERT_EQ(img.frames.size(), 2u);
  EXPECT_EQ(img.delays, (std::vector<uint32_t>{200, 500}));
  // Read as 32-bit pixels: an animated GIF comes out in full colour, while the still one above
  // keeps its palette.
  EXPECT_EQ(Bgra(img, 0, 0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Bgra(img, 0, 0, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST(Image, FailuresAreClear) {
  platform::DecodedImage img;
  std::string error;
  const std::vector<uint8_t> png = Fixture("alpha.png");
  // The data are a good PNG, so the extension alone causes the refusal; an empty one is refused
  // too, not guessed from the contents.
  for (const char* ext : {".webp", ".svg", ""}) {
    EXPECT_FALSE(platform::DecodeImage(png.data(), png.size(), ext, &img, &error)) << ext;
    EXPECT_NE(error.find("unsupported"), std::string::npos) << ext;
  }
  // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 keep the picture's size but
  // none of its pixels.
  std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
  EXPECT_FALSE(platform::DecodeImage(cut.data(), cut.size(), ".png", &img, &error));
  // A bitmap's first two letters and a file size of 0x7FFFFFFF, with just 64 bytes there.
  const uint8_t junk[64] = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(platform::DecodeImage(junk, sizeof junk, ".bmp", &img, &error));
  EXPECT_FALSE(platform::DecodeImage(nullptr, 0, ".png", &img, &error));
  EXPECT_TRUE(img.frames.empty());
}

namespace {

using namespace picture_bytes;

}  // namespace

TEST(Image, WirelessBitmapsDecodeAsTwoColours) {
  // 10 x 3: a white border column on each side of a black middle.
  const std::vector<uint8_t> rows = {0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0};
  // Each row takes two bytes for its 10 pixels, highest bit first, and a set bit is white: 0x80
  // 0x40 sets columns 0 and 9, 0xFF 0xC0 sets all ten. Header numbers hold seven bits a byte, and
  // the high bit says that another byte follows, so 0x80 10 is still 10. All these headers
  // describe the same picture.
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } good[] = {
      {"plain", Wbmp({0, 0, 10, 3}, rows)},
      {"trailing bytes", Wbmp({0, 0, 10, 3}, {0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0, 0x12, 0x34})},
      {"width in two bytes", Wbmp({0, 0, 0x80, 10, 3}, rows)},
      {"extension of bytes", Wbmp({0, 0x80, 0x81, 0x01, 10, 3}, rows)},
      {"extension of pairs", Wbmp({0, 0xE0, 0x12, 0xAB, 0xCD, 0xEF, 10, 3}, rows)},
  };
  for (const auto& c : good) {
    platform::DecodedImage img;
    std::string error;
    ASSERT_TRUE(platform::DecodeImage(c.data.data(), c.data.size(), ".wbmp", &img, &error)) << c.what << ": " << error;
    EXPECT_EQ(img.width, 10) << c.what;
    EXPECT_EQ(img.height, 3) << c.what;
    ASSERT_TRUE(img.indexed) << c.what;
    ASSERT_EQ(img.frames.size(), 1u);
    EXPECT_EQ(Rgb(img, 0, 0), 0xFFFFFFu) << c.what;
    EXPECT_EQ(Rgb(img, 1, 0), 0x000000u) << c.what;
    EXPECT_EQ(Rgb(img, 9, 0), 0xFFFFFFu) << c.what;  // the last column, from the second byte
    // Column 8 is the highest bit of the row's second byte, clear in 0x40, so it is black beside
    // the white border.
    EXPECT_EQ(Rgb(img, 8, 1), 0x000000u) << c.what;
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Rgb(img, x, 2), 0xFFFFFFu) << c.what;
  }
  // Numbers at the edge: 0x84 0x80 0x00 is 4 * 16384 = 65536, one too wide. 0x83 0xFF 0x7F is
  // 65535, which passes as a width, but 65535 rows of 8192 bytes need about 512 MB and six bytes
  // are there.
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } bad[] = {
      {"empty", {}},
      {"type 1", Wbmp({1, 0, 10, 3}, rows)},
      {"rows cut short", Wbmp({0, 0, 10, 3}, {0x80, 0x40, 0x80})},
      {"width 0", Wbmp({0, 0, 0, 3}, rows)},
      {"width past 65535", Wbmp({0, 0, 0x84, 0x80, 0x00, 3}, rows)},
      {"integer of six bytes", Wbmp({0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 3}, rows)},
      {"height missing", {0, 0, 10}},
      {"extension cut short", {0, 0x80, 0x81}},
      {"extension of a reserved kind", Wbmp({0, 0xA0, 10, 3}, rows)},
      {"huge picture, few bytes", Wbmp({0, 0, 0x83, 0xFF, 0x7F, 0x83, 0xFF, 0x7F}, rows)},
  };
  for (const auto& c : bad) {
    platform::DecodedImage img;
    std::string error;
    EXPECT_FALSE(platform::DecodeImage(c.data.data(), c.data.size(), ".wbmp", &img, &error)) << c.what;
    // A refusal must come with a reason and leave no frames that a caller could take for a
    // picture.
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(img.frames.empty()) << c.what;
  }
}

TEST(Image, MngAnimationsKeepEveryFrameAndDelay) {
  const std::vector<uint8_t> mng = TwoFrameMng();
  platform::DecodedImage img;
  std::string error;
  ASSERT_TRUE(platform::DecodeImage(mng.data(), mng.size(), ".mng", &img, &error)) << error;
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  EXPECT_TRUE(img.alphaValid);
  ASSERT_EQ(img.frames.size(), 2u);
  EXPECT_EQ(img.delays[0], 200u);
  EXPECT_EQ(Bgra(img, 0, 0, 0), 0xFFFF0000u);
  // Each frame as the animation shows it: the half-clear blue over the red.
  const uint32_t second = Bgra(img, 2, 1, 1);
  EXPECT_EQ(second >> 24, 255u);
  // Blue with alpha 128 over opaque red keeps 255 - 128 = 127 of the red and adds 128 of blue. One
  // step of rounding is allowed, and the result is opaque.
  EXPECT_NEAR(static_cast<int>((second >> 16) & 0xFF), 127, 1);
  EXPECT_EQ((second >> 8) & 0xFF, 0u);
  EXPECT_NEAR(static_cast<int>(second & 0xFF), 128, 1);

  // Eight bytes are the signature alone, 30 end inside the header chunk, and half the file may
  // reach past the first frame.
  for (size_t cut : {size_t{8}, size_t{30}, mng.size() / 2}) {
    std::vector<uint8_t> part(mng.begin(), mng.begin() + static_cast<ptrdiff_t>(cut));
    // A new image for each cut, so frames from an earlier one cannot be counted.
    platform::DecodedImage some;
    // A cut animation may keep the frames before the cut, never more.
    if (platform::DecodeImage(part.data(), part.size(), ".mng", &some, &error)) {
      EXPECT_LE(some.frames.size(), 1u) << cut;
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // The signature takes bytes 0 to 7 and the first chunk's length and type bytes 8 to 15, so byte
  // 16 is the highest of the big-endian width: 3 becomes 0x7F000003.
  std::vector<uint8_t> huge = mng;
  huge[16] = 0x7F;  // frame width 2^30 and more
  EXPECT_FALSE(platform::DecodeImage(huge.data(), huge.size(), ".mng", &img, &error));
  const uint8_t junk[40] = {0x8A, 'M', 'N', 'G'};
  EXPECT_FALSE(platform::DecodeImage(junk, sizeof junk, ".mng", &img, &error));
}

TEST(Image, MetafilesArePlayedOntoAPicture) {
  const std::vector<uint8_t> wmf = RedRectangleWmf();
  platform::DecodedImage img;
  std::string error;
  ASSERT_TRUE(platform::DecodeImage(wmf.data(), wmf.size(), ".wmf", &img, &error)) << error;
  ASSERT_GT(img.width, 8);
  ASSERT_GT(img.height, 6);
  // Tests for 4 to 3 without a division that would round: 400 by 300 gives 1200 on both sides. The
  // scale itself is left open.
  EXPECT_EQ(img.width * 3, img.height * 4);  // the metafile's aspect
  // The picture is what the metafile draws: the red fill inside the default
  // black pen's outline.
  EXPECT_EQ(Rgb(img, img.width / 2, img.height / 2), 0xFF0000u);
  EXPECT_EQ(Rgb(img, 0, 0), 0x000000u);
  // The outline reaches the last column, so the drawing fills the picture's width and is not cut
  // off at the right.
  EXPECT_EQ(Rgb(img, img.width - 1, img.height / 2), 0x000000u);
  EXPECT_EQ(Bgra(img, img.width / 2, img.height / 2) >> 24, 255u);

  std::vector<uint8_t> cut(wmf.begin(), wmf.begin() + 30);
  EXPECT_FALSE(platform::DecodeImage(cut.data(), cut.size(), ".wmf", &img, &error));
  // Starts with the key of a placeable metafile and goes on with zeros: the right first bytes are
  // not enough to be played.
  const uint8_t junk[64] = {0xD7, 0xCD, 0xC6, 0x9A};
  EXPECT_FALSE(platform::DecodeImage(junk, sizeof junk, ".wmf", &img, &error));
}
