// The layered packet codec: a compression layer (zlib, sync-flushed and never
// finished) under a cipher layer (AES in ECB mode, the last block filled with
// zero bytes), each a 16-byte layer header, a payload length and the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/qmt_buffer.h"
#include "net/qmt_message.h"

inline constexpr uint32_t QMT_FORWARD = 0x1;     // compress, encipher
inline constexpr uint32_t QMT_BACKWARD = 0x2;    // decompress, decipher
inline constexpr uint32_t QMT_CIPHER_AES = 0x100;
inline constexpr uint32_t QMT_COMPRESS_ZLIB = 0x400;
inline constexpr int QMT_COMPOSE = 1;
inline constexpr int QMT_DECOMPOSE = 2;

// zlib stream pumps. Compress: deflate at the default level, 32768-byte input
// chunks, each sync-flushed into 4096-byte output pieces; no final block.
// Decompress: 4096-byte input chunks, sync-flushed into 32768-byte pieces; a
// zlib error or more than limit bytes of output fails. 1 when there is output.
int QmtZlibCompress(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output);
int QmtZlibDecompress(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output,
                      uint32_t limit);

// AES in ECB mode with a key of 128, 192 or 256 bits (the first keyBits / 8
// bytes of key). The output length is 16 x (floor(n / 16) + 1): the whole
// blocks and one more, holding the n mod 16 remaining bytes and zero fill.
// A null output only computes the length. 1 on success.
int AesEcbEncrypt(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
                  uint8_t* output, uint32_t* outputLength);
int AesEcbDecrypt(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
                  uint8_t* output, uint32_t* outputLength);

// A run of bytes that lies elsewhere (a piece of a parts stream).
struct QmtSpan {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

// Stateless dispatcher of the compression methods (0x400 zlib).
class CQmtCompressor {
 public:
  virtual ~CQmtCompressor() = default;
  // Bit 0x1 compresses, 0x2 decompresses (at most limit bytes); 0 without 0x400.
  int Process(const uint8_t* input, uint32_t n, std::vector<uint8_t>& output, uint32_t flags,
              uint32_t limit) const;
};

// Stateless dispatcher of the cipher methods (0x100 AES); the game frame also
// uses it on its own for the hall records (flags 0x101 and 0x102).
class CQmtCipher {
 public:
  virtual ~CQmtCipher() = default;
  int Process(const uint8_t* key, uint32_t keyBits, const uint8_t* input, uint32_t n,
              uint8_t* output, uint32_t* outputLength, uint32_t flags) const;
};

// One message's codec, built from the socket's settings for each call. The
// key is not owned.
class CQmtCodec {
 public:
  CQmtCodec(const uint8_t* key = nullptr, uint32_t keyBits = 0, uint32_t cipherFlags = 0,
            uint32_t compressionFlags = 0);
  virtual ~CQmtCodec() = default;
  // Compose (1): compress then encipher; decompose (2): decipher then
  // decompress. The buffer is replaced in place; 1 when every step succeeded.
  virtual int Apply(CQmtBuffer& buffer, int direction);
  virtual int SetParams(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                        uint32_t compressionFlags);
  virtual int Compress(CQmtBuffer& buffer, int direction);
  virtual int Encrypt(CQmtBuffer& buffer, int direction);
  // Passes a file through the cipher layer: forwards, each chunk of chunkSize
  // bytes becomes one layer record; backwards, the records are read back.
  virtual int TransformFile(const std::string& source, const std::string& target,
                            uint32_t chunkSize, int direction);

  // Decompose straight from n bytes, with the same checks as Apply: a stored
  // layer is read where it lies, a real one is undone into deciphered or
  // inflated (kept by the caller for reuse). *plain and *plainLength then
  // give the plain message. 0 on failure, with a short English reason in
  // failure when given.
  int Decode(const uint8_t* bytes, uint32_t n, std::vector<uint8_t>& deciphered,
             std::vector<uint8_t>& inflated, const uint8_t** plain, uint32_t* plainLength,
             const char** failure = nullptr);

  // The usual message the quick way: an AES layer over a stored compression
  // layer, its bytes in pieces (those of a parts stream), deciphered
  // straight into the message's own data block (new[], null when empty),
  // with the same checks as Decode and QmtReadPlainMessage. 1 done; 0 failed
  // (failure set when given); -1 when the message is of another kind, which
  // Decode then takes.
  int DecodeInto(const QmtSpan* pieces, size_t count, int32_t words[6], int32_t* dataLength,
                 uint8_t** data, const char** failure = nullptr);
  // The compose step of the cipher layer from bytes to out (a stored layer
  // without cipher flags), as Encrypt forwards makes it in place.
  int EncipherTo(const uint8_t* input, uint32_t n, std::vector<uint8_t>& out);

  // Decompose refuses a decompressed layer larger than this.
  void SetLimit(uint32_t limit) { limit_ = limit; }

  const uint8_t* Key() const { return key_; }
  uint32_t KeyBits() const { return keyBits_; }
  uint32_t CipherFlags() const { return cipherFlags_; }
  uint32_t CompressionFlags() const { return compressionFlags_; }

 private:
  int EncryptBytes(const uint8_t* input, uint32_t n, uint32_t method, std::vector<uint8_t>& out);
  int DecryptLayer(const uint8_t* layer, uint32_t n, std::vector<uint8_t>& out);

  const uint8_t* key_;
  uint32_t keyBits_;
  uint32_t cipherFlags_;
  uint32_t compressionFlags_;
  uint32_t limit_;
  CQmtCompressor compressor_;
  CQmtCipher cipher_;
};

// A data block for a received message (n > 0). Blocks of the usual sizes
// come from a small process-wide pool: the connection's worker takes them
// and the owner's thread gives them back, where two threads allocating and
// freeing large blocks on one heap arena would wait for each other on every
// notification of a burst. Any block is freed by QmtFreeMessage (or
// QmtDeleteMessageData), never by delete[] directly.
uint8_t* QmtNewMessageData(size_t n);
void QmtDeleteMessageData(uint8_t* data);

class QmtAesEcb;

// The usual message deciphered part by part as its packets come, straight
// into the message's own data block: what CQmtCodec::DecodeInto makes of the
// joined parts, with no joining and nothing left to do after the last part
// but a length check. Begin takes only the plain case (an AES layer over a
// stored layer, the first part holding the three front blocks, lengths that
// agree); any other message is joined and decoded whole as before.
class QmtPartDecoder {
 public:
  QmtPartDecoder() = default;
  ~QmtPartDecoder() { Reset(); }
  QmtPartDecoder(const QmtPartDecoder&) = delete;
  QmtPartDecoder& operator=(const QmtPartDecoder&) = delete;

  // The first part; true when the decoder takes the message.
  bool Begin(const uint8_t* key, uint32_t keyBits, const uint8_t* part, uint32_t n);
  // Each further part.
  void Add(const uint8_t* part, uint32_t n);
  // After the last part: 1 with the record filled in (it owns the data
  // then), 0 with the reason in failure when given. The decoder is reset.
  int Finish(QmtMessage* message, const char** failure);
  void Reset();
  bool Active() const { return key_ != nullptr; }

 private:
  // Cipher bytes from offset at_ on.
  void Take(const uint8_t* bytes, uint32_t n);
  // Deciphers blocks [block, block + blocks) of the text, keeping those of the data.
  void Place(uint64_t block, const uint8_t* cipher, uint64_t blocks);

  const uint8_t* key_ = nullptr;  // null: no message taken
  uint32_t keyBits_ = 0;
  uint32_t payload_ = 0;  // the cipher text's stated length
  uint64_t at_ = 0;       // cipher bytes taken so far
  uint32_t dataBlocks_ = 0;  // blocks that hold data, from block 3 on
  int32_t words_[6] = {};
  int32_t length_ = 0;
  uint8_t* data_ = nullptr;
  bool good_ = true;
  uint8_t carry_[16] = {};  // a block split across two parts
};

// The encoded form of a message under an AES layer over a stored layer,
// written piece by piece straight where it goes (into the packets), the same
// bytes as CQmtCodec::EncipherTo of QmtWriteStoredPlainMessage.
class QmtStoredCipherText {
 public:
  // False when the settings are not those of an AES layer (the caller then
  // takes the general way).
  bool Begin(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags, const QmtMessage& message);
  uint32_t Length() const { return 20 + 16 * (blocks_); }
  // Bytes [at, at + n) of the encoded form into out; false on a cipher failure.
  bool Write(uint32_t at, uint32_t n, uint8_t* out) const;

 private:
  // Cipher blocks [first, first + count) into out.
  bool Blocks(uint32_t first, uint32_t count, uint8_t* out) const;

  const uint8_t* key_ = nullptr;
  uint32_t keyBits_ = 0;
  uint8_t layer_[20] = {};
  uint8_t front_[48] = {};
  uint8_t last_[16] = {};
  const uint8_t* data_ = nullptr;
  uint32_t dataBlocks_ = 0;  // whole data blocks
  uint32_t blocks_ = 0;      // all cipher blocks
};
