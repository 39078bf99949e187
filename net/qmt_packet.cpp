/*
 * Reads and writes the fixed-layout headers of the protocol as little-endian words and builds and
 * checks whole packets. QmtAppendPacket shows the order a packet needs: QmtWritePacketFront writes
 * the length, the header with zeroed CRC words and the part length, then the part is copied in,
 * then QmtSealPacket computes the CRC over it all. QmtPacketCrcOk repeats that computation on a
 * received packet, treating the two CRC words as zero again.
 */
#include "net/qmt_packet.h"

#include <cstring>

#include "net/qmt_crc.h"

void QmtWriteNetHeader(const QmtNetHeader& h, uint8_t* out) {
  QmtPutI32(out, h.socket);
  QmtPutI32(out + 4, h.sequence);
  QmtPutI32(out + 8, h.replyWanted);
  QmtPutI32(out + 12, h.connectionId);
  QmtPutI32(out + 16, h.reserved1);
  QmtPutI32(out + 20, h.reserved2);
}

QmtNetHeader QmtReadNetHeader(const uint8_t* in) {
  // Filled by position, so the order here must match the order of the struct's fields.
  return QmtNetHeader{QmtGetI32(in),      QmtGetI32(in + 4),  QmtGetI32(in + 8),
                      QmtGetI32(in + 12), QmtGetI32(in + 16), QmtGetI32(in + 20)};
}

void QmtWriteLayerHeader(const QmtLayerHeader& h, uint8_t* out) {
  QmtPutU32(out, h.method);
  QmtPutU32(out + 4, h.inputLength);
  QmtPutU32(out + 8, h.reserved1);
  QmtPutU32(out + 12, h.reserved2);
}

QmtLayerHeader QmtReadLayerHeader(const uint8_t* in) {
  return QmtLayerHeader{QmtGetU32(in), QmtGetU32(in + 4), QmtGetU32(in + 8), QmtGetU32(in + 12)};
}

void QmtWritePacketHeader(const QmtPacketHeader& h, uint8_t* out) {
  // Word i lands at byte 4 * i. crcFlag and crc must stay words 2 and 3, because QmtSealPacket and
  // QmtPacketCrcOk reach them by fixed offsets.
  const uint32_t words[13] = {h.kind,
                              h.packetCounter,
                              h.crcFlag,
                              h.crc,
                              h.reserved4,
                              h.reserved5,
                              static_cast<uint32_t>(h.sequence),
                              static_cast<uint32_t>(h.partNumber),
                              h.lastPart,
                              h.reserved9,
                              h.replyWanted,
                              h.reserved11,
                              h.reserved12};
  for (int i = 0; i < 13; ++i) QmtPutU32(out + 4 * i, words[i]);
}

QmtPacketHeader QmtReadPacketHeader(const uint8_t* in) {
  QmtPacketHeader h;
  h.kind = QmtGetU32(in);
  h.packetCounter = QmtGetU32(in + 4);
  h.crcFlag = QmtGetU32(in + 8);
  h.crc = QmtGetU32(in + 12);
  h.reserved4 = QmtGetU32(in + 16);
  h.reserved5 = QmtGetU32(in + 20);
  h.sequence = QmtGetI32(in + 24);
  h.partNumber = QmtGetI32(in + 28);
  h.lastPart = QmtGetU32(in + 32);
  h.reserved9 = QmtGetU32(in + 36);
  h.replyWanted = QmtGetU32(in + 40);
  h.reserved11 = QmtGetU32(in + 44);
  h.reserved12 = QmtGetU32(in + 48);
  return h;
}

bool QmtPacketLengthOk(int32_t total, uint32_t maxPart) {
  if (total <= 0) return false;
  if (total == QMT_SHORT_PACKET_LENGTH) return true;
  // 57 is the 56 bytes of header and part length plus one part byte; a maxPart of 4000 allows up
  // to 4056. The sum is made in 64 bits so a huge maxPart cannot wrap it.
  return total >= 57 && static_cast<uint64_t>(total) <= static_cast<uint64_t>(maxPart) + 56;
}

void QmtWritePacketFront(QmtPacketHeader header, uint32_t n, uint8_t* packet) {
  // The CRC is computed with these words zero, so values left in the caller's header must not get
  // through. header is a copy, and the caller's own stays as it was.
  header.crcFlag = 0;
  header.crc = 0;
  // The total leaves out the length word itself: a part of 100 bytes states 156 and takes 160 on
  // the wire.
  QmtPutU32(packet, static_cast<uint32_t>(QMT_PACKET_HEADER_SIZE + 4 + n));
  QmtWritePacketHeader(header, packet + 4);
  QmtPutU32(packet + 4 + QMT_PACKET_HEADER_SIZE, n);
}

void QmtSealPacket(uint8_t* packet, uint32_t n, bool crc) {
  if (!crc) return;
  // Must run before the two words below are stored and after the part is in place, as it covers
  // all 60 + n bytes.
  const uint32_t value = QmtCrc32(nullptr, packet, QMT_PACKET_OVERHEAD + n);
  QmtPutU32(packet + 4 + 8, 1);
  QmtPutU32(packet + 4 + 12, value);
}

void QmtAppendPacket(std::vector<uint8_t>& out, QmtPacketHeader header, const void* part, uint32_t n,
                     bool crc) {
  // Kept as an offset because resize may move the storage; for the same reason part must not point
  // into out.
  const size_t begin = out.size();
  out.resize(begin + QMT_PACKET_OVERHEAD + n);
  uint8_t* packet = out.data() + begin;
  QmtWritePacketFront(header, n, packet);
  if (n) std::memcpy(packet + QMT_PACKET_OVERHEAD, part, n);
  QmtSealPacket(packet, n, crc);
}

std::vector<uint8_t> QmtBuildPacket(QmtPacketHeader header, const void* part, uint32_t n, bool crc) {
  std::vector<uint8_t> packet;
  QmtAppendPacket(packet, header, part, n, crc);
  return packet;
}

bool QmtPacketCrcOk(const uint8_t* packet, size_t size) {
  // The packet must reach at least through the CRC word, which ends at byte 20. The CRC flag is
  // not looked at here.
  if (size < 4 + 16) return false;
  const uint32_t stated = QmtGetU32(packet + 4 + 12);
  // The CRC covers the packet with words 2 and 3 zero: fold in the zeros
  // without copying the packet.
  const uint32_t* table = QmtCrc32DefaultTable();
  uint32_t crc = 0xFFFFFFFFu;
  if (size >= 64) {
    // The first 64 bytes with the zeros in a copy, then the rest where it
    // lies: two runs the wide CRC takes, not three short ones.
    uint8_t head[64];
    std::memcpy(head, packet, sizeof head);
    // Bytes 12 to 19: the flag and CRC words behind the 4-byte length word.
    std::memset(head + 4 + 8, 0, 8);
    QmtCrc32Update(table, head, sizeof head, &crc);
    QmtCrc32Update(table, packet + sizeof head, size - sizeof head, &crc);
    return ~crc == stated;
  }
  static const uint8_t zeros[8] = {};
  // Below 64 bytes the zeros go in as a run of their own: a 61-byte packet is taken as 12 + 8 + 41
  // bytes.
  QmtCrc32Update(table, packet, 4 + 8, &crc);
  QmtCrc32Update(table, zeros, 8, &crc);
  QmtCrc32Update(table, packet + 4 + 16, size - (4 + 16), &crc);
  return ~crc == stated;
}

std::vector<uint8_t> QmtBuildRawBlock(const void* bytes, uint32_t n) {
  // The length word does not count itself: the 21-byte greeting gives a block of 25 bytes that
  // states 21.
  std::vector<uint8_t> block(4 + static_cast<size_t>(n));
  QmtPutU32(block.data(), n);
  if (n) std::memcpy(block.data() + 4, bytes, n);
  return block;
}
