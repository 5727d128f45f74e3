// libFuzzer target for the iTunesDB readers: any bytes, read as a whole database image, must
// load without reading outside them, without a crash and in time. The tag index, the track
// reader and the device-name reader run on every input, from memory and, for the smaller
// inputs, also from a stream read through the smallest window, which must give the very same
// tables. The device-name reader may refuse a title too long for its window with
// OutOfBoundsException, which is how it reports that.

#include "device/ImageSource.h"
#include "device/TrackReader.h"

#include "platform/core/Exceptions.h"
#include "platform/files/BinaryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Tables {
    platform::Table<std::string> songs;
    platform::Array<std::string> names, artists, albums;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    device::SongTables refs{songs, names, times, dates, numbers, inLibrary, artists, albums};
};

bool sameTables(const Tables& a, const Tables& b)
{
    if (a.songs.Ubound(1) != b.songs.Ubound(1) || a.songs.Ubound(2) != b.songs.Ubound(2) ||
        a.artists.Ubound() != b.artists.Ubound() || a.albums.Ubound() != b.albums.Ubound())
        return false;
    for (int r = 0; r <= a.songs.Ubound(1); ++r)
        for (int c = 0; c <= a.songs.Ubound(2); ++c)
            if (a.songs(r, c) != b.songs(r, c))
                return false;
    for (int i = 0; i <= a.artists.Ubound(); ++i)
        if (a.artists(i) != b.artists(i))
            return false;
    for (int i = 0; i <= a.albums.Ubound(); ++i)
        if (a.albums(i) != b.albums(i))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const device::ByteView image(reinterpret_cast<const char*>(data), size);
    device::TrackReadOptions options;
    // Both ways of filling the artist list; a small cap, so the cap's edge is reached too.
    options.composerFiltered = size % 2 == 1;
    options.maxRecords = 64;

    Tables fromMemory;
    const device::TagIndex tags = device::indexTags(image, options.maxRecords);
    const device::TrackReadResult result = device::readTracks(image, tags, fromMemory.refs, options);

    // What every load promises, whatever the bytes.
    const int expected = static_cast<int>(tags.trackTags < 64 ? tags.trackTags : 64);
    if (result.songs != expected || fromMemory.songs.Ubound(1) != expected || fromMemory.names.Ubound() != expected ||
        fromMemory.numbers.Ubound() != expected || fromMemory.artists.Ubound() < 1 || fromMemory.artists(0) != "" ||
        fromMemory.albums.Ubound() < 0)
        std::abort();

    if (size <= 3 * device::ImageSource::kMinWindowBytes) {
        auto stream = platform::BinaryStream::fromBytes(std::string(image.data(), image.size()));
        device::ImageSource source(stream, device::ImageSource::kMinWindowBytes);
        Tables fromStream;
        device::readTracks(source, device::indexTags(source, options.maxRecords), fromStream.refs, options);
        if (!sameTables(fromMemory, fromStream))
            std::abort();
    }

    if (tags.firstPlaylist != device::ByteView::npos) {
        try {
            device::readDeviceName(image.sub(tags.firstPlaylist, 1024));
        } catch (const platform::OutOfBoundsException&) {
        }
    }
    return 0;
}
