#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <string>

class QLabel;

namespace platform {

// A label. Text reads back exactly as it was set. Lines are separated by carriage returns
// (character 13); a Multiline label also wraps long lines at word boundaries.
//
// A single-line label keeps its text within its width, whatever the desktop's font: a text that
// is too wide is first shown a little smaller (down to four fifths of its size), and what still
// does not fit is cut with an ellipsis; a Multiline label shrinks the same way to fit its
// height. TextSize is the design's size in the framework's points,
// shown as that many pixels, so labels keep the proportions of the layout they were drawn in;
// the font family is the desktop's.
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

    // Platform internals, for tests: the text as the label shows it now (cut or whole) and its
    // width in pixels.
    std::string shownText() const;
    int shownTextWidth() const;

private:
    void updateLook();
    void fitText();

    QLabel* m_label;
};

} // namespace platform
