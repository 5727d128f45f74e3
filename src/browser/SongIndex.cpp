/*
 * Finds a song's table row by its ID through a hash map shared by all callers. ofSongTable
 * compares the row count and a few sampled IDs with those of the last build and rebuilds on a
 * difference. Callers should fetch the index through it, as rowOf itself never rebuilds.
 */
#include "browser/SongIndex.h"

#include "shell/Module1.h"

#include "platform/core/Text.h"

namespace browser {

namespace {

// Stored and sought IDs both pass through here, so they fold alike; bytes outside A to Z stay
// unchanged.
std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// IDs at a few rows: a new load almost always differs from the last one in one of them.
std::string fingerprintOfTable()
{
    const int last = Module1::aSongs.Ubound(1);
    if (last < 1 || Module1::songIDcol > Module1::aSongs.Ubound(2))
        return std::string();
    std::string print;
    // With last = 9 these are rows 1, 5 and 9; a single song is sampled three times.
    for (int row : {1, (last + 1) / 2, last}) {
        print += std::string(Module1::aSongs(row, Module1::songIDcol));
        print += '\n';
    }
    return print;
}

} // namespace

const SongIndex& SongIndex::ofSongTable()
{
    static SongIndex index;
    if (!index.matchesTable())
        index.build();
    return index;
}

bool SongIndex::matchesTable() const
{
    return m_rowCount == Module1::aSongs.rowCount() && m_fingerprint == fingerprintOfTable();
}

void SongIndex::build()
{
    m_rows.clear();
    ++m_generation;
    m_rowCount = Module1::aSongs.rowCount();
    m_fingerprint = fingerprintOfTable();
    // The count and fingerprint are already stored, so a table without the ID column gives an
    // empty index that isn't rebuilt on each call.
    if (Module1::songIDcol > Module1::aSongs.Ubound(2))
        return;
    const int last = Module1::aSongs.Ubound(1);
    m_rows.reserve(static_cast<size_t>(std::max(0, last)));
    for (int row = 1; row <= last; ++row)
        m_rows.emplace(asciiLower(Module1::aSongs(row, Module1::songIDcol)), row); // the lowest row stays
}

int SongIndex::rowOf(std::string_view songID) const
{
    const auto found = m_rows.find(asciiLower(songID));
    if (found == m_rows.end())
        return -1;
    const int row = found->second;
    if (row > Module1::aSongs.Ubound(1) ||
        !platform::textEquals(std::string(Module1::aSongs(row, Module1::songIDcol)), std::string(songID)))
        return -1;
    return row;
}

} // namespace browser
