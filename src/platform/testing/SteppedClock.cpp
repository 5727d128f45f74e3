#include "platform/testing/SteppedClock.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Ticks.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform::testing {

namespace {

// A thread that never stops being ready (it spins without spending time) would keep settle
// going for ever; this many rounds of events is far beyond what any test needs.
constexpr int kMaxSettleRounds = 100000;
// While something waits for a condition that no timer announces, the clock moves this far at a
// time, as the runtime's own poll would look.
constexpr double kWaitStepUs = 1000.0;

SteppedClock* s_active = nullptr;

} // namespace

SteppedClock::SteppedClock()
{
    if (detail::isClockStepped())
        throw std::logic_error("only one SteppedClock at a time");
    detail::setClockStepped(true);
    m_startUs = Microseconds();
    s_active = this;
}

SteppedClock::~SteppedClock()
{
    s_active = nullptr;
    detail::setClockStepped(false);
}

SteppedClock* SteppedClock::active() { return s_active; }

void SteppedClock::settle()
{
    detail::Scheduler& scheduler = detail::Scheduler::instance();
    // Every thread that waits looks at its condition once more.
    scheduler.requestPass();
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!scheduler.hasReadyWork())
            break;
    }
    // Whatever the last round posted (a repaint, a deferred delete).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Nothing is left to do now: where the event loop would wait, parked timers look whether
    // they have work.
    detail::checkParkedTimers();
}

void SteppedClock::advance(double ms)
{
    const double target = Microseconds() + std::max(0.0, ms) * 1000.0;
    settle();
    // Something due now that does not go away when it is given its turn (a timer whose Action
    // waits in a modal loop) must not hold the clock still for ever.
    int dueWithoutProgress = 0;
    for (;;) {
        const double next = std::min(detail::nextTimerDueUs(), detail::Scheduler::instance().nextWakeUs());
        if (!(next <= target))
            break;
        if (next <= Microseconds() && ++dueWithoutProgress > kMaxSettleRounds)
            break;
        detail::moveSteppedClock(next - Microseconds());
        detail::fireDueTimers();
        settle();
    }
    detail::moveSteppedClock(target - Microseconds());
    detail::fireDueTimers();
    settle();
}

bool SteppedClock::advanceUntil(const std::function<bool()>& predicate, double maxMs)
{
    const double limit = Microseconds() + std::max(0.0, maxMs) * 1000.0;
    settle();
    while (!predicate()) {
        const detail::Scheduler& scheduler = detail::Scheduler::instance();
        double next = std::min(detail::nextTimerDueUs(), scheduler.nextWakeUs());
        if (scheduler.hasWaiters())
            next = std::min(next, Microseconds() + kWaitStepUs);
        if (!std::isfinite(next))
            return false; // nothing left that could happen
        if (next > limit)
            return false;
        // At least a microsecond: what is due now has had its turn in the last advance, and one
        // that is still due (an Action waiting in a modal loop) must not keep the clock still.
        advance(std::max(1.0, next - Microseconds()) / 1000.0);
    }
    return true;
}

void SteppedClock::spend(double ms) { detail::moveSteppedClock(ms * 1000.0); }

double SteppedClock::elapsedMs() const { return (Microseconds() - m_startUs) / 1000.0; }

} // namespace platform::testing
