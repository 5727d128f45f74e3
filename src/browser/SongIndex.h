#pragma once

// The song-table row of a song ID, found through an index instead of a walk of the table.
//
// rowOf gives what SongModule::decodeSongID gives (the lowest row whose SongID cell equals the
// text, letter case ignored; -1 when none), for IDs written in ASCII, as the song table's are.
// The index is built on first use and again whenever the song table has been replaced since
// (another row count, or other IDs at its first, middle or last row); every answer is checked
// against the table's cell, so a stale entry can never name the wrong song.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace browser {

class SongIndex {
public:
    // The index of the song table as it is now.
    static const SongIndex& ofSongTable();

    int rowOf(std::string_view songID) const;
    // Counts the builds: it changes whenever the song table has been replaced.
    uint64_t generation() const { return m_generation; }

private:
    void build();
    bool matchesTable() const;

    std::unordered_map<std::string, int> m_rows;
    int m_rowCount = -1;
    std::string m_fingerprint;
    uint64_t m_generation = 0;
};

} // namespace browser
