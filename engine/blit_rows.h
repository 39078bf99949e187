// Internal to the blitter: the straight walk of one destination row. A row
// source hands out the 32-bit source pixels of output columns (stored,
// resampled nearest or mixed bilinearly, in the same pass that composes them),
// and the runner composes them eight or four at a time with the operator.
//
// Sprites are mostly runs of clear pixels around an opaque body: a block whose
// source pixels are all clear is passed over without touching the destination,
// and a block of opaque ones takes the operator's opaque form when it has one.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/blit_ops.h"

namespace blit_detail {

template <class Op>
constexpr bool KeepsClear() {
  if constexpr (requires { Op::kKeepsClear; }) {
    return Op::kKeepsClear;
  } else {
    return true;  // every composing operator leaves the destination under a = 0
  }
}

template <class Op>
constexpr bool OpaqueStores() {
  if constexpr (requires { Op::kOpaqueStores; }) {
    return Op::kOpaqueStores;
  } else {
    return false;
  }
}

// Operators that write the source pixel whole whatever it is and whatever
// lies below.
template <class Op>
constexpr bool CopiesAll() {
  return OpaqueStores<Op>() && !KeepsClear<Op>();
}

// Stored pixels: output column u is pixel off + u of the row `p`.
struct StoredRow {
  const uint8_t* p;
  int64_t off;
  uint32_t At(int64_t u) const {
    uint32_t v;
    std::memcpy(&v, p + (off + u) * 4, 4);
    return v;
  }
#if ZORP_BLIT_SSE2
  __m128i Four(int64_t u) const {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + (off + u) * 4));
  }
#endif
#if ZORP_BLIT_AVX2
  ZORP_AVX2 [[gnu::always_inline]] __m256i Eight(int64_t u) const {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (off + u) * 4));
  }
#endif
};

#if ZORP_BLIT_AVX2
ZORP_AVX2 inline __m256i Load8(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Pixels idx (0..15) of the 16 stored at p; high marks those past the eighth.
ZORP_AVX2 inline __m256i Pick16(const uint8_t* p, __m256i idx, __m256i high) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(Load8(p), idx),
                            _mm256_permutevar8x32_epi32(Load8(p + 32), idx), high);
}

#endif

// One source pixel per output column: column u shows pixel (bias + u step) >>
// shift of `p`. Nearest resampling is 10-bit from 512; the single samples of
// the bilinear edge are 16.16 from 0. For columns inside the drawn width that
// index stays below the clipped width (step is (width - 1) x one div (size -
// 1)), so it needs no limit.
struct NearestRow {
  const uint8_t* p;
  int64_t step;
  int64_t bias;
  int shift;
  int64_t avail;  // pixels stored from p on in its row
  uint32_t At(int64_t u) const {
    uint32_t v;
    std::memcpy(&v, p + ((bias + u * step) >> shift) * 4, 4);
    return v;
  }
#if ZORP_BLIT_SSE2
  __m128i Four(int64_t u) const {
    return _mm_setr_epi32(static_cast<int>(At(u)), static_cast<int>(At(u + 1)),
                          static_cast<int>(At(u + 2)), static_cast<int>(At(u + 3)));
  }
#endif
#if ZORP_BLIT_AVX2
  // Whether the eight from column u on lie within 8 stored pixels
  // (enlarging, mostly): then the first of those and each one's place among
  // them. Accumulators counted from the first stay below 8 << shift.
  ZORP_AVX2 [[gnu::always_inline]] bool Within8(int64_t u, int64_t& first, __m256i& idx) const {
    const int64_t acc = bias + u * step;
    const int64_t c0 = acc >> shift;
    const int64_t span = ((acc + 7 * step) >> shift) - c0;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i rel = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(acc - (c0 << shift))),
                                         _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(step))));
    first = c0;
    idx = _mm256_srl_epi32(rel, _mm_cvtsi32_si128(shift));
    return span < 8 && c0 + 8 <= avail;
  }
  ZORP_AVX2 [[gnu::always_inline]] __m256i Eight(int64_t u) const {
    int64_t c0;
    __m256i idx;
    // One load, each sample picked from it. (Gathers are slower than loads
    // here; so is picking from two loads when reducing.)
    if (Within8(u, c0, idx)) return _mm256_permutevar8x32_epi32(Load8(p + c0 * 4), idx);
    const int64_t acc = bias + u * step;
    auto word = [&](int k) __attribute__((always_inline)) {
      int v;
      std::memcpy(&v, p + ((acc + k * step) >> shift) * 4, 4);
      return v;
    };
    __m128i lo = _mm_cvtsi32_si128(word(0));
    lo = _mm_insert_epi32(lo, word(1), 1);
    lo = _mm_insert_epi32(lo, word(2), 2);
    lo = _mm_insert_epi32(lo, word(3), 3);
    __m128i hi = _mm_cvtsi32_si128(word(4));
    hi = _mm_insert_epi32(hi, word(5), 1);
    hi = _mm_insert_epi32(hi, word(6), 2);
    hi = _mm_insert_epi32(hi, word(7), 3);
    return _mm256_set_m128i(hi, lo);
  }
#endif
};

#if ZORP_BLIT_AVX2
// Where the eights of output columns of a nearest resampling lie in a
// stored row, the same for every row of a draw: per eight the first of the
// 8 stored pixels that hold them all and each one's place among those, or
// none (-1) when they spread wider. Slot k is the eight from column 8k on;
// a row that does not end on a multiple of eight has its last eight in the
// slot after them.
struct NearestColumns {
  static constexpr int64_t kMaxEights = 64;
  int64_t eights = 0;  // whole eights in the row
  int64_t first[kMaxEights + 1];
  __m256i idx[kMaxEights + 1];

  // For output columns u0 .. u0 + n (8 <= n <= 8 kMaxEights) of `row`;
  // false when the first eight spreads wider (reducing), and so would the
  // others.
  ZORP_AVX2 bool Map(const NearestRow& row, int64_t u0, int64_t n) {
    eights = n / 8;
    auto place = [&](int64_t k, int64_t u) ZORP_AVX2 {
      if (!row.Within8(u, first[k], idx[k])) first[k] = -1;
    };
    for (int64_t k = 0; k < eights; ++k) place(k, u0 + 8 * k);
    if (n % 8 != 0) place(eights, u0 + n - 8);
    return first[0] >= 0;
  }
};

// A nearest row read through its columns' map.
struct MappedRow {
  const NearestColumns& map;
  NearestRow row;
  ZORP_AVX2 [[gnu::always_inline]] __m256i Eight(int64_t k, int64_t u) const {
    const int64_t c0 = map.first[k];
    if (c0 < 0) return row.Eight(u);
    return _mm256_permutevar8x32_epi32(Load8(row.p + c0 * 4), map.idx[k]);
  }
};

#endif

#if ZORP_BLIT_AVX2
ZORP_AVX2 inline __m256i MixSum8(__m256i w00, __m256i w10, __m256i w01, __m256i w11, __m256i a, __m256i b,
                                 __m256i c, __m256i d) {
  return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(w00, a), _mm256_mullo_epi16(w10, b)),
                          _mm256_add_epi16(_mm256_mullo_epi16(w01, c), _mm256_mullo_epi16(w11, d)));
}
#endif

#if ZORP_BLIT_AVX2
// The 64-bit words at byte offsets a, b (low lane) and c, e (high lane) of r.
ZORP_AVX2 inline __m256i Pairs8(const uint8_t* r, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
  int64_t qa, qb, qc, qe;
  std::memcpy(&qa, r + a, 8);
  std::memcpy(&qb, r + b, 8);
  std::memcpy(&qc, r + c, 8);
  std::memcpy(&qe, r + e, 8);
  return _mm256_set_m128i(_mm_set_epi64x(qe, qc), _mm_set_epi64x(qb, qa));
}

// The even (0x88) or odd (0xdd) words of a and b, per 128-bit lane.
template <int kPick>
ZORP_AVX2 inline __m256i Shuffle8(__m256i a, __m256i b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), kPick));
}
#endif

// Bilinear resampling, 16.16, of the interior columns: output column u mixes
// the 2 x 2 block at column X >> 16 of rows r0 and r1 (r1 = r0 + one row),
// X = u step, with weights (X >> 8) & 0xff and fy. Interior accumulators are
// below (width - 1) x 65536, so they fit 32 unsigned bits.
// kClearToZero: the operator leaves the destination under clear pixels, so a
// sample whose four neighbours are clear may come out as zero.
template <bool kClearToZero>
struct BilinearRow {
  const uint8_t* r0;
  const uint8_t* r1;
  int64_t step;
  uint32_t fy;
  int64_t avail;  // pixels stored from r0 and r1 on in their rows
  uint32_t At(int64_t u) const {
    const int64_t x = u * step;
    const int64_t off = (x >> 16) * 4;
    uint32_t p00, p10, p01, p11;
    std::memcpy(&p00, r0 + off, 4);
    std::memcpy(&p10, r0 + off + 4, 4);
    std::memcpy(&p01, r1 + off, 4);
    std::memcpy(&p11, r1 + off + 4, 4);
    return Bilinear(p00, p10, p01, p11, static_cast<uint32_t>((x >> 8) & 0xff), fy);
  }
#if ZORP_BLIT_SSE2
  __m128i Four(int64_t u) const {
    return _mm_setr_epi32(static_cast<int>(At(u)), static_cast<int>(At(u + 1)),
                          static_cast<int>(At(u + 2)), static_cast<int>(At(u + 3)));
  }
#endif
#if ZORP_BLIT_AVX2
  // The mix in 16-bit lanes: each weight (at most 256) times a byte stays
  // below 65536 and so do the sums (the weights add up to 256), so the
  // alpha-green and red-blue words of the scalar form split into halves
  // without a carry between them.
  ZORP_AVX2 [[gnu::always_inline]] __m256i Eight(int64_t u) const {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u * step)),
                                       _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(step))));
    const __m256i col = _mm256_srli_epi32(x, 16);
    const int64_t c0 = (u * step) >> 16;
    const int64_t span = ((u + 7) * step >> 16) - c0;  // of the left pixels
    __m256i p00, p10, p01, p11;
    if (span <= 14 && c0 + 17 <= avail) {
      // The blocks lie within 16 pixels of a row: whole loads from c0 and
      // c0 + 1 (their right neighbours), then each sample picked from them.
      const __m256i idx = _mm256_sub_epi32(col, _mm256_set1_epi32(static_cast<int>(c0)));
      const uint8_t* q0 = r0 + c0 * 4;
      const uint8_t* q1 = r1 + c0 * 4;
      if (span <= 6) {
        p00 = _mm256_permutevar8x32_epi32(Load8(q0), idx);
        p10 = _mm256_permutevar8x32_epi32(Load8(q0 + 4), idx);
        p01 = _mm256_permutevar8x32_epi32(Load8(q1), idx);
        p11 = _mm256_permutevar8x32_epi32(Load8(q1 + 4), idx);
      } else {
        const __m256i high = _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(7));
        p00 = Pick16(q0, idx, high);
        p10 = Pick16(q0 + 4, idx, high);
        p01 = Pick16(q1, idx, high);
        p11 = Pick16(q1 + 4, idx, high);
      }
    } else {
      // Each pixel's pair of neighbours in a row is one 64-bit load; pairs of
      // pixels 0, 1, 4, 5 and 2, 3, 6, 7 are split into left and right pixels
      // by one shuffle, in order. (Gathers are slower than loads here.)
      alignas(32) uint32_t off[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(off), _mm256_slli_epi32(col, 2));
      const __m256i a0 = Pairs8(r0, off[0], off[1], off[4], off[5]);
      const __m256i b0 = Pairs8(r0, off[2], off[3], off[6], off[7]);
      const __m256i a1 = Pairs8(r1, off[0], off[1], off[4], off[5]);
      const __m256i b1 = Pairs8(r1, off[2], off[3], off[6], off[7]);
      p00 = Shuffle8<0x88>(a0, b0), p10 = Shuffle8<0xdd>(a0, b0);
      p01 = Shuffle8<0x88>(a1, b1), p11 = Shuffle8<0xdd>(a1, b1);
    }
    // Four clear neighbours mix to a clear pixel.
    if constexpr (kClearToZero) {
      const __m256i any = _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11));
      if (_mm256_testz_si256(any, simd8::AlphaMask())) return _mm256_setzero_si256();
    }
    const __m256i m = _mm256_set1_epi32(0x00ff00ff);
    // fx and fy in both 16-bit halves of each lane.
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(x, 8), _mm256_set1_epi32(0xff));
    const __m256i fx2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    const __m256i fy2 = _mm256_set1_epi32(static_cast<int>(fy | fy << 16));
    const __m256i w11 = _mm256_srli_epi16(_mm256_mullo_epi16(fx2, fy2), 8);
    const __m256i w10 = _mm256_sub_epi16(fx2, w11);
    const __m256i w01 = _mm256_sub_epi16(fy2, w11);
    const __m256i w00 =
        _mm256_add_epi16(_mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), fx2), fy2), w11);
    // (p >> 8) & 0x00ff00ff is a 16-bit shift; so is taking the high bytes.
    const __m256i ag = MixSum8(w00, w10, w01, w11, _mm256_srli_epi16(p00, 8), _mm256_srli_epi16(p10, 8),
                               _mm256_srli_epi16(p01, 8), _mm256_srli_epi16(p11, 8));
    const __m256i rb = MixSum8(w00, w10, w01, w11, _mm256_and_si256(p00, m), _mm256_and_si256(p10, m),
                               _mm256_and_si256(p01, m), _mm256_and_si256(p11, m));
    return _mm256_or_si256(_mm256_andnot_si256(m, ag), _mm256_srli_epi16(rb, 8));
  }
#endif
};

#if ZORP_BLIT_AVX2
// Eight source pixels composed onto dp: eight clear ones leave it as it is,
// eight opaque ones are stored or take the operator's opaque form.
template <class Op>
ZORP_AVX2 [[gnu::always_inline]] inline void ComposeEight(__m256i* dp, __m256i s, const Op& op, __m256i am) {
  if constexpr (CopiesAll<Op>()) {
    _mm256_storeu_si256(dp, s);
    return;
  }
  if constexpr (KeepsClear<Op>()) {
    if (_mm256_testz_si256(s, am)) return;  // all clear
  }
  if constexpr (OpaqueStores<Op>()) {
    if (_mm256_testc_si256(s, am)) {  // all opaque
      _mm256_storeu_si256(dp, s);
      return;
    }
  } else if constexpr (requires { op.OpaqueEight(s, s); }) {
    if (_mm256_testc_si256(s, am)) {
      _mm256_storeu_si256(dp, op.OpaqueEight(_mm256_loadu_si256(dp), s));
      return;
    }
  }
  _mm256_storeu_si256(dp, op.Eight(_mm256_loadu_si256(dp), s));
}

// The last eight of a short row that does not end on a multiple of eight,
// composed from the destination as it was before the row was touched and
// stored after the others: a pixel composed twice from the same value comes
// out the same, and no load has to wait for a store that it partly overlaps.
// Long rows are walked in order instead, which suits reading ahead; the one
// wait at their end hardly counts.
constexpr int64_t kEarlyTailRow = 128;

template <class Op>
struct TailEight {
  __m256i* dp = nullptr;  // null: nothing to store
  __m256i out{};
  ZORP_AVX2 [[gnu::always_inline]] void Compose(__m256i* p, __m256i s, const Op& op) {
    if constexpr (CopiesAll<Op>()) {
      dp = p, out = s;
    } else {
      if constexpr (KeepsClear<Op>()) {
        if (_mm256_testz_si256(s, simd8::AlphaMask())) return;  // all clear
      }
      dp = p, out = op.Eight(_mm256_loadu_si256(p), s);
    }
  }
  ZORP_AVX2 [[gnu::always_inline]] void Store() const {
    if (dp) _mm256_storeu_si256(dp, out);
  }
};

// Composes output columns u0 .. u0 + n into d (the destination of column u0);
// returns how many: all of them, or none of a row below eight pixels.
// Inlined into walks that are themselves AVX2 code (RunRow8 below for the others).
template <class Op, class Row>
ZORP_AVX2 [[gnu::always_inline]] inline int64_t RunRow8Inline(uint32_t* d, int64_t u0, int64_t n, const Op& op,
                                                              const Row& row) {
  if (n < 8) return 0;
  const __m256i am = simd8::AlphaMask();
  int64_t i = 0;
  if (n % 8 != 0 && n <= kEarlyTailRow) {
    TailEight<Op> tail;
    tail.Compose(reinterpret_cast<__m256i*>(d + n - 8), row.Eight(u0 + n - 8), op);
    for (; i + 8 <= n; i += 8) ComposeEight(reinterpret_cast<__m256i*>(d + i), row.Eight(u0 + i), op, am);
    tail.Store();
    return n;
  }
  // Long rows (and rows of whole eights) in their own loop, walked in order.
  for (; i + 8 <= n; i += 8) ComposeEight(reinterpret_cast<__m256i*>(d + i), row.Eight(u0 + i), op, am);
  if (i < n) {
    // A long row: its last few composed after the others, again only in the
    // lanes not yet done (the others keep what they now hold).
    const int64_t j = n - 8;
    auto* dp = reinterpret_cast<__m256i*>(d + j);
    const __m256i s = row.Eight(u0 + j);
    const __m256i dv = _mm256_loadu_si256(dp);
    __m256i out;
    if constexpr (CopiesAll<Op>()) {
      out = s;
    } else {
      out = op.Eight(dv, s);
    }
    const __m256i fresh = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(static_cast<int>(i - j - 1)));
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(dv, out, fresh));
  }
  return n;
}

// Composes output columns u0 .. u0 + n (at least eight) of a mapped row into d.
template <class Op>
ZORP_AVX2 [[gnu::always_inline]] inline void RunMappedRow8(uint32_t* d, int64_t u0, int64_t n, const Op& op,
                                                           const MappedRow& row) {
  const __m256i am = simd8::AlphaMask();
  const int64_t eights = row.map.eights;
  TailEight<Op> tail;
  if (n % 8 != 0) tail.Compose(reinterpret_cast<__m256i*>(d + n - 8), row.Eight(eights, u0 + n - 8), op);
  for (int64_t k = 0; k < eights; ++k) {
    ComposeEight(reinterpret_cast<__m256i*>(d + 8 * k), row.Eight(k, u0 + 8 * k), op, am);
  }
  tail.Store();
}

template <class Op, class Row>
ZORP_AVX2 int64_t RunRow8(uint32_t* d, int64_t u0, int64_t n, const Op& op, const Row& row) {
  return RunRow8Inline(d, u0, n, op, row);
}
#endif

#if ZORP_BLIT_SSE2
template <class Op, class Row>
int64_t RunRow4(uint32_t* d, int64_t u0, int64_t n, const Op& op, const Row& row) {
  const __m128i am = simd::AlphaMask();
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = row.Four(u0 + i);
    auto* dp = reinterpret_cast<__m128i*>(d + i);
    if constexpr (CopiesAll<Op>()) {
      _mm_storeu_si128(dp, s);
      continue;
    }
    const __m128i a = _mm_and_si128(s, am);
    if constexpr (KeepsClear<Op>()) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xffff) continue;
    }
    if constexpr (OpaqueStores<Op>()) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, am)) == 0xffff) {
        _mm_storeu_si128(dp, s);
        continue;
      }
    } else if constexpr (requires { op.OpaqueFour(s, s); }) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, am)) == 0xffff) {
        _mm_storeu_si128(dp, op.OpaqueFour(_mm_loadu_si128(dp), s));
        continue;
      }
    }
    _mm_storeu_si128(dp, op.Four(_mm_loadu_si128(dp), s));
  }
  return i;
}
#endif

}  // namespace blit_detail
