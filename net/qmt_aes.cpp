#include "net/qmt_aes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define ZORP_AES_X86 1
#define ZORP_AESNI __attribute__((target("aes,sse4.1")))
#define ZORP_VAES __attribute__((target("aes,sse4.1,avx512f,vaes")))
#endif

namespace {

constexpr int kMaxRounds = 14;

#if ZORP_AES_X86
// The extended state the system saves for us (XCR0).
uint64_t SavedState() {
  uint32_t lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return uint64_t{hi} << 32 | lo;
}
#endif

int BestLevel() {
#if ZORP_AES_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  const bool aes = (c >> 25) & 1, sse41 = (c >> 19) & 1, osxsave = (c >> 27) & 1;
  if (!aes || !sse41) return 0;
  // 512-bit VAES: the instructions, and the system saving the SSE, AVX,
  // mask and upper ZMM registers across switches.
  if (!osxsave || (SavedState() & 0xe6) != 0xe6) return 1;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return 1;
  const bool avx512f = (b >> 16) & 1, vaes = (c >> 9) & 1;
  return avx512f && vaes ? 2 : 1;
#else
  return 0;
#endif
}

std::atomic<int> g_level{-1};  // -1: not chosen yet

int Level() {
  int level = g_level.load(std::memory_order_relaxed);
  if (level < 0) {
    level = BestLevel();
    g_level.store(level, std::memory_order_relaxed);
  }
  return level;
}

const EVP_CIPHER* EvpFor(uint32_t keyBits) {
  switch (keyBits) {
    case 128: return EVP_aes_128_ecb();
    case 192: return EVP_aes_192_ecb();
    case 256: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

struct EvpFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

#if ZORP_AES_X86
// SubWord of a key-schedule word: the S-box of each byte, which the key
// generation assist applies to the second word of its input.
ZORP_AESNI uint32_t SubWord(uint32_t w) {
  return static_cast<uint32_t>(
      _mm_cvtsi128_si32(_mm_aeskeygenassist_si128(_mm_set1_epi32(static_cast<int>(w)), 0)));
}

// The key schedule as the standard gives it, words kept as bytes in order
// (a little-endian word's low byte is the word's first byte).
ZORP_AESNI void ExpandKey(const uint8_t* key, int nk, int rounds, uint8_t* schedule) {
  uint32_t w[4 * (kMaxRounds + 1)];
  std::memcpy(w, key, static_cast<size_t>(nk) * 4);
  uint32_t rcon = 1;
  for (int i = nk; i < 4 * (rounds + 1); ++i) {
    uint32_t t = w[i - 1];
    if (i % nk == 0) {
      t = SubWord((t >> 8) | (t << 24)) ^ rcon;
      rcon = (rcon << 1) ^ ((rcon & 0x80) ? 0x11b : 0);
    } else if (nk > 6 && i % nk == 4) {
      t = SubWord(t);
    }
    w[i] = w[i - nk] ^ t;
  }
  std::memcpy(schedule, w, static_cast<size_t>(rounds + 1) * 16);
}

// The equivalent inverse cipher's keys: reversed, the middle ones through
// InvMixColumns.
ZORP_AESNI void InvertKeys(uint8_t* schedule, int rounds) {
  __m128i k[kMaxRounds + 1];
  for (int i = 0; i <= rounds; ++i) k[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(schedule + 16 * i));
  for (int i = 0; i <= rounds; ++i) {
    const __m128i v = (i == 0 || i == rounds) ? k[rounds - i] : _mm_aesimc_si128(k[rounds - i]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(schedule + 16 * i), v);
  }
}

template <bool kEncrypt>
ZORP_AESNI inline __m128i Round(__m128i x, __m128i k) {
  if constexpr (kEncrypt) {
    return _mm_aesenc_si128(x, k);
  } else {
    return _mm_aesdec_si128(x, k);
  }
}

template <bool kEncrypt>
ZORP_AESNI inline __m128i LastRound(__m128i x, __m128i k) {
  if constexpr (kEncrypt) {
    return _mm_aesenclast_si128(x, k);
  } else {
    return _mm_aesdeclast_si128(x, k);
  }
}

// Eight blocks to a step (the rounds of independent blocks overlap), then
// one; the rounds unrolled, the keys held in registers.
template <bool kEncrypt, int kRounds>
ZORP_AESNI void BlocksNi(const uint8_t* schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  __m128i k[kRounds + 1];
#pragma GCC unroll 15
  for (int i = 0; i <= kRounds; ++i) k[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(schedule + 16 * i));
  size_t b = 0;
  for (; b + 8 <= blocks; b += 8) {
    __m128i x[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      x[j] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (b + j))), k[0]);
    }
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
#pragma GCC unroll 8
      for (int j = 0; j < 8; ++j) x[j] = Round<kEncrypt>(x[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (b + j)), LastRound<kEncrypt>(x[j], k[kRounds]));
    }
  }
  for (; b < blocks; ++b) {
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * b)), k[0]);
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) x = Round<kEncrypt>(x, k[r]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b), LastRound<kEncrypt>(x, k[kRounds]));
  }
}

template <bool kEncrypt>
ZORP_VAES inline __m512i Round16(__m512i x, __m512i k) {
  if constexpr (kEncrypt) {
    return _mm512_aesenc_epi128(x, k);
  } else {
    return _mm512_aesdec_epi128(x, k);
  }
}

template <bool kEncrypt>
ZORP_VAES inline __m512i LastRound16(__m512i x, __m512i k) {
  if constexpr (kEncrypt) {
    return _mm512_aesenclast_epi128(x, k);
  } else {
    return _mm512_aesdeclast_epi128(x, k);
  }
}

// Thirty-two blocks to a step in eight registers of four; returns how many
// were done (all of them).
template <bool kEncrypt, int kRounds>
ZORP_VAES size_t BlocksVaes(const uint8_t* schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  __m512i k[kRounds + 1];
#pragma GCC unroll 15
  for (int i = 0; i <= kRounds; ++i) {
    // The round key in all four lanes (the masked form: GCC 12's plain
    // broadcast starts from an undefined register and warns).
    k[i] = _mm512_maskz_broadcast_i32x4(0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(schedule + 16 * i)));
  }
  size_t b = 0;
  for (; b + 32 <= blocks; b += 32) {
    __m512i x[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) x[j] = _mm512_xor_si512(_mm512_loadu_si512(in + 16 * b + 64 * j), k[0]);
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
#pragma GCC unroll 8
      for (int j = 0; j < 8; ++j) x[j] = Round16<kEncrypt>(x[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) _mm512_storeu_si512(out + 16 * b + 64 * j, LastRound16<kEncrypt>(x[j], k[kRounds]));
  }
  if (b < blocks) {
    // The last one to thirty-one blocks in one more step, through masked
    // loads and stores: as many registers' rounds overlap as in a whole
    // step, where the eight-block steps that used to take them are slower
    // (a message's packets each leave such a tail).
    const size_t rest = blocks - b;
    __mmask16 mask[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const size_t lanes = rest > 4u * j ? std::min<size_t>(rest - 4u * j, 4) : 0;
      mask[j] = static_cast<__mmask16>((1u << (4 * lanes)) - 1);
    }
    __m512i x[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) x[j] = _mm512_xor_si512(_mm512_maskz_loadu_epi32(mask[j], in + 16 * b + 64 * j), k[0]);
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
#pragma GCC unroll 8
      for (int j = 0; j < 8; ++j) x[j] = Round16<kEncrypt>(x[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) _mm512_mask_storeu_epi32(out + 16 * b + 64 * j, mask[j], LastRound16<kEncrypt>(x[j], k[kRounds]));
    b = blocks;
  }
  return b;
}

// The widest steps the level has for the rest, then eight, then one.
template <bool kEncrypt, int kRounds>
void RunBlocks(int level, const uint8_t* schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  const size_t done = level >= 2 ? BlocksVaes<kEncrypt, kRounds>(schedule, in, out, blocks) : 0;
  if (done < blocks) BlocksNi<kEncrypt, kRounds>(schedule, in + 16 * done, out + 16 * done, blocks - done);
}

template <bool kEncrypt>
void RunBlocks(int level, int rounds, const uint8_t* schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  switch (rounds) {
    case 10: RunBlocks<kEncrypt, 10>(level, schedule, in, out, blocks); break;
    case 12: RunBlocks<kEncrypt, 12>(level, schedule, in, out, blocks); break;
    default: RunBlocks<kEncrypt, 14>(level, schedule, in, out, blocks); break;
  }
}
#endif

}  // namespace

struct QmtAesEcb::Impl {
  int level = -1;  // the level the key was set for; -1 unkeyed
  bool encrypt = true;
  uint32_t keyBits = 0;
  uint8_t key[32] = {};
  int rounds = 0;
  alignas(16) uint8_t schedule[16 * (kMaxRounds + 1)] = {};
  std::unique_ptr<EVP_CIPHER_CTX, EvpFree> evp;
};

QmtAesEcb::QmtAesEcb() : impl_(std::make_unique<Impl>()) {}

QmtAesEcb::~QmtAesEcb() = default;

bool QmtAesEcb::Holds(const uint8_t* key, uint32_t keyBits, bool encrypt) const {
  const Impl& m = *impl_;
  return key && m.level == Level() && m.encrypt == encrypt && m.keyBits == keyBits &&
         std::memcmp(m.key, key, keyBits / 8) == 0;
}

bool QmtAesEcb::SetKey(const uint8_t* key, uint32_t keyBits, bool encrypt) {
  Impl& m = *impl_;
  m.level = -1;
  const EVP_CIPHER* evp = EvpFor(keyBits);
  if (!key || !evp) return false;
  const int level = Level();
  if (level == 0) {
    if (!m.evp) m.evp.reset(EVP_CIPHER_CTX_new());
    if (!m.evp || EVP_CipherInit_ex(m.evp.get(), evp, nullptr, key, nullptr, encrypt ? 1 : 0) != 1) return false;
    EVP_CIPHER_CTX_set_padding(m.evp.get(), 0);
  } else {
#if ZORP_AES_X86
    const int nk = static_cast<int>(keyBits / 32);
    m.rounds = nk + 6;
    ExpandKey(key, nk, m.rounds, m.schedule);
    if (!encrypt) InvertKeys(m.schedule, m.rounds);
#else
    return false;
#endif
  }
  m.encrypt = encrypt;
  m.keyBits = keyBits;
  std::memcpy(m.key, key, keyBits / 8);
  m.level = level;
  return true;
}

bool QmtAesEcb::Blocks(const uint8_t* in, uint8_t* out, size_t blocks) {
  Impl& m = *impl_;
  if (m.level < 0) return false;
  if (blocks == 0) return true;
  if (m.level == 0) {
    // EVP takes an int length: long runs go in pieces.
    constexpr size_t kPiece = size_t{1} << 26;
    for (size_t done = 0; done < blocks;) {
      const size_t n = blocks - done < kPiece ? blocks - done : kPiece;
      int written = 0;
      if (EVP_CipherUpdate(m.evp.get(), out + 16 * done, &written, in + 16 * done, static_cast<int>(n * 16)) != 1) {
        m.level = -1;  // set up afresh next time
        return false;
      }
      done += n;
    }
    return true;
  }
#if ZORP_AES_X86
  if (m.encrypt) {
    RunBlocks<true>(m.level, m.rounds, m.schedule, in, out, blocks);
  } else {
    RunBlocks<false>(m.level, m.rounds, m.schedule, in, out, blocks);
  }
  return true;
#else
  return false;
#endif
}

int QmtBestAesLevel() { return BestLevel(); }

int QmtSetAesLevel(int level) {
  const int best = BestLevel();
  const int chosen = level < 0 ? best : (level < best ? level : best);
  g_level.store(chosen, std::memory_order_relaxed);
  return chosen;
}
