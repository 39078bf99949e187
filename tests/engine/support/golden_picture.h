// A picture compared with its golden PNG under tests/fixtures/, the alpha
// byte aside; ZORP_UPDATE_GOLDEN=1 writes the picture as the new golden first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorp_test {

// Fails the running test when the golden picture is missing, of another size,
// or differs in any pixel; label names the picture in the messages.
void ExpectGoldenPicture(const std::vector<uint32_t>& pixels, int width, int height, const std::string& pngPath,
                         const std::string& label);

// True when the golden picture exists and equals the pixels (the alpha byte
// aside): for waiting until a screen shows what it should before the check.
bool SameAsGoldenPicture(const std::vector<uint32_t>& pixels, int width, int height, const std::string& pngPath);

}  // namespace zorp_test
