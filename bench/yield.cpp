// What Yield costs: the fast path that every loop of the program pays per iteration, and a real
// switch. Run by hand: build/bench/yield. Prints one line per figure.

#include "platform/runtime/Application.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double nsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

struct Figures {
    double fastNs;    // best batch: calls that found the slice unspent
    double averageNs; // everything, including the switches when a slice ran out
    long long calls;
};

// Yields `seconds` long in batches; the cheapest batch shows the fast path alone.
Figures measureYield(double seconds)
{
    constexpr int kBatch = 1000;
    Figures f{1e300, 0, 0};
    const Clock::time_point start = Clock::now();
    while (nsSince(start) < seconds * 1e9) {
        const Clock::time_point batch = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            platform::Yield();
        f.fastNs = std::min(f.fastNs, nsSince(batch) / kBatch);
        f.calls += kBatch;
    }
    f.averageNs = nsSince(start) / static_cast<double>(f.calls);
    return f;
}

class FunctionThread : public platform::Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override { m_body(); }

private:
    std::function<void()> m_body;
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);

    const Figures main = measureYield(1.0);
    std::printf("yield main thread, no switch due:      %6.2f ns/call\n", main.fastNs);
    std::printf("yield main thread, average over 1 s:   %6.2f ns/call (%lld calls, events processed each slice)\n",
                main.averageNs, main.calls);

    // The same loop inside a thread, while the main thread idles in its event loop.
    Figures inFiber{};
    bool done = false;
    auto worker = std::make_shared<FunctionThread>([&] {
        inFiber = measureYield(1.0);
        done = true;
    });
    worker->Run();
    platform::waitUntil([&] { return done; });
    std::printf("yield in a thread, no switch due:      %6.2f ns/call\n", inFiber.fastNs);
    std::printf("yield in a thread, average over 1 s:   %6.2f ns/call (%lld calls)\n", inFiber.averageNs, inFiber.calls);

    // Same, with a second thread taking its turns in between.
    Figures withOther{};
    done = false;
    bool stop = false;
    long long otherTurns = 0;
    auto other = std::make_shared<FunctionThread>([&] {
        while (!stop) {
            ++otherTurns;
            platform::Yield();
        }
    });
    auto measured = std::make_shared<FunctionThread>([&] {
        withOther = measureYield(1.0);
        done = true;
        stop = true;
    });
    other->Run();
    measured->Run();
    platform::waitUntil([&] { return done && other->State() == platform::Thread::NotRunning; });
    std::printf("yield in a thread beside another one:  %6.2f ns/call fast, %6.2f ns/call average\n",
                withOther.fastNs, withOther.averageNs);

    // A forced switch every call: thread -> event loop -> thread, one thread.
    constexpr int kSwitches = 20000;
    double switchNs = 0;
    done = false;
    auto switcher = std::make_shared<FunctionThread>([&] {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kSwitches; ++i)
            platform::Thread::Current()->Sleep(0);
        switchNs = nsSince(start) / kSwitches;
        done = true;
    });
    switcher->Run();
    platform::waitUntil([&] { return done; });
    std::printf("switch thread -> event loop -> thread: %6.2f us\n", switchNs / 1000.0);
    return 0;
}
