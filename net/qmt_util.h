// Path, number, text and identity helpers of the network library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// strncpy-like copy; n = -1 copies the whole string. Nothing for a null pointer.
void QmtCopyString(char* destination, const char* source, int n);

inline constexpr int QMT_PATH_DRIVE = 1;
inline constexpr int QMT_PATH_DIR = 2;
inline constexpr int QMT_PATH_TITLE = 4;
inline constexpr int QMT_PATH_EXT = 8;
// The pieces of path that flags select, joined in the order drive, directory
// (with its trailing separator), title, extension (with its dot). Both '/' and
// '\' separate folders.
std::string QmtSplitPath(const std::string& path, int flags);

// 1 when path (wildcards allowed) names an existing directory (wantDirectory
// non-zero) or a non-directory (wantDirectory 0); else 0.
int QmtPathExists(const std::string& path, int wantDirectory);

// The program's folder with its trailing separator.
std::string QmtGetModuleDir();

int QmtFloorLog2(int n);
int QmtPowerOf2(int n);

// Appends "%02x" for each byte; nothing for count <= 0.
void QmtBytesToHex(const void* bytes, int count, std::string& text);
// The bytes of pairs of hexadecimal digits (either case; blanks, tabs and ':'
// between them are skipped). False, with out cleared, for any other character
// or an odd number of digits.
bool QmtHexToBytes(std::string_view text, std::vector<uint8_t>& out);

// Splits text in place at '|' into at most maxFields fields; rest points behind
// the '|' where the limit stopped, or is null at the end. Returns the count.
// A '|' that is the second byte of a GBK character splits nothing.
int QmtSplitString(char* text, char** fields, int maxFields, char** rest);

// Windows version flags. There is no Windows here: the probe answers as a
// workstation of the NT family (NT 6.1), so callers that branch on the family
// take their NT path.
inline constexpr uint32_t QMT_OS_NT61 = 0x100;
inline constexpr uint32_t QMT_OS_WORKSTATION = 0x20000;
int QmtGetOSVersion(uint32_t* flags);

// Fills n bytes from the kernel's generator; 0 on failure.
int QmtRandomBytes(void* destination, int n);

// Only when text is empty: stores 30 lower-case hexadecimal digits and
// returns 1; otherwise returns 0 and keeps the text.
int QmtMakeUniqueId(std::string& text);

// Copies the wired Ethernet adapters' 6-byte addresses one after another into
// buffer (128 bytes; addresses that would not fit are left out); returns how
// many were copied, 0 for none, -1 when the adapter list cannot be read.
int GetMacAddresses(uint8_t* buffer, int bufferSize = 128);
