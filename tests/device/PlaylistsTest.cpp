// The playlist table and the play-count merge after a load, against what libgpod reads back
// from the same tree (itdb_parse merges "Play Counts" and the On-The-Go files itself), and the
// readers on small hand-made files for the edges libgpod does not show.

#include "device/CellText.h"
#include "device/PlayCounts.h"
#include "device/PlaylistReader.h"
#include "device/ReadPlaylistsThread.h"
#include "device/TrackReader.h"
#include "device/SongModule.h"

#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SystemSeams.h"

#include "platform/files/BinaryStream.h"
#include "platform/files/FileRange.h"

#include <random>

#include "DeviceTestSupport.h"
#include "ReferencePlaylistReader.h"

#include <gtest/gtest.h>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

class Playlists : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
        Module1::aPlaylists = {};
    }
    void TearDown() override
    {
        window->EraseInterface();
        window->FindiPodTimer.Mode = 0;
        resetBrowserAndDevice(*window);
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    fs::path makePod(const std::string& arguments)
    {
        const fs::path folder = scratch / ("Pod" + std::to_string(++pods));
        fs::create_directories(folder);
        makeTree(folder, arguments);
        return folder;
    }

    fs::path itunesOf(const fs::path& pod) { return pod / "iPod_Control" / "iTunes"; }

    // Mounts the tree, lets the poll load it and waits for the playlist read to finish.
    void load(const fs::path& pod)
    {
        seam::SimulatedVolumes::mount(pod.string(), pod.filename().string());
        window->FindiPodTimer_Action();
        ASSERT_TRUE(seam::processUntil([] { return Module1::aPlaylists.Ubound(2) >= 0; }, 10000));
    }

    struct List {
        std::string name;
        std::vector<std::string> ids;
    };
    std::vector<List> table()
    {
        std::vector<List> lists;
        for (int c = 0; c <= Module1::numOfLists - 2; ++c) {
            List l;
            l.name = Module1::aPlaylists(0, c);
            const int n = std::stoi(Module1::aPlaylists(1, c));
            for (int r = 2; r < n + 2; ++r)
                l.ids.push_back(Module1::aPlaylists(r, c));
            lists.push_back(l);
        }
        return lists;
    }

    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
    int pods = 0;
};

std::string pcEntries(std::vector<std::array<uint32_t, 4>> entries, uint32_t entryBytes = 16, uint32_t header = 0x60,
                      std::optional<uint32_t> count = std::nullopt)
{
    std::string b(header, '\0');
    std::memcpy(b.data(), "mhdp", 4);
    putLE(b, 4, header, 4);
    putLE(b, 8, entryBytes, 4);
    putLE(b, 12, count.value_or(static_cast<uint32_t>(entries.size())), 4);
    b.resize(header + entries.size() * entryBytes, '\0');
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t f = 0; f < 4 && 4 * f < entryBytes; ++f)
            putLE(b, header + i * entryBytes + 4 * f, entries[i][f], 4);
    return b;
}

std::string otgFile(const std::vector<int32_t>& indexes, std::optional<uint32_t> count = std::nullopt)
{
    std::string b(20, '\0');
    std::memcpy(b.data(), "mhpo", 4);
    putLE(b, 4, 20, 4);
    putLE(b, 8, 4, 4);
    putLE(b, 12, count.value_or(static_cast<uint32_t>(indexes.size())), 4);
    for (int32_t i : indexes)
        b += std::string(4, '\0'), putLE(b, b.size() - 4, static_cast<uint32_t>(i), 4);
    return b;
}

} // namespace

TEST_F(Playlists, DevicePlaylistsAndOnTheGoListsMatchLibgpod)
{
    // Five named lists (one empty, one Unicode, one with a song three times), an On-The-Go list
    // that also names a track past the last, and 0, 1 and 2 saved lists. (libgpod stops reading
    // On-The-Go files at one that names a missing track, so that case has no saved lists.)
    for (const char* otg : {"7 --otg-missing", "7,3", "7,3,5"}) {
        SCOPED_TRACE(otg);
        const fs::path pod = makePod(std::string("--tracks 40 --playlists 5 --otg ") + otg);
        const Dump dump = dumpTree(pod);
        load(pod);
        const std::vector<List> lists = table();
        ASSERT_EQ(lists.size(), dump.playlists.size());
        size_t saved = 0;
        for (size_t i = 0; i < lists.size(); ++i) {
            const DumpPlaylist& expected = dump.playlists[i];
            const bool onTheGo = i >= 5;
            EXPECT_EQ(lists[i].name,
                      !onTheGo     ? expected.name
                          : i == 5 ? std::string("On-The-Go")
                                   : "On-The-Go-Saved-" + std::to_string(++saved));
            EXPECT_EQ(lists[i].ids, expected.ids) << lists[i].name;
        }
        EXPECT_EQ(Module1::numOfLists, static_cast<int>(lists.size()) + 1);
        size_t longest = 0;
        for (const List& l : lists)
            longest = std::max(longest, l.ids.size());
        EXPECT_EQ(Module1::aPlaylists.Ubound(1), static_cast<int>(longest) + 1);
        EXPECT_EQ(Module1::aPlaylists.Ubound(2), Module1::numOfLists);
        window->EraseInterface();
        window->FindiPodTimer.Mode = 0;
        Module1::aPlaylists = {};
        seam::SimulatedVolumes::unmount(pod.string());
    }
}

TEST_F(Playlists, OnTheGoFilesAreReadOnlyBesideTheMainOneAndTheirIndexesAreChecked)
{
    const fs::path pod = makePod("--tracks 6 --playlists 1");
    const fs::path itunes = itunesOf(pod);
    writeFile(itunes / "OTGPlaylistInfo", otgFile({}, 0) + std::string(4, '\0')); // longer than 20, count 0
    writeFile(itunes / "OTGPlaylistInfo_1", std::string(20, '\0'));               // 20 bytes: no list
    writeFile(itunes / "OTGPlaylistInfo_2", otgFile({0, -1, 5, 6, 99, 2}));       // row 1 ... row 6 only
    writeFile(itunes / "OTGPlaylistInfo_3", otgFile({1, 2}, 1000));               // count past the file
    load(pod);
    const std::vector<List> lists = table();
    ASSERT_EQ(lists.size(), 3u);
    auto id = [](int row) { return std::string(Module1::aSongs(row, Module1::songIDcol)); };
    EXPECT_EQ(lists[1].name, "On-The-Go-Saved-2");
    EXPECT_EQ(lists[1].ids, (std::vector<std::string>{id(1), id(6), id(3)}));
    EXPECT_EQ(lists[2].name, "On-The-Go-Saved-3");
    EXPECT_EQ(lists[2].ids, (std::vector<std::string>{id(2), id(3)}));

    // Without the main file the saved ones are not read at all.
    window->EraseInterface();
    window->FindiPodTimer.Mode = 0;
    Module1::aPlaylists = {};
    seam::SimulatedVolumes::unmount(pod.string());
    fs::remove(itunes / "OTGPlaylistInfo");
    load(pod);
    EXPECT_EQ(table().size(), 1u);
}

TEST(PlaylistReader, RecordsUpToTheListHeader)
{
    auto item = [](int32_t id) {
        std::string r(76, '\0');
        std::memcpy(r.data(), "mhip", 4);
        putLE(r, 24, static_cast<uint32_t>(id), 4);
        return r;
    };
    const std::string records = playlistRecord("One") + item(7) + item(-3) + playlistRecord("Two") +
        std::string("mhlp") + std::string(20, '\0') + playlistRecord("After");
    const std::vector<device::PlaylistEntries> lists = device::readDevicePlaylists(device::ByteView(records));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].name, "One");
    EXPECT_EQ(lists[0].songs, (std::vector<std::string>{"7", "-3"}));
    EXPECT_EQ(lists[1].name, "Two");
    EXPECT_TRUE(lists[1].songs.empty());

    // The last item close to the end: its ID reads 0 for the bytes that are not there.
    const std::string cut = playlistRecord("End") + item(0x01020304).substr(0, 26);
    EXPECT_EQ(device::readDevicePlaylists(device::ByteView(cut))[0].songs, (std::vector<std::string>{"772"}));
}

namespace {

std::string describe(const std::vector<device::PlaylistEntries>& lists)
{
    std::string text;
    for (const device::PlaylistEntries& l : lists) {
        text += "[" + l.name + ":";
        for (const std::string& id : l.songs)
            text += " " + id;
        text += "]";
    }
    return text;
}

// The records read through a file window of each size, placed at `begin` in the file as the
// playlist records of a database are, must give what the in-memory reference gives.
void expectSameAsReference(const std::string& records, size_t begin = 0)
{
    const std::string expected = describe(referencereader::readDevicePlaylists(device::ByteView(records)));
    EXPECT_EQ(describe(device::readDevicePlaylists(device::ByteView(records))), expected) << "in memory";
    for (const size_t window : {device::ImageSource::kMinWindowBytes, device::ImageSource::kDefaultWindowBytes}) {
        auto stream = platform::BinaryStream::fromBytes(std::string(begin, 'm') + records);
        device::ImageSource source(platform::FileRange{stream, static_cast<int64_t>(begin),
                                                       static_cast<int64_t>(records.size())},
                                   window);
        EXPECT_EQ(describe(device::readDevicePlaylists(source)), expected) << "window " << window;
        // Read ahead, in chunks that end anywhere against the records: the same lists, and no
        // byte asked of the file twice.
        for (const size_t chunk : {size_t{4096}, size_t{4096 + 1237}}) {
            device::ImageSource ahead(platform::FileRange{stream, static_cast<int64_t>(begin),
                                                          static_cast<int64_t>(records.size())},
                                      window);
            ahead.startReadAhead(nullptr, chunk);
            EXPECT_EQ(describe(device::readDevicePlaylists(ahead)), expected) << "read ahead, window " << window;
            EXPECT_LE(ahead.fileBytesRead(), records.size());
        }
    }
}

// The playlist records a load read from a device without a page cache keeps for the playlist
// reader (from the second playlist record to where that reader stops) give it what the file's
// records from the second playlist on give.
void expectKeptRecordsReadAsTheFile(const std::string& image)
{
    platform::TextTable songs;
    platform::Array<std::string> names, artists, albums;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    device::SongTables tables{songs, names, times, dates, numbers, inLibrary, artists, albums};
    device::TrackReadOptions options;
    options.tasks = 1;
    options.takeFileAsCold = true;
    options.readAheadChunkBytes = 4096 + 1237;
    device::ImageSource source(platform::BinaryStream::fromBytes(image), device::ImageSource::kMinWindowBytes);
    const size_t second = device::readTracks(source, tables, options).secondPlaylist;
    ASSERT_NE(second, device::ByteView::npos);
    const std::optional<std::string> kept = source.takeTail(second);
    ASSERT_TRUE(kept.has_value());
    EXPECT_LE(kept->size(), image.size() - second);
    EXPECT_EQ(describe(device::readDevicePlaylists(device::ByteView(*kept))),
              describe(device::readDevicePlaylists(device::ByteView(image).sub(second))));
}

std::string playlistItem(int32_t id, size_t bytes = 76)
{
    std::string r(bytes, '\0');
    std::memcpy(r.data(), "mhip", 4);
    putLE(r, 24, static_cast<uint32_t>(id), 4);
    return r.substr(0, bytes);
}

} // namespace

TEST(PlaylistReader, ReadThroughAWindowAsFromMemoryOnHandMadeRecords)
{
    // Each is a place where the two readers could part: items before the title, an ID cut by the
    // next item or the next playlist, a title cut by the next playlist, the list header inside a
    // playlist, tags at the very end, nothing but noise.
    const std::string mhlp = std::string("mhlp") + std::string(8, '\0');
    const struct {
        const char* what;
        std::string records;
    } cases[] = {
        {"items before the title", std::string("mhyp") + std::string(20, '\0') + playlistItem(5) + playlistItem(6) +
                                       stringRecord(1, "Late") + playlistItem(7)},
        {"no title at all", std::string("mhyp") + std::string(10, '\0') + playlistItem(8) + playlistItem(9)},
        {"an ID cut by the next item", playlistRecord("A") + playlistItem(0x01020304, 26) + playlistItem(3)},
        {"an ID cut by the next playlist", playlistRecord("A") + playlistItem(0x01020304, 25) + playlistRecord("B")},
        {"a title cut by the next playlist", playlistRecord("Long title").substr(0, 130) + playlistRecord("B")},
        {"the header inside the last playlist", playlistRecord("A") + playlistItem(1) + mhlp + playlistItem(2) +
                                                    playlistRecord("After") + playlistItem(3)},
        {"the header before any playlist", mhlp + playlistRecord("After")},
        {"a second header", playlistRecord("A") + mhlp + mhlp + playlistItem(4)},
        {"items and titles before the first playlist", playlistItem(1) + stringRecord(1, "x") + playlistRecord("A")},
        {"a tag in the last bytes", playlistRecord("A") + "mhip"},
        {"a cut tag at the end", playlistRecord("A") + playlistItem(1) + "mhi"},
        {"nothing", std::string()},
        {"no tags", std::string(100000, 'm')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameAsReference(c.records);
        expectSameAsReference(c.records, 1000);
    }
}

TEST(PlaylistReader, ReadThroughAWindowAsFromMemoryOnRandomRecords)
{
    // Records, items, titles, headers and fragments of them laid end to end at random, long
    // enough to cross the smallest window many times, with a tag often across a window's edge.
    std::mt19937 random(20240611);
    const std::vector<std::string> pieces = {
        playlistRecord("One"), playlistRecord("Zwei \xc3\xa9"), playlistItem(7), playlistItem(-1, 30),
        playlistItem(123456, 20), stringRecord(1, "A title"), stringRecord(2, std::string(300, 'x')),
        std::string("mhlp") + std::string(4, '\0'), "mhyp", "mhod", "mhip", "mh", "m", "mhi", "mhy",
        std::string(1, '\0'), std::string(4000, '\0'), std::string(9000, 'y'),
    };
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int image = 0; image < 40; ++image) {
        SCOPED_TRACE(image);
        std::string records;
        const size_t target = 1000 + random() % 300000;
        // Most images keep the list header out, so that their playlists run to the end.
        const bool headers = image % 4 == 0;
        while (records.size() < target) {
            const std::string& piece = pieces[pick(random)];
            if (!headers && piece.compare(0, 4, "mhlp") == 0)
                continue;
            records += piece;
            if (random() % 8 == 0)
                records += std::string(random() % 64, static_cast<char>(random()));
        }
        expectSameAsReference(records, random() % 5000);
        expectKeptRecordsReadAsTheFile(databaseStart() + trackRecord({}) + datasetHeader(2) + playlistRecord("Device") +
                                       playlistRecord("First") + records);
    }
}

TEST_F(Playlists, ADatabasesPlaylistRecordsReadThroughAWindowAsFromMemory)
{
    const fs::path pod = makePod("--tracks 300 --playlists 12 --seed 4");
    const std::string image = readFile(itunesOf(pod) / "iTunesDB");
    const device::TagIndex tags = device::indexTags(device::ByteView(image));
    ASSERT_NE(tags.secondPlaylist, device::ByteView::npos);
    const std::string records = image.substr(tags.secondPlaylist);
    ASSERT_GE(referencereader::readDevicePlaylists(device::ByteView(records)).size(), 12u);
    expectSameAsReference(records, tags.secondPlaylist);
    expectKeptRecordsReadAsTheFile(image);
}

TEST_F(Playlists, TheReadHoldsTheDatabaseOpenOnlyWhileItRuns)
{
    // Small enough that the load ends before its progress sheet could appear (closing it runs
    // the event loop, where the thread could start).
    const fs::path pod = makePod("--tracks 30 --playlists 5");
    const fs::path database = itunesOf(pod) / "iTunesDB";
    seam::SimulatedVolumes::mount(pod.string(), pod.filename().string());
    window->FindiPodTimer_Action();
    // The load has returned; the playlist thread has not run yet and reads from the open file.
    EXPECT_TRUE(ReadPlaylistsThread::holdsDatabaseFile());
    EXPECT_EQ(openFilesTo(database), 1);
    ASSERT_TRUE(seam::processUntil([] { return Module1::aPlaylists.Ubound(2) >= 0; }, 10000));
    EXPECT_EQ(table().size(), 5u);
    EXPECT_FALSE(ReadPlaylistsThread::holdsDatabaseFile());
    EXPECT_EQ(openFilesTo(database), 0);

    // A newer load closes the file of the read it makes stale (the first read may also have run
    // to its end during the second load, which yields): one file is open, the newer load's.
    Module1::aPlaylists = {};
    window->ListAction();
    window->ListAction();
    EXPECT_EQ(openFilesTo(database), 1);
    ASSERT_TRUE(seam::processUntil(
        [] { return !ReadPlaylistsThread::holdsDatabaseFile() && Module1::aPlaylists.Ubound(2) >= 0; }, 10000));
    EXPECT_EQ(table().size(), 5u);
    EXPECT_EQ(openFilesTo(database), 0);

    // A reset does so at once, before the read runs again.
    window->ListAction();
    window->EraseInterface();
    EXPECT_FALSE(ReadPlaylistsThread::holdsDatabaseFile());
    EXPECT_EQ(openFilesTo(database), 0);
    seam::processEventsFor(100);
    EXPECT_LT(Module1::aPlaylists.Ubound(2), 0);
}

TEST_F(Playlists, ADeviceThatFailsDuringTheReadGivesTheListsReadBeforeIt)
{
    const fs::path pod = makePod("--tracks 300 --playlists 12 --seed 5");
    const fs::path database = itunesOf(pod) / "iTunesDB";
    const std::string image = readFile(database);
    const size_t second = device::indexTags(device::ByteView(image)).secondPlaylist;
    ASSERT_NE(second, device::ByteView::npos);
    // Halfway through the device's playlists, which end at the next list header.
    const size_t failFrom = second + device::ByteView(image).sub(second).find(device::kPlaylistListTag) / 2;
    const std::vector<device::PlaylistEntries> expected =
        referencereader::readDevicePlaylists(device::ByteView(image).sub(second, failFrom - second));
    ASSERT_GT(expected.size(), 1u);
    ASSERT_LT(expected.size(), 12u);

    seam::FailingReads failing("iTunesDB", static_cast<int64_t>(failFrom), EIO);
    seam::expectMessageBox("could not be read whole", 1);
    load(pod);
    const std::vector<List> lists = table();
    ASSERT_EQ(lists.size(), expected.size());
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].name, expected[i].name);
        EXPECT_EQ(lists[i].ids, expected[i].songs) << expected[i].name;
    }
    EXPECT_FALSE(ReadPlaylistsThread::holdsDatabaseFile());
    EXPECT_EQ(openFilesTo(database), 0);
}

TEST_F(Playlists, PlayCountsMatchLibgpodForEveryEntryLengthAndCount)
{
    // 12-byte entries carry no rating; fewer entries than songs leave the rest alone; more
    // entries than songs are ignored past the last song, and the load completes.
    for (const char* counts : {"12:30", "16:30", "20:30", "28:30", "16:25", "16:35"}) {
        SCOPED_TRACE(counts);
        const fs::path pod = makePod(std::string("--tracks 30 --playlists 0 --play-counts ") + counts);
        const Dump dump = dumpTree(pod);
        load(pod);
        EXPECT_EQ(std::string(window->ConnectionStatic.Text), "30 songs loaded");
        ASSERT_EQ(Module1::aSongs.Ubound(1), 30);
        device::DateTextCache dates;
        for (const DumpTrack& t : dump.tracks) {
            const int row = static_cast<int>(t.index);
            SCOPED_TRACE(row);
            EXPECT_EQ(std::string(Module1::aSongs(row, SongModule::playCountCol)),
                      t.playCount == 0 ? std::string() : std::to_string(t.playCount));
            EXPECT_EQ(std::string(Module1::aSongs(row, Module1::ratingsCol)),
                      device::ratingText(static_cast<int32_t>(t.rating)));
            EXPECT_EQ(std::string(Module1::aSongs(row, SongModule::lastPlayedCol)),
                      t.lastPlayed == 0 ? std::string() : dates.text(static_cast<uint32_t>(t.lastPlayed)));
            EXPECT_EQ(SongModule::aSongDateAML(row, 2), static_cast<double>(t.lastPlayed));
        }
        window->EraseInterface();
        window->FindiPodTimer.Mode = 0;
        Module1::aPlaylists = {};
        seam::SimulatedVolumes::unmount(pod.string());
    }
}

TEST(PlayCountsReader, HeaderAndEntryLimits)
{
    const std::string oneEntry = pcEntries({{3, 100, 0, 60}});
    EXPECT_TRUE(device::readPlayCounts(device::ByteView(oneEntry.substr(0, 15))).empty()); // shorter than its header
    EXPECT_TRUE(device::readPlayCounts(device::ByteView(pcEntries({}, 16, 0x60, 0))).empty()); // header only
    EXPECT_EQ(device::readPlayCounts(device::ByteView(oneEntry)).size(), 1u);
    EXPECT_EQ(device::readPlayCounts(device::ByteView(oneEntry.substr(0, oneEntry.size() - 1))).size(), 0u);
    EXPECT_EQ(device::readPlayCounts(device::ByteView(pcEntries({{1, 0, 0, 0}}, 16, 0x60, 9))).size(), 1u);
    const auto shortEntries = device::readPlayCounts(device::ByteView(pcEntries({{1, 2, 0, 0}, {80, 0, 0, 0}}, 12)));
    ASSERT_EQ(shortEntries.size(), 2u);
    EXPECT_FALSE(shortEntries[0].rating.has_value()); // the next entry's plays are not a rating
}

TEST(PlayCountsReader, MergeRules)
{
    platform::TextTable songs(3, 19);
    platform::Table<double> dates(3, 2);
    const device::SongColumns columns;
    songs.setCell(1, columns.playCount, "5");
    songs.setCell(1, columns.rating, "4");
    songs.setCell(1, columns.lastPlayed, "kept");
    dates(1, 2) = 1234;
    songs.setCell(2, columns.rating, "1");
    const std::vector<device::PlayCountEntry> entries = {
        {3, 0, 50},          // plays added, rating 2.5, last played kept
        {0, 3000000000u, 0}, // plays 0 keep the cell, rating 0 empties it
        {3, 0, 60},
        {9, 9, 100}, // past the last song: ignored
    };
    device::applyPlayCounts(entries, songs, dates, columns);
    EXPECT_EQ(std::string(songs(1, columns.playCount)), "8");
    EXPECT_EQ(std::string(songs(1, columns.rating)), "2.5");
    EXPECT_EQ(std::string(songs(1, columns.lastPlayed)), "kept");
    EXPECT_EQ(dates(1, 2), 1234);
    EXPECT_EQ(std::string(songs(2, columns.playCount)), "");
    EXPECT_EQ(std::string(songs(2, columns.rating)), "");
    EXPECT_EQ(dates(2, 2), 3000000000.0);
    EXPECT_EQ(std::string(songs(2, columns.lastPlayed)), device::DateTextCache().text(3000000000u));
    EXPECT_EQ(std::string(songs(3, columns.playCount)), "3");
    EXPECT_EQ(std::string(songs(3, columns.rating)), "3");
}

TEST_F(Playlists, TheSongListNeverShowsTheValuesFromBeforeTheMerge)
{
    // The list controller ticks throughout the load, as it does in the running program.
    const fs::path pod = makePod("--tracks 3000 --playlists 0 --play-counts 16:3000");
    window->ListTimer.Period = 1;
    window->ListTimer.Mode = 2;
    load(pod);
    seam::processEventsFor(50);
    window->ListTimer.Mode = 0;
    window->ListTimer_Action();
    ASSERT_EQ(window->ListBox1.ListCount, 3000);
    int differing = 0;
    for (int row = 0; row < 3000; ++row)
        differing += window->ListBox1.Cell(row, SongModule::playCountCol).get() !=
            std::string(Module1::aSongs(row + 1, SongModule::playCountCol));
    EXPECT_EQ(differing, 0);
}
