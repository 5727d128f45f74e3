#include "platform/runtime/Thread.h"

#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Ticks.h"

#include <cxxabi.h>

#include <algorithm>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <typeinfo>

namespace platform {

namespace {

using detail::Scheduler;
using detail::ThreadFiber;

// "NewCopyThread" for a class NewCopyThread in any namespace.
std::string className(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

bool isActive(const ThreadFiber& f)
{
    return f.phase != ThreadFiber::Phase::Idle && f.phase != ThreadFiber::Phase::Finished;
}

} // namespace

Thread::Thread()
    : m_fiber(std::make_unique<ThreadFiber>())
{
    m_fiber->owner = this;
}

Thread::~Thread() = default;

void Thread::Run()
{
    std::shared_ptr<Thread> self = weak_from_this().lock();
    if (!self)
        throw std::logic_error("platform::Thread::Run needs the thread to be owned by a std::shared_ptr");
    ThreadFiber& f = *m_fiber;
    if (isActive(f))
        throw ThreadAlreadyRunningException(className(typeid(*this)) + " is already running");
    f.keepAlive = std::move(self);
    f.context.reset();
    f.phase = ThreadFiber::Phase::Ready;
    f.started = false;
    f.killRequested = false;
    f.suspended = false;
    f.waitDone = nullptr;
    f.where = className(typeid(*this)) + ".Run";
    try {
        Scheduler::instance().start(f);
    } catch (...) {
        f.phase = ThreadFiber::Phase::Idle;
        f.keepAlive.reset();
        throw;
    }
}

void Thread::Sleep(int ms)
{
    ThreadFiber& f = *m_fiber;
    Scheduler& s = Scheduler::instance();
    if (s.currentFiber() == &f) {
        s.sleepCurrent(f, ms);
        return;
    }
    // Another thread (or the main thread) puts this one to sleep: it is simply not resumed
    // before the time is up. One asleep already sleeps at least that long (a thread that naps
    // 1 ms between steps must not shake off a longer sleep); one waiting for a condition goes on
    // waiting for it.
    if (!isActive(f) || ms <= 0)
        return;
    const double wakeAtUs = Microseconds() + ms * 1000.0;
    if (f.phase == ThreadFiber::Phase::Sleeping)
        f.wakeAtUs = std::max(f.wakeAtUs, wakeAtUs);
    else if (f.phase == ThreadFiber::Phase::Ready)
        f.wakeAtUs = wakeAtUs;
    else
        return;
    f.phase = ThreadFiber::Phase::Sleeping;
    s.scheduleWake(f.wakeAtUs);
}

void Thread::Kill()
{
    ThreadFiber& f = *m_fiber;
    if (!isActive(f) || f.killRequested)
        return;
    f.killRequested = true;
    Scheduler& s = Scheduler::instance();
    if (s.currentFiber() == &f) {
        s.checkKilled(f); // throws unless already unwinding
        return;
    }
    // Unwound by the next pass (or, while it is on the stack below nested code, at its next
    // switch point).
    s.requestPass();
}

void Thread::Suspend()
{
    ThreadFiber& f = *m_fiber;
    if (!isActive(f))
        return;
    Scheduler& s = Scheduler::instance();
    if (s.currentFiber() == &f)
        s.suspendCurrent(f);
    else
        f.suspended = true;
}

void Thread::Resume()
{
    ThreadFiber& f = *m_fiber;
    if (!f.suspended)
        return;
    f.suspended = false;
    Scheduler::instance().requestPass();
}

int Thread::State() const
{
    const ThreadFiber& f = *m_fiber;
    if (!isActive(f) || f.killRequested)
        return NotRunning;
    if (f.suspended)
        return Suspended;
    switch (f.phase) {
    case ThreadFiber::Phase::Sleeping:
        return Sleeping;
    case ThreadFiber::Phase::Waiting:
        return Waiting;
    default:
        return Running;
    }
}

Thread* Thread::Current()
{
    ThreadFiber* f = Scheduler::instance().currentFiber();
    return f ? f->owner : nullptr;
}

} // namespace platform
