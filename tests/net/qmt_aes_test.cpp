/*
 * Checks QmtAesEcb and the AesEcbEncrypt and AesEcbDecrypt calls against OpenSSL and published
 * vectors. The parameterized tests repeat the same checks at levels 0, 1 and 2, with Evp giving
 * the expected bytes for random keys and data. The level set by QmtSetAesLevel outlives a single
 * test, so each test that changes it ends by passing -1. The last test covers refused keys and how
 * a held key depends on the level.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "net/qmt_aes.h"
#include "net/qmt_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// OpenSSL's ECB on its own, as the judge of every level.
Bytes Evp(bool encrypt, const Bytes& key, const Bytes& in) {
  // Any size other than 16 or 24 picks AES-256, which reads 32 key bytes, so callers must pass 16,
  // 24 or 32.
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                                                : EVP_aes_256_ecb();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(in.size());
  int n = 0;
  EXPECT_EQ(EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0), 1);
  // With padding on, decryption would hold back the last block for a final call that is not made
  // here, and the output would miss it. Input must therefore be whole blocks.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  if (!in.empty()) {
    EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())), 1);
  }
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

// Keeps the low byte of each draw; with the fixed seed in the caller, a failing case comes back on
// the next run.
Bytes Random(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

class QmtAesLevelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The call returns the level now in force, so a different number means the requested one was
    // not taken. TearDown still runs after a skip.
    if (QmtSetAesLevel(GetParam()) != GetParam()) GTEST_SKIP() << "processor lacks this level";
  }
  void TearDown() override { QmtSetAesLevel(-1); }
};

TEST_P(QmtAesLevelTest, EveryKeySizeAndRunLengthMatchesEvp) {
  std::mt19937 rng(15);
  for (size_t keyBytes : {16u, 24u, 32u}) {
    for (int trial = 0; trial < 3; ++trial) {
      const Bytes key = Random(rng, keyBytes);
      // Runs that end inside, at and past the wide steps of thirty-two and
      // eight, and tails that fill one to eight registers.
      for (size_t blocks : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 13u, 15u, 16u, 17u, 28u, 29u, 31u, 32u, 33u,
                            63u, 100u, 257u}) {
        SCOPED_TRACE(testing::Message() << keyBytes * 8 << "-bit key, " << blocks << " blocks");
        const Bytes plain = Random(rng, blocks * 16);
        QmtAesEcb enc, dec;
        ASSERT_TRUE(enc.SetKey(key.data(), static_cast<uint32_t>(keyBytes * 8), true));
        ASSERT_TRUE(dec.SetKey(key.data(), static_cast<uint32_t>(keyBytes * 8), false));
        Bytes cipher(plain.size());
        ASSERT_TRUE(enc.Blocks(plain.data(), cipher.data(), blocks));
        EXPECT_EQ(cipher, Evp(true, key, plain));
        Bytes back = cipher;  // in place
        ASSERT_TRUE(dec.Blocks(back.data(), back.data(), blocks));
        EXPECT_EQ(back, plain);
        EXPECT_EQ(back, Evp(false, key, cipher));
      }
    }
  }
}

TEST_P(QmtAesLevelTest, StandardVectorsAndTheZeroFilledLastBlock) {
  // The standard's example vectors for the three key sizes.
  struct Case {
    size_t keyBytes;
    Bytes expected;
  };
  const Case cases[] = {
      {16, {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a}},
      {24, {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0, 0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71, 0x91}},
      {32, {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89}},
  };
  Bytes in(16);
  // Gives 0x00, 0x11 up to 0xff; the largest product, 15 * 17 = 255, still fits a byte.
  for (int i = 0; i < 16; ++i) in[i] = static_cast<uint8_t>(i * 0x11);
  for (const Case& c : cases) {
    Bytes key(c.keyBytes);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
    const uint32_t bits = static_cast<uint32_t>(c.keyBytes * 8);
    // A full 16-byte input still gains a fill block, so 16 bytes in need room for 32 out.
    Bytes out(32);
    uint32_t length = 0;
    ASSERT_EQ(AesEcbEncrypt(key.data(), bits, in.data(), 16, out.data(), &length), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), c.expected) << bits;
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Evp(true, key, Bytes(16, 0))) << bits;
    Bytes plain(48);  // 32 bytes in: two blocks and the fill block
    ASSERT_EQ(AesEcbDecrypt(key.data(), bits, out.data(), 32, plain.data(), &length), 1);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 16), in);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, QmtAesLevelTest, ::testing::Values(0, 1, 2));

TEST(QmtAesTest, BadKeysAndLevelChanges) {
  QmtAesEcb aes;
  const Bytes key(32, 7);
  Bytes block(16, 1);
  EXPECT_FALSE(aes.SetKey(key.data(), 100, true));
  EXPECT_FALSE(aes.SetKey(nullptr, 128, true));
  EXPECT_FALSE(aes.Blocks(block.data(), block.data(), 1));  // unkeyed
  ASSERT_TRUE(aes.SetKey(key.data(), 256, true));
  EXPECT_TRUE(aes.Holds(key.data(), 256, true));
  EXPECT_FALSE(aes.Holds(key.data(), 256, false));
  EXPECT_FALSE(aes.Holds(key.data(), 128, true));
  // A key set at another level is set again before use.
  if (QmtBestAesLevel() > 0) {
    QmtSetAesLevel(0);
    EXPECT_FALSE(aes.Holds(key.data(), 256, true));
    QmtSetAesLevel(-1);
    // No SetKey call came in between: the key counts as held again once its own level is back.
    EXPECT_TRUE(aes.Holds(key.data(), 256, true));
  }
}

}  // namespace
