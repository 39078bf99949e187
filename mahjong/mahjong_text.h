// Texts that come from the server's records: fixed fields without a
// guaranteed terminator, cut to the width the table shows them in. Every cut
// falls between whole GBK characters, so a two-byte character is never
// halved into a stray lead byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mahjong {

// Widths of the texts the table shows.
inline constexpr size_t kNicknameBytes = 31;
inline constexpr size_t kFanNameBytes = 15;
inline constexpr size_t kStatusTextBytes = 7;
// The fan-name area of a result record.
inline constexpr size_t kFanTextBytes = 1024;

// The text of a field: up to the first NUL or the field's end, then cut to
// at most limit bytes on a character boundary.
std::string FieldText(const uint8_t* field, size_t fieldBytes, size_t limit);
// An already-read text cut to at most limit bytes on a character boundary.
std::string CutText(const std::string& text, size_t limit);

// The fan names of a result's fan-name area: NUL-terminated names joined with
// "|" (entry n names fan n). Only the first kFanTextBytes bytes are read, a
// missing terminator ends the text at the area's end, and every name is cut
// to kFanNameBytes. The names are data, never a format.
std::vector<std::string> SplitFanNames(const uint8_t* area, size_t available);

}  // namespace mahjong
