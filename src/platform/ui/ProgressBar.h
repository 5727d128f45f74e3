#pragma once

#include "platform/ui/Control.h"

class QProgressBar;

namespace platform {

// A progress bar showing Value / Maximum. Maximum 0 shows indeterminate (busy) progress whatever
// Value holds. Value and Maximum read back as assigned; a Value outside 0 ... Maximum shows as
// the nearer end.
class ProgressBar : public Control {
public:
    ProgressBar();
    ~ProgressBar() override;

    Property<int> Value{0};
    Property<int> Maximum{100};

    // True while the bar shows busy progress (Maximum 0).
    bool isIndeterminate() const;

private:
    void update();

    QProgressBar* m_bar;
};

} // namespace platform
