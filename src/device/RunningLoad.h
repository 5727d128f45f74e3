#pragma once

// The database load that MainWindow::BuildNewList is running, and what may happen while it runs.
//
// A load yields throughout, so the window's commands reach the program in the middle of one: a
// reset (Refresh, "Find All iPods", a phone unplugged), an eject, another load (the pop-up, a
// reload after a settings change). None of them may work on the tables under the load's feet,
// nor may the load go on filling tables that a reset has just emptied. So while a load runs,
// such a command is deferred: the load is asked to stop, stops at its next yield (its tables
// left for the command to replace) and, once it has unwound and closed its file, the command
// runs. A reset or a newer load that happens anyway (the playlist tables' generation moving on)
// stops the load the same way.

#include <cstdint>

namespace device {

class RunningLoad {
public:
    // What a command asked for while the load ran, the stronger replacing the weaker: an eject
    // ends with a reset, a reset restarts the search, and a search loads again.
    enum class Deferred { None, Reload, Search, Reset, Eject };

    // Thrown at a check of a load that has to stop; BuildNewList catches it silently.
    struct Stopped {};

    RunningLoad() = default;
    // Runs the deferred command, if any, once the load has unwound; a load that had to stop with
    // nothing deferred (the tables moved on under it) resets the window, so that what it left
    // half-done is not shown. Nothing runs while another exception unwinds the load.
    ~RunningLoad() noexcept(false);
    RunningLoad(const RunningLoad&) = delete;
    RunningLoad& operator=(const RunningLoad&) = delete;

    // The load begins to read: older loads and playlist reads become stale.
    void start();
    // Throws Stopped when a command waits for this load, or the tables have moved on.
    void check() const;
    // Lets the load's own last step (starting the playlist read) move the generation on.
    void adoptGeneration();

    // platform::Yield, then the running load's check: for the readers' yield hooks.
    static void yield();
    // When a load is running, records `what` for it, asks it to stop and answers true: the caller
    // then returns and the command runs when the load has stopped. False when no load runs.
    static bool defer(Deferred what);
    static bool running();

private:
    RunningLoad* m_outer = nullptr;
    bool m_started = false;
    uint64_t m_generation = 0;
    Deferred m_deferred = Deferred::None;
    mutable bool m_stopped = false;
    int m_exceptionsAtStart = 0;
};

} // namespace device
