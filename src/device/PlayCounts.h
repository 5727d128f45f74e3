#pragma once

// The device's "Play Counts" file, which records between two syncs how often each song was
// played, its rating and when it was last played. Entry i belongs to the i-th track record of
// the database (song-table row i + 1).
//
// Layout (little-endian): header length at offset 4, entry length at 8, entry count at 12; each
// entry holds the plays since the last sync at 0, the last-played time at 4 (unsigned seconds
// since 1904, 0 for none) and, in entries of 16 bytes or more, the rating (0 to 100) at 12. Older
// devices write 12-byte entries, which carry no rating.

#include "device/ByteView.h"
#include "device/TrackReader.h"

#include "platform/core/Table.h"
#include "platform/core/TextTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace device {

struct PlayCountEntry {
    int32_t plays = 0;
    uint32_t lastPlayed = 0;
    std::optional<int32_t> rating; // none in 12-byte entries
};

// The entries that lie whole within the file. A file shorter than its 16-byte header, a count
// below 1 or an entry length below 12 give none; a count larger than the file holds gives the
// entries it does hold.
std::vector<PlayCountEntry> readPlayCounts(ByteView file);

// Applies the entries to the song table: rows 1 to the last loaded row, entries past them
// ignored. Plays above 0 are added to the Play Count cell; a rating replaces the Rating cell
// (0 empties it); a last-played time other than 0 replaces the Last Played cell and the row's
// last-played date (index 2 of `dates`). `yield` runs after every entry.
void applyPlayCounts(const std::vector<PlayCountEntry>& entries, platform::TextTable& songs,
                     platform::Table<double>& dates, const SongColumns& columns,
                     const std::function<void()>& yield = {});

} // namespace device
