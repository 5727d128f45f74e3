// The track reader on hand-made images: cells, name lists, string records of every shape, and
// where records end when the tags that would end them are missing.

#include "device/TrackReader.h"

#include "platform/core/Date.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"

#include "device/DeviceBytes.h"
#include "device/ReferenceReader.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <unistd.h>

using namespace devicetest;

namespace {

// Holds the tables of one load together with its result, so that a test can look at them after
// readTracks has returned. Row 0 of the tables belongs to no track; track n is in row n.
struct Loaded {
    platform::TextTable songs;
    platform::Array<std::string> names;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    platform::Array<std::string> artists;
    platform::Array<std::string> albums;
    platform::Array<int64_t> sizes;
    device::TrackReadResult result;

    std::string cell(int row, int column) const { return std::string(songs(row, column)); }
};

// Loads an image from memory into fresh tables, so that nothing carries over between two loads of
// the same test.
Loaded load(const std::string& image, bool composerFiltered = false, int maxRecords = device::kMaxTrackRecords,
            std::function<void(size_t, size_t)> progress = {})
{
    Loaded l;
    // The tables are l's own members, filled in place by readTracks, so l has to exist before the
    // call and is returned after it. The sizes go in by address because they are optional.
    device::SongTables tables{l.songs, l.names, l.times, l.dates, l.numbers, l.inLibrary, l.artists, l.albums, &l.sizes};
    device::TrackReadOptions options;
    options.composerFiltered = composerFiltered;
    options.maxRecords = maxRecords;
    options.progress = std::move(progress);
    l.result = device::readTracks(device::ByteView(image), tables, options);
    return l;
}

std::vector<std::string> entries(const platform::Array<std::string>& a)
{
    std::vector<std::string> out;
    for (const std::string& s : a)
        out.push_back(s);
    return out;
}

// Builds the expected text from the platform's own date, with two blanks between day and time, so
// the tests hold no fixed date format of their own.
std::string dateText(uint32_t seconds)
{
    const platform::Date d = platform::Date::fromTotalSeconds(seconds);
    return d.ShortDate() + "  " + d.ShortTime();
}

// The default layout, which spans columns 0 to 19; the tests name the columns through it instead
// of by number.
const device::SongColumns col;

} // namespace

TEST(TrackReader, WritesEveryCellOfATrackInItsDisplayForm)
{
    TrackFields t;
    t.id = -7;
    // A star is 20 points: 60 / 20 gives the "3" expected below.
    t.rating = 60;
    // More than 2,147,483,647, so a signed 32-bit read would turn it negative. The 0x80000000 of
    // lastPlayed is the first such value.
    t.modified = 3000000000u;
    // 4,404,019 / 1,048,576 is just under 4.2, which the cell shows as "4.2 MB".
    t.size = 4404019;
    // 225,999 ms are 225 whole seconds, the rest being dropped, and 225 = 3 * 60 + 45 gives
    // "3:45".
    t.length = 225999;
    t.trackNumber = 7;
    t.year = 1999;
    t.bitRate = 0;
    t.playCount = 12;
    t.lastPlayed = 0x80000000u;
    t.added = 0;
    const std::string image = databaseStart() +
                              trackRecord(t, {stringRecord(1, "  Song Title \t"), stringRecord(2, ":iPod_Control:Music:F00:ABCD.mp3"),
                                              stringRecord(3, "Album"), stringRecord(4, "Artist"), stringRecord(5, "Rock"),
                                              stringRecord(6, "MPEG audio file"), stringRecord(8, "A comment"),
                                              stringRecord(12, "Composer")}) +
                              datasetHeader();
    const Loaded l = load(image);
    ASSERT_EQ(l.result.songs, 1);
    ASSERT_EQ(l.songs.Ubound(1), 1);
    ASSERT_EQ(l.songs.Ubound(2), 19);
    EXPECT_EQ(l.cell(1, col.num), "1");
    EXPECT_EQ(l.cell(1, col.song), "Song Title");
    EXPECT_EQ(l.cell(1, col.artist), "Artist");
    EXPECT_EQ(l.cell(1, col.album), "Album");
    EXPECT_EQ(l.cell(1, col.genre), "Rock");
    EXPECT_EQ(l.cell(1, col.type), "MPEG audio file");
    EXPECT_EQ(l.cell(1, col.location), ":iPod_Control:Music:F00:ABCD.mp3");
    EXPECT_EQ(l.cell(1, col.composer), "Composer");
    EXPECT_EQ(l.cell(1, col.comments), "A comment");
    EXPECT_EQ(l.cell(1, col.size), "4.2 MB");
    EXPECT_EQ(l.cell(1, col.time), "3:45");
    EXPECT_EQ(l.cell(1, col.bitRate), "0");
    EXPECT_EQ(l.cell(1, col.track), "07");
    EXPECT_EQ(l.cell(1, col.year), "1999");
    EXPECT_EQ(l.cell(1, col.rating), "3");
    EXPECT_EQ(l.cell(1, col.added), dateText(0));
    EXPECT_EQ(l.cell(1, col.modified), dateText(3000000000u));
    EXPECT_EQ(l.cell(1, col.lastPlayed), dateText(0x80000000u));
    EXPECT_EQ(l.cell(1, col.playCount), "12");
    EXPECT_EQ(l.cell(1, col.songID), "-7");

    // The name list gets the title after trimming, the same text as the Song cell.
    EXPECT_EQ(l.names(1), "Song Title");
    EXPECT_EQ(l.names(0), "");
    EXPECT_EQ(l.times(1), 225999);
    EXPECT_EQ(l.times(0), 0);
    // The exact size beside the rounded cell.
    EXPECT_EQ(l.sizes(1), 4404019);
    EXPECT_EQ(l.sizes(0), 0);
    // The three columns of dates are added, modified and last played, as raw seconds in a double,
    // which holds every 32-bit value exactly.
    EXPECT_EQ(l.dates(1, 0), 0.0);
    EXPECT_EQ(l.dates(1, 1), 3000000000.0);
    EXPECT_EQ(l.dates(1, 2), 2147483648.0);
    ASSERT_EQ(l.numbers.Ubound(), 1);
    // Each entry starts out as its own row number.
    EXPECT_EQ(l.numbers(0), 0);
    EXPECT_EQ(l.numbers(1), 1);
    ASSERT_EQ(l.inLibrary.Ubound(), 1);
    EXPECT_FALSE(l.inLibrary(1));
}

TEST(TrackReader, LeavesZeroValuedCellsAsTheirFormsSay)
{
    // No strings and every number 0: the Unnamed defaults, an empty Song, empty Year, Rating,
    // Play Count and Last Played, but the two dates that are always written.
    const Loaded l = load(databaseStart() + trackRecord({}) + datasetHeader());
    ASSERT_EQ(l.result.songs, 1);
    EXPECT_EQ(l.cell(1, col.song), "");
    EXPECT_EQ(l.cell(1, col.artist), "Unnamed Artist");
    EXPECT_EQ(l.cell(1, col.album), "Unnamed Album");
    EXPECT_EQ(l.cell(1, col.composer), "Unnamed Composer");
    EXPECT_EQ(l.cell(1, col.year), "");
    EXPECT_EQ(l.cell(1, col.rating), "");
    EXPECT_EQ(l.cell(1, col.playCount), "");
    EXPECT_EQ(l.cell(1, col.lastPlayed), "");
    EXPECT_EQ(l.cell(1, col.added), dateText(0));
    EXPECT_EQ(l.cell(1, col.modified), dateText(0));
    // These four write their zero out instead of leaving the cell empty: two digits for the track,
    // one decimal for the size, two digits for the seconds and a plain 0 for the bit rate.
    EXPECT_EQ(l.cell(1, col.track), "00");
    EXPECT_EQ(l.cell(1, col.size), "0.0 MB");
    EXPECT_EQ(l.cell(1, col.time), "0:00");
    EXPECT_EQ(l.cell(1, col.bitRate), "0");
}

TEST(TrackReader, BuildsSortedDistinctNameListsIgnoringCase)
{
    std::string image = databaseStart();
    // Albums and artists pair up by position: track 3, for example, has the album "ALPHA" and an
    // empty artist.
    const char* albums[] = {"Zeta", "alpha", "ALPHA", "", "Beta"};
    const char* artists[] = {"the band", "The Band", "", "Solo", "solo "};
    for (int i = 0; i < 5; ++i)
        image += trackRecord({}, {stringRecord(3, albums[i]), stringRecord(4, artists[i]), stringRecord(12, "Comp " + std::to_string(i % 2))});
    image += datasetHeader();

    const Loaded byArtist = load(image);
    // The spelling met first stays; an empty album is an entry of its own; an empty artist is the
    // entry 0 that stands for "All"; a trailing blank makes another name.
    EXPECT_EQ(entries(byArtist.albums), (std::vector<std::string>{"", "alpha", "Beta", "Unnamed Album", "Zeta"}));
    // "Unnamed Artist" is listed although each of the five tracks brings an artist string, so the
    // entry does not depend on a track that needs it. The order ignores case too: "Solo" comes
    // before "the band".
    EXPECT_EQ(entries(byArtist.artists), (std::vector<std::string>{"", "Solo", "solo ", "the band", "Unnamed Artist"}));
    // An artist string that is stored but empty replaces the default "Unnamed Artist"; only a
    // track without such a string keeps it.
    EXPECT_EQ(byArtist.cell(3, col.artist), "");
    // The list has the spelling "alpha" from track 2, but the cell keeps the one its own track
    // stored.
    EXPECT_EQ(byArtist.cell(3, col.album), "ALPHA");

    // With composers listed, artist strings fill their cells but stay out of the list.
    const Loaded byComposer = load(image, /*composerFiltered=*/true);
    // i % 2 gives the five tracks just two composers. The default entry changes with the mode as
    // well, from "Unnamed Artist" to "Unnamed Composer".
    EXPECT_EQ(entries(byComposer.artists), (std::vector<std::string>{"", "Comp 0", "Comp 1", "Unnamed Composer"}));
    EXPECT_EQ(byComposer.cell(1, col.artist), "the band");
}

TEST(TrackReader, UsesOnlyTheStringTypesItKnowsAndTheLaterOfTwo)
{
    const std::string image = databaseStart() +
                              trackRecord({}, {stringRecord(4, "First Artist"), stringRecord(7, "grouping"), stringRecord(13, "skipped"),
                                               stringRecord(0, "type zero"), stringRecord(9, "nine"), stringRecord(100, "hundred"),
                                               stringRecord(4, "Second Artist"), stringRecord(1 + 256, "type 257 reads as 1")}) +
                              datasetHeader();
    const Loaded l = load(image);
    // The second string of type 4 overwrites the cell of the first.
    EXPECT_EQ(l.cell(1, col.artist), "Second Artist");
    // 257 is 0x101, and its low byte is the 1 of a title.
    EXPECT_EQ(l.cell(1, col.song), "type 257 reads as 1");
    // Each artist string enters the list as it is read, so "First Artist" stays there although no
    // cell shows it any more.
    EXPECT_EQ(entries(l.artists), (std::vector<std::string>{"", "First Artist", "Second Artist", "Unnamed Artist"}));
    // Looks through all 20 columns, so a skipped string that landed in some other cell would be
    // found too.
    for (int c = 0; c <= 19; ++c) {
        EXPECT_EQ(l.cell(1, c).find("grouping"), std::string::npos);
        EXPECT_EQ(l.cell(1, c).find("skipped"), std::string::npos);
    }
}

TEST(TrackReader, TrimsTitlesOfWhiteSpaceAtEitherEndOnly)
{
    // The stored text goes into a title record; the shown one is expected both in the Song cell
    // and in the name list.
    struct Case {
        const char* caseName;
        std::string stored;
        std::string shown;
    };
    // Trimming has to go by characters and not by bytes. A no-break space takes two bytes in UTF-8
    // and an ideographic space three, and cutting inside an é would leave half a letter.
    const Case cases[] = {
        {"leading only", "  \tSong", "Song"},
        {"trailing only", "Song \r\n", "Song"},
        {"both ends", " Song ", "Song"},
        {"none", "Song", "Song"},
        {"blanks inside stay", "A  \xC2\xA0 B", "A  \xC2\xA0 B"},
        {"no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80Song\xE2\x80\x83", "Song"},
        {"mixed, outside ASCII last", " \xC2\xA0 \xC3\x89t\xC3\xA9 \xE2\x80\xA8", "\xC3\x89t\xC3\xA9"},
        {"only blanks", " \xC2\xA0\t ", ""},
        {"letters outside ASCII at both ends", "\xC3\xA9 x \xC3\xA9", "\xC3\xA9 x \xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const Loaded l = load(databaseStart() + trackRecord({}, {stringRecord(1, c.stored)}) + datasetHeader());
        EXPECT_EQ(l.cell(1, col.song), c.shown);
        EXPECT_EQ(l.names(1), c.shown);
    }
}

TEST(TrackReader, ReadsStringLengthsOnlyAsFarAsTheRecordGoes)
{
    // The length field counts bytes of UTF-16, two for each of these letters: "abc" takes 6, and
    // 3,500 letters take 7,000.
    const std::string abc = platform::utf8ToUtf16("abc", platform::ByteOrder::LittleEndian);
    const std::string long7000 = platform::utf8ToUtf16(std::string(3500, 'x'), platform::ByteOrder::LittleEndian);
    // lengthField is what the record claims and text the bytes it really carries; the two are set
    // apart so that they can disagree.
    struct Case {
        const char* caseName;
        uint32_t lengthField;
        std::string text;
        std::string expected;
    };
    // 0x10006 keeps only its lower half, 6, and so reads "abc" whole. 0x9C40 is 40,000, which must
    // not turn negative: it is cut to the limit of 6,000 bytes, or 3,000 letters. With 5 bytes,
    // two letters are whole and the lone fifth byte becomes the replacement character U+FFFD.
    const Case cases[] = {
        {"length 0", 0, abc, ""},
        {"exact length", 6, abc, "abc"},
        {"one unit less", 4, abc, "ab"},
        {"odd length leaves a lone byte", 5, abc, "ab\xEF\xBF\xBD"},
        {"length past the record's end", 200, abc, "abc"},
        {"only the lower 16 bits count", 0x10006, abc, "abc"},
        {"lower half above 32767 reads as a long text", 0x9C40, long7000, std::string(3000, 'x')},
        {"7,000 bytes are cut to 6,000", 7000, long7000, std::string(3000, 'x')},
        {"6,000 bytes are read whole", 6000, long7000, std::string(3000, 'x')},
        {"5,998 bytes", 5998, long7000, std::string(2999, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        // The comment is the last record of the last track, so nothing follows its text.
        const std::string image = databaseStart() + trackRecord({}, {stringRecord(8, "", c.lengthField, c.text)});
        const Loaded l = load(image);
        EXPECT_EQ(l.cell(1, col.comments), c.expected);
    }
}

// "Title" takes 10 bytes in UTF-16, so a claim of 400 reaches into the artist's record. Without
// the cut, the title would show that record's bytes as text.
TEST(TrackReader, CutsTheTextAtTheNextStringRecord)
{
    // A text that claims more bytes than its record holds stops where the next record begins.
    const std::string image =
        databaseStart() + trackRecord({}, {stringRecord(1, "Title", 400), stringRecord(4, "Artist")}) + datasetHeader();
    const Loaded l = load(image);
    EXPECT_EQ(l.cell(1, col.song), "Title");
    EXPECT_EQ(l.cell(1, col.artist), "Artist");
}

TEST(TrackReader, EndsTheLastTrackAtTheNextDatasetOrAtTheEnd)
{
    const std::string two = trackRecord({1}, {stringRecord(1, "One")}) + trackRecord({2}, {stringRecord(1, "Two")});
    // An artist string that belongs to no track. Whether it shows up in the last track's Artist
    // cell tells where the reader let that track end.
    const std::string afterwards = stringRecord(4, "Not a track's artist");
    struct Case {
        const char* caseName;
        std::string image;
        std::string lastArtist;
    };
    // With a dataset header in between, the stray string stays outside and the last track keeps
    // its own artist or the default. Without one, the track runs to the end of the image and takes
    // the string as its own.
    const Case cases[] = {
        {"dataset header follows", databaseStart() + two + datasetHeader() + afterwards, "Unnamed Artist"},
        {"no dataset header: to the end", databaseStart() + two + afterwards, "Not a track's artist"},
        {"no header before the tracks either", two, "Unnamed Artist"},
        // The string's length field claims 400 bytes: its text ends where the next section starts.
        {"its last string claims bytes past the next section",
         databaseStart() + trackRecord({1}, {stringRecord(1, "One")}) +
             trackRecord({2}, {stringRecord(1, "Two"), stringRecord(4, "Artist", 400)}) + datasetHeader() + afterwards,
         "Artist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const Loaded l = load(c.image);
        ASSERT_EQ(l.result.songs, 2);
        EXPECT_EQ(l.cell(1, col.song), "One");
        EXPECT_EQ(l.cell(2, col.song), "Two");
        // The tracks also keep their order and their own IDs, so a wrong end did not merge the
        // two.
        EXPECT_EQ(l.cell(2, col.songID), "2");
        EXPECT_EQ(l.cell(2, col.artist), c.lastArtist);
    }
}

TEST(TrackReader, LoadsADatabaseWithoutTracks)
{
    // Nothing at all, a database with no track in it, and a bare tag with no record behind it.
    for (const std::string& image : {std::string(), databaseStart() + datasetHeader(), std::string("mhsd")}) {
        const Loaded l = load(image);
        EXPECT_EQ(l.result.songs, 0);
        // Row 0 is still there, so the upper bound is 0 and a loop from row 1 runs not once.
        EXPECT_EQ(l.songs.Ubound(1), 0);
        EXPECT_EQ(l.names.Ubound(), 0);
        // The artist list starts with the empty entry for "All"; the album list has no such entry
        // and holds just its default.
        EXPECT_EQ(entries(l.artists), (std::vector<std::string>{"", "Unnamed Artist"}));
        EXPECT_EQ(entries(l.albums), (std::vector<std::string>{"Unnamed Album"}));
    }
}

// Track count, row numbers and IDs have to agree at the far end, where a table that stopped
// growing at 60,000 would fall one short.
TEST(TrackReader, LoadsMoreThanSixtyThousandTracksWhole)
{
    std::string image = databaseStart();
    for (int i = 1; i <= 60001; ++i)
        image += trackRecord({i}, {}, 112);
    image += datasetHeader();
    const Loaded l = load(image);
    ASSERT_EQ(l.result.songs, 60001);
    // The default cap therefore lies at 60,001 or above.
    EXPECT_FALSE(l.result.capped);
    EXPECT_EQ(l.cell(60001, col.songID), "60001");
    EXPECT_EQ(l.cell(60001, col.num), "60001");
    EXPECT_EQ(l.names.Ubound(), 60001);
    EXPECT_EQ(l.dates.Ubound(1), 60001);
}

TEST(TrackReader, ReadsNoMoreRecordsThanItsCap)
{
    std::string image = databaseStart();
    for (int i = 1; i <= 6; ++i)
        image += trackRecord({i}, {stringRecord(4, "Artist " + std::to_string(i))});
    // One below, exactly at and one above the six tracks there are. A cap of 6 reads them all and
    // does not count as capped; only 5 leaves a track unread.
    for (int cap : {5, 6, 7}) {
        SCOPED_TRACE(cap);
        const Loaded l = load(image, false, cap);
        EXPECT_EQ(l.result.songs, std::min(cap, 6));
        EXPECT_EQ(l.result.capped, cap < 6);
        const int last = std::min(cap, 6);
        // The last record read ends at the next track's tag, not at the end of the image.
        EXPECT_EQ(l.cell(last, col.artist), "Artist " + std::to_string(last));
        // The entries are the empty one at 0, one artist per track read and "Unnamed Artist". With
        // a cap of 5 that makes seven, so the upper bound is 6.
        EXPECT_EQ(l.artists.Ubound(), last + 1);
    }
}

TEST(TrackReader, ReportsProgressEveryHundredTracks)
{
    std::string image = databaseStart();
    size_t hundredth = 0;
    for (int i = 1; i <= 250; ++i) {
        // The size before the append is where the track starts. Track 200 overwrites the value of
        // track 100, so the start of track 200 is what remains.
        if (i == 100 || i == 200)
            hundredth = image.size();
        image += trackRecord({i});
    }
    std::vector<std::pair<size_t, size_t>> calls;
    load(image, false, device::kMaxTrackRecords, [&](size_t position, size_t size) { calls.emplace_back(position, size); });
    // 250 tracks give a call at 100 and one at 200; the last 50 bring none.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(hundredth, image.size()));
    EXPECT_LT(calls[0].first, calls[1].first);
}

TEST(DeviceName, IsTheFirstStringOfTheFirstPlaylist)
{
    struct Case {
        const char* caseName;
        std::string bytes;
        std::string expected;
    };
    // 236 letters take 472 bytes in UTF-16. In the cut case 108 + 40 bytes come before the text,
    // so the 4 that remain hold the two letters "Na".
    const Case cases[] = {
        {"master playlist", playlistRecord("My iPod") + playlistRecord("Other"), "My iPod"},
        {"any type of first string", playlistRecord("Typed 52", std::nullopt, 52), "Typed 52"},
        {"472 bytes are read whole", playlistRecord(std::string(236, 'n')), std::string(236, 'n')},
        {"no playlist record", stringRecord(1, "Loose"), ""},
        {"no string record", std::string("mhyp") + std::string(100, '\0'), ""},
        {"text cut by the end of the bytes", playlistRecord("Name").substr(0, 108 + 40 + 4), "Na"},
        {"nothing at all", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(device::readDeviceName(device::ByteView(c.bytes)), c.expected);
    }
}

TEST(DeviceName, ATitlePastItsWindowIsCutAtACharacterBoundary)
{
    // 237 units claimed, 236 fit; a pair that straddles the cut goes whole; a negative length
    // keeps nothing. None of them fails the load.
    EXPECT_EQ(device::readDeviceName(device::ByteView(playlistRecord(std::string(237, 'n')))), std::string(236, 'n'));
    // 235 letters and a surrogate pair make 237 units. The limit of 236 would keep the first half
    // of the pair alone, so both halves go and 235 letters are left.
    EXPECT_EQ(device::readDeviceName(device::ByteView(playlistRecord(std::string(235, 'n') + "\U0001F3B5"))),
              std::string(235, 'n'));
    // 0xFFFFFFFF reads as -1 in a signed 32-bit length.
    EXPECT_EQ(device::readDeviceName(device::ByteView(playlistRecord("x", 0xFFFFFFFFu))), "");
}

namespace {

// The reader's tables against the plain statement of its rules.
void expectSameAsReference(const Loaded& l, const std::string& image, bool composers, int cap)
{
    const referencereader::Tables expected = referencereader::read(image, composers, cap);
    // Both row counts include row 0. The check is fatal because the loop below uses the rows of
    // one table to index the other.
    ASSERT_EQ(l.songs.Ubound(1) + 1, static_cast<int>(expected.rows.size()));
    for (int r = 0; r <= l.songs.Ubound(1); ++r)
        for (int c = 0; c <= 19; ++c)
            ASSERT_EQ(l.cell(r, c), expected.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) << "row " << r << ", column " << c;
    // Compares the lists entry by entry, so order and chosen spelling have to match as well.
    EXPECT_EQ(entries(l.artists), expected.artists);
    EXPECT_EQ(entries(l.albums), expected.albums);
}

// An image of records in random order and shape: tracks, strings of every length claim, dataset
// headers between and after them, playlists, and now and then a tag cut off by the end.
std::string randomImage(std::mt19937& random)
{
    // Half of the images have no database start, so the reader cannot count on one.
    std::string image = random() % 2 ? databaseStart() : std::string();
    const int records = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < records; ++i) {
        // Three of the nine outcomes are something other than a track, so about two records in
        // three are tracks.
        switch (random() % 9) {
        case 0:
            image += datasetHeader();
            break;
        case 1:
            image += playlistRecord("List " + std::to_string(i));
            break;
        case 2:
            // A run of one repeated byte, 0 to 39 long, that belongs to no record and moves what
            // follows to any offset.
            image += std::string(random() % 40, static_cast<char>(random()));
            break;
        default: {
            TrackFields t;
            t.id = static_cast<int32_t>(random());
            t.rating = static_cast<uint8_t>(random());
            t.added = static_cast<uint32_t>(random());
            t.length = static_cast<int32_t>(random());
            std::vector<std::string> strings;
            const int count = static_cast<int>(random() % 6);
            for (int k = 0; k < count; ++k) {
                // Types 0 to 13 take in some that the reader skips.
                const int type = static_cast<int>(random() % 14);
                // One text in three ends in a letter outside ASCII and an emoji, which takes two
                // UTF-16 units, so cuts can fall inside a pair.
                const std::string text = std::string(random() % 20, 'a' + static_cast<char>(random() % 26)) + (random() % 3 ? "" : "Ü😀");
                // A quarter of the strings claim a length unrelated to their text, up to 69,999:
                // beyond the record, beyond the 6,000 byte limit and at times beyond 16 bits.
                if (random() % 4 == 0)
                    strings.push_back(stringRecord(type, text, static_cast<uint32_t>(random() % 70000)));
                else
                    strings.push_back(stringRecord(type, text));
            }
            image += trackRecord(t, strings, 16 + random() % 200);
        }
        }
    }
    // Takes up to 49 bytes off one image in four. The min keeps an image shorter than that from
    // getting a size below zero, which would wrap to a huge one.
    if (random() % 4 == 0)
        image.resize(image.size() - std::min<size_t>(image.size(), random() % 50));
    return image;
}

} // namespace

TEST(TrackReader, FollowsThePlainRulesOnAnyArrangementOfRecords)
{
    // The fixed seed brings the same images in every run of a build, so the round number in the
    // trace is enough to find a failing one again.
    std::mt19937 random(5150);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string image = randomImage(random);
        const bool composers = round % 2 == 1;
        // Rounds 0, 5, 10 and so on are capped at 3. They are even and odd in turn, so the cap
        // meets both kinds of name list.
        const int cap = round % 5 == 0 ? 3 : device::kMaxTrackRecords;
        const Loaded l = load(image, composers, cap);
        expectSameAsReference(l, image, composers, cap);
        // A fatal failure inside the helper ends only the helper; without this check the remaining
        // rounds would go on and bury the first mismatch.
        if (HasFatalFailure())
            return;
    }
}

TEST(TrackReader, SurvivesDamagedImages)
{
    // A database as libgpod writes it and one with texts that span many records' worth of bytes,
    // cut short at every seventh byte: each cut loads exactly what the plain rules find in it.
    ScratchFolder scratch;
    makeTree(scratch.path(), "--tracks 12 --seed 5 --name 'Cut Pod'");
    std::string handMade = databaseStart();
    for (int i = 1; i <= 5; ++i)
        handMade += trackRecord({i}, {stringRecord(1, "Title " + std::to_string(i)), stringRecord(8, std::string(300, 'c'))});
    handMade += datasetHeader();
    const std::string written = readFile(databaseOf(scratch.path()));
    // Makes sure that the generated database has tracks at all; without them the cuts below would
    // only compare empty loads.
    ASSERT_GT(device::ByteView(written).count(device::kTrackTag), 0u);
    for (const std::string* good : std::initializer_list<const std::string*>{&written, &handMade}) {
        // As 7 is odd, the cuts fall at every offset within a 2 or 4 byte field, and their lengths
        // are odd and even in turn, which switches the composer mode.
        for (size_t length = 0; length <= good->size(); length += 7) {
            SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(good->size()));
            const std::string cut = good->substr(0, length);
            const bool composers = length % 2 == 1;
            expectSameAsReference(load(cut, composers), cut, composers, device::kMaxTrackRecords);
            if (HasFatalFailure())
                return;
        }
    }

    // Noise with tags sprinkled in, so that the records have something to split on.
    std::mt19937 random(20240601);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("noise " + std::to_string(round));
        std::string noise(1 + random() % 4000, '\0');
        for (char& b : noise)
            b = static_cast<char>(random());
        for (int k = 0; k < 20; ++k)
            std::memcpy(&noise[random() % (noise.size() - (noise.size() > 4 ? 4 : 0))], k % 2 ? "mhod" : "mhit",
                        std::min<size_t>(4, noise.size()));
        expectSameAsReference(load(noise), noise, false, device::kMaxTrackRecords);
        if (HasFatalFailure())
            return;
    }

    // Zeros hold no tag, so the whole length is searched without a single record to stop at.
    const std::string zeros(100000, '\0');
    const Loaded empty = load(zeros);
    EXPECT_EQ(empty.result.songs, 0);
    expectSameAsReference(empty, zeros, false, device::kMaxTrackRecords);
}

TEST(TrackReader, ReadsAFileThroughItsWindowAsFromMemory)
{
    // Tags and texts at every place relative to the window's edges: the same image behind
    // prefixes of 0 to 11 bytes, read through windows of the smallest size.
    std::string body = databaseStart();
    // The text lengths differ from track to track, so tags and texts drift across the window's
    // edges. The type 100 strings reach no cell and serve as filler of up to several thousand
    // bytes that the reader has to pass over.
    for (int i = 1; i <= 40; ++i)
        body += trackRecord({i, static_cast<uint8_t>(i)},
                            {stringRecord(1, "Title " + std::to_string(i)), stringRecord(4, i % 3 ? "Artist" : "ARTIST"),
                             stringRecord(8, std::string(static_cast<size_t>(97 * i % 3100), 'c')),
                             stringRecord(100, std::string(static_cast<size_t>(531 * i % 9000), 'p'))});
    body += datasetHeader() + playlistRecord("Name") + playlistRecord("List") + stringRecord(4, "Not a track's");
    for (size_t prefix = 0; prefix < 12; ++prefix) {
        SCOPED_TRACE(prefix);
        const std::string image = std::string(prefix, 'x') + body;
        const Loaded fromMemory = load(image);
        expectSameAsReference(fromMemory, image, false, device::kMaxTrackRecords);

        Loaded fromFile;
        auto stream = platform::BinaryStream::fromBytes(image);
        device::ImageSource source(stream, device::ImageSource::kMinWindowBytes);
        // The sizes are left out here, so the reader also has to work without a place to put them.
        device::SongTables tables{fromFile.songs, fromFile.names, fromFile.times, fromFile.dates,
                                  fromFile.numbers, fromFile.inLibrary, fromFile.artists, fromFile.albums};
        fromFile.result = device::readTracks(source, tables, {});
        ASSERT_EQ(fromFile.result.songs, 40);
        // Offsets count from the start of the image and not of the window, so the prefix moves
        // both loads' values alike.
        EXPECT_EQ(fromFile.result.firstPlaylist, fromMemory.result.firstPlaylist);
        EXPECT_EQ(fromFile.result.secondPlaylist, fromMemory.result.secondPlaylist);
        EXPECT_EQ(fromFile.result.deviceNameBytes, fromMemory.result.deviceNameBytes);
        for (int r = 0; r <= 40; ++r)
            for (int c = 0; c <= 19; ++c)
                ASSERT_EQ(fromFile.cell(r, c), fromMemory.cell(r, c)) << r << ", " << c;
        EXPECT_EQ(entries(fromFile.artists), entries(fromMemory.artists));

        const device::TagIndex memoryTags = device::indexTags(device::ByteView(image));
        // A stream and source of its own, so that the search for tags starts at the beginning and
        // not where the track reader left the first one.
        auto stream2 = platform::BinaryStream::fromBytes(image);
        device::ImageSource source2(stream2, device::ImageSource::kMinWindowBytes);
        const device::TagIndex fileTags = device::indexTags(source2);
        // The artist strings and playlists behind the tracks must not add to the count of 40.
        EXPECT_EQ(fileTags.trackTags, 40u);
        EXPECT_EQ(fileTags.trackTags, memoryTags.trackTags);
        EXPECT_EQ(fileTags.firstDataset, memoryTags.firstDataset);
        EXPECT_EQ(fileTags.firstPlaylist, fromMemory.result.firstPlaylist);
        EXPECT_EQ(fileTags.secondPlaylist, fromMemory.result.secondPlaylist);
    }
}

// ---- Large images read in stretches side by side ----

namespace {

// Takes the source by reference because callers ask it afterwards for read errors and the bytes it
// has read.
Loaded loadFrom(device::ImageSource& source, int tasks, bool composers = false, int cap = device::kMaxTrackRecords)
{
    Loaded l;
    device::SongTables tables{l.songs, l.names, l.times, l.dates, l.numbers, l.inLibrary, l.artists, l.albums, &l.sizes};
    device::TrackReadOptions options;
    options.composerFiltered = composers;
    options.maxRecords = cap;
    options.tasks = tasks;
    // Any image splits into as many stretches as asked for.
    options.bytesPerTask = 1;
    l.result = device::readTracks(source, tables, options);
    return l;
}

// Compares two loads by exact values, texts and raw dates alike. Callers have to check
// HasFatalFailure themselves, since an ASSERT here returns only from this function.
void expectSameLoad(const Loaded& a, const Loaded& b)
{
    // Equal dimensions come first, because the loop indexes b within the bounds of a.
    ASSERT_EQ(a.songs.rowCount(), b.songs.rowCount());
    ASSERT_EQ(a.songs.columnCount(), b.songs.columnCount());
    for (int r = 0; r < a.songs.rowCount(); ++r) {
        for (int c = 0; c < a.songs.columnCount(); ++c)
            ASSERT_EQ(a.songs(r, c), b.songs(r, c)) << "row " << r << ", column " << c;
        ASSERT_EQ(a.names(r), b.names(r)) << r;
        ASSERT_EQ(a.times(r), b.times(r)) << r;
        ASSERT_EQ(a.sizes(r), b.sizes(r)) << r;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(a.dates(r, k), b.dates(r, k)) << r;
    }
    EXPECT_EQ(a.names.Ubound(), b.names.Ubound());
    EXPECT_EQ(a.sizes.Ubound(), b.sizes.Ubound());
    EXPECT_EQ(a.dates.Ubound(1), b.dates.Ubound(1));
    EXPECT_EQ(entries(a.artists), entries(b.artists));
    EXPECT_EQ(entries(a.albums), entries(b.albums));
    EXPECT_EQ(a.numbers.Ubound(), b.numbers.Ubound());
    EXPECT_EQ(a.inLibrary.Ubound(), b.inLibrary.Ubound());
    EXPECT_EQ(a.result.songs, b.result.songs);
    EXPECT_EQ(a.result.capped, b.result.capped);
    EXPECT_EQ(a.result.trackTags, b.result.trackTags);
    EXPECT_EQ(a.result.firstPlaylist, b.result.firstPlaylist);
    EXPECT_EQ(a.result.secondPlaylist, b.result.secondPlaylist);
    EXPECT_EQ(a.result.deviceNameBytes, b.result.deviceNameBytes);
}

// Many tracks whose names come again in other letter cases far apart (so different stretches
// meet different spellings first), long texts, dataset and playlist records among the tracks,
// and a playlist section behind them as a device writes it.
std::string largeImage(std::mt19937& random)
{
    // Groups of names that differ only in case, also outside ASCII. Which spelling a list shows
    // depends on which track comes first in the image, and that must hold when a later stretch is
    // finished earlier.
    static const std::vector<std::string> names = {"Abba", "ABBA", "abba", "Ünïcødé", "ÜNÏCØDÉ", "Ærø Ísland", "ærø ísland",
                                                   "Σίσυφος", "ΣΊΣΥΦΟΣ", "", " Spaced ", "Ǆemal", "ǅemal", "ǆemal"};
    std::string image = databaseStart();
    const int tracks = 200 + static_cast<int>(random() % 400);
    for (int i = 0; i < tracks; ++i) {
        // About one track in sixty has a dataset header or playlist before it, so such a record
        // does not mean that the tracks are over.
        if (random() % 60 == 0)
            image += random() % 2 ? datasetHeader() : playlistRecord("Among " + std::to_string(i));
        TrackFields t;
        t.id = i;
        t.added = static_cast<uint32_t>(random());
        t.lastPlayed = random() % 3 ? 0 : static_cast<uint32_t>(random());
        t.playCount = static_cast<int32_t>(random() % 5);
        std::vector<std::string> strings{stringRecord(1, random() % 10 ? "Song " + std::to_string(i) : "  Padded  ")};
        if (random() % 8)
            strings.push_back(stringRecord(4, names[random() % names.size()]));
        // The number from 0 to 29 makes many different albums, yet few enough that they come again
        // in other stretches.
        if (random() % 8)
            strings.push_back(stringRecord(3, names[random() % names.size()] + std::to_string(random() % 30)));
        if (random() % 4 == 0)
            strings.push_back(stringRecord(12, names[random() % names.size()]));
        // Text and claimed length are drawn apart, so a comment can claim far more than it has and
        // point into a later stretch.
        if (random() % 10 == 0)
            strings.push_back(stringRecord(8, std::string(random() % 7000, 'c'), static_cast<uint32_t>(random() % 70000)));
        image += trackRecord(t, strings, 16 + random() % 200);
    }
    image += datasetHeader() + playlistRecord("Device") + stringRecord(1, "Device") + playlistRecord("Later");
    // Artist strings behind the last track; one that reached the artist list would mean that a
    // stretch took the playlist section for part of a track.
    for (int i = 0; i < 50; ++i)
        image += stringRecord(4, "Not a track's " + std::to_string(i));
    return image;
}

} // namespace

TEST(TrackReader, ReadsAnImageInStretchesSideBySideAsInOnePass)
{
    std::mt19937 random(8128);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Small images of any arrangement (most cut into stretches of a few bytes, some with no
        // track at all) and large ones.
        std::string image = round % 3 == 0 ? largeImage(random) : randomImage(random);
        // Joined images can have a database start in the middle, right where a stretch may begin.
        if (round % 3 == 1)
            image += randomImage(random) + randomImage(random);
        const bool composers = round % 2 == 1;
        // The cap counts over the whole image: a later stretch cannot know by itself how many
        // tracks came before it, yet the result must stop at the same track as one pass does.
        const int cap = round % 7 == 0 ? 5 : device::kMaxTrackRecords;
        // One task is the yardstick that the split loads are measured against.
        device::ImageSource memory{device::ByteView(image)};
        const Loaded onePass = loadFrom(memory, 1, composers, cap);
        for (int tasks : {2, 3, 8}) {
            SCOPED_TRACE(tasks);
            // Each load gets a new source, so none starts with a window that an earlier load has
            // moved.
            device::ImageSource again{device::ByteView(image)};
            expectSameLoad(loadFrom(again, tasks, composers, cap), onePass);
            // Through a file's window of the smallest size too.
            auto stream = platform::BinaryStream::fromBytes(image);
            device::ImageSource file(stream, device::ImageSource::kMinWindowBytes);
            expectSameLoad(loadFrom(file, tasks, composers, cap), onePass);
            if (HasFatalFailure())
                return;
        }
    }
}

namespace {

void writeImage(const std::string& path, const std::string& image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), f), image.size());
    std::fclose(f);
}

// The file at `path`, whose reads fail with EIO from byte `failFrom` on (never when negative).
platform::Ref<platform::BinaryStream> openFailingFrom(const std::string& path, int64_t failFrom)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // EXPECT and not ASSERT, because a fatal check can only stand in a function that returns void.
    EXPECT_GE(fd, 0);
    auto stream = platform::Ref<platform::BinaryStream>(std::make_shared<platform::BinaryStream>(fd, false));
    if (failFrom >= 0)
        stream->failReadsFrom(failFrom, EIO);
    return stream;
}

} // namespace

TEST(TrackReader, AFileThatFailsMidwayIsReadAsInOnePass)
{
    std::mt19937 random(77);
    const std::string image = largeImage(random);
    testsupport::ScratchFolder folder("trackreader");
    const std::string path = (folder.path() / "iTunesDB").string();
    ASSERT_NO_FATAL_FAILURE(writeImage(path, image));
    // Each source opens the file anew, so one load's reads and failure do not touch the other's.
    auto openFailing = [&](int64_t failFrom) { return openFailingFrom(path, failFrom); };
    // A failure in the tracks, in the playlists behind them, and none.
    for (const int64_t failFrom : {static_cast<int64_t>(image.size() / 3), static_cast<int64_t>(image.size() - 200), int64_t{-1}}) {
        SCOPED_TRACE(failFrom);
        device::ImageSource one(openFailing(failFrom), device::ImageSource::kMinWindowBytes);
        const Loaded onePass = loadFrom(one, 1);
        device::ImageSource split(openFailing(failFrom), device::ImageSource::kMinWindowBytes);
        const Loaded sideBySide = loadFrom(split, 4);
        expectSameLoad(sideBySide, onePass);
        // Several stretches can run into the failure at different places; what is reported has to
        // be the position that one pass would have met first.
        EXPECT_EQ(split.readError(), one.readError());
        EXPECT_EQ(split.readErrorAt(), one.readErrorAt());
        // True also for the failure in the last 200 bytes, so the pass reads on to the end of the
        // file and not just to the last track.
        EXPECT_EQ(one.readError(), failFrom >= 0);
    }
}

// ---- A file from a slow drive: read once, in order, ahead of one pass ----

namespace {

// Treats the file as one on a slow drive whatever it really comes from, so the read-ahead is used
// with streams in memory too. The chunk size is free, to let chunks end inside records.
Loaded loadCold(device::ImageSource& source, int tasks, size_t chunkBytes, void (*yield)() = nullptr)
{
    Loaded l;
    device::SongTables tables{l.songs, l.names, l.times, l.dates, l.numbers, l.inLibrary, l.artists, l.albums, &l.sizes};
    device::TrackReadOptions options;
    options.tasks = tasks;
    options.bytesPerTask = 1;
    options.takeFileAsCold = true;
    options.readAheadChunkBytes = chunkBytes;
    options.yield = yield;
    l.result = device::readTracks(source, tables, options);
    return l;
}

// The yield option is a plain function pointer, which cannot carry a captured variable, so the
// count is global. Each test sets it to 0 before its load.
int g_yields = 0;
void countYield() { ++g_yields; }

} // namespace

TEST(TrackReader, ReadsAFileAheadOnceAndInOrderAsInOnePass)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::string image = round % 2 ? largeImage(random) : randomImage(random) + randomImage(random);
        device::ImageSource memory{device::ByteView(image)};
        const Loaded onePass = loadFrom(memory, 1);
        // Read-ahead chunks that end anywhere against the records and the window.
        const size_t chunk = 4096 + random() % 20000;
        // Three sources read this stream in turn, each with its own window and its own count of
        // bytes read.
        auto stream = platform::BinaryStream::fromBytes(image);
        device::ImageSource file(stream, device::ImageSource::kMinWindowBytes);
        const Loaded cold = loadCold(file, 1, chunk);
        expectSameLoad(cold, onePass);
        // Every byte came from the drive once: the window's history came from memory.
        EXPECT_EQ(file.fileBytesRead(), image.size());
        // The bytes from the second playlist on are kept for the playlist reader (up to where it
        // stops, which its own tests check).
        const size_t second = cold.result.secondPlaylist;
        // There is a tail just when the image has a second playlist; npos as the position gives
        // none.
        const std::optional<std::string> tail = file.takeTail(second);
        EXPECT_EQ(tail.has_value(), second != device::ByteView::npos);
        if (tail)
            EXPECT_EQ(*tail, image.substr(second, tail->size()));
        // The tail is handed over once, so a second request comes back empty.
        EXPECT_FALSE(file.takeTail(second));
        // The same drive read by place asks again for each refill's history.
        if (image.size() > 4 * device::ImageSource::kMinWindowBytes) {
            // Only images of more than four windows are refilled often enough for the repeated
            // history to show. For 100,000 bytes the count has to exceed 110,000.
            device::ImageSource byPlace(stream, device::ImageSource::kMinWindowBytes);
            loadFrom(byPlace, 1);
            EXPECT_GT(byPlace.fileBytesRead(), image.size() + image.size() / 10);
        }
        // A drive this fast (memory) is read side by side after its first bytes, as before.
        device::ImageSource fast(stream, device::ImageSource::kMinWindowBytes);
        expectSameLoad(loadCold(fast, 4, chunk), onePass);
        if (HasFatalFailure())
            return;
    }
}

TEST(TrackReader, AFileReadAheadThatFailsMidwayLoadsWhatCameBefore)
{
    std::mt19937 random(91);
    const std::string image = largeImage(random);
    testsupport::ScratchFolder folder("trackreader");
    const std::string path = (folder.path() / "iTunesDB").string();
    ASSERT_NO_FATAL_FAILURE(writeImage(path, image));
    // The first failure lies among the tracks and cuts the table short; the second lies behind
    // them, where all tracks are loaded and still the error has to be reported.
    for (const int64_t failFrom : {static_cast<int64_t>(image.size() / 3), static_cast<int64_t>(image.size() - 200)}) {
        SCOPED_TRACE(failFrom);
        auto open = [&] { return openFailingFrom(path, failFrom); };
        device::ImageSource byPlace(open(), device::ImageSource::kMinWindowBytes);
        const Loaded onePass = loadFrom(byPlace, 1);
        device::ImageSource ahead(open(), device::ImageSource::kMinWindowBytes);
        const Loaded cold = loadCold(ahead, 1, 8192);
        expectSameLoad(cold, onePass);
        EXPECT_TRUE(ahead.readError());
        // Reading ahead meets the bad place before the records there are due, yet it has to report
        // the same position as reading by place.
        EXPECT_EQ(ahead.readErrorAt(), byPlace.readErrorAt());
        // Nothing is kept of a file read only in part: the playlists' reader meets the failure.
        EXPECT_FALSE(ahead.takeTail(cold.result.secondPlaylist != device::ByteView::npos ? cold.result.secondPlaylist : 0));
    }
}

TEST(TrackReader, YieldsAmongThePlaylists)
{
    // Three tracks, then a playlist section of 20,000 items: the pass only looks for stray
    // track tags there, and without yields the window would wait for all of it at once.
    std::string image = databaseStart();
    for (int i = 1; i <= 3; ++i)
        image += trackRecord({i, 1}, {stringRecord(1, "Song")});
    image += datasetHeader() + playlistRecord("Device") + playlistRecord("Mix");
    // Each item is a string record outside any track, so none of them changes the three songs.
    for (int i = 0; i < 20000; ++i)
        image += stringRecord(100, "item");
    Loaded l;
    device::SongTables tables{l.songs, l.names, l.times, l.dates, l.numbers, l.inLibrary, l.artists, l.albums, &l.sizes};
    device::TrackReadOptions options;
    options.tasks = 1;
    options.yield = &countYield;
    g_yields = 0;
    // The image is in memory, so these yields come from the scan itself and not from waiting for a
    // drive.
    l.result = device::readTracks(device::ByteView(image), tables, options);
    EXPECT_EQ(l.result.songs, 3);
    // At least one yield for each of the 20,000 items.
    EXPECT_GE(g_yields, 20000);
}

TEST(TrackReader, YieldsWhileItWaitsForASlowDrive)
{
    // A megabyte without a tag behind three tracks, from a drive whose every read takes 10 ms:
    // the pass waits for each of 64 chunks, yielding every few milliseconds meanwhile.
    std::string image = databaseStart();
    for (int i = 1; i <= 3; ++i)
        image += trackRecord({i, 1}, {stringRecord(1, "Song")});
    // 2^20 bytes in chunks of 16 * 1024 make the 64 chunks; the three tracks in front add a little
    // more.
    image += std::string(size_t{1} << 20, 'x');
    testsupport::ScratchFolder folder("trackreader");
    const std::string path = (folder.path() / "iTunesDB").string();
    ASSERT_NO_FATAL_FAILURE(writeImage(path, image));
    // A negative position sets no failure, so the stream is only slow.
    auto stream = openFailingFrom(path, -1);
    stream->slowReads(10);
    device::ImageSource slow(stream, device::ImageSource::kMinWindowBytes);
    g_yields = 0;
    const Loaded cold = loadCold(slow, 1, 16 * 1024, &countYield);
    EXPECT_EQ(cold.result.songs, 3);
    // Waiting must not lead to a second read of the same bytes.
    EXPECT_EQ(slow.fileBytesRead(), image.size());
    // At least two turns in each chunk's 10 ms, beside the one per window of the scan.
    EXPECT_GE(g_yields, 64 * 2 + 64);
}
