// What a host window shows under an X server: the screenshot of its client
// area must equal the engine's composed picture (retried while the server
// catches up), and then the golden picture.
#pragma once

#include <string>

class COrbilonWnd;

namespace zorp_test {

// Pumps and paints the window until its screenshot (written to shotPath)
// equals the composed picture, then compares it with the golden PNG.
void ExpectWindowPicture(COrbilonWnd& wnd, int width, int height, const std::string& shotPath,
                         const std::string& goldenPath, const std::string& label);
// The same for a window whose client area lies at (x, y) of the screen (a
// borderless frame placed by its own position).
void ExpectWindowPictureAt(COrbilonWnd& wnd, int x, int y, int width, int height, const std::string& shotPath,
                           const std::string& goldenPath, const std::string& label);

}  // namespace zorp_test
