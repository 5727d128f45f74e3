#pragma once

#include <atomic>

namespace platform {

namespace detail {
// Set by the runtime's ticker when the current time slice is spent. Read only through Yield.
extern std::atomic<bool> g_sliceSpent;
void yieldSlow();
}

// "Yield at the end of each iteration": cheap while the current time slice (a few
// milliseconds) lasts, so a loop may call it per byte. Once the slice is spent it switches: in a
// thread, to the other threads and the event loop; on the main thread, it processes pending
// events once (timers, input, repaints) and gives every ready thread a turn.
// A thread that was killed unwinds at the first Yield that switches (or at a Sleep or wait).
inline void Yield()
{
    if (__builtin_expect(!detail::g_sliceSpent.load(std::memory_order_relaxed), 1))
        return;
    detail::yieldSlow();
}

// True when the code running now is a cooperative thread (not the main thread, nor a slot
// running in an event loop nested on a thread's stack).
bool isInsideThread();

} // namespace platform
