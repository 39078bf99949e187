// libFuzzer target: assembled messages, parts streams and packet framing of
// the game-server protocol from arbitrary bytes. The first byte chooses the
// cipher and compression layers; the key is fixed. A message that decodes
// must encode again and decode to the same header and data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/qmt_codec.h"
#include "net/qmt_message.h"
#include "net/qmt_packet.h"

namespace {

const uint8_t kKey[32] = {0x3A, 0x91, 0x07, 0xC4, 0x5E, 0x22, 0xF0, 0x6B, 0x18, 0xD3, 0x7F,
                          0x40, 0x9C, 0x25, 0xE1, 0x66, 0x0D, 0xB8, 0x53, 0x2F, 0x84, 0x71,
                          0xCA, 0x1E, 0x97, 0x3C, 0x68, 0xF5, 0x02, 0xAD, 0x49, 0xBE};

// Checks the framing on the raw input alone. Nothing it finds steers the message path, so every
// input goes on to the parser too. Under four bytes there is no length field to read.
void CheckPacket(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const int32_t total = QmtGetI32(data);
  if (QmtPacketLengthOk(total, QMT_MAX_PART_LENGTH)) {
    // An accepted length must be the short packet's or lie in 57 to 4056: 4057 passing the check
    // would abort here.
    if (total != QMT_SHORT_PACKET_LENGTH && (total < 57 || total > 4056)) std::abort();
  }
  if (size >= 4 + QMT_PACKET_HEADER_SIZE) {
    const QmtPacketHeader h = QmtReadPacketHeader(data + 4);
    if (h.crcFlag) QmtPacketCrcOk(data, size);
  }
  // The result is dropped because either answer is valid for arbitrary bytes; the call is there to
  // exercise the reads.
  QmtPacketCrcOk(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The low three bits are independent: a first byte of 5 gives AES, no compression and a 256-bit
  // key.
  const uint32_t cipher = data[0] & 1 ? QMT_CIPHER_AES : 0;
  const uint32_t compression = data[0] & 2 ? QMT_COMPRESS_ZLIB : 0;
  const uint32_t keyBits = data[0] & 4 ? 256 : 128;
  const uint8_t* bytes = data + 1;
  const auto n = static_cast<uint32_t>(size - 1);

  CheckPacket(bytes, n);

  CQmtBuffer parts;
  parts.Append(bytes, n);
  CQmtBuffer joined;
  const int pieces = QmtJoinParts(parts, joined, QMT_MAX_PART_LENGTH);
  // Joining may only shrink the stream, and no pieces must mean no output.
  if (pieces < 0 || joined.GetLength() > n || (pieces == 0 && joined.GetLength() != 0)) std::abort();

  QmtNetHeader* header = nullptr;
  QmtMessage* message = nullptr;
  const int ok = QmtParseMessage(bytes, n, &header, &message, kKey, keyBits, cipher, compression,
                                 QMT_MAX_PART_LENGTH);
  if (!ok) {
    // A refused parse must leave both pointers null, which is why the return below frees nothing.
    if (header || message) std::abort();
    return 0;
  }
  // The data pointer is null exactly when the length is zero.
  if (!header || !message || message->dataLength < 0 ||
      (message->dataLength == 0) != (message->data == nullptr)) {
    std::abort();
  }

  // Encode the message the way a sender does and read it back.
  CQmtBuffer plain;
  QmtWritePlainMessage(*message, plain);
  CQmtCodec codec(kKey, keyBits, cipher, compression);
  // The codec runs over the whole message before it is split, and the net header goes on last,
  // outside both steps.
  if (!codec.Apply(plain, QMT_COMPOSE)) std::abort();
  CQmtBuffer again;
  QmtSplitParts(plain, again, QMT_MAX_PART_LENGTH);
  uint8_t front[QMT_NET_HEADER_SIZE];
  QmtWriteNetHeader(*header, front);
  again.Prepend(front, QMT_NET_HEADER_SIZE);
  QmtNetHeader* header2 = nullptr;
  QmtMessage* message2 = nullptr;
  if (!QmtParseMessage(again.GetAt(0), again.GetLength(), &header2, &message2, kKey, keyBits, cipher,
                       compression, QMT_MAX_PART_LENGTH)) {
    std::abort();
  }
  // Lengths are compared before the data, so the last memcmp stays within both buffers and never
  // gets the null pointers of an empty message.
  if (std::memcmp(header2, header, sizeof *header) != 0 ||
      std::memcmp(&message2->header, &message->header, sizeof message->header) != 0 ||
      message2->dataLength != message->dataLength ||
      (message->dataLength > 0 &&
       std::memcmp(message2->data, message->data, static_cast<size_t>(message->dataLength)) != 0)) {
    std::abort();
  }
  QmtDeleteNetRecords(header2, message2);
  QmtDeleteNetRecords(header, message);
  return 0;
}
