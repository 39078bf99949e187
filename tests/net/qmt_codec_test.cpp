#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_crc.h"
#include "net/qmt_key.h"
#include "net/qmt_log.h"
#include "net/qmt_message.h"
#include "net/qmt_packet.h"
#include "net/support/loopback_peer.h"

namespace {

using Bytes = std::vector<uint8_t>;

using qmt_test::Pattern;

const uint8_t* Key() { return QmtDefaultPacketKey().data(); }

Bytes Of(const CQmtBuffer& b) { return Bytes(b.GetAt(0), b.GetAt(0) + b.GetLength()); }
void Fill(CQmtBuffer& b, const Bytes& bytes) {
  b.Clear();
  b.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
// Log lines go to a private folder so tests can read them.
class LogFolder {
 public:
  LogFolder() {
    dir_ = std::filesystem::temp_directory_path() / ("qmt_codec_log_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    QmtLogInit("Game", 0xA001D);
    QmtLogSetDirectory(dir_.string() + "/");
  }
  ~LogFolder() { std::filesystem::remove_all(dir_); }
  std::string Text() const {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

 private:
  std::filesystem::path dir_;
};

TEST(QmtCrcTest, MatchesZlibAndTheCheckValue) {
  EXPECT_EQ(QmtCrc32(nullptr, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(QmtCrc32(nullptr, nullptr, 5), 0u);
  EXPECT_EQ(QmtCrc32(nullptr, "x", 0), 0u);
  uint32_t table[256];
  QmtCrc32Table(table);
  EXPECT_EQ(std::memcmp(table, QmtCrc32DefaultTable(), sizeof(table)), 0);
  for (size_t n : {1u, 7u, 1000u, 65537u}) {
    const Bytes b = Pattern(n, static_cast<uint32_t>(n));
    EXPECT_EQ(QmtCrc32(table, b.data(), n), crc32(0, b.data(), static_cast<uInt>(n))) << n;
    EXPECT_EQ(QmtCrc32(nullptr, b.data(), n), crc32(0, b.data(), static_cast<uInt>(n))) << n;
    // Updates in pieces, as the packet test folds in its zero words, give the
    // same register through the caller's table and the built-in one.
    uint32_t own = 0xFFFFFFFFu, builtIn = 0xFFFFFFFFu;
    for (size_t at = 0; at < n; at += 5) {
      const size_t piece = std::min<size_t>(5, n - at);
      QmtCrc32Update(table, b.data() + at, piece, &own);
      QmtCrc32Update(QmtCrc32DefaultTable(), b.data() + at, piece, &builtIn);
    }
    EXPECT_EQ(own, builtIn) << n;
    EXPECT_EQ(~own, crc32(0, b.data(), static_cast<uInt>(n))) << n;
  }
}

// The default table's fast path folds 16-byte blocks: every length around
// its block and lane edges (the wide fold puts zeros in front of a length
// that is not a multiple of sixteen, and runs its loop from about 500 bytes on),
// at every alignment and in uneven pieces.
TEST(QmtCrcTest, FastPathMatchesTheTableAtEveryLengthAndAlignment) {
  const Bytes b = Pattern(9000, 3);
  uint32_t table[256];
  QmtCrc32Table(table);
  for (size_t n = 0; n <= 600; ++n) {
    for (size_t offset = 0; offset < 4; ++offset) {
      uint32_t slow = 0xFFFFFFFFu, fast = 0xFFFFFFFFu;
      QmtCrc32Update(table, b.data() + offset, n, &slow);
      QmtCrc32Update(QmtCrc32DefaultTable(), b.data() + offset, n, &fast);
      ASSERT_EQ(fast, slow) << n << " at " << offset;
    }
  }
  for (size_t piece : {64u, 100u, 1000u, 4060u}) {
    uint32_t slow = 0xFFFFFFFFu, fast = 0xFFFFFFFFu;
    for (size_t at = 0; at < b.size(); at += piece) {
      const size_t n = std::min(piece, b.size() - at);
      QmtCrc32Update(table, b.data() + at, n, &slow);
      QmtCrc32Update(QmtCrc32DefaultTable(), b.data() + at, n, &fast);
    }
    EXPECT_EQ(fast, slow) << piece;
    EXPECT_EQ(~fast, crc32(0, b.data(), static_cast<uInt>(b.size()))) << piece;
  }
}

// A packet's CRC covers every byte but the flag word, which is read as zero;
// every size from a bare header up, short and long first runs alike.
TEST(QmtCrcTest, PacketCrcCatchesEveryChangedByteButTheFlagWord) {
  QmtPacketHeader h;
  h.kind = QMT_PACKET_MESSAGE;
  h.sequence = 9;
  h.partNumber = 1;
  h.lastPart = 1;
  for (uint32_t n : {1u, 3u, 4u, 5u, 8u, 20u, 100u, 4000u}) {
    const Bytes part = Pattern(n, n);
    const std::vector<uint8_t> packet = QmtBuildPacket(h, part.data(), n, true);
    ASSERT_TRUE(QmtPacketCrcOk(packet.data(), packet.size())) << n;
    for (size_t at = 0; at < packet.size(); at += (n > 100 ? 37 : 1)) {
      std::vector<uint8_t> bad = packet;
      bad[at] ^= 0x21;
      EXPECT_EQ(QmtPacketCrcOk(bad.data(), bad.size()), at >= 12 && at < 16) << n << " at " << at;
    }
  }
}

TEST(QmtCrcTest, ThreadedFormReportsProgressAndTheSameValue) {
  const Bytes b = Pattern(3 * QMT_CRC_BLOCK + 17);
  std::vector<int> steps;
  std::atomic<uint32_t> result{0};
  std::thread t = QmtCrc32Threaded(nullptr, b.data(), b.size(),
                                   [&](int p) { steps.push_back(p); },
                                   [&](uint32_t crc) { result = crc; });
  ASSERT_TRUE(t.joinable());
  t.join();
  EXPECT_EQ(result.load(), QmtCrc32(nullptr, b.data(), b.size()));
  EXPECT_EQ(steps, (std::vector<int>{0, 33, 66, 99, 100}));
  EXPECT_FALSE(QmtCrc32Threaded(nullptr, b.data(), 0, nullptr, nullptr).joinable());
}

TEST(QmtPartsTest, SplitAndJoinEdgeCases) {
  struct Case {
    size_t length;
    uint32_t maximum;
    std::vector<uint32_t> pieces;
  };
  const Case cases[] = {
      {0, 4000, {}},
      {1, 4000, {1}},
      {4000, 4000, {4000}},
      {4001, 4000, {4000, 1}},
      {8000, 4000, {4000, 4000}},
      {8001, 4000, {4000, 4000, 1}},
      {10, 3, {3, 3, 3, 1}},
  };
  for (const Case& c : cases) {
    CQmtBuffer message, parts, joined;
    const Bytes bytes = Pattern(c.length);
    Fill(message, bytes);
    ASSERT_EQ(QmtSplitParts(message, parts, c.maximum), static_cast<int>(c.pieces.size())) << c.length;
    uint32_t at = 0;
    for (uint32_t piece : c.pieces) {
      EXPECT_EQ(QmtGetU32(parts.GetAt(at)), piece);
      at += 4 + piece;
    }
    EXPECT_EQ(at, parts.GetLength());
    EXPECT_EQ(QmtJoinParts(parts, joined, c.maximum), static_cast<int>(c.pieces.size()));
    EXPECT_EQ(Of(joined), bytes);
  }
}

TEST(QmtPartsTest, DamagedStreamsFailWithTheirLogLines) {
  LogFolder log;
  CQmtBuffer parts, joined;
  Bytes stream(4 + 4001, 0);
  QmtPutU32(stream.data(), 4001);
  Fill(parts, stream);
  EXPECT_EQ(QmtJoinParts(parts, joined, 4000), 0);
  EXPECT_NE(log.Text().find("packet length error! len = 4001"), std::string::npos);

  Bytes negative(8, 0);
  QmtPutI32(negative.data(), -5);
  Fill(parts, negative);
  EXPECT_EQ(QmtJoinParts(parts, joined, 4000), 0);
  EXPECT_NE(log.Text().find("packet length error! len = -5"), std::string::npos);

  // A piece that claims more bytes than the stream holds.
  Bytes shortPiece = {10, 0, 0, 0, 1, 2, 3};
  Fill(parts, shortPiece);
  EXPECT_EQ(QmtJoinParts(parts, joined, 4000), 0);
  EXPECT_NE(log.Text().find("packet decompose error! len = 10"), std::string::npos);

  // One to four trailing bytes are ignored.
  Bytes trailing = {2, 0, 0, 0, 7, 8, 9, 9, 9};
  Fill(parts, trailing);
  EXPECT_EQ(QmtJoinParts(parts, joined, 4000), 1);
  EXPECT_EQ(Of(joined), (Bytes{7, 8}));
}

TEST(QmtAesTest, LastBlockIsFilledWithZeros) {
  struct Case {
    uint32_t n, out;
  };
  for (Case c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{48, 64}}) {
    const Bytes in = Pattern(c.n);
    uint32_t length = 0;
    ASSERT_EQ(AesEcbEncrypt(Key(), 128, in.data(), c.n, nullptr, &length), 1);
    EXPECT_EQ(length, c.out) << c.n;
    Bytes cipher(length);
    ASSERT_EQ(AesEcbEncrypt(Key(), 128, in.data(), c.n, cipher.data(), &length), 1);
    uint32_t plainLength = 0;
    ASSERT_EQ(AesEcbDecrypt(Key(), 128, cipher.data(), length, nullptr, &plainLength), 1);
    EXPECT_EQ(plainLength, c.out + 16);
    Bytes plain(plainLength);
    ASSERT_EQ(AesEcbDecrypt(Key(), 128, cipher.data(), length, plain.data(), &plainLength), 1);
    // The decryptor's length rule adds a block; the cut keeps the input.
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + c.n), in);
    EXPECT_TRUE(std::all_of(plain.begin() + c.n, plain.begin() + c.out, [](uint8_t b) { return b == 0; }));
  }
  // 16 bytes: the second block is the enciphered zero block.
  const Bytes zeros(16, 0);
  Bytes two(32), one(16);
  uint32_t length = 0;
  AesEcbEncrypt(Key(), 128, Pattern(16).data(), 16, two.data(), &length);
  AesEcbEncrypt(Key(), 128, zeros.data(), 0, one.data(), &length);
  EXPECT_EQ(Bytes(two.begin() + 16, two.end()), one);
  EXPECT_EQ(AesEcbEncrypt(Key(), 100, zeros.data(), 16, two.data(), &length), 0);
}

TEST(QmtAesTest, MatchesPlainEvpOnWholeBlocks) {
  // FIPS-197 appendix C.1 vector.
  Bytes key(16), in(16);
  for (int i = 0; i < 16; ++i) {
    key[i] = static_cast<uint8_t>(i);
    in[i] = static_cast<uint8_t>(i * 0x11);
  }
  Bytes out(32);
  uint32_t length = 0;
  ASSERT_EQ(AesEcbEncrypt(key.data(), 128, in.data(), 16, out.data(), &length), 1);
  const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                          0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), expected);
}

TEST(QmtCodecTest, StoredLayersAddFortyBytesOfFraming) {
  const Bytes plain = Pattern(28);
  CQmtBuffer b;
  Fill(b, plain);
  CQmtCodec codec;
  ASSERT_EQ(codec.Apply(b, QMT_COMPOSE), 1);
  const Bytes out = Of(b);
  ASSERT_EQ(out.size(), 68u);
  const Bytes front = {0, 0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0,
                       0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 40), front);
  EXPECT_EQ(Bytes(out.begin() + 40, out.end()), plain);
  ASSERT_EQ(codec.Apply(b, QMT_DECOMPOSE), 1);
  EXPECT_EQ(Of(b), plain);
  EXPECT_EQ(codec.Apply(b, 3), 0);
}

TEST(QmtCodecTest, RoundTripsEveryLayerCombination) {
  struct Case {
    uint32_t cipher, compression;
    size_t n;
  };
  const Case cases[] = {{0, 0, 0},      {0x100, 0, 28},      {0x100, 0, 6100},   {0, 0x400, 6100},
                        {0x100, 0x400, 6100}, {0x100, 0x400, 70000}, {0x100, 0x400, 1}};
  for (const Case& c : cases) {
    const Bytes plain = Pattern(c.n, static_cast<uint32_t>(c.n) + 3);
    CQmtBuffer b;
    Fill(b, plain);
    CQmtCodec codec(Key(), 128, c.cipher, c.compression);
    ASSERT_EQ(codec.Apply(b, QMT_COMPOSE), 1);
    EXPECT_EQ(QmtGetU32(b.GetAt(0)), c.cipher);
    // The outer layer's payload is exactly what follows its length word.
    EXPECT_EQ(QmtGetU32(b.GetAt(16)), b.GetLength() - 20);
    ASSERT_EQ(codec.Apply(b, QMT_DECOMPOSE), 1) << c.cipher << " " << c.compression << " " << c.n;
    EXPECT_EQ(Of(b), plain);
  }
}

TEST(QmtCodecTest, CompressedLayerEndsWithTheSyncMarker) {
  const Bytes plain(5000, 'a');
  CQmtBuffer b;
  Fill(b, plain);
  CQmtCodec codec(nullptr, 0, 0, QMT_COMPRESS_ZLIB);
  ASSERT_EQ(codec.Compress(b, QMT_FORWARD), 1);
  const Bytes out = Of(b);
  EXPECT_EQ(QmtGetU32(out.data()), QMT_COMPRESS_ZLIB);
  EXPECT_EQ(QmtGetU32(out.data() + 4), 5000u);
  EXPECT_EQ(QmtGetU32(out.data() + 16), out.size() - 20);
  EXPECT_LT(out.size(), 200u);
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0, 0, 0xFF, 0xFF}));
  ASSERT_EQ(codec.Compress(b, QMT_BACKWARD), 1);
  EXPECT_EQ(Of(b), plain);
}

// Layers a peer may send that must not decode, each for its own reason.
TEST(QmtCodecTest, RefusesDamagedLayers) {
  const Bytes plain = Pattern(3000, 9);
  auto composed = [&](uint32_t cipher, uint32_t compression) {
    CQmtBuffer b;
    Fill(b, plain);
    CQmtCodec codec(Key(), 128, cipher, compression);
    codec.Apply(b, QMT_COMPOSE);
    return Of(b);
  };
  struct Case {
    const char* what;
    Bytes layer;
    uint32_t cipher, compression;
  };
  std::vector<Case> cases;
  {
    Bytes l = composed(0x100, 0);
    QmtPutU32(l.data() + 16, QmtGetU32(l.data() + 16) + 1);
    cases.push_back({"cipher length one byte long", l, 0x100, 0});
    QmtPutU32(l.data() + 16, QmtGetU32(l.data() + 16) - 2);
    cases.push_back({"cipher length one byte short", l, 0x100, 0});
  }
  {
    Bytes l = composed(0x100, 0);
    QmtPutU32(l.data() + 4, QmtGetU32(l.data() + 16) + 1);
    cases.push_back({"input length above the ciphertext", l, 0x100, 0});
  }
  {
    Bytes l = composed(0, 0x400);
    l[20 + 20 + 10] ^= 0xFF;  // inside the deflate data
    l[20 + 20 + 2] = 0xFF;
    l[20 + 20 + 3] = 0xFF;
    cases.push_back({"corrupt deflate data", l, 0, 0x400});
  }
  {
    Bytes l = composed(0, 0x400);
    QmtPutU32(l.data() + 20 + 4, 2999);  // inflates to 3000 bytes, claims 2999
    cases.push_back({"inflated size disagrees", l, 0, 0x400});
  }
  {
    Bytes l = composed(0, 0x400);
    QmtPutU32(l.data() + 20, 0x200);  // a method without the zlib bit
    cases.push_back({"unknown compression method", l, 0, 0x400});
  }
  cases.push_back({"too short for a header", Bytes(10, 0), 0x100, 0});
  for (const Case& c : cases) {
    CQmtBuffer b;
    Fill(b, c.layer);
    CQmtCodec codec(Key(), 128, c.cipher, c.compression);
    EXPECT_EQ(codec.Apply(b, QMT_DECOMPOSE), 0) << c.what;
  }
}

TEST(QmtCodecTest, InflationIsCapped) {
  // 2 MiB of zeros compress to a few kilobytes; the layer must not inflate them.
  const Bytes big(2u << 20, 0);
  std::vector<uint8_t> packed;
  ASSERT_EQ(QmtZlibCompress(big.data(), static_cast<uint32_t>(big.size()), packed), 1);
  std::vector<uint8_t> out;
  EXPECT_EQ(QmtZlibDecompress(packed.data(), static_cast<uint32_t>(packed.size()), out, 1u << 20), 0);
  EXPECT_EQ(QmtZlibDecompress(packed.data(), static_cast<uint32_t>(packed.size()), out, 3u << 20), 1);
  EXPECT_EQ(out.size(), big.size());
}

TEST(QmtCodecTest, MethodZeroLayersDecodeWhateverTheSettings) {
  CQmtBuffer b;
  const Bytes plain = Pattern(100);
  Fill(b, plain);
  CQmtCodec stored;
  stored.Apply(b, QMT_COMPOSE);
  CQmtCodec aes(Key(), 128, 0x100, 0x400);
  ASSERT_EQ(aes.Apply(b, QMT_DECOMPOSE), 1);
  EXPECT_EQ(Of(b), plain);
}

TEST(QmtCodecTest, CipherDispatcherNeedsItsMethodBit) {
  CQmtCipher cipher;
  uint32_t length = 0;
  const Bytes in = Pattern(20);
  EXPECT_EQ(cipher.Process(Key(), 128, in.data(), 20, nullptr, &length, 0x1), 0);
  EXPECT_EQ(cipher.Process(Key(), 128, in.data(), 20, nullptr, &length, 0x100), 0);
  ASSERT_EQ(cipher.Process(Key(), 128, in.data(), 20, nullptr, &length, 0x101), 1);
  EXPECT_EQ(length, 32u);
  CQmtCompressor compressor;
  std::vector<uint8_t> out;
  EXPECT_EQ(compressor.Process(in.data(), 20, out, 0x1, 1u << 20), 0);
}

TEST(QmtMessageTest, ParseTurnsAnAssembledBufferIntoRecords) {
  QmtMessage m;
  m.header.SetId(222080);
  m.header.words[3] = 7;
  const Bytes data = Pattern(5000);
  QmtSetMessageData(&m, data.data(), static_cast<int32_t>(data.size()));
  CQmtBuffer plain, parts;
  QmtWritePlainMessage(m, plain);
  CQmtCodec codec(Key(), 128, 0x100, 0);
  codec.Apply(plain, QMT_COMPOSE);
  QmtSplitParts(plain, parts, 4000);
  Bytes assembled(24);
  QmtWriteNetHeader(QmtNetHeader{5, 9, 1, 3, 0, 0}, assembled.data());
  assembled.insert(assembled.end(), parts.GetAt(0), parts.GetAt(0) + parts.GetLength());

  QmtNetHeader* h = nullptr;
  QmtMessage* out = nullptr;
  ASSERT_EQ(QmtParseMessage(assembled.data(), static_cast<uint32_t>(assembled.size()), &h, &out, Key(),
                            128, 0x100, 0, 4000),
            1);
  EXPECT_EQ(h->sequence, 9);
  EXPECT_EQ(h->connectionId, 3);
  EXPECT_EQ(out->header.Id(), 222080);
  EXPECT_EQ(out->header.words[3], 7);
  ASSERT_EQ(out->dataLength, 5000);
  EXPECT_EQ(Bytes(out->data, out->data + 5000), data);
  QmtDeleteNetRecords(h, out);

  // No pieces, or a wrong key, fail with both outputs null.
  EXPECT_EQ(QmtParseMessage(assembled.data(), 24, &h, &out, Key(), 128, 0x100, 0, 4000), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(out, nullptr);
  const Bytes other(16, 0x55);
  EXPECT_EQ(QmtParseMessage(assembled.data(), static_cast<uint32_t>(assembled.size()), &h, &out,
                            other.data(), 128, 0x100, 0, 4000),
            0);
  QmtFreeMessage(&m);
}

// Damaged assembled buffers, as a hostile server could make them: every one
// decodes or fails with both records null, never reading past the bytes
// (the suite runs under the address sanitizer).
TEST(QmtMessageTest, DamagedBuffersDecodeOrFailCleanly) {
  struct Layers {
    uint32_t cipher, compression;
  };
  for (const Layers layers : {Layers{0, 0}, Layers{0, QMT_COMPRESS_ZLIB}, Layers{QMT_CIPHER_AES, 0},
                              Layers{QMT_CIPHER_AES, QMT_COMPRESS_ZLIB}}) {
    QmtMessage m;
    m.header.SetId(77);
    const Bytes data = Pattern(9000, layers.compression + layers.cipher);
    QmtSetMessageData(&m, data.data(), static_cast<int32_t>(data.size()));
    CQmtBuffer plain, parts;
    QmtWritePlainMessage(m, plain);
    QmtFreeMessage(&m);
    CQmtCodec codec(Key(), 128, layers.cipher, layers.compression);
    ASSERT_EQ(codec.Apply(plain, QMT_COMPOSE), 1);
    QmtSplitParts(plain, parts, 4000);
    Bytes good(24);
    good.insert(good.end(), parts.GetAt(0), parts.GetAt(0) + parts.GetLength());

    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    int decoded = 0;
    for (int round = 0; round < 600; ++round) {
      Bytes b = good;
      switch (round % 3) {
        case 0:  // a few bytes changed anywhere behind the delivery header
          for (int k = 0; k < 1 + round % 4; ++k) b[24 + next() % (b.size() - 24)] ^= static_cast<uint8_t>(1 + next() % 255);
          break;
        case 1:  // cut short
          b.resize(24 + next() % (b.size() - 24));
          break;
        default: {  // a length or header word replaced by any value
          const size_t at = 24 + 4 * (next() % ((b.size() - 28) / 4));
          QmtPutU32(b.data() + at, next() * 2654435761u);
          break;
        }
      }
      QmtNetHeader* h = nullptr;
      QmtMessage* out = nullptr;
      if (QmtParseMessage(b.data(), static_cast<uint32_t>(b.size()), &h, &out, Key(), 128, layers.cipher,
                          layers.compression, 4000)) {
        ASSERT_NE(h, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_LE(out->dataLength, static_cast<int32_t>(QMT_MAX_MESSAGE_SIZE));
        ++decoded;
        QmtDeleteNetRecords(h, out);
      } else {
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(out, nullptr);
      }
    }
    EXPECT_LT(decoded, 600) << layers.cipher << "/" << layers.compression;
  }
}

// The usual message (an AES layer over a stored one) is deciphered from its
// pieces where they lie: whatever the piece size (cipher blocks across piece
// edges, a first piece shorter than the layer header), the data size and
// any damage, it gives what joining the pieces and undoing layer by layer
// gives.
TEST(QmtMessageTest, QuickDecodeAgreesWithTheLayerByLayerOne) {
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (uint32_t piece : {7u, 16u, 19u, 20u, 21u, 33u, 100u, 4000u}) {
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 20u, 5000u}) {
      QmtMessage m;
      m.header.SetId(5);
      m.header.words[5] = -3;
      const Bytes data = Pattern(size, piece);
      QmtSetMessageData(&m, data.data(), static_cast<int32_t>(size));
      CQmtBuffer plain, parts;
      QmtWritePlainMessage(m, plain);
      QmtFreeMessage(&m);
      CQmtCodec codec(Key(), 128, QMT_CIPHER_AES, 0);
      ASSERT_EQ(codec.Apply(plain, QMT_COMPOSE), 1);
      const Bytes encoded(plain.GetAt(0), plain.GetAt(0) + plain.GetLength());
      for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(std::to_string(piece) + "/" + std::to_string(size) + "/" + std::to_string(round));
        Bytes e = encoded;
        if (round > 0) e[next() % e.size()] ^= static_cast<uint8_t>(1 + next() % 255);
        CQmtBuffer whole, cut;
        whole.Append(e.data(), static_cast<uint32_t>(e.size()));
        QmtSplitParts(whole, cut, piece);
        Bytes assembled(24);
        assembled.insert(assembled.end(), cut.GetAt(0), cut.GetAt(0) + cut.GetLength());
        // The reference: the layers undone one by one on the joined bytes.
        CQmtBuffer joined;
        ASSERT_GT(QmtJoinParts(cut, joined, piece), 0);
        QmtMessage want;
        const bool wantOk = codec.Apply(joined, QMT_DECOMPOSE) &&
                            QmtReadPlainMessage(joined.GetAt(0), joined.GetLength(), &want);
        QmtNetHeader* h = nullptr;
        QmtMessage* out = nullptr;
        const bool ok = QmtParseMessage(assembled.data(), static_cast<uint32_t>(assembled.size()), &h, &out, Key(),
                                        128, QMT_CIPHER_AES, 0, piece) == 1;
        ASSERT_EQ(ok, wantOk);
        if (ok) {
          for (int w = 0; w < 6; ++w) EXPECT_EQ(out->header.words[w], want.header.words[w]) << w;
          ASSERT_EQ(out->dataLength, want.dataLength);
          EXPECT_EQ(Bytes(out->data, out->data + out->dataLength), Bytes(want.data, want.data + want.dataLength));
          if (round == 0) {
            EXPECT_EQ(Bytes(out->data, out->data + out->dataLength), data);
          }
          QmtDeleteNetRecords(h, out);
          QmtFreeMessage(&want);
        }
      }
    }
  }
}

// The part decoder, which deciphers the usual message as its packets come,
// is judged by QmtParseMessage on the joined parts: whatever the part sizes
// (blocks across part edges, a first part too short to take), the data
// size, lying length words and damage, a message it takes gives the same
// records or fails with the same reason; one it declines goes the whole way.
TEST(QmtMessageTest, PartDecoderAgreesWithParseMessage) {
  uint32_t seed = 4242;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int taken = 0, failedAlike = 0;
  for (uint32_t piece : {67u, 68u, 69u, 75u, 100u, 1000u, 4000u}) {
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 20u, 33u, 5000u, 9000u}) {
      for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(std::to_string(piece) + "/" + std::to_string(size) + "/" + std::to_string(round));
        // The plain message, its length word lying in some rounds.
        const Bytes data = Pattern(size, piece + round);
        CQmtBuffer plain;
        uint8_t front[QMT_PLAIN_OVERHEAD];
        for (int i = 0; i < 6; ++i) QmtPutI32(front + 4 * i, static_cast<int32_t>(i * 1000 + round));
        int32_t stated = static_cast<int32_t>(size);
        if (round == 1) stated += 1;
        if (round == 2) stated = -1;
        if (round == 3) stated = std::max(0, stated - 5);
        QmtPutI32(front + QMT_MESSAGE_HEADER_SIZE, stated);
        plain.Append(front, sizeof front);
        plain.Append(data.data(), static_cast<uint32_t>(size));
        CQmtCodec codec(Key(), 128, QMT_CIPHER_AES, 0);
        ASSERT_EQ(codec.Apply(plain, QMT_COMPOSE), 1);
        Bytes e(plain.GetAt(0), plain.GetAt(0) + plain.GetLength());
        switch (round) {
          case 4: e[next() % e.size()] ^= static_cast<uint8_t>(1 + next() % 255); break;
          case 5: e[20 + 48 + next() % (e.size() - 68)] ^= 0x40; break;   // in the data's blocks
          case 6: QmtPutU32(e.data() + 16, QmtGetU32(e.data() + 16) + 16); break;  // payload word
          case 7: QmtPutU32(e.data() + 16, QmtGetU32(e.data() + 16) - 1); break;
          case 8: QmtPutU32(e.data() + 4, QmtGetU32(e.data() + 4) + 1); break;  // input length word
          case 9: QmtPutU32(e.data() + 4, 47); break;
          case 10: e.resize(e.size() - 1 - next() % 16); break;  // the text cut short
          case 11: e.insert(e.end(), 1 + next() % 20, 0x5a); break;  // bytes past the text
          case 12: QmtPutU32(e.data() + 16, 0x7ffffff0u); break;
          case 14: {  // cut inside the fill block, the payload word saying so
            const uint32_t fill = static_cast<uint32_t>(16 - (48 + size) % 16);
            const uint32_t k = 1 + next() % fill;
            e.resize(e.size() - k);
            QmtPutU32(e.data() + 16, QmtGetU32(e.data() + 16) - k);
            break;
          }
          default: break;
        }
        // The parts: a short first one in some rounds, then pieces of the
        // chosen size; a zero-length part in the middle once.
        std::vector<Bytes> parts;
        size_t at = 0;
        const size_t first = round == 13 ? std::min<size_t>(e.size(), 70) : std::min<size_t>(e.size(), piece);
        parts.emplace_back(e.begin(), e.begin() + static_cast<long>(first));
        at = first;
        if (round == 13) parts.emplace_back();
        while (at < e.size()) {
          const size_t k = std::min<size_t>(piece, e.size() - at);
          parts.emplace_back(e.begin() + static_cast<long>(at), e.begin() + static_cast<long>(at + k));
          at += k;
        }
        Bytes assembled(24);
        QmtWriteNetHeader(QmtNetHeader{3, 4, 1, 5, 0, 0}, assembled.data());
        for (const Bytes& p : parts) {
          QmtAppendU32(assembled, static_cast<uint32_t>(p.size()));
          assembled.insert(assembled.end(), p.begin(), p.end());
        }
        QmtNetHeader* h = nullptr;
        QmtMessage* want = nullptr;
        const char* wantWhy = "";
        const bool wantOk = QmtParseMessage(assembled.data(), static_cast<uint32_t>(assembled.size()), &h, &want,
                                            Key(), 128, QMT_CIPHER_AES, 0, 1u << 20, &wantWhy) == 1;
        QmtPartDecoder decoder;
        if (decoder.Begin(Key(), 128, parts[0].data(), static_cast<uint32_t>(parts[0].size()))) {
          ++taken;
          for (size_t i = 1; i < parts.size(); ++i) decoder.Add(parts[i].data(), static_cast<uint32_t>(parts[i].size()));
          QmtMessage got;
          const char* why = "";
          const bool ok = decoder.Finish(&got, &why) == 1;
          ASSERT_EQ(ok, wantOk) << wantWhy;
          if (ok) {
            for (int w = 0; w < 6; ++w) EXPECT_EQ(got.header.words[w], want->header.words[w]) << w;
            ASSERT_EQ(got.dataLength, want->dataLength);
            EXPECT_EQ(Bytes(got.data, got.data + got.dataLength), Bytes(want->data, want->data + want->dataLength));
            if (round == 0) {
              EXPECT_EQ(Bytes(got.data, got.data + got.dataLength), data);
            }
            QmtFreeMessage(&got);
          } else {
            EXPECT_STREQ(why, wantWhy);
            ++failedAlike;
          }
        } else {
          // Declined: the whole way decodes it. The plain cases are all taken.
          EXPECT_FALSE(round == 0 && piece >= 68 && wantOk);
        }
        QmtDeleteNetRecords(h, want);
      }
    }
  }
  EXPECT_GT(taken, 300);
  EXPECT_GT(failedAlike, 40);
}

// The request's cipher text, written piece by piece where it goes, is the
// codec's: every window of it, at every data size.
TEST(QmtCodecTest, StoredCipherTextIsTheCodecsBytes) {
  for (size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 3952u, 4000u, 5000u}) {
    QmtMessage m;
    m.header.SetId(222080);
    m.header.words[4] = -9;
    const Bytes data = Pattern(size, 3);
    QmtSetMessageData(&m, data.data(), static_cast<int32_t>(size));
    CQmtBuffer stored;
    QmtWriteStoredPlainMessage(m, stored);
    std::vector<uint8_t> want;
    CQmtCodec codec(Key(), 128, QMT_CIPHER_AES, 0);
    ASSERT_EQ(codec.EncipherTo(stored.GetAt(0), stored.GetLength(), want), 1);
    QmtStoredCipherText text;
    ASSERT_TRUE(text.Begin(Key(), 128, QMT_CIPHER_AES, m));
    ASSERT_EQ(text.Length(), want.size());
    for (uint32_t cut : {1u, 7u, 16u, 20u, 21u, 37u, 4000u}) {
      Bytes got(want.size(), 0xee);
      for (uint32_t at = 0; at < got.size(); at += cut) {
        const uint32_t n = std::min<uint32_t>(cut, static_cast<uint32_t>(got.size()) - at);
        ASSERT_TRUE(text.Write(at, n, got.data() + at));
      }
      EXPECT_EQ(got, want) << size << "/" << cut;
    }
    uint8_t spare[8];
    EXPECT_FALSE(text.Write(text.Length() - 4, 8, spare));
    EXPECT_FALSE(text.Begin(Key(), 128, 0, m));  // no cipher layer: the general way
    EXPECT_FALSE(text.Begin(Key(), 100, QMT_CIPHER_AES, m));
    QmtFreeMessage(&m);
  }
}

// Received data blocks come from a pool that the owner's thread gives back
// to: blocks in use never overlap, a used-up pool and large sizes fall back
// to the heap, and blocks given back on another thread are handed out again.
TEST(QmtMessageTest, DataBlocksFromThePoolNeverOverlap) {
  std::vector<std::pair<uint8_t*, size_t>> held;
  const size_t sizes[] = {1, 6072, 8192, 8193, 65536, 69632, 69633, 200000};
  for (int i = 0; i < 700; ++i) {
    const size_t n = sizes[i % 8];
    uint8_t* p = QmtNewMessageData(n);
    std::memset(p, i & 0xff, n);
    held.push_back({p, n});
  }
  auto check = [&held](size_t from) {
    for (size_t i = from; i < held.size(); ++i) {
      const auto [p, n] = held[i];
      const uint8_t want = static_cast<uint8_t>(i & 0xff);
      ASSERT_TRUE(p[0] == want && p[n - 1] == want && p[n / 2] == want) << i;
    }
  };
  check(0);
  // The first half goes back on another thread, as the owner frees what
  // the worker took; what is taken next may reuse it.
  std::thread owner([&held] {
    for (size_t i = 0; i < 350; ++i) {
      QmtMessage m;
      m.dataLength = static_cast<int32_t>(held[i].second);
      m.data = held[i].first;
      QmtFreeMessage(&m);
    }
  });
  owner.join();
  for (size_t i = 0; i < 350; ++i) {
    const size_t n = sizes[i % 8];
    held[i] = {QmtNewMessageData(n), n};
    std::memset(held[i].first, static_cast<int>(i & 0xff), n);
  }
  check(0);
  for (auto& [p, n] : held) QmtDeleteMessageData(p);
  QmtDeleteMessageData(nullptr);
}

TEST(QmtMessageTest, PlainMessageLengthMustFitTheBytes) {
  QmtMessage m;
  m.header.SetId(5);
  const Bytes data = Pattern(10);
  QmtSetMessageData(&m, data.data(), 10);
  CQmtBuffer plain;
  QmtWritePlainMessage(m, plain);
  QmtMessage out;
  EXPECT_TRUE(QmtReadPlainMessage(plain.GetAt(0), plain.GetLength(), &out));
  QmtFreeMessage(&out);
  QmtPutI32(plain.GetAt(24), 11);
  EXPECT_FALSE(QmtReadPlainMessage(plain.GetAt(0), plain.GetLength(), &out));
  QmtPutI32(plain.GetAt(24), -1);
  EXPECT_FALSE(QmtReadPlainMessage(plain.GetAt(0), plain.GetLength(), &out));
  EXPECT_FALSE(QmtReadPlainMessage(plain.GetAt(0), 27, &out));

  QmtMessage copy;
  EXPECT_EQ(QmtCopyMessage(&copy, &m), 10);
  EXPECT_NE(copy.data, m.data);
  EXPECT_EQ(Bytes(copy.data, copy.data + 10), data);
  QmtFreeMessage(&copy);
  QmtFreeMessage(&m);
  EXPECT_EQ(m.data, nullptr);
  QmtFreeMessage(nullptr);
}

TEST(QmtCodecTest, TransformFileRoundTrips) {
  const auto dir = std::filesystem::temp_directory_path() / ("qmt_transform_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const Bytes content = Pattern(10000);
  {
    std::ofstream(dir / "a", std::ios::binary).write(reinterpret_cast<const char*>(content.data()), 10000);
  }
  CQmtCodec codec(Key(), 128, 0x100, 0);
  ASSERT_EQ(codec.TransformFile((dir / "a").string(), (dir / "b").string(), 4096, QMT_COMPOSE), 1);
  ASSERT_EQ(codec.TransformFile((dir / "b").string(), (dir / "c").string(), 0, QMT_DECOMPOSE), 1);
  std::ifstream in(dir / "c", std::ios::binary);
  const Bytes back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, content);
  // A truncated file is refused.
  std::filesystem::resize_file(dir / "b", std::filesystem::file_size(dir / "b") - 1);
  EXPECT_EQ(codec.TransformFile((dir / "b").string(), (dir / "c").string(), 0, QMT_DECOMPOSE), 0);
  std::filesystem::remove_all(dir);
}

TEST(QmtKeyTest, KeyTableComesFromTheSettings) {
  QmtKeyTable t{};
  EXPECT_TRUE(QmtParseKeyHex("000102030405060708090a0b0c0d0e0f", t));
  EXPECT_EQ(t[15], 0x0F);
  EXPECT_EQ(t[16], 0);
  EXPECT_FALSE(QmtParseKeyHex("0001", t));      // too short for a 128-bit key
  EXPECT_FALSE(QmtParseKeyHex(std::string(32, 'g'), t));
  EXPECT_FALSE(QmtParseKeyHex(std::string(258, '0'), t));

  const auto dir = std::filesystem::temp_directory_path() / ("qmt_key_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string ini = (dir / "game.ini").string();
  EXPECT_EQ(QmtReadPacketKey(ini), QmtDefaultPacketKey());
  {
    std::ofstream(ini) << "[NETWORK]\nPacketKey=ffeeddccbbaa99887766554433221100\n";
  }
  const QmtKeyTable read = QmtReadPacketKey(ini);
  EXPECT_EQ(read[0], 0xFF);
  EXPECT_EQ(read[15], 0x00);
  {
    std::ofstream(ini) << "[NETWORK]\nPacketKey=not a key\n";
  }
  EXPECT_EQ(QmtReadPacketKey(ini), QmtDefaultPacketKey());
  std::filesystem::remove_all(dir);
}

}  // namespace
