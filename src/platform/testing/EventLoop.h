#pragma once

#include "platform/core/Date.h"

#include <functional>

// Helpers for tests that need the event loop to run: timers to fire, threads to take turns,
// posted events to arrive. They run on the main thread of the test process.
namespace platform {
class Window;
}

namespace platform::testing {

// Runs the event loop (and with it timers and cooperative threads) for about `ms` milliseconds.
void processEventsFor(int ms);

// Runs the event loop until predicate() is true or `timeoutMs` have passed; returns whether the
// predicate became true. The predicate is checked after every round of events.
bool processUntil(const std::function<bool()>& predicate, int timeoutMs);

// Makes `window` the active window, as a click on it would (offscreen, nothing activates a
// window by itself), so that the menu commands it binds reach it.
void activateWindow(const Window& window);

// While it lives, every new platform::Date() is `now` (the clock of "today" in names and texts).
class FixedClock {
public:
    explicit FixedClock(const Date& now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace platform::testing
