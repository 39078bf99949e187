#include "platform/threads.h"

#include <chrono>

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
  if (!manual_) set_ = false;
  return true;
}

bool ThreadQueue::Post(const ThreadMessage& m) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (closed_) return false;
    items_.push_back(m);
  }
  cv_.notify_one();
  return true;
}

bool ThreadQueue::Wait(ThreadMessage& out, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(mutex_);
  auto ready = [this] { return !items_.empty() || closed_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(g, ready);
  } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (items_.empty()) return false;
  out = items_.front();
  items_.pop_front();
  return true;
}

bool ThreadQueue::TryGet(ThreadMessage& out) {
  std::lock_guard<std::mutex> g(mutex_);
  if (items_.empty()) return false;
  out = items_.front();
  items_.pop_front();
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
