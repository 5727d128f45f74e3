/*
 * Runs the event loop for a test, for a span of time or until a predicate holds, and pins the
 * current date. While a stepped clock is active both waits are handed to it and no QEventLoop is
 * started here.
 */
#include "platform/testing/EventLoop.h"

#include "platform/testing/SteppedClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform::testing {

void processEventsFor(int ms)
{
    if (SteppedClock* clock = SteppedClock::active()) {
        clock->advance(ms);
        return;
    }
    QEventLoop loop;
    // A negative time counts as 0, so the loop still runs until the timer fires.
    QTimer::singleShot(ms < 0 ? 0 : ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool processUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    if (predicate())
        return true;
    if (SteppedClock* clock = SteppedClock::active())
        return clock->advanceUntil(predicate, timeoutMs);
    QEventLoop loop;
    bool satisfied = false;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (predicate()) {
            satisfied = true;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeoutMs < 0 ? 0 : timeoutMs);
    loop.exec();
    // The last call catches a predicate that came true after the final 1 ms check, just before the
    // deadline ended the loop.
    return satisfied || predicate();
}

FixedClock::FixedClock(const Date& now)
{
    Date::setNowOverride(now.TotalSeconds());
}

FixedClock::~FixedClock()
{
    Date::clearNowOverride();
}

} // namespace platform::testing
