#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <functional>
#include <string>

class QCheckBox;

namespace platform {

// A check box. Value is checked or not; State also knows the mixed state (the framework's
// numbering: 0 unchecked, 1 checked, 2 indeterminate). Action runs after every change of the
// value, whether the user clicked or code assigned it; assigning the value it already has runs
// nothing.
class CheckBox : public Control, public TextStyle {
public:
    enum : int { CheckedStateUnchecked = 0, CheckedStateChecked = 1, CheckedStateIndeterminate = 2 };

    CheckBox();
    ~CheckBox() override;

    Property<std::string> Caption;
    Property<bool> Value;
    Property<int> State;

    std::function<void()> Action;

private:
    QCheckBox* m_box;
};

} // namespace platform
