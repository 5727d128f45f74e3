#pragma once

// Cooperative threads for tests: one that runs a function, and one that counts its turns.

#include "platform/runtime/Thread.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/SteppedClock.h"

#include <functional>
#include <memory>

namespace testsupport {

// A cooperative thread that runs `body`; done() tells that the body has returned (not that it
// was killed or failed).
class FunctionThread : public platform::Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override
    {
        m_body();
        m_done = true;
    }
    bool done() const { return m_done; }
    bool hasEnded() const { return State() == NotRunning; }

private:
    std::function<void()> m_body;
    bool m_done = false;
};

inline std::shared_ptr<FunctionThread> runInThread(std::function<void()> body)
{
    auto thread = std::make_shared<FunctionThread>(std::move(body));
    thread->Run();
    return thread;
}

// A thread that counts its iterations until stop(). Each iteration adds one, spends `workMs` of a
// stepped clock (the time the work of one iteration takes; none on the machine's clock), and
// gives way as `pace` says: a Yield (which switches only when the slice is spent) or a Sleep of
// 1 ms.
class CountingThread : public platform::Thread {
public:
    enum class Pace { Yield, Sleep };

    explicit CountingThread(Pace pace = Pace::Sleep, double workMs = 0) : m_pace(pace), m_workMs(workMs) {}

    void Event_Run() override
    {
        while (!m_stop) {
            ++m_count;
            if (m_workMs > 0)
                platform::testing::SteppedClock::spend(m_workMs);
            if (m_pace == Pace::Yield)
                platform::Yield();
            else
                Sleep(1);
        }
    }

    int count() const { return m_count; }
    void stop() { m_stop = true; }

private:
    Pace m_pace;
    double m_workMs;
    int m_count = 0;
    bool m_stop = false;
};

inline std::shared_ptr<CountingThread> startCounting(CountingThread::Pace pace = CountingThread::Pace::Sleep,
                                                     double workMs = 0)
{
    auto thread = std::make_shared<CountingThread>(pace, workMs);
    thread->Run();
    return thread;
}

} // namespace testsupport
