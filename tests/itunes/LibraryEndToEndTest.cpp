// Adding to the music library and listing what it lacks, with everything around them real: an
// iPod tree written by libgpod with real audio files, found and loaded by the program, songs
// selected in the list and added through the toolbar's command into the library stand-in, whose
// file the comparison then reads.

#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "itunes/AddtoiTunesWindow.h"
#include "itunes/AppleScriptErrorWindow.h"
#include "itunes/iTunesLibrary.h"
#include "itunes/iTunesScriptModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/core/Utf16.h"
#include "platform/files/Seams.h"
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SystemSeams.h"

#include "copy/CopyTestSupport.h"
#include "itunes/LibraryTestSupport.h"
#include "support/SteppedWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include <sys/stat.h>

using namespace copytest;
namespace seam = platform::testing;
namespace lib = musiclibrary;

namespace {

constexpr int kTracks = 12;

class LibraryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        Module1::CancelList = false;
        Module1::needToAddToLibrary = false;
        Module1::preserveRatings = true;
        Module1::OverwriteTags = true;
        Module1::createLogFiles = false;
        device = scratch / "Pod";
        ASSERT_TRUE(librarytest::makeDevice(device, kTracks, 11));
        seam::SimulatedVolumes::mount(device.string(), "Pod");
        window->FindiPodTimer.Mode = 2;
        window->ListTimer.Mode = 2;
        ASSERT_TRUE(testsupport::steppedUntil(
            [&] { return window->ListBox1.Visible && window->ListBox1.ListCount == kTracks; }, 20000));
        window->FindiPodTimer.Mode = 0;
        librarytest::tagTrackNumbers(device);
        librarytest::useFreshLibrary();
    }
    void TearDown() override
    {
        lib::testing::thaw();
        window->ListTimer.Mode = 0;
        window->EraseInterface();
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
    }


    void addRows(const std::vector<int>& tableRows) { librarytest::addRows(*window, tableRows); }

    // Runs "Show songs not in iTunes" to its end; the Num cells of the rows it listed.
    std::set<std::string> compare()
    {
        // The run ends by writing this text into the search field.
        window->SearchField.Text = "";
        itunes::showSongsNotInLibrary();
        EXPECT_TRUE(seam::processUntil(
            [&] {
                return window->SearchField.Text.get() == "Songs not in iTunes" &&
                       itunes::runningLibraryJob() == itunes::LibraryJob::None && !ProgressWindow::exists();
            },
            60000));
        std::set<std::string> listed;
        for (int row = 0; row < window->ListBox1c.ListCount; ++row)
            listed.insert(window->ListBox1c.Cell(row, Module1::numCol));
        return listed;
    }

    // Sets a cell of song-table row `tableRow` in the table and in the list row showing it.
    void setSongCell(int tableRow, int column, const std::string& text)
    {
        const std::string num(Module1::aSongs(tableRow, Module1::numCol));
        Module1::aSongs.setCell(tableRow, column, text);
        for (int row = 0; row < window->ListBox1.ListCount; ++row)
            if (window->ListBox1.Cell(row, Module1::numCol) == num)
                window->ListBox1.Cell(row, column) = text;
    }

    fs::path datedFolder() const
    {
        return fs::path(lib::MusicLibrary::shared().musicFolderPath()) / "_Melodrift Music" /
               ("Added_" + platform::Date().SQLDate());
    }

    // The day's folder holds exactly the files of the library's tracks: nothing that it lacks.
    void expectOnlyTracksInDatedFolder()
    {
        std::set<std::string> tracks;
        for (const lib::Track& t : lib::MusicLibrary::shared().tracks())
            tracks.insert(fs::path(t.path).filename().string());
        const std::vector<std::string> files = fs::exists(datedFolder()) ? namesIn(datedFolder()) : std::vector<std::string>{};
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), tracks);
    }

    std::set<std::string> nums(const std::vector<int>& rows) const
    {
        std::set<std::string> out;
        for (int r : rows)
            out.insert(std::string(Module1::aSongs(r, Module1::numCol)));
        return out;
    }

    // Every status text the progress window showed while the recorder lived: looked at as each
    // script is answered and whenever the run lets the event loop run.
    struct StatusRecorder {
        std::set<std::string> seen;
        platform::Timer poll;
        StatusRecorder()
        {
            auto look = [this] {
                if (ProgressWindow::exists())
                    seen.insert(ProgressWindow::instance().CopyStatic.Text.get());
            };
            lib::testing::watchScripts([look](const lib::CompiledScript&) { look(); });
            poll.Period = 1;
            poll.Mode = 2;
            poll.Action = look;
        }
        ~StatusRecorder()
        {
            poll.Mode = 0;
            lib::testing::watchScripts(nullptr);
        }
    };

    ScratchFolder scratch;
    seam::SimulatedVolumesScope volumes;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
    fs::path device;
};

} // namespace

TEST_F(LibraryEndToEnd, AddsSkipsOnTheSecondRunAndListsExactlyWhatTheLibraryLacks)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    ASSERT_GE(rows.size(), 8u);
    addRows(rows);
    EXPECT_TRUE(seam::shownMessageBoxes().empty());

    lib::MusicLibrary& library = lib::MusicLibrary::shared();
    ASSERT_EQ(library.tracks().size(), rows.size());
    const std::string playlistName = "Additions " + platform::Date().ShortDate();
    const lib::Playlist* playlist = library.userPlaylist(playlistName);
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->trackIds.size(), rows.size());

    // Each song arrived with its tags as the list shows them (quotes, backslashes and characters
    // outside the BMP included), its rating, play count and last-played date, and its file is a
    // byte-for-byte copy in the day's folder.
    const fs::path dated = fs::path(library.musicFolderPath()) / "_Melodrift Music" / ("Added_" + platform::Date().SQLDate());
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = rows[k];
        SCOPED_TRACE("row " + std::to_string(r));
        const lib::Track* t = library.track(playlist->trackIds[k]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, std::string(Module1::aSongs(r, Module1::songCol)));
        EXPECT_EQ(t->artist, std::string(Module1::aSongs(r, Module1::artCol)));
        EXPECT_EQ(t->album, std::string(Module1::aSongs(r, Module1::albCol)));
        EXPECT_EQ(t->rating, static_cast<int>(platform::Val(std::string(Module1::aSongs(r, Module1::ratingsCol))) * 20));
        EXPECT_EQ(t->playCount, static_cast<int>(platform::Val(std::string(Module1::aSongs(r, SongModule::playCountCol)))));
        if (std::string_view(Module1::aSongs(r, SongModule::lastPlayedCol)).empty()) {
            EXPECT_FALSE(t->playDate.has_value());
        } else {
            ASSERT_TRUE(t->playDate.has_value());
            // What arrives is what the list showed: the cell's short date and time.
            const platform::Date played = platform::Date::fromTotalSeconds(*t->playDate);
            EXPECT_EQ(played.ShortDate() + "  " + played.ShortTime(), std::string(Module1::aSongs(r, SongModule::lastPlayedCol)));
        }
        EXPECT_EQ(fs::path(t->path).parent_path(), dated);
        EXPECT_EQ(readFile(t->path), readFile(librarytest::deviceFile(device, std::string(Module1::aSongs(r, Module1::fldCol)))));
    }
    const auto filesAfterFirst = namesIn(dated);
    EXPECT_EQ(filesAfterFirst.size(), rows.size());

    // A second run finds every song in the library: nothing is copied or added again.
    seam::resetScript();
    addRows(rows);
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    EXPECT_EQ(library.tracks().size(), rows.size());
    EXPECT_EQ(namesIn(dated), filesAfterFirst);

    // The comparison reads the library's file: only the songs without a kind are missing.
    std::vector<int> without;
    for (int r = 1; r <= Module1::aSongs.Ubound(1); ++r)
        if (std::find(rows.begin(), rows.end(), r) == rows.end())
            without.push_back(r);
    EXPECT_EQ(compare(), nums(without));
    EXPECT_EQ(window->SearchField.Text.get(), "Songs not in iTunes");
    EXPECT_FALSE(window->SearchField.Enabled.get());
    EXPECT_FALSE(window->ListBox1.Visible.get());
    EXPECT_TRUE(window->ListBox1c.Visible.get());

    // Tracks deleted from the library are exactly the ones listed then.
    std::vector<int> deleted = {rows[1], rows[4]};
    ASSERT_TRUE(library.removeTrack(playlist->trackIds[4]));
    ASSERT_TRUE(library.removeTrack(playlist->trackIds[1]));
    library.flush();
    std::vector<int> expected = without;
    expected.insert(expected.end(), deleted.begin(), deleted.end());
    EXPECT_EQ(compare(), nums(expected));
    // The shared per-row arrays were never reordered.
    for (int k = 0; k <= SongModule::aSongsNum.Ubound(); ++k)
        EXPECT_EQ(SongModule::aSongsNum(k), k);
    EXPECT_FALSE(Module1::CancelList);
}

TEST_F(LibraryEndToEnd, AFrozenLibraryEndsTheAddRunAtEachScriptWithTheSheet)
{
    using Kind = lib::CompiledScript::Kind;
    const std::vector<int> rows = librarytest::rowsWithKind();
    struct Case {
        const char* caseName;
        Kind frozenAt;
        int answered;       // scripts of that kind answered before the freeze
        size_t tracksAfter; // a track added before the freeze stays
    };
    const Case cases[] = {
        {"playlist script", Kind::Playlist, 0, 0},
        {"first search", Kind::Search, 0, 0},
        {"first add-song script", Kind::AddSong, 0, 0},
        // Songs are looked at ahead of their adds: this search is one of those.
        {"a search ahead of the adds", Kind::Search, 4, 0},
        {"third add-song script", Kind::AddSong, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        librarytest::useFreshLibrary();
        seam::AllAnswersUsedScope caseScript;
        lib::testing::thaw();
        lib::testing::setFrozenFor(c.frozenAt, c.answered);
        const int frontBefore = lib::testing::frontRequests();
        // The sheet waits for OK; press it once it is up.
        platform::Timer presser;
        presser.Period = 20;
        presser.Mode = 2;
        presser.Action = [] {
            if (AppleScriptErrorWindow::exists())
                AppleScriptErrorWindow::instance().OKButton.Push();
        };
        addRows(rows);
        presser.Mode = 0;
        EXPECT_EQ(lib::testing::frontRequests(), frontBefore + 1) << "the library is brought to the front once";
        EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), c.tracksAfter);
        EXPECT_FALSE(ProgressWindow::exists());
        // No file is copied once the library stopped answering, and none is left that it never
        // took: the copies made ahead go, and so does the copy of a song whose add froze.
        expectOnlyTracksInDatedFolder();
        if (c.frozenAt == Kind::Playlist) {
            EXPECT_FALSE(fs::exists(fs::path(lib::MusicLibrary::shared().musicFolderPath()) / "_Melodrift Music"));
        }
    }
}

TEST_F(LibraryEndToEnd, CancelDuringACopyAddsNeitherItNorTheSongsAfterIt)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    // The second song is large enough to be copied in pieces, between which Cancel is seen.
    const fs::path big = librarytest::deviceFile(device, std::string(Module1::aSongs(rows[1], Module1::fldCol)));
    librarytest::writeWav(big, 64 * 1024 * 1024);
    platform::Timer canceller;
    canceller.Period = 1;
    canceller.Mode = 2;
    canceller.Action = [] {
        if (ProgressWindow::exists() && ProgressWindow::instance().ProgressBar2.Visible)
            ProgressWindow::instance().CancelButton.Push();
    };
    StatusRecorder status;
    addRows(rows);
    canceller.Mode = 0;
    EXPECT_EQ(status.seen.count("Canceling..."), 1u);
    const auto& tracks = lib::MusicLibrary::shared().tracks();
    ASSERT_EQ(tracks.size(), 1u) << "only the song before the cancelled copy";
    EXPECT_EQ(tracks[0].name, std::string(Module1::aSongs(rows[0], Module1::songCol)));
    const fs::path dated = fs::path(lib::MusicLibrary::shared().musicFolderPath()) / "_Melodrift Music" /
                           ("Added_" + platform::Date().SQLDate());
    EXPECT_EQ(namesIn(dated).size(), 1u) << "no partial copy is left";
    EXPECT_FALSE(Module1::CancelList);
    EXPECT_FALSE(ProgressWindow::exists());
}

TEST_F(LibraryEndToEnd, AFlushThatFailsIsSaidOnlyWhenSongsWereCopied)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    const seam::FailingFlushes failing(EIO);
    seam::expectMessageBox(librarytest::notFlushedMessage(librarytest::datedFolder(), EIO), 1);
    addRows({rows[0], rows[1]});
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 2u) << "the songs stay added";
    // Every song skipped: nothing copied, nothing to flush, nothing to say.
    seam::resetScript();
    addRows({rows[0], rows[1]});
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(LibraryEndToEnd, ARunWithLoggingWritesItsScriptsAndClosesTheNotice)
{
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    fs::create_directories(desktop);
    for (const auto& e : fs::directory_iterator(desktop))
        fs::remove_all(e.path());
    Module1::createLogFiles = true;
    AddtoiTunesWindow::instance();
    const std::vector<int> rows = librarytest::rowsWithKind();
    addRows({rows[0], rows[1]});
    Module1::createLogFiles = false;
    EXPECT_FALSE(AddtoiTunesWindow::exists()) << "the run closes the notice";

    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(desktop))
        logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename().string().rfind("AddToiTunes_Logfile_", 0), 0u);
    const std::string text = platform::utf16WithBomToUtf8(readFile(logs[0]));
    // The playlist script (run twice: it gives no value), and one add-song script per song,
    // each with its result and error lines; the searches are not logged.
    EXPECT_EQ(platform::CountFields(text, "Take 2:") - 1, 1);
    EXPECT_EQ(platform::CountFields(text, "set new_track to add") - 1, 2);
    EXPECT_EQ(platform::CountFields(text, "Result: file track id") - 1, 2);
    EXPECT_EQ(platform::CountFields(text, "Error: 0\r\r") - 1, 4);
    EXPECT_EQ(text.find("searchsong"), std::string::npos);
}

TEST_F(LibraryEndToEnd, OneLibraryJobAtATime)
{
    // While a clone runs, neither an add nor a comparison starts.
    itunes::LibraryJobScope clone(itunes::LibraryJob::Clone);
    window->ListBox1.Selected(0) = true;
    seam::expectMessageBox(itunes::kLibraryBusy, 1);
    window->AddToiTunesLibrary();
    seam::expectMessageBox(itunes::kLibraryBusy, 1);
    itunes::showSongsNotInLibrary();
    seam::processEventsFor(50);
    EXPECT_FALSE(NewCopyThread::isRunActive());
    EXPECT_TRUE(lib::MusicLibrary::shared().playlists().empty());
}

TEST_F(LibraryEndToEnd, SongsWithOneDeviceFileNameArriveUnderNamesOfTheirOwnAndNothingIsReplaced)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    // Three songs in three device folders under one file name; the day's folder already holds a
    // file of that name, which must stay as it is.
    const std::string first(Module1::aSongs(rows[0], Module1::fldCol));
    const std::string fileName = first.substr(first.rfind(':') + 1);
    std::vector<std::string> sources;
    for (int k = 0; k < 3; ++k) {
        const fs::path old = librarytest::deviceFile(device, std::string(Module1::aSongs(rows[k], Module1::fldCol)));
        const std::string location = ":iPod_Control:Music:Same" + std::to_string(k) + ":" + fileName;
        const fs::path moved = librarytest::deviceFile(device, location);
        fs::create_directories(moved.parent_path());
        fs::rename(old, moved);
        setSongCell(rows[k], Module1::fldCol, location);
        sources.push_back(readFile(moved));
    }
    fs::create_directories(datedFolder());
    { std::ofstream(datedFolder() / fileName) << "not a song"; }
    // And a file appears under the second song's name while the songs are copied.
    const fs::path appearing = datedFolder() / ("2_" + fileName);
    platform::seams::copySeam().afterRead = [&](int64_t) {
        if (!fs::exists(appearing))
            std::ofstream(appearing) << "appeared meanwhile";
    };

    addRows({rows[0], rows[1], rows[2]});
    platform::seams::copySeam() = {};
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    const auto& tracks = lib::MusicLibrary::shared().tracks();
    ASSERT_EQ(tracks.size(), 3u);
    std::set<std::string> names;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        names.insert(fs::path(tracks[k].path).filename().string());
        EXPECT_EQ(readFile(tracks[k].path), sources[k]);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(fileName) + names.count(appearing.filename().string()), 0u);
    EXPECT_EQ(names.count("1_" + fileName), 1u);
    EXPECT_EQ(readFile(datedFolder() / fileName), "not a song");
    EXPECT_EQ(readFile(appearing), "appeared meanwhile");
}

TEST_F(LibraryEndToEnd, ASongThatAnEarlierOneBroughtIntoTheLibraryIsSkippedAndLeavesNoCopy)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    // The second song is the first one over again: the same file under another name, the same
    // cells. Looked at ahead, before the first is added, the library lacks it.
    const int a = rows[0], b = rows[1];
    for (int column : {Module1::songCol, Module1::artCol, Module1::albCol, Module1::trackNumCol, Module1::typeCol,
                       Module1::brateCol})
        setSongCell(b, column, std::string(Module1::aSongs(a, column)));
    SongModule::aSongsTime(b) = SongModule::aSongsTime(a);
    const fs::path fileA = librarytest::deviceFile(device, std::string(Module1::aSongs(a, Module1::fldCol)));
    const fs::path fileB = librarytest::deviceFile(device, std::string(Module1::aSongs(b, Module1::fldCol)));
    fs::copy_file(fileA, fileB, fs::copy_options::overwrite_existing);

    addRows({a, b, rows[2]});
    const auto& tracks = lib::MusicLibrary::shared().tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].name, std::string(Module1::aSongs(rows[2], Module1::songCol)));
    EXPECT_EQ(namesIn(datedFolder()).size(), 2u);
    expectOnlyTracksInDatedFolder();
}

TEST_F(LibraryEndToEnd, ACancelWithCopiesAheadLeavesNoFileTheLibraryLacks)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    // Copies slow enough that the run waits for them, so Cancel is pressed with copies ahead.
    platform::seams::copySeam().sourceMsPerMiB = 400;
    platform::Timer canceller;
    canceller.Period = 1;
    canceller.Mode = 2;
    canceller.Action = [] {
        if (ProgressWindow::exists() && lib::MusicLibrary::shared().tracks().size() >= 2)
            ProgressWindow::instance().CancelButton.Push();
    };
    addRows(rows);
    canceller.Mode = 0;
    platform::seams::copySeam() = {};
    const size_t tracks = lib::MusicLibrary::shared().tracks().size();
    EXPECT_GE(tracks, 2u);
    EXPECT_LT(tracks, rows.size());
    expectOnlyTracksInDatedFolder();
    EXPECT_FALSE(ProgressWindow::exists());
    EXPECT_FALSE(Module1::CancelList);
}

TEST_F(LibraryEndToEnd, EverySongNotAddedIsNamedWithItsReasonInOneWindowAtTheEnd)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    ASSERT_GE(rows.size(), 6u);
    const std::vector<int> chosen(rows.begin(), rows.begin() + 6);
    auto file = [&](int r) { return librarytest::deviceFile(device, std::string(Module1::aSongs(r, Module1::fldCol))); };
    for (int r : chosen)
        librarytest::writeWav(file(r), 2000);
    // A FIFO, a link that leads off the device, and a song whose reads fail after 4 KiB.
    ASSERT_TRUE(librarytest::plantUnreadableSongs(device, scratch.path(), rows[0], rows[1], rows[2]));
    platform::seams::copySeam().failReadAfter = 4096;

    seam::expectMessageBox("3 songs were not added to iTunes:\r\r", 1);
    addRows(chosen);
    platform::seams::copySeam() = {};
    const std::string report = librarytest::notAddedReport();
    EXPECT_EQ(report, "3 songs were not added to iTunes:\r\r" +
                          librarytest::notAddedLine(rows[0], copy::kReasonSourceNotAFile) +
                          librarytest::notAddedLine(rows[1], copy::kReasonSourceOutside) +
                          librarytest::notAddedLine(rows[2], copy::readFailure(EIO)));
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 3u);
    expectOnlyTracksInDatedFolder();
}

TEST_F(LibraryEndToEnd, ARunThatCanAddNothingSaysSo)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    const std::vector<int> chosen = {rows[0], rows[1], rows[2]};
    struct Case {
        const char* caseName;
        std::function<void()> spoil;
        std::string reason;
    };
    const Case cases[] = {
        {"every copy fails", [] { platform::seams::copySeam().failReadAfter = 0; }, copy::readFailure(EIO)},
        {"the day's folder is a file",
         [&] {
             fs::create_directories(datedFolder().parent_path());
             std::ofstream(datedFolder()) << "not a folder";
         },
         copy::kReasonNoFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        librarytest::useFreshLibrary();
        seam::AllAnswersUsedScope caseScript;
        c.spoil();
        seam::expectMessageBox("No song could be added to iTunes:\r\r", 1);
        addRows(chosen);
        platform::seams::copySeam() = {};
        std::string expected = "No song could be added to iTunes:\r\r";
        for (int r : chosen)
            expected += librarytest::notAddedLine(r, c.reason);
        EXPECT_EQ(librarytest::notAddedReport(), expected);
        EXPECT_TRUE(lib::MusicLibrary::shared().tracks().empty());
        std::error_code ignored;
        fs::remove_all(datedFolder(), ignored);
    }

    // A full disk: each copy fails to be written, and the drive's figures say why.
    librarytest::useFreshLibrary();
    seam::resetScript();
    seam::expectMessageBox("No song could be added to iTunes:\r\r", 1);
    {
        const FileSizeLimit fullDisk(1024);
        addRows(chosen);
    }
    const std::string report = librarytest::notAddedReport();
    for (int r : chosen)
        EXPECT_NE(report.find(librarytest::notAddedLine(r, copy::writeFailure(EFBIG))), std::string::npos) << report;
    EXPECT_TRUE(lib::MusicLibrary::shared().tracks().empty());
    EXPECT_TRUE(librarytest::filesInDatedFolder().empty()) << "no partial copy is left";
}

TEST_F(LibraryEndToEnd, TheDeviceLeavingMidRunIsSaidOnceWithTheSongsNotAdded)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    ASSERT_GE(rows.size(), 6u);
    const std::vector<int> chosen(rows.begin(), rows.begin() + 6);
    // The third song is large: while it is copied the device goes (its song table with it). The
    // copy under way arrives whole and is added; the songs after it are not.
    librarytest::writeWav(librarytest::deviceFile(device, std::string(Module1::aSongs(chosen[2], Module1::fldCol))),
                          64 * 1024 * 1024);
    std::string statusDuringCopy;
    platform::Timer unplug;
    unplug.Period = 1;
    unplug.Mode = 2;
    unplug.Action = [&] {
        if (!ProgressWindow::exists() || !ProgressWindow::instance().ProgressBar2.Visible || !statusDuringCopy.empty())
            return;
        statusDuringCopy = ProgressWindow::instance().CopyStatic.Text;
        window->EraseInterface();
    };
    const std::string left = "The device was disconnected before the run was over: 3 of the 6 songs were not added to iTunes.\r";
    seam::expectMessageBox(left, 1);
    const std::string third(Module1::aSongs(chosen[2], Module1::songCol));
    addRows(chosen);
    unplug.Mode = 0;
    EXPECT_EQ(statusDuringCopy, "Copying Song 3 of 6: " + third);
    EXPECT_EQ(librarytest::notAddedReport(), left);
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 3u);
    expectOnlyTracksInDatedFolder();
}

TEST_F(LibraryEndToEnd, ASongTheLibraryRefusesLeavesNoCopyAndIsSaidEveryRun)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    const int damagedRating = rows[0], badDate = rows[1], plain = rows[2];
    // A rating byte of 255 reads as 12.75 stars: five stars to the library, not a refusal.
    setSongCell(damagedRating, Module1::ratingsCol, "12.75");
    // A played date the library cannot read makes it refuse the song.
    setSongCell(badDate, SongModule::lastPlayedCol, "the day after never");
    const std::string said = "1 song was not added to iTunes:\r\r" +
                             librarytest::notAddedLine(badDate, itunes::refusal(lib::kBadDate));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        seam::AllAnswersUsedScope caseScript;
        seam::expectMessageBox(said, 1);
        addRows({damagedRating, badDate, plain});
        EXPECT_EQ(librarytest::notAddedReport(), said);
        const auto& tracks = lib::MusicLibrary::shared().tracks();
        ASSERT_EQ(tracks.size(), 2u);
        EXPECT_EQ(tracks[0].rating, 100);
        // The day's folder holds the two songs the library took, and no numbered copies.
        expectOnlyTracksInDatedFolder();
        EXPECT_EQ(librarytest::filesInDatedFolder().size(), 2u);
    }
}

TEST_F(LibraryEndToEnd, SongsJustAddedAreNeverListedAsMissing)
{
    // The library measures each song's bit rate from its copy (128 kbit/s for these WAV files);
    // the device keeps the figure the song was first given, which may be a few per cent off.
    const std::vector<int> rows = librarytest::rowsWithKind();
    const std::vector<int> chosen(rows.begin(), rows.begin() + 4);
    const char* deviceRates[] = {"128", "125", "131", "126"};
    for (size_t k = 0; k < chosen.size(); ++k)
        setSongCell(chosen[k], Module1::brateCol, deviceRates[k]);
    addRows(chosen);
    ASSERT_EQ(lib::MusicLibrary::shared().tracks().size(), chosen.size());
    for (const lib::Track& t : lib::MusicLibrary::shared().tracks())
        EXPECT_EQ(t.bitRate, 128) << t.name;
    std::set<std::string> expected;
    for (int r = 1; r <= Module1::aSongs.Ubound(1); ++r)
        if (std::find(chosen.begin(), chosen.end(), r) == chosen.end())
            expected.insert(std::string(Module1::aSongs(r, Module1::numCol)));
    EXPECT_EQ(compare(), expected) << "exactly the songs not added are listed";
}

TEST_F(LibraryEndToEnd, TheStatusNamesEachSongAsItIsSkippedCopiedAndAdded)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    addRows({rows[0]});
    // The second song is large: its copy lasts long enough to be seen.
    librarytest::writeWav(librarytest::deviceFile(device, std::string(Module1::aSongs(rows[1], Module1::fldCol))),
                          64 * 1024 * 1024);
    auto name = [](int r) { return std::string(Module1::aSongs(r, Module1::songCol)); };
    StatusRecorder status;
    addRows({rows[0], rows[1], rows[2]});
    EXPECT_EQ(status.seen.count("Locating iTunes..."), 1u);
    EXPECT_EQ(status.seen.count("Skipping Song 1 of 3: " + name(rows[0])), 1u);
    EXPECT_EQ(status.seen.count("Copying Song 2 of 3: " + name(rows[1])), 1u);
    EXPECT_EQ(status.seen.count("Adding Song 3 of 3: " + name(rows[2])), 1u);
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 3u);
}

TEST_F(LibraryEndToEnd, ALogThatCannotBeCreatedStopsTheRunWithItsMessage)
{
    librarytest::blockLogs(librarytest::emptyDesktop(), "AddToiTunes_Logfile_");
    Module1::createLogFiles = true;
    seam::expectMessageBox("iPod must be in Manual Mode. Please follow instructions in Read Me (NilObjectException in "
                           "AddToiTunesLibrary)",
                           1);
    const std::vector<int> rows = librarytest::rowsWithKind();
    addRows({rows[0], rows[1]});
    Module1::createLogFiles = false;
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_TRUE(lib::MusicLibrary::shared().tracks().empty());
    EXPECT_TRUE(librarytest::filesInDatedFolder().empty()) << "nothing copied";
    EXPECT_FALSE(ProgressWindow::exists());
    librarytest::emptyDesktop();
}

TEST_F(LibraryEndToEnd, ALibraryFileThatDoesNotReadWholeIsKeptAndNothingIsAdded)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    addRows({rows[0], rows[1]});
    // A bare & in a name: the file no longer reads whole.
    const std::string file = lib::MusicLibrary::shared().libraryFilePath();
    lib::testing::reload();
    std::string text = readFile(file);
    const size_t at = text.find("<key>Name</key>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "<key>Comment</key><string>Tom & Jerry</string>");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    lib::MusicLibrary::forget();

    seam::resetScript();
    seam::expectMessageBox(iTunesScriptModule::kLibraryNotReadMessage, 1);
    addRows({rows[2], rows[3]});
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(librarytest::notAddedReport(), "") << "one message, not a list of refusals";
    lib::testing::reload();
    EXPECT_EQ(readFile(file), text) << "the file is kept as it was";
    EXPECT_EQ(librarytest::filesInDatedFolder().size(), 2u) << "nothing copied for the library that cannot take it";
    EXPECT_FALSE(ProgressWindow::exists());
}
