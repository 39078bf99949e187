/*
 * Copies each message a connection posts into a list and lets a test thread sleep until enough
 * have come. Posts and waits share one mutex and one condition variable. A wait tests a running
 * total under the lock, so posts made before it began count too.
 */
#include "net/support/recording_sink.h"

#include <chrono>

namespace qmt_test {

bool RecordingSink::PostNetMessage(QmtNetHeader* header, QmtMessage* message) {
  // A refused pair is counted but not deleted, so both records still belong to the caller.
  if (refuse_) {
    std::lock_guard<std::mutex> lk(lock_);
    ++refused_;
    signal_.notify_all();
    return false;
  }
  Delivered d;
  d.header = *header;
  d.id = message->header.Id();
  if (message->dataLength > 0) d.data.assign(message->data, message->data + message->dataLength);
  // The records end here, so the copies must be complete before this line.
  QmtDeleteNetRecords(header, message);
  std::lock_guard<std::mutex> lk(lock_);
  items_.push_back(std::move(d));
  signal_.notify_all();
  return true;
}

bool RecordingSink::WaitFor(size_t count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lk(lock_);
  return signal_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                          [&] { return items_.size() >= count; });
}

bool RecordingSink::WaitForRefused(size_t count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lk(lock_);
  return signal_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                          [&] { return refused_ >= count; });
}

std::vector<Delivered> RecordingSink::Items() const {
  std::lock_guard<std::mutex> lk(lock_);
  return items_;
}

size_t RecordingSink::Count() const {
  std::lock_guard<std::mutex> lk(lock_);
  return items_.size();
}

}  // namespace qmt_test
