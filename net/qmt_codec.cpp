#include "net/qmt_codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "net/qmt_packet.h"

namespace {

constexpr uint32_t kDeflateChunk = 32768;
constexpr uint32_t kDeflatePiece = 4096;
constexpr uint32_t kInflateChunk = 4096;
constexpr uint32_t kInflatePiece = 32768;
constexpr uint32_t kLayerFront = QMT_LAYER_HEADER_SIZE + 4;  // header and payload length

// A buffer becomes header {method, inputLength, 0, 0}, the payload length and the payload.
void WriteLayer(CQmtBuffer& buffer, uint32_t method, uint32_t inputLength, const uint8_t* payload,
                uint32_t n) {
  uint8_t front[kLayerFront];
  QmtWriteLayerHeader(QmtLayerHeader{method, inputLength, 0, 0}, front);
  QmtPutU32(front + QMT_LAYER_HEADER_SIZE, n);
  buffer.Clear();
  buffer.Reserve(kLayerFront + n);
  buffer.Append(front, kLayerFront);
  buffer.Append(payload, n);
}

// The stored form keeps the bytes and puts the stored header in front.
void PrependStored(CQmtBuffer& buffer) {
  const uint32_t n = buffer.GetLength();
  uint8_t front[kLayerFront];
  QmtWriteLayerHeader(QmtLayerHeader{0, n, 0, 0}, front);
  QmtPutU32(front + QMT_LAYER_HEADER_SIZE, n);
  buffer.Prepend(front, kLayerFront);
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

const EVP_CIPHER* AesFor(uint32_t keyBits) {
  switch (keyBits) {
    case 128: return EVP_aes_128_ecb();
    case 192: return EVP_aes_192_ecb();
    case 256: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

// One thread's cipher context per direction, kept with its key: setting a
// context up costs more than a small message's blocks, and ECB carries no
// state from one call to the next (every call feeds whole blocks).
struct CachedCipher {
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx;
  const EVP_CIPHER* aes = nullptr;
  uint8_t key[32] = {};
};

CachedCipher& CacheFor(bool encrypt) {
  thread_local CachedCipher cache[2];
  return cache[encrypt ? 1 : 0];
}

EVP_CIPHER_CTX* CipherFor(bool encrypt, const EVP_CIPHER* aes, const uint8_t* key, uint32_t keyBits) {
  CachedCipher& c = CacheFor(encrypt);
  const size_t keyBytes = keyBits / 8;
  if (c.ctx && c.aes == aes && std::memcmp(c.key, key, keyBytes) == 0) return c.ctx.get();
  if (!c.ctx) c.ctx.reset(EVP_CIPHER_CTX_new());
  c.aes = nullptr;
  if (!c.ctx || EVP_CipherInit_ex(c.ctx.get(), aes, nullptr, key, nullptr, encrypt ? 1 : 0) != 1) return nullptr;
  EVP_CIPHER_CTX_set_padding(c.ctx.get(), 0);
  c.aes = aes;
  std::memcpy(c.key, key, keyBytes);
  return c.ctx.get();
}

// ECB over whole blocks, then one block of the remaining bytes and zero fill.
int AesEcb(bool encrypt, const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
           uint8_t* output, uint32_t* outputLength) {
  const uint64_t length = 16ull * (n / 16 + 1);
  if (length > 0xFFFFFFFFull) return 0;
  if (outputLength) *outputLength = static_cast<uint32_t>(length);
  if (!output) return 1;
  const EVP_CIPHER* aes = AesFor(keyBits);
  if (!aes || !key || (n && !input)) return 0;
  EVP_CIPHER_CTX* ctx = CipherFor(encrypt, aes, key, keyBits);
  if (!ctx) return 0;
  const uint32_t whole = n / 16 * 16;
  int written = 0;
  uint8_t last[16] = {};
  if (n > whole) std::memcpy(last, input + whole, n - whole);
  if ((whole && EVP_CipherUpdate(ctx, output, &written, input, static_cast<int>(whole)) != 1) ||
      EVP_CipherUpdate(ctx, output + whole, &written, last, 16) != 1) {
    CacheFor(encrypt).aes = nullptr;  // set up afresh next time
    return 0;
  }
  return 1;
}

}  // namespace

int QmtZlibCompress(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output) {
  output.clear();
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  uint8_t piece[kDeflatePiece];
  bool ok = true;
  uint32_t at = 0;
  // An empty input still runs one flush, so the layer has its stream header.
  do {
    const uint32_t chunk = n - at < kDeflateChunk ? n - at : kDeflateChunk;
    z.next_in = const_cast<Bytef*>(input + at);
    z.avail_in = chunk;
    do {
      z.next_out = piece;
      z.avail_out = kDeflatePiece;
      const int rc = deflate(&z, Z_SYNC_FLUSH);
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      output.insert(output.end(), piece, piece + (kDeflatePiece - z.avail_out));
    } while (z.avail_out == 0);
    at += chunk;
  } while (ok && at < n);
  deflateEnd(&z);
  if (!ok) output.clear();
  return ok && !output.empty() ? 1 : 0;
}

int QmtZlibDecompress(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output,
                      uint32_t limit) {
  output.clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  std::vector<uint8_t> piece(kInflatePiece);
  bool ok = true;
  bool ended = false;
  for (uint32_t at = 0; ok && !ended && at < n; at += kInflateChunk) {
    const uint32_t chunk = n - at < kInflateChunk ? n - at : kInflateChunk;
    z.next_in = const_cast<Bytef*>(input + at);
    z.avail_in = chunk;
    do {
      z.next_out = piece.data();
      z.avail_out = kInflatePiece;
      const int rc = inflate(&z, Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END) {
        ended = true;
      } else if (rc == Z_BUF_ERROR) {
        break;  // no progress possible: this chunk is used up
      } else if (rc != Z_OK) {
        ok = false;  // corrupt data is a failure, not a shorter success
        break;
      }
      const uint32_t got = kInflatePiece - z.avail_out;
      if (output.size() + got > limit) {
        ok = false;
        break;
      }
      output.insert(output.end(), piece.data(), piece.data() + got);
    } while (!ended && z.avail_out == 0);
  }
  inflateEnd(&z);
  if (!ok) output.clear();
  return ok && !output.empty() ? 1 : 0;
}

int AesEcbEncrypt(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
                  uint8_t* output, uint32_t* outputLength) {
  return AesEcb(true, key, keyBits, input, n, output, outputLength);
}

int AesEcbDecrypt(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
                  uint8_t* output, uint32_t* outputLength) {
  return AesEcb(false, key, keyBits, input, n, output, outputLength);
}

int CQmtCompressor::Process(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output,
                            uint32_t flags, uint32_t limit) const {
  if (!(flags & QMT_COMPRESS_ZLIB)) return 0;
  if (flags & QMT_FORWARD) return QmtZlibCompress(input, n, output);
  if (flags & QMT_BACKWARD) return QmtZlibDecompress(input, n, output, limit);
  return 0;
}

int CQmtCipher::Process(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
                        uint8_t* output, uint32_t* outputLength, uint32_t flags) const {
  if (!(flags & QMT_CIPHER_AES)) return 0;
  if (flags & QMT_FORWARD) return AesEcbEncrypt(key, keyBits, input, n, output, outputLength);
  if (flags & QMT_BACKWARD) return AesEcbDecrypt(key, keyBits, input, n, output, outputLength);
  return 0;
}

CQmtCodec::CQmtCodec(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                     uint32_t compressionFlags)
    : key_(key),
      keyBits_(keyBits),
      cipherFlags_(cipherFlags),
      compressionFlags_(compressionFlags),
      limit_(QMT_MAX_MESSAGE_SIZE) {}

int CQmtCodec::SetParams(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                         uint32_t compressionFlags) {
  key_ = key;
  keyBits_ = keyBits;
  cipherFlags_ = cipherFlags;
  compressionFlags_ = compressionFlags;
  return 1;
}

int CQmtCodec::Apply(CQmtBuffer& buffer, int direction) {
  if (direction == QMT_COMPOSE) {
    return Compress(buffer, QMT_FORWARD) && Encrypt(buffer, QMT_FORWARD) ? 1 : 0;
  }
  if (direction == QMT_DECOMPOSE) {
    return Encrypt(buffer, QMT_BACKWARD) && Compress(buffer, QMT_BACKWARD) ? 1 : 0;
  }
  return 0;
}

int CQmtCodec::Compress(CQmtBuffer& buffer, int direction) {
  if (direction == QMT_FORWARD) {
    const uint32_t n = buffer.GetLength();
    if (compressionFlags_) {
      std::vector<uint8_t> packed;
      if (compressor_.Process(buffer.GetAt(0), n, packed, compressionFlags_ | QMT_FORWARD,
                              limit_)) {
        WriteLayer(buffer, compressionFlags_, n, packed.data(), static_cast<uint32_t>(packed.size()));
        return 1;
      }
    }
    PrependStored(buffer);
    return 1;
  }
  if (direction != QMT_BACKWARD) return 0;
  const uint32_t n = buffer.GetLength();
  if (n < kLayerFront) return 0;
  const QmtLayerHeader h = QmtReadLayerHeader(buffer.GetAt(0));
  const uint32_t payload = QmtGetU32(buffer.GetAt(QMT_LAYER_HEADER_SIZE));
  if (h.method == 0) {
    buffer.Consume(kLayerFront);
    return 1;
  }
  if (payload != n - kLayerFront || h.inputLength > limit_) return 0;
  std::vector<uint8_t> plain;
  const uint32_t method = (h.method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_BACKWARD;
  if (!compressor_.Process(buffer.GetAt(kLayerFront), payload, plain, method, limit_)) return 0;
  // The inflated bytes must be exactly what the layer says it compressed.
  if (plain.size() != h.inputLength) return 0;
  buffer.Clear();
  buffer.Append(plain.data(), static_cast<uint32_t>(plain.size()));
  return 1;
}

int CQmtCodec::EncryptBytes(const uint8_t* input, uint32_t n, uint32_t method,
                            std::vector<uint8_t>& out) {
  uint32_t length = 0;
  const uint32_t flags = (method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_FORWARD;
  if (!cipher_.Process(key_, keyBits_, input, n, nullptr, &length, flags) || length == 0) return 0;
  out.resize(kLayerFront + length);
  if (!cipher_.Process(key_, keyBits_, input, n, out.data() + kLayerFront, &length, flags)) return 0;
  QmtWriteLayerHeader(QmtLayerHeader{method, n, 0, 0}, out.data());
  QmtPutU32(out.data() + QMT_LAYER_HEADER_SIZE, length);
  return 1;
}

int CQmtCodec::DecryptLayer(const uint8_t* layer, uint32_t n, std::vector<uint8_t>& out) {
  if (n < kLayerFront) return 0;
  const QmtLayerHeader h = QmtReadLayerHeader(layer);
  const uint32_t payload = QmtGetU32(layer + QMT_LAYER_HEADER_SIZE);
  if (h.method == 0) {
    out.assign(layer + kLayerFront, layer + n);
    return 1;
  }
  if (payload != n - kLayerFront || h.inputLength > payload) return 0;
  const uint32_t flags = (h.method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_BACKWARD;
  uint32_t length = 0;
  if (!cipher_.Process(key_, keyBits_, layer + kLayerFront, payload, nullptr, &length, flags) ||
      length == 0) {
    return 0;
  }
  out.assign(length, 0);
  if (!cipher_.Process(key_, keyBits_, layer + kLayerFront, payload, out.data(), &length, flags)) {
    return 0;
  }
  out.resize(h.inputLength);  // drops the zero fill
  return 1;
}

int CQmtCodec::Decode(const uint8_t* bytes, uint32_t n, std::vector<uint8_t>& deciphered,
                      std::vector<uint8_t>& inflated, const uint8_t** plain, uint32_t* plainLength,
                      const char** failure) {
  auto fail = [failure](const char* why) {
    if (failure) *failure = why;
    return 0;
  };
  // The cipher layer.
  if (n < kLayerFront) return fail("the cipher layer is shorter than its header");
  QmtLayerHeader h = QmtReadLayerHeader(bytes);
  uint32_t payload = QmtGetU32(bytes + QMT_LAYER_HEADER_SIZE);
  const uint8_t* at = bytes + kLayerFront;
  uint32_t left = n - kLayerFront;
  if (h.method != 0) {
    if (payload != left || h.inputLength > payload) {
      return fail("the cipher layer does not decode (another key or damaged bytes)");
    }
    const uint32_t flags = (h.method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_BACKWARD;
    uint32_t length = 0;
    if (!cipher_.Process(key_, keyBits_, at, payload, nullptr, &length, flags) || length == 0) {
      return fail("the cipher layer does not decode (another key or damaged bytes)");
    }
    if (deciphered.size() < length) deciphered.resize(length);
    if (!cipher_.Process(key_, keyBits_, at, payload, deciphered.data(), &length, flags)) {
      return fail("the cipher layer does not decode (another key or damaged bytes)");
    }
    at = deciphered.data();
    left = h.inputLength;  // drops the zero fill
  }
  // The compression layer.
  if (left < kLayerFront) return fail("the compression layer does not decode");
  h = QmtReadLayerHeader(at);
  payload = QmtGetU32(at + QMT_LAYER_HEADER_SIZE);
  if (h.method == 0) {
    *plain = at + kLayerFront;
    *plainLength = left - kLayerFront;
    return 1;
  }
  if (payload != left - kLayerFront || h.inputLength > limit_) {
    return fail("the compression layer does not decode");
  }
  const uint32_t method = (h.method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_BACKWARD;
  if (!compressor_.Process(at + kLayerFront, payload, inflated, method, limit_) ||
      inflated.size() != h.inputLength) {
    return fail("the compression layer does not decode");
  }
  *plain = inflated.data();
  *plainLength = static_cast<uint32_t>(inflated.size());
  return 1;
}

int CQmtCodec::Encrypt(CQmtBuffer& buffer, int direction) {
  if (direction == QMT_FORWARD) {
    if (!cipherFlags_) {
      PrependStored(buffer);
      return 1;
    }
    thread_local std::vector<uint8_t> out;  // kept: a request's size comes again and again
    if (!EncryptBytes(buffer.GetAt(0), buffer.GetLength(), cipherFlags_, out)) return 0;
    buffer.Clear();
    buffer.Append(out.data(), static_cast<uint32_t>(out.size()));
    return 1;
  }
  if (direction != QMT_BACKWARD) return 0;
  std::vector<uint8_t> out;
  if (!DecryptLayer(buffer.GetAt(0), buffer.GetLength(), out)) return 0;
  buffer.Clear();
  buffer.Append(out.data(), static_cast<uint32_t>(out.size()));
  return 1;
}

int CQmtCodec::TransformFile(const std::string& source, const std::string& target,
                             uint32_t chunkSize, int direction) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return 0;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  if (direction == QMT_COMPOSE || direction == static_cast<int>(QMT_FORWARD)) {
    if (chunkSize == 0 || chunkSize > QMT_MAX_MESSAGE_SIZE) return 0;
    std::vector<uint8_t> chunk(chunkSize);
    std::vector<uint8_t> layer;
    CQmtBuffer stored;
    while (in) {
      in.read(reinterpret_cast<char*>(chunk.data()), chunkSize);
      const auto got = static_cast<uint32_t>(in.gcount());
      if (got == 0) break;
      if (cipherFlags_) {
        if (!EncryptBytes(chunk.data(), got, cipherFlags_, layer)) return 0;
      } else {
        stored.Clear();
        stored.Append(chunk.data(), got);
        PrependStored(stored);
        layer.assign(stored.GetAt(0), stored.GetAt(0) + stored.GetLength());
      }
      out.write(reinterpret_cast<const char*>(layer.data()), static_cast<std::streamsize>(layer.size()));
    }
    return out ? 1 : 0;
  }
  if (direction != QMT_DECOMPOSE) return 0;
  std::vector<uint8_t> layer;
  std::vector<uint8_t> plain;
  for (;;) {
    uint8_t front[kLayerFront];
    in.read(reinterpret_cast<char*>(front), kLayerFront);
    if (in.gcount() == 0) break;
    if (in.gcount() != static_cast<std::streamsize>(kLayerFront)) return 0;
    const uint32_t payload = QmtGetU32(front + QMT_LAYER_HEADER_SIZE);
    // Each record holds one chunk, which compose caps at the message limit
    // (plus the cipher's fill block).
    if (payload > QMT_MAX_MESSAGE_SIZE + 16) return 0;
    layer.assign(front, front + kLayerFront);
    layer.resize(kLayerFront + payload);
    in.read(reinterpret_cast<char*>(layer.data() + kLayerFront), payload);
    if (in.gcount() != static_cast<std::streamsize>(payload)) return 0;
    if (!DecryptLayer(layer.data(), static_cast<uint32_t>(layer.size()), plain)) return 0;
    out.write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plain.size()));
  }
  return out ? 1 : 0;
}
