#include "net/qmt_crc.h"

#include <array>
#include <memory>
#include <system_error>
#include <vector>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void QmtCrc32Table(uint32_t* table) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
}

const uint32_t* QmtCrc32DefaultTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    QmtCrc32Table(t.data());
    return t;
  }();
  return table.data();
}

namespace {

#if defined(__x86_64__)
// Folds 16-byte blocks with carry-less multiplication (four lanes of 64
// bytes, then one, then a Barrett reduction), the method of Intel's paper
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ", with its
// constants for the reflected polynomial 0xEDB88320. n is at least 64 and a
// multiple of 16; crc is the register as it stands (not complemented).
#define QMT_CRC_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

QMT_CRC_FOLD_TARGET inline __m128i Load16(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times the fold constants k, added to the next block.
QMT_CRC_FOLD_TARGET inline __m128i Fold16(__m128i x, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The fold constants of a distance of D bits are x^(D+32) and x^(D-32)
// modulo the polynomial, bit-reflected and shifted left by one.
alignas(16) const uint64_t k1k2[2] = {0x0154442bd4, 0x01c6e41596};  // 512 bits
alignas(16) const uint64_t k3k4[2] = {0x01751997d0, 0x00ccaa009e};  // 128 bits
alignas(16) const uint64_t k5k0[2] = {0x0163cd6124, 0x0000000000};
alignas(16) const uint64_t poly[2] = {0x01db710641, 0x01f7011641};
alignas(16) const uint64_t k2048[2] = {0x011542778a, 0x01322d1430};  // 2048 bits

// Goes on from four lanes x1..x4 that hold the 64 bytes before p.
QMT_CRC_FOLD_TARGET uint32_t CrcFoldLanes(__m128i x1, __m128i x2, __m128i x3, __m128i x4, const uint8_t* p,
                                          size_t n) {
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
  while (n >= 64) {
    x1 = Fold16(x1, k, Load16(p));
    x2 = Fold16(x2, k, Load16(p + 16));
    x3 = Fold16(x3, k, Load16(p + 32));
    x4 = Fold16(x4, k, Load16(p + 48));
    p += 64;
    n -= 64;
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  x1 = Fold16(x1, k, x2);
  x1 = Fold16(x1, k, x3);
  x1 = Fold16(x1, k, x4);
  while (n >= 16) {
    x1 = Fold16(x1, k, Load16(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64, then Barrett reduction to 32.
  const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x00), x2);
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(x1, mask);
  x2 = _mm_clmulepi64_si128(x2, k, 0x10);
  x2 = _mm_and_si128(x2, mask);
  x2 = _mm_clmulepi64_si128(x2, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

QMT_CRC_FOLD_TARGET uint32_t CrcFold(const uint8_t* p, size_t n, uint32_t crc) {
  __m128i x1 = Load16(p), x2 = Load16(p + 16), x3 = Load16(p + 32), x4 = Load16(p + 48);
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
  return CrcFoldLanes(x1, x2, x3, x4, p + 64, n - 64);
}

// The same four times as wide where the processor has 512-bit carry-less
// multiplication: four registers of 64 bytes fold 256 bytes at a step, then
// fold into one, whose four lanes go on as above. n is at least 256, of any
// length: no bytes are left over for the slow way (a packet's dozen spare
// bytes cost as much as a fifth of its CRC there). The register is folded
// into the first four bytes, which leaves a zero register, and leading zero
// bytes do not change a zero register: so zeros are put in front, as many as
// make the length a multiple of sixteen.
#define QMT_CRC_WIDE_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,sse4.1")))

QMT_CRC_WIDE_TARGET inline __m512i Fold64(__m512i x, __m512i k, __m512i next) {
  const __m512i low = _mm512_clmulepi64_epi128(x, k, 0x00);
  const __m512i high = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_xor_si512(_mm512_xor_si512(high, low), next);
}

QMT_CRC_WIDE_TARGET uint32_t CrcFoldWide(const uint8_t* p, size_t n, uint32_t crc) {
  const unsigned lead = static_cast<unsigned>((16 - n % 16) % 16);
  // The first 64 bytes of the zeros and p: the masked load reads none of
  // the bytes before p.
  __m512i z1 = _mm512_maskz_loadu_epi8(~0ull << lead, reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) - lead));
  // The register at p's first four bytes, past the first block when they
  // cross its end.
  const unsigned __int128 at = static_cast<unsigned __int128>(crc) << (8 * lead);
  const uint32_t spill = lead > 12 ? crc >> (8 * (16 - lead)) : 0;
  const __m128i low = _mm_set_epi64x(static_cast<long long>(static_cast<uint64_t>(at >> 64)),
                                     static_cast<long long>(static_cast<uint64_t>(at)));
  z1 = _mm512_xor_si512(z1, _mm512_inserti32x4(_mm512_zextsi128_si512(low), _mm_cvtsi32_si128(static_cast<int>(spill)), 1));
  p += 64 - lead;
  n -= 64 - lead;  // a multiple of sixteen, at least 192
  __m512i z2 = _mm512_loadu_si512(p), z3 = _mm512_loadu_si512(p + 64), z4 = _mm512_loadu_si512(p + 128);
  p += 192;
  n -= 192;
  // The constants once in each of the four lanes.
  alignas(64) static const uint64_t wide2048[8] = {k2048[0], k2048[1], k2048[0], k2048[1],
                                                   k2048[0], k2048[1], k2048[0], k2048[1]};
  alignas(64) static const uint64_t wide512[8] = {k1k2[0], k1k2[1], k1k2[0], k1k2[1],
                                                  k1k2[0], k1k2[1], k1k2[0], k1k2[1]};
  __m512i k = _mm512_load_si512(wide2048);
  while (n >= 256) {
    z1 = Fold64(z1, k, _mm512_loadu_si512(p));
    z2 = Fold64(z2, k, _mm512_loadu_si512(p + 64));
    z3 = Fold64(z3, k, _mm512_loadu_si512(p + 128));
    z4 = Fold64(z4, k, _mm512_loadu_si512(p + 192));
    p += 256;
    n -= 256;
  }
  k = _mm512_load_si512(wide512);
  z1 = Fold64(z1, k, z2);
  z1 = Fold64(z1, k, z3);
  z1 = Fold64(z1, k, z4);
  alignas(64) uint8_t lanes[64];
  _mm512_store_si512(lanes, z1);
  return CrcFoldLanes(Load16(lanes), Load16(lanes + 16), Load16(lanes + 32), Load16(lanes + 48), p, n);
}

bool HaveWideCrcFold() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("vpclmulqdq") &&
                           __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}

bool HaveCrcFold() {
  static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}
#endif

}  // namespace

void QmtCrc32Update(const uint32_t* table, const void* bytes, size_t n, uint32_t* crc) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (table == QmtCrc32DefaultTable()) {
#if defined(__x86_64__)
    // Every packet is checked: its bulk goes sixteen bytes at a step.
    if (n >= 256 && HaveWideCrcFold()) {
      *crc = CrcFoldWide(p, n, *crc);
      return;
    }
    if (n >= 64 && HaveCrcFold()) {
      const size_t bulk = n & ~static_cast<size_t>(15);
      *crc = CrcFold(p, bulk, *crc);
      p += bulk;
      n -= bulk;
    }
#endif
    // The same polynomial as zlib's crc32, which works several bytes at a
    // step; zlib keeps the register complemented.
    *crc = ~static_cast<uint32_t>(crc32_z(~*crc & 0xFFFFFFFFul, p, n));
    return;
  }
  uint32_t c = *crc;
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ table[(c ^ p[i]) & 0xFFu];
  *crc = c;
}

uint32_t QmtCrc32(const uint32_t* table, const void* bytes, size_t n) {
  if (!bytes || n == 0) return 0;
  if (!table) table = QmtCrc32DefaultTable();
  uint32_t crc = 0xFFFFFFFFu;
  QmtCrc32Update(table, bytes, n, &crc);
  return ~crc;
}

std::thread QmtCrc32Threaded(const uint32_t* table, const void* bytes, size_t n,
                             QmtCrcProgress progress, QmtCrcDone done) {
  if (!bytes || n == 0) return {};
  if (!table) table = QmtCrc32DefaultTable();
  auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                     static_cast<const uint8_t*>(bytes) + n);
  try {
    return std::thread([table, copy, progress = std::move(progress), done = std::move(done)] {
      if (progress) progress(0);
      uint32_t crc = 0xFFFFFFFFu;
      const size_t total = copy->size();
      for (size_t at = 0; at < total; at += QMT_CRC_BLOCK) {
        const size_t block = total - at < QMT_CRC_BLOCK ? total - at : QMT_CRC_BLOCK;
        QmtCrc32Update(table, copy->data() + at, block, &crc);
        if (progress) progress(static_cast<int>((at + block) * 100 / total));
      }
      if (done) done(~crc);
    });
  } catch (const std::system_error&) {
    return {};
  }
}
