#pragma once

#include "platform/core/Property.h"

#include <string>

class QWidget;

namespace platform {

// The font settings that text-showing controls share: a family name ("System" or empty for the
// platform's interface font), a size in points (0: the interface font's size) and three styles.
// A control mixes this in and binds it to its widget, so a change shows at once.
class TextStyle {
public:
    Property<std::string> TextFont{std::string("System")};
    Property<double> TextSize{0};
    Property<bool> Bold{false};
    Property<bool> Italic{false};
    Property<bool> Underline{false};

protected:
    TextStyle() = default;
    ~TextStyle() = default;
    // Makes every assignment to the properties above restyle `widget`.
    void bindTextStyle(QWidget* widget);
};

} // namespace platform
