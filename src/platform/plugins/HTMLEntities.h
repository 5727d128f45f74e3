#pragma once

// The plug-in pack's text calls used on library files: HTML character entities decoded, and a
// text split at every occurrence of a separator.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text with its character references decoded: decimal (&#38;) and hexadecimal (&#x26;)
// ones, and the named entities of XML and the common HTML ones. A reference that names no
// character, or is not closed by ";", stays as it is.
std::string DecodingFromHTMLMBS(const std::string& text);

// Splits a text at every occurrence of a separator (exact bytes). Pieces are numbered from 1:
// the text before the first separator is piece 1, the text after the last is piece Count. The
// pieces are views into the searched text, which must outlive them.
class SplitMBS {
public:
    // False, with no pieces, for an empty separator or a text without the separator.
    bool Split(std::string_view searchin, std::string_view searchfor);
    int Count() const { return static_cast<int>(m_pieces.size()); }
    std::string_view Item(int index) const { return m_pieces.at(static_cast<size_t>(index - 1)); }

private:
    std::vector<std::string_view> m_pieces;
};

} // namespace platform
