#pragma once

#include "platform/core/Property.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The framework's timer. Mode 0 (the initial value) is off, 1 fires once (and then reads 0), 2 fires every Period
// milliseconds. Setting Mode or Period starts the countdown anew, as does Reset.
// Action runs on the main thread through invokeGuarded, so a failure in it is reported and the
// timer goes on. An Action is never re-entered: while it runs (also while it waits in a modal
// window or yields) its timer does not fire again; other timers do. Destroying the timer inside
// its own Action is safe. A timer set to Mode 1 while its Action runs and due before it ends
// fires a period after the Action has ended, so Mode 1 always means a firing is still to come.
class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    Property<int> Mode;
    Property<int> Period{1000};
    std::function<void()> Action;

    void Reset();
    // The control name, used in failure reports ("ListTimer.Action").
    void setName(const std::string& name);
    const std::string& name() const;

    // True while Action runs.
    bool isInAction() const;

    // For a repeating timer whose Action found nothing to do and will find nothing until
    // something changes: the timer stops firing (Mode still reads 2) until the event loop, about
    // to wait or on a beat that has passed, finds `changed()` true. It then fires on the beat it
    // kept, as though it had been firing all along: at the next beat, or at once when a beat has
    // passed since the last look (as an overdue timer fires). `changed` is asked on the main
    // thread between events, so it should be quick and must not run the event loop. Setting
    // Mode or Period, Reset or a change of clock also ends the rest. Does nothing unless Mode
    // is 2.
    void park(std::function<bool()> changed);
    bool isParked() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
