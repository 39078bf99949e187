// GameCore: the engine kernel. It owns the modules in load order, passes sent
// and posted ModuleMessages between them, runs one engine frame per Run, keeps
// the engine clock and the int and string core properties.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/game_module.h"
#include "platform/threads.h"

namespace platform {
class Window;
}

// Keys of the core properties (int unless noted). The game frame keeps its
// own keys from 50007 upward.
enum CoreProperty : int32_t {
  PROP_3 = 3,
  PROP_4 = 4,
  PROP_DEFAULT_FONT_SIZE = 5,        // rich-text view, slider label
  PROP_OPTION_FONT_SIZE = 6,         // option-list rows
  PROP_7 = 7,
  PROP_MSGBOX_TEXT_COLOR = 8,        // COLORREF
  PROP_MSGBOX_BACK_COLOR = 9,        // COLORREF
  PROP_MSGBOX_BORDER_COLOR = 10,     // COLORREF
  PROP_MSGBOX_BUTTON_COLORKEY = 11,  // COLORREF
  PROP_HOST_EVENT_TARGET = 16,
  PROP_HOST_EVENT_CODE = 17,
  PROP_PAINT_READY = 18,             // set to 1 by the paint module
  // String properties: scroll-bar picture names.
  PROP_SCROLL_VERT_BACK = 22,
  PROP_SCROLL_VERT_BTN = 23,
  PROP_SCROLL_VERT_PATTERN = 24,
  PROP_SCROLL_VERT_UP = 25,
  PROP_SCROLL_VERT_DOWN = 26,
  PROP_SCROLL_HORZ_BACK = 27,
  PROP_SCROLL_HORZ_BTN = 28,
  PROP_SCROLL_HORZ_PATTERN = 29,
  PROP_SCROLL_HORZ_LEFT = 30,
  PROP_SCROLL_HORZ_RIGHT = 31,
};

// Where the engine clock reads time. The default reads the monotonic clock;
// tests install their own to drive frames.
class CoreClockSource {
 public:
  virtual ~CoreClockSource() = default;
  virtual int64_t Counter() = 0;    // performance counter
  virtual int64_t Frequency() = 0;  // counts per second
  virtual uint32_t Ticks() = 0;     // 32-bit millisecond tick count
};

class GameCore {
 public:
  // The engine version written to the run log.
  static constexpr double kVersion = 1.0;

  // clock: null for the system clock; otherwise kept (not owned) for the
  // core's life.
  explicit GameCore(CoreClockSource* clock = nullptr);
  virtual ~GameCore();
  GameCore(const GameCore&) = delete;
  GameCore& operator=(const GameCore&) = delete;

  virtual void SetDefaultProperties();

  // Once, before any module is loaded: defaults, the window, the run log.
  void Init(platform::Window* window);

  // The core owns `module` from this call on, whatever the result.
  int LoadModule(Module* module, bool enable, bool guarded);
  // Inside a frame the module leaves the list at once and is released and
  // deleted when the frame ends.
  int UnloadModule(int id);
  // Unloads in reverse load order, so no module outlives one it may point into.
  void UnloadAllModules();
  Module* GetModule(int id);
  // 1 when handled: target 0 always, a module when OnMessage gave success.
  int SendMessage(int target, int message, std::intptr_t param1, std::intptr_t param2);
  // Queues the message on the posted list. Reports to MODULE_ERROR are logged
  // and dropped, since no module ever takes them.
  void PostMessage(int target, int message, std::intptr_t param1, std::intptr_t param2);
  void HandleCoreMessage(int message, std::intptr_t param1, std::intptr_t param2);

  // One engine frame under the core lock. Faults of guarded modules are
  // shown in a message box after the lock is released.
  void Run();
  int TickModule(Module* module, uint32_t now);

  // Milliseconds since the core was made; never runs backwards.
  uint32_t GetTime();

  void Lock();
  void Unlock();
  // Nonzero while some code holds the core lock through Lock.
  int GetLockCount() const { return lock_.Held(); }

  platform::Window* GetWindow() const { return window_; }

  void SetIntProperty(int key, int value);
  // -1 when the key is absent.
  int GetIntProperty(int key) const;
  void SetStringProperty(int key, const char* text);
  // The stored text, valid until the key is set again, or null.
  const char* GetStringProperty(int key) const;

  // Modules in load order (for tests and diagnostics).
  std::vector<Module*> GetModules() const { return modules_; }
  const PostedList& GetPostedList() const { return posted_; }
  size_t GetPostedCount() const { return posted_.size(); }

 private:
  void RunFrame();
  void FlushFaults();
  void DeleteRetired();

  std::vector<Module*> modules_;
  CoreClockSource* clock_;
  int64_t counterStart_ = 0;
  int64_t frequency_ = 1;
  int64_t counterLast_ = 0;
  int64_t lastTime_ = 0;
  uint32_t tickStart_ = 0;
  uint32_t tickLast_ = 0;
  PostedList posted_;
  CountedLock lock_;
  std::map<int, int> intProps_;
  std::map<int, std::string> stringProps_;
  platform::Window* window_ = nullptr;
  // Texts of module faults caught during the current frame.
  std::vector<std::string> pendingFaults_;
  // Modules unloaded during a frame, released and deleted when it ends.
  std::vector<Module*> retired_;
  int runDepth_ = 0;
};
