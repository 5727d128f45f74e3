#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <string>

class QLabel;

namespace platform {

// A label. Text reads back exactly as it was set. Lines are separated by carriage returns
// (character 13); a Multiline label also wraps long lines at word boundaries, a single-line one
// shows each line as it is and cuts what does not fit.
class StaticText : public Control, public TextStyle {
public:
    // Alignment values, as the framework numbers them.
    enum : int { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    StaticText();
    ~StaticText() override;

    Property<std::string> Text;
    Property<int> TextAlign{AlignDefault};
    Property<bool> Multiline{false};
    Property<Color> TextColor;
    Property<bool> Transparent{true};

private:
    void updateLook();

    QLabel* m_label;
};

} // namespace platform
