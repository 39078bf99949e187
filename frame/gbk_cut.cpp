/*
 * Steps through the text from its first byte, one or two bytes at a time, because a GBK trail byte
 * may itself lie in the lead range and cannot be recognised on its own.
 */
#include "frame/gbk_cut.h"

#include <cstring>

namespace {

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::string CutGbk(const std::string& text, size_t limit) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t step = IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > limit || i + step > text.size()) break;
    i += step;
  }
  return text.substr(0, i);
}

std::string CutGbkMarked(const std::string& text, size_t limit, const char* marker) {
  if (CutGbk(text, limit).size() == text.size()) return text;
  const size_t m = std::strlen(marker);
  // With limit 10 and a marker of 3 bytes the text gets 7; if its fourth character covers bytes 7
  // and 8, only 6 are kept and the result is 9 long.
  return CutGbk(text, limit > m ? limit - m : 0) + marker;
}
