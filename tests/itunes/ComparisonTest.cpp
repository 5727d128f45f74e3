// "Show songs not in iTunes" on library files written here: the reader's refusals and repairs,
// and the comparison's rule, song by song.

#include "itunes/ParseiTunesXMLThread.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"

#include "copy/CopyTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace copytest;
namespace seam = platform::testing;

namespace {

// One track as the library file states it. The defaults agree with those of DeviceSong (kind,
// track 1, 200000 ms, 128), so a pair with the same title, artist and album matches unless a test
// changes a field. Artist and album start empty here, which leaves their keys out of the file.
struct LibTrack {
    std::string name, artist, album, kind = "MPEG audio file";
    int track = 1, ms = 200000, bitRate = 128;
};

// One song as the device's table holds it. Track and bit rate are text because they become table
// cells, and the track keeps its leading zero. The length is a number because it goes into an
// array of its own.
struct DeviceSong {
    std::string title, artist = "A", album = "B", kind = "MPEG audio file", track = "01", bitRate = "128";
    int64_t ms = 200000;
};

// Writes a library file, fills the device's song table and runs the comparison thread over the
// two. A test has to write the file and load the device before calling run(), which only clears
// the result list and starts the thread.
class Comparison : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        // The flag is static, so a cancel left over from an earlier test would otherwise still be
        // set when this one starts.
        Module1::CancelList = false;
    }
    void TearDown() override
    {
        // The streamed front() is evaluated only when the expectation fails, that is when the list
        // has an element, so it is never called on an empty list.
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
        // The location is static too; clearing it keeps a later test from reading this test's
        // file.
        SongModule::iTunesXMLLocation = nullptr;
    }

    // Replaces "&" and "<" with numeric references in a single pass, so the "&" of a reference is
    // not escaped again: "a<b&c" becomes "a&#60;b&#38;c". The reader must decode these before
    // names can compare equal.
    static std::string xmlEscaped(const std::string& s)
    {
        std::string out;
        for (char c : s)
            out += c == '&' ? std::string("&#38;") : c == '<' ? std::string("&#60;") : std::string(1, c);
        return out;
    }

    // Builds the entries inside the Tracks dictionary, numbered from 100, with the same number as
    // outer key and as Track ID. An empty artist or album is left out altogether, while one of
    // blanks is written as it is, so both forms reach the reader. The kind goes in unescaped and
    // must hold no markup.
    static std::string trackDicts(const std::vector<LibTrack>& tracks)
    {
        std::string out;
        int id = 100;
        for (const LibTrack& t : tracks) {
            const std::string key = std::to_string(id++);
            out += "<key>" + key + "</key>\n<dict>\n<key>Track ID</key><integer>" + key +
                   "</integer>\n<key>Name</key><string>" + xmlEscaped(t.name) + "</string>\n";
            if (!t.artist.empty())
                out += "<key>Artist</key><string>" + xmlEscaped(t.artist) + "</string>\n";
            if (!t.album.empty())
                out += "<key>Album</key><string>" + xmlEscaped(t.album) + "</string>\n";
            out += "<key>Kind</key><string>" + t.kind + "</string>\n<key>Total Time</key><integer>" + std::to_string(t.ms) +
                   "</integer>\n<key>Track Number</key><integer>" + std::to_string(t.track) +
                   "</integer>\n<key>Bit Rate</key><integer>" + std::to_string(t.bitRate) + "</integer>\n</dict>\n";
        }
        return out;
    }

    void writeFile(const std::string& text)
    {
        const fs::path file = scratch / "iTunes Music Library.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can read it. Truncating lets one test write several libraries
        // in turn.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(file.string());
    }

    // Wraps the tracks in a complete library with a version the reader accepts. The Playlists key
    // after the tracks matters: a file that stops before it is refused as having no songs.
    void writeLibrary(const std::vector<LibTrack>& tracks, const std::string& version = "7.6.1")
    {
        writeFile("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Application Version</key><string>" + version +
                  "</string>\n<key>Tracks</key>\n<dict>\n" + trackDicts(tracks) +
                  "</dict>\n<key>Playlists</key>\n<array>\n</array>\n</dict>\n</plist>\n");
    }

    // The song table and its per-row arrays, as a load leaves them.
    void loadDevice(const std::vector<DeviceSong>& songs)
    {
        const int n = static_cast<int>(songs.size());
        // The bounds given to Redim are the highest indexes, not counts: row n and column 19 are
        // both filled below. Songs occupy rows 1 to n, so row r comes from songs[r - 1].
        Module1::aSongs.Redim(n, 19);
        SongModule::aSongsName.Redim(n);
        SongModule::aSongsTime.Redim(n);
        SongModule::aSongsNum.Redim(n);
        SongModule::isAlreadyIniTunes.Redim(n);
        SongModule::aSongsNum(0) = 0;
        for (int r = 1; r <= n; ++r) {
            const DeviceSong& s = songs[r - 1];
            // Blanking the whole row first gives the columns not set below a known value.
            for (int c = 0; c < 20; ++c)
                Module1::aSongs.setCell(r, c, "");
            Module1::aSongs.setCell(r, Module1::numCol, std::to_string(r));
            Module1::aSongs.setCell(r, Module1::songCol, s.title);
            Module1::aSongs.setCell(r, Module1::artCol, s.artist);
            Module1::aSongs.setCell(r, Module1::albCol, s.album);
            Module1::aSongs.setCell(r, Module1::typeCol, s.kind);
            Module1::aSongs.setCell(r, Module1::trackNumCol, s.track);
            Module1::aSongs.setCell(r, Module1::brateCol, s.bitRate);
            // Only this array gets the trimmed title; the cell keeps its blanks. For " Alpha " the
            // cell stays " Alpha " and the name to compare is "Alpha".
            SongModule::aSongsName(r) = platform::Trim(s.title);
            SongModule::aSongsTime(r) = s.ms;
            SongModule::aSongsNum(r) = r;
            SongModule::isAlreadyIniTunes(r) = false;
        }
        clearSongLists(*window);
        window->ListBox1.AddRow("1");
    }

    // Runs the thread to its end; the titles it listed.
    std::set<std::string> run()
    {
        // The flag is set after the inherited body returns, so the wait below covers the thread's
        // closing work as well as the comparison.
        struct Observed : ParseiTunesXMLThread {
            bool done = false;
            void Event_Run() override
            {
                ParseiTunesXMLThread::Event_Run();
                done = true;
            }
        };
        window->ListBox1c.DeleteAllRows();
        auto thread = std::make_shared<Observed>();
        thread->Run();
        // Events are processed while waiting, which is what lets the timers of the cancel and
        // unplug tests fire in the middle of a run.
        EXPECT_TRUE(seam::processUntil([&] { return thread->done; }, 30000));
        EXPECT_FALSE(ProgressWindow::exists());
        EXPECT_FALSE(Module1::CancelList);
        // A set drops order and repeats, so two listed rows with one title count once here. Tests
        // that care which row was listed check ListCount and the number column too.
        std::set<std::string> titles;
        for (int row = 0; row < window->ListBox1c.ListCount; ++row)
            titles.insert(window->ListBox1c.Cell(row, Module1::songCol));
        return titles;
    }

    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

} // namespace

// A name only selects candidates; artist, album, track number, time, kind and bit rate must then
// all agree with one of them. Apart from "Gamma", each song marked missing differs from its
// library track in a single field, so each of the six tests is shown to reject a song by itself.
TEST_F(Comparison, ListsEachSongByTheRuleOfTheSixTests)
{
    // The first "Twice" has the wrong artist, so a search that gave up at the first equal name
    // would wrongly list the device's fourth song.
    const std::vector<LibTrack> library = {
        {"Alpha", "A", "B"},
        {"beta", "A", "B"},
        {"Twice", "Other", "B"},
        {"Twice", "A", "B"},
        {"Unnamed", "", "  "},
        {"Seven", "A", "B", "MPEG audio file", 7},
        {"Time", "A", "B", "MPEG audio file", 1, 200000},
        {"Kind", "A", "B", "mpeg AUDIO file"},
        {"Rate", "A", "B", "MPEG audio file", 1, 200000, 192},
        {"Caf\xE2\x88\x9A\xC2\xA9 & Bar", "A", "B"},
        {"Measured", "A", "B", "MPEG audio file", 1, 200000, 66},
    };
    writeLibrary(library);
    const std::vector<DeviceSong> device = {
        {"Alpha"},                                                     // found
        {"BETA"},                                                      // letter case does not matter
        {" Alpha "},                                                   // a stored title is trimmed at load
        {"Twice"},                                                     // the second of two equal names matches
        {"Twice", "  a  ", " b "},                                     // artist and album trimmed, case ignored
        {"Unnamed", "Unnamed Artist", "Unnamed Album"},                // empty library artist and album
        {"Unnamed", "Someone", "Unnamed Album"},                       // missing: another artist
        {"Seven", "A", "B", "MPEG audio file", "07"},                  // track cell 07 is 7
        {"Seven", "A", "B", "MPEG audio file", "08"},                  // missing
        {"Time", "A", "B", "MPEG audio file", "01", "128", 199001},    // found: 999 ms apart
        {"Time", "A", "B", "MPEG audio file", "01", "128", 201000},    // missing: 1000 ms apart
        {"Kind"},                                                      // kind compared without case
        {"Kind", "A", "B", "MPEG audio file "},                        // missing: a trailing blank
        {"Rate", "A", "B", "MPEG audio file", "01", "192"},            // found
        {"Rate"},                                                      // missing: another bit rate
        {"Café & Bar"},                                                // found: repaired and decoded
        {"Gamma"},                                                     // missing: no such name
        // The library measures its copy's rate: a few per cent off the device's figure is the
        // same song.
        {"Measured", "A", "B", "MPEG audio file", "01", "64"},         // found: 66 measured
        {"Rate", "A", "B", "MPEG audio file", "01", "188"},            // found: 192 measured
    };
    loadDevice(device);
    // Stands for a search typed but not yet carried out. A completed run replaces the text with
    // its own caption and drops the pending flag.
    window->SearchField.Text = "pending";
    Module1::timeToSearch = true;
    EXPECT_EQ(run(), (std::set<std::string>{"Unnamed", "Seven", "Time", "Kind", "Rate", "Gamma"}));
    ASSERT_EQ(window->ListBox1c.ListCount, 6);
    EXPECT_EQ(window->SearchField.Text.get(), "Songs not in iTunes");
    EXPECT_FALSE(Module1::timeToSearch);
    // Whole rows are copied, hidden columns included, in table order.
    EXPECT_EQ(window->ListBox1c.Cell(0, Module1::numCol), "7");
    // Six rows with 7 first and 17 last: songs 18 and 19, whose bit rates are slightly off, were
    // not listed.
    EXPECT_EQ(window->ListBox1c.Cell(5, Module1::numCol), "17");
    // The row order array must still map each index to itself after the run, slot 0 included.
    for (int k = 0; k <= static_cast<int>(device.size()); ++k)
        EXPECT_EQ(SongModule::aSongsNum(k), k);
}

TEST_F(Comparison, RefusesALibraryItCannotUseAndComparesWithNothingOld)
{
    loadDevice({{"Alpha"}});
    writeLibrary({{"Alpha", "A", "B"}});
    EXPECT_TRUE(run().empty());
    // One name has to be loaded here, or the zero counts in the loop below would prove nothing
    // about clearing.
    ASSERT_EQ(SongModule::aSongNamesiTunes.Count(), 1);

    const std::string noSongs = "The iTunes Music Library.xml file does not contain any songs.";
    struct Case {
        const char* caseName;
        std::string text;
        std::string message;
    };
    // The first two cases contain a usable track, so the version alone causes the refusal. A
    // missing version and an empty file give the version message, not the one about songs.
    const Case cases[] = {
        {"version 6", "<key>Application Version</key><string>6.0.5</string><key>Tracks</key><dict>" +
                          trackDicts({{"Alpha", "A", "B"}}) + "</dict><key>Playlists</key>",
         "This function requires iTunes v7 or higher."},
        {"no version", "<key>Tracks</key><dict>" + trackDicts({{"Alpha", "A", "B"}}) + "</dict><key>Playlists</key>",
         "This function requires iTunes v7 or higher."},
        {"empty file", "", "This function requires iTunes v7 or higher."},
        {"no tracks", "<key>Application Version</key><string>7.0</string><key>Tracks</key>\n<dict>\n</dict>\n<key>Playlists</key>",
         noSongs},
        {"truncated before the playlists",
         "<key>Application Version</key><string>7.0</string><key>Tracks</key><dict>" + trackDicts({{"Alpha", "A", "B"}}),
         noSongs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::AllAnswersUsedScope caseScript;
        writeFile(c.text);
        // Registered before the run because the box appears while the thread is being waited for.
        seam::expectMessageBox(c.message, 1);
        EXPECT_TRUE(run().empty());
        // What an earlier run read is gone: nothing old is compared.
        EXPECT_EQ(SongModule::aSongNamesiTunes.Count(), 0);
        EXPECT_TRUE(window->ListBox1c.ListCount == 0);
    }
}

// No title occurs on both sides, so a run that reached its end would list all 3000 songs. The
// empty result therefore shows that the cancel took effect.
TEST_F(Comparison, CancelLeavesTheWindowAsItWas)
{
    std::vector<LibTrack> library;
    std::vector<DeviceSong> device;
    for (int i = 0; i < 3000; ++i) {
        library.push_back({"Song " + std::to_string(i), "A", "B"});
        device.push_back({"Other " + std::to_string(i)});
    }
    writeLibrary(library);
    loadDevice(device);
    window->ListBox1.Visible = true;
    window->SearchField.Text = "kept";
    platform::Timer canceller;
    canceller.Period = 1;
    // The timer has to repeat, since the progress window does not exist yet when it starts; ticks
    // before then do nothing.
    canceller.Mode = 2;
    canceller.Action = [] {
        if (ProgressWindow::exists())
            ProgressWindow::instance().CancelButton.Push();
    };
    EXPECT_TRUE(run().empty());
    canceller.Mode = 0;
    EXPECT_EQ(window->SearchField.Text.get(), "kept");
    EXPECT_TRUE(window->ListBox1.Visible.get());
}

// The damaged names are UTF-8 bytes that were once read as Mac Roman: "é" is C3 A9, and those two
// bytes are "√" and "©" in Mac Roman. Repair turns them back into bytes and reads these as UTF-8.
// Unknown references, "&#0;" and a lone "&" stay as written.
TEST(DecodeiTunesString, RepairsDecodesAndTrims)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Caf\xE2\x88\x9A\xC2\xA9", "Café"},          {"\xE2\x88\x9A\xCF\x80", "ù"},
        {"\xE2\x89\x88\xC3\xAC", "œ"},                {"\xC2\xAC\xC3\xB8", "¿"},
        {"\xE2\x88\x9A\xC3\xB1", "Ö"},                {"\xE2\x88\x9A\xC3\x91", "Ä"},
        {"  R&#38;B &amp; Soul &lt;3 &#x263A;\t", "R&B & Soul <3 ☺"}, {"&unknown; &#0; &", "&unknown; &#0; &"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SongModule::DecodeiTunesString(in), out) << in;
}

TEST_F(Comparison, TheDeviceLeavingMidRunEndsItQuietly)
{
    // Whether the device goes while the library file is read or while the songs are compared,
    // the run ends without a message and lists nothing of the tables that went.
    for (const char* stage : {"Reading iTunes XML infomation...", "Comparing Songs..."}) {
        SCOPED_TRACE(stage);
        seam::ScriptedAnswersScope caseScript;
        std::vector<LibTrack> library;
        std::vector<DeviceSong> device;
        // Each stage made long enough to be caught in: many tracks to read, or one title
        // throughout with each library track on an album of its own, so that every device
        // song is tried against every track.
        const bool reading = std::string(stage).rfind("Reading", 0) == 0;
        // Comparing gets 1500 songs against 1500 tracks of the same name, 2,250,000 pairs that
        // fail on the album. In both stages no song has a match, so a run that carried on would
        // list every one.
        for (int i = 0; i < (reading ? 20000 : 1500); ++i)
            library.push_back({reading ? "Song " + std::to_string(i) : "Same", "A", "Album " + std::to_string(i)});
        for (int i = 0; i < (reading ? 10 : 1500); ++i)
            device.push_back({"Same", "A", "Elsewhere"});
        writeLibrary(library);
        loadDevice(device);
        bool erased = false;
        platform::Timer unplug;
        unplug.Period = 1;
        unplug.Mode = 2;
        unplug.Action = [&] {
            // The caption must equal the stage text exactly, spelling included, or the erase never
            // happens and the check on erased fails. The flag is set before the call so that a
            // further tick cannot erase twice.
            if (!erased && ProgressWindow::exists() && ProgressWindow::instance().CopyStatic.Text.get() == stage) {
                erased = true;
                window->EraseInterface();
            }
        };
        EXPECT_TRUE(run().empty());
        unplug.Mode = 0;
        EXPECT_TRUE(erased);
        EXPECT_TRUE(seam::shownMessageBoxes().empty());
    }
}
