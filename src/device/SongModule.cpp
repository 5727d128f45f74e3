#include "device/SongModule.h"

#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Yield.h"

#include <string_view>

namespace SongModule {

int32_t addedCol = 0;
int32_t modCol = 0;
int32_t lastPlayedCol = 0;
int32_t playCountCol = 0;

platform::Array<std::string> aSongsName;
platform::Array<int64_t> aSongsTime;
platform::Array<int64_t> aSongsSize;
platform::Array<int32_t> aSongsNum;
platform::Table<double> aSongDateAML;
platform::Array<bool> isAlreadyIniTunes;

FolderItemRef iTunesXMLLocation;
bool DontShowAddDialog = false;
bool DontShowCloneDialog = false;
bool DontShowiPhoneWarning = false;

namespace {

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A path component that would not name an item inside its folder.
bool leavesFolder(std::string_view component)
{
    return component.empty() || component == "." || component == ".." ||
           component.find('/') != std::string_view::npos || component.find('\0') != std::string_view::npos;
}

} // namespace

int32_t decodeSongID(int64_t songID)
{
    return decodeSongID(std::to_string(songID));
}

int32_t decodeSongID(const std::string& songID)
{
    // Song IDs are digits, so the comparison mostly meets plain ASCII on both sides and can skip
    // the full case-folding comparison, which gives the same answer there.
    const bool asciiID = isAscii(songID);
    const platform::TextTable& songs = Module1::aSongs;
    for (int row = 1; row <= songs.Ubound(1); ++row) {
        const std::string_view cell = songs(row, Module1::songIDcol);
        const bool equal = asciiID && isAscii(cell) ? asciiEqualsIgnoringCase(cell, songID)
                                                    : platform::textEquals(std::string(cell), songID);
        if (equal)
            return row;
        platform::Yield();
    }
    return -1;
}

FolderItemRef convertiPodPath(int32_t volumeIndex, const std::string& location)
{
    // The first field (empty in device locations) is never used; each further field names a
    // child of the item before it. A field that is empty, "." or "..", or that holds "/", could
    // reach outside the volume, so such a location names no file at all.
    FolderItemRef item = Module1::searchedVolume(volumeIndex);
    size_t from = location.find(':');
    while (from != std::string::npos) {
        if (item.isNil())
            return nullptr;
        const size_t next = location.find(':', from + 1);
        const std::string_view component =
            std::string_view(location).substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        if (leavesFolder(component))
            return nullptr;
        item = item->Child(std::string(component));
        platform::Yield();
        from = next;
    }
    return item;
}

FolderItemRef convertiPodPath(const std::string& location)
{
    return convertiPodPath(Module1::currentiPod, location);
}

} // namespace SongModule
