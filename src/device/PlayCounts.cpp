/*
 * Decodes the entries of a play-count file into plain structs, then merges them into the song
 * table by position. The first step limits the entries to what the file's size can hold, the
 * second to the rows of the table. Plays are added to the cell's present number, so applying the
 * same entries twice would count them twice.
 */
#include "device/PlayCounts.h"

#include "device/CellText.h"

#include "platform/core/Text.h"

#include <string>

namespace device {

namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kShortestEntry = 12;
constexpr size_t kEntryWithRating = 16;

} // namespace

std::vector<PlayCountEntry> readPlayCounts(ByteView file)
{
    std::vector<PlayCountEntry> entries;
    if (file.size() < kHeaderBytes)
        return entries;
    const int32_t first = file.i32(4);
    const int32_t length = file.i32(8);
    const int32_t count = file.i32(12);
    // An offset beyond the file must end here, since the subtraction below is unsigned and would
    // wrap.
    if (count < 1 || length < static_cast<int32_t>(kShortestEntry) || first < 0 ||
        static_cast<size_t>(first) > file.size())
        return entries;
    const size_t entryBytes = static_cast<size_t>(length);
    // Whole entries only: a 100-byte file with a 16-byte header and 16-byte entries holds 84 / 16
    // = 5, even when its count says 9.
    const size_t held = (file.size() - static_cast<size_t>(first)) / entryBytes;
    const size_t taken = std::min<size_t>(static_cast<size_t>(count), held);
    entries.reserve(taken);
    for (size_t i = 0; i < taken; ++i) {
        const ByteView entry = file.sub(static_cast<size_t>(first) + i * entryBytes, entryBytes);
        PlayCountEntry e;
        e.plays = entry.i32(0);
        e.lastPlayed = entry.u32(4);
        if (entryBytes >= kEntryWithRating)
            e.rating = entry.i32(12);
        entries.push_back(e);
    }
    return entries;
}

void applyPlayCounts(const std::vector<PlayCountEntry>& entries, platform::TextTable& songs,
                     platform::Table<double>& dates, const SongColumns& columns, const std::function<void()>& yield)
{
    DateTextCache dateTexts;
    // A bound below 1 means no song rows; a negative one would turn into a huge size_t.
    const size_t rows = songs.Ubound(1) < 1 ? 0 : static_cast<size_t>(songs.Ubound(1));
    const size_t applied = std::min(entries.size(), rows);
    for (size_t i = 0; i < applied; ++i) {
        const PlayCountEntry& e = entries[i];
        const int row = static_cast<int>(i) + 1;
        if (e.plays > 0) {
            // The cell holds text, so it is parsed first: "12" and 3 new plays give "15".
            const double earlier = platform::Val(std::string(songs(row, columns.playCount)));
            songs.setCell(row, columns.playCount, platform::Str(static_cast<int64_t>(earlier) + e.plays));
        }
        // Tests whether a rating is present, not its value, so a rating of 0 is applied too.
        if (e.rating)
            songs.setCell(row, columns.rating, ratingText(*e.rating));
        if (e.lastPlayed != 0) {
            // The date table has bounds of its own; where it lacks the row, the text cell is still
            // set.
            if (row <= dates.Ubound(1) && dates.Ubound(2) >= 2)
                dates(row, 2) = e.lastPlayed;
            songs.setCell(row, columns.lastPlayed, dateTexts.text(e.lastPlayed));
        }
        if (yield)
            yield();
    }
}

} // namespace device
