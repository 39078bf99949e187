// Events with timed waits, recursive locks and thread message queues.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A manual- or auto-reset event. Wait returns true when the event was set,
// false on time-out; an auto-reset event is cleared by the wait it releases.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false)
      : manual_(manualReset), set_(initiallySet) {}
  void Set();
  void Reset();
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;
};

// A lock the owning thread may take again (a critical section).
class RecursiveLock {
 public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool try_lock() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

// One message of a thread queue: an id and two pointer-sized parameters.
struct ThreadMessage {
  uint32_t id = 0;
  std::intptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

// A queue that any thread posts to and one thread waits on.
class ThreadQueue {
 public:
  // False once the queue is closed: the caller still owns what it meant to send.
  bool Post(const ThreadMessage& m);
  // Waits for the next message; false on time-out or when closed and empty.
  bool Wait(ThreadMessage& out, uint32_t timeoutMs = kInfinite);
  bool TryGet(ThreadMessage& out);
  void Close();
  bool IsClosed() const;
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<ThreadMessage> items_;
  bool closed_ = false;
  // The waiter looks at the count for a moment before it sleeps, and a post
  // wakes it only when it sleeps: a burst of posts costs no wake-up each.
  std::atomic<size_t> count_{0};
  int sleepers_ = 0;
};

}  // namespace platform
