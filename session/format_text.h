// printf-style text of at most 1023 bytes, for the frame's GBK message texts.
#pragma once

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
