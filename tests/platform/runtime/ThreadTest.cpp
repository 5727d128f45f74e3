// Cooperative threads: turns, sleeps, waits, kills and failures, as the program's threads rely
// on them.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/SteppedClock.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Thread;
using platform::testing::processEventsFor;
using platform::testing::processUntil;
using platform::testing::SteppedClock;
using testsupport::CountingThread;
using testsupport::FunctionThread;

namespace {

std::shared_ptr<FunctionThread> startThread(std::function<void()> body)
{
    return testsupport::runInThread(std::move(body));
}

bool finished(const std::shared_ptr<FunctionThread>& t)
{
    return t->State() == Thread::NotRunning;
}

// Collects default reports for the length of a test.
class ReportCollector {
public:
    ReportCollector()
    {
        m_previous = platform::setUncaughtReporter([this](const std::string& text) { texts.push_back(text); });
    }
    ~ReportCollector() { platform::setUncaughtReporter(m_previous); }
    std::vector<std::string> texts;

private:
    std::function<void(const std::string&)> m_previous;
};

TEST(Thread, StartsAtTheNextPassAndEndsNotRunning)
{
    bool ran = false;
    auto t = startThread([&] { ran = true; });
    EXPECT_FALSE(ran) << "Run only schedules the thread";
    EXPECT_EQ(t->State(), Thread::Running);
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 2000));
    EXPECT_TRUE(ran);
}

TEST(Thread, AThreadAndATimerInterleave)
{
    // Each iteration of the thread takes longer than its slice, so every Yield switches and the
    // timer, due every 2 ms, fires between every two iterations.
    SteppedClock clock;
    std::string trace;
    platform::Timer timer;
    timer.Action = [&] { trace += 'T'; };
    timer.Period = 2;
    timer.Mode = 2;
    auto t = startThread([&] {
        for (int i = 0; i < 40; ++i) {
            trace += 'f';
            SteppedClock::spend(3);
            platform::Yield();
        }
    });
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(t); }, 1000));
    timer.Mode = 0;
    const std::string iterations = trace.substr(trace.find('f'), trace.rfind('f') - trace.find('f') + 1);
    EXPECT_EQ(iterations.find("ff"), std::string::npos) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 'f'), 40);
}

TEST(Thread, TwoThreadsTakeTurnsAtTheirYields)
{
    SteppedClock clock;
    std::string trace;
    auto body = [&](char name) {
        for (int i = 0; i < 20; ++i) {
            trace += name;
            SteppedClock::spend(3);
            platform::Yield();
        }
    };
    auto a = startThread([&] { body('a'); });
    auto b = startThread([&] { body('b'); });
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(a) && finished(b); }, 1000));
    std::string alternating;
    for (int i = 0; i < 20; ++i)
        alternating += "ab";
    EXPECT_EQ(trace, alternating);
}

TEST(Thread, AYieldWithNoSwitchDueDoesNotSwitch)
{
    // While the slice lasts a Yield returns at once, in a thread and on the main thread, even
    // though another thread is ready; the first Yield after the slice ends switches.
    SteppedClock clock;
    std::string trace;
    auto yielder = startThread([&] {
        for (int i = 0; i < 1000; ++i) {
            trace += 'y';
            platform::Yield();
        }
        SteppedClock::spend(2);
        platform::Yield();
        trace += '|';
    });
    auto other = startThread([&] { trace += 'o'; });
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(yielder) && finished(other); }, 100));
    EXPECT_EQ(trace, std::string(1000, 'y') + "o|");

    platform::Yield(); // a fresh main slice
    bool ran = false;
    auto ready = startThread([&] { ran = true; });
    for (int i = 0; i < 1000; ++i)
        platform::Yield();
    EXPECT_FALSE(ran) << "the main thread switched before its slice ended";
    SteppedClock::spend(2);
    platform::Yield();
    EXPECT_TRUE(ran);
}

struct ShareCase {
    int lowPriority;
    int highPriority;
    double share; // turns of the high one per turn of the low one
};

std::ostream& operator<<(std::ostream& out, const ShareCase& c)
{
    return out << "priorities " << c.lowPriority << " and " << c.highPriority;
}

class PriorityShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(PriorityShare, FollowsTheRatioOfThePriorities)
{
    // Two busy threads, each iteration taking 0.1 ms: a thread's slice, and so its share of
    // the iterations, grows with its priority, up to a cap that keeps the interface alive.
    const ShareCase c = GetParam();
    SteppedClock clock;
    int total = 0;
    auto busy = [&total](int& mine) {
        while (total < 6000) {
            ++mine;
            ++total;
            SteppedClock::spend(0.1);
            platform::Yield();
        }
    };
    int low = 0;
    int high = 0;
    auto lowThread = std::make_shared<FunctionThread>([&] { busy(low); });
    auto highThread = std::make_shared<FunctionThread>([&] { busy(high); });
    lowThread->Priority = c.lowPriority;
    highThread->Priority = c.highPriority;
    lowThread->Run();
    highThread->Run();
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(lowThread) && finished(highThread); }, 10000));
    ASSERT_GT(low, 0);
    EXPECT_NEAR(static_cast<double>(high) / low, c.share, c.share * 0.1) << high << " against " << low;
}

INSTANTIATE_TEST_SUITE_P(Threads, PriorityShare,
                         ::testing::Values(ShareCase{5, 5, 1.0}, ShareCase{5, 10, 2.0}, ShareCase{1, 5, 5.0},
                                           ShareCase{5, 100, 5.0}));

TEST(Thread, ASleepingThreadLetsOthersRun)
{
    SteppedClock clock;
    auto counter = testsupport::startCounting(CountingThread::Pace::Sleep);
    int duringSleep = -1;
    auto sleeper = startThread([&] {
        const int before = counter->count();
        Thread::Current()->Sleep(60);
        duringSleep = counter->count() - before;
    });
    clock.advance(1);
    EXPECT_EQ(sleeper->State(), Thread::Sleeping);
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(sleeper); }, 100));
    EXPECT_NEAR(clock.elapsedMs(), 60, 1);
    // The counter naps 1 ms per turn, so it had one turn per millisecond of the sleep.
    EXPECT_NEAR(duringSleep, 60, 1);
    counter->stop();
    clock.advance(2);
    EXPECT_EQ(counter->State(), Thread::NotRunning);
}

TEST(Thread, SleepCalledOnAnotherThreadHoldsItBackThatLong)
{
    // From a thread and from the main thread, on a thread that naps 1 ms between its turns.
    for (const bool fromAThread : {true, false}) {
        SCOPED_TRACE(fromAThread ? "from a thread" : "from the main thread");
        SteppedClock clock;
        auto counter = testsupport::startCounting(CountingThread::Pace::Sleep);
        clock.advance(5);
        const int before = counter->count();
        if (fromAThread) {
            auto sender = startThread([&] { counter->Sleep(50); });
            clock.settle();
            ASSERT_TRUE(finished(sender));
        } else {
            counter->Sleep(50);
        }
        EXPECT_EQ(counter->State(), Thread::Sleeping);
        clock.advance(49);
        EXPECT_EQ(counter->count(), before) << "resumed before the 50 ms were up";
        clock.advance(2);
        EXPECT_GT(counter->count(), before);
        counter->stop();
        clock.advance(2);
    }
}

TEST(Thread, MainThreadYieldGivesThreadsATurn)
{
    bool flag = false;
    auto t = startThread([&] { flag = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Plain work on the main thread that only yields, as the database read does.
    while (!flag && std::chrono::steady_clock::now() < end)
        platform::Yield();
    EXPECT_TRUE(flag);
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 2000));
}

TEST(Thread, CurrentAndIsInsideThread)
{
    EXPECT_EQ(Thread::Current(), nullptr);
    EXPECT_FALSE(platform::isInsideThread());
    Thread* seen = nullptr;
    bool inside = false;
    auto t = startThread([&] {
        seen = Thread::Current();
        inside = platform::isInsideThread();
    });
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 2000));
    EXPECT_EQ(seen, t.get());
    EXPECT_TRUE(inside);
}

TEST(Thread, AFailureEscapingAThreadIsReportedAndTheOthersGoOn)
{
    ReportCollector reports;
    class FailingThread : public Thread {
    public:
        void Event_Run() override
        {
            platform::Yield();
            throw platform::OutOfBoundsException("index 7 outside 0 to 3");
        }
    };
    auto failing = std::make_shared<FailingThread>();
    failing->Run();
    int after = 0;
    auto other = startThread([&] {
        for (int i = 0; i < 10; ++i) {
            ++after;
            Thread::Current()->Sleep(1);
        }
    });
    ASSERT_TRUE(processUntil([&] { return failing->State() == Thread::NotRunning && finished(other); }, 3000));
    EXPECT_EQ(after, 10);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_NE(reports.texts[0].find("OutOfBoundsException"), std::string::npos) << reports.texts[0];
    EXPECT_NE(reports.texts[0].find("FailingThread.Run"), std::string::npos) << reports.texts[0];
    EXPECT_NE(reports.texts[0].find("index 7 outside 0 to 3"), std::string::npos) << reports.texts[0];
    // The failed thread can be run again.
    failing->Run();
    ASSERT_TRUE(processUntil([&] { return failing->State() == Thread::NotRunning; }, 2000));
    EXPECT_EQ(reports.texts.size(), 2u);
}

TEST(Thread, TwoThreadsSuspendedInsideCatchBlocksKeepTheirOwnExceptions)
{
    // A enters its handler and waits; B enters its own on top and waits while A looks at its
    // exception and leaves its handler; then B looks at its own. With one exception state shared
    // by all stacks, A would see B's exception and end B's handler for it.
    bool aCaught = false;
    bool bCaught = false;
    bool aDone = false;
    std::string aSeen;
    std::string aRethrown;
    std::string bSeen;
    auto whatOf = [](const std::exception_ptr& e) -> std::string {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            return ex.what();
        }
    };
    auto a = startThread([&] {
        try {
            throw std::runtime_error("A");
        } catch (const std::exception&) {
            aCaught = true;
            platform::waitUntil([&] { return bCaught; });
            aSeen = whatOf(std::current_exception());
            try {
                throw;
            } catch (const std::runtime_error& e) {
                aRethrown = e.what();
            }
        }
        aDone = true;
    });
    ASSERT_TRUE(processUntil([&] { return aCaught; }, 2000));
    auto b = startThread([&] {
        try {
            throw std::runtime_error("B");
        } catch (const std::exception&) {
            bCaught = true;
            platform::waitUntil([&] { return aDone; });
            bSeen = whatOf(std::current_exception());
        }
    });
    ASSERT_TRUE(processUntil([&] { return finished(a) && finished(b); }, 3000));
    EXPECT_EQ(aSeen, "A");
    EXPECT_EQ(aRethrown, "A");
    EXPECT_EQ(bSeen, "B");
    EXPECT_EQ(std::current_exception(), nullptr) << "the main thread holds no exception afterwards";
    EXPECT_EQ(std::uncaught_exceptions(), 0);
}

TEST(Thread, WaitUntilInAThreadLetsOtherThreadsAndTimersRun)
{
    SteppedClock clock;
    bool released = false;
    int timerTurns = 0;
    int workerTurns = 0;
    bool waiterDone = false;
    platform::Timer timer;
    timer.Action = [&] { ++timerTurns; };
    timer.Period = 2;
    timer.Mode = 2;
    auto waiter = startThread([&] {
        platform::waitUntil([&] { return released; });
        waiterDone = true;
    });
    auto worker = startThread([&] {
        for (int i = 0; i < 20; ++i) {
            ++workerTurns;
            Thread::Current()->Sleep(2);
        }
        released = true;
        platform::wakeWaiters();
    });
    clock.settle();
    EXPECT_EQ(waiter->State(), Thread::Waiting);
    ASSERT_TRUE(clock.advanceUntil([&] { return waiterDone && finished(worker); }, 100));
    timer.Mode = 0;
    EXPECT_EQ(workerTurns, 20);
    // The worker's 20 naps of 2 ms end at 40 ms; the timer fired every 2 ms meanwhile.
    EXPECT_NEAR(clock.elapsedMs(), 40, 0.5);
    EXPECT_EQ(timerTurns, 20);
}

TEST(Thread, WaitingThreadsResumeInTheOrderTheirConditionsComeTrue)
{
    // Two dialogs shown from two threads: closing the first-opened one last must not hold the
    // other thread back (a nested loop per wait would return them in reverse order).
    bool closeA = false;
    bool closeB = false;
    std::string order;
    auto a = startThread([&] {
        platform::waitUntil([&] { return closeA; });
        order += 'a';
    });
    auto b = startThread([&] {
        platform::waitUntil([&] { return closeB; });
        order += 'b';
    });
    ASSERT_TRUE(processUntil([&] { return a->State() == Thread::Waiting && b->State() == Thread::Waiting; }, 2000));
    closeA = true;
    platform::wakeWaiters();
    ASSERT_TRUE(processUntil([&] { return finished(a); }, 2000));
    EXPECT_EQ(b->State(), Thread::Waiting);
    // Closed by an event handler (a timer's here, a button's in the program): noticed after the
    // handler without anyone calling wakeWaiters.
    platform::Timer closer;
    closer.Action = [&] { closeB = true; };
    closer.Period = 5;
    closer.Mode = 1;
    ASSERT_TRUE(processUntil([&] { return finished(b); }, 2000));
    EXPECT_EQ(order, "ab");
}

TEST(Thread, NothingWakesUpWhileThreadsWaitForWhatDoesNotHappen)
{
    // A thread and the main thread each wait for a condition that stays false: the runtime looks
    // at the conditions when something happens, never on a clock of its own.
    const platform::detail::Scheduler& scheduler = platform::detail::Scheduler::instance();
    bool never = false;
    auto waiter = startThread([&] { platform::waitUntil([&] { return never; }); });
    ASSERT_TRUE(processUntil([&] { return waiter->State() == Thread::Waiting; }, 2000));
    const uint64_t before = scheduler.passesRequested();
    processEventsFor(200);
    EXPECT_LE(scheduler.passesRequested() - before, 1u) << "a waiting thread polled";

    const uint64_t beforeMain = scheduler.passesRequested();
    const auto start = std::chrono::steady_clock::now();
    platform::waitUntil([&] { return never; }, 200);
    const double waitedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waitedMs, 199) << "the time limit ends the wait, not before";
    EXPECT_LE(scheduler.passesRequested() - beforeMain, 1u) << "the main thread's wait polled";
    EXPECT_EQ(waiter->State(), Thread::Waiting);

    never = true;
    platform::wakeWaiters();
    ASSERT_TRUE(processUntil([&] { return finished(waiter); }, 2000));
}

TEST(Thread, AWaitWithATimeLimitEndsByItselfInsideAThread)
{
    SteppedClock clock;
    bool ended = false;
    auto t = startThread([&] {
        platform::waitUntil([] { return false; }, 30);
        ended = true;
    });
    clock.advance(29);
    EXPECT_FALSE(ended);
    clock.advance(2);
    EXPECT_TRUE(ended);
    ASSERT_TRUE(clock.advanceUntil([&] { return finished(t); }, 10));
}

TEST(Thread, WaitUntilOnTheMainThreadRunsThreadsAndTimers)
{
    bool done = false;
    int threadTurns = 0;
    auto t = startThread([&] {
        for (int i = 0; i < 5; ++i) {
            ++threadTurns;
            Thread::Current()->Sleep(1);
        }
    });
    platform::Timer timer;
    timer.Action = [&] { done = threadTurns == 5; };
    timer.Period = 5;
    timer.Mode = 2;
    platform::waitUntil([&] { return done; });
    timer.Mode = 0;
    EXPECT_TRUE(done);
    EXPECT_TRUE(processUntil([&] { return finished(t); }, 2000));
}

TEST(Thread, SlotsInALoopNestedOnAThreadsStackCountAsTheMainThread)
{
    // Only firings inside the nested loop count: outside it no thread is running anyway.
    bool inNestedLoop = false;
    int turnsInside = 0;
    std::vector<Thread*> seenInside;
    std::vector<bool> insideThreadSeen;
    platform::Timer timer;
    timer.Action = [&] {
        if (!inNestedLoop)
            return;
        ++turnsInside;
        seenInside.push_back(Thread::Current());
        insideThreadSeen.push_back(platform::isInsideThread());
        platform::Yield(); // must not switch the thread out from under its nested loop
    };
    timer.Period = 1;
    timer.Mode = 2;
    Thread* seenAfter = nullptr;
    bool nestedLoopSawTurns = false;
    auto t = startThread([&] {
        // Some Qt code runs a nested event loop; timers fire inside it on this stack.
        inNestedLoop = true;
        nestedLoopSawTurns = processUntil([&] { return turnsInside >= 3; }, 5000);
        inNestedLoop = false;
        seenAfter = Thread::Current();
    });
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 6000));
    timer.Mode = 0;
    ASSERT_TRUE(nestedLoopSawTurns);
    EXPECT_EQ(seenInside, std::vector<Thread*>(seenInside.size(), nullptr));
    EXPECT_EQ(insideThreadSeen, std::vector<bool>(insideThreadSeen.size(), false));
    EXPECT_EQ(seenAfter, t.get());
}

TEST(Thread, KillUnwindsASuspendedThread)
{
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    bool unwound = false;
    bool passedKill = false;
    auto t = startThread([&] {
        Guard guard{unwound};
        platform::waitUntil([] { return false; });
        passedKill = true;
    });
    ASSERT_TRUE(processUntil([&] { return t->State() == Thread::Waiting; }, 2000));
    t->Kill();
    EXPECT_EQ(t->State(), Thread::NotRunning);
    ASSERT_TRUE(processUntil([&] { return unwound; }, 2000));
    EXPECT_FALSE(passedKill);
}

TEST(Thread, KillOnItselfEndsAtOnceAndAnExceptionHandlerCannotKeepItAlive)
{
    int afterKill = 0;
    bool unwound = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    auto t = startThread([&] {
        Guard guard{unwound};
        try {
            Thread::Current()->Kill();
        } catch (...) {
            // A careless catch-all swallows the unwinding; the next switch point unwinds again.
            ++afterKill;
        }
        platform::Yield();
        Thread::Current()->Sleep(1);
        ++afterKill;
    });
    ASSERT_TRUE(processUntil([&] { return unwound; }, 2000));
    EXPECT_EQ(afterKill, 1);
    EXPECT_EQ(t->State(), Thread::NotRunning);
}

TEST(Thread, KillBeforeItStartedMeansItNeverRuns)
{
    SteppedClock clock;
    bool ran = false;
    auto t = startThread([&] { ran = true; });
    t->Kill();
    clock.advance(20);
    EXPECT_FALSE(ran);
    EXPECT_EQ(t->State(), Thread::NotRunning);
}

TEST(Thread, SuspendHoldsAThreadUntilResume)
{
    SteppedClock clock;
    auto counter = testsupport::startCounting(CountingThread::Pace::Sleep);
    clock.advance(3);
    ASSERT_GT(counter->count(), 2);
    counter->Suspend();
    EXPECT_EQ(counter->State(), Thread::Suspended);
    const int held = counter->count();
    clock.advance(30);
    EXPECT_EQ(counter->count(), held);
    counter->Resume();
    clock.advance(3);
    EXPECT_GT(counter->count(), held + 2);
    counter->stop();
    clock.advance(2);
    EXPECT_EQ(counter->State(), Thread::NotRunning);
}

TEST(Thread, RunWhileRunningIsRefusedAndAnEndedThreadRunsAgain)
{
    int runs = 0;
    bool release = false;
    auto t = startThread([&] {
        ++runs;
        platform::waitUntil([&] { return release; });
    });
    EXPECT_THROW(t->Run(), platform::ThreadAlreadyRunningException);
    release = true;
    ASSERT_TRUE(processUntil([&] { return finished(t) && runs == 1; }, 2000));
    release = true;
    t->Run();
    ASSERT_TRUE(processUntil([&] { return finished(t) && runs == 2; }, 2000));
}

TEST(Thread, RunNeedsSharedOwnership)
{
    FunctionThread unowned([] {});
    EXPECT_THROW(unowned.Run(), std::logic_error);
    EXPECT_EQ(unowned.State(), Thread::NotRunning);
}

TEST(Thread, TheRuntimeKeepsAThreadAliveWhileItRuns)
{
    bool done = false;
    std::weak_ptr<FunctionThread> weak;
    {
        auto t = startThread([&] {
            Thread::Current()->Sleep(5);
            done = true;
        });
        weak = t;
    }
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(processUntil([&] { return done && weak.expired(); }, 2000));
}

TEST(Thread, MainThreadYieldsNestInsideEachOtherOnlyFourDeep)
{
    // Each timer's Action yields on the main thread, and that Yield's round of events fires the
    // next due timer, whose Action yields again: the chain stops growing at four Yields, the
    // remaining timers fire once the chain has unwound.
    SteppedClock clock;
    int depth = 0;
    int deepest = 0;
    int fired = 0;
    std::vector<std::unique_ptr<platform::Timer>> timers;
    for (int i = 0; i < 10; ++i) {
        auto timer = std::make_unique<platform::Timer>();
        timer->Action = [&] {
            ++fired;
            deepest = std::max(deepest, ++depth);
            SteppedClock::spend(1); // posts the next firing and ends the slice
            platform::Yield();
            --depth;
        };
        timer->Period = 1;
        timer->Mode = 1;
        timers.push_back(std::move(timer));
    }
    SteppedClock::spend(1);
    platform::Yield();
    clock.settle();
    EXPECT_EQ(deepest, 4);
    EXPECT_EQ(fired, 10);
}

TEST(Thread, LiveThreadsAreUnwoundWhenTheRuntimeShutsDown)
{
    // Threads in every state at the end of the program: their stacks are unwound, so every
    // destructor on them runs, and one that never started never runs. Shutting the runtime down
    // ends the process's threads for good, so this runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Guard {
                int& unwound;
                ~Guard() { ++unwound; }
            };
            int unwound = 0;
            bool lateStarterRan = false;
            bool pastAnySwitchPoint = false;
            auto waiting = startThread([&] {
                Guard guard{unwound};
                platform::waitUntil([] { return false; });
                pastAnySwitchPoint = true;
            });
            auto sleeping = startThread([&] {
                Guard guard{unwound};
                Thread::Current()->Sleep(1000000);
                pastAnySwitchPoint = true;
            });
            auto suspended = startThread([&] {
                Guard guard{unwound};
                Thread::Current()->Suspend();
                pastAnySwitchPoint = true;
            });
            auto stubborn = startThread([&] {
                Guard guard{unwound};
                try {
                    Thread::Current()->Sleep(1000000);
                } catch (...) {
                    // Swallows the first unwinding; the next switch point unwinds again.
                }
                platform::Yield();
                Thread::Current()->Sleep(1);
                pastAnySwitchPoint = true;
            });
            processUntil([&] { return waiting->State() == Thread::Waiting && sleeping->State() == Thread::Sleeping &&
                                      suspended->State() == Thread::Suspended && stubborn->State() == Thread::Sleeping; },
                         5000);
            auto lateStarter = startThread([&] { lateStarterRan = true; });
            platform::detail::Scheduler::instance().shutdown();
            const bool allEnded = finished(waiting) && finished(sleeping) && finished(suspended) && finished(stubborn) &&
                                  finished(lateStarter);
            std::_Exit(unwound == 4 && !lateStarterRan && !pastAnySwitchPoint && allEnded ? 0 : 10 + unwound);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Thread, DeepRecursionFitsTheStack)
{
    // A message box or the first text rendering inside a thread takes up to ~90 KiB of stack.
    std::function<int(int)> recurse = [&](int depth) -> int {
        volatile char pad[1024];
        pad[0] = static_cast<char>(depth);
        return depth == 0 ? pad[0] : recurse(depth - 1) + 1;
    };
    int result = -1;
    auto t = startThread([&] { result = recurse(300); });
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 2000));
    EXPECT_EQ(result, 300);
}

} // namespace
