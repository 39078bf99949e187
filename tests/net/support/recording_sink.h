// An owner for a connection in tests: keeps every delivered pair and lets the
// test wait for them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "net/qmt_socket.h"

namespace qmt_test {

struct Delivered {
  QmtNetHeader header;
  int32_t id = 0;
  std::vector<uint8_t> data;
  bool IsNotice() const { return header.sequence == 0 && (id == 1 || id == 2); }
};

class RecordingSink : public QmtMessageSink {
 public:
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override;
  // Waits until count pairs have arrived in all; false when the wait ends first.
  bool WaitFor(size_t count, uint32_t timeoutMs = 5000);
  std::vector<Delivered> Items() const;
  size_t Count() const;
  // Makes the next posts fail, so the socket must free the records itself.
  void Refuse(bool refuse) { refuse_ = refuse; }
  // Waits until count posts have been refused in all.
  bool WaitForRefused(size_t count, uint32_t timeoutMs = 5000);

 private:
  mutable std::mutex lock_;
  std::condition_variable signal_;
  std::vector<Delivered> items_;
  std::atomic<bool> refuse_{false};
  size_t refused_ = 0;
};

}  // namespace qmt_test
