// Wire records of the game-server protocol: little-endian word helpers, the
// 24-byte delivery header, the 16-byte codec layer header, the 52-byte
// transport header of a packet and the greeting block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

// Little-endian 32-bit words at arbitrary byte positions.
inline uint32_t QmtGetU32(const void* p) { return platform::GetLe32(p); }
inline int32_t QmtGetI32(const void* p) { return platform::GetLeI32(p); }
inline void QmtPutU32(void* p, uint32_t v) { platform::PutLe32(p, v); }
inline void QmtPutI32(void* p, int32_t v) { platform::PutLeI32(p, v); }
inline void QmtAppendU32(std::vector<uint8_t>& out, uint32_t v) { platform::AppendLe32(out, v); }

// The delivery header of one received message (six words): socket handle,
// message sequence, reply-wanted flag, connection id, two zero words. Close
// and error notices carry sequence 0 and flag 0.
struct QmtNetHeader {
  int32_t socket = -1;
  int32_t sequence = 0;
  int32_t replyWanted = 0;
  int32_t connectionId = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
};
inline constexpr size_t QMT_NET_HEADER_SIZE = 24;
static_assert(sizeof(QmtNetHeader) == QMT_NET_HEADER_SIZE);
void QmtWriteNetHeader(const QmtNetHeader& h, uint8_t* out);  // 24 bytes
QmtNetHeader QmtReadNetHeader(const uint8_t* in);             // 24 bytes

// Header of one codec layer: method (0 stored, else the applied flags), the
// layer's input length and two reserved words; the payload length word and
// the payload follow it.
struct QmtLayerHeader {
  uint32_t method = 0;
  uint32_t inputLength = 0;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
};
inline constexpr size_t QMT_LAYER_HEADER_SIZE = 16;
static_assert(sizeof(QmtLayerHeader) == QMT_LAYER_HEADER_SIZE);
void QmtWriteLayerHeader(const QmtLayerHeader& h, uint8_t* out);  // 16 bytes
QmtLayerHeader QmtReadLayerHeader(const uint8_t* in);             // 16 bytes

// Transport header of a packet (13 words). A packet on the wire is the total
// length L = 56 + n, this header, the part length n and the n part bytes.
inline constexpr uint32_t QMT_PACKET_MESSAGE = 1;  // a part of a message
inline constexpr uint32_t QMT_PACKET_REPLY = 2;    // a part of a reply
struct QmtPacketHeader {
  uint32_t kind = 0;
  uint32_t packetCounter = 0;
  uint32_t crcFlag = 0;
  uint32_t crc = 0;
  uint32_t reserved4 = 0;
  uint32_t reserved5 = 0;
  int32_t sequence = 0;
  int32_t partNumber = 0;
  uint32_t lastPart = 0;
  uint32_t reserved9 = 0;
  uint32_t replyWanted = 0;
  uint32_t reserved11 = 0;
  uint32_t reserved12 = 0;
};
inline constexpr size_t QMT_PACKET_HEADER_SIZE = 52;
static_assert(sizeof(QmtPacketHeader) == QMT_PACKET_HEADER_SIZE);
// Bytes of a packet before its part: length word, header, part length word.
inline constexpr size_t QMT_PACKET_OVERHEAD = 4 + QMT_PACKET_HEADER_SIZE + 4;
// The largest part the parts code supports.
inline constexpr uint32_t QMT_MAX_PART_LENGTH = 4000;
// A total length of 24 passes the length test although it holds no whole header.
inline constexpr int32_t QMT_SHORT_PACKET_LENGTH = 24;
// The largest message the library assembles or inflates.
inline constexpr uint32_t QMT_MAX_MESSAGE_SIZE = 1u << 20;

void QmtWritePacketHeader(const QmtPacketHeader& h, uint8_t* out);  // 52 bytes
QmtPacketHeader QmtReadPacketHeader(const uint8_t* in);             // 52 bytes

// The length test on a packet's total length L (read as signed): 24, or
// 57 .. maxPart + 56.
bool QmtPacketLengthOk(int32_t total, uint32_t maxPart);

// One whole packet: length word, header, part length and part. With crc the
// CRC-32 over the packet (words 2 and 3 zero while it is computed) goes into
// word 3 and word 2 becomes 1; otherwise both are 0.
std::vector<uint8_t> QmtBuildPacket(QmtPacketHeader header, const void* part, uint32_t n, bool crc);
// The same packet appended to out.
void QmtAppendPacket(std::vector<uint8_t>& out, QmtPacketHeader header, const void* part, uint32_t n,
                     bool crc);
// The same in two steps, for a part written in place: the front of a packet
// of n part bytes into packet (QMT_PACKET_OVERHEAD bytes), then, with the
// part written behind it, its CRC.
void QmtWritePacketFront(QmtPacketHeader header, uint32_t n, uint8_t* packet);
void QmtSealPacket(uint8_t* packet, uint32_t n, bool crc);

// Tests the CRC of a packet of total + 4 bytes whose CRC flag is set.
bool QmtPacketCrcOk(const uint8_t* packet, size_t size);

// The greeting block: a length word and the bytes, with no transport header.
std::vector<uint8_t> QmtBuildRawBlock(const void* bytes, uint32_t n);

// The game frame's greeting text; sent with its terminating zero (21 bytes).
inline constexpr char QMT_GREETING[] = "Wadxk! Wszfehjcsibm.";
inline constexpr uint32_t QMT_GREETING_LENGTH = sizeof(QMT_GREETING);
static_assert(QMT_GREETING_LENGTH == 21);
