// Private-profile ini files: every read has a default, names ignore the case
// of ASCII letters, values are kept as the file's (GBK) bytes, writes keep the
// rest of the file. CR LF, LF and a lone CR each end a line; a GBK pair is one
// character, so its trail byte never counts as ']', '=' or a letter. The
// section and key names asked for lose their surrounding blanks.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The value of key in section, trimmed of surrounding blanks and of one pair of
// enclosing quotes; def without its trailing blanks when the file, the
// section or the key is missing.
std::string IniReadString(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view def);

// The integer of the value's leading decimal digits (an optional '-' first);
// def when the key is missing or its value empty, 0 when the value does not
// start with a digit.
int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int def);

// Every key and value of a section, in file order.
std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path,
                                                                std::string_view section);

// Sets key to value, replacing the line that holds the key or adding one at the
// end of the section (or a new section at the end); creates the file. Names
// are written without their surrounding blanks. False,
// with the file untouched, for a line break in any of the three, a ']' in the
// section, or an empty key or one holding '=' or starting with ';' or '['.
bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
bool IniWriteInt(const std::string& path, std::string_view section, std::string_view key, int value);

// Removes the key's line; true when the file was written or had no such key.
bool IniDeleteKey(const std::string& path, std::string_view section, std::string_view key);

}  // namespace platform
