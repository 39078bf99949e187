// PNG files of 32-bit pixels (0xAARRGGBB words), over libpng: the headless
// painter writes its composed picture this way and tests read pictures back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes width x height pixels whose rows are stride pixels apart, with alpha.
// False (and nothing left behind) when the file cannot be written.
bool WritePngFile(const std::string& pathUtf8, const uint32_t* pixels, int width, int height,
                  int stride);

// Reads any PNG as 0xAARRGGBB pixels, rows without padding. False for a file
// that is missing or not a PNG, or larger than 16384 pixels on a side.
bool ReadPngFile(const std::string& pathUtf8, std::vector<uint32_t>& pixels, int& width,
                 int& height);

}  // namespace platform
