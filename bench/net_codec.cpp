// Codec encode and decode of a 6 KB message against plain EVP AES-128-ECB and
// zlib over the same bytes.
#include <openssl/evp.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "net/qmt_aes.h"
#include "net/qmt_codec.h"
#include "net/qmt_key.h"

namespace {

// Measures throughput of the packet codec and of its cipher and compression stages by themselves,
// all keyed with the default packet key where a key is needed. Message supplies the same plain
// bytes to the codec, EVP and zlib runs, and the benchmark argument picks compression, direction
// or cipher level. Rates count plain bytes even when the data is compressed, so they can be
// compared directly.
constexpr uint32_t kSize = 6144;

std::vector<uint8_t> Message() {
  // Play records: mostly small integers and -1 words, which compress well.
  std::vector<uint8_t> m(kSize);
  // Each group of eight bytes is four copies of i / 64 and then four 0xFF: offset 130 holds 2,
  // offset 132 holds 0xFF. The small value reaches 95 at the end.
  for (uint32_t i = 0; i < kSize; ++i) m[i] = (i % 8 < 4) ? static_cast<uint8_t>(i / 64) : 0xFF;
  return m;
}

void BM_CodecEncode(benchmark::State& state) {
  const uint32_t compression = static_cast<uint32_t>(state.range(0));
  const auto m = Message();
  CQmtCodec codec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, compression);
  CQmtBuffer b;
  for (auto _ : state) {
    // Apply transforms the buffer in place, so it is refilled on each pass, and that copy is part
    // of the measured time.
    b.Clear();
    b.Append(m.data(), kSize);
    codec.Apply(b, QMT_COMPOSE);
    benchmark::DoNotOptimize(b.GetAt(0));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CodecEncode)->Arg(0)->Arg(QMT_COMPRESS_ZLIB);

void BM_CodecDecode(benchmark::State& state) {
  const uint32_t compression = static_cast<uint32_t>(state.range(0));
  const auto m = Message();
  CQmtCodec codec(QmtDefaultPacketKey().data(), 128, QMT_CIPHER_AES, compression);
  CQmtBuffer encoded;
  encoded.Append(m.data(), kSize);
  // Encoded once outside the timed loop; each pass decodes a fresh copy because decoding
  // overwrites its input.
  codec.Apply(encoded, QMT_COMPOSE);
  CQmtBuffer b;
  for (auto _ : state) {
    b.Clear();
    b.Append(encoded.GetAt(0), encoded.GetLength());
    if (!codec.Apply(b, QMT_DECOMPOSE)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(b.GetAt(0));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CodecDecode)->Arg(0)->Arg(QMT_COMPRESS_ZLIB);

void BM_PlainEvpAes(benchmark::State& state) {
  const bool encrypt = state.range(0) != 0;
  const auto m = Message();
  std::vector<uint8_t> out(kSize + 16);
  for (auto _ : state) {
    // The context is created, keyed and freed inside the loop, so key setup counts towards each
    // message.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, QmtDefaultPacketKey().data(), nullptr,
                      encrypt ? 1 : 0);
    // 6144 bytes are exactly 384 blocks, so without padding the update call yields all the output
    // and no final call is needed. With padding on, decryption would hold back the last block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, m.data(), static_cast<int>(kSize));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_PlainEvpAes)->Arg(1)->Arg(0);

// The cipher's blocks of 64 KB at each level (0 EVP, 1 AES-NI, 2 VAES), keyed once.
void BM_AesBlocksByLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool encrypt = state.range(1) != 0;
  // A different return value means the requested level was not taken up, so the run is skipped
  // instead of being reported under the wrong level.
  if (QmtSetAesLevel(level) != level) {
    state.SkipWithError("the processor lacks this level");
    QmtSetAesLevel(-1);
    return;
  }
  std::vector<uint8_t> in(65536, 0x5a), out(in.size());
  QmtAesEcb aes;
  aes.SetKey(QmtDefaultPacketKey().data(), 128, encrypt);
  for (auto _ : state) {
    // The length is given in 16-byte blocks: 65536 / 16 = 4096.
    aes.Blocks(in.data(), out.data(), in.size() / 16);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
  // The level outlives this function, so the forced choice is dropped here as well as on the early
  // return.
  QmtSetAesLevel(-1);
}
BENCHMARK(BM_AesBlocksByLevel)->ArgsProduct({{0, 1, 2}, {1, 0}});

void BM_PlainZlib(benchmark::State& state) {
  const auto m = Message();
  // compressBound gives the worst-case size, so compress cannot run out of room.
  std::vector<uint8_t> packed(compressBound(kSize));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, m.data(), kSize);
  std::vector<uint8_t> out(kSize);
  const bool deflating = state.range(0) != 0;
  for (auto _ : state) {
    if (deflating) {
      // zlib takes the capacity in n and writes the resulting size back, so n is set anew on each
      // pass.
      uLongf n = packed.size();
      compress(packed.data(), &n, m.data(), kSize);
    } else {
      uLongf n = kSize;
      uncompress(out.data(), &n, packed.data(), packedSize);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_PlainZlib)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
