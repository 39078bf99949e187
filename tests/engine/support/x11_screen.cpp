/*
 * Runs a shell command that writes a cropped screenshot to a file, then loads that file back as
 * pixels.
 */
#include "engine/support/x11_screen.h"

#include <cstdlib>

#include "platform/png_file.h"

namespace zorp_test {

bool GrabScreen(int x, int y, int w, int h, const std::string& pngPath, std::vector<uint32_t>& pixels) {
  const std::string cmd = "import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                          std::to_string(x) + "+" + std::to_string(y) + " +repage png32:" + pngPath;
  int gotW = 0, gotH = 0;
  // The file is read only after the command exits with 0; a crop cut short at the screen's edge
  // fails the size check.
  return std::system(cmd.c_str()) == 0 && platform::ReadPngFile(pngPath, pixels, gotW, gotH) && gotW == w &&
         gotH == h;
}

}  // namespace zorp_test
