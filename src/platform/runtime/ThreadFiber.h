#pragma once

// Platform internals of the cooperative threads: one fiber's stack, machine context and
// scheduling state. Only the runtime's own sources include this.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Thread;

namespace detail {

// Thrown at a switch point of a killed thread (and when the runtime ends a thread at shutdown)
// to unwind its stack; the fiber's entry catches it. It derives from nothing, so that a handler
// catching std::exception never takes it; a catch (...) that swallows it only delays the end to
// the thread's next switch point, where it is thrown again.
struct ThreadUnwind {};

// A fiber stack: mapped without reserving memory (only touched pages cost anything), with an
// inaccessible guard page below it so that an overflow faults instead of corrupting memory.
class FiberStack {
public:
    explicit FiberStack(size_t usableBytes);
    ~FiberStack();
    FiberStack(const FiberStack&) = delete;
    FiberStack& operator=(const FiberStack&) = delete;

    void* top() const { return static_cast<char*>(m_base) + m_mappedBytes; }
    void* bottom() const { return static_cast<char*>(m_base) + m_guardBytes; }
    size_t usableBytes() const { return m_mappedBytes - m_guardBytes; }

private:
    void* m_base = nullptr;
    size_t m_mappedBytes = 0;
    size_t m_guardBytes = 0;
    unsigned m_valgrindId = 0;
};

inline constexpr size_t kFiberStackBytes = 1024 * 1024;

// The C++ runtime's per-thread exception state (the caught-exception stack and the uncaught
// count), which each fiber must carry as its own.
struct ExceptionGlobals {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};

// One machine context with its own stack. Switching is symmetric only through resume/suspend:
// the resumer's stack waits in resume() until the fiber suspends or ends.
class FiberContext {
public:
    explicit FiberContext(std::function<void()> body);
    ~FiberContext();
    FiberContext(const FiberContext&) = delete;
    FiberContext& operator=(const FiberContext&) = delete;

    // Runs the fiber until it suspends or its body returns. Never call on a fiber that is running
    // (on the stack) or finished.
    void resume();
    // Called on the fiber's own stack: switches back to the context that resumed it.
    void suspend();
    bool isFinished() const { return m_finished; }
    bool isOnStack() const { return m_onStack; }

    // Platform internals of the switch, used by the fiber's entry function.
    void enterFromEntry(void* resumerContext) noexcept;
    void exitTarget(void** context, const void** stackBottom, size_t* stackSize) const;

private:

    std::function<void()> m_body;
    FiberStack m_stack;
    void* m_context = nullptr;        // the fiber's saved context while it is suspended
    void* m_resumerContext = nullptr; // where suspend() returns to
    bool m_finished = false;
    bool m_onStack = false;
    ExceptionGlobals m_exceptions;
    // AddressSanitizer's view of the two stacks.
    void* m_fakeStack = nullptr;
    const void* m_resumerStackBottom = nullptr;
    size_t m_resumerStackSize = 0;
};

// The scheduling state of one Thread's run.
struct ThreadFiber {
    enum class Phase { Idle, Ready, Sleeping, Waiting, Finished };

    Thread* owner = nullptr;
    std::shared_ptr<Thread> keepAlive;        // held while the run lasts
    std::unique_ptr<FiberContext> context;
    Phase phase = Phase::Idle;
    bool started = false;
    bool killRequested = false;
    bool suspended = false;
    double wakeAtUs = 0;
    const std::function<bool()>* waitDone = nullptr;
    double waitLimitUs = 0; // a waiting thread is resumed by then even if waitDone is still false (0: never)
    int baseLoopLevel = 0;
    std::string where;                         // "NewCopyThread.Run", for reports
    uint64_t runId = 0;                        // tells one run from a later one
};

} // namespace detail
} // namespace platform
