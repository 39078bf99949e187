/*
 * Writes and reads whole PNG files through libpng's simplified API, with a png_image as the
 * control block of each call. Both directions use BGRA bytes, so pixels need no conversion loop
 * here. Reading takes two steps, the header and then the pixels, so the size is checked before
 * memory is taken for it.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform {

bool WritePngFile(const std::string& pathUtf8, const uint32_t* pixels, int width, int height,
                  int stride) {
  if (!pixels || width <= 0 || height <= 0 || stride < width) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;  // the bytes of a little-endian 0xAARRGGBB word
  // libpng counts the row stride in components, not pixels: a stride of 100 pixels is passed as
  // 400.
  const int ok = png_image_write_to_file(&image, pathUtf8.c_str(), 0, pixels,
                                         static_cast<png_int_32>(stride) * 4, nullptr);
  png_image_free(&image);
  if (!ok) std::remove(pathUtf8.c_str());
  return ok != 0;
}

bool ReadPngFile(const std::string& pathUtf8, std::vector<uint32_t>& pixels, int& width,
                 int& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pathUtf8.c_str())) return false;
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> out(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.data(), static_cast<png_int_32>(image.width) * 4,
                             nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The outputs change only after a full decode, so a failed read leaves the caller's picture and
  // size alone.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.swap(out);
  return true;
}

}  // namespace platform
