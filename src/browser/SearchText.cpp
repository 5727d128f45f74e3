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
    m_foldsFromOther = m_lowered.find_first_of("ks") != std::string::npos;
}

bool SearchText::foundIn(std::string_view cell) const
{
    if (m_text.empty())
        return false;
    if (!m_ascii)
        return platform::InStr(std::string(cell), m_text) > 0;
    // An ASCII text matched byte for byte against ASCII letters is a match whatever else the
    // cell holds (UTF-8 never uses ASCII bytes inside other characters).
    const size_t n = m_lowered.size();
    const char first = m_lowered[0];
    if (cell.size() >= n) {
        const size_t lastStart = cell.size() - n;
        for (size_t i = 0; i <= lastStart; ++i) {
            if (lowered(cell[i]) != first)
                continue;
            size_t k = 1;
            while (k < n && lowered(cell[i + k]) == m_lowered[k])
                ++k;
            if (k == n)
                return true;
        }
    }
    // Only two other characters fold to ASCII letters: the Kelvin sign to "k" and the long s
    // to "s". A cell holding one of them, searched for a text with that letter, goes to the full
    // comparison.
    return m_foldsFromOther && (cell.find("\xE2\x84\xAA") != std::string_view::npos ||
                                cell.find("\xC5\xBF") != std::string_view::npos) &&
           platform::InStr(std::string(cell), m_text) > 0;
}

} // namespace browser
