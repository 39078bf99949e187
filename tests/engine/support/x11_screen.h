// Screenshots on the X display the display tests run under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorp_test {

// The w x h screen pixels at (x, y) as 0xAARRGGBB, through ImageMagick's
// import and a PNG at pngPath; false when the grab or the read fails or the
// picture has another size.
bool GrabScreen(int x, int y, int w, int h, const std::string& pngPath, std::vector<uint32_t>& pixels);

}  // namespace zorp_test
