/*
 * Blocks threads on a flag or a message queue, both built on a mutex and a condition variable. A
 * waiter on the queue first watches the atomic count without the lock, then sleeps on the
 * condition variable. count_ is a copy of items_.size(), rewritten under the lock at each change.
 */
#include "platform/threads.h"

#include <chrono>
#include <thread>

namespace platform {

void Event::Set() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    set_ = true;
  }
  if (manual_) cv_.notify_all(); else cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> g(mutex_);
  return set_;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(mutex_);
  auto ready = [this] { return set_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(g, ready);
  } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  // The flag is cleared under the same lock that saw it set, so one Set releases one waiter of an
  // auto-reset event.
  if (!manual_) set_ = false;
  return true;
}

namespace {

// How long a queue's waiter looks for the next post before it sleeps.
constexpr auto kQueueSpin = std::chrono::microseconds(50);

}  // namespace

bool ThreadQueue::Post(const ThreadMessage& m) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (closed_) return false;
    items_.push_back(m);
    count_.store(items_.size(), std::memory_order_release);
    // A waiter raises sleepers_ before its wait frees the mutex, so it is either counted here or
    // finds the new item itself.
    wake = sleepers_ > 0;
  }
  if (wake) cv_.notify_one();
  return true;
}

bool ThreadQueue::Wait(ThreadMessage& out, uint32_t timeoutMs) {
  // A zero time-out skips the spin and only polls; otherwise the spin comes on top of timeoutMs.
  if (count_.load(std::memory_order_acquire) == 0 && timeoutMs > 0) {
    const auto until = std::chrono::steady_clock::now() + kQueueSpin;
    while (count_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
  }
  std::unique_lock<std::mutex> g(mutex_);
  auto ready = [this] { return !items_.empty() || closed_; };
  ++sleepers_;
  bool woken = true;
  if (timeoutMs == kInfinite) {
    cv_.wait(g, ready);
  } else {
    woken = cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready);
  }
  --sleepers_;
  // Messages left at Close are still handed out; a wake-up with no items means closed and empty.
  if (!woken || items_.empty()) return false;
  out = items_.front();
  items_.pop_front();
  count_.store(items_.size(), std::memory_order_release);
  return true;
}

bool ThreadQueue::TryGet(ThreadMessage& out) {
  std::lock_guard<std::mutex> g(mutex_);
  if (items_.empty()) return false;
  out = items_.front();
  items_.pop_front();
  count_.store(items_.size(), std::memory_order_release);
  return true;
}

void ThreadQueue::Close() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

bool ThreadQueue::IsClosed() const {
  std::lock_guard<std::mutex> g(mutex_);
  return closed_;
}

size_t ThreadQueue::Size() const {
  std::lock_guard<std::mutex> g(mutex_);
  return items_.size();
}

}  // namespace platform
