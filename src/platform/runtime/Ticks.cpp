// The clock of the runtime and the time-slice ticker behind Yield.

#include "platform/runtime/Ticks.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Yield.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point& startTime()
{
    static const Clock::time_point start = Clock::now();
    return start;
}

// Make the start the moment the program loads, not the first call.
[[maybe_unused]] const bool g_startInitialised = (startTime(), true);

} // namespace

namespace detail {
namespace {
std::atomic<bool> g_clockStepped{false};
double g_steppedNowUs = 0;
double g_steppedSliceEndUs = 0;
// How far a stepped clock ran ahead of the machine's: added to the machine's time afterwards, so
// that time never runs backwards.
double g_machineOffsetUs = 0;

double machineMicroseconds()
{
    const auto elapsed = Clock::now() - startTime();
    return std::chrono::duration<double, std::micro>(elapsed).count() + g_machineOffsetUs;
}
} // namespace
} // namespace detail

int Ticks()
{
    return static_cast<int>(Microseconds() * 60 / 1000000);
}

double Microseconds()
{
    if (detail::g_clockStepped.load(std::memory_order_relaxed))
        return detail::g_steppedNowUs;
    return detail::machineMicroseconds();
}

namespace detail {

// Starts out spent, so the first Yield of the program switches and arms the first slice.
std::atomic<bool> g_sliceSpent{true};

namespace {

// A background thread that raises g_sliceSpent when the armed slice ends. It sleeps while no
// slice is armed, so an idle program does not wake for it. Yield's fast path is then one relaxed
// load of the flag.
class SliceTicker {
public:
    void arm(Clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        g_sliceSpent.store(false, std::memory_order_relaxed);
        const bool wake = !m_armed || deadline < m_deadline;
        m_deadline = deadline;
        m_armed = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        else if (wake)
            m_wakeup.notify_one();
    }

    // After this returns the ticker raises no flag until it is armed again.
    void disarm()
    {
        std::unique_lock lock(m_mutex);
        m_armed = false;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wakeup.wait(lock, [this] { return m_armed; });
            while (m_armed && Clock::now() < m_deadline)
                m_wakeup.wait_until(lock, m_deadline);
            if (m_armed && Clock::now() >= m_deadline) {
                g_sliceSpent.store(true, std::memory_order_relaxed);
                m_armed = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    Clock::time_point m_deadline;
    bool m_armed = false;
    std::thread m_thread;
};

SliceTicker& ticker()
{
    // Never destroyed: the thread runs until the process ends.
    static SliceTicker* const instance = new SliceTicker;
    return *instance;
}

} // namespace

void armSlice(double ms)
{
    if (g_clockStepped.load(std::memory_order_relaxed)) {
        g_steppedSliceEndUs = g_steppedNowUs + ms * 1000.0;
        g_sliceSpent.store(false, std::memory_order_relaxed);
        return;
    }
    ticker().arm(Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
}

bool isClockStepped()
{
    return g_clockStepped.load(std::memory_order_relaxed);
}

void setClockStepped(bool stepped)
{
    if (stepped == isClockStepped())
        return;
    if (stepped) {
        ticker().disarm();
        // From the next whole millisecond, so that steps of whole microseconds add up exactly.
        g_steppedNowUs = std::ceil(machineMicroseconds() / 1000.0) * 1000.0;
        g_steppedSliceEndUs = g_steppedNowUs;
        g_clockStepped.store(true, std::memory_order_relaxed);
    } else {
        g_machineOffsetUs += std::max(0.0, g_steppedNowUs - machineMicroseconds());
        g_clockStepped.store(false, std::memory_order_relaxed);
    }
    // The slice in hand was measured on the other clock: the next Yield switches and arms one on
    // this clock.
    g_sliceSpent.store(true, std::memory_order_relaxed);
    rearmTimers();
    Scheduler::instance().rearmWakes();
}

void moveSteppedClock(double us)
{
    if (!isClockStepped() || !(us > 0))
        return;
    g_steppedNowUs += us;
    if (g_steppedNowUs >= g_steppedSliceEndUs)
        g_sliceSpent.store(true, std::memory_order_relaxed);
    postTimerCheck();
    Scheduler::instance().requestPass();
}

double sliceMsForPriority(int priority)
{
    // 5 is the normal priority; higher ones get longer slices, capped so that the user
    // interface still gets a turn every few milliseconds.
    const int p = std::clamp(priority, 1, 25);
    return kMainSliceMs * p / 5.0;
}

} // namespace detail

} // namespace platform
