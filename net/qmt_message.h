// The message record that callers send and receivers hold, the plain message
// bytes, the parts stream and the decoding of an assembled buffer.
#pragma once

#include <cstdint>

#include "net/qmt_buffer.h"
#include "net/qmt_packet.h"

// Six header words; word 1 is the id: the request id of a request, the
// notification id of a server message, the result code of a reply, 1 (closed)
// or 2 (error) in the socket's notices.
struct QmtMessageHeader {
  int32_t words[6] = {0, 0, 0, 0, 0, 0};
  int32_t Id() const { return words[1]; }
  void SetId(int32_t id) { words[1] = id; }
};
inline constexpr uint32_t QMT_MESSAGE_HEADER_SIZE = 24;
// Header bytes and the data length word in front of the data.
inline constexpr uint32_t QMT_PLAIN_OVERHEAD = QMT_MESSAGE_HEADER_SIZE + 4;

inline constexpr int32_t QMT_NOTICE_CLOSED = 1;
inline constexpr int32_t QMT_NOTICE_ERROR = 2;

// One message. The data block belongs to the record and is freed by
// QmtFreeMessage (new[] or, received, from the pool of QmtNewMessageData in
// qmt_codec.h); null when the length is 0. Copying goes through
// QmtCopyMessage.
struct QmtMessage {
  QmtMessageHeader header;
  int32_t dataLength = 0;
  uint8_t* data = nullptr;
};

// Frees the data block and nulls it; a null record is ignored.
void QmtFreeMessage(QmtMessage* message);
// Header and length, and the target's own copy of the data (the target's old
// data is not freed). Returns the length.
int32_t QmtCopyMessage(QmtMessage* target, const QmtMessage* source);
// Gives the message its own copy of n bytes (frees what it held before).
void QmtSetMessageData(QmtMessage* message, const void* bytes, int32_t n);

// Frees a delivered pair: the message's data, then both records (either may be null).
void QmtDeleteNetRecords(QmtNetHeader* header, QmtMessage* message);

// The plain message: 24 header bytes, data length, data.
void QmtWritePlainMessage(const QmtMessage& message, CQmtBuffer& out);
// The same behind the header of a stored layer (method 0) that holds it:
// what the codec's compression step makes of it when compression is off.
void QmtWriteStoredPlainMessage(const QmtMessage& message, CQmtBuffer& out);
// Reads a plain message; false when it is shorter than its header or its data
// length is negative or larger than the bytes present.
bool QmtReadPlainMessage(const uint8_t* bytes, uint32_t n, QmtMessage* out);

// Cuts a message into pieces of at most maximum bytes, each with its length
// word in front. Returns the number of pieces (0 for an empty message).
int QmtSplitParts(const CQmtBuffer& message, CQmtBuffer& parts, uint32_t maximum);
// Joins a parts stream; returns the number of pieces, 0 when the stream is
// damaged (a length above maximum or below 0, or longer than the bytes left).
int QmtJoinParts(const CQmtBuffer& parts, CQmtBuffer& message, uint32_t maximum);

// Turns an assembled buffer (a 24-byte delivery header and a parts stream)
// into two heap records. Returns 1; on failure 0 with both outputs null and,
// when failure is given, a short English reason in it (a static text).
int QmtParseMessage(const uint8_t* bytes, uint32_t length, QmtNetHeader** header,
                    QmtMessage** message, const uint8_t* key, uint32_t keyBits,
                    uint32_t cipherFlags, uint32_t compressionFlags, uint32_t maxPart,
                    const char** failure = nullptr);
