/*
 * Reads the wired adapters' hardware addresses from the interface folders and draws random bytes
 * from the kernel. EthernetAddresses filters the folders by type, wireless marks and address, then
 * sorts by name, because directory iteration has no fixed order. The two public functions share no
 * state.
 */
#include "platform/sysinfo.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// An unreadable file gives an empty string, which fails the callers' checks.
std::string ReadLine(const fs::path& p) {
  std::ifstream in(p);
  std::string s;
  std::getline(in, s);
  return s;
}

// Takes the digit pairs at offsets 0, 3 and so on up to 15, so six pairs need at least 17
// characters; "a4" becomes 10 << 4 | 4 = 164. On false, out may be partly written.
bool ParseMac(const std::string& text, MacAddress& out) {
  if (text.size() < 17) return false;
  for (size_t i = 0; i < 6; ++i) {
    const int high = HexDigitValue(text[i * 3]);
    const int low = HexDigitValue(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace

std::optional<std::vector<MacAddress>> EthernetAddresses(const char* rootDir) {
  const fs::path root(rootDir);
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return std::nullopt;
  std::vector<std::pair<std::string, MacAddress>> found;
  for (const auto& entry : it) {
    const fs::path dir = entry.path();
    // Type 1 is ARPHRD_ETHER; loopback is 772.
    if (ReadLine(dir / "type") != "1") continue;
    if (fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec)) continue;
    MacAddress mac{};
    if (!ParseMac(ReadLine(dir / "address"), mac)) continue;
    if (std::all_of(mac.begin(), mac.end(), [](uint8_t b) { return b == 0; })) continue;
    found.emplace_back(dir.filename().string(), mac);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MacAddress> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

bool RandomBytes(void* out, size_t n) {
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    ssize_t r = getrandom(p, n, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // getrandom may return fewer bytes than asked for, so the loop goes on behind those already
    // written.
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace platform
