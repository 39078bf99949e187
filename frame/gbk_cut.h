// Texts cut to a byte limit on whole GBK characters: a lead byte (0x81..0xFE)
// and its trail byte are kept or dropped together, so a cut never leaves
// half a character that the renderer would draw as garbage.
#pragma once

#include <cstddef>
#include <string>

// The longest prefix of text of at most limit bytes that ends on a
// character boundary; a lead byte without its trail at the end is dropped.
std::string CutGbk(const std::string& text, size_t limit);
// As CutGbk, with the marker appended when something was cut; the marker
// counts against the limit.
std::string CutGbkMarked(const std::string& text, size_t limit, const char* marker);
