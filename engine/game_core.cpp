/*
 * Owns a list of modules and runs them frame by frame, passing messages between them and keeping
 * shared properties and a millisecond clock. Run takes the core lock, gives each listed module its
 * posted messages and a tick, then carries out the messages posted to the core itself. Modules
 * unloaded during a frame are set aside and deleted after the outermost frame has ended, and fault
 * boxes come last, once the lock is free. SendMessage acts at once, while PostMessage waits for a
 * frame.
 */
#include "engine/game_core.h"

#include <chrono>
#include <cstdio>

#include "engine/engine_log.h"
#include "engine/engine_tools.h"
#include "platform/clock.h"

namespace {

// The monotonic clock in microseconds, with the process tick count beside it.
class SystemCoreClock : public CoreClockSource {
 public:
  int64_t Counter() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t Frequency() override { return 1000000; }
  uint32_t Ticks() override { return platform::TickCount(); }
};

CoreClockSource& SystemClock() {
  // One instance serves all cores that were given no clock.
  static SystemCoreClock clock;
  return clock;
}

}  // namespace

// A clock passed in is used but not deleted here, so it has to outlive the core.
GameCore::GameCore(CoreClockSource* clock) : clock_(clock ? clock : &SystemClock()) {
  counterStart_ = clock_->Counter();
  frequency_ = clock_->Frequency();
  // GetTime divides by this value.
  if (frequency_ <= 0) frequency_ = 1;
  counterLast_ = counterStart_;
  tickStart_ = clock_->Ticks();
  tickLast_ = tickStart_;
}

// Outside a frame, unloading releases and deletes a module at once if its last reference goes. The
// core's members still exist then, so a module's Release can call back into it.
GameCore::~GameCore() {
  UnloadAllModules();
  DeleteRetired();
  posted_.clear();
}

// Overwrites whatever these keys held, so custom values must be set after Init.
void GameCore::SetDefaultProperties() {
  SetIntProperty(3, 22);
  SetIntProperty(4, 16);
  SetIntProperty(PROP_DEFAULT_FONT_SIZE, 14);
  SetIntProperty(PROP_OPTION_FONT_SIZE, 12);
  SetIntProperty(7, 40);
  SetIntProperty(PROP_MSGBOX_TEXT_COLOR, 0xFFFFFF);
  SetIntProperty(PROP_MSGBOX_BACK_COLOR, 0x8000);
  SetIntProperty(PROP_MSGBOX_BORDER_COLOR, 0);
  SetIntProperty(PROP_MSGBOX_BUTTON_COLORKEY, 0xFF0080);
  SetIntProperty(PROP_HOST_EVENT_TARGET, 0);
  SetIntProperty(PROP_HOST_EVENT_CODE, 19840388);
  SetStringProperty(PROP_SCROLL_VERT_BACK, "ScrollBar_VertBack");
  SetStringProperty(PROP_SCROLL_VERT_BTN, "ScrollBar_VertBtn");
  SetStringProperty(PROP_SCROLL_VERT_PATTERN, "ScrollBar_VertPattern");
  SetStringProperty(PROP_SCROLL_VERT_UP, "ScrollBar_VertUpBtn");
  SetStringProperty(PROP_SCROLL_VERT_DOWN, "ScrollBar_VertDownBtn");
  SetStringProperty(PROP_SCROLL_HORZ_BACK, "ScrollBar_HorzBack");
  SetStringProperty(PROP_SCROLL_HORZ_BTN, "ScrollBar_HorzBtn");
  SetStringProperty(PROP_SCROLL_HORZ_PATTERN, "ScrollBar_HorzPattern");
  SetStringProperty(PROP_SCROLL_HORZ_LEFT, "ScrollBar_HorzLeftBtn");
  SetStringProperty(PROP_SCROLL_HORZ_RIGHT, "ScrollBar_HorzRightBtn");
}

void GameCore::Init(platform::Window* window) {
  SetDefaultProperties();
  window_ = window;
  StartRunLog();
  WriteRunLog("OrbilonVesion:%f", kVersion);
  WriteRunLog("OrbilonLastBulid:<%s>,<%s>", __DATE__, __TIME__);
}

// Takes ownership: on both failure paths the module is deleted, so the caller may keep using the
// pointer only after ORBILON_RETURN_SUCCESS.
int GameCore::LoadModule(Module* module, bool enable, bool guarded) {
  if (!module) return ORBILON_RETURN_MODULE_NOT_FOUND;
  const int id = module->GetModuleID();
  if (GetModule(id)) {
    // The report succeeds only if a module with the id MODULE_ERROR is loaded and accepts it;
    // otherwise the log is the fallback.
    if (!SendMessage(MODULE_ERROR, ERROR_MODULE_EXISTS, id, 0))
      WriteErrorLog("GameCore::LoadModule---->ORBILON_RETURN_MODULE_CRASH");
    delete module;
    return ORBILON_RETURN_MODULE_CRASH;
  }
  // Attached before Init, so that Init can already reach the core.
  module->AttachCore(this);
  if (!(module->GetFlags() & MODULE_FLAG_NO_INIT) && !module->Init()) {
    if (!SendMessage(MODULE_ERROR, ERROR_MODULE_INIT_FAILED, id, 0)) {
      WriteErrorLog("GameCore::LoadModule---->ORBILON_RETURN_MODULE_INITIAL_FAILD");
      WriteErrorLog("ErrorModule%s", module->GetModuleName());
    }
    delete module;
    return ORBILON_RETURN_MODULE_INITIAL_FAILD;
  }
  if (enable) module->Enable();
  module->SetGuarded(guarded);
  modules_.push_back(module);
  return ORBILON_RETURN_SUCCESS;
}

int GameCore::UnloadModule(int id) {
  for (auto it = modules_.begin(); it != modules_.end(); ++it) {
    Module* m = *it;
    if (m->GetModuleID() != id) continue;
    // Out of the list first, so Release finds no stale entry for itself.
    modules_.erase(it);
    // If references remain, the module only leaves the list and is not deleted here, though the
    // call still returns success.
    if (m->ReleaseRef() == 0) {
      if (runDepth_ > 0) {
        // Inside a frame the module (or its caller) may still be on the
        // stack: it goes when the frame ends.
        retired_.push_back(m);
      } else {
        m->Release();
        delete m;
      }
    }
    return ORBILON_RETURN_SUCCESS;
  }
  return ORBILON_RETURN_MODULE_NOT_FOUND;
}

void GameCore::UnloadAllModules() {
  // Ids are unique in the list, so unloading the tail's id takes the tail.
  while (!modules_.empty()) UnloadModule(modules_.back()->GetModuleID());
}

Module* GameCore::GetModule(int id) {
  for (Module* m : modules_)
    if (m->GetModuleID() == id) return m;
  return nullptr;
}

// Calls the receiver directly, before returning. Returns 1 for the core whatever the message, and
// 0 when the target is absent or does not answer with success.
int GameCore::SendMessage(int target, int message, std::intptr_t param1, std::intptr_t param2) {
  if (target == MODULE_CORE) {
    HandleCoreMessage(message, param1, param2);
    return 1;
  }
  Module* m = GetModule(target);
  if (!m) return 0;
  return m->OnMessage(message, param1, param2) == ORBILON_RETURN_SUCCESS ? 1 : 0;
}

void GameCore::PostMessage(int target, int message, std::intptr_t param1, std::intptr_t param2) {
  if (target == MODULE_ERROR) {
    // No module ever takes reports; kept, they would pile up for the core's
    // life. Their senders log what they mean (param1 is an id or a text,
    // by report), so only the report's number is noted here.
    (void)param1;
    WriteErrorLog("GameCore report %d dropped", message);
    return;
  }
  // Waits here until the target module's next tick pulls it, or until the end of the frame for
  // messages to the core.
  posted_.push_back(ModuleMessage{target, message, param1, param2});
}

void GameCore::HandleCoreMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  (void)param2;
  switch (message) {
    case MSG_ENABLE_MODULE:
      if (Module* m = GetModule(static_cast<int>(param1))) m->Enable();
      break;
    case MSG_DISABLE_MODULE:
      if (Module* m = GetModule(static_cast<int>(param1))) m->Disable();
      break;
    case MSG_LOAD_MODULE:
      // param1 is the module pointer itself and its ownership passes to LoadModule. The module
      // starts disabled and guarded.
      LoadModule(reinterpret_cast<Module*>(param1), false, true);
      break;
    case MSG_UNLOAD_MODULE:
      UnloadModule(static_cast<int>(param1));
      break;
    default:
      break;
  }
}

int GameCore::TickModule(Module* module, uint32_t now) {
  // Messages are pulled first, so the tick sees what was posted since the last one.
  module->PullMessages(posted_);
  return module->Tick(now);
}

void GameCore::Run() {
  // Released however the frame ends: an unguarded module's exception passes
  // through, but never with the core lock still held.
  struct FrameScope {
    GameCore& core;
    explicit FrameScope(GameCore& c) : core(c) {
      core.Lock();
      ++core.runDepth_;
    }
    ~FrameScope() {
      --core.runDepth_;
      core.Unlock();
    }
  };
  {
    FrameScope scope(*this);
    RunFrame();
  }
  // Deletion waits for the outermost Run, since a nested one may have been called by a module
  // still on the stack. If an exception left the frame, the retired modules stay for a later Run
  // or the destructor.
  if (runDepth_ == 0) DeleteRetired();
  FlushFaults();
}

void GameCore::DeleteRetired() {
  while (!retired_.empty()) {
    Module* m = retired_.back();
    // Taken off the list before Release, so a nested call cannot find the same module and delete
    // it twice.
    retired_.pop_back();
    m->Release();
    delete m;
  }
}

void GameCore::RunFrame() {
  // Read once, so the modules ticked in this frame get the same time.
  const uint32_t now = GetTime();
  // By index: a module may load or unload others during its frame.
  for (size_t i = 0; i < modules_.size(); ++i) {
    Module* m = modules_[i];
    if (!m->IsGuarded()) {
      TickModule(m, now);
      continue;
    }
    try {
      TickModule(m, now);
    } catch (...) {
      // The pointer still holds even if the module unloaded itself before throwing: during a frame
      // UnloadModule retires modules instead of deleting them. A disabled module stays in the
      // list.
      m->Disable();
      if (!SendMessage(MODULE_ERROR, ERROR_MODULE_CRASHED, m->GetModuleID(), 0)) {
        char text[256];
        std::snprintf(text, sizeof text, "模块:<%s>因故障关闭!", m->GetModuleName());
        WriteErrorLog("%s", text);
        // Shown once the frame has let go of the core lock: a modal box
        // inside the frame would run the window's loop with the lock held.
        pendingFaults_.emplace_back(text);
      }
    }
  }
  // Core messages are carried out after the module pass, so a posted load or unload does not
  // disturb it. Messages for other targets stay queued.
  for (auto it = posted_.begin(); it != posted_.end();) {
    if (it->target == MODULE_CORE) {
      // Copied and removed first, so the handler does not meet its own message in the queue.
      const ModuleMessage m = *it;
      it = posted_.erase(it);
      HandleCoreMessage(m.message, m.param1, m.param2);
    } else {
      ++it;
    }
  }
}

void GameCore::FlushFaults() {
  // In a nested frame, or with the lock still held, the texts stay queued for a later call.
  if (runDepth_ != 0 || lock_.Held() != 0) return;
  std::vector<std::string> faults;
  // Emptied before the first box opens: a box runs the window's loop, and a frame run from there
  // would otherwise show the same faults again.
  faults.swap(pendingFaults_);
  for (const std::string& text : faults) ShowEngineMessageBox(text, "", BOX_ERROR);
}

uint32_t GameCore::GetTime() {
  counterLast_ = clock_->Counter();
  // Milliseconds since construction: 2,500,000 counts at 1,000,000 per second give 2500. The
  // 32-bit result wraps after about 49.7 days.
  int64_t t = (counterLast_ - counterStart_) * 1000 / frequency_;
  if (t >= lastTime_) {
    lastTime_ = t;
    return static_cast<uint32_t>(t);
  }
  // The counter went backwards, so the tick count since construction is used instead. A count
  // below tickStart_ is taken as having wrapped past 32 bits.
  tickLast_ = clock_->Ticks();
  if (tickLast_ >= tickStart_)
    t = static_cast<int64_t>(tickLast_ - tickStart_);
  else
    t = static_cast<int64_t>(0xFFFFFFFFu) - tickStart_ + tickLast_;
  lastTime_ = t;
  return static_cast<uint32_t>(t);
}

void GameCore::Lock() { lock_.Lock(); }

void GameCore::Unlock() { lock_.Unlock(); }

void GameCore::SetIntProperty(int key, int value) { intProps_[key] = value; }

// An unset key gives -1, the same as a stored -1.
int GameCore::GetIntProperty(int key) const {
  auto it = intProps_.find(key);
  return it == intProps_.end() ? -1 : it->second;
}

// Null is stored as an empty text, so the getter then returns "" and not the null it gives for an
// unset key.
void GameCore::SetStringProperty(int key, const char* text) { stringProps_[key] = text ? text : ""; }

const char* GameCore::GetStringProperty(int key) const {
  auto it = stringProps_.find(key);
  // Points into the stored text, so it must not be kept across a later SetStringProperty for the
  // same key.
  return it == stringProps_.end() ? nullptr : it->second.c_str();
}
