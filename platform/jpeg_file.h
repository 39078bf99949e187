// JPEG files through libjpeg-turbo. libjpeg's own error handling ends the
// process; here every libjpeg error comes back as false with its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes width x height RGB samples (3 bytes a pixel, rows top first, no
// padding) as a baseline JPEG of the quality (1-100). False with the reason
// when the file cannot be created or written; a half-written file is removed.
bool WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality,
                   std::string* error = nullptr);

// Reads a JPEG as RGB samples, rows top first. False for a file that is not
// a whole JPEG.
bool ReadJpegFile(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height,
                  std::string* error = nullptr);

}  // namespace platform
