/*
 * Enciphers and deciphers the payloads exchanged with the hall under one process-wide key table.
 * Each cipher call copies that table under a mutex and works on its copy, so a SetHallKey on
 * another thread affects only calls that take their copy later. DecipherHallData is a length check
 * and a trim around DecipherHallPayload, which runs the cipher.
 */
#include "session/hall_link.h"

#include <mutex>

#include "net/qmt_codec.h"

namespace {

constexpr uint32_t kEncipher = 0x101;
constexpr uint32_t kDecipher = 0x102;

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}
// Hold KeyMutex while using the returned reference; the table itself is built from the default key
// on first use.
QmtKeyTable& CurrentKey() {
  static QmtKeyTable key = HallDefaultKey();
  return key;
}
QmtKeyTable KeyCopy() {
  std::lock_guard<std::mutex> g(KeyMutex());
  return CurrentKey();
}

}  // namespace

const QmtKeyTable& HallDefaultKey() {
  // Shared with the hall; a deployment sets its own in the game ini.
  static const QmtKeyTable table = [] {
    QmtKeyTable t{};
    static const uint8_t head[16] = {0x5A, 0x1C, 0x93, 0x07, 0xE2, 0x4B, 0xD8, 0x61,
                                     0x3F, 0xA6, 0x0D, 0x72, 0xC9, 0x85, 0x2E, 0xB4};
    // Each row of 16 repeats head XORed with the low byte of row * 0x1D, so index 17 gives 0x1C ^
    // 0x1D = 0x01.
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(head[i % 16] ^ (i / 16) * 0x1D);
    return t;
  }();
  return table;
}

QmtKeyTable HallReadKey(const std::string& gameIniPath) { return QmtReadPacketKey(gameIniPath, "HALL", "LinkKey"); }

void SetHallKey(const QmtKeyTable& key) {
  std::lock_guard<std::mutex> g(KeyMutex());
  CurrentKey() = key;
}

std::vector<uint8_t> EncipherHallData(const void* input, size_t n) {
  // This limit also keeps the narrowing of n to uint32_t below lossless.
  if (n > 0xFFFFFF) return {};
  const QmtKeyTable key = KeyCopy();
  std::vector<uint8_t> out(HallCipherLength(n));
  uint32_t written = 0;
  CQmtCipher cipher;
  if (!cipher.Process(key.data(), 128, static_cast<const uint8_t*>(input), static_cast<uint32_t>(n), out.data(),
                      &written, kEncipher) ||
      written != out.size()) {
    return {};
  }
  return out;
}

bool DecipherHallPayload(const void* input, size_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (n == 0 || n % 16 != 0 || n > 0xFFFFFF) return false;
  const QmtKeyTable key = KeyCopy();
  // The cipher always writes one block more than it reads.
  std::vector<uint8_t> plain(HallCipherLength(n));
  uint32_t written = 0;
  CQmtCipher cipher;
  if (!cipher.Process(key.data(), 128, static_cast<const uint8_t*>(input), static_cast<uint32_t>(n), plain.data(),
                      &written, kDecipher) ||
      written != plain.size()) {
    return false;
  }
  // For n = 32 the cipher filled 48 bytes; the last 16 are dropped here.
  plain.resize(n);
  out = std::move(plain);
  return true;
}

bool DecipherHallData(const void* input, size_t n, size_t plainLength, std::vector<uint8_t>& out) {
  out.clear();
  // A plainLength of 20 demands n = 32. The match also means the resize below can only shorten
  // out.
  if (n != HallCipherLength(plainLength)) return false;
  if (!DecipherHallPayload(input, n, out)) return false;
  out.resize(plainLength);
  return true;
}
