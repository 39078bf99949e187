// The UI thread's message pump: messages posted or sent to window handles,
// window timers, wake-ups from other threads and the quit request, together
// with the desktop's events for the windows of platform/window.
//
// Timers coalesce as desktop window timers do: a due timer fires once, at
// most one tick is pending per timer, and a slow frame never causes a burst
// of catch-up ticks. Time is platform::TickCount(), so tests drive it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window.h"

namespace platform {

// Handles a message to a handle; the result goes back to a sender.
using MessageProc = std::function<std::intptr_t(uint32_t message, std::intptr_t wparam, std::intptr_t lparam)>;
using TimerProc = std::function<void(WindowHandle handle, uint32_t timerId)>;

// A fresh non-zero handle for something that only takes messages.
WindowHandle AllocateHandle();

// Messages to a handle go to its procedure; a handle may have one.
void SetMessageProc(WindowHandle handle, MessageProc proc);
// Drops the procedure, the handle's timers and its pending posted messages.
void RemoveHandle(WindowHandle handle);

// Any thread. False when the handle has no procedure (the caller keeps what
// the parameters point to).
bool PostWindowMessage(WindowHandle handle, uint32_t message, std::intptr_t wparam, std::intptr_t lparam);
// On the UI thread the procedure runs at once; from another thread the call
// waits until the UI thread has handled it. 0 when the handle has no procedure.
std::intptr_t SendWindowMessage(WindowHandle handle, uint32_t message, std::intptr_t wparam, std::intptr_t lparam);

// Starts or restarts a timer of the handle; returns the id, 0 on failure.
uint32_t SetTimer(WindowHandle handle, uint32_t timerId, uint32_t intervalMs, TimerProc proc);
bool KillTimer(WindowHandle handle, uint32_t timerId);

// Any thread: makes a waiting pump return.
void WakePump();
// Ends RunMessageLoop with the code.
void PostQuit(int code);
bool QuitRequested();
// UI thread: whether the program is asked to end, by PostQuit or by the
// desktop (a signal, the session) in a request the next PumpOnce takes. A
// blocking wait asks it between its short waits and gives up.
bool EndRequested();
// Clears a quit request, so the loop can run again (tests).
void ResetQuit();

// One pass: desktop events, sent and posted messages, due timers, paints.
// Waits up to timeoutMs for something to do when nothing is pending.
// Returns false once quit was requested.
bool PumpOnce(uint32_t timeoutMs);
// For a blocking wait on the UI thread: keeps the windows alive (expose,
// size, focus and their paints) without delivering input, posted messages
// or timers, which wait until the next PumpOnce. Never blocks; call it
// between short waits.
void PumpWindowEvents();

// UI thread: a hook that runs at the start of every PumpOnce and every
// PumpWindowEvents, so what a window shows of another thread's state stays
// current also while the UI thread waits. Returns its id.
int AddPumpHook(std::function<void()> hook);
void RemovePumpHook(int id);

// Runs until PostQuit; returns its code.
int RunMessageLoop();

// Makes the calling thread the UI thread (the first pump call does it too).
void BindPumpThread();
bool OnPumpThread();

}  // namespace platform
