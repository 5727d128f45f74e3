#pragma once

// A name list without duplicates, where two names are the same when they are equal with letter
// case ignored (platform::textEquals) and the list keeps the spelling met first.
//
// Appending to the list compares the new name with every entry. A load adds a name per string
// record, so the list here also keeps an index of the entries by a coarse key that equal names
// always share (letter case removed from ASCII; every character that has case outside ASCII
// counts alike); only entries with the same key are compared in full. The result is the same
// as comparing with every entry.

#include "platform/core/Array.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace device {

class DistinctNames {
public:
    // Works on `list`, which must outlive this object and change only through it; the entries
    // already there count as present.
    explicit DistinctNames(platform::Array<std::string>& list);

    // Appends `name` unless an equal entry is there. True when it was appended.
    bool add(const std::string& name);

    // The key under which a name is indexed (exposed for the tests of its one promise: names
    // that textEquals calls equal have equal keys).
    static std::string foldKey(std::string_view name);

private:
    platform::Array<std::string>& m_list;
    std::unordered_map<std::string, std::vector<int>> m_index;
    // Spellings known to be in the list already (added, or found equal to an entry): most names
    // of a load come again and again, and those need no folding at all. An open-addressing table
    // of (hash, spelling) kept in two flat arrays, since this lookup runs for nearly every string
    // record of a load.
    // A slot holds the low half of a spelling's hash and its number + 1 (0: empty), so that the
    // table stays small enough for the processor's caches.
    struct Slot {
        uint32_t hash = 0;
        uint32_t spelling = 0;
    };
    bool isKnown(std::string_view name, uint64_t hash) const;
    void remember(std::string_view name, uint64_t hash);
    std::vector<Slot> m_slots;
    std::vector<std::pair<size_t, uint32_t>> m_spellings;   // (offset in m_arena, length)
    // The known spellings one after the other, so that comparing with them stays in a few
    // cache lines instead of visiting a string per name.
    std::string m_arena;
};

// The same rule without an index: compares `name` with the entries of `list` from entry 0 on,
// yielding after each entry that differs, and appends it when none is equal.
void addDistinctName(platform::Array<std::string>& list, const std::string& name);

} // namespace device
