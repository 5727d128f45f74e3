#include "platform/runtime/Timer.h"

#include "platform/runtime/Report.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

namespace platform {

struct Timer::Impl {
    QTimer* qtimer = nullptr;
    Timer* owner = nullptr;
    std::string name;
    bool inAction = false;
    // Cleared when the timer is destroyed, so a firing that outlives it (the Action destroyed
    // its own window) knows not to touch it again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void apply()
    {
        const int mode = owner->Mode.stored();
        if (mode != 1 && mode != 2) {
            qtimer->stop();
            return;
        }
        qtimer->setSingleShot(mode == 1);
        qtimer->start(std::max(1, owner->Period.stored()));
    }

    void fire()
    {
        // An Action is never re-entered: a firing while it runs (it yields or waits in a modal
        // window) is dropped.
        if (inAction)
            return;
        if (owner->Mode.stored() == 1)
            owner->Mode = 0;
        if (!owner->Action)
            return;
        // Copies, so that the Action may replace itself or destroy the timer.
        std::function<void()> action = owner->Action;
        std::shared_ptr<bool> stillAlive = alive;
        const std::string where = (name.empty() ? std::string("Timer") : name) + ".Action";
        inAction = true;
        invokeGuarded(action, where.c_str());
        if (!*stillAlive)
            return;
        inAction = false;
    }
};

Timer::Timer()
    : m_impl(std::make_unique<Impl>())
{
    Impl* impl = m_impl.get();
    impl->owner = this;
    impl->qtimer = new QTimer;
    impl->qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl->qtimer, &QTimer::timeout, [impl] { impl->fire(); });
    Mode.bind(nullptr, [impl](const int&) { impl->apply(); });
    Period.bind(nullptr, [impl](const int&) { impl->apply(); });
}

Timer::~Timer()
{
    *m_impl->alive = false;
    QTimer* qtimer = m_impl->qtimer;
    qtimer->stop();
    if (m_impl->inAction) {
        // Destroyed from inside its own Action, that is inside the QTimer's signal.
        QObject::disconnect(qtimer, nullptr, nullptr, nullptr);
        qtimer->deleteLater();
    } else {
        delete qtimer;
    }
}

void Timer::Reset()
{
    if (Mode.stored() == 1 || Mode.stored() == 2)
        m_impl->apply();
}

void Timer::setName(const std::string& name)
{
    m_impl->name = name;
}

const std::string& Timer::name() const
{
    return m_impl->name;
}

bool Timer::isInAction() const
{
    return m_impl->inAction;
}

} // namespace platform
