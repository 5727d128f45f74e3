#pragma once

// A name list without duplicates, where two names are the same when they are equal with letter
// case ignored (platform::textEquals) and the list keeps the spelling met first.
//
// Appending to the list compares the new name with every entry. A load adds a name per string
// record, so the list here keeps each entry's key (platform::textSortKey: its case-folded form,
// whose bytes compare as the program's text order) and a flat open-addressing index of the keys;
// a name is folded once, looked up by its key, and the final sort compares keys, not texts.
// Spellings met before (most names of a load come again and again) are found without folding
// at all. The result is the same as comparing with every entry.

#include "platform/core/Array.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class DistinctNames {
public:
    // Works on `list`, which must outlive this object and change only through it; the entries
    // already there count as present.
    explicit DistinctNames(platform::Array<std::string>& list);

    // Appends `name` unless an equal entry is there. True when it was appended.
    bool add(std::string_view name);
    // The key of list entry `entry` (foldKey of its name).
    std::string_view keyOf(int entry) const { return m_keys.text(m_keyOfEntry[static_cast<size_t>(entry)]); }

    // Room for `names` distinct names of `textBytes` bytes in all, asked for once before a long
    // run of add() so that the indexes do not grow (and copy themselves) on the way. Room that
    // is not used is never touched, so a generous guess costs no memory.
    void reserve(size_t names, size_t textBytes);

    // Sorts the list in ascending text order (platform::textLess), by the keys kept.
    void sortList();

    // A key that names textEquals calls equal share (and only they).
    static std::string foldKey(std::string_view name);

private:
    // Stretches of one arena, found through an open-addressing table of (low hash, number + 1).
    class FlatSet {
    public:
        FlatSet();
        // The number of the stretch equal to `text`, or -1.
        int find(std::string_view text, uint64_t hash) const;
        void insert(std::string_view text, uint64_t hash, uint32_t value);
        std::string_view text(uint32_t number) const;
        uint32_t value(uint32_t number) const { return m_entries[number].value; }
        uint32_t size() const { return static_cast<uint32_t>(m_entries.size()); }
        void reserve(size_t entries, size_t textBytes);
        // Every value v becomes newValue[v].
        void remap(const std::vector<uint32_t>& newValue);

    private:
        struct Slot {
            uint32_t hash = 0;
            uint32_t entry = 0;
        };
        struct Entry {
            uint64_t offset;
            uint32_t length;
            uint32_t value;
        };
        void grow();
        std::vector<Slot> m_slots;
        std::vector<Entry> m_entries;
        std::string m_arena;
    };

    void index(int entry, std::string_view name);

    platform::Array<std::string>& m_list;
    FlatSet m_keys;      // key -> list entry
    FlatSet m_spellings; // spelling met -> list entry
    std::vector<uint32_t> m_keyOfEntry; // list entry -> its key's number in m_keys
    std::string m_key;   // reused while folding
    std::string m_last;  // the name added last (present in the list by now)
    bool m_hasLast = false;
};

// The same rule without an index: compares `name` with the entries of `list` from entry 0 on,
// calling `yield` (when given) after each entry that differs, and appends it when none is equal.
void addDistinctName(platform::Array<std::string>& list, const std::string& name, void (*yield)() = nullptr);

} // namespace device
