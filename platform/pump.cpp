/*
 * Runs the UI thread's loop over messages, timers, hooks and desktop events. Other threads add to
 * the posted and sent queues under the mutex and call WakePump; PumpOnce empties the queues on the
 * UI thread and calls the handles' procedures with the lock released. A procedure may therefore
 * post, send, set timers or remove handles while it runs. Timers and hooks have no lock and belong
 * to the UI thread, which is the first one BindPumpThread records.
 */
#include "platform/pump.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/window_events.h"

namespace platform {

namespace {

struct Posted {
  WindowHandle handle;
  uint32_t message;
  std::intptr_t wparam;
  std::intptr_t lparam;
};

// A message sent from another thread, answered by the UI thread.
struct Sent {
  Posted m;
  std::intptr_t result = 0;
  Event done{true, false};
};

struct Timer {
  uint32_t interval = 0;
  uint32_t due = 0;
  TimerProc proc;
};

struct PumpState {
  std::mutex mutex;  // guards procs, posted, sent and wake
  std::condition_variable cv;
  std::map<WindowHandle, std::shared_ptr<MessageProc>> procs;
  std::deque<Posted> posted;
  std::deque<std::shared_ptr<Sent>> sent;
  bool wake = false;

  // UI thread only.
  std::map<std::pair<WindowHandle, uint32_t>, Timer> timers;
  std::map<int, std::function<void()>> hooks;
  int nextHook = 1;

  std::atomic<bool> quit{false};
  std::atomic<int> quitCode{0};
  std::atomic<uint32_t> nextHandle{1};
  std::mutex threadMutex;
  std::thread::id uiThread;
  bool bound = false;
};

PumpState& S() {
  static PumpState* s = new PumpState();  // outlives every static window
  return *s;
}

// Gives out a shared reference, so a procedure that replaces or removes itself stays alive until
// its call returns.
std::shared_ptr<MessageProc> ProcOf(WindowHandle h) {
  std::lock_guard<std::mutex> g(S().mutex);
  auto it = S().procs.find(h);
  return it == S().procs.end() ? nullptr : it->second;
}

// Takes the whole queue in one swap and works without the lock. done is set even when the handle
// has no procedure any more, as the sender would otherwise wait for ever; it then gets the initial
// result 0.
bool HandleSent() {
  std::deque<std::shared_ptr<Sent>> items;
  {
    std::lock_guard<std::mutex> g(S().mutex);
    items.swap(S().sent);
  }
  for (auto& item : items) {
    if (auto proc = ProcOf(item->m.handle)) item->result = (*proc)(item->m.message, item->m.wparam, item->m.lparam);
    item->done.Set();
  }
  return !items.empty();
}

// What a procedure posts during this pass lands in the emptied queue and waits for the next pass,
// so one that keeps posting to itself cannot hold the loop here.
bool HandlePosted() {
  std::deque<Posted> items;
  {
    std::lock_guard<std::mutex> g(S().mutex);
    items.swap(S().posted);
  }
  for (const Posted& p : items) {
    // The handle may have gone while its message waited; its message is dropped.
    if (auto proc = ProcOf(p.handle)) (*proc)(p.message, p.wparam, p.lparam);
    HandleSent();  // a sender waiting on us is served between posted messages
  }
  return !items.empty();
}

// Collects the due keys first and looks each one up again before it fires, because a timer's
// procedure may set or kill timers and so change the map.
bool FireTimers() {
  PumpState& s = S();
  std::vector<std::pair<WindowHandle, uint32_t>> due;
  const uint32_t now = TickCount();
  // The signed difference survives the wrap of the 32-bit tick count: due 0xFFFFFFF0 and now 0x10
  // give 32, so the timer is due.
  for (auto& [key, t] : s.timers)
    if (static_cast<int32_t>(now - t.due) >= 0) due.push_back(key);
  for (const auto& key : due) {
    auto it = s.timers.find(key);
    if (it == s.timers.end()) continue;  // killed by an earlier timer
    // Re-armed from now: a late timer ticks once, never in a burst.
    it->second.due = TickCount() + it->second.interval;
    // A copy, since the procedure may kill or replace its own timer and would destroy itself while
    // running.
    TimerProc proc = it->second.proc;
    if (proc) proc(key.first, key.second);
  }
  return !due.empty();
}

// Milliseconds until the earliest timer, capped by limit.
uint32_t NextTimerWait(uint32_t limit) {
  const uint32_t now = TickCount();
  uint32_t wait = limit;
  for (auto& [key, t] : S().timers) {
    int32_t left = static_cast<int32_t>(t.due - now);
    // An overdue timer counts as 0; cast as it is, a negative left would become a huge wait and be
    // ignored by min.
    wait = std::min<uint32_t>(wait, left <= 0 ? 0u : static_cast<uint32_t>(left));
  }
  return wait;
}

// Each hook may add or remove hooks: run a copy.
void RunPassHooks() {
  if (S().hooks.empty()) return;
  const std::map<int, std::function<void()>> hooks = S().hooks;
  // The id is checked against the live map, so a hook removed by an earlier one is skipped, and
  // one added now first runs in the next pass.
  for (const auto& h : hooks)
    if (S().hooks.count(h.first)) h.second();
}

// The result covers events, messages and timers but not hooks or paints, so those two alone do not
// keep PumpOnce from waiting. Painting comes last to follow whatever the messages and timers
// changed.
bool DoWork() {
  bool any = false;
  RunPassHooks();
  any |= detail::DispatchDesktopEvents();
  any |= HandleSent();
  any |= HandlePosted();
  any |= FireTimers();
  detail::PaintInvalidWindows();
  return any;
}

}  // namespace

int AddPumpHook(std::function<void()> hook) {
  const int id = S().nextHook++;
  S().hooks[id] = std::move(hook);
  return id;
}

void RemovePumpHook(int id) { S().hooks.erase(id); }

WindowHandle AllocateHandle() { return S().nextHandle.fetch_add(1); }

void SetMessageProc(WindowHandle handle, MessageProc proc) {
  std::lock_guard<std::mutex> g(S().mutex);
  if (proc)
    S().procs[handle] = std::make_shared<MessageProc>(std::move(proc));
  else
    S().procs.erase(handle);
}

void RemoveHandle(WindowHandle handle) {
  PumpState& s = S();
  std::deque<std::shared_ptr<Sent>> orphans;
  {
    std::lock_guard<std::mutex> g(s.mutex);
    s.procs.erase(handle);
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [&](const Posted& p) { return p.handle == handle; }),
                   s.posted.end());
    for (auto it = s.sent.begin(); it != s.sent.end();) {
      if ((*it)->m.handle == handle) {
        orphans.push_back(*it);
        it = s.sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Senders whose message was still queued are released here with result 0. This happens outside
  // the lock, which they do not need to wake up.
  for (auto& o : orphans) o->done.Set();
  if (OnPumpThread()) {
    for (auto it = s.timers.begin(); it != s.timers.end();) {
      if (it->first.first == handle)
        it = s.timers.erase(it);
      else
        ++it;
    }
  }
}

bool PostWindowMessage(WindowHandle handle, uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  {
    std::lock_guard<std::mutex> g(S().mutex);
    // Checked under the same lock as the push, so RemoveHandle cannot come in between and leave a
    // message queued for a handle that is gone.
    if (!S().procs.count(handle)) return false;
    S().posted.push_back(Posted{handle, message, wparam, lparam});
  }
  // Called after the block because WakePump locks the same mutex, which is not recursive.
  WakePump();
  return true;
}

std::intptr_t SendWindowMessage(WindowHandle handle, uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  // The pump thread must not queue and wait here: it would be waiting for itself.
  if (OnPumpThread()) {
    auto proc = ProcOf(handle);
    return proc ? (*proc)(message, wparam, lparam) : 0;
  }
  // Shared with the queue, so the item lives until both the sender and the pump have let go of it.
  auto item = std::make_shared<Sent>();
  item->m = Posted{handle, message, wparam, lparam};
  {
    std::lock_guard<std::mutex> g(S().mutex);
    if (!S().procs.count(handle)) return 0;
    S().sent.push_back(item);
  }
  WakePump();
  item->done.Wait();
  return item->result;
}

uint32_t SetTimer(WindowHandle handle, uint32_t timerId, uint32_t intervalMs, TimerProc proc) {
  if (timerId == 0) return 0;
  BindPumpThread();
  Timer t;
  // At least 1 ms, so that a re-armed timer is not due again in the same tick.
  t.interval = std::max<uint32_t>(intervalMs, 1);
  t.due = TickCount() + t.interval;
  t.proc = std::move(proc);
  S().timers[{handle, timerId}] = std::move(t);
  return timerId;
}

bool KillTimer(WindowHandle handle, uint32_t timerId) { return S().timers.erase({handle, timerId}) != 0; }

// Serves both kinds of wait in PumpOnce: the flag and cv for the one without a desktop, the pushed
// event for the one with it.
void WakePump() {
  {
    std::lock_guard<std::mutex> g(S().mutex);
    S().wake = true;
  }
  S().cv.notify_all();
  detail::PushDesktopWake();
}

void PostQuit(int code) {
  // The code is stored before the flag, so a loop that sees the flag also reads the matching code.
  S().quitCode = code;
  S().quit = true;
  WakePump();
}

bool QuitRequested() { return S().quit; }

bool EndRequested() { return S().quit || detail::DesktopQuitPending(); }

void ResetQuit() {
  S().quit = false;
  S().quitCode = 0;
}

// Works first, and waits only when that pass found nothing, then works once more. The wait ends at
// the nearest timer: with timeoutMs 100 and a timer due in 30 ms it lasts at most about 30 ms.
bool PumpOnce(uint32_t timeoutMs) {
  BindPumpThread();
  if (S().quit) return false;
  if (DoWork() || S().quit) return !S().quit;
  const uint32_t wait = NextTimerWait(timeoutMs);
  if (wait > 0) {
    if (detail::DesktopActive()) {
      {
        std::lock_guard<std::mutex> g(S().mutex);
        S().wake = false;
      }
      detail::WaitDesktopEvent(wait);
    } else {
      std::unique_lock<std::mutex> lk(S().mutex);
      // The condition is tested under the lock before sleeping, so anything queued since DoWork
      // ends the wait at once.
      S().cv.wait_for(lk, std::chrono::milliseconds(wait), [] {
        return S().wake || !S().posted.empty() || !S().sent.empty();
      });
      S().wake = false;
    }
  }
  DoWork();
  return !S().quit;
}

void PumpWindowEvents() {
  BindPumpThread();
  RunPassHooks();
  detail::DispatchDesktopEvents(false);
  detail::PaintInvalidWindows();
}

int RunMessageLoop() {
  while (PumpOnce(100)) {
  }
  return S().quitCode;
}

void BindPumpThread() {
  std::lock_guard<std::mutex> g(S().threadMutex);
  // The first caller stays the UI thread; later calls from other threads change nothing.
  if (!S().bound) {
    S().uiThread = std::this_thread::get_id();
    S().bound = true;
  }
}

bool OnPumpThread() {
  std::lock_guard<std::mutex> g(S().threadMutex);
  return S().bound && S().uiThread == std::this_thread::get_id();
}

}  // namespace platform
