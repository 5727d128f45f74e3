#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <functional>
#include <string>

class QPushButton;

namespace platform {

// A push button. Action runs when the user clicks it (or presses it from the keyboard) and when
// code calls Push().
// Default: Return (or Enter) anywhere in its window presses it while it is visible and enabled;
// Cancel: Escape does. A button that is neither is pressed by neither key.
class PushButton : public Control, public TextStyle {
public:
    PushButton();
    ~PushButton() override;

    Property<std::string> Caption;
    Property<bool> Default{false};
    Property<bool> Cancel{false};

    std::function<void()> Action;

    // Presses the button as a click would: Action runs when the button is enabled.
    void Push();

private:
    void updateKeys();

    QPushButton* m_button;
    struct Keys;
    Keys* m_keys = nullptr;
};

} // namespace platform
