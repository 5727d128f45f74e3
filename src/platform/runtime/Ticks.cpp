// The clock of the runtime and the time-slice ticker behind Yield.

#include "platform/runtime/Ticks.h"

#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Yield.h"

#include <algorithm>
#include <chrono>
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

int Ticks()
{
    const auto elapsed = Clock::now() - startTime();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 60 / 1000000);
}

double Microseconds()
{
    const auto elapsed = Clock::now() - startTime();
    return std::chrono::duration<double, std::micro>(elapsed).count();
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
    ticker().arm(Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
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
