#include "browser/SearchText.h"

#include "platform/core/Text.h"

namespace browser {

namespace {

inline char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

SearchText::SearchText(std::string text) : m_text(std::move(text))
{
    m_lowered.reserve(m_text.size());
    for (char c : m_text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            m_ascii = false;
        m_lowered += lowered(c);
    }
}

bool SearchText::foundIn(std::string_view cell) const
{
    if (m_text.empty())
        return false;
    if (!m_ascii)
        return platform::InStr(std::string(cell), m_text) > 0;
    // An ASCII text matched byte for byte against ASCII letters is a match whatever else the
    // cell holds (UTF-8 never uses ASCII bytes inside other characters). Without a match, a cell
    // with other characters goes to the full comparison: some fold to ASCII letters (the Kelvin
    // sign folds to "k").
    const size_t n = m_lowered.size();
    const char first = m_lowered[0];
    bool otherCharacters = false;
    if (cell.size() >= n) {
        const size_t lastStart = cell.size() - n;
        for (size_t i = 0; i <= lastStart; ++i) {
            const char c = cell[i];
            if (static_cast<unsigned char>(c) >= 0x80) {
                otherCharacters = true;
                continue;
            }
            if (lowered(c) != first)
                continue;
            size_t k = 1;
            while (k < n && lowered(cell[i + k]) == m_lowered[k])
                ++k;
            if (k == n)
                return true;
        }
        for (size_t i = lastStart + 1; i < cell.size() && !otherCharacters; ++i)
            otherCharacters = static_cast<unsigned char>(cell[i]) >= 0x80;
    } else {
        for (char c : cell)
            otherCharacters |= static_cast<unsigned char>(c) >= 0x80;
    }
    return otherCharacters && platform::InStr(std::string(cell), m_text) > 0;
}

} // namespace browser
