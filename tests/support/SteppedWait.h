#pragma once

// Waiting for the program's own timers (the device poll, the list timer) without waiting for
// the wall clock: the clock is stepped from tick to tick, so a wait takes no longer than the
// work it waits for, and a busy machine cannot make it run out.

#include "platform/testing/EventLoop.h"
#include "platform/testing/SteppedClock.h"

#include <functional>
#include <optional>

namespace testsupport {

// processUntil on a stepped clock: the test's own when it has one, else one for this wait only.
// The clock goes on in real time afterwards.
inline bool steppedUntil(const std::function<bool()>& predicate, int maxMs)
{
    std::optional<platform::testing::SteppedClock> clock;
    if (!platform::testing::SteppedClock::active())
        clock.emplace();
    return platform::testing::processUntil(predicate, maxMs);
}

} // namespace testsupport
