#include "device/DistinctNames.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace device {

namespace {

uint64_t hashOf(std::string_view s)
{
    return std::hash<std::string_view>()(s);
}

} // namespace

std::string DistinctNames::foldKey(std::string_view name)
{
    return platform::textSortKey(name);
}

// ---- FlatSet ----

DistinctNames::FlatSet::FlatSet() : m_slots(64) {}

std::string_view DistinctNames::FlatSet::text(uint32_t number) const
{
    const Entry& e = m_entries[number];
    return std::string_view(m_arena).substr(e.offset, e.length);
}

int DistinctNames::FlatSet::find(std::string_view text, uint64_t hash) const
{
    const auto low = static_cast<uint32_t>(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = low & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry == 0)
            return -1;
        if (slot.hash == low) {
            const Entry& e = m_entries[slot.entry - 1];
            if (e.length == text.size() && std::string_view(m_arena).substr(e.offset, e.length) == text)
                return static_cast<int>(slot.entry - 1);
        }
    }
}

void DistinctNames::FlatSet::grow()
{
    // A slot's place depends only on the low half of its hash, which the slot keeps, so the
    // texts are neither read nor hashed again.
    std::vector<Slot> slots(m_slots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots[i].entry != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots = std::move(slots);
}

void DistinctNames::FlatSet::insert(std::string_view text, uint64_t hash, uint32_t value)
{
    // Kept at most half full, so probes stay short and an empty slot always ends them.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        grow();
    m_entries.push_back(Entry{m_arena.size(), static_cast<uint32_t>(text.size()), value});
    m_arena.append(text);
    const size_t mask = m_slots.size() - 1;
    size_t i = static_cast<uint32_t>(hash) & mask;
    while (m_slots[i].entry != 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{static_cast<uint32_t>(hash), static_cast<uint32_t>(m_entries.size())};
}

void DistinctNames::FlatSet::reserve(size_t entries, size_t textBytes)
{
    m_entries.reserve(entries);
    m_arena.reserve(textBytes);
}

void DistinctNames::FlatSet::remap(const std::vector<uint32_t>& newValue)
{
    for (Entry& e : m_entries)
        e.value = newValue[e.value];
}

// ---- DistinctNames ----

DistinctNames::DistinctNames(platform::Array<std::string>& list) : m_list(list)
{
    for (int i = 0; i <= m_list.Ubound(); ++i)
        index(i, m_list(i));
}

// Enters list entry `entry` (spelled `name`) under its key, unless an earlier entry has that key.
void DistinctNames::index(int entry, std::string_view name)
{
    m_key.clear();
    platform::appendTextSortKey(m_key, name);
    const uint64_t keyHash = hashOf(m_key);
    int key = m_keys.find(m_key, keyHash);
    if (key < 0) {
        key = static_cast<int>(m_keys.size());
        m_keys.insert(m_key, keyHash, static_cast<uint32_t>(entry));
    }
    m_keyOfEntry.push_back(static_cast<uint32_t>(key));
    const uint64_t spellingHash = hashOf(name);
    if (m_spellings.find(name, spellingHash) < 0)
        m_spellings.insert(name, spellingHash, m_keys.value(static_cast<uint32_t>(key)));
}

bool DistinctNames::add(std::string_view name)
{
    // The tracks of an album mostly follow each other, so a name is most often the one before.
    if (m_hasLast && name == m_last)
        return false;
    m_last.assign(name);
    m_hasLast = true;
    const uint64_t spellingHash = hashOf(name);
    if (m_spellings.find(name, spellingHash) >= 0)
        return false;
    m_key.clear();
    platform::appendTextSortKey(m_key, name);
    const uint64_t keyHash = hashOf(m_key);
    const int key = m_keys.find(m_key, keyHash);
    if (key >= 0) {
        // Another spelling of an entry: remembered, so that it is not folded again.
        m_spellings.insert(name, spellingHash, m_keys.value(static_cast<uint32_t>(key)));
        return false;
    }
    const int entry = m_list.Ubound() + 1;
    m_list.Append(std::string(name));
    m_keyOfEntry.push_back(m_keys.size());
    m_keys.insert(m_key, keyHash, static_cast<uint32_t>(entry));
    m_spellings.insert(name, spellingHash, static_cast<uint32_t>(entry));
    return true;
}

void DistinctNames::reserve(size_t names, size_t textBytes)
{
    m_list.reserve(static_cast<int>(std::min<size_t>(names, INT32_MAX)));
    m_keyOfEntry.reserve(names);
    m_keys.reserve(names, textBytes);
    m_spellings.reserve(names, textBytes);
}

void DistinctNames::sortList()
{
    const size_t count = static_cast<size_t>(m_list.Ubound() + 1);
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Entries that share a key (only possible for ones the list held before this object was
    // made) keep their order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return m_keys.text(m_keyOfEntry[a]) < m_keys.text(m_keyOfEntry[b]);
    });
    platform::Array<std::string> sorted(static_cast<int>(count) - 1);
    std::vector<uint32_t> keys(count);
    std::vector<uint32_t> newPlace(count);
    for (size_t i = 0; i < count; ++i) {
        sorted(static_cast<int>(i)) = std::move(m_list(static_cast<int>(order[i])));
        keys[i] = m_keyOfEntry[order[i]];
        newPlace[order[i]] = static_cast<uint32_t>(i);
    }
    m_list = std::move(sorted);
    m_keyOfEntry = std::move(keys);
    // The indexes name list entries by number; they follow the entries to their new places.
    m_keys.remap(newPlace);
    m_spellings.remap(newPlace);
}

void addDistinctName(platform::Array<std::string>& list, const std::string& name, void (*yield)())
{
    for (int i = 0; i <= list.Ubound(); ++i) {
        if (platform::textEquals(list(i), name))
            return;
        if (yield)
            yield();
    }
    list.Append(name);
}

} // namespace device
