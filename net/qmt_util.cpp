/*
 * Small helpers for text, paths, bit arithmetic, hexadecimal digits, random identifiers and
 * adapter addresses. Questions to the system go mostly through the platform layer, the rest is
 * computed from the arguments alone. No state is kept between calls; the longest chain inside runs
 * from random bytes through hexadecimal digits to an identifier.
 */
#include "net/qmt_util.h"

#include <glob.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "platform/text.h"

void QmtCopyString(char* destination, const char* source, int n) {
  if (!destination || !source) return;
  if (n == -1) {
    std::strcpy(destination, source);
    return;
  }
  if (n <= 0) return;
  // A shorter source is padded with zeros up to n; one of n or more characters fills the n bytes
  // without a terminator.
  std::strncpy(destination, source, static_cast<size_t>(n));
}

std::string QmtSplitPath(const std::string& path, int flags) {
  std::string drive, rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  size_t slash = rest.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? std::string() : rest.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
  // The last dot of the name decides: C:\data\map.tar.gz gives C:, \data\, map.tar and .gz.
  size_t dot = name.find_last_of('.');
  std::string title = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string out;
  if (flags & QMT_PATH_DRIVE) out += drive;
  if (flags & QMT_PATH_DIR) out += dir;
  if (flags & QMT_PATH_TITLE) out += title;
  if (flags & QMT_PATH_EXT) out += ext;
  return out;
}

int QmtPathExists(const std::string& path, int wantDirectory) {
  std::string native = platform::ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  glob_t g{};
  int found = 0;
  if (glob(native.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) {
    // Like a find-first search: the first match decides.
    const std::string first = g.gl_pathv[0];
    found = (wantDirectory ? platform::DirectoryExists(first) : platform::FileExists(first)) ? 1 : 0;
  }
  globfree(&g);
  return found;
}

std::string QmtGetModuleDir() { return platform::ProgramDir(); }

// Counts the halvings down to 1: 10 goes to 5, 2, 1 and gives 3. Zero and negative values give 0.
int QmtFloorLog2(int n) {
  int r = 0;
  while (n > 1) {
    n >>= 1;
    ++r;
  }
  return r;
}

int QmtPowerOf2(int n) {
  // Doubling a 32-bit word: 2^31 is its sign bit, 2^32 and above are 0.
  uint32_t r = 1;
  // Testing r ends the loop once the bit is shifted out, so a large n costs 32 turns at most; n of
  // 0 or less gives 1.
  for (int i = 0; i < n && r; ++i) r <<= 1;
  return static_cast<int>(r);
}

void QmtBytesToHex(const void* bytes, int count, std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (int i = 0; i < count; ++i) {
    text.push_back(kDigits[p[i] >> 4]);
    text.push_back(kDigits[p[i] & 15]);
  }
}

bool QmtHexToBytes(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  // -1 means no digit is waiting for its partner. For 4f, high becomes 4, then 4 << 4 | 15 appends
  // 79.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ':') continue;
    const int d = platform::HexDigitValue(c);
    if (d < 0) {
      out.clear();
      return false;
    }
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  if (high >= 0) out.clear();
  return high < 0;
}

int QmtSplitString(char* text, char** fields, int maxFields, char** rest) {
  if (rest) *rest = nullptr;
  if (!text || maxFields <= 0) return 0;
  int count = 0;
  char* start = text;
  for (;;) {
    // Whole characters: '|' is also a valid second byte of a GBK character
    // (a title or a user name), which must not be cut in two.
    char* bar = start;
    while (*bar && *bar != '|') bar += platform::IsGbkLead(*bar) && bar[1] ? 2 : 1;
    // Stored before the end test, so empty text still yields one empty field. With a limit of 2,
    // a|b|c gives a and b, and rest points at c.
    fields[count++] = start;
    if (!*bar) return count;
    *bar = '\0';
    if (count >= maxFields) {
      if (rest) *rest = bar + 1;
      return count;
    }
    start = bar + 1;
  }
}

int QmtGetOSVersion(uint32_t* flags) {
  if (flags) *flags = QMT_OS_NT61 | QMT_OS_WORKSTATION;
  return 1;
}

int QmtRandomBytes(void* destination, int n) {
  if (n <= 0) return 1;
  return platform::RandomBytes(destination, static_cast<size_t>(n)) ? 1 : 0;
}

int QmtMakeUniqueId(std::string& text) {
  if (!text.empty()) return 0;
  uint8_t bytes[32];
  if (!QmtRandomBytes(bytes, sizeof bytes)) return 0;
  std::string hex;
  QmtBytesToHex(bytes, sizeof bytes, hex);
  // 32 bytes make 64 digits; the 30 kept show the first 15 bytes.
  text = hex.substr(0, 30);
  return 1;
}

int GetMacAddresses(uint8_t* buffer, int bufferSize) {
  auto list = platform::EthernetAddresses();
  if (!list) return -1;
  int copied = 0;
  for (const auto& mac : *list) {
    // Tests the end of the next address: of 128 bytes, 21 addresses take 126 and a 22nd would need
    // 132.
    if ((copied + 1) * 6 > bufferSize) break;
    std::memcpy(buffer + copied * 6, mac.data(), 6);
    ++copied;
  }
  return copied;
}
