#include "device/PlaylistReader.h"

#include "device/TrackReader.h"

#include <string>

namespace device {

namespace {

constexpr size_t kTagSize = 4;
// A playlist item's song ID, counted from the end of its "mhip" tag.
constexpr size_t kItemSongIdAt = 24 - kTagSize;
// The last item of a playlist is read within this many bytes after its tag.
constexpr size_t kLastItemBytes = 128;

constexpr size_t kOnTheGoHeaderBytes = 20;

} // namespace

std::vector<PlaylistEntries> readDevicePlaylists(ByteView records, const std::function<void()>& yield)
{
    std::vector<PlaylistEntries> lists;
    const size_t listEnd = records.find(kPlaylistListTag, 0);
    const ByteView taken = records.sub(0, listEnd);
    for (size_t at = taken.find(kPlaylistTag, 0); at != ByteView::npos;) {
        const size_t next = taken.find(kPlaylistTag, at + kTagSize);
        // The record runs on past the list header to the next playlist tag, as its items may.
        const size_t recordEnd = next == ByteView::npos ? records.find(kPlaylistTag, at + kTagSize) : next;
        const ByteView record =
            records.sub(at + kTagSize, recordEnd == ByteView::npos ? ByteView::npos : recordEnd - at - kTagSize);
        PlaylistEntries list;
        const size_t title = record.find(kStringTag, 0);
        if (title != ByteView::npos)
            list.name = playlistTitle(record.sub(title));
        const ByteView text = title == ByteView::npos ? record : record.sub(title);
        for (size_t item = text.find(kPlaylistItemTag, 0); item != ByteView::npos;) {
            const size_t from = item + kTagSize;
            const size_t following = text.find(kPlaylistItemTag, from);
            const ByteView bytes = text.sub(from, following == ByteView::npos ? kLastItemBytes : following - from);
            list.songs.push_back(std::to_string(bytes.i32(kItemSongIdAt)));
            item = following;
            if (yield)
                yield();
        }
        lists.push_back(std::move(list));
        if (yield)
            yield();
        at = next;
    }
    return lists;
}

std::optional<std::vector<int32_t>> readOnTheGoEntries(ByteView file)
{
    if (file.size() <= kOnTheGoHeaderBytes)
        return std::nullopt;
    const int32_t first = file.i32(4);
    const int32_t count = file.i32(12);
    if (count < 1)
        return std::nullopt;
    std::vector<int32_t> entries;
    if (first < 0 || static_cast<size_t>(first) >= file.size())
        return entries;
    // The count is the file's word; the entries it can hold are the bytes'.
    const size_t held = (file.size() - static_cast<size_t>(first)) / 4;
    const size_t taken = std::min<size_t>(static_cast<size_t>(count), held);
    entries.reserve(taken);
    for (size_t j = 0; j < taken; ++j)
        entries.push_back(file.i32(static_cast<size_t>(first) + 4 * j));
    return entries;
}

} // namespace device
