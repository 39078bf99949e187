// Screenshots of the game window as JPEG files in temp/ of the writable
// folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace platform {
class Window;
}

// "<code name>_<user id>_<year><month x 100 + day>_<hour x 10000 + minute x 100 + second>.jpg",
// numbers without padding (5 January 2026 gives "2026105").
std::string MakeScreenshotName(const std::string& codeName, int32_t userId, const std::tm& when);
// temp/ under platform::WritableDir(), created when missing; with a trailing '/'.
std::string ScreenshotFolder();

// Writes RGB samples (rows top first) as a JPEG; 1 on success. Any failure
// is reported through the reporter (a message box unless set) and gives 0,
// a null buffer gives 0 silently.
int WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality);
// The whole client area of the window as last shown; 0 when there is no
// picture yet or it cannot be written.
int CaptureScreenToJpeg(const platform::Window* window, const std::string& path, int quality);

// Where the failures of the writer go; null restores the message box.
using JpegFailureReporter = std::function<void(const std::string& text)>;
void SetJpegFailureReporter(JpegFailureReporter reporter);
