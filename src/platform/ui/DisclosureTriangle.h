#pragma once

#include "platform/ui/Control.h"

#include <functional>

class QToolButton;

namespace platform {

// A disclosure triangle: pointing sideways while closed, down while open. Value is True while
// open. Action runs after every change of Value, by a click or by code; assigning the value it
// already has runs nothing. Facing 0 points right when closed, 1 left.
class DisclosureTriangle : public Control {
public:
    DisclosureTriangle();
    ~DisclosureTriangle() override;

    Property<bool> Value;
    Property<int> Facing{0};

    std::function<void()> Action;

private:
    void updateArrow();

    QToolButton* m_button;
};

} // namespace platform
