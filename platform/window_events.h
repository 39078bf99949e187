// Between platform/window and platform/pump: the desktop event queue.
#pragma once

#include <cstdint>

namespace platform::detail {

// True once a desktop window exists (the desktop's event queue is running).
bool DesktopActive();
// Hands every pending desktop event to its window; true when any came.
bool DispatchDesktopEvents();
// Waits up to timeoutMs for a desktop event (or a wake-up) without taking it.
void WaitDesktopEvent(uint32_t timeoutMs);
// Wakes WaitDesktopEvent from any thread.
void PushDesktopWake();
// Calls OnPaint of every window that asked for it.
void PaintInvalidWindows();

}  // namespace platform::detail
