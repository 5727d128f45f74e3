#pragma once

#include "platform/core/Date.h"

#include <functional>

// Helpers for tests that need the event loop to run: timers to fire, threads to take turns,
// posted events to arrive. They run on the main thread of the test process.
namespace platform::testing {

// Runs the event loop (and with it timers and cooperative threads) for about `ms` milliseconds.
// Under a stepped clock (SteppedClock.h) it moves that clock `ms` forward instead.
void processEventsFor(int ms);

// Runs the event loop until predicate() is true or `timeoutMs` have passed; returns whether the
// predicate became true. The predicate is checked after every round of events. Under a stepped
// clock it moves that clock from event to event instead (SteppedClock::advanceUntil), and gives
// up at once when nothing is left that could make the predicate true.
bool processUntil(const std::function<bool()>& predicate, int timeoutMs);

// While it lives, every new platform::Date() is `now` (the clock of "today" in names and texts).
class FixedClock {
public:
    explicit FixedClock(const Date& now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace platform::testing
