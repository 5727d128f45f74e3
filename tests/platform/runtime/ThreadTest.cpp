// Cooperative threads: turns, sleeps, waits, kills and failures, as the program's threads rely
// on them.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Thread;
using platform::testing::processUntil;

namespace {

// A thread whose body is a function, so each test states its own.
class FunctionThread : public Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override { m_body(); }

private:
    std::function<void()> m_body;
};

std::shared_ptr<FunctionThread> startThread(std::function<void()> body)
{
    auto t = std::make_shared<FunctionThread>(std::move(body));
    t->Run();
    return t;
}

bool finished(const std::shared_ptr<FunctionThread>& t)
{
    return t->State() == Thread::NotRunning;
}

// Busy work that yields like the program's loops do, for about `ms`.
void spinYielding(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        platform::Yield();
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
    std::vector<char> trace;
    platform::Timer timer;
    timer.Action = [&] { trace.push_back('T'); };
    timer.Period = 2;
    timer.Mode = 2;
    auto t = startThread([&] {
        for (int i = 0; i < 40; ++i) {
            trace.push_back('f');
            spinYielding(3);
        }
    });
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 5000));
    timer.Mode = 0;
    // The timer must have fired between the thread's first and last iteration, more than once.
    size_t first = 0;
    size_t last = 0;
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == 'f') {
            if (first == 0 && trace[0] != 'f')
                first = i;
            last = i;
        }
    int timerTurnsInside = 0;
    for (size_t i = first; i < last; ++i)
        timerTurnsInside += trace[i] == 'T';
    EXPECT_GE(timerTurnsInside, 5);
}

TEST(Thread, TwoThreadsTakeTurnsAtTheirYields)
{
    std::string trace;
    auto a = startThread([&] {
        for (int i = 0; i < 20; ++i) {
            trace += 'a';
            spinYielding(3);
        }
    });
    auto b = startThread([&] {
        for (int i = 0; i < 20; ++i) {
            trace += 'b';
            spinYielding(3);
        }
    });
    ASSERT_TRUE(processUntil([&] { return finished(a) && finished(b); }, 5000));
    // Neither ran to its end before the other began.
    EXPECT_LT(trace.find('b'), trace.rfind('a'));
    EXPECT_LT(trace.find('a'), trace.rfind('b'));
}

TEST(Thread, ASleepingThreadLetsOthersRun)
{
    int counter = 0;
    int duringSleep = -1;
    bool stop = false;
    auto sleeper = startThread([&] {
        const int before = counter;
        Thread::Current()->Sleep(60);
        duringSleep = counter - before;
    });
    auto worker = startThread([&] {
        while (!stop) {
            ++counter;
            Thread::Current()->Sleep(1);
        }
    });
    EXPECT_TRUE(processUntil([&] { return sleeper->State() == Thread::Sleeping; }, 2000));
    ASSERT_TRUE(processUntil([&] { return finished(sleeper); }, 3000));
    stop = true;
    ASSERT_TRUE(processUntil([&] { return finished(worker); }, 2000));
    EXPECT_GT(duringSleep, 3);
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
    EXPECT_TRUE(processUntil([&] { return waiter->State() == Thread::Waiting; }, 2000));
    ASSERT_TRUE(processUntil([&] { return waiterDone && finished(worker); }, 3000));
    timer.Mode = 0;
    EXPECT_EQ(workerTurns, 20);
    EXPECT_GE(timerTurns, 3);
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
    closeB = true;
    ASSERT_TRUE(processUntil([&] { return finished(b); }, 2000)) << "noticed by the poll, without wakeWaiters";
    EXPECT_EQ(order, "ab");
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
    Thread* seenInTimer = reinterpret_cast<Thread*>(1);
    bool insideInTimer = true;
    int timerTurns = 0;
    platform::Timer timer;
    timer.Action = [&] {
        ++timerTurns;
        seenInTimer = Thread::Current();
        insideInTimer = platform::isInsideThread();
        platform::Yield(); // must not switch the thread out from under its nested loop
    };
    timer.Period = 1;
    timer.Mode = 2;
    Thread* seenAfter = nullptr;
    auto t = startThread([&] {
        // Some Qt code runs a nested event loop; timers fire inside it on this stack.
        platform::testing::processEventsFor(30);
        seenAfter = Thread::Current();
    });
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 3000));
    timer.Mode = 0;
    EXPECT_GT(timerTurns, 0);
    EXPECT_EQ(seenInTimer, nullptr);
    EXPECT_FALSE(insideInTimer);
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
    bool ran = false;
    auto t = startThread([&] { ran = true; });
    t->Kill();
    platform::testing::processEventsFor(20);
    EXPECT_FALSE(ran);
    EXPECT_EQ(t->State(), Thread::NotRunning);
}

TEST(Thread, SuspendHoldsAThreadUntilResume)
{
    int turns = 0;
    bool stop = false;
    auto t = startThread([&] {
        while (!stop) {
            ++turns;
            Thread::Current()->Sleep(1);
        }
    });
    ASSERT_TRUE(processUntil([&] { return turns > 2; }, 2000));
    t->Suspend();
    EXPECT_EQ(t->State(), Thread::Suspended);
    const int held = turns;
    platform::testing::processEventsFor(30);
    EXPECT_EQ(turns, held);
    t->Resume();
    ASSERT_TRUE(processUntil([&] { return turns > held + 2; }, 2000));
    stop = true;
    ASSERT_TRUE(processUntil([&] { return finished(t); }, 2000));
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
