/*
 * Implements the ring queue of a module and the shared behaviour of modules: running on an
 * interval, taking in messages and reaching the core. PullMessages moves a module's entries from
 * the core's posted list into its own queue, and DrainMessages then feeds them to OnMessage.
 * Lookup, sending and posting need the core set by AttachCore; without one they give null or 0, or
 * do nothing.
 */
#include "engine/game_module.h"

#include "engine/game_core.h"

MessageQueue::MessageQueue() : entries_(kInitialCapacity) {}

void MessageQueue::Push(const ModuleMessage& message) {
  // Growing starts one slot early: with capacity 16, the sixteenth push finds a count of 15 and
  // doubles the ring to 32 first.
  if (count_ >= capacity_ - 1) Grow();
  entries_[writeIndex_] = message;
  writeIndex_ = (writeIndex_ + 1) % capacity_;
  ++count_;
}

ModuleMessage MessageQueue::Pop() {
  if (count_ == 0) return ModuleMessage{};
  ModuleMessage m = entries_[readIndex_];
  readIndex_ = (readIndex_ + 1) % capacity_;
  --count_;
  return m;
}

uint32_t MessageQueue::MoveFromList(int32_t id, PostedList& posted) {
  uint32_t moved = 0;
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->target == id) {
      Push(*it);
      it = posted.erase(it);
      ++moved;
    } else {
      ++it;
    }
  }
  return moved;
}

void MessageQueue::Clear() {
  readIndex_ = 0;
  writeIndex_ = 0;
  count_ = 0;
}

void MessageQueue::Grow() {
  // After a full drain the live range starts at 0 and the entries keep their
  // positions; after single pops it may wrap, so it is copied out in order.
  std::vector<ModuleMessage> bigger(static_cast<size_t>(capacity_) * 2);
  for (uint32_t i = 0; i < count_; ++i) bigger[i] = entries_[(readIndex_ + i) % capacity_];
  entries_.swap(bigger);
  capacity_ *= 2;
  readIndex_ = 0;
  writeIndex_ = count_;
}

Module::~Module() { lock_.UnlockAll(); }

int Module::Tick(uint32_t now) {
  if (!IsEnabled()) return 0;
  // The unsigned difference stays right when the clock wraps past zero. The test is strict, so an
  // interval of 10 skips a gap of 10 and runs at 11.
  if (now - lastRunTime_ > interval_) {
    lastRunTime_ = now;
    Run();
  }
  return 1;
}

void Module::SetGuarded(bool guarded) {
  if (guarded)
    flags_ |= MODULE_FLAG_GUARDED;
  else
    flags_ &= ~static_cast<uint32_t>(MODULE_FLAG_GUARDED);
}

void Module::AttachCore(GameCore* core) {
  core_ = core;
  ++refCount_;
}

void Module::PullMessages(PostedList& posted) {
  // Checked before the move, so a large batch may still lift the count above the limit until the
  // next pull.
  if (queue_.GetCount() > static_cast<uint32_t>(GetMaxQueue())) {
    SendMessage(MODULE_ERROR, ERROR_QUEUE_OVERFLOW, GetModuleID(), 0);
    queue_.Clear();
  }
  queue_.MoveFromList(GetModuleID(), posted);
}

void Module::DrainMessages() {
  while (queue_.GetCount() != 0) {
    ModuleMessage m = queue_.Pop();
    OnMessage(m.message, m.param1, m.param2);
  }
  queue_.Clear();
}

Module* Module::GetModule(int id) { return core_ ? core_->GetModule(id) : nullptr; }

int Module::SendMessage(int target, int message, std::intptr_t param1, std::intptr_t param2) {
  return core_ ? core_->SendMessage(target, message, param1, param2) : 0;
}

void Module::PostMessage(int target, int message, std::intptr_t param1, std::intptr_t param2) {
  if (core_) core_->PostMessage(target, message, param1, param2);
}
