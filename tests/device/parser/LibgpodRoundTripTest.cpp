// Databases written by libgpod, read by the track reader and compared field by field with what
// libgpod itself reads back from the same file.

#include "device/TrackReader.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/core/Utf16.h"

#include "device/DeviceBytes.h"

#include "device/ImageSource.h"

#include "platform/files/BinaryStream.h"

#include "platform/files/FolderItem.h"

#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// The reader's rule for a text: its first 3,000 UTF-16 units.
std::string cut(const std::string& text)
{
    // Cut in UTF-16 and not in UTF-8, because the limit of 6,000 bytes applies to the stored form.
    // A character outside the BMP takes two units and may be split by the cut, just as in the
    // reader.
    std::string utf16 = platform::utf8ToUtf16(text, platform::ByteOrder::LittleEndian);
    if (utf16.size() > 6000)
        utf16.resize(6000);
    return platform::utf16ToUtf8(utf16, platform::ByteOrder::LittleEndian);
}

// Only a string the track does not have gets the default; one that is present but empty stays
// empty.
std::string orDefault(const std::optional<std::string>& text, const std::string& missing)
{
    return text ? cut(*text) : missing;
}

std::string dateText(int64_t seconds)
{
    const platform::Date d = platform::Date::fromTotalSeconds(static_cast<double>(seconds));
    return d.ShortDate() + "  " + d.ShortTime();
}

// Builds the expected list by comparing each name with all kept so far. The names must come in
// track order, since the spelling met first is the one that stays.
std::vector<std::string> distinctSorted(const std::vector<std::string>& names, bool withEmptyFirst)
{
    platform::Array<std::string> list;
    // Entered before the names, so an empty artist finds it there and adds nothing.
    if (withEmptyFirst)
        list.Append("");
    for (const std::string& n : names) {
        bool present = false;
        for (const std::string& e : list)
            present = present || platform::textEquals(e, n);
        if (!present)
            list.Append(n);
    }
    // Sorted with the same comparison the reference reader uses; the lists are compared entry by
    // entry, order included.
    list.Sort(platform::textLess);
    std::vector<std::string> out;
    for (const std::string& s : list)
        out.push_back(s);
    return out;
}

// The parameter is the argument text handed to makeTree, which decides how many tracks the fixture
// has and from which seed.
class LibgpodRoundTrip : public ::testing::TestWithParam<const char*> {};

} // namespace

// makeTree writes the database, dumpTree gives what libgpod reads back, and each source below
// reads the same file into fresh tables. Expected cells are formed from the dump's raw values, so
// a wrong offset or a wrong display form both show up here.
TEST_P(LibgpodRoundTrip, ReadsWhatLibgpodReads)
{
    ScratchFolder scratch;
    makeTree(scratch.path(), GetParam());
    const Dump dump = dumpTree(scratch.path());
    ASSERT_FALSE(dump.deviceName.empty());
    const std::string image = readFile(databaseOf(scratch.path()));

    // From memory, and as the load reads the file: through the default window and the smallest.
    struct Source {
        const char* name;
        size_t window; // 0: the image in memory
        bool composers;
    };
    // Both list modes run from memory, and each window size runs with one of them.
    const Source sources[] = {{"memory", 0, false},
                              {"memory", 0, true},
                              {"file, default window", device::ImageSource::kDefaultWindowBytes, false},
                              {"file, smallest window", device::ImageSource::kMinWindowBytes, true}};
    for (const Source& source : sources) {
        const bool composers = source.composers;
        SCOPED_TRACE(std::string(source.name) + (composers ? ", composers listed" : ", artists listed"));
        platform::TextTable songs;
        platform::Array<std::string> names, artists, albums;
        platform::Array<int64_t> times;
        platform::Table<double> dates;
        platform::Array<int32_t> numbers;
        platform::Array<bool> inLibrary;
        // The reader writes into the locals of this round, so nothing carries over from one source
        // to the next.
        device::SongTables tables{songs, names, times, dates, numbers, inLibrary, artists, albums};
        device::TrackReadOptions options;
        options.composerFiltered = composers;
        device::TrackReadResult result;
        if (source.window == 0) {
            result = device::readTracks(device::ByteView(image), tables, options);
        } else {
            platform::Ref<platform::BinaryStream> stream =
                platform::GetFolderItem(databaseOf(scratch.path()).string())->OpenAsBinaryFile(false);
            ASSERT_FALSE(stream.isNil());
            device::ImageSource file(stream, source.window);
            result = device::readTracks(file, tables, options);
            // Checked apart from the tables, because a read that failed midway could otherwise
            // show only as missing tracks.
            EXPECT_FALSE(file.readError());
        }
        // Must hold before the rows are looked at, as the loop below takes a row for every track
        // of the dump.
        ASSERT_EQ(result.songs, static_cast<int>(dump.tracks.size()));

        const device::SongColumns c;
        std::vector<std::string> artistNames, albumNames;
        for (const DumpTrack& t : dump.tracks) {
            const int row = static_cast<int>(t.index);
            SCOPED_TRACE("track " + std::to_string(row));
            // First cut, then trimmed: a blank that becomes the last character only through the
            // cut has to go too.
            const std::string title = t.title ? platform::Trim(cut(*t.title)) : "";
            EXPECT_EQ(songs(row, c.num), std::to_string(row));
            EXPECT_EQ(songs(row, c.song), title);
            EXPECT_EQ(names(row), title);
            EXPECT_EQ(songs(row, c.artist), orDefault(t.artist, "Unnamed Artist"));
            EXPECT_EQ(songs(row, c.album), orDefault(t.album, "Unnamed Album"));
            EXPECT_EQ(songs(row, c.composer), orDefault(t.composer, "Unnamed Composer"));
            EXPECT_EQ(songs(row, c.genre), orDefault(t.genre, ""));
            EXPECT_EQ(songs(row, c.type), orDefault(t.kind, ""));
            EXPECT_EQ(songs(row, c.location), orDefault(t.location, ""));
            EXPECT_EQ(songs(row, c.comments), orDefault(t.comment, ""));
            EXPECT_EQ(songs(row, c.size), platform::Format(t.size / 1024.0 / 1024.0, "0.0") + " MB");
            // Whole seconds first, then minutes, both rounding down: 225999 ms give 225 s and so
            // 3:45.
            const int s = t.length / 1000;
            EXPECT_EQ(songs(row, c.time), platform::Format(s / 60, "#") + ":" + platform::Format(s - 60 * (s / 60), "00"));
            EXPECT_EQ(times(row), t.length);
            EXPECT_EQ(songs(row, c.bitRate), std::to_string(t.bitRate));
            EXPECT_EQ(songs(row, c.track), platform::Format(t.trackNumber, "00"));
            EXPECT_EQ(songs(row, c.year), t.year == 0 ? "" : std::to_string(t.year));
            // Ratings are stored at 20 points a star, so 100 reads as 5; no stars leave the cell
            // empty.
            const std::string stars = platform::Str(t.rating / 20.0);
            EXPECT_EQ(songs(row, c.rating), stars == "0" ? "" : stars);
            EXPECT_EQ(songs(row, c.playCount), t.playCount == 0 ? "" : std::to_string(t.playCount));
            EXPECT_EQ(songs(row, c.added), dateText(t.added));
            EXPECT_EQ(songs(row, c.modified), dateText(t.modified));
            EXPECT_EQ(songs(row, c.lastPlayed), t.lastPlayed == 0 ? "" : dateText(t.lastPlayed));
            // The dates table keeps the raw seconds for all three dates, also the 0 of a track
            // never played, whose cell is empty.
            EXPECT_EQ(dates(row, 0), static_cast<double>(t.added));
            EXPECT_EQ(dates(row, 1), static_cast<double>(t.modified));
            EXPECT_EQ(dates(row, 2), static_cast<double>(t.lastPlayed));
            EXPECT_EQ(songs(row, c.songID), t.id);
            // Names go into the expected lists only where the track has the string. The default is
            // added once below, whether or not a track needed it.
            if (t.album)
                albumNames.push_back(cut(*t.album));
            const std::optional<std::string>& listed = composers ? t.composer : t.artist;
            if (listed)
                artistNames.push_back(cut(*listed));
        }
        // Appended last, so that a track's own spelling of the default name would be the one kept.
        albumNames.push_back("Unnamed Album");
        artistNames.push_back(composers ? "Unnamed Composer" : "Unnamed Artist");
        std::vector<std::string> gotArtists, gotAlbums;
        for (const std::string& a : artists)
            gotArtists.push_back(a);
        for (const std::string& a : albums)
            gotAlbums.push_back(a);
        // Only the artist or composer list starts with the empty entry; in the album list an empty
        // name appears only if a track has one.
        EXPECT_EQ(gotArtists, distinctSorted(artistNames, /*withEmptyFirst=*/true));
        EXPECT_EQ(gotAlbums, distinctSorted(albumNames, /*withEmptyFirst=*/false));
    }

    // The master playlist names the device.
    const size_t first = device::ByteView(image).find(device::kPlaylistTag);
    // Without this check a missing tag would pass npos on as the start of the stretch.
    ASSERT_NE(first, device::ByteView::npos);
    EXPECT_EQ(device::readDeviceName(device::ByteView(image).sub(first, 1024)), dump.deviceName);
}

// Besides two ordinary sizes these cover a device name outside ASCII, a single track, and a
// database with no tracks, where only the list defaults and the device name remain to compare.
INSTANTIATE_TEST_SUITE_P(Fixtures, LibgpodRoundTrip,
                         ::testing::Values("--tracks 40 --seed 1", "--tracks 120 --seed 7 --name 'Ünïcødé 🎧 Pod'",
                                           "--tracks 1 --seed 3", "--tracks 0"));
