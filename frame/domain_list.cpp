/*
 * Reads and writes a list as separately enciphered 64-byte blocks, one entry each, with the same
 * 16-byte key in both directions. Since no block depends on another, one that fails to decipher is
 * skipped and the rest still load.
 */
#include "frame/domain_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "net/qmt_codec.h"

namespace {

constexpr size_t kBlockSize = 64;
constexpr uint32_t kDecipher = 0x102;
constexpr uint32_t kEncipher = 0x101;
// The cipher always writes one block more than whole blocks in.
constexpr size_t kCipherOut = kBlockSize + 16;

}  // namespace

DomainListKey DefaultDomainListKey() {
  // Built at run time from two halves, so the bytes never stand together in
  // the program file.
  static const uint8_t a[16] = {0x3d, 0x71, 0x0e, 0x95, 0x5a, 0xc2, 0x17, 0x68,
                                0xe4, 0x29, 0xb0, 0x4f, 0x83, 0x1c, 0xd6, 0x7a};
  static const uint8_t b[16] = {0x52, 0x1f, 0x6b, 0xe6, 0x3b, 0xa5, 0x72, 0x1d,
                                0x8d, 0x4a, 0xd9, 0x3e, 0xf1, 0x6f, 0xa3, 0x0b};
  DomainListKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(a[i] ^ b[i]);
  return key;
}

int ReadDomainList(const std::string& path, const DomainListKey& key, std::vector<std::string>& list) {
  list.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  const CQmtCipher cipher;
  uint8_t block[kBlockSize];
  while (std::fread(block, 1, kBlockSize, file) == kBlockSize) {
    uint8_t plain[kCipherOut] = {};
    uint32_t length = kCipherOut;
    if (!cipher.Process(key.data(), 128, block, kBlockSize, plain, &length, kDecipher)) continue;
    // strnlen stops at the block's end, so an entry without a zero byte gives 64 characters and
    // reads no further.
    std::string entry(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), kBlockSize));
    // tolower is undefined for most negative values, which a plain char may hold, hence the cast.
    for (char& c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    list.push_back(entry);
  }
  std::fclose(file);
  return static_cast<int>(list.size());
}

bool WriteDomainList(const std::string& path, const DomainListKey& key, const std::vector<std::string>& entries) {
  std::string bytes;
  const CQmtCipher cipher;
  for (const std::string& entry : entries) {
    // At most 63 bytes fit, which leaves a zero byte as the terminator.
    if (entry.size() >= kBlockSize) return false;
    uint8_t plain[kBlockSize] = {};
    std::memcpy(plain, entry.data(), entry.size());
    uint8_t sealed[kCipherOut] = {};
    uint32_t length = kCipherOut;
    if (!cipher.Process(key.data(), 128, plain, kBlockSize, sealed, &length, kEncipher)) {
      return false;
    }
    // The output's extra block is dropped so that each entry takes exactly 64 bytes in the file.
    bytes.append(reinterpret_cast<const char*>(sealed), kBlockSize);
  }
  // The file is opened only after every entry is enciphered, so a failing entry leaves an existing
  // file untouched.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may be written only at the close, so its failure counts too.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
