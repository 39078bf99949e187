/*
 * Compares a picture with a stored PNG by colour alone, ignoring the top byte of each pixel. One
 * function reports differences as test failures and can rewrite the stored file; the other only
 * answers yes or no.
 */
#include "engine/support/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/png_file.h"

namespace zorp_test {

// A failed ASSERT leaves this function only, so the calling test carries on.
void ExpectGoldenPicture(const std::vector<uint32_t>& pixels, int width, int height, const std::string& pngPath,
                         const std::string& label) {
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height)) << label;
  // The new file is read back and compared below, so an update run also checks the round trip.
  if (std::getenv("ZORP_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(std::filesystem::path(pngPath).parent_path());
    ASSERT_TRUE(platform::WritePngFile(pngPath, pixels.data(), width, height, width));
  }
  std::vector<uint32_t> stored;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(pngPath, stored, w, h)) << pngPath;
  ASSERT_EQ(w, width) << label;
  ASSERT_EQ(h, height) << label;
  size_t differ = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differ += ((pixels[i] ^ stored[i]) & 0xFFFFFFu) != 0;
  EXPECT_EQ(differ, 0u) << label << ": pixels that differ from the golden picture";
}

bool SameAsGoldenPicture(const std::vector<uint32_t>& pixels, int width, int height, const std::string& pngPath) {
  std::vector<uint32_t> stored;
  int w = 0, h = 0;
  // An unreadable file counts as different. Equal sizes are settled before the loop indexes both
  // vectors.
  if (!platform::ReadPngFile(pngPath, stored, w, h) || w != width || h != height || stored.size() != pixels.size())
    return false;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (((pixels[i] ^ stored[i]) & 0xFFFFFFu) != 0) return false;
  return true;
}

}  // namespace zorp_test
