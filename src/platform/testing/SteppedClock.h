#pragma once

#include <functional>

namespace platform::testing {

// While it lives, the runtime's clock (Microseconds, Ticks, time slices, every platform::Timer,
// Thread::Sleep and the scripted answers' delays) stands still until the test moves it. What a
// test sees then follows from the order of events, not from how busy the machine is: a timer of
// 5 ms fires twice in advance(10), a thread asleep for 60 ms wakes exactly when the clock passes
// 60 ms, and a Yield switches only when the clock has passed the end of its slice.
//
// So a thread that spins on Yield waiting for something never gets switched out unless time is
// spent in it (spend): let threads under a stepped clock wait with Sleep or waitUntil.
// One at a time, on the main thread. The clock goes on from where it was stepped to, so time
// never runs backwards.
class SteppedClock {
public:
    SteppedClock();
    ~SteppedClock();
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    // Moves the clock `ms` forward from the main thread. On the way each timer fires and each
    // sleeping thread wakes at its own moment, and after each moment the threads run until none
    // is ready before the clock moves on.
    void advance(double ms);

    // Moves the clock forward from event to event (a timer, a wake-up, and while anything waits
    // for a condition, every millisecond) until predicate() is true; false when it is still false
    // after `maxMs`, or at once when nothing is left that could make it true.
    bool advanceUntil(const std::function<bool()>& predicate, double maxMs);

    // Runs the threads that are ready, without moving the clock, until none is.
    void settle();

    // The time a piece of work takes: moves the clock forward without running anything else. May
    // be called from a thread; a slice that ends meanwhile makes that thread's next Yield switch,
    // and timers that came due fire at the next turn of the event loop.
    static void spend(double ms);

    // Milliseconds since the clock was stepped.
    double elapsedMs() const;

    // The stepped clock in use, or null. processEventsFor and processUntil (EventLoop.h) move it.
    static SteppedClock* active();

private:
    double m_startUs = 0;
};

} // namespace platform::testing
