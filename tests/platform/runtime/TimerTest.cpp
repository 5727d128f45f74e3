// Timers: modes, the Action's guard against re-entry, failures, and firing during waits.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/SteppedClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Timer;
using platform::testing::processEventsFor;
using platform::testing::processUntil;
using platform::testing::SteppedClock;

namespace {

TEST(Timer, IsOffUntilAModeIsSet)
{
    SteppedClock clock;
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    // A period alone arms nothing: the 20 ms below span twenty periods and the count still stays
    // at 0.
    timer.Period = 1;
    clock.advance(20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer.Mode, 0);
}

TEST(Timer, ModeOneFiresOnceAndThenReadsOff)
{
    SteppedClock clock;
    Timer timer;
    int fired = 0;
    // Starts at a value the Action cannot record as off, so a shot that never ran cannot pass for
    // the expected 0.
    int modeSeenInAction = -1;
    timer.Action = [&] {
        ++fired;
        // A single-shot timer already reads 0 while its Action runs, not only after the Action has
        // returned.
        modeSeenInAction = timer.Mode;
    };
    timer.Period = 5;
    timer.Mode = 1;
    clock.advance(4.9);
    EXPECT_EQ(fired, 0) << "fired before its period";
    clock.advance(0.1);
    EXPECT_EQ(fired, 1);
    clock.advance(30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(modeSeenInAction, 0);
    EXPECT_EQ(timer.Mode, 0);
    // Setting the mode again re-arms it.
    timer.Mode = 1;
    // The period of 5 ms was kept from before, so setting the mode alone brings the second shot
    // after one more period.
    clock.advance(5);
    EXPECT_EQ(fired, 2);
}

TEST(Timer, ModeTwoRepeatsUntilSwitchedOff)
{
    SteppedClock clock;
    Timer timer;
    int fired = 0;
    timer.Action = [&] {
        // The firings fall at 2, 4 and 6 ms, which gives three by 7 ms. The fourth, at 8 ms,
        // switches the timer off from inside its own Action, so the 30 ms that follow add nothing
        // more.
        if (++fired == 4)
            timer.Mode = 0;
    };
    timer.Period = 2;
    timer.Mode = 2;
    clock.advance(7);
    EXPECT_EQ(fired, 3);
    clock.advance(30);
    EXPECT_EQ(fired, 4);
}

TEST(Timer, AnActionIsNeverReentered)
{
    Timer timer;
    int depth = 0;
    int deepest = 0;
    int fired = 0;
    timer.Action = [&] {
        ++fired;
        // The depth is 1 for a firing from outside and would reach 2 if the Action were entered
        // again before its decrement.
        deepest = std::max(deepest, ++depth);
        // While the Action runs its own loops (a modal wait, yields, nested event processing)
        // the timer keeps coming due, also after the Action restarted it.
        if (fired <= 2) {
            // Only the first two firings take this long way; the later ones return at once, so the
            // count soon reaches 5.
            timer.Reset();
            processEventsFor(15);
            platform::Yield();
            bool later = false;
            Timer other;
            // The guard belongs to each timer by itself: this second one must still fire inside
            // the first one's Action, or the wait below would not end.
            other.Action = [&] { later = true; };
            other.Period = 5;
            other.Mode = 1;
            platform::waitUntil([&] { return later; });
        }
        --depth;
    };
    timer.Period = 1;
    timer.Mode = 2;
    ASSERT_TRUE(processUntil([&] { return fired >= 5; }, 3000));
    timer.Mode = 0;
    EXPECT_EQ(deepest, 1);
}

TEST(Timer, AFiringAskedForDuringItsActionIsNotLost)
{
    // Set to fire once while its Action runs (something it waits on asks for another round), and
    // due before the Action ends: the firing comes after, so Mode 1 never stands for nothing.
    SteppedClock clock;
    Timer timer;
    int fired = 0;
    timer.Action = [&] {
        if (++fired > 1)
            return;
        timer.Mode = 1;
        clock.advance(10); // past its period, while the Action still runs
        EXPECT_EQ(fired, 1);
    };
    timer.Period = 5;
    timer.Mode = 1;
    clock.advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer.Mode, 1);
    clock.advance(5);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(timer.Mode, 0);
    clock.advance(30);
    EXPECT_EQ(fired, 2);
}

TEST(Timer, FiresWhileAThreadWaitsInAModalWait)
{
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.Period = 2;
    timer.Mode = 2;
    class Waiter : public platform::Thread {
    public:
        // Null until the test sets it; the condition in Event_Run dereferences it without a check,
        // so it has to be set before Run.
        int* fired = nullptr;
        int seen = 0;
        void Event_Run() override
        {
            // The Action only counts and does not call wakeWaiters, so the wait notices the fifth
            // firing through its own polling.
            platform::waitUntil([this] { return *fired >= 5; });
            seen = *fired;
        }
    };
    // Run throws std::logic_error for a thread that no shared_ptr owns, so this one cannot be a
    // plain local.
    auto waiter = std::make_shared<Waiter>();
    waiter->fired = &fired;
    waiter->Run();
    ASSERT_TRUE(processUntil([&] { return waiter->State() == platform::Thread::NotRunning; }, 3000));
    timer.Mode = 0;
    // The machine's clock drives this test, and the timer may fire again before the thread looks,
    // so more than 5 is also right.
    EXPECT_GE(waiter->seen, 5);
}

TEST(Timer, AFailingActionIsReportedAndTheTimerGoesOn)
{
    std::vector<std::string> reports;
    auto previous = platform::setUncaughtReporter([&](const std::string& text) { reports.push_back(text); });
    Timer timer;
    timer.setName("ListTimer");
    int fired = 0;
    timer.Action = [&] {
        ++fired;
        throw platform::NilObjectException();
    };
    timer.Period = 2;
    timer.Mode = 2;
    // An expectation rather than an assertion, because the test has to go on to restore the
    // reporter, whose replacement refers to the local vector.
    EXPECT_TRUE(processUntil([&] { return fired >= 3; }, 2000));
    timer.Mode = 0;
    platform::setUncaughtReporter(previous);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0], "An exception of class NilObjectException was not handled in ListTimer.Action.");
}

TEST(Timer, MayBeDestroyedByItsOwnAction)
{
    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "stepped clock" : "machine clock");
        // Declared before the timer, so in the stepped round the clock outlives it; in the other
        // round it stays empty.
        std::optional<SteppedClock> clock;
        if (stepped)
            clock.emplace();
        auto timer = std::make_unique<Timer>();
        int fired = 0;
        timer->Action = [&] {
            ++fired;
            timer.reset(); // a window closing itself from its timer
        };
        timer->Period = 1;
        timer->Mode = 2;
        if (clock)
            clock->advance(20);
        else
            ASSERT_TRUE(processUntil([&] { return fired == 1; }, 2000));
        // With a period of 1 ms, anything left of the destroyed timer would have some twenty
        // chances to fire here.
        processEventsFor(20);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(timer, nullptr);
    }
}

TEST(Timer, ResetAndPeriodStartTheCountdownAnew)
{
    SteppedClock clock;
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.Period = 60;
    timer.Mode = 1;
    // Reset keeps pushing the single shot away.
    for (int i = 0; i < 5; ++i) {
        // Each step stays 10 ms short of the period. Without the Reset the shot would come at 60
        // ms; with it, 250 ms pass without one, and the last Reset puts it at 310 ms.
        clock.advance(50);
        timer.Reset();
    }
    EXPECT_EQ(fired, 0);
    clock.advance(59);
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    EXPECT_EQ(fired, 1);
    timer.Mode = 1;
    clock.advance(30);
    // Half of the 60 ms countdown has passed here. The new period replaces what is left of it, so
    // the shot comes 1 ms from now instead of 30.
    timer.Period = 1;
    clock.advance(1);
    EXPECT_EQ(fired, 2) << "a new period counts from when it was set";
}

TEST(Timer, SwitchingClocksKeepsArmedTimersRunning)
{
    // A timer armed before a test steps the clock fires on the stepped clock, and one armed on
    // the stepped clock fires on the machine's again afterwards.
    Timer before;
    int firedBefore = 0;
    before.Action = [&] { ++firedBefore; };
    before.Period = 10;
    before.Mode = 2;
    Timer during;
    int firedDuring = 0;
    during.Action = [&] { ++firedDuring; };
    {
        SteppedClock clock;
        during.Period = 5;
        during.Mode = 2;
        // 30 ms hold three periods of 10 and six of 5, for the timer armed before the clock was
        // stepped as well as for the one armed on it.
        clock.advance(30);
        EXPECT_EQ(firedBefore, 3);
        EXPECT_EQ(firedDuring, 6);
    }
    EXPECT_TRUE(processUntil([&] { return firedBefore > 3 && firedDuring > 6; }, 2000));
    before.Mode = 0;
    during.Mode = 0;
}

// A repeating timer that parks stops firing until its watch sees a change, then fires on the beat
// it kept: at the next beat after the change, or at once when the change came in an event that
// ran past a beat. Setting Mode ends the rest like any restart.
TEST(Timer, AParkedTimerRestsUntilItsWatchSeesAChangeAndKeepsItsBeat)
{
    SteppedClock clock;
    Timer timer;
    std::vector<double> firedAt;
    bool work = false;
    timer.Action = [&] {
        firedAt.push_back(clock.elapsedMs());
        work = false;
        timer.park([&] { return work; });
    };
    timer.Period = 100;
    timer.Mode = 2;
    clock.advance(1000);
    EXPECT_EQ(firedAt, std::vector<double>{100});
    EXPECT_TRUE(timer.isParked());
    EXPECT_EQ(timer.Mode, 2);

    // Something changes in an event at 1250: the timer fires at its beat of 1300.
    Timer event;
    std::function<void()> happen = [&] { work = true; };
    event.Action = [&] { happen(); };
    auto happenAt = [&](double ms) {
        event.Period = static_cast<int>(ms - clock.elapsedMs());
        event.Mode = 1;
    };
    happenAt(1250);
    clock.advance(350);
    EXPECT_EQ(firedAt, (std::vector<double>{100, 1300}));

    // An event from 1420 to 1520 changes something: the beat of 1500 has passed, so it fires at
    // once, and its next beat is still 1600.
    happen = [&] {
        work = true;
        SteppedClock::spend(100);
    };
    happenAt(1420);
    clock.advance(150);
    EXPECT_EQ(firedAt, (std::vector<double>{100, 1300, 1520}));
    happen = [&] { work = true; };
    happenAt(1550);
    clock.advance(2000 - clock.elapsedMs());
    EXPECT_EQ(firedAt, (std::vector<double>{100, 1300, 1520, 1600}));

    // A restart ends the rest: the countdown starts anew.
    timer.Mode = 2;
    EXPECT_FALSE(timer.isParked());
    clock.advance(150);
    EXPECT_EQ(firedAt.back(), 2100);
    EXPECT_TRUE(timer.isParked());
    timer.Mode = 0;
    // A timer that is off has nothing to park.
    timer.park([] { return true; });
    EXPECT_FALSE(timer.isParked());
}

// On the machine's clock the event loop looks at the watch before it waits.
TEST(Timer, AParkedTimerOnTheMachinesClockWakesForAChangeMadeInAnEvent)
{
    Timer timer;
    int fired = 0;
    bool work = false;
    timer.Action = [&] {
        ++fired;
        work = false;
        timer.park([&] { return work; });
    };
    timer.Period = 20;
    timer.Mode = 2;
    ASSERT_TRUE(processUntil([&] { return fired == 1; }, 2000));
    processEventsFor(200);
    EXPECT_EQ(fired, 1) << "fired while parked";
    Timer event;
    event.Action = [&] { work = true; };
    event.Period = 1;
    event.Mode = 1;
    EXPECT_TRUE(processUntil([&] { return fired == 2; }, 2000));
    timer.Mode = 0;
}

} // namespace
