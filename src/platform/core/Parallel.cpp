#include "platform/core/Parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace platform {

int usableCoreCount()
{
    // The cores this process may run on: a process held to a few cores (taskset, a container's
    // limit) gets threads for those, not for all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

int parallelTaskCount(int most)
{
    return std::clamp(usableCoreCount(), 1, std::max(most, 1));
}

namespace {

// lock guards running and failure while tasks are active.
struct Waiter {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    std::exception_ptr failure;
};

// Joins the threads however the caller leaves.
class Joiner {
public:
    explicit Joiner(std::vector<std::thread>& threads) : m_threads(threads) {}
    ~Joiner()
    {
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    std::vector<std::thread>& m_threads;
};

} // namespace

void runInParallel(int count, const std::function<void(int)>& task, const std::function<void()>& whileWaiting)
{
    if (count <= 0)
        return;
    Waiter waiter;
    // Set in full before the first thread starts, so an early finisher cannot bring it to 0.
    waiter.running = count;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    // Declared after waiter and threads, hence destroyed first; this also covers a thread that
    // fails to start.
    Joiner joiner(threads);
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&waiter, &task, i] {
            std::exception_ptr failure;
            try {
                task(i);
            } catch (...) {
                failure = std::current_exception();
            }
            // Taken only after the task, so tasks do not block each other.
            const std::lock_guard<std::mutex> hold(waiter.lock);
            if (failure && !waiter.failure)
                waiter.failure = failure;
            if (--waiter.running == 0)
                waiter.ended.notify_all();
        });
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(waiter.lock);
            if (waiter.ended.wait_for(hold, std::chrono::milliseconds(1), [&] { return waiter.running == 0; }))
                break;
        }
        // Called with the lock released, so tasks can finish meanwhile.
        if (whileWaiting)
            whileWaiting();
    }
    for (std::thread& t : threads)
        t.join();
    if (waiter.failure)
        std::rethrow_exception(waiter.failure);
}

} // namespace platform
