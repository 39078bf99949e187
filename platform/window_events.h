// Between platform/window and platform/pump: the desktop event queue.
#pragma once

#include <cstdint>

namespace platform::detail {

// True once a desktop window exists (the desktop's event queue is running).
bool DesktopActive();
// Hands every pending desktop event to its window; true when any came.
// Without input, only window events (expose, size, focus) are handled: input
// stays queued and close requests are kept for the next full dispatch.
bool DispatchDesktopEvents(bool deliverInput = true);
// Waits up to timeoutMs for a desktop event (or a wake-up) without taking it.
void WaitDesktopEvent(uint32_t timeoutMs);
// Wakes WaitDesktopEvent from any thread.
void PushDesktopWake();
// Calls OnPaint of every window that asked for it.
void PaintInvalidWindows();
// Whether the desktop asked the program to end (a signal, the session) and
// that request still waits in the queue for the next full dispatch.
bool DesktopQuitPending();

}  // namespace platform::detail
