// The only source that switches machine contexts. It uses Boost.Context's assembler primitives
// (make_fcontext / jump_fcontext) directly rather than boost::context::fiber, so that this file
// owns the fiber's entry frame: that frame never returns, and it is kept out of
// AddressSanitizer's instrumentation (a fake frame for it would never be released, which is
// what gives false use-after-return reports inside a library's fiber entry).

#include "platform/runtime/ThreadFiber.h"

#include <boost/context/detail/fcontext.hpp>

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define MELODRIFT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MELODRIFT_ASAN 1
#endif
#endif

#ifdef MELODRIFT_ASAN
#include <sanitizer/common_interface_defs.h>
#define MELODRIFT_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define MELODRIFT_NO_ASAN
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define MELODRIFT_VALGRIND 1
#endif

namespace fctx = boost::context::detail;

namespace platform::detail {

namespace {

// libstdc++'s __cxa_eh_globals on this ABI: the caught-exception stack and the uncaught count.
static_assert(sizeof(ExceptionGlobals) == 2 * sizeof(void*), "unexpected exception globals layout");

void swapExceptionGlobals(ExceptionGlobals& saved)
{
    auto* live = reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
    std::swap(*live, saved);
}

size_t pageBytes()
{
    static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

} // namespace

FiberStack::FiberStack(size_t usableBytes)
{
    const size_t page = pageBytes();
    m_guardBytes = page;
    m_mappedBytes = ((usableBytes + page - 1) / page) * page + m_guardBytes;
    void* base = mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    m_base = base;
    // The stack grows down, so the guard page is the lowest one.
    if (mprotect(m_base, m_guardBytes, PROT_NONE) != 0) {
        munmap(m_base, m_mappedBytes);
        throw std::bad_alloc();
    }
#ifdef MELODRIFT_VALGRIND
    m_valgrindId = VALGRIND_STACK_REGISTER(bottom(), top());
#endif
}

FiberStack::~FiberStack()
{
#ifdef MELODRIFT_VALGRIND
    VALGRIND_STACK_DEREGISTER(m_valgrindId);
#endif
    munmap(m_base, m_mappedBytes);
}

namespace {

// The first frame on every fiber stack. It runs the body through an ordinary (instrumented)
// member call and then leaves for good with a jump, so it must not itself be instrumented.
MELODRIFT_NO_ASAN void fiberEntry(fctx::transfer_t transfer)
{
    auto* self = static_cast<FiberContext*>(transfer.data);
    self->enterFromEntry(transfer.fctx);

    void* target = nullptr;
    const void* bottom = nullptr;
    size_t size = 0;
    self->exitTarget(&target, &bottom, &size);
#ifdef MELODRIFT_ASAN
    // A null fake-stack slot tells ASan this stack is finished and its fake frames can go.
    __sanitizer_start_switch_fiber(nullptr, bottom, size);
#else
    (void)bottom;
    (void)size;
#endif
    fctx::jump_fcontext(target, nullptr);
    // The resumer never jumps back into a finished fiber.
    std::abort();
}

} // namespace

FiberContext::FiberContext(std::function<void()> body)
    : m_body(std::move(body))
    , m_stack(kFiberStackBytes)
{
    m_context = fctx::make_fcontext(m_stack.top(), m_stack.usableBytes(), &fiberEntry);
}

FiberContext::~FiberContext()
{
    // A fiber that never ran, or has ended, holds nothing; one destroyed half-way would leave its
    // frames' destructors unrun, which the runtime avoids by unwinding it first.
    assert((!m_onStack) && "a fiber cannot be destroyed while it runs");
}

void FiberContext::enterFromEntry(void* resumerContext) noexcept
{
#ifdef MELODRIFT_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &m_resumerStackBottom, &m_resumerStackSize);
#endif
    m_resumerContext = resumerContext;
    try {
        m_body();
    } catch (...) {
        // The body is the runtime's own wrapper, which catches everything; an exception cannot
        // cross a context switch, so this is a bug.
        std::fputs("fatal: exception escaped a fiber body\n", stderr);
        std::abort();
    }
    m_finished = true;
}

void FiberContext::exitTarget(void** context, const void** stackBottom, size_t* stackSize) const
{
    *context = m_resumerContext;
    *stackBottom = m_resumerStackBottom;
    *stackSize = m_resumerStackSize;
}

void FiberContext::resume()
{
    assert(!m_onStack && !m_finished && "a running or finished fiber cannot be resumed");
    m_onStack = true;
    // Every switch into this fiber and out of it passes here, on the resumer's side, so this is
    // the one place that gives each stack its own exception state.
    swapExceptionGlobals(m_exceptions);
#ifdef MELODRIFT_ASAN
    void* resumerFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&resumerFakeStack, m_stack.bottom(), m_stack.usableBytes());
#endif
    fctx::transfer_t back = fctx::jump_fcontext(m_context, this);
#ifdef MELODRIFT_ASAN
    __sanitizer_finish_switch_fiber(resumerFakeStack, nullptr, nullptr);
#endif
    m_context = m_finished ? nullptr : back.fctx;
    swapExceptionGlobals(m_exceptions);
    m_onStack = false;
}

void FiberContext::suspend()
{
#ifdef MELODRIFT_ASAN
    __sanitizer_start_switch_fiber(&m_fakeStack, m_resumerStackBottom, m_resumerStackSize);
#endif
    fctx::transfer_t back = fctx::jump_fcontext(m_resumerContext, nullptr);
#ifdef MELODRIFT_ASAN
    __sanitizer_finish_switch_fiber(m_fakeStack, &m_resumerStackBottom, &m_resumerStackSize);
#endif
    // Resumed, possibly from another stack than last time.
    m_resumerContext = back.fctx;
}

} // namespace platform::detail
