#pragma once

// Work split over threads of the operating system, for the few jobs that are pure computation
// over data of their own (the database reader's track ranges). The tasks never touch a control,
// a cooperative thread or any table the program shares: they run outside the event loop's
// thread. The caller waits for them, letting its own loop run meanwhile.

#include <functional>

namespace platform {

// The cores this process may run on (its affinity mask), at least 1.
int usableCoreCount();

// How many tasks are worth running side by side here: the usable cores, at least 1, at most
// `most`.
int parallelTaskCount(int most);

// Runs task(0) ... task(count - 1), each on a thread of its own, and returns once all have
// ended. While it waits it calls `whileWaiting` (when given) about every millisecond, on the
// calling thread, so a cooperative thread can yield and show progress. An exception that a
// task throws is thrown again here, after every task has ended; the first one wins.
//
// If the caller's thread is unwound while it waits (an exception out of `whileWaiting`), the
// tasks are still waited for before the exception goes on: they never outlive the data they
// were given.
void runInParallel(int count, const std::function<void(int task)>& task, const std::function<void()>& whileWaiting = {});

} // namespace platform
