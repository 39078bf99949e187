/*
 * Converts messages between heap records, plain bytes and the parts stream of length-prefixed
 * pieces. On the way out a record becomes plain bytes, and QmtSplitParts cuts a buffer into
 * pieces; on the way in QmtParseMessage walks the pieces, has the codec decode them and returns a
 * delivery header and a message record. WalkParts holds the stream checks for both QmtJoinParts
 * and QmtParseMessage. Data blocks have one owner, the record, and are released through
 * QmtFreeMessage.
 */
#include "net/qmt_message.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_log.h"

void QmtFreeMessage(QmtMessage* message) {
  if (!message) return;
  QmtDeleteMessageData(message->data);
  message->data = nullptr;
}

void QmtSetMessageData(QmtMessage* message, const void* bytes, int32_t n) {
  // The old block goes first, so bytes must not point into the message's own data.
  QmtDeleteMessageData(message->data);
  message->data = nullptr;
  message->dataLength = n > 0 ? n : 0;
  if (n > 0) {
    message->data = new uint8_t[static_cast<size_t>(n)];
    std::memcpy(message->data, bytes, static_cast<size_t>(n));
  }
}

int32_t QmtCopyMessage(QmtMessage* target, const QmtMessage* source) {
  target->header = source->header;
  target->dataLength = 0;
  target->data = nullptr;
  // A positive length with null data is copied as an empty message. The length is set only after
  // the copy, so target never states bytes it lacks.
  if (source->dataLength > 0 && source->data) {
    target->data = new uint8_t[static_cast<size_t>(source->dataLength)];
    std::memcpy(target->data, source->data, static_cast<size_t>(source->dataLength));
    target->dataLength = source->dataLength;
  }
  return target->dataLength;
}

void QmtDeleteNetRecords(QmtNetHeader* header, QmtMessage* message) {
  // The record has no destructor, so its data must be freed before the record itself.
  QmtFreeMessage(message);
  delete message;
  delete header;
}

// With 10 data bytes the result is 24 + 4 + 10 = 38 bytes. A record whose data is null is written
// with length 0, whatever its dataLength says.
void QmtWritePlainMessage(const QmtMessage& message, CQmtBuffer& out) {
  const uint32_t n = message.dataLength > 0 && message.data ? static_cast<uint32_t>(message.dataLength) : 0;
  uint8_t front[QMT_PLAIN_OVERHEAD];
  for (int i = 0; i < 6; ++i) QmtPutI32(front + 4 * i, message.header.words[i]);
  QmtPutU32(front + QMT_MESSAGE_HEADER_SIZE, n);
  out.Clear();
  out.Reserve(QMT_PLAIN_OVERHEAD + n);
  out.Append(front, QMT_PLAIN_OVERHEAD);
  out.Append(message.data, n);
}

void QmtWriteStoredPlainMessage(const QmtMessage& message, CQmtBuffer& out) {
  const uint32_t n = message.dataLength > 0 && message.data ? static_cast<uint32_t>(message.dataLength) : 0;
  constexpr uint32_t kLayerFront = QMT_LAYER_HEADER_SIZE + 4;
  uint8_t front[kLayerFront + QMT_PLAIN_OVERHEAD];
  // A stored layer leaves its input unchanged, so the input length here and the payload length
  // word after it are equal. For 10 data bytes both are 38, and the whole output is 16 + 4 + 38 =
  // 58 bytes.
  QmtWriteLayerHeader(QmtLayerHeader{0, QMT_PLAIN_OVERHEAD + n, 0, 0}, front);
  QmtPutU32(front + QMT_LAYER_HEADER_SIZE, QMT_PLAIN_OVERHEAD + n);
  for (int i = 0; i < 6; ++i) QmtPutI32(front + kLayerFront + 4 * i, message.header.words[i]);
  QmtPutU32(front + kLayerFront + QMT_MESSAGE_HEADER_SIZE, n);
  out.Clear();
  out.Reserve(kLayerFront + QMT_PLAIN_OVERHEAD + n);
  out.Append(front, sizeof front);
  out.Append(message.data, n);
}

bool QmtReadPlainMessage(const uint8_t* bytes, uint32_t n, QmtMessage* out) {
  // Also keeps the subtraction in the next test from wrapping below zero.
  if (n < QMT_PLAIN_OVERHEAD) return false;
  const int32_t length = QmtGetI32(bytes + QMT_MESSAGE_HEADER_SIZE);
  // A stated length beyond the bytes present would hand out bytes never received.
  if (length < 0 || static_cast<uint32_t>(length) > n - QMT_PLAIN_OVERHEAD) return false;
  for (int i = 0; i < 6; ++i) out->header.words[i] = QmtGetI32(bytes + 4 * i);
  // The old pointer is dropped without being freed, so out must not own a data block on entry.
  out->data = nullptr;
  out->dataLength = 0;
  QmtSetMessageData(out, bytes + QMT_PLAIN_OVERHEAD, length);
  return true;
}

int QmtSplitParts(const CQmtBuffer& message, CQmtBuffer& parts, uint32_t maximum) {
  // parts is emptied before message is read, so the two must be different buffers.
  parts.Clear();
  const uint32_t n = message.GetLength();
  if (n == 0 || maximum == 0) return 0;
  // Rounds up: 10000 bytes at a maximum of 4000 give 13999 / 4000 = 3 pieces, of 4000, 4000 and
  // 2000 bytes, and a stream of 10012 bytes.
  const uint32_t pieces = (n + maximum - 1) / maximum;
  parts.Reserve(n + 4 * pieces);
  uint32_t at = 0;
  int count = 0;
  while (at < n) {
    const uint32_t piece = n - at > maximum ? maximum : n - at;
    uint8_t length[4];
    QmtPutU32(length, piece);
    parts.Append(length, 4);
    parts.Append(message.GetAt(at), piece);
    at += piece;
    ++count;
  }
  return count;
}

namespace {

// Walks a parts stream, handing each piece to take; the number of pieces, 0
// when the stream is damaged (a length above maximum or below 0, or longer
// than the bytes left).
template <typename Take>
int WalkParts(const uint8_t* p, uint32_t n, uint32_t maximum, Take take) {
  uint32_t at = 0;
  int count = 0;
  // A length word and at least one byte must remain; up to 4 leftover bytes end the walk without
  // failing it. The checks below keep at <= n, so n - at never wraps.
  while (n - at >= 5) {
    const int32_t length = QmtGetI32(p + at);
    at += 4;
    if (length < 0 || static_cast<uint32_t>(length) > maximum) {
      QmtLog("packet length error! len = %ld", static_cast<long>(length));
      return 0;
    }
    // A piece that claims more than the stream holds means a damaged stream.
    if (static_cast<uint32_t>(length) > n - at) {
      QmtLog("packet decompose error! len = %ld", static_cast<long>(length));
      return 0;
    }
    // Runs as the walk goes, so pieces before a damaged one have already been handed over; callers
    // must discard them when the result is 0.
    take(p + at, static_cast<uint32_t>(length));
    at += static_cast<uint32_t>(length);
    ++count;
  }
  return count;
}

}  // namespace

int QmtJoinParts(const CQmtBuffer& parts, CQmtBuffer& message, uint32_t maximum) {
  message.Clear();
  const int count = WalkParts(parts.GetAt(0), parts.GetLength(), maximum,
                              [&message](const uint8_t* piece, uint32_t n) { message.Append(piece, n); });
  // Drops the pieces appended before the damage was found.
  if (count == 0) message.Clear();
  return count;
}

int QmtParseMessage(const uint8_t* bytes, uint32_t length, QmtNetHeader** header,
                    QmtMessage** message, const uint8_t* key, uint32_t keyBits,
                    uint32_t cipherFlags, uint32_t compressionFlags, uint32_t maxPart,
                    const char** failure) {
  *header = nullptr;
  *message = nullptr;
  auto fail = [failure](const char* why) {
    if (failure) *failure = why;
    return 0;
  };
  // The length test also keeps the subtraction that gives the parts stream's length from wrapping.
  if (!bytes || length < QMT_NET_HEADER_SIZE) return fail("shorter than its delivery header");
  // Working space of this thread, kept from one message to the next. The
  // usual message is deciphered from where its pieces lie into its own
  // record; any other is joined, and its stored layers are looked at where
  // they lie.
  thread_local std::vector<uint8_t> joined, deciphered, inflated;
  // The spans point into bytes and are valid only during this call; clearing the vector keeps its
  // capacity for the next message.
  thread_local std::vector<QmtSpan> pieces;
  try {
    pieces.clear();
    // The parts stream starts right behind the delivery header. The lambda needs no capture
    // because pieces is thread_local.
    const int count = WalkParts(bytes + QMT_NET_HEADER_SIZE, length - static_cast<uint32_t>(QMT_NET_HEADER_SIZE),
                                maxPart, [](const uint8_t* piece, uint32_t n) { pieces.push_back({piece, n}); });
    if (count == 0) return fail("the parts stream is damaged");
    CQmtCodec codec(key, keyBits, cipherFlags, compressionFlags);
    auto m = std::make_unique<QmtMessage>();
    // The usual message is deciphered from its pieces into its own record.
    const int quick = codec.DecodeInto(pieces.data(), pieces.size(), m->header.words, &m->dataLength,
                                       &m->data, failure);
    if (quick == 0) return 0;
    // A negative answer means the direct way does not apply, so the message takes the general one:
    // one contiguous run of bytes, Decode, then QmtReadPlainMessage.
    if (quick < 0) {
      const uint8_t* encoded = pieces[0].data;
      uint32_t encodedLength = pieces[0].length;
      // Decode takes a single range, so only several pieces need joining; a lone piece is decoded
      // where it lies.
      if (pieces.size() > 1) {
        joined.clear();
        for (const QmtSpan& piece : pieces) joined.insert(joined.end(), piece.data, piece.data + piece.length);
        encoded = joined.data();
        encodedLength = static_cast<uint32_t>(joined.size());
      }
      const uint8_t* plain = nullptr;
      uint32_t plainLength = 0;
      if (!codec.Decode(encoded, encodedLength, deciphered, inflated, &plain, &plainLength, failure)) return 0;
      if (!QmtReadPlainMessage(plain, plainLength, m.get())) {
        return fail("the message is shorter than its header or its stated data length");
      }
    }
    *header = new QmtNetHeader(QmtReadNetHeader(bytes));
    *message = m.release();
    // Both records now belong to the caller, who can free them with QmtDeleteNetRecords.
    return 1;
  } catch (const std::bad_alloc&) {
    // Either output may still be null here, which QmtDeleteNetRecords accepts.
    QmtDeleteNetRecords(*header, *message);
    *header = nullptr;
    *message = nullptr;
    return fail("out of memory");
  }
}
