// The module base of the engine kernel: the message record, module ids,
// result codes, flag bits, the per-module message queue and the abstract
// Module that the resource, object, paint, music and input modules derive from.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/threads.h"

class GameCore;

// One message between modules. target 0 addresses the core itself. The
// parameters are pointer-sized so that a message may carry a heap record.
struct ModuleMessage {
  int32_t target = 0;
  int32_t message = 0;
  std::intptr_t param1 = 0;
  std::intptr_t param2 = 0;
};

// The posted list of the core: messages in posting order.
using PostedList = std::list<ModuleMessage>;

// Module ids (the value of Module::GetModuleID).
enum ModuleId : int32_t {
  MODULE_CORE = 0,
  MODULE_RESOURCE = 1001,
  MODULE_OBJECT = 1002,
  MODULE_PAINT = 1003,
  MODULE_MUSIC = 1004,
  MODULE_INPUT = 1005,
  MODULE_ERROR = 1010,  // no module: the target of error reports
};

// Message ids addressed to the core (target 0). param1 is the module id
// itself for enable, disable and unload, and the heap module for load.
enum CoreMessage : int32_t {
  MSG_ENABLE_MODULE = 1008,
  MSG_DISABLE_MODULE = 1009,
  MSG_LOAD_MODULE = 1010,
  MSG_UNLOAD_MODULE = 1011,
};

// Error reports: messages to MODULE_ERROR. param1 is the module id.
enum ErrorReport : int32_t {
  ERROR_MODULE_CRASHED = 1002,
  ERROR_MODULE_EXISTS = 1003,
  ERROR_MODULE_INIT_FAILED = 1004,
  ERROR_QUEUE_OVERFLOW = 1005,
};

// Results of load, unload and Module::OnMessage.
inline constexpr int32_t ORBILON_RETURN_SUCCESS = 10000;
inline constexpr int32_t ORBILON_RETURN_MODULE_INITIAL_FAILD = -99997;
inline constexpr int32_t ORBILON_RETURN_MODULE_NOT_FOUND = -99998;
inline constexpr int32_t ORBILON_RETURN_MODULE_CRASH = -99999;

// Bits of a module's flag word; a new module starts at 0x10.
enum ModuleFlag : uint32_t {
  MODULE_FLAG_ENABLED = 0x1,
  MODULE_FLAG_NO_INIT = 0x2,
  MODULE_FLAG_INITIAL = 0x10,
  MODULE_FLAG_GUARDED = 0x40,
};

// A re-entrant lock that counts how often it is held: the core lock, each
// module's lock and the object registry's lock. Unlock without a hold does
// nothing, so a stray unlock never releases what another holder took.
class CountedLock {
 public:
  void Lock() {
    lock_.lock();
    ++held_;
  }
  void Unlock() {
    if (held_ <= 0) return;
    --held_;
    lock_.unlock();
  }
  // Leaves as often as it was entered, before the lock goes away.
  void UnlockAll() {
    while (held_ > 0) Unlock();
  }
  int Held() const { return held_.load(); }

 private:
  platform::RecursiveLock lock_;
  std::atomic<int> held_{0};
};

// The messages a module has pulled and not yet handled: a ring that doubles
// before it fills and keeps its order however pushes and pops interleave.
class MessageQueue {
 public:
  static constexpr uint32_t kInitialCapacity = 16;

  MessageQueue();

  void Push(const ModuleMessage& message);
  // The oldest message; an empty queue gives an all-zero message.
  ModuleMessage Pop();
  // Moves every posted message for `id` into the queue, in list order.
  uint32_t MoveFromList(int32_t id, PostedList& posted);
  void Clear();
  uint32_t GetCount() const { return count_; }
  void Grow();

  uint32_t GetCapacity() const { return capacity_; }

 private:
  std::vector<ModuleMessage> entries_;
  uint32_t readIndex_ = 0;
  uint32_t writeIndex_ = 0;
  uint32_t capacity_ = kInitialCapacity;
  uint32_t count_ = 0;
};

// The abstract base of the engine's modules. The core owns a module from the
// moment it is handed to GameCore::LoadModule.
class Module {
 public:
  Module() = default;
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual bool Init() = 0;
  virtual bool Release() = 0;
  virtual int Run() = 0;
  virtual int GetModuleID() = 0;
  virtual const char* GetModuleName() = 0;
  // ORBILON_RETURN_SUCCESS when the message was handled.
  virtual int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) = 0;
  // The most messages the queue may hold before it is dropped.
  virtual int GetMaxQueue() { return 8192; }
  // Runs the module when it is enabled and its interval has passed; 0 when
  // disabled, otherwise 1.
  virtual int Tick(uint32_t now);

  void SetInterval(uint32_t ms) { interval_ = ms; }
  uint32_t GetInterval() const { return interval_; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // Inside Run this is the current frame's time: modules use it as "now".
  uint32_t GetLastRunTime() const { return lastRunTime_; }
  void Enable() { flags_ |= MODULE_FLAG_ENABLED; }
  void Disable() { flags_ &= ~static_cast<uint32_t>(MODULE_FLAG_ENABLED); }
  bool IsEnabled() const { return (flags_ & MODULE_FLAG_ENABLED) != 0; }
  void SetGuarded(bool guarded);
  bool IsGuarded() const { return (flags_ & MODULE_FLAG_GUARDED) != 0; }

  void AttachCore(GameCore* core);
  int ReleaseRef() { return --refCount_; }
  int GetRefCount() const { return refCount_; }

  // Drops the queue when it already holds more than GetMaxQueue (reporting
  // ERROR_QUEUE_OVERFLOW), then moves in the posted messages for this module.
  void PullMessages(PostedList& posted);
  // Hands every queued message to OnMessage, then empties the queue.
  void DrainMessages();
  MessageQueue& GetQueue() { return queue_; }

  Module* GetModule(int id);
  int SendMessage(int target, int message, std::intptr_t param1, std::intptr_t param2);
  void PostMessage(int target, int message, std::intptr_t param1, std::intptr_t param2);
  GameCore* GetCore() const { return core_; }

  // The module's own lock; the base never takes it.
  void LockModule() { lock_.Lock(); }
  void UnlockModule() { lock_.Unlock(); }
  CountedLock& GetModuleLock() { return lock_; }

 private:
  int refCount_ = 0;
  CountedLock lock_;
  uint32_t interval_ = 10;
  uint32_t lastRunTime_ = 0;
  uint32_t flags_ = MODULE_FLAG_INITIAL;
  MessageQueue queue_;
  GameCore* core_ = nullptr;
};
