#include "platform/runtime/Timer.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Ticks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {
// Every timer alive, so that a change of clock can move the armed ones over. Never destroyed:
// a timer that outlives it (a window still open when exit() runs the static destructors) still
// takes itself off the list.
std::vector<Timer::Impl*>& allTimers()
{
    static auto* timers = new std::vector<Timer::Impl*>();
    return *timers;
}

// The parked ones among them, which the event loop looks at on every turn: usually none or few.
std::vector<Timer::Impl*>& parkedTimers()
{
    static auto* timers = new std::vector<Timer::Impl*>();
    return *timers;
}
} // namespace

struct Timer::Impl {
    QTimer* qtimer = nullptr;
    Timer* owner = nullptr;
    std::string name;
    bool inAction = false;
    // A firing came while the Action ran and was dropped.
    bool firingDropped = false;
    // Cleared when the timer is destroyed, so a firing that outlives it (the Action destroyed
    // its own window) knows not to touch it again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // On a stepped clock the timer is no QTimer's: it is due at this moment of that clock.
    double steppedDueUs = detail::kNever;
    // The beat of a repeating timer: when its next firing is due, on either clock.
    double beatUs = detail::kNever;
    // Parked (Timer::park): not firing until `changed` says so. checkedUs is when it last
    // found nothing changed.
    bool parked = false;
    std::function<bool()> changed;
    double checkedUs = 0;
    // A QTimer started for less than a period, to fire on the beat after a rest: once it has
    // fired it goes back to repeating every period.
    bool rejoiningBeat = false;

    int periodMs() const { return std::max(1, owner->Period.stored()); }
    double periodUs() const { return periodMs() * 1000.0; }

    void apply()
    {
        const int mode = owner->Mode.stored();
        qtimer->stop();
        steppedDueUs = detail::kNever;
        beatUs = detail::kNever;
        setParked(false);
        changed = nullptr;
        rejoiningBeat = false;
        if (mode != 1 && mode != 2)
            return;
        beatUs = Microseconds() + periodUs();
        if (detail::isClockStepped()) {
            steppedDueUs = beatUs;
            return;
        }
        qtimer->setSingleShot(mode == 1);
        qtimer->start(periodMs());
    }

    // A firing on the stepped clock: the next one of a repeating timer is a period after the due
    // moment (or after now, when the clock jumped past several periods at once).
    void fireStepped()
    {
        const double now = Microseconds();
        if (owner->Mode.stored() == 2) {
            steppedDueUs += periodUs();
            if (steppedDueUs <= now)
                steppedDueUs = now + periodUs();
            beatUs = steppedDueUs;
        } else {
            steppedDueUs = detail::kNever;
        }
        fire();
    }

    // A firing of the QTimer: the beat moves on as the QTimer's own schedule does.
    void fireReal()
    {
        if (owner->Mode.stored() == 2) {
            const double now = Microseconds();
            beatUs += periodUs();
            if (beatUs <= now)
                beatUs = now + periodUs();
            if (rejoiningBeat) {
                rejoiningBeat = false;
                qtimer->setSingleShot(false);
                qtimer->start(periodMs());
            }
        }
        fire();
    }

    void park(std::function<bool()> watch)
    {
        if (owner->Mode.stored() != 2 || !watch)
            return;
        qtimer->stop();
        steppedDueUs = detail::kNever;
        rejoiningBeat = false;
        setParked(true);
        changed = std::move(watch);
        checkedUs = Microseconds();
        watchParkedTimers();
    }

    // The first beat after the last look: the one at which the Action would first have seen
    // the change. When it has passed already the timer is overdue and fires at once.
    void unpark()
    {
        setParked(false);
        changed = nullptr;
        const double period = periodUs();
        if (beatUs <= checkedUs)
            beatUs += std::floor((checkedUs - beatUs) / period + 1) * period;
        const double now = Microseconds();
        if (detail::isClockStepped()) {
            steppedDueUs = beatUs;
            return;
        }
        const double delayUs = std::max(0.0, beatUs - now);
        qtimer->setSingleShot(false);
        qtimer->start(static_cast<int>(std::ceil(delayUs / 1000.0)));
        rejoiningBeat = true;
    }

    // `onlyPastBeats`: look only at timers whose beat has come since their last look (on the
    // event loop's turns between waits, so that a busy loop asks each watch once a period).
    void check(bool onlyPastBeats)
    {
        if (!parked)
            return;
        const double now = Microseconds();
        if (onlyPastBeats) {
            const double period = periodUs();
            double beat = beatUs;
            if (beat <= checkedUs)
                beat += std::floor((checkedUs - beat) / period + 1) * period;
            if (beat > now)
                return;
        }
        std::function<bool()> watch = changed;
        // A watch that fails cannot say nothing changed: the Action runs and meets the failure
        // itself.
        bool hasWork = true;
        try {
            hasWork = !watch || watch();
        } catch (...) {
        }
        if (hasWork) {
            if (parked)
                unpark();
        } else {
            checkedUs = now;
        }
    }

    void setParked(bool on)
    {
        if (on == parked)
            return;
        parked = on;
        auto& list = parkedTimers();
        if (on)
            list.push_back(this);
        else
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    static void watchParkedTimers();

    void fire()
    {
        // An Action is never re-entered: a firing while it runs (it yields or waits in a modal
        // window) is dropped.
        if (inAction) {
            firingDropped = true;
            return;
        }
        if (owner->Mode.stored() == 1)
            owner->Mode = 0;
        if (!owner->Action)
            return;
        // Copies, so that the Action may replace itself or destroy the timer.
        std::function<void()> action = owner->Action;
        std::shared_ptr<bool> stillAlive = alive;
        const std::string where = (name.empty() ? std::string("Timer") : name) + ".Action";
        inAction = true;
        firingDropped = false;
        invokeGuarded(action, where.c_str());
        if (!*stillAlive)
            return;
        inAction = false;
        // A single firing asked for during the Action (Mode set to 1 then) that came due while
        // it ran is not lost: Mode still reads 1, so a firing is scheduled to match.
        if (firingDropped && owner->Mode.stored() == 1 && !isScheduled())
            apply();
        firingDropped = false;
    }

    bool isScheduled() const { return qtimer->isActive() || steppedDueUs != detail::kNever; }
};

namespace {

void checkParked(bool onlyPastBeats)
{
    // A watch that changes timers (or a wake that fires one) must not be looked at twice in one
    // pass, nor the pass re-entered.
    static bool checking = false;
    if (checking || parkedTimers().empty())
        return;
    checking = true;
    // Kept between passes: the loop turns very often while a timer rests.
    static std::vector<Timer::Impl*> pass;
    pass = parkedTimers();
    for (Timer::Impl* t : pass)
        if (std::find(parkedTimers().begin(), parkedTimers().end(), t) != parkedTimers().end())
            t->check(onlyPastBeats);
    checking = false;
}

class BeforeEachEvent : public QObject {
public:
    explicit BeforeEachEvent(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        checkParked(true);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Timer::Impl::watchParkedTimers()
{
    // Connected once, on the main thread's dispatcher, when the first timer parks.
    static bool connected = false;
    if (connected)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    connected = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { checkParked(false); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { checkParked(true); });
    // The dispatcher may say it is awake only once it has delivered what woke it; a look before
    // each event tells a change made by that event from one made before a beat that passed
    // while the loop waited.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new BeforeEachEvent(app));
}

Timer::Timer()
    : m_impl(std::make_unique<Impl>())
{
    Impl* impl = m_impl.get();
    impl->owner = this;
    impl->qtimer = new QTimer;
    impl->qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl->qtimer, &QTimer::timeout, [impl] { impl->fireReal(); });
    Mode.bind(nullptr, [impl](const int&) { impl->apply(); });
    Period.bind(nullptr, [impl](const int&) { impl->apply(); });
    allTimers().push_back(impl);
}

Timer::~Timer()
{
    auto& timers = allTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), m_impl.get()), timers.end());
    m_impl->setParked(false);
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

void Timer::park(std::function<bool()> changed)
{
    m_impl->park(std::move(changed));
}

bool Timer::isParked() const
{
    return m_impl->parked;
}

namespace detail {

namespace {

QEvent::Type timerCheckEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TimerCheckObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != timerCheckEventType())
            return QObject::event(e);
        m_posted = false;
        fireDueTimers();
        return true;
    }
    bool m_posted = false;
};

TimerCheckObject* timerCheckObject()
{
    // Made on first use, on the main thread, and kept for the process: a posted event may still
    // be on its way to it when the application ends.
    static TimerCheckObject* const object = new TimerCheckObject;
    return object;
}

} // namespace

double nextTimerDueUs()
{
    double next = kNever;
    for (const Timer::Impl* t : allTimers())
        next = std::min(next, t->steppedDueUs);
    return next;
}

void fireDueTimers()
{
    // The loop wakes at a new moment: a parked timer whose beat has passed looks first whether
    // anything had changed by then, as on the machine's clock.
    checkParked(true);
    // One at a time, earliest first, looking again after each Action: an Action may make,
    // change or destroy timers.
    const double now = Microseconds();
    std::vector<Timer::Impl*> fired;
    for (;;) {
        Timer::Impl* next = nullptr;
        for (Timer::Impl* t : allTimers())
            if (t->steppedDueUs <= now && std::find(fired.begin(), fired.end(), t) == fired.end() &&
                (!next || t->steppedDueUs < next->steppedDueUs))
                next = t;
        if (!next)
            return;
        fired.push_back(next);
        next->fireStepped();
    }
}

void postTimerCheck()
{
    if (!QCoreApplication::instance())
        return;
    TimerCheckObject* object = timerCheckObject();
    if (object->m_posted)
        return;
    object->m_posted = true;
    QCoreApplication::postEvent(object, new QEvent(timerCheckEventType()));
}

void checkParkedTimers()
{
    checkParked(false);
}

void rearmTimers()
{
    for (Timer::Impl* t : std::vector<Timer::Impl*>(allTimers()))
        t->apply();
}

} // namespace detail

} // namespace platform
