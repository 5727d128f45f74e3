#include "platform/runtime/Scheduler.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace platform::detail {

namespace {

// A main-thread Yield inside a main-thread Yield's event processing is fine; a deeper chain
// only grows the stack, so it stops processing there.
constexpr int kMaxMainYieldDepth = 4;

int currentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

QEvent::Type passEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

class SchedulerObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == passEventType()) {
            Scheduler::instance().runPass();
            return true;
        }
        return QObject::event(e);
    }
};

Scheduler& Scheduler::instance()
{
    // Never destroyed: threads and timers that outlive the static destructors (exit() with the
    // program running) still find it.
    static auto* scheduler = new Scheduler();
    return *scheduler;
}

void Scheduler::attach()
{
    if (m_object)
        return;
    m_object = new SchedulerObject;
    m_wakeTimer = new QTimer(m_object);
    m_wakeTimer->setSingleShot(true);
    m_wakeTimer->setTimerType(Qt::PreciseTimer);
    // Timers only post a pass; they never resume a fiber from their own handler.
    QObject::connect(m_wakeTimer, &QTimer::timeout, m_object, [this] { requestPass(); });
}

void Scheduler::shutdown()
{
    // Unwind every thread that is still alive so that its destructors run while the GUI still
    // exists. A thread that swallows the unwinding keeps meeting it at each switch point; one
    // that never reaches a switch point again is given up on after a bounded number of rounds.
    for (int round = 0; round < 100 && !m_live.empty(); ++round) {
        const std::vector<ThreadFiber*> live = m_live;
        for (ThreadFiber* f : live) {
            if (!isLive(f, f->runId) || (f->context && f->context->isOnStack()))
                continue;
            f->killRequested = true;
            runOnce(*f);
        }
    }
    m_live.clear();
    delete m_object;
    m_object = nullptr;
    m_wakeTimer = nullptr;
    m_passPosted = false;
}

void Scheduler::start(ThreadFiber& fiber)
{
    if (!m_object)
        throw std::logic_error("platform::Thread::Run needs a platform::Application");
    fiber.runId = m_nextRunId++;
    m_live.push_back(&fiber);
    requestPass();
}

void Scheduler::requestPass()
{
    if (m_passPosted || !m_object)
        return;
    ++m_passesRequested;
    m_passPosted = true;
    QCoreApplication::postEvent(m_object, new QEvent(passEventType()), Qt::LowEventPriority);
}

bool Scheduler::isLive(const ThreadFiber* fiber, uint64_t runId) const
{
    for (const ThreadFiber* f : m_live)
        if (f == fiber)
            return f->runId == runId && f->phase != ThreadFiber::Phase::Finished;
    return false;
}

bool Scheduler::checkWaiter(ThreadFiber& fiber)
{
    if (!fiber.waitDone)
        return true;
    return (*fiber.waitDone)();
}

void Scheduler::checkMainWaiter(MainWaiter& waiter)
{
    if (waiter.checking)
        return;
    waiter.checking = true;
    const bool done = isApplicationQuitting() || (*waiter.done)() || (waiter.limitUs > 0 && waiter.limitUs <= Microseconds());
    waiter.checking = false;
    if (done)
        waiter.loop->quit();
}

void Scheduler::runPass()
{
    m_passPosted = false;

    // Main-thread waits nested below this pass may have been released too.
    const std::vector<MainWaiter*> mainWaiters = m_mainWaiters;
    for (MainWaiter* w : mainWaiters)
        if (std::find(m_mainWaiters.begin(), m_mainWaiters.end(), w) != m_mainWaiters.end())
            checkMainWaiter(*w);

    const double now = Microseconds();
    struct Entry {
        ThreadFiber* fiber;
        uint64_t runId;
    };
    std::vector<Entry> batch;
    batch.reserve(m_live.size());
    for (ThreadFiber* f : std::vector<ThreadFiber*>(m_live)) {
        if (!isLive(f, f->runId) || (f->context && f->context->isOnStack()))
            continue;
        bool ready = false;
        if (f->killRequested) {
            ready = true;
        } else if (f->suspended) {
            ready = false;
        } else {
            switch (f->phase) {
            case ThreadFiber::Phase::Ready:
                ready = true;
                break;
            case ThreadFiber::Phase::Sleeping:
                ready = f->wakeAtUs <= now;
                break;
            case ThreadFiber::Phase::Waiting:
                ready = checkWaiter(*f) || (f->waitLimitUs > 0 && f->waitLimitUs <= now);
                break;
            default:
                break;
            }
        }
        if (ready) {
            f->phase = ThreadFiber::Phase::Ready;
            batch.push_back({f, f->runId});
        }
    }

    bool ran = false;
    for (const Entry& e : batch) {
        if (!isLive(e.fiber, e.runId) || (e.fiber->context && e.fiber->context->isOnStack()))
            continue;
        if (e.fiber->phase != ThreadFiber::Phase::Ready && !e.fiber->killRequested)
            continue;
        runOnce(*e.fiber);
        ran = true;
    }
    // What the threads did in their turns may be what another waits for: one more look at the
    // waiters, and no more once a pass has run nobody.
    if (ran && hasWaiters())
        requestPass();

    updateTimers();
}

void Scheduler::updateTimers()
{
    bool anyReady = false;
    double nextWake = std::numeric_limits<double>::infinity();
    for (ThreadFiber* f : m_live) {
        // A fiber on the stack below this pass cannot be resumed from here; it is back in the
        // lists once it switches out (and a killed one unwinds at its next switch point).
        if (f->phase == ThreadFiber::Phase::Finished || (f->context && f->context->isOnStack()))
            continue;
        if (f->killRequested) {
            anyReady = true;
            continue;
        }
        if (f->suspended)
            continue;
        switch (f->phase) {
        case ThreadFiber::Phase::Ready:
            anyReady = true;
            break;
        case ThreadFiber::Phase::Sleeping:
            nextWake = std::min(nextWake, f->wakeAtUs);
            break;
        case ThreadFiber::Phase::Waiting:
            if (f->waitLimitUs > 0)
                nextWake = std::min(nextWake, f->waitLimitUs);
            break;
        default:
            break;
        }
    }
    if (anyReady)
        requestPass();
    if (std::isfinite(nextWake))
        scheduleWake(nextWake);
}

void Scheduler::scheduleWake(double atUs)
{
    if (!m_wakeTimer)
        return;
    if (isClockStepped()) {
        // The stepped clock moves only when told; whoever moves it asks for a pass.
        m_wakeTimer->stop();
        return;
    }
    const double now = Microseconds();
    if (m_wakeTimer->isActive() && m_wakeAtUs <= atUs && m_wakeAtUs > now)
        return;
    m_wakeAtUs = atUs;
    const double delayMs = std::max(0.0, std::ceil((atUs - now) / 1000.0));
    m_wakeTimer->start(static_cast<int>(std::min(delayMs, 1e9)));
}

void Scheduler::rearmWakes()
{
    if (m_wakeTimer)
        m_wakeTimer->stop();
    const double next = nextWakeUs();
    if (std::isfinite(next))
        scheduleWake(next);
}

double Scheduler::nextWakeUs() const
{
    double next = std::numeric_limits<double>::infinity();
    for (const ThreadFiber* f : m_live) {
        if (f->suspended || f->killRequested || (f->context && f->context->isOnStack()))
            continue;
        if (f->phase == ThreadFiber::Phase::Sleeping)
            next = std::min(next, f->wakeAtUs);
        else if (f->phase == ThreadFiber::Phase::Waiting && f->waitLimitUs > 0)
            next = std::min(next, f->waitLimitUs);
    }
    for (const MainWaiter* w : m_mainWaiters)
        if (w->limitUs > 0)
            next = std::min(next, w->limitUs);
    return next;
}

bool Scheduler::hasReadyWork() const
{
    if (m_passPosted)
        return true;
    for (const ThreadFiber* f : m_live) {
        if (f->phase == ThreadFiber::Phase::Finished || (f->context && f->context->isOnStack()))
            continue;
        if (f->killRequested || (!f->suspended && f->phase == ThreadFiber::Phase::Ready))
            return true;
    }
    return false;
}

bool Scheduler::hasWaiters() const
{
    if (!m_mainWaiters.empty())
        return true;
    for (const ThreadFiber* f : m_live)
        if (f->phase == ThreadFiber::Phase::Waiting)
            return true;
    return false;
}

namespace {

void runThreadBody(ThreadFiber& f)
{
    std::string failure;
    bool failed = false;
    try {
        if (!f.killRequested)
            f.owner->Event_Run();
    } catch (const ThreadUnwind&) {
        // Killed: the stack is unwound, nothing to report.
    } catch (...) {
        failure = describeCurrentException(f.where.c_str());
        failed = true;
    }
    // Reported outside the handler, so no exception is held while the report's message box
    // waits; the report may itself be cut short by a kill.
    if (failed && !f.killRequested) {
        try {
            reportUncaught(failure);
        } catch (...) {
        }
    }
}

} // namespace

void Scheduler::runOnce(ThreadFiber& f)
{
    if (!f.started) {
        if (f.killRequested) {
            finish(f);
            return;
        }
        ThreadFiber* fp = &f;
        f.context = std::make_unique<FiberContext>([fp] { runThreadBody(*fp); });
        f.started = true;
    }
    ThreadFiber* const previous = m_running;
    m_running = &f;
    f.baseLoopLevel = currentLoopLevel();
    armSlice(sliceMsForPriority(f.owner->Priority));
    f.context->resume();
    m_running = previous;
    if (f.context->isFinished())
        finish(f);
}

void Scheduler::finish(ThreadFiber& f)
{
    f.phase = ThreadFiber::Phase::Finished;
    f.waitDone = nullptr;
    m_live.erase(std::remove(m_live.begin(), m_live.end(), &f), m_live.end());
    f.context.reset();
    // Last: this may destroy the thread object, and `f` with it.
    std::shared_ptr<Thread> keep = std::move(f.keepAlive);
    keep.reset();
}

ThreadFiber* Scheduler::currentFiber() const
{
    if (!m_running)
        return nullptr;
    // Slots that run in an event loop nested on the fiber's stack are main-thread code: a
    // switch from there would take the whole nested loop with it.
    if (currentLoopLevel() != m_running->baseLoopLevel)
        return nullptr;
    return m_running;
}

void Scheduler::checkKilled(ThreadFiber& f)
{
    if (f.killRequested && std::uncaught_exceptions() == 0)
        throw ThreadUnwind{};
}

void Scheduler::switchOut(ThreadFiber& f)
{
    f.context->suspend();
    // Resumed by runOnce, which has set m_running to this fiber again.
}

void Scheduler::yieldCurrent(ThreadFiber& f)
{
    checkKilled(f);
    if (f.killRequested)
        return; // already unwinding: let it finish
    f.phase = ThreadFiber::Phase::Ready;
    requestPass();
    switchOut(f);
    checkKilled(f);
}

void Scheduler::sleepCurrent(ThreadFiber& f, int ms)
{
    if (ms <= 0) {
        yieldCurrent(f);
        return;
    }
    checkKilled(f);
    if (f.killRequested)
        return;
    f.phase = ThreadFiber::Phase::Sleeping;
    f.wakeAtUs = Microseconds() + ms * 1000.0;
    scheduleWake(f.wakeAtUs);
    switchOut(f);
    checkKilled(f);
}

void Scheduler::waitCurrent(ThreadFiber& f, const std::function<bool()>& done, double limitMs)
{
    checkKilled(f);
    if (f.killRequested || done())
        return;
    f.phase = ThreadFiber::Phase::Waiting;
    f.waitDone = &done;
    f.waitLimitUs = limitMs >= 0 ? Microseconds() + limitMs * 1000.0 : 0;
    if (f.waitLimitUs > 0)
        scheduleWake(f.waitLimitUs);
    switchOut(f);
    f.waitDone = nullptr;
    f.waitLimitUs = 0;
    checkKilled(f);
}

void Scheduler::suspendCurrent(ThreadFiber& f)
{
    checkKilled(f);
    if (f.killRequested)
        return;
    f.suspended = true;
    f.phase = ThreadFiber::Phase::Ready;
    switchOut(f);
    checkKilled(f);
}

void Scheduler::mainYield()
{
    if (!QCoreApplication::instance() || m_mainYieldDepth >= kMaxMainYieldDepth) {
        armSlice(kMainSliceMs);
        return;
    }
    ++m_mainYieldDepth;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_mainYieldDepth};
    // One round: pending input, timers and posted events, among them a scheduler pass that gives
    // every ready fiber its turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    armSlice(kMainSliceMs);
}

void Scheduler::mainWait(const std::function<bool()>& done, double limitMs)
{
    if (done() || isApplicationQuitting())
        return;
    if (!m_object)
        throw std::logic_error("platform::waitUntil needs a platform::Application");
    QEventLoop loop;
    MainWaiter waiter{&done, &loop};
    waiter.limitUs = limitMs >= 0 ? Microseconds() + limitMs * 1000.0 : 0;
    m_mainWaiters.push_back(&waiter);
    struct Unregister {
        std::vector<MainWaiter*>& list;
        MainWaiter* w;
        ~Unregister() { list.erase(std::remove(list.begin(), list.end(), w), list.end()); }
    } unregister{m_mainWaiters, &waiter};
    // Checked at every pass (wakeWaiters asks for one); a time limit ends the wait by itself.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (waiter.limitUs > 0 && !isClockStepped())
        limit.start(static_cast<int>(std::min(1e9, std::max(0.0, std::ceil(limitMs)))));
    loop.exec();
}

void Scheduler::wakeWaiters()
{
    requestPass();
}

void Scheduler::wakeWaitersIfAny()
{
    if (hasWaiters())
        requestPass();
}

} // namespace platform::detail

namespace platform {

bool isInsideThread()
{
    return detail::Scheduler::instance().currentFiber() != nullptr;
}

namespace detail {

void yieldSlow()
{
    Scheduler& s = Scheduler::instance();
    if (ThreadFiber* f = s.currentFiber())
        s.yieldCurrent(*f);
    else
        s.mainYield();
}

} // namespace detail

void waitUntil(const std::function<bool()>& done)
{
    waitUntil(done, -1);
}

void waitUntil(const std::function<bool()>& done, double limitMs)
{
    detail::Scheduler& s = detail::Scheduler::instance();
    if (detail::ThreadFiber* f = s.currentFiber())
        s.waitCurrent(*f, done, limitMs);
    else
        s.mainWait(done, limitMs);
}

void wakeWaiters()
{
    detail::Scheduler::instance().wakeWaiters();
}

void wakeWaitersFromAnyThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [] { detail::Scheduler::instance().wakeWaiters(); }, Qt::QueuedConnection);
}

} // namespace platform
