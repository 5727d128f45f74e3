#pragma once

// Platform internals: the scheduler that runs the cooperative threads' fibers on the GUI thread.
// Passes are driven by low-priority posted events, which Qt also delivers inside nested event
// loops (a timer could not drive them: Qt never fires a timer again while its own handler is on
// the stack, so one fiber showing a modal would stop all the others).

#include "platform/runtime/ThreadFiber.h"

#include <cstdint>
#include <functional>
#include <vector>

class QObject;
class QTimer;
class QEventLoop;

namespace platform::detail {

class Scheduler {
public:
    static Scheduler& instance();

    // Called by Application: set-up once the GUI application exists, and the end of every
    // thread before it goes away.
    void attach();
    void shutdown();

    void start(ThreadFiber& fiber);
    void requestPass();
    void runPass();

    // The fiber whose code runs now, or null on the main thread (also inside an event loop
    // nested on a fiber's stack).
    ThreadFiber* currentFiber() const;

    // Switch points, called on the current fiber's own stack.
    void yieldCurrent(ThreadFiber& fiber);
    void sleepCurrent(ThreadFiber& fiber, int ms);
    // limitMs < 0: no time limit.
    void waitCurrent(ThreadFiber& fiber, const std::function<bool()>& done, double limitMs);
    void suspendCurrent(ThreadFiber& fiber);
    // Throws ThreadUnwind when the fiber was killed (unless it is already unwinding).
    void checkKilled(ThreadFiber& fiber);

    void mainYield();
    void mainWait(const std::function<bool()>& done, double limitMs);
    void wakeWaiters();
    // A pass, only when some thread or the main thread waits (after any event handler).
    void wakeWaitersIfAny();

    void scheduleWake(double atUs);
    // After a change of clock: the wake-up timer follows the clock now in use.
    void rearmWakes();

    // For a stepped clock (platform/testing/SteppedClock.h): when the next sleeping thread is
    // due, whether a thread is ready to run (or a pass is on its way), and whether any thread or
    // the main thread waits for a condition.
    double nextWakeUs() const;
    bool hasReadyWork() const;
    bool hasWaiters() const;
    // How many passes have been asked for since the process began: every wake-up of the
    // threads' machinery is one, so a program with nothing to do asks for none.
    uint64_t passesRequested() const { return m_passesRequested; }

private:
    struct MainWaiter {
        const std::function<bool()>* done;
        QEventLoop* loop;
        bool checking = false;
        double limitUs = 0; // 0: none
    };

    void runOnce(ThreadFiber& fiber);
    void finish(ThreadFiber& fiber);
    void switchOut(ThreadFiber& fiber);
    bool isLive(const ThreadFiber* fiber, uint64_t runId) const;
    bool checkWaiter(ThreadFiber& fiber);
    void checkMainWaiter(MainWaiter& waiter);
    void updateTimers();

    std::vector<ThreadFiber*> m_live;
    std::vector<MainWaiter*> m_mainWaiters;
    ThreadFiber* m_running = nullptr;
    QObject* m_object = nullptr;
    QTimer* m_wakeTimer = nullptr;
    double m_wakeAtUs = 0;
    bool m_passPosted = false;
    int m_mainYieldDepth = 0;
    uint64_t m_nextRunId = 1;
    uint64_t m_passesRequested = 0;

    friend class SchedulerObject;
};

// Time slices.
void armSlice(double ms);
double sliceMsForPriority(int priority);
inline constexpr double kMainSliceMs = 2.0;

bool isApplicationQuitting();
// From here on the application counts as quitting (no modal wait starts), without a Quit.
void markApplicationQuitting();

} // namespace platform::detail
