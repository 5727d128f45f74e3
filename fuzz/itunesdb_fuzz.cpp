// libFuzzer target for the iTunesDB readers: any bytes, read as a whole database image, must
// load without reading outside them, without a crash and in time. The track reader, the tag
// index and the device-name reader run on every input; the device-name reader may refuse a
// title too long for its window with OutOfBoundsException, which is how it reports that.

#include "device/TrackReader.h"

#include "platform/core/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const device::ByteView image(reinterpret_cast<const char*>(data), size);

    platform::Table<std::string> songs;
    platform::Array<std::string> names, artists, albums;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    device::SongTables tables{songs, names, times, dates, numbers, inLibrary, artists, albums};
    device::TrackReadOptions options;
    // Both ways of filling the artist list; a small cap, so the cap's edge is reached too.
    options.composerFiltered = size % 2 == 1;
    options.maxRecords = 64;
    const device::TagIndex tags = device::indexTags(image, options.maxRecords);
    const device::TrackReadResult result = device::readTracks(image, tags, tables, options);

    // What every load promises, whatever the bytes.
    const int expected = static_cast<int>(tags.trackTags < 64 ? tags.trackTags : 64);
    if (result.songs != expected || songs.Ubound(1) != expected || names.Ubound() != expected ||
        numbers.Ubound() != expected || artists.Ubound() < 1 || artists(0) != "" || albums.Ubound() < 0)
        std::abort();

    if (tags.firstPlaylist != device::ByteView::npos) {
        try {
            device::readDeviceName(image.sub(tags.firstPlaylist, 1024));
        } catch (const platform::OutOfBoundsException&) {
        }
    }
    return 0;
}
