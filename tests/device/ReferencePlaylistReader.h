#pragma once

// The playlist reader's rules over the records held whole in memory, each boundary found with
// ByteView::find: the reader as it was before it learned to read through a window, kept to
// compare the streaming one with.

#include "device/ByteView.h"
#include "device/PlaylistReader.h"
#include "device/TrackReader.h"

#include <string>
#include <vector>

namespace referencereader {

inline std::vector<device::PlaylistEntries> readDevicePlaylists(device::ByteView records)
{
    using device::ByteView;
    constexpr size_t kTagSize = 4;
    constexpr size_t kItemSongIdAt = 24 - kTagSize;
    constexpr size_t kLastItemBytes = 128;
    std::vector<device::PlaylistEntries> lists;
    const size_t listEnd = records.find(device::kPlaylistListTag, 0);
    const ByteView taken = records.sub(0, listEnd);
    for (size_t at = taken.find(device::kPlaylistTag, 0); at != ByteView::npos;) {
        const size_t next = taken.find(device::kPlaylistTag, at + kTagSize);
        // The record runs on past the list header to the next playlist tag, as its items may.
        const size_t recordEnd = next == ByteView::npos ? records.find(device::kPlaylistTag, at + kTagSize) : next;
        const ByteView record =
            records.sub(at + kTagSize, recordEnd == ByteView::npos ? ByteView::npos : recordEnd - at - kTagSize);
        device::PlaylistEntries list;
        const size_t title = record.find(device::kStringTag, 0);
        if (title != ByteView::npos)
            list.name = device::playlistTitle(record.sub(title));
        const ByteView text = title == ByteView::npos ? record : record.sub(title);
        for (size_t item = text.find(device::kPlaylistItemTag, 0); item != ByteView::npos;) {
            const size_t from = item + kTagSize;
            const size_t following = text.find(device::kPlaylistItemTag, from);
            const ByteView bytes = text.sub(from, following == ByteView::npos ? kLastItemBytes : following - from);
            list.songs.push_back(std::to_string(bytes.i32(kItemSongIdAt)));
            item = following;
        }
        lists.push_back(std::move(list));
        at = next;
    }
    return lists;
}

} // namespace referencereader
