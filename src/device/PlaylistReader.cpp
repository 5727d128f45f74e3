#include "device/PlaylistReader.h"

#include "device/TagScanner.h"
#include "device/TrackReader.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace device {

namespace {

constexpr size_t kTagSize = 4;
// A playlist item's song ID, counted from its "mhip" tag, and the bytes of the item read for it.
constexpr size_t kItemSongIdAt = 24;
constexpr size_t kItemBytes = kItemSongIdAt + 4;
// A playlist's title is read within this many bytes of its string record (playlistTitle).
constexpr size_t kTitleBytes = 512;

constexpr size_t kOnTheGoHeaderBytes = 20;

constexpr TagSet kPlaylistTags{kPlaylistTag, kStringTag, kPlaylistItemTag, kPlaylistListTag};

// `length` bytes of the records from the tag at `at` on, cut where the next tag of `ends` begins:
// a playlist's bytes end at the next playlist tag, an item's also at the next item. Three bytes
// more are read, so that a tag that begins inside the stretch is seen whole. None of these tags
// can overlap the one at the start, so the search begins right after it.
ByteView bytesUpToNext(ImageSource& records, size_t at, size_t length, std::initializer_list<Tag> ends)
{
    const ByteView bytes = records.bytes(at, length + kTagSize - 1);
    size_t end = std::min(length, bytes.size());
    for (const Tag& tag : ends)
        end = std::min(end, bytes.find(tag, kTagSize));
    return bytes.sub(0, end);
}

} // namespace

std::vector<PlaylistEntries> readDevicePlaylists(ImageSource& records, const std::function<void()>& yield)
{
    std::vector<PlaylistEntries> lists;
    bool open = false;       // a playlist record has begun and is not ended yet
    bool titled = false;     // the open one has met its first string record
    bool pastHeader = false; // the list header has been met: no playlist begins any more
    PlaylistEntries list;

    const auto close = [&] {
        lists.push_back(std::move(list));
        list = PlaylistEntries();
        open = titled = false;
        if (yield)
            yield();
    };

    TagScanner scanner(records, 0, records.size(), kPlaylistTags);
    TagScanner::Hit hit;
    while (scanner.next(hit)) {
        if (hit.kind == 'y') {
            if (open)
                close();
            if (pastHeader)
                break;
            open = true;
        } else if (hit.kind == 'l') {
            pastHeader = true;
            // The open playlist runs on to the next playlist tag; without one nothing follows.
            if (!open)
                break;
        } else if (!open) {
            continue;
        } else if (hit.kind == 'o') {
            if (titled)
                continue;
            titled = true;
            // Items before the title are not the playlist's.
            list.songs.clear();
            list.name = playlistTitle(bytesUpToNext(records, hit.at, kTitleBytes, {kPlaylistTag}));
        } else if (hit.kind == 'i') {
            const ByteView item = bytesUpToNext(records, hit.at, kItemBytes, {kPlaylistItemTag, kPlaylistTag});
            list.songs.push_back(std::to_string(item.i32(kItemSongIdAt)));
            if (yield)
                yield();
        }
    }
    if (open)
        close();
    return lists;
}

std::vector<PlaylistEntries> readDevicePlaylists(ByteView records, const std::function<void()>& yield)
{
    ImageSource source(records);
    return readDevicePlaylists(source, yield);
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
