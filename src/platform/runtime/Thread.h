#pragma once

#include "platform/core/Exceptions.h"

#include <memory>
#include <string>

namespace platform {

namespace detail {
struct ThreadFiber;
}

// Raised by Run on a thread that is already running.
class ThreadAlreadyRunningException : public RuntimeException {
public:
    explicit ThreadAlreadyRunningException(const std::string& what = "ThreadAlreadyRunningException")
        : RuntimeException(what)
    {
    }
};

// A cooperative thread. Its Event_Run runs on a fiber of its own on the GUI thread, switched
// only at Yield, Sleep and waits (message boxes, dialogs); it may touch any control. Nothing is
// preemptive, so nothing needs a lock.
//
// Ownership: the object must be owned by a std::shared_ptr (or platform::Ref) when Run is called;
// the runtime keeps a reference while the thread runs, so `std::make_shared<X>()->Run()` is
// fine. An exception escaping Event_Run ends this thread only and goes to the default report
// (Report.h); the other threads and the program go on.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    // The framework's values of State().
    enum StateValue { Running = 0, Waiting = 1, Suspended = 2, Sleeping = 3, NotRunning = 4 };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread's work.
    virtual void Event_Run() = 0;

    // Starts the thread; Event_Run begins at the runtime's next scheduling pass (after the caller
    // has returned to the event loop or yielded). A thread that has ended may be run again.
    void Run();
    // Called by the thread on itself: it does not run for `ms` milliseconds while everything else
    // does. Called on another thread: that thread is not resumed before `ms` have passed (one
    // already asleep sleeps at least that long; one waiting for a message box or dialog goes on
    // waiting for it).
    void Sleep(int ms);
    // Ends the thread. Called on itself it unwinds at once (destructors run) and does not return;
    // on another thread that thread is unwound at its next switch point and counts as not running
    // from now on. Killing a thread that is not running does nothing. The unwinding is an
    // exception of the runtime's own (isRuntimeUnwind in Report.h): a catch (...) that swallows
    // it only delays the end to the thread's next switch point, where it is raised again.
    void Kill();
    // Held back from running until Resume (a thread suspending itself switches out at once).
    void Suspend();
    void Resume();
    int State() const;

    // Relative share of time: 5 is normal; higher values get longer slices (a priority of 100
    // gets a few times more than 5, never so long that the user interface stalls).
    int Priority = 5;

    // The thread whose code is running now, or null on the main thread. Code running inside an
    // event loop nested on a thread's stack counts as the main thread.
    static Thread* Current();

    // Platform internals: the fiber and its scheduling state.
    detail::ThreadFiber* fiber() const { return m_fiber.get(); }

private:
    std::unique_ptr<detail::ThreadFiber> m_fiber;
};

} // namespace platform
