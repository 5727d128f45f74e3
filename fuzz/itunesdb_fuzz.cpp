// libFuzzer target for the iTunesDB readers: any bytes, read as a whole database image, must
// load without reading outside them, without a crash and in time. The track reader, the tag
// index and the device-name reader run on every input. The track reader reads it from memory
// and, for the smaller inputs, also from a stream through the smallest window; both must give
// the tables that the plain statement of the rules (tests/device/ReferenceReader.h) gives, and so
// must a read of it cut into stretches read side by side. The
// device-name reader may refuse a title too long for its window with OutOfBoundsException,
// which is how it reports that.

#include "device/ImageSource.h"
#include "device/TrackReader.h"

#include "platform/core/Exceptions.h"
#include "platform/files/BinaryStream.h"

#include "device/ReferenceReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Tables {
    platform::TextTable songs;
    platform::Array<std::string> names, artists, albums;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    device::SongTables refs{songs, names, times, dates, numbers, inLibrary, artists, albums};
};

bool sameAsReference(const Tables& a, const referencereader::Tables& expected)
{
    if (a.songs.Ubound(1) + 1 != static_cast<int>(expected.rows.size()) || a.songs.Ubound(2) != 19 ||
        a.artists.Ubound() + 1 != static_cast<int>(expected.artists.size()) ||
        a.albums.Ubound() + 1 != static_cast<int>(expected.albums.size()))
        return false;
    for (int r = 0; r <= a.songs.Ubound(1); ++r)
        for (int c = 0; c <= 19; ++c)
            if (a.songs(r, c) != expected.rows[static_cast<size_t>(r)][static_cast<size_t>(c)])
                return false;
    for (int i = 0; i <= a.artists.Ubound(); ++i)
        if (a.artists(i) != expected.artists[static_cast<size_t>(i)])
            return false;
    for (int i = 0; i <= a.albums.Ubound(); ++i)
        if (a.albums(i) != expected.albums[static_cast<size_t>(i)])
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
    const device::TrackReadResult result = device::readTracks(image, fromMemory.refs, options);
    const device::TagIndex tags = device::indexTags(image);

    // What every load promises, whatever the bytes.
    const int expected = static_cast<int>(tags.trackTags < 64 ? tags.trackTags : 64);
    if (result.songs != expected || result.capped != (tags.trackTags > 64) || fromMemory.songs.Ubound(1) != expected ||
        fromMemory.names.Ubound() != expected || fromMemory.numbers.Ubound() != expected ||
        fromMemory.artists.Ubound() < 1 || fromMemory.artists(0) != "" || fromMemory.albums.Ubound() < 0 ||
        result.firstPlaylist != tags.firstPlaylist || result.secondPlaylist != tags.secondPlaylist)
        std::abort();

    if (size <= 3 * device::ImageSource::kMinWindowBytes) {
        const referencereader::Tables reference =
            referencereader::read(std::string(image.data(), image.size()), options.composerFiltered, options.maxRecords);
        if (!sameAsReference(fromMemory, reference))
            std::abort();
        auto stream = platform::BinaryStream::fromBytes(std::string(image.data(), image.size()));
        device::ImageSource source(stream, device::ImageSource::kMinWindowBytes);
        Tables fromStream;
        device::readTracks(source, fromStream.refs, options);
        if (!sameAsReference(fromStream, reference))
            std::abort();

        // Cut into stretches of a few bytes and read side by side, it still reads as one pass.
        device::TrackReadOptions split = options;
        split.tasks = 2 + static_cast<int>(size % 4);
        split.bytesPerTask = 1;
        Tables sideBySide;
        const device::TrackReadResult splitResult = device::readTracks(image, sideBySide.refs, split);
        if (!sameAsReference(sideBySide, reference) || splitResult.songs != result.songs ||
            splitResult.capped != result.capped || splitResult.trackTags != result.trackTags ||
            splitResult.firstPlaylist != result.firstPlaylist || splitResult.secondPlaylist != result.secondPlaylist ||
            splitResult.deviceNameBytes != result.deviceNameBytes)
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
