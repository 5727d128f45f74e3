/*
 * Links the running loads through one static pointer, so that commands and yield hooks reach the
 * innermost load without being handed it. A command leaves its request through defer, the next
 * yield throws out of the load, and the destructor unlinks the load before carrying the request
 * out.
 */
#include "device/RunningLoad.h"

#include "device/ReadPlaylistsThread.h"

#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/runtime/Yield.h"

#include <algorithm>
#include <exception>

namespace device {

namespace {

RunningLoad* s_running = nullptr;

} // namespace

void RunningLoad::start()
{
    ReadPlaylistsThread::startNewGeneration();
    // Read after the step above, so this load matches the new count while an enclosing load no
    // longer does.
    m_generation = ReadPlaylistsThread::currentGeneration();
    m_exceptionsAtStart = std::uncaught_exceptions();
    m_outer = s_running;
    s_running = this;
    m_started = true;
}

RunningLoad::~RunningLoad() noexcept(false)
{
    if (!m_started)
        return;
    // Unlinked before the command runs; otherwise defer would still find this load and record the
    // command here again.
    s_running = m_outer;
    Deferred what = m_deferred;
    if (what == Deferred::None && m_stopped)
        what = Deferred::Reset;
    // Compared with the count at the start, not with zero: a load begun during another unwinding
    // (1 then, 1 now) still runs its command.
    if (what == Deferred::None || std::uncaught_exceptions() > m_exceptionsAtStart)
        return;
    MainWindow& window = MainWindow::instance();
    switch (what) {
    case Deferred::Reload:
        window.BuildNewList();
        break;
    case Deferred::Search:
        Module1::FindiPod();
        break;
    case Deferred::Reset:
        window.EraseInterface();
        break;
    case Deferred::Eject:
        window.EjectAction();
        break;
    case Deferred::None:
        break;
    }
}

void RunningLoad::check() const
{
    if (m_deferred != Deferred::None || ReadPlaylistsThread::currentGeneration() != m_generation) {
        m_stopped = true;
        throw Stopped{};
    }
}

void RunningLoad::adoptGeneration()
{
    m_generation = ReadPlaylistsThread::currentGeneration();
}

void RunningLoad::yield()
{
    platform::Yield();
    if (s_running)
        s_running->check();
}

bool RunningLoad::defer(Deferred what)
{
    if (!s_running)
        return false;
    // Relies on the enumerators' order: Search after Reset leaves Reset, while Eject replaces it.
    s_running->m_deferred = std::max(s_running->m_deferred, what);
    return true;
}

bool RunningLoad::running()
{
    return s_running != nullptr;
}

} // namespace device
