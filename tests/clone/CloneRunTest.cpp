// Cloning device playlists into the music library, with a real device tree loaded by the
// program, its playlists in the drawer, and the library stand-in behind the scripts.

#include "browser/PlaylistWindow.h"
#include "clone/CloneMultiThread.h"
#include "clone/CloneWindow.h"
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

#include "clone/CloneTestSupport.h"
#include "copy/CopyTestSupport.h"
#include "itunes/LibraryTestSupport.h"
#include "support/SteppedWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <sys/stat.h>

using namespace clonetest;
using namespace copytest;
namespace seam = platform::testing;
namespace lib = musiclibrary;

namespace {

constexpr int kTracks = 12;

// Leaves the copy seam empty when the test ends, however it ends.
struct CopySeamScope {
    CopySeamScope() = default;
    CopySeamScope(const CopySeamScope&) = delete;
    CopySeamScope& operator=(const CopySeamScope&) = delete;
    ~CopySeamScope() { platform::seams::copySeam() = {}; }
};

class CloneRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        Module1::CancelList = false;
        Module1::preserveRatings = true;
        Module1::OverwriteTags = true;
        device = scratch / "Pod";
        ASSERT_TRUE(librarytest::makeDevice(device, kTracks, 5));
        seam::SimulatedVolumes::mount(device.string(), "Pod");
        window->FindiPodTimer.Mode = 2;
        window->ListTimer.Mode = 2;
        ASSERT_TRUE(testsupport::steppedUntil([&] { return window->ListBox1.ListCount == kTracks; }, 20000));
        window->FindiPodTimer.Mode = 0;
        window->ListTimer.Mode = 0;
        librarytest::tagTrackNumbers(device);
        librarytest::useFreshLibrary();
        SongModule::iTunesMusicFolder = platform::FolderItem::fromPath(lib::MusicLibrary::shared().musicFolderPath());
    }
    void TearDown() override
    {
        lib::testing::thaw();
        if (PlaylistWindow::exists())
            PlaylistWindow::instance().Close();
        window->EraseInterface();
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
    }

    // Counts what lies in the folder now, not what the last run added.
    size_t filesCopied() { return librarytest::filesInDatedFolder().size(); }

    ScratchFolder scratch;
    seam::SimulatedVolumesScope volumes;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
    fs::path device;
};

} // namespace

TEST_F(CloneRun, CopiesWhatTheLibraryLacksAndLinksWhatItHolds)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    ASSERT_GE(rows.size(), 8u);
    // The 0 stands for the ID the device lacks. Of the five entries four reach the playlist, and
    // they need only three tracks because rows[1] comes twice.
    const DevicePlaylist first{"Road Trip", {rows[0], rows[1], 0, rows[2], rows[1]}};
    // Quotes and a backslash have a meaning of their own inside an AppleScript string, so this
    // name shows whether it is passed on as plain data.
    const DevicePlaylist second{"Say \"Hi\" \\ there", {rows[3], rows[4]}};
    const DevicePlaylist third{"Ünïcødé 日本 🎵", {rows[5]}};
    const DevicePlaylist empty{"Empty List", {}};
    showPlaylists({first, second, third, empty});

    // One playlist: its songs copied and added, in its order; an ID the device lacks is passed over.
    select({1});
    runClone();
    EXPECT_EQ(playlistSongs(first.name), titles(first.rows));
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 3u) << "a song twice in a playlist is one track";
    EXPECT_EQ(filesCopied(), 3u);

    // All of them: the songs now held are linked, not copied again; the hostile name arrives as
    // it is; an empty playlist is made empty.
    select({1, 2, 3, 4});
    runClone();
    EXPECT_EQ(playlistSongs(first.name), titles(first.rows)) << "deleted and made again, not appended to";
    EXPECT_EQ(playlistSongs(second.name), titles(second.rows));
    EXPECT_EQ(playlistSongs(third.name), titles(third.rows));
    EXPECT_EQ(playlistSongs(empty.name), std::vector<std::string>{});
    // Three songs from the first playlist, two from the second, one from the third and none from
    // the empty one. Copying the held songs again would make it nine.
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 6u);
    EXPECT_EQ(filesCopied(), 6u);
    // Four and not five, as "Road Trip" was replaced and not doubled.
    EXPECT_EQ(lib::MusicLibrary::shared().playlists().size(), 4u);
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(CloneRun, CancelLeavesThePlaylistsNotYetBegunAlone)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    showPlaylists({{"One", {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]}}, {"Two", {rows[6]}}, {"Three", {rows[7]}}});
    // "Two" and "Three" exist in the library with songs of their own.
    select({2, 3});
    runClone();
    ASSERT_EQ(playlistSongs("Two").size(), 1u);
    select({1, 2, 3});
    // Cancel is pressed as the first song of "One" is added: at that script, not at a moment of
    // the clock, so however fast the run goes the cancel meets it there.
    lib::testing::watchScripts([](const lib::CompiledScript& script) {
        if (script.kind == lib::CompiledScript::Kind::AddSong && ProgressWindow::exists() &&
            platform::InStr(ProgressWindow::instance().CopyStatic.Text, "Playlist: One") > 0)
            ProgressWindow::instance().CancelButton.Push();
    });
    runClone();
    lib::testing::watchScripts(nullptr);
    EXPECT_EQ(playlistSongs("One"), titles({rows[0]})) << "the song in hand is added, none after it";
    EXPECT_EQ(playlistSongs("Two"), titles({rows[6]}));
    EXPECT_EQ(playlistSongs("Three"), titles({rows[7]}));
}

TEST_F(CloneRun, AFrozenLibraryOrNoMusicFolderChangesNothing)
{
    using Kind = lib::CompiledScript::Kind;
    const std::vector<int> rows = librarytest::rowsWithKind();
    showPlaylists({{"One", {rows[0], rows[1]}}, {"Two", {rows[2]}}});
    select({1, 2});
    runClone();
    const std::vector<std::string> before = playlistSongs("One");

    for (Kind kind : {Kind::DeletePlaylist, Kind::Search, Kind::Link}) {
        SCOPED_TRACE(static_cast<int>(kind));
        seam::AllAnswersUsedScope caseScript;
        lib::testing::thaw();
        lib::testing::setFrozenFor(kind);
        const int front = lib::testing::frontRequests();
        platform::Timer presser;
        presser.Period = 20;
        presser.Mode = 2;
        presser.Action = [] {
            if (AppleScriptErrorWindow::exists())
                AppleScriptErrorWindow::instance().OKButton.Push();
        };
        runClone();
        presser.Mode = 0;
        EXPECT_EQ(lib::testing::frontRequests(), front + 1);
        EXPECT_EQ(filesCopied(), 3u) << "nothing is copied for a library that stopped answering";
        EXPECT_TRUE(seam::shownMessageBoxes().empty());
    }
    lib::testing::thaw();
    // Frozen at the delete, the playlist is untouched; at the search or the link, it was made
    // again and the run stopped before its first song was placed.
    EXPECT_TRUE(playlistSongs("One").empty());
    EXPECT_EQ(before.size(), 2u);

    // No music folder: said before any playlist is deleted.
    seam::resetScript();
    runClone();
    SongModule::iTunesMusicFolder = nullptr;
    const std::vector<std::string> held = playlistSongs("Two");
    seam::expectMessageBox("iTunes Music folder not found", 1);
    runClone();
    EXPECT_EQ(playlistSongs("Two"), held);
}

TEST_F(CloneRun, AFrozenPlaylistOrAddScriptEndsTheRunWithTheSheetAndAddsNothing)
{
    using Kind = lib::CompiledScript::Kind;
    const std::vector<int> rows = librarytest::rowsWithKind();
    // "New" holds two songs the library lacks; "Held" comes after it and is in the library.
    const DevicePlaylist fresh{"New", {rows[0], rows[1]}};
    const DevicePlaylist held{"Held", {rows[2]}};
    showPlaylists({fresh, held});
    select({2});
    runClone();
    ASSERT_EQ(playlistSongs(held.name), titles(held.rows));
    ASSERT_EQ(filesCopied(), 1u);

    struct Case {
        const char* caseName;
        Kind frozenAt;
        std::vector<std::string> freshAfter;
        size_t filesAfter;
    };
    const Case cases[] = {
        // Nothing made, nothing fetched.
        {"create-or-reuse script", Kind::Playlist, {"(no such playlist)"}, 1},
        // The first song's copy was made before its add went out, and goes with it; the second
        // is never copied.
        {"add-song script", Kind::AddSong, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::AllAnswersUsedScope caseScript;
        lib::testing::thaw();
        lib::testing::setFrozenFor(c.frozenAt);
        const int front = lib::testing::frontRequests();
        int sheets = 0;
        platform::Timer presser;
        presser.Period = 20;
        presser.Mode = 2;
        presser.Action = [&] {
            if (AppleScriptErrorWindow::exists()) {
                ++sheets;
                AppleScriptErrorWindow::instance().OKButton.Push();
            }
        };
        select({1, 2});
        runClone();
        presser.Mode = 0;
        EXPECT_EQ(sheets, 1) << "the run ends through the error sheet";
        EXPECT_EQ(lib::testing::frontRequests(), front + 1);
        EXPECT_EQ(playlistSongs(fresh.name), c.freshAfter);
        EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 1u) << "no track half-added";
        EXPECT_EQ(filesCopied(), c.filesAfter);
        EXPECT_EQ(playlistSongs(held.name), titles(held.rows)) << "the playlist after the freeze is untouched";
        EXPECT_TRUE(seam::shownMessageBoxes().empty());
    }
}

TEST_F(CloneRun, AFlushThatFailsIsSaidOnlyWhenSongsWereCopied)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    showPlaylists({{"One", {rows[0], rows[1]}}});
    select({1});
    // Stays in force to the end of the test, so the second run is silent because it copied nothing
    // and not because flushes work again.
    const seam::FailingFlushes failing(EIO);
    seam::expectMessageBox(librarytest::notFlushedMessage(librarytest::datedFolder().parent_path(), EIO), 1);
    runClone();
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(playlistSongs("One"), titles({rows[0], rows[1]})) << "the songs stay added";
    // Every song linked: nothing copied, nothing to flush, nothing to say.
    seam::resetScript();
    runClone();
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(CloneRun, TheNoticeLocatesTheMusicFolderBeforeItStartsAClone)
{
    showPlaylists({{"One", {librarytest::rowsWithKind()[0]}}});
    select({1});
    CloneWindow& notice = CloneWindow::instance();
    EXPECT_EQ(notice.Width.get(), 599);
    EXPECT_EQ(notice.Height.get(), 278);
    EXPECT_FALSE(notice.DontShowCheckbox.Value.get());
    SongModule::DontShowCloneDialog = false;
    notice.DontShowCheckbox.Value = true;
    // The library file is gone and the folder dialog is cancelled: no clone starts.
    fs::remove(lib::MusicLibrary::shared().libraryFilePath());
    SongModule::iTunesXMLLocation = nullptr;
    seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    seam::expectMessageBox("The iTunes Music folder was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    seam::expectMessageBox("iTunes Music folder not found", 1);
    notice.OKButton.Push();
    EXPECT_TRUE(SongModule::DontShowCloneDialog);
    EXPECT_TRUE(CloneWindow::exists()) << "the notice stays";
    seam::processUntil([] { return false; }, 100);
    EXPECT_EQ(playlistSongs("One"), std::vector<std::string>{"(no such playlist)"});
    CloneWindow::instance().CancelButton.Push();
    seam::processUntil([] { return false; }, 50);
    EXPECT_FALSE(CloneWindow::exists());
}

TEST_F(CloneRun, TheCloneSaysWhatItDoesAndLogsItsScriptsOrCarriesOnWithoutALog)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    showPlaylists({{"Held", {rows[0]}}, {"One", {rows[0], rows[1]}}});
    select({1});
    runClone();
    ASSERT_EQ(lib::MusicLibrary::shared().tracks().size(), 1u);

    // The first song of "One" is held and linked, the second copied and added.
    const fs::path desktop = librarytest::emptyDesktop();
    Module1::createLogFiles = true;
    std::set<std::string> seen;
    auto look = [&] {
        if (ProgressWindow::exists())
            seen.insert(ProgressWindow::instance().CopyStatic.Text.get());
    };
    lib::testing::watchScripts([&](const lib::CompiledScript&) { look(); });
    // The texts while the song's file is copied are looked at as the event loop turns, and the
    // copy waits (once, for five seconds at most) until the copying text has been seen, so that
    // a fast copy cannot slip past.
    const std::string copying = "Playlist: One, Copying Song 2 of 2";
    std::atomic<bool> copyingSeen{false};
    platform::Timer poll;
    poll.Period = 1;
    poll.Action = [&] {
        look();
        if (seen.count(copying))
            copyingSeen = true;
    };
    poll.Mode = 2;
    const CopySeamScope copySeam;
    platform::seams::copySeam().afterRead = [&](int64_t) {
        for (int ms = 0; ms < 5000 && !copyingSeen; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        copyingSeen = true;
    };
    select({2});
    runClone();
    platform::seams::copySeam() = {};
    poll.Mode = 0;
    lib::testing::watchScripts(nullptr);
    Module1::createLogFiles = false;
    EXPECT_EQ(playlistSongs("One"), titles({rows[0], rows[1]}));
    EXPECT_EQ(seen.count("Playlist: One, Linking Song 1 of 2"), 1u);
    EXPECT_EQ(seen.count(copying), 1u);
    EXPECT_EQ(seen.count("Playlist: One, Adding Song 2 of 2"), 1u);

    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(desktop))
        logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename().string().rfind("Clone_Logfile_", 0), 0u);
    const std::string text = platform::utf16WithBomToUtf8(readFile(logs[0]));
    // The delete script fails (there is no such playlist yet) and is never run twice; the
    // create-or-reuse script gives no value and runs a second time; then the song's add.
    const std::string r = "\r";
    const std::string playlist = iTunesScriptModule::PlaylistScript("One");
    const std::string opening = iTunesScriptModule::DeletePlaylistScript("One") + "Result: " + r + "Error: -1728" + r + r +
                                playlist + "Result: " + r + "Error: 0" + r + r + "Take 2:" + r + playlist + "Result: " +
                                r + "Error: 0" + r + r;
    EXPECT_EQ(text.substr(0, opening.size()), opening);
    EXPECT_EQ(platform::CountFields(text, "Take 2:") - 1, 1);
    EXPECT_EQ(platform::CountFields(text, "set new_track to add") - 1, 1);
    EXPECT_EQ(platform::CountFields(text, "Result: file track id") - 1, 1);

    // A log that cannot be created: the clone carries on without one, and says nothing of it.
    librarytest::emptyDesktop();
    librarytest::blockLogs(desktop, "Clone_Logfile_");
    Module1::createLogFiles = true;
    showPlaylists({{"Two", {rows[2], rows[0]}}});
    select({1});
    runClone();
    Module1::createLogFiles = false;
    EXPECT_EQ(playlistSongs("Two"), titles({rows[2], rows[0]}));
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    librarytest::emptyDesktop();
}

TEST_F(CloneRun, ASongTheLibraryRefusesLeavesNoCopyAndIsSaid)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    // A damaged rating byte reads as more than five stars: five stars to the library. A played
    // date the library cannot read makes it refuse the song.
    Module1::aSongs.setCell(rows[0], Module1::ratingsCol, "12.75");
    Module1::aSongs.setCell(rows[1], SongModule::lastPlayedCol, "x");
    SongModule::aSongDateAML(static_cast<int32_t>(platform::Val(std::string(Module1::aSongs(rows[1], Module1::numCol)))), 2) =
        1e15;
    showPlaylists({{"One", {rows[0], rows[1], rows[2]}}});
    const std::string said = "1 song was not added to iTunes:\r\r" +
                             librarytest::notAddedLine(rows[1], itunes::refusal(lib::kBadDate));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        seam::AllAnswersUsedScope caseScript;
        seam::expectMessageBox(said, 1);
        select({1});
        runClone();
        EXPECT_EQ(librarytest::notAddedReport(), said);
        EXPECT_EQ(playlistSongs("One"), titles({rows[0], rows[2]}));
        ASSERT_EQ(lib::MusicLibrary::shared().tracks().size(), 2u);
        EXPECT_EQ(lib::MusicLibrary::shared().tracks()[0].rating, 100);
        EXPECT_EQ(filesCopied(), 2u) << "no copy of the refused song, now or after another run";
    }
}

TEST_F(CloneRun, EverySongNotPlacedIsNamedWithItsReasonInOneWindowAtTheEnd)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    auto file = [&](int r) { return librarytest::deviceFile(device, std::string(Module1::aSongs(r, Module1::fldCol))); };
    // A FIFO, a link that leads off the device, and a song whose reads fail after 4 KiB.
    ASSERT_TRUE(librarytest::plantUnreadableSongs(device, scratch.path(), rows[0], rows[1], rows[2]));
    librarytest::writeWav(file(rows[3]), 2000);
    showPlaylists({{"One", {rows[0], rows[1], rows[2], rows[3]}}});
    select({1});
    platform::seams::copySeam().failReadAfter = 4096;
    seam::expectMessageBox("3 songs were not added to iTunes:\r\r", 1);
    runClone();
    platform::seams::copySeam() = {};
    EXPECT_EQ(librarytest::notAddedReport(), "3 songs were not added to iTunes:\r\r" +
                                                 librarytest::notAddedLine(rows[0], copy::kReasonSourceNotAFile) +
                                                 librarytest::notAddedLine(rows[1], copy::kReasonSourceOutside) +
                                                 librarytest::notAddedLine(rows[2], copy::readFailure(EIO)));
    EXPECT_EQ(playlistSongs("One"), titles({rows[3]}));
    EXPECT_EQ(filesCopied(), 1u) << "no part of a failed copy is left";

    // Nothing could be placed at all: said so.
    platform::seams::copySeam().failReadAfter = 0;
    showPlaylists({{"Two", {rows[4], rows[5]}}});
    select({1});
    seam::resetScript();
    seam::expectMessageBox("No song could be added to iTunes:\r\r", 1);
    runClone();
    platform::seams::copySeam() = {};
    EXPECT_EQ(librarytest::notAddedReport(), "No song could be added to iTunes:\r\r" +
                                                 librarytest::notAddedLine(rows[4], copy::readFailure(EIO)) +
                                                 librarytest::notAddedLine(rows[5], copy::readFailure(EIO)));
}

TEST_F(CloneRun, ALibraryFileThatDoesNotReadWholeIsKeptAndNothingIsCloned)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    const std::string file = lib::MusicLibrary::shared().libraryFilePath();
    lib::testing::reload();
    const std::string damaged = readFile(file) + "<dict>&</dict>";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    lib::MusicLibrary::forget();
    showPlaylists({{"One", {rows[0], rows[1]}}});
    select({1});
    seam::expectMessageBox(iTunesScriptModule::kLibraryNotReadMessage, 1);
    runClone();
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(filesCopied(), 0u);
    EXPECT_FALSE(ProgressWindow::exists());
    lib::testing::reload();
    EXPECT_EQ(readFile(file), damaged) << "the file is kept as it was";
}

namespace {

// The clone logs on the desktop, one per run.
std::vector<std::string> cloneLogs()
{
    std::vector<std::string> logs;
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    if (fs::is_directory(desktop))
        for (const auto& entry : fs::directory_iterator(desktop))
            if (entry.path().filename().string().rfind("Clone_Logfile_", 0) == 0)
                logs.push_back(entry.path().filename().string());
    return logs;
}

void removeCloneLogs()
{
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    for (const std::string& log : cloneLogs())
        fs::remove(desktop / log);
}

// Waits until a run the drawer started has come and gone.
void waitForDrawerRun()
{
    ASSERT_TRUE(seam::processUntil(
        [] { return !cloneLogs().empty() && !CloneMultiThread::isRunActive() && !ProgressWindow::exists(); }, 20000));
}

} // namespace

// The drawer's buttons: Clone clones the chosen playlists, Clone All chooses rows 1 to the last
// (never row 0, which browses all songs) and clones them all, each in one run; with no playlist
// at all Clone All still starts its one run, which finds nothing to clone.
TEST_F(CloneRun, TheDrawersButtonsStartOneRunOfTheChosenOrOfEveryPlaylist)
{
    const std::vector<int> rows = librarytest::rowsWithKind();
    const DevicePlaylist one{"One", {rows[0]}};
    const DevicePlaylist two{"Two", {rows[1], rows[2]}};
    const DevicePlaylist three{"Three", {rows[3]}};
    window->PlayListButton_Action();
    ASSERT_TRUE(Module1::playlistWindowIsOpen);
    showPlaylists({one, two, three});
    PlaylistWindow& drawer = PlaylistWindow::instance();
    Module1::createLogFiles = true;
    fs::create_directories(fs::path(std::getenv("HOME")) / "Desktop");
    removeCloneLogs();

    // Choosing a playlist shows its songs at the next tick and enables Clone.
    drawer.PlaylistBox.ListIndex = 2;
    window->ListTimer_Action();
    ASSERT_TRUE(drawer.CloneButton.Enabled);
    drawer.CloneButton.Push();
    waitForDrawerRun();
    EXPECT_EQ(cloneLogs().size(), 1u);
    ASSERT_EQ(lib::MusicLibrary::shared().playlists().size(), 1u);
    EXPECT_EQ(playlistSongs(two.name), titles(two.rows));

    // A second run started beside the first would have been refused with a message box.
    removeCloneLogs();
    select({0});
    drawer.CloneAllButton.Push();
    EXPECT_FALSE(drawer.PlaylistBox.Selected(0));
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(drawer.PlaylistBox.Selected(r)) << r;
    waitForDrawerRun();
    EXPECT_EQ(cloneLogs().size(), 1u);
    EXPECT_EQ(lib::MusicLibrary::shared().playlists().size(), 3u);
    EXPECT_EQ(playlistSongs(one.name), titles(one.rows));
    EXPECT_EQ(playlistSongs(two.name), titles(two.rows));
    EXPECT_EQ(playlistSongs(three.name), titles(three.rows));

    removeCloneLogs();
    showPlaylists({});
    select({0});
    drawer.CloneAllButton.Push();
    EXPECT_EQ(drawer.PlaylistBox.SelCount, 0);
    waitForDrawerRun();
    EXPECT_EQ(cloneLogs().size(), 1u);
    EXPECT_EQ(lib::MusicLibrary::shared().playlists().size(), 3u) << "nothing chosen, nothing changed";

    EXPECT_TRUE(seam::shownMessageBoxes().empty()) << seam::shownMessageBoxes()[0].text;
    removeCloneLogs();
    Module1::createLogFiles = false;
}
