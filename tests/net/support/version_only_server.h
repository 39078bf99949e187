// A game server that takes the connection and answers the version check
// (201001, version 1.1 as the program and the tests' table server have it)
// and nothing else: every later request, the enter among them, stays
// unanswered. It counts the enters it read.
#pragma once

#include <atomic>

#include "net/qmt_codec.h"
#include "net/qmt_key.h"
#include "net/support/loopback_peer.h"

namespace qmt_test {

class VersionOnlyServer {
 public:
  // key: the 128-bit packet key both ends use (the built-in one by default).
  explicit VersionOnlyServer(const uint8_t* key = QmtDefaultPacketKey().data())
      : peer_(WireCodec{key, 128, QMT_CIPHER_AES, 0, QMT_MAX_PART_LENGTH}) {
    peer_.Serve([this](const PeerMessage& request, PlainMessage* reply) {
      if (request.message.Id() == 200110) ++enters_;
      if (request.message.Id() != 201001) return false;
      *reply = MakeMessage(10, {1, 0, 0, 0, 1, 0, 0, 0});
      return true;
    });
  }
  int Port() const { return peer_.Port(); }
  int Enters() const { return enters_.load(); }

 private:
  std::atomic<int> enters_{0};
  LoopbackPeer peer_;
};

}  // namespace qmt_test
