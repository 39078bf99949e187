// The packet key of the game-server connection: a 128-byte key table kept as
// a setting with a built-in default; a 128-bit key uses its first 16 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t QMT_KEY_TABLE_SIZE = 128;
using QmtKeyTable = std::array<uint8_t, QMT_KEY_TABLE_SIZE>;

inline constexpr char QMT_KEY_SECTION[] = "NETWORK";
inline constexpr char QMT_KEY_NAME[] = "PacketKey";

const QmtKeyTable& QmtDefaultPacketKey();

// Hexadecimal text of 32 to 256 digits (an even count; blanks ignored) into a
// table, the rest of which is zero. False, with the table unchanged, otherwise.
bool QmtParseKeyHex(std::string_view hex, QmtKeyTable& table);

// The key table of the ini file's [NETWORK] PacketKey; the default when the
// file or key is missing or the value is malformed (logged, without the value).
QmtKeyTable QmtReadPacketKey(const std::string& iniPath, std::string_view section = QMT_KEY_SECTION,
                             std::string_view key = QMT_KEY_NAME);
