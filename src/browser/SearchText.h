#pragma once

// The search's test of one cell: does the search text occur in it, letter case ignored? The
// answer is the framework's (InStr(cell, text) > 0, with Unicode simple case folding); plain
// ASCII text, nearly every cell, is tested without folding or copying.

#include <string>
#include <string_view>

namespace browser {

class SearchText {
public:
    explicit SearchText(std::string text);

    const std::string& text() const { return m_text; }
    // False for an empty search text.
    bool foundIn(std::string_view cell) const;

private:
    std::string m_text;
    std::string m_lowered; // the text with ASCII letters lowered
    bool m_ascii = true;
    bool m_foldsFromOther = false; // holds a letter that a non-ASCII character folds to
};

} // namespace browser
