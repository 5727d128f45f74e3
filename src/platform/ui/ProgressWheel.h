#pragma once

#include "platform/ui/Control.h"

namespace platform {

// The small spinning wheel that says "working". It turns whenever it is visible and rests
// (costing nothing) while hidden.
class ProgressWheel : public Control {
public:
    ProgressWheel();
    ~ProgressWheel() override;

    // Platform internals: whether the wheel is turning now.
    bool isSpinning() const;

private:
    class Widget;
    Widget* m_wheel;
};

} // namespace platform
