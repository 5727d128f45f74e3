// The stepped clock: time stands still until a test moves it, moves every clock of the runtime
// together, and never runs backwards.

#include "platform/testing/SteppedClock.h"

#include "platform/runtime/Thread.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/ui/MsgBox.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::testing::SteppedClock;

TEST(SteppedClock, StandsStillUntilMovedAndNeverRunsBackwards)
{
    double stoppedAt = 0;
    {
        SteppedClock clock;
        const double start = platform::Microseconds();
        const int startTicks = platform::Ticks();
        // A real pause of 20 ms: a clock that still followed the machine would have moved by at
        // least 20000 microseconds when it is read again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.settle();
        EXPECT_EQ(platform::Microseconds(), start);
        clock.advance(1000);
        EXPECT_DOUBLE_EQ(platform::Microseconds() - start, 1000000.0);
        // 1000 ms make 60 ticks, so one tick is a sixtieth of a second, while Microseconds moves
        // by 1000000 in the same step.
        EXPECT_EQ(platform::Ticks() - startTicks, 60);
        SteppedClock::spend(0.5);
        EXPECT_DOUBLE_EQ(clock.elapsedMs(), 1000.5);
        platform::testing::processEventsFor(20);
        EXPECT_DOUBLE_EQ(clock.elapsedMs(), 1020.5) << "the event-loop helpers move it";
        // Read inside the block, because the stepped clock ends with it. By now it has moved
        // 1020.5 ms, far more than the machine did, so going back to plain machine time would make
        // Microseconds jump backwards.
        stoppedAt = platform::Microseconds();
    }
    // The machine's clock goes on from where the stepped one stopped, a whole second ahead.
    EXPECT_GE(platform::Microseconds(), stoppedAt);
}

TEST(SteppedClock, AdvanceRunsEachEventAtItsOwnMoment)
{
    // A timer and a sleeping thread, each seeing the clock at the moment it was due.
    SteppedClock clock;
    const double start = platform::Microseconds();
    std::vector<std::string> events;
    // Whole milliseconds since the start, cut off rather than rounded, so each event records the
    // moment it saw.
    auto at = [&] { return std::to_string(static_cast<int>((platform::Microseconds() - start) / 1000)); };
    platform::Timer timer;
    timer.Action = [&] { events.push_back("timer " + at()); };
    timer.Period = 4;
    timer.Mode = 2;
    // The sleep ends at 6, between the timer's beats at 4 and 8. If advance jumped straight to 10
    // and then ran what was due, these events would record 10 instead.
    auto sleeper = testsupport::runInThread([&] {
        platform::Thread::Current()->Sleep(6);
        events.push_back("thread " + at());
    });
    clock.advance(10);
    timer.Mode = 0;
    EXPECT_EQ(events, (std::vector<std::string>{"timer 4", "thread 6", "timer 8"}));
    EXPECT_TRUE(sleeper->done());
}

TEST(SteppedClock, AdvanceUntilStopsWhenNothingIsLeftToHappen)
{
    SteppedClock clock;
    bool flag = false;
    // With nothing due, the call gives up at once instead of using up its limit of 1000 ms, so the
    // elapsed time stays 0.
    EXPECT_FALSE(clock.advanceUntil([&] { return flag; }, 1000)) << "no timer, no sleeper, no waiter";
    EXPECT_EQ(clock.elapsedMs(), 0);

    platform::Timer timer;
    timer.Action = [&] { flag = true; };
    timer.Period = 250;
    timer.Mode = 1;
    // This try uses up its 100 ms. The next one needs only 150 more and stops when the flag turns
    // true, at 250, not at 100 + 1000.
    EXPECT_FALSE(clock.advanceUntil([&] { return flag; }, 100)) << "not within the limit";
    EXPECT_TRUE(clock.advanceUntil([&] { return flag; }, 1000));
    EXPECT_EQ(clock.elapsedMs(), 250);
}

TEST(SteppedClock, AScriptedDelayInAThreadEndsWhenTheClockGetsThere)
{
    SteppedClock clock;
    platform::testing::ScriptedAnswersScope script;
    platform::testing::expectMessageBox("Copy now?", 1, 1500);
    int answer = 0;
    auto asker = testsupport::runInThread([&] { answer = platform::MsgBox("Copy now?", 1); });
    // One millisecond short of the scripted 1500. The two steps together reach 1501, just past it.
    clock.advance(1499);
    EXPECT_EQ(answer, 0) << "answered before the delay";
    EXPECT_EQ(asker->State(), platform::Thread::Waiting);
    clock.advance(2);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(asker->done());
}

} // namespace
