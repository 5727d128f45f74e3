/*
 * Builds the expected song table and name lists from a database image in one call to read. The
 * image is cut at its "mhit" tags into one piece before the first tag and one for each track read,
 * and every piece becomes a row of 20 cells. Numbers are taken through le at fixed offsets counted
 * from just after the tag, so a short piece gives zeros and not an error. Texts come from the
 * piece's "mhod" parts, which fill cells and feed the two lists through addName; the lists are
 * completed with the default names and sorted last.
 */
#pragma once

// The track reader's rules written as plainly as they are stated, for comparing with the reader:
// the whole image in one string, records found with std::string::find, each piece copied out and
// split on its "mhod" tags, the cells formed with the platform's own Format, Trim, dates and
// UTF-16 conversion. Slow, and used only by the tests and the fuzz target.

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace referencereader {

struct Tables {
    // Row 0 comes from the bytes ahead of the first tag, so there is one row more than tracks
    // read.
    std::vector<std::array<std::string, 20>> rows;   // rows 0 ... N, cells by the standard columns
    std::vector<std::string> artists;
    std::vector<std::string> albums;
};

// Little-endian, from the highest byte down; bytes past the end count as 0. With the three bytes
// 01 02 03, le(r, 0, 4) gives 0x00030201.
inline uint64_t le(const std::string& r, size_t offset, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        const size_t at = offset + static_cast<size_t>(i);
        v = (v << 8) | (at < r.size() ? static_cast<unsigned char>(r[at]) : 0u);
    }
    return v;
}

// Steps the whole four bytes of a tag after each hit, so hits never overlap.
inline size_t countTags(const std::string& d, const char* tag)
{
    size_t n = 0;
    for (size_t at = d.find(tag); at != std::string::npos; at = d.find(tag, at + 4))
        ++n;
    return n;
}

// The spelling met first stays; a later one that differs only as textEquals allows is dropped.
inline void addName(std::vector<std::string>& list, const std::string& name)
{
    for (const std::string& e : list)
        if (platform::textEquals(e, name))
            return;
    list.push_back(name);
}

inline std::string dateText(uint32_t seconds)
{
    const platform::Date d = platform::Date::fromTotalSeconds(seconds);
    return d.ShortDate() + "  " + d.ShortTime();
}

inline Tables read(const std::string& d, bool composers, int cap)
{
    Tables t;
    // The empty name goes in before any track is read, so a track with an empty artist text adds
    // no second one.
    t.artists.push_back("");
    const size_t tags = countTags(d, "mhit");
    const bool capped = tags > static_cast<size_t>(cap);
    // With 6 tags and a cap of 5 there are 6 pieces: row 0 and tracks 1 to 5.
    const size_t pieces = (capped ? static_cast<size_t>(cap) : tags) + 1;
    size_t pos = 0;
    for (size_t k = 1; k <= pieces; ++k) {
        // Only the last piece of an uncapped read ends at "mhsd". A capped one still has a track
        // behind it and must end at that track's tag, or it would swallow its strings.
        size_t e = (k < pieces || capped) ? d.find("mhit", pos) : d.find("mhsd", pos);
        if (e == std::string::npos)
            e = d.size();
        const std::string r = d.substr(std::min(pos, d.size()), e - std::min(pos, e));
        pos = e + 4;

        std::array<std::string, 20> c;
        const int row = static_cast<int>(k - 1);
        c[0] = std::to_string(row);
        c[11] = std::to_string(static_cast<int32_t>(le(r, 52, 4)));
        // Unsigned, so a size of 2 GB or more does not turn negative.
        c[9] = platform::Format(static_cast<uint32_t>(le(r, 32, 4)) / 1024.0 / 1024.0, "0.0") + " MB";
        c[12] = platform::Format(static_cast<int32_t>(le(r, 40, 4)), "00");
        const int32_t length = static_cast<int32_t>(le(r, 36, 4));
        const int32_t s = length / 1000;
        // 225999 ms are 225 whole seconds, shown as 3:45.
        c[10] = platform::Format(s / 60, "#") + ":" + platform::Format(s - 60 * (s / 60), "00");
        c[19] = std::to_string(static_cast<int32_t>(le(r, 12, 4)));
        // Twenty points make a star: 60 gives 3, 30 gives 1.5, and 0 leaves the cell empty.
        const std::string stars = platform::Str(le(r, 27, 1) / 20.0);
        c[14] = stars == "0" ? "" : stars;
        const int32_t year = static_cast<int32_t>(le(r, 48, 4));
        if (year != 0)
            c[13] = std::to_string(year);
        const int32_t plays = static_cast<int32_t>(le(r, 76, 4));
        if (plays != 0)
            c[18] = std::to_string(plays);
        c[15] = dateText(static_cast<uint32_t>(le(r, 100, 4)));
        c[16] = dateText(static_cast<uint32_t>(le(r, 28, 4)));
        const uint32_t played = static_cast<uint32_t>(le(r, 84, 4));
        if (played != 0)
            c[17] = dateText(played);
        c[3] = "Unnamed Album";
        c[2] = "Unnamed Artist";
        c[7] = "Unnamed Composer";

        // Fields 2 onward of the piece split on "mhod".
        size_t at = r.find("mhod");
        while (at != std::string::npos) {
            const size_t next = r.find("mhod", at + 4);
            const std::string f = r.substr(at + 4, (next == std::string::npos ? r.size() : next) - at - 4);
            at = next;
            // One byte only, so a stored type of 257 counts as 1.
            const int type = static_cast<int>(le(f, 8, 1));
            if (type != 1 && type != 2 && type != 3 && type != 4 && type != 5 && type != 6 && type != 8 && type != 12)
                continue;
            // At most 6,000 bytes, which are 3,000 UTF-16 units; substr then stops at the part's
            // end if the length claims more.
            const size_t l = std::min<size_t>(le(f, 24, 2), 6000);
            const std::string bytes = f.size() > 36 ? f.substr(36, l) : std::string();
            const std::string text = platform::utf16ToUtf8(bytes, platform::ByteOrder::LittleEndian);
            switch (type) {
            case 1: c[1] = platform::Trim(text); break;
            case 2: c[6] = text; break;
            case 3: addName(t.albums, text); c[3] = text; break;
            // The flag governs the list alone; the cell is filled either way. A second artist
            // string replaces the cell, yet both names stay listed.
            case 4: if (!composers) addName(t.artists, text); c[2] = text; break;
            case 5: c[4] = text; break;
            case 6: c[5] = text; break;
            case 8: c[8] = text; break;
            case 12: if (composers) addName(t.artists, text); c[7] = text; break;
            }
        }
        t.rows.push_back(c);
    }
    // Added even when no track lacks a name, and after the tracks' own names, so a track's
    // spelling of it wins.
    addName(t.albums, "Unnamed Album");
    addName(t.artists, composers ? "Unnamed Composer" : "Unnamed Artist");
    std::sort(t.artists.begin(), t.artists.end(), platform::textLess);
    std::sort(t.albums.begin(), t.albums.end(), platform::textLess);
    return t;
}

} // namespace referencereader
