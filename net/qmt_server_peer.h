// The server's end of the game-server protocol, for the loopback table server
// and the tests: a listening socket on one address, and one accepted client
// read as greeting, packets and whole requests, written as replies and
// notices with the same codec, packet framing and CRC as the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/qmt_packet.h"

class CQmtListener {
 public:
  CQmtListener() = default;
  ~CQmtListener();
  CQmtListener(const CQmtListener&) = delete;
  CQmtListener& operator=(const CQmtListener&) = delete;

  // Binds host (dotted form; empty means 127.0.0.1) and port (0: a free one)
  // and listens. False when either fails.
  bool Open(const std::string& host, int port);
  int Port() const { return port_; }
  bool IsOpen() const { return fd_.load() >= 0; }
  // The next client's descriptor within timeoutMs, -1 when none came.
  int Accept(uint32_t timeoutMs);
  void Close();

 private:
  std::atomic<int> fd_{-1};
  int port_ = 0;
};

// One request as the server assembled it from the client's packets.
struct QmtServerRequest {
  int32_t sequence = 0;
  bool replyWanted = false;
  int32_t words[6] = {};
  std::vector<uint8_t> data;
  int32_t Id() const { return words[1]; }
};

// The codec both ends agree on.
struct QmtWireSettings {
  const uint8_t* key = nullptr;  // not owned
  uint32_t keyBits = 0;
  uint32_t cipherFlags = 0;
  uint32_t compressionFlags = 0;
  uint32_t maxPart = QMT_MAX_PART_LENGTH;
  bool crc = true;
};

// The packets of one message (kind message or reply) with the plain header
// words {0, id, 0, 0, 0, 0}; empty when the codec fails.
std::vector<uint8_t> QmtEncodeServerMessage(const QmtWireSettings& wire, uint32_t kind,
                                            int32_t sequence, int32_t id, const uint8_t* data,
                                            uint32_t n);

class CQmtServerPeer {
 public:
  enum ReadResult { kReadOk, kReadTimeout, kReadClosed, kReadBad };

  // Takes over the descriptor (closed by the destructor).
  CQmtServerPeer(int fd, const QmtWireSettings& wire);
  ~CQmtServerPeer();
  CQmtServerPeer(const CQmtServerPeer&) = delete;
  CQmtServerPeer& operator=(const CQmtServerPeer&) = delete;

  // The greeting block's bytes (at most 4096).
  ReadResult ReadGreeting(std::vector<uint8_t>* block, uint32_t timeoutMs);
  // The next whole request; a partial one stays buffered across time-outs.
  // Packets out of order, a bad CRC, a bad length or an undecodable message
  // give kReadBad: the stream cannot be trusted after that.
  ReadResult ReadRequest(QmtServerRequest* out, uint32_t timeoutMs);

  bool SendReply(int32_t sequence, int32_t code, const uint8_t* data, uint32_t n);
  bool SendNotice(int32_t id, const uint8_t* data, uint32_t n);
  // Ends the connection at once (a blocked reader wakes with kReadClosed).
  void Shutdown();
  uint64_t BytesSent() const { return sent_.load(); }

 private:
  bool Fill(size_t want, uint32_t timeoutMs, ReadResult* why);
  bool SendBytes(const std::vector<uint8_t>& bytes);

  int fd_;
  QmtWireSettings wire_;
  std::vector<uint8_t> rx_;
  std::vector<uint8_t> assembly_;
  int32_t assemblySequence_ = 0;
  int32_t assemblyParts_ = 0;
  bool assemblyReply_ = false;
  std::mutex sendLock_;
  int32_t noticeSequence_ = 0;
  std::atomic<uint64_t> sent_{0};
};
