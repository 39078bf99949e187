/*
 * Packs RGB samples into a JPEG file and unpacks one again, turning libjpeg's fatal errors into a
 * false return. Each public function opens the file, lends it with a zeroed ErrorTrap to Compress
 * or Decompress, and closes it whatever the outcome. On a libjpeg error the text goes into the
 * trap and control jumps back to the running helper, which destroys its codec object. The public
 * function then reports the text and discards the partial result.
 */
#include "platform/jpeg_file.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

// manager must stay the first member: ErrorExit casts libjpeg's pointer to it back to the whole
// trap.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

// Warnings (a corrupt marker the decoder skips) are no reason to stop, and
// libjpeg would print them to stderr.
void EmitMessage(j_common_ptr, int) {}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Kept free of objects with destructors: libjpeg errors leave by longjmp.
bool Compress(std::FILE* file, const uint8_t* rgb, int width, int height, int quality, ErrorTrap& trap) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&trap.manager);
  // Set after jpeg_std_error, which fills in every handler with its default.
  trap.manager.error_exit = ErrorExit;
  trap.manager.emit_message = EmitMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Has to follow jpeg_set_defaults, which picks a quality of its own and needs in_color_space
  // already set.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // size_t keeps the row offsets from overflowing an int: 40000 x 40000 pixels take 4.8 billion
  // bytes.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + rowBytes * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool Decompress(std::FILE* file, std::vector<uint8_t>& rgb, int& width, int& height, ErrorTrap& trap) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = ErrorExit;
  trap.manager.emit_message = EmitMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Between header and start: reading the header resets this choice, and starting fixes it. A grey
  // picture also comes out as 3 bytes a pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  rgb.assign(rowBytes * static_cast<size_t>(height), 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + rowBytes * info.output_scanline;
    // Advances output_scanline, which ends the loop and places the next row.
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality,
                   std::string* error) {
  // Checked before fopen, whose "wb" would already empty an existing file.
  if (!rgb || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
    SetError(error, "no picture to write");
    return false;
  }
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    SetError(error, "cannot create " + path);
    return false;
  }
  ErrorTrap trap{};
  bool ok = Compress(file, rgb, width, height, quality, trap);
  // A full disk shows only when the buffered bytes reach the file.
  if (std::ferror(file)) ok = false;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    // An empty message means libjpeg raised no error and the stdio checks failed.
    SetError(error, trap.message[0] ? std::string(trap.message) : "cannot write " + path);
    // Only a file of our own making: never a device named as the target.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  }
  return ok;
}

bool ReadJpegFile(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height, std::string* error) {
  width = height = 0;
  rgb.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    SetError(error, "cannot open " + path);
    return false;
  }
  ErrorTrap trap{};
  const bool ok = Decompress(file, rgb, width, height, trap);
  std::fclose(file);
  if (!ok) {
    SetError(error, trap.message);
    // Rows decoded before the error are dropped, so a failure leaves no partial picture.
    rgb.clear();
    width = height = 0;
  }
  return ok;
}

}  // namespace platform
