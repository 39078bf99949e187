// AES over whole 16-byte blocks in ECB mode, keyed once and used for many
// calls. On processors with AES instructions the blocks are enciphered
// several at a time with them (sixteen to a step with 512-bit VAES, eight
// with AES-NI); elsewhere OpenSSL's EVP does it. Every level gives the same
// bytes; tests run them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class QmtAesEcb {
 public:
  QmtAesEcb();
  ~QmtAesEcb();
  QmtAesEcb(const QmtAesEcb&) = delete;
  QmtAesEcb& operator=(const QmtAesEcb&) = delete;

  // The first keyBits / 8 bytes of key (128, 192 or 256 bits), one direction;
  // false for another size or a failed setup (the object is unkeyed then).
  bool SetKey(const uint8_t* key, uint32_t keyBits, bool encrypt);
  // Whether it holds this key for this direction at the level now in use.
  bool Holds(const uint8_t* key, uint32_t keyBits, bool encrypt) const;
  // blocks x 16 bytes from in to out (they may be the same); false unkeyed.
  bool Blocks(const uint8_t* in, uint8_t* out, size_t blocks);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The widest AES code in use: 0 OpenSSL's EVP, 1 AES-NI, 2 VAES with
// 512-bit registers; by default the best the processor has. Returns the
// level now in use (at most the best). Keys set before a change are set
// again at their next use.
int QmtSetAesLevel(int level);
int QmtBestAesLevel();
