// Timers: modes, the Action's guard against re-entry, failures, and firing during waits.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Timer;
using platform::testing::processEventsFor;
using platform::testing::processUntil;

namespace {

TEST(Timer, IsOffUntilAModeIsSet)
{
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.Period = 1;
    processEventsFor(20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer.Mode, 0);
}

TEST(Timer, ModeOneFiresOnceAndThenReadsOff)
{
    Timer timer;
    int fired = 0;
    int modeSeenInAction = -1;
    timer.Action = [&] {
        ++fired;
        modeSeenInAction = timer.Mode;
    };
    timer.Period = 5;
    timer.Mode = 1;
    ASSERT_TRUE(processUntil([&] { return fired == 1; }, 2000));
    processEventsFor(30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(modeSeenInAction, 0);
    EXPECT_EQ(timer.Mode, 0);
    // Setting the mode again re-arms it.
    timer.Mode = 1;
    EXPECT_TRUE(processUntil([&] { return fired == 2; }, 2000));
}

TEST(Timer, ModeTwoRepeatsUntilSwitchedOff)
{
    Timer timer;
    int fired = 0;
    timer.Action = [&] {
        if (++fired == 4)
            timer.Mode = 0;
    };
    timer.Period = 2;
    timer.Mode = 2;
    ASSERT_TRUE(processUntil([&] { return fired == 4; }, 2000));
    processEventsFor(30);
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
        deepest = std::max(deepest, ++depth);
        // While the Action runs its own loops (a modal wait, yields, nested event processing)
        // the timer keeps coming due, also after the Action restarted it.
        if (fired <= 2) {
            timer.Reset();
            processEventsFor(15);
            platform::Yield();
            bool later = false;
            Timer other;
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

TEST(Timer, FiresWhileAThreadWaitsInAModalWait)
{
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.Period = 2;
    timer.Mode = 2;
    class Waiter : public platform::Thread {
    public:
        int* fired = nullptr;
        int seen = 0;
        void Event_Run() override
        {
            platform::waitUntil([this] { return *fired >= 5; });
            seen = *fired;
        }
    };
    auto waiter = std::make_shared<Waiter>();
    waiter->fired = &fired;
    waiter->Run();
    ASSERT_TRUE(processUntil([&] { return waiter->State() == platform::Thread::NotRunning; }, 3000));
    timer.Mode = 0;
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
    EXPECT_TRUE(processUntil([&] { return fired >= 3; }, 2000));
    timer.Mode = 0;
    platform::setUncaughtReporter(previous);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0], "An exception of class NilObjectException was not handled in ListTimer.Action.");
}

TEST(Timer, MayBeDestroyedByItsOwnAction)
{
    auto timer = std::make_unique<Timer>();
    int fired = 0;
    timer->Action = [&] {
        ++fired;
        timer.reset(); // a window closing itself from its timer
    };
    timer->Period = 1;
    timer->Mode = 2;
    ASSERT_TRUE(processUntil([&] { return fired == 1; }, 2000));
    processEventsFor(20);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(Timer, ResetAndPeriodStartTheCountdownAnew)
{
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.Period = 60;
    timer.Mode = 1;
    // Reset keeps pushing the single shot away.
    for (int i = 0; i < 5; ++i) {
        processEventsFor(20);
        timer.Reset();
    }
    EXPECT_EQ(fired, 0);
    timer.Period = 1;
    EXPECT_TRUE(processUntil([&] { return fired == 1; }, 2000));
}

} // namespace
