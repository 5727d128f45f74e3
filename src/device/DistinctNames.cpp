#include "device/DistinctNames.h"

#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"

namespace device {

namespace {

// Stands for every character whose case folding is not decided here. 0xFF never occurs in
// well-formed UTF-8, so it cannot be confused with a character kept as it is.
constexpr char kAnyCased = '\xFF';

// Scripts without letter case: no character folds to one of these and they fold to nothing
// else, so they can stay in the key as they are (most names that are not Latin are in them).
bool isCaseless(uint32_t cp)
{
    return (cp >= 0x0590 && cp <= 0x109F)      // Hebrew, Arabic, ..., the Indic scripts, Thai, Myanmar
        || (cp >= 0x3000 && cp <= 0x9FFF)      // CJK punctuation, kana, CJK ideographs
        || (cp >= 0xAC00 && cp <= 0xD7A3);     // Hangul syllables
}

} // namespace

std::string DistinctNames::foldKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    const size_t n = name.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            char c = static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            // The Kelvin sign folds to "k" and the long s to "s": those two letters must meet
            // them under one key.
            if (c == 'k' || c == 's')
                c = kAnyCased;
            key += c;
            ++i;
            continue;
        }
        size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        uint32_t cp = length == 4 ? (b & 0x07u) : length == 3 ? (b & 0x0Fu) : (b & 0x1Fu);
        bool wellFormed = length != 0 && length <= n - i && b < 0xF5;
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const auto c = static_cast<unsigned char>(name[i + k]);
            wellFormed = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms and surrogates are ill-formed too.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (wellFormed && (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            wellFormed = false;
        if (!wellFormed) {
            // Each ill-formed byte is one character of its own.
            key += kAnyCased;
            ++i;
            continue;
        }
        if (isCaseless(cp))
            key.append(name.substr(i, length));
        else
            key += kAnyCased;
        i += length;
    }
    return key;
}

namespace {

uint64_t hashOf(std::string_view s)
{
    return std::hash<std::string_view>()(s);
}

} // namespace

DistinctNames::DistinctNames(platform::Array<std::string>& list) : m_list(list)
{
    m_slots.resize(64);
    for (int i = 0; i <= m_list.Ubound(); ++i) {
        m_index[foldKey(m_list(i))].push_back(i);
        remember(m_list(i), hashOf(m_list(i)));
    }
}

bool DistinctNames::isKnown(std::string_view name, uint64_t hash) const
{
    const auto low = static_cast<uint32_t>(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.spelling == 0)
            return false;
        if (slot.hash == low) {
            const auto& [offset, length] = m_spellings[slot.spelling - 1];
            if (length == name.size() && std::string_view(m_arena).substr(offset, length) == name)
                return true;
        }
    }
}

void DistinctNames::remember(std::string_view name, uint64_t hash)
{
    // Kept at most half full, so probes stay short and an empty slot always ends them.
    if (2 * (m_spellings.size() + 1) > m_slots.size()) {
        std::vector<Slot> slots(m_slots.size() * 2);
        const size_t mask = slots.size() - 1;
        for (size_t k = 0; k < m_spellings.size(); ++k) {
            const auto& [offset, length] = m_spellings[k];
            const uint64_t h = hashOf(std::string_view(m_arena).substr(offset, length));
            size_t i = h & mask;
            while (slots[i].spelling != 0)
                i = (i + 1) & mask;
            slots[i] = Slot{static_cast<uint32_t>(h), static_cast<uint32_t>(k + 1)};
        }
        m_slots = std::move(slots);
    }
    m_spellings.emplace_back(m_arena.size(), static_cast<uint32_t>(name.size()));
    m_arena.append(name);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].spelling != 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{static_cast<uint32_t>(hash), static_cast<uint32_t>(m_spellings.size())};
}

bool DistinctNames::add(const std::string& name)
{
    const uint64_t hash = hashOf(name);
    if (isKnown(name, hash))
        return false;
    std::vector<int>& sameKey = m_index[foldKey(name)];
    for (int i : sameKey) {
        if (platform::textEquals(m_list(i), name)) {
            remember(name, hash);
            return false;
        }
    }
    m_list.Append(name);
    sameKey.push_back(m_list.Ubound());
    remember(name, hash);
    return true;
}

void addDistinctName(platform::Array<std::string>& list, const std::string& name)
{
    for (int i = 0; i <= list.Ubound(); ++i) {
        if (platform::textEquals(list(i), name))
            return;
        platform::Yield();
    }
    list.Append(name);
}

} // namespace device
