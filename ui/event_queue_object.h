// CEventQueueObject: posts application events one at a time, each with a
// private copy of its data block, and queues the rest until the receiver
// asks for the next one. The receiver owns a delivered event's block.
#pragma once

#include <cstdint>
#include <deque>

#include "ui/ui_object.h"

class CEventQueueObject : public CUIObject {
 public:
  CEventQueueObject() = default;
  // Frees the blocks of the events still queued.
  ~CEventQueueObject() override;

  // Copies length bytes of data (when length > 0); 1.
  virtual int Post(int targetId, int code, const void* data, uint32_t length);
  // Posts the front event; 1 when one was posted, 0 when the queue was empty.
  virtual int Next();
  virtual void SetBusy() { busy_ = 1; }

  int IsBusy() const { return busy_; }
  size_t QueuedCount() const { return queue_.size(); }

 private:
  // Posts e; when the post is refused (no such target, a zero code) the
  // block is freed and the next queued event goes instead, so the queue
  // never stalls on an event nobody can receive.
  void Send(EventRecord e);

  std::deque<EventRecord> queue_;  // param1: a std::malloc'd copy or null; param2: its length
  int busy_ = 0;
};
