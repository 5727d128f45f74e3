#pragma once

// The library track search: one script per song, which searches the library for the song's
// title and accepts the first track whose name, artist, album, track number, duration, bit
// rate and kind agree with the device's.

#include <cstdint>
#include <string>

namespace itunes {

struct SearchValues {
    std::string album, artist, song, track, bitRate, kind;
    int64_t timeMs = 0;
};

enum class SearchTwin { Add, Clone };

// The search script for these values; the twins differ only in what a match returns.
std::string searchScript(const SearchValues& values, SearchTwin twin);

// What one search answered: its result text, and whether it was the frozen marker (which the
// twins count as no match, and which the runs treat as a frozen library).
struct SearchAnswer {
    std::string result;
    bool frozen = false;
};
SearchAnswer runSearch(const SearchValues& values, SearchTwin twin);

// The last search of either twin came back frozen. The runs read it right after a search, so
// that no song is copied once the library has stopped answering.
bool lastSearchWasFrozen();

} // namespace itunes
