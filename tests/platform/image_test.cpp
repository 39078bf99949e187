// Picture decoding from memory over the image library: every format the
// engine names, palettes, transparency, alpha and animation frames, and clear
// failures for formats it does not take and for damaged data.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Blue, green, red, alpha of pixel (x, y) of frame f of a 32-bit image.
uint32_t Bgra(const platform::DecodedImage& img, int x, int y, size_t f = 0) {
  const uint8_t* p = img.frames[f].data() + (static_cast<size_t>(y) * img.width + x) * 4;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The colour (0xRRGGBB) of pixel (x, y) whatever the image's form.
uint32_t Rgb(const platform::DecodedImage& img, int x, int y) {
  if (!img.indexed) return Bgra(img, x, y) & 0xFFFFFF;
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

  const std::vector<uint8_t> gif = Fixture("still.gif");
  ASSERT_TRUE(platform::DecodeImage(gif.data(), gif.size(), ".gif", &img));
  ASSERT_TRUE(img.indexed);
  EXPECT_TRUE(img.transparent);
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
  EXPECT_EQ(Bgra(img, 0, 0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Bgra(img, 0, 0, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST(Image, FailuresAreClear) {
  platform::DecodedImage img;
  std::string error;
  const std::vector<uint8_t> png = Fixture("alpha.png");
  for (const char* ext : {".wbmp", ".wmf", ".mng", ".webp", ""}) {
    EXPECT_FALSE(platform::DecodeImage(png.data(), png.size(), ext, &img, &error)) << ext;
    EXPECT_NE(error.find("unsupported"), std::string::npos) << ext;
  }
  std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
  EXPECT_FALSE(platform::DecodeImage(cut.data(), cut.size(), ".png", &img, &error));
  const uint8_t junk[64] = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(platform::DecodeImage(junk, sizeof junk, ".bmp", &img, &error));
  EXPECT_FALSE(platform::DecodeImage(nullptr, 0, ".png", &img, &error));
  EXPECT_TRUE(img.frames.empty());
}
