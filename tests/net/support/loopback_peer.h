// A scriptable game-server end on 127.0.0.1 that speaks the packet protocol:
// it reads the greeting, packets and whole messages, and writes replies,
// notices and hand-made packets, including broken ones. Tests drive it step
// by step; Serve() answers requests on its own thread for tools and
// benchmarks. It needs nothing but the network library.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_packet.h"

namespace qmt_test {

using Bytes = std::vector<uint8_t>;

// The codec settings both ends agree on.
struct WireCodec {
  const uint8_t* key = nullptr;
  uint32_t keyBits = 0;
  uint32_t cipherFlags = 0;
  uint32_t compressionFlags = 0;
  uint32_t maxPart = QMT_MAX_PART_LENGTH;
};

// A message as it stands before encoding: six header words (word 1 the id) and data.
struct PlainMessage {
  int32_t words[6] = {0, 0, 0, 0, 0, 0};
  Bytes data;
  int32_t Id() const { return words[1]; }
};
PlainMessage MakeMessage(int32_t id, Bytes data = {});

// Deterministic filler bytes.
Bytes Pattern(size_t n, uint32_t seed = 7);
// A loopback port that nobody listens on.
uint16_t UnusedPort();

// Plain message -> composed layers, and back (false when it does not decode).
Bytes EncodeMessage(const WireCodec& codec, const PlainMessage& message);
bool DecodeMessage(const WireCodec& codec, const Bytes& encoded, PlainMessage* out);

// The pieces of an encoded message, at most maxPart bytes each.
std::vector<Bytes> CutPieces(const Bytes& encoded, uint32_t maxPart);

// Whole packets of one encoded message: kind, sequence, part numbers from 1,
// the last-part flag on the last one, CRC when asked.
std::vector<Bytes> MakePackets(uint32_t kind, int32_t sequence, const Bytes& encoded,
                               uint32_t maxPart, bool crc, bool replyWanted = false);
Bytes Concat(const std::vector<Bytes>& pieces);

// One packet as the peer read it.
struct PeerPacket {
  QmtPacketHeader header;
  Bytes part;
  Bytes raw;  // the whole packet from its length word
};

// One message as the peer assembled it from the client's packets.
struct PeerMessage {
  int32_t sequence = 0;
  bool replyWanted = false;
  std::vector<PeerPacket> packets;
  Bytes encoded;
  PlainMessage message;
};

class LoopbackPeer {
 public:
  explicit LoopbackPeer(WireCodec codec = {});
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  uint16_t Port() const { return port_; }
  const WireCodec& Codec() const { return codec_; }
  bool Accept(uint32_t timeoutMs = 5000);  // the next client; an earlier one is closed
  int ClientFd() const { return client_.load(); }

  bool ReadExact(void* out, size_t n, uint32_t timeoutMs = 5000);
  // The greeting block: its length word and bytes.
  bool ReadGreeting(Bytes* block, uint32_t timeoutMs = 5000);
  bool ReadPacket(PeerPacket* out, uint32_t timeoutMs = 5000);
  // Packets up to the last-part flag, checked for sequence, order and CRC, then decoded.
  bool ReadMessage(PeerMessage* out, uint32_t timeoutMs = 5000);
  // True when the client closed its end (nothing more arrives).
  bool SawEnd(uint32_t timeoutMs = 5000);

  bool Send(const Bytes& bytes);                    // one write
  bool SendInSlices(const Bytes& bytes, size_t slice);  // many small writes
  // Encoded and cut into packets with the peer's settings.
  Bytes BuildMessageBytes(uint32_t kind, int32_t sequence, const PlainMessage& message,
                          bool crc = true) const;
  bool SendNotice(const PlainMessage& message, bool crc = true);
  bool SendReply(int32_t sequence, const PlainMessage& reply, bool crc = true);
  void Fin();  // closes the writing side: the client sees the end of the stream
  void Rst();  // aborts the connection: the client sees a reset

  // Answers every request on a thread of its own after accepting one client
  // and reading its greeting; a handler returning false sends nothing. Stop()
  // (or the destructor) ends it.
  using Handler = std::function<bool(const PeerMessage& request, PlainMessage* reply)>;
  void Serve(Handler handler);
  void Stop();
  uint32_t Served() const { return served_.load(); }

 private:
  WireCodec codec_;
  int listen_ = -1;
  std::atomic<int> client_{-1};  // Serve() replaces it while others may write
  uint16_t port_ = 0;
  int32_t noticeSequence_ = 0;
  std::mutex writeLock_;
  std::thread server_;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> served_{0};
};

}  // namespace qmt_test
