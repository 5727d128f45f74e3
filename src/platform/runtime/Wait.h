#pragma once

#include <functional>

namespace platform {

// Waits until done() is true while timers, threads and user events keep running. Modal windows,
// message boxes and dialogs wait here.
// - Inside a thread: that thread is suspended (no nested event loop), so several threads can each
//   wait for their own dialog and carry on in any order.
// - On the main thread: runs a nested event loop until done().
// done() is checked promptly after wakeWaiters() and otherwise every few milliseconds. The wait
// also ends, with done() still false, when the application quits; a killed thread unwinds from
// here. The runtime never calls done() re-entrantly.
void waitUntil(const std::function<bool()>& done);

// Tells the runtime that something a waiter may be waiting for has changed (a dialog closed), so
// that done() is checked again at once instead of at the next poll.
void wakeWaiters();

// The same, callable from any OS thread (a worker that has finished what a waiter waits for):
// the check is handed to the GUI thread's event loop.
void wakeWaitersFromAnyThread();

} // namespace platform
