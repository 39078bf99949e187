// Small lock helpers: a critical section, a scoped lock and a scoped counter.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threads.h"

class CQmtCriticalSection {
 public:
  void Enter() { lock_.lock(); }
  void Leave() { lock_.unlock(); }
  bool TryEnter() { return lock_.try_lock(); }
  // Lockable, so std::lock_guard and std::unique_lock take it too.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  platform::RecursiveLock lock_;
};

// Holds the section for its lifetime.
class CQmtAutoLock {
 public:
  explicit CQmtAutoLock(CQmtCriticalSection* cs) : cs_(cs) {
    if (cs_) cs_->Enter();
  }
  ~CQmtAutoLock() {
    if (cs_) cs_->Leave();
  }
  CQmtAutoLock(const CQmtAutoLock&) = delete;
  CQmtAutoLock& operator=(const CQmtAutoLock&) = delete;

 private:
  CQmtCriticalSection* cs_;
};

// Counts a caller in progress for its lifetime.
class CQmtAutoCounter {
 public:
  explicit CQmtAutoCounter(std::atomic<int32_t>* counter) : counter_(counter) {
    if (counter_) counter_->fetch_add(1);
  }
  ~CQmtAutoCounter() {
    if (counter_) counter_->fetch_sub(1);
  }
  CQmtAutoCounter(const CQmtAutoCounter&) = delete;
  CQmtAutoCounter& operator=(const CQmtAutoCounter&) = delete;

 private:
  std::atomic<int32_t>* counter_;
};
