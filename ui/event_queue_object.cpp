#include "ui/event_queue_object.h"

#include <cstdlib>
#include <cstring>

CEventQueueObject::~CEventQueueObject() {
  for (const EventRecord& e : queue_) std::free(reinterpret_cast<void*>(e.param1));
  queue_.clear();
}

void CEventQueueObject::Send(EventRecord e) {
  for (;;) {
    busy_ = 1;
    // An event for an object that is not there would be dropped at delivery
    // and leave the queue waiting for a Next that never comes.
    if (FindObjectById(e.target) != nullptr && PostEvent(&e) != 0) return;
    std::free(reinterpret_cast<void*>(e.param1));
    if (queue_.empty()) {
      busy_ = 0;
      return;
    }
    e = queue_.front();
    queue_.pop_front();
  }
}

int CEventQueueObject::Post(int targetId, int code, const void* data, uint32_t length) {
  void* block = nullptr;
  if (length > 0 && data != nullptr) {
    block = std::malloc(length);
    if (block == nullptr) return busy_;
    std::memcpy(block, data, length);
  } else {
    length = 0;
  }
  EventRecord e;
  MakeEventRecord(&e, targetId, code, reinterpret_cast<std::intptr_t>(block), static_cast<std::intptr_t>(length));
  if (!busy_) Send(e);
  else queue_.push_back(e);
  return 1;
}

int CEventQueueObject::Next() {
  busy_ = 0;
  if (queue_.empty()) return 0;
  const EventRecord e = queue_.front();
  queue_.pop_front();
  Send(e);
  return 1;
}
