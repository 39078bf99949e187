/*
 * Turns messages into two nested layers and back, compression inside and AES-ECB outside, each led
 * by a front of header and payload length. Apply converts a whole buffer, Decode reads one
 * contiguous text, DecodeInto a text in pieces, and the part decoder and stored cipher text handle
 * a range at a time without building the whole. They share one keyed cipher per thread and
 * direction, and message data comes from a process-wide block pool. The part decoder needs Begin,
 * then Add for further parts in order, then Finish; the stored cipher text needs Begin before
 * Write.
 */
#include "net/qmt_codec.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "net/qmt_aes.h"
#include "net/qmt_message.h"
#include "net/qmt_packet.h"

namespace {

constexpr uint32_t kDeflateChunk = 32768;
constexpr uint32_t kDeflatePiece = 4096;
constexpr uint32_t kInflateChunk = 4096;
constexpr uint32_t kInflatePiece = 32768;
// Twenty bytes. With the message's header and data length behind it this makes 48, exactly three
// cipher blocks, so the message data starts on a block boundary.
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

bool AesKeyBitsOk(uint32_t keyBits) { return keyBits == 128 || keyBits == 192 || keyBits == 256; }

// One thread's keyed cipher per direction: keying costs more than a small
// message's blocks, and ECB carries no state from one call to the next
// (every call feeds whole blocks).
QmtAesEcb* CipherFor(bool encrypt, const uint8_t* key, uint32_t keyBits) {
  // The two objects belong to the calling thread, so no lock is needed and the pointer must stay
  // on that thread. It keeps its key only until a call for the same direction brings another one.
  thread_local QmtAesEcb cache[2];
  QmtAesEcb& c = cache[encrypt ? 1 : 0];
  if (c.Holds(key, keyBits, encrypt) || c.SetKey(key, keyBits, encrypt)) return &c;
  return nullptr;
}

// ECB over whole blocks, then one block of the remaining bytes and zero fill.
int AesEcb(bool encrypt, const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
           uint8_t* output, uint32_t* outputLength) {
  // There is one block more than the input's whole blocks even when it divides evenly: 100 bytes
  // give 112, and 96 give 112 too. From 0xFFFFFFF0 bytes on the length no longer fits 32 bits and
  // the call fails.
  const uint64_t length = 16ull * (n / 16 + 1);
  if (length > 0xFFFFFFFFull) return 0;
  if (outputLength) *outputLength = static_cast<uint32_t>(length);
  // Without an output the call only answers the size, before the key is looked at; the codec uses
  // this to size its vectors.
  if (!output) return 1;
  if (!AesKeyBitsOk(keyBits) || !key || (n && !input)) return 0;
  QmtAesEcb* aes = CipherFor(encrypt, key, keyBits);
  if (!aes) return 0;
  const uint32_t whole = n / 16 * 16;
  // The tail is copied out before any block is written, so input and output may be the same
  // memory. When n is a multiple of 16 this block is all zeros.
  uint8_t last[16] = {};
  if (n > whole) std::memcpy(last, input + whole, n - whole);
  if (!aes->Blocks(input, output, whole / 16) || !aes->Blocks(last, output + whole, 1)) return 0;
  return 1;
}

}  // namespace

namespace {

#if defined(__x86_64__) || defined(__i386__)
inline void CpuRelax() { __builtin_ia32_pause(); }
#else
inline void CpuRelax() {}
#endif

// Blocks of two sizes in one slab each, handed out and given back under a
// spin lock held for a push or a pop (no thread ever sleeps on it). The
// slabs live as long as the process: blocks may be given back at any time.
class DataPool {
 public:
  // The first class that fits decides: when its blocks are all out the answer is null, not a block
  // of the larger class, and QmtNewMessageData turns to the heap. A class gets its slab at its
  // first use.
  uint8_t* Take(size_t n) {
    for (Class& c : classes_) {
      if (n > c.size) continue;
      Hold hold(lock_);
      uint8_t* slab = c.slab.load(std::memory_order_relaxed);
      if (!slab) {
        slab = static_cast<uint8_t*>(std::malloc(c.size * c.count));
        if (!slab) return nullptr;
        // Filled in reverse, so that the first pops hand out blocks 0, 1, 2 and so on; later the
        // block given back last goes out first.
        for (uint32_t i = 0; i < c.count; ++i) c.free[i] = c.count - 1 - i;
        c.top = c.count;
        c.slab.store(slab, std::memory_order_release);
      }
      if (c.top == 0) return nullptr;
      return slab + c.size * c.free[--c.top];
    }
    return nullptr;
  }
  bool Give(uint8_t* p) {
    for (Class& c : classes_) {
      // The slab pointer does not change once set, so it is read without the lock; the acquire
      // pairs with the release in Take.
      const uint8_t* slab = c.slab.load(std::memory_order_acquire);
      if (!slab || p < slab || p >= slab + c.size * c.count) continue;
      Hold hold(lock_);
      c.free[c.top++] = static_cast<uint32_t>((p - slab) / c.size);
      return true;
    }
    return false;
  }

 private:
  struct Class {
    size_t size;
    uint32_t count;
    std::atomic<uint8_t*> slab{nullptr};  // set once, under the lock
    std::vector<uint32_t> free;
    uint32_t top = 0;
    Class(size_t s, uint32_t n) : size(s), count(n), free(n) {}
  };
  class Hold {
   public:
    explicit Hold(std::atomic<bool>& lock) : lock_(lock) {
      // A holder taken off its processor mid-push is let run again.
      for (int spins = 0; lock_.exchange(true, std::memory_order_acquire);) {
        // Waiting threads only read, and try the exchange again once the lock looks free, so they
        // do not keep pulling the cache line from its holder.
        while (lock_.load(std::memory_order_relaxed)) {
          if (++spins < 64) {
            CpuRelax();
          } else {
            std::this_thread::yield();
          }
        }
      }
    }
    ~Hold() { lock_.store(false, std::memory_order_release); }

   private:
    std::atomic<bool>& lock_;
  };
  std::atomic<bool> lock_{false};
  // A burst's notifications, a request's large reply.
  Class classes_[2] = {{8192, 512}, {65536 + 4096, 16}};
};

DataPool& Pool() {
  static DataPool* pool = new DataPool;  // never destroyed: blocks come back until the end
  return *pool;
}

}  // namespace

// The block comes from the pool or from new[], and the pointer does not tell which, so it must go
// back through QmtDeleteMessageData and not through delete[].
uint8_t* QmtNewMessageData(size_t n) {
  if (uint8_t* p = Pool().Take(n)) return p;
  return new uint8_t[n];
}

void QmtDeleteMessageData(uint8_t* data) {
  if (data && !Pool().Give(data)) delete[] data;
}

// Each chunk ends in a sync flush and the stream is never finished, so the output has no end
// marker or checksum. QmtZlibDecompress therefore takes running out of input as a normal end. A
// failure leaves output empty.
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
      // Z_BUF_ERROR only means that nothing was left to write, as can happen when the round before
      // filled the piece exactly.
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

// limit caps the inflated size, tested before each piece is added, so a small input cannot fill
// memory. An empty result counts as a failure. A stream cut short can pass here, which is why the
// codec compares the size with the layer's inputLength.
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

// Forward is tested before backward, so a method word from a layer header must have its direction
// bits cleared before the backward bit is set, as the codec does with its masks.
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

// The key pointer is kept, not the key's bytes, so the key must stay in place while the codec is
// used. Flags of 0 choose the stored form for that layer.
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

// Decompose undoes the layers in the reverse of the order compose put them on. After a failure the
// buffer may be half converted, for instance compressed but not enciphered, so its bytes count
// only when this returns 1.
int CQmtCodec::Apply(CQmtBuffer& buffer, int direction) {
  if (direction == QMT_COMPOSE) {
    return Compress(buffer, QMT_FORWARD) && Encrypt(buffer, QMT_FORWARD) ? 1 : 0;
  }
  if (direction == QMT_DECOMPOSE) {
    return Encrypt(buffer, QMT_BACKWARD) && Compress(buffer, QMT_BACKWARD) ? 1 : 0;
  }
  return 0;
}

// Going forward, a compressor that gives nothing is no failure: the bytes are stored as they are,
// and method 0 in the header tells the reader so.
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
  // The stated payload must fill the rest of the buffer exactly, and the stated size must be
  // within the limit, before any inflating starts.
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

// The first cipher call only gives the filled length, the second writes behind the front. For 100
// bytes out becomes 20 + 112 = 132 bytes, and the header keeps the 100 so that the fill can be cut
// off. input must not lie in out.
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
  // With inputLength no larger than payload, the final resize can only shorten out and never adds
  // bytes that were not deciphered.
  if (payload != n - kLayerFront || h.inputLength > payload) return 0;
  const uint32_t flags = (h.method & ~(QMT_FORWARD | QMT_BACKWARD)) | QMT_BACKWARD;
  // The cipher routine adds its extra block in this direction too: a payload of 112 bytes needs
  // 128 bytes of room, and the cut to inputLength, say 100, drops that block along with the fill.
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

// Undoes both layers without changing the input. On success plain points into bytes, deciphered or
// inflated, depending on the layers' methods, so all three must stay untouched while it is read.
// On failure plain and plainLength are not set.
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
    // The vector only grows, so one can serve message after message; its size says nothing about
    // this text, whose length is carried in left.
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

namespace {

// Deciphers whole blocks of a cipher text that lies in pieces: blocks
// [first, first + blocks) of the text, which ends after payload bytes (the
// last block is filled with zero bytes, as AesEcb does), into out.
class PieceDecipher {
 public:
  PieceDecipher(QmtAesEcb* aes, const QmtSpan* pieces, size_t count, uint32_t skip, uint32_t payload)
      : aes_(aes), pieces_(pieces), count_(count), skip_(skip), payload_(payload) {}

  // Calls must go forward through the text, because the current piece only moves ahead. Blocks
  // that lie whole in a piece are deciphered straight from it, in the longest run it holds.
  bool Blocks(uint32_t first, uint32_t blocks, uint8_t* out) {
    uint32_t at = first * 16;  // offset in the cipher text
    while (blocks > 0) {
      // The piece that holds offset at, and how much of the text it holds from there.
      while (piece_ < count_ && at >= pieceEnd()) {
        pieceStart_ = pieceEnd();
        ++piece_;
      }
      const uint32_t limit = piece_ < count_ ? std::min(pieceEnd(), payload_) : 0;
      // With 1000 text bytes in the first piece, blocks 0 to 61 can go in one run; block 62 starts
      // at 992 with only 8 bytes there, so it is gathered from two pieces.
      const uint32_t inPiece = limit > at ? limit - at : 0;
      if (inPiece >= 16) {
        const uint32_t run = std::min(inPiece / 16, blocks);
        if (!aes_->Blocks(Text(at), out, run)) return false;
        out += run * 16;
        at += run * 16;
        blocks -= run;
        continue;
      }
      // A block across two pieces or past the end: gathered, zero-filled.
      uint8_t block[16] = {};
      Gather(at, block);
      if (!aes_->Blocks(block, out, 1)) return false;
      out += 16;
      at += 16;
      --blocks;
    }
    return true;
  }

 private:
  // The end of the current piece as an offset in the text.
  uint32_t pieceEnd() const {
    const uint32_t own = pieces_[piece_].length - (piece_ == 0 ? skip_ : 0);
    return pieceStart_ + own;
  }
  const uint8_t* Text(uint32_t at) const {
    return pieces_[piece_].data + (piece_ == 0 ? skip_ : 0) + (at - pieceStart_);
  }
  // Walks on with its own copies of the position, so the current piece stays where Blocks left it.
  // Bytes from payload_ on keep the caller's zeros.
  void Gather(uint32_t at, uint8_t* block) {
    size_t p = piece_;
    uint32_t start = pieceStart_;
    for (uint32_t i = 0; i < 16 && at + i < payload_; ++i) {
      uint32_t end = start + pieces_[p].length - (p == 0 ? skip_ : 0);
      while (at + i >= end && p + 1 < count_) {
        start = end;
        ++p;
        end = start + pieces_[p].length;
      }
      if (at + i >= end) break;
      block[i] = pieces_[p].data[(p == 0 ? skip_ : 0) + (at + i - start)];
    }
  }

  QmtAesEcb* aes_;
  const QmtSpan* pieces_;
  size_t count_;
  uint32_t skip_;
  uint32_t payload_;
  size_t piece_ = 0;
  uint32_t pieceStart_ = 0;
};

}  // namespace

// Deciphers the pieces straight into the message's own block without joining them first. Returns 1
// when done, 0 for a failure and -1 for a form left to Decode, such as a stored cipher layer or a
// compressed text. words is written only on success. The caller owns the block, which is null for
// an empty message, and releases it with QmtDeleteMessageData.
int CQmtCodec::DecodeInto(const QmtSpan* pieces, size_t count, int32_t words[6], int32_t* dataLength,
                          uint8_t** data, const char** failure) {
  *data = nullptr;
  *dataLength = 0;
  if (count == 0 || pieces[0].length < kLayerFront) return -1;
  const QmtLayerHeader h = QmtReadLayerHeader(pieces[0].data);
  const uint32_t payload = QmtGetU32(pieces[0].data + QMT_LAYER_HEADER_SIZE);
  if (h.method == 0 || !(h.method & QMT_CIPHER_AES) || !AesKeyBitsOk(keyBits_) || !key_) return -1;
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += pieces[i].length;
  // The stored front of the plain text: the compression layer's header and
  // the message's header with its data length, three blocks in all.
  constexpr uint32_t kFront = kLayerFront + QMT_MESSAGE_HEADER_SIZE + 4;
  static_assert(kFront == 48);
  if (payload != total - kLayerFront || h.inputLength > payload || h.inputLength < kFront) return -1;
  QmtAesEcb* aes = CipherFor(false, key_, keyBits_);
  if (!aes) return -1;
  PieceDecipher text(aes, pieces, count, kLayerFront, payload);
  uint8_t front[kFront];
  // These three blocks are enough to tell whether the text is compressed and how long the data is;
  // the reader then stands at block 3, where the data begins.
  if (!text.Blocks(0, kFront / 16, front)) return -1;
  if (QmtReadLayerHeader(front).method != 0) return -1;  // compressed: Decode inflates it
  const int32_t length = QmtGetI32(front + kLayerFront + QMT_MESSAGE_HEADER_SIZE);
  if (length < 0 || static_cast<uint32_t>(length) > h.inputLength - kFront) {
    if (failure) *failure = "the message is shorter than its header or its stated data length";
    return 0;
  }
  struct Drop {
    void operator()(uint8_t* p) const { QmtDeleteMessageData(p); }
  };
  // Held here so that a failure below gives the block back; release hands it over at the end.
  std::unique_ptr<uint8_t, Drop> block(length > 0 ? QmtNewMessageData(static_cast<size_t>(length)) : nullptr);
  // Whole blocks go straight into the data, but the block may be just length bytes long, so the
  // end passes through last: 100 bytes are six blocks in place and 4 bytes copied from text block
  // 9.
  const uint32_t whole = static_cast<uint32_t>(length) / 16;
  const uint32_t rest = static_cast<uint32_t>(length) % 16;
  uint8_t last[16];
  if ((whole && !text.Blocks(kFront / 16, whole, block.get())) ||
      (rest && !text.Blocks(kFront / 16 + whole, 1, last))) {
    if (failure) *failure = "the cipher layer does not decode (another key or damaged bytes)";
    return 0;
  }
  if (rest) std::memcpy(block.get() + whole * 16, last, rest);
  for (int i = 0; i < 6; ++i) words[i] = QmtGetI32(front + kLayerFront + 4 * i);
  *dataLength = length;
  *data = block.release();
  return 1;
}

int CQmtCodec::EncipherTo(const uint8_t* input, uint32_t n, std::vector<uint8_t>& out) {
  if (cipherFlags_) return EncryptBytes(input, n, cipherFlags_, out);
  out.resize(kLayerFront + n);
  QmtWriteLayerHeader(QmtLayerHeader{0, n, 0, 0}, out.data());
  QmtPutU32(out.data() + QMT_LAYER_HEADER_SIZE, n);
  if (n) std::memcpy(out.data() + kLayerFront, input, n);
  return 1;
}

int CQmtCodec::Encrypt(CQmtBuffer& buffer, int direction) {
  if (direction == QMT_FORWARD) {
    if (!cipherFlags_) {
      PrependStored(buffer);
      return 1;
    }
    thread_local std::vector<uint8_t> out;  // kept: a request's size comes again and again
    // The result is built apart from the buffer, so a failed cipher call leaves the buffer as it
    // was, in either direction.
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

// Writes the file as a row of cipher layers, one for each chunk and each with its own front;
// compression is not used. Opening the target empties it, so it must not be the source file, and a
// failure part way leaves an incomplete target.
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
      // The last read may come up short and end the stream, yet its bytes still count: 250 bytes
      // in chunks of 100 give records of 100, 100 and 50.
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
    // No bytes at all is the proper end of the records; part of a front means the file was cut
    // off.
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

// The cipher is fetched for each step rather than kept: the thread's keyed
// cipher may be keyed for another key in between (a sink on the worker).
bool QmtPartDecoder::Begin(const uint8_t* key, uint32_t keyBits, const uint8_t* part, uint32_t n) {
  Reset();
  constexpr uint32_t kFront = kLayerFront + QMT_MESSAGE_HEADER_SIZE + 4;
  // The first part must hold the layer's front and three cipher blocks, 68 bytes in all, since the
  // data length is read from them. A false result leaves no data block held.
  if (n < kLayerFront + kFront) return false;
  const QmtLayerHeader h = QmtReadLayerHeader(part);
  const uint32_t payload = QmtGetU32(part + QMT_LAYER_HEADER_SIZE);
  // Every case DecodeInto passes on to Decode, or fails on, goes the whole
  // way, so that the outcome and its reason stay the same; a stated text
  // longer than any assembled message fails there too, and allocates
  // nothing here.
  if (h.method == 0 || !(h.method & QMT_CIPHER_AES) || !AesKeyBitsOk(keyBits) || !key) return false;
  if (h.inputLength > payload || h.inputLength < kFront || payload > QMT_MAX_MESSAGE_SIZE + 4096) return false;
  QmtAesEcb* aes = CipherFor(false, key, keyBits);
  uint8_t front[kFront];
  if (!aes || !aes->Blocks(part + kLayerFront, front, kFront / 16)) return false;
  if (QmtReadLayerHeader(front).method != 0) return false;
  const int32_t length = QmtGetI32(front + kLayerFront + QMT_MESSAGE_HEADER_SIZE);
  if (length < 0 || static_cast<uint32_t>(length) > h.inputLength - kFront) return false;
  try {
    data_ = length > 0 ? QmtNewMessageData(static_cast<size_t>(length)) : nullptr;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The key is kept as a pointer, so its bytes must stay valid until Finish or Reset.
  key_ = key;
  keyBits_ = keyBits;
  payload_ = payload;
  at_ = 0;
  length_ = length;
  dataBlocks_ = (static_cast<uint32_t>(length) + 15) / 16;
  for (int i = 0; i < 6; ++i) words_[i] = QmtGetI32(front + kLayerFront + 4 * i);
  good_ = true;
  // The text is taken from its start again so that at_ counts all of its bytes; Place passes over
  // blocks 0 to 2.
  Take(part + kLayerFront, n - kLayerFront);
  return true;
}

void QmtPartDecoder::Add(const uint8_t* part, uint32_t n) {
  if (Active()) Take(part, n);
}

// at_ is the offset in the cipher text, and carry_ holds a begun block between parts, so parts
// must come in order and without gaps. When the first part brings 980 text bytes, 61 blocks go
// straight to Place and 4 bytes wait; the next 12 bytes complete block 61.
void QmtPartDecoder::Take(const uint8_t* bytes, uint32_t n) {
  // For 100 data bytes this is (3 + 7) * 16 = 160.
  const uint64_t end = (3 + uint64_t{dataBlocks_}) * 16;  // past the data's last block
  while (n > 0) {
    if (at_ >= end) {
      at_ += n;  // counted only: the length check wants them
      return;
    }
    const uint32_t inBlock = static_cast<uint32_t>(at_ % 16);
    if (inBlock != 0 || n < 16) {
      const uint32_t k = std::min(16 - inBlock, n);
      std::memcpy(carry_ + inBlock, bytes, k);
      at_ += k;
      bytes += k;
      n -= k;
      if (at_ % 16 == 0) Place(at_ / 16 - 1, carry_, 1);
      continue;
    }
    const uint32_t blocks = n / 16;
    Place(at_ / 16, bytes, blocks);
    at_ += uint64_t{blocks} * 16;
    bytes += blocks * 16;
    n -= blocks * 16;
  }
}

// Deciphers those of the given blocks that hold message data and ignores the front and whatever
// follows the data. A cipher failure is only noted in good_, for Finish to report.
void QmtPartDecoder::Place(uint64_t block, const uint8_t* cipher, uint64_t blocks) {
  const uint64_t whole = 3 + static_cast<uint64_t>(length_) / 16;  // end of the data's whole blocks
  const uint64_t first = std::max<uint64_t>(block, 3);
  QmtAesEcb* aes = CipherFor(false, key_, keyBits_);
  if (!aes) {
    good_ = false;
    return;
  }
  // With 100 data bytes whole is 9: blocks 3 to 8 go straight into data_, while block 9 passes
  // through plain, as only its first 4 bytes belong to the data.
  if (first < whole && first < block + blocks) {
    const uint64_t count = std::min(block + blocks, whole) - first;
    if (!aes->Blocks(cipher + 16 * (first - block), data_ + 16 * (first - 3), count)) good_ = false;
  }
  // The last data block, when the data ends inside it.
  if (length_ % 16 && whole >= block && whole < block + blocks) {
    uint8_t plain[16];
    if (!aes->Blocks(cipher + 16 * (whole - block), plain, 1)) good_ = false;
    std::memcpy(data_ + 16 * (whole - 3), plain, static_cast<size_t>(length_ % 16));
  }
}

// The bytes taken must match payload_ exactly, so missing and surplus bytes both fail. Success
// moves the data block into message; either way the decoder ends up reset.
int QmtPartDecoder::Finish(QmtMessage* message, const char** failure) {
  if (Active() && good_ && at_ == payload_ && at_ % 16) {
    // The last block runs past the text: zero-filled, as DecodeInto reads it.
    const uint32_t inBlock = static_cast<uint32_t>(at_ % 16);
    std::memset(carry_ + inBlock, 0, 16 - inBlock);
    Place(at_ / 16, carry_, 1);
  }
  if (!Active() || !good_ || at_ != payload_) {
    Reset();
    if (failure) *failure = "the cipher layer does not decode (another key or damaged bytes)";
    return 0;
  }
  for (int i = 0; i < 6; ++i) message->header.words[i] = words_[i];
  message->dataLength = length_;
  message->data = data_;
  // Cleared first, or Reset would give back the block that the message now owns.
  data_ = nullptr;
  Reset();
  return 1;
}

void QmtPartDecoder::Reset() {
  QmtDeleteMessageData(data_);
  data_ = nullptr;
  key_ = nullptr;
  at_ = 0;
  length_ = 0;
}

// Prepares the parts of the finished layer without building it: layer_ is the cipher layer's
// front, front_ the 48 plain bytes before the data, last_ the data's tail with zero fill. The key
// and the message's data are only pointed to, so both must stay unchanged until the last Write.
bool QmtStoredCipherText::Begin(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                                const QmtMessage& message) {
  key_ = nullptr;
  if (!(cipherFlags & QMT_CIPHER_AES) || !AesKeyBitsOk(keyBits) || !key || !CipherFor(true, key, keyBits)) {
    return false;
  }
  const uint32_t d = message.dataLength > 0 && message.data ? static_cast<uint32_t>(message.dataLength) : 0;
  const uint64_t n = uint64_t{kLayerFront} + QMT_PLAIN_OVERHEAD + d;  // the stored layer's bytes
  // The same length rule as in AesEcb: 100 data bytes make 148 plain bytes and 10 blocks; 96 data
  // bytes also make 10, the last one all zeros.
  blocks_ = static_cast<uint32_t>(n / 16 + 1);
  QmtWriteLayerHeader(QmtLayerHeader{cipherFlags, static_cast<uint32_t>(n), 0, 0}, layer_);
  QmtPutU32(layer_ + QMT_LAYER_HEADER_SIZE, 16 * blocks_);
  QmtWriteLayerHeader(QmtLayerHeader{0, QMT_PLAIN_OVERHEAD + d, 0, 0}, front_);
  QmtPutU32(front_ + QMT_LAYER_HEADER_SIZE, QMT_PLAIN_OVERHEAD + d);
  for (int i = 0; i < 6; ++i) QmtPutI32(front_ + kLayerFront + 4 * i, message.header.words[i]);
  QmtPutU32(front_ + kLayerFront + QMT_MESSAGE_HEADER_SIZE, d);
  data_ = message.data;
  dataBlocks_ = d / 16;
  std::memset(last_, 0, sizeof last_);
  if (d % 16) std::memcpy(last_, data_ + 16 * dataBlocks_, d % 16);
  key_ = key;
  keyBits_ = keyBits;
  return true;
}

// Each pass takes the longest run from one source: the three front blocks, the data's whole blocks
// or the final block. The range check in Write keeps count within the text.
bool QmtStoredCipherText::Blocks(uint32_t first, uint32_t count, uint8_t* out) const {
  QmtAesEcb* aes = CipherFor(true, key_, keyBits_);
  if (!aes) return false;
  while (count > 0) {
    uint32_t k = 1;
    const uint8_t* in = last_;
    if (first < 3) {
      k = std::min(3 - first, count);
      in = front_ + 16 * first;
    } else if (first - 3 < dataBlocks_) {
      k = std::min(dataBlocks_ - (first - 3), count);
      in = data_ + 16 * static_cast<size_t>(first - 3);
    }
    if (!aes->Blocks(in, out, k)) return false;
    first += k;
    count -= k;
    out += 16 * static_cast<size_t>(k);
  }
  return true;
}

// Gives any range of the finished layer, in any order, since ECB enciphers each block on its own.
// For at 120 and n 50 the text range is 100 to 150: 12 bytes from block 6, blocks 7 and 8 whole,
// then 6 bytes from block 9.
bool QmtStoredCipherText::Write(uint32_t at, uint32_t n, uint8_t* out) const {
  if (!key_ || uint64_t{at} + n > Length()) return false;
  if (at < kLayerFront) {
    const uint32_t k = std::min(kLayerFront - at, n);
    std::memcpy(out, layer_ + at, k);
    out += k;
    at += k;
    n -= k;
  }
  // When the range ends inside the front this wraps, but n is 0 then and end equals c, so none of
  // the steps below runs.
  uint32_t c = at - kLayerFront;  // offset in the cipher text
  const uint32_t end = c + n;
  uint8_t block[16];
  if (c < end && c % 16) {
    if (!Blocks(c / 16, 1, block)) return false;
    const uint32_t k = std::min(16 - c % 16, end - c);
    std::memcpy(out, block + c % 16, k);
    out += k;
    c += k;
  }
  const uint32_t whole = (end - c) / 16;
  if (whole) {
    if (!Blocks(c / 16, whole, out)) return false;
    out += 16 * static_cast<size_t>(whole);
    c += 16 * whole;
  }
  if (c < end) {
    if (!Blocks(c / 16, 1, block)) return false;
    std::memcpy(out, block, end - c);
  }
  return true;
}
