#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A text field: one line, or with Multiline (or Styled) a scrolling text area.
//
// Text reads back with lines separated by carriage returns (character 13); CR, LF and CR LF are
// all accepted when text is set. Setting Text keeps the insertion point and the scroll position
// where they were as far as the new text allows, so appending to a log does not jump.
//
// Selection and insertion: SelStart/SelLength are in characters. With an empty selection the
// Sel* style properties are the style of the insertion point, and assigning SelText inserts
// there in that style and leaves the insertion point after the inserted text, so successive
// insertions build a styled document in reading order. With a selection they read and change
// the selected text. ReadOnly stops the user only; the program's own insertions still go in.
// The style properties have effect in a Styled field; a plain field shows one style throughout.
//
// Events: TextChange after every change of the text, typed or set by code; KeyDown for each key
// the user presses in the field, before the field handles it (True swallows the key).
class EditField : public Control, public TextStyle {
public:
    enum : int { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    EditField();
    ~EditField() override;

    Property<std::string> Text;
    Property<bool> Multiline{false};
    Property<bool> Styled{false};
    Property<bool> ReadOnly{false};
    Property<bool> Password{false};
    Property<bool> Border{true};
    Property<bool> ScrollbarVertical{true};   // multi-line: a vertical scroll bar when needed
    Property<bool> ScrollbarHorizontal{false}; // multi-line: no wrapping, a horizontal bar instead
    Property<bool> AcceptTabs{false};         // multi-line: Tab types a tab instead of moving on
    Property<int> LimitText{0};               // single line: most characters accepted, 0 = no limit
    Property<int> Alignment{AlignDefault};
    Property<Color> TextColor;

    Property<int> SelStart;
    Property<int> SelLength;
    Property<std::string> SelText;
    Property<std::string> SelTextFont;
    Property<int> SelTextSize;
    Property<Color> SelTextColor;
    Property<bool> SelBold;
    Property<bool> SelItalic;
    Property<bool> SelUnderline;
    Property<bool> SelOutline;
    Property<bool> SelShadow;   // kept and read back; the text is drawn without a shadow
    Property<bool> SelCondense; // characters drawn narrower
    Property<bool> SelExtend;   // characters drawn wider
    Property<int> SelAlignment; // 1 left, 2 centre, 3 right (of the paragraphs selected)

    // Index of the first visible line of a multi-line field (0: scrolled to the top).
    Property<int> ScrollPosition;

    std::function<void()> TextChange;
    std::function<bool(const std::string& key)> KeyDown;

    // Appends text at the end, leaving the insertion point where it was.
    void AppendText(const std::string& text);

private:
    // The constructor's parts: the properties bound, by kind.
    void bindText();
    void bindSettings();
    void bindSelection();
    void bindSelectionFont();
    void bindSelectionFace();
    void bindSelectionAlignment();
    void bindScrollPosition();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
