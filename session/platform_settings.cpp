/*
 * Finds the platform's ini file and derives the machine id, the install folder and the advert
 * path, with a few text and number conversions beside them. GetPlatformDir and GetAdvertDomainFile
 * build on ExePath and read it anew on each call, as nothing is cached here. GetMachineId is the
 * one function that also writes to the ini.
 */
#include "session/platform_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/qmt_util.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace {

constexpr char kSection[] = "SYSTEM";
constexpr size_t kIdMax = 31;

// Thresholds 100 x 2^k; entry k + 1 starts at the k-th threshold.
const char* const kWealthTitles[] = {
    "待业",     "临时工",   "合同工", "正式工", "副主管",     "主管",     "副经理",
    "经理",     "副总经理", "总经理", "副总裁", "总裁",       "董事",     "副董事长",
    "董事长",   "富豪",     "大富豪", "超级富豪", "超级大富豪", "世界首富",
};
constexpr int kWealthSteps = sizeof(kWealthTitles) / sizeof(kWealthTitles[0]);

int LeadingInt(const std::string& s) { return std::atoi(s.c_str()); }

}  // namespace

std::string GetPlatformIniPath() { return platform::WritableDir() + "hqlr.ini"; }

std::string& TrimSpaces(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return text;
  }
  const size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  return text;
}

std::string GetMachineId() {
  uint8_t macs[128] = {};
  std::string id;
  if (GetMacAddresses(macs, sizeof macs) > 0) {
    // The whole zeroed buffer is converted, however much of it was filled, and the text is then
    // cut to 31 characters.
    QmtBytesToHex(macs, sizeof macs, id);
    id.resize(kIdMax);
  } else {
    id = platform::IniReadString(GetPlatformIniPath(), kSection, "UniqueID", "");
    if (id.size() > kIdMax) id.resize(kIdMax);
  }
  TrimSpaces(id);
  // Trimming comes first so that a stored id of spaces counts as missing and is replaced.
  if (id.empty() && QmtMakeUniqueId(id)) platform::IniWriteString(GetPlatformIniPath(), kSection, "UniqueID", id);
  return id;
}

void GetMachineId(char out[32]) {
  const std::string id = GetMachineId();
  std::memset(out, 0, 32);
  // At most 31 bytes are copied over the zeroed buffer, so out[31] stays NUL.
  std::memcpy(out, id.data(), id.size() < kIdMax ? id.size() : kIdMax);
}

std::string GetPlatformExePath() {
  std::string path = platform::IniReadString(GetPlatformIniPath(), kSection, "ExePath", "");
  if (path.size() > 259) path.resize(259);
  return path;
}

std::string GetPlatformDir() {
  return QmtSplitPath(GetPlatformExePath(), QMT_PATH_DRIVE | QMT_PATH_DIR);
}

std::string GetAdvertDomainFile() { return GetPlatformDir() + "Share/advert/domain.dat"; }

std::string GetWealthTitle(int64_t amount) {
  if (amount < 0) return "负债";
  int k = 0;
  // An amount of 250 passes 100 and 200 but not 400, so k ends at 2. The bound on k stops at the
  // last title and keeps the doubling far from overflow.
  for (int64_t threshold = 100; k + 1 < kWealthSteps && amount >= threshold; threshold *= 2) ++k;
  return kWealthTitles[k];
}

void GetWealthTitle(int64_t amount, char* out, size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%s", GetWealthTitle(amount).c_str());
}

uint32_t ParseRgb(const std::string& text, uint32_t def) {
  if (text.empty()) return def;
  // Each channel reads the number at the start of what is left; a missing
  // blank leaves the same text for the next channel.
  std::string rest = text;
  int channel[3] = {0, 0, 0};
  // "255 128 0" gives 0x0080FF, and a lone "7" gives 0x070707.
  for (int i = 0; i < 3; ++i) {
    channel[i] = LeadingInt(rest);
    if (i == 2) break;
    const size_t blank = rest.find(' ');
    if (blank != std::string::npos) {
      rest = rest.substr(blank + 1);
      // Without this trim a double blank would be found again at position 0, and "1  2 3" would
      // read as 1, 2, 2.
      TrimSpaces(rest);
    }
  }
  // The masks keep the low byte of each number, so 256 becomes 0 and -1 becomes 255.
  return (static_cast<uint32_t>(channel[0]) & 0xFF) | ((static_cast<uint32_t>(channel[1]) & 0xFF) << 8) |
         ((static_cast<uint32_t>(channel[2]) & 0xFF) << 16);
}

std::string IntToString(int n) { return std::to_string(n); }
