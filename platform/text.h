// GBK text, the program's run-time code page, and its conversions.
//
// Every narrow literal in the sources is compiled to GBK (the build passes
// -fexec-charset=GB18030, identical to GBK for every GBK character), so the
// system's own texts already are GBK bytes with the
// lengths the program expects. Text for the file system, fonts and the desktop
// is UTF-8: write it as a u8"" literal and take it through Utf8().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A byte above 0x80 begins a two-byte GBK character.
inline bool IsGbkLead(unsigned char c) { return c > 0x80 && c != 0xFF; }
inline bool IsGbkLead(char c) { return IsGbkLead(static_cast<unsigned char>(c)); }

// The value of a hexadecimal digit; -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Conversions; what cannot be converted becomes '?': one for each UTF-8
// character that GBK lacks (or each byte that is no UTF-8), one for each byte
// that is no GBK.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u32string GbkToUcs4(std::string_view gbk);

// The Unicode code point of one GBK character (one or two bytes); 0 when invalid.
char32_t GbkCharToCodePoint(unsigned char lead, unsigned char trail);

// The longest prefix of at most limit bytes that does not split a character.
size_t GbkCutLength(std::string_view gbk, size_t limit);
std::string GbkCut(std::string_view gbk, size_t limit);

// A u8"" literal as a std::string of UTF-8 bytes.
inline std::string Utf8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace platform
