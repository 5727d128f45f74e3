#pragma once

// The device's playlists and On-The-Go lists, from their bytes. No window and no module state:
// the playlist thread (ReadPlaylistsThread.h) feeds them the database's playlist records and the
// On-The-Go files and puts what they return into Module1::aPlaylists.

#include "device/ByteView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace device {

struct PlaylistEntries {
    std::string name;
    std::vector<std::string> songs; // song IDs as decimal text, in list order
};

// The device's own playlists in `records`: the database image from its second playlist record
// ("mhyp") on. Every playlist record before the first playlist list header ("mhlp") counts; a
// playlist's text runs to the next "mhyp" tag. Its name is its first string record's title
// (playlistTitle), its songs the song IDs at offset 24 of its "mhip" items, read as 0 past the end
// of the playlist's text. `yield` runs after every item and every playlist.
std::vector<PlaylistEntries> readDevicePlaylists(ByteView records, const std::function<void()>& yield = {});

// The entries of an On-The-Go file: nothing for a file of 20 bytes or fewer, or whose count is
// below 1; otherwise the 0-based track indexes, as many as the count names and the file holds
// (entries are four bytes from the header length at offset 4; the count stands at offset 12).
std::optional<std::vector<int32_t>> readOnTheGoEntries(ByteView file);

} // namespace device
