#pragma once

#include <functional>

namespace platform {

// Waits until done() is true while timers, threads and user events keep running. Modal windows,
// message boxes and dialogs wait here.
// - Inside a thread: that thread is suspended (no nested event loop), so several threads can each
//   wait for their own dialog and carry on in any order.
// - On the main thread: runs a nested event loop until done().
// Nothing polls: done() is checked when wakeWaiters() is called, after every event handler and
// timer action, and after the other threads' turns, so whatever done() reads must change in one
// of those or be followed by wakeWaiters (wakeWaitersFromAnyThread from a worker). The wait also
// ends, with done() still false, when the application quits; a killed thread unwinds from here.
// The runtime never calls done() re-entrantly.
void waitUntil(const std::function<bool()>& done);
// The same, ending after `limitMs` milliseconds at the latest (done() may then still be false):
// for a condition that time alone makes true.
void waitUntil(const std::function<bool()>& done, double limitMs);

// Tells the runtime that something a waiter may be waiting for has changed (a dialog closed), so
// that done() is checked again.
void wakeWaiters();

// The same, callable from any OS thread (a worker that has finished what a waiter waits for):
// the check is handed to the GUI thread's event loop.
void wakeWaitersFromAnyThread();

} // namespace platform
