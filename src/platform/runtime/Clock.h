#pragma once

// Platform internals: the clock behind Microseconds, Ticks, time slices, timers and Sleep.
// Normally the machine's steady clock; while a test steps it (platform/testing/SteppedClock.h),
// a clock that stands still until it is moved, so that what happens at which moment no longer
// depends on how busy the machine is. Main thread only, except that the slice ticker reads the
// stepped flag.

#include <limits>

namespace platform::detail {

bool isClockStepped();

// Switches between the machine's clock and the stepped one. The stepped clock starts where the
// machine's stands, and the machine's resumes where the stepped one stopped: time never runs
// backwards.
// Armed timers start their countdown anew on the new clock.
void setClockStepped(bool stepped);

// Moves the stepped clock forward by `us` (a negative step does nothing). Ends the time slice
// when the new time is past it, and has due timers fire and due sleepers wake at the next turn
// of the event loop.
void moveSteppedClock(double us);

// When the next timer is due on the stepped clock (infinity when none is armed).
double nextTimerDueUs();
// Fires every timer that is due on the stepped clock, each once, earliest first.
void fireDueTimers();
// Has due timers fire at the next turn of the event loop.
void postTimerCheck();
// Has every parked timer (Timer::park) look whether its watch says it has work: what the event
// loop does when it is about to wait; the stepped clock's settling does it too.
void checkParkedTimers();
// Restarts the countdown of every armed timer on the clock now in use.
void rearmTimers();

inline constexpr double kNever = std::numeric_limits<double>::infinity();

} // namespace platform::detail
