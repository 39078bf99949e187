/*
 * Names screenshots, provides their folder and writes window pictures as JPEG files.
 * CaptureScreenToJpeg reads the window's pixels, repacks them as RGB bytes and passes them to
 * WriteJpegFile, which reports a failed write. A report goes to the log and then to the function
 * that was set, or to a message box when there is none.
 */
#include "frame/screenshot.h"

#include <vector>

#include "net/qmt_log.h"
#include "platform/jpeg_file.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "session/format_text.h"

namespace {

// A static inside the function is built on first use, so a reporter can be set even during static
// initialisation.
JpegFailureReporter& Reporter() {
  static JpegFailureReporter reporter;
  return reporter;
}

void ReportFailure(const std::string& text) {
  QmtLog("%s", text.c_str());
  if (Reporter()) {
    Reporter()(text);
  } else {
    platform::ShowMessageBox(nullptr, "JpegFile", text, platform::BoxKind::Error);
  }
}

}  // namespace

void SetJpegFailureReporter(JpegFailureReporter reporter) { Reporter() = std::move(reporter); }

std::string MakeScreenshotName(const std::string& codeName, int32_t userId, const std::tm& when) {
  // tm_year counts from 1900 and tm_mon from 0. The time loses its leading zeros: 09:05:07 gives
  // 90507.
  return FormatText("%s_%d_%d%d_%d", codeName.c_str(), userId, when.tm_year + 1900,
                    (when.tm_mon + 1) * 100 + when.tm_mday, when.tm_hour * 10000 + when.tm_min * 100 + when.tm_sec) +
         ".jpg";
}

std::string ScreenshotFolder() {
  const std::string folder = platform::WritableDir() + "temp/";
  platform::MakeDirs(folder);
  return folder;
}

int WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality) {
  if (!rgb) return 0;
  std::string error;
  if (platform::WriteJpegFile(path, rgb, width, height, quality, &error)) return 1;
  // The start of the error text picks the message, so this prefix must match the platform writer's
  // wording.
  if (error.rfind("cannot create", 0) == 0) {
    ReportFailure(FormatText("JpegFile :\nCan't open %s\n", path.c_str()));
  } else {
    ReportFailure(FormatText("JpegFile :\nCan't write %s (%s)\n", path.c_str(), error.c_str()));
  }
  return 0;
}

int CaptureScreenToJpeg(const platform::Window* window, const std::string& path, int quality) {
  if (!window) return 0;
  int width = 0, height = 0;
  window->GetClientSize(width, height);
  if (width <= 0 || height <= 0) return 0;
  // The cast makes the product a size_t, so it cannot overflow int.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  if (!window->ReadBack(pixels.data(), width, height)) {
    ReportFailure(FormatText("JpegFile :\nNo picture of the window for %s\n", path.c_str()));
    return 0;
  }
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped.
    // 0x00112233 becomes 0x11, 0x22, 0x33.
    rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return WriteJpegFile(path, rgb.data(), width, height, quality);
}
