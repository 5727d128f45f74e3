// Cloning a phone's playlist into the music library: the songs the library lacks are fetched
// from the simulated phone into the day's folder and added, only when they arrived whole.

#include "clone/CloneTestSupport.h"
#include "itunes/PhoneLibraryTestSupport.h"

#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SystemSeams.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace clonetest;
using namespace librarytest;
using platform::testing::SimulatedPhones;
namespace seam = platform::testing;
namespace lib = musiclibrary;

namespace {

class ClonePhone : public PhoneLibrary {
protected:
    void TearDown() override
    {
        if (PlaylistWindow::exists())
            PlaylistWindow::instance().Close();
        PhoneLibrary::TearDown();
    }
};

} // namespace

TEST_F(ClonePhone, FetchesWhatTheLibraryLacksAndAsksForNoPlaceOffThePhone)
{
    const std::vector<int> rows = rowsWithKind();
    ASSERT_GE(rows.size(), 8u);
    const std::vector<int> spoilt(rows.begin() + 2, rows.begin() + 7);
    const int failing = rows[7];
    spoilLocations(spoilt);
    SimulatedPhones::failRead(mobiledevicetest::kPhone, phonePath(failing), 100, 5);
    // The first song comes again at the end: held by then, it is linked, not fetched again.
    std::vector<int> slots = {rows[0], failing};
    slots.insert(slots.end(), spoilt.begin(), spoilt.end());
    slots.insert(slots.end(), {rows[1], rows[0]});
    const DevicePlaylist list{"From The Phone", slots};
    showPlaylists({list});
    select({1});
    // The song fetched second carries the number 2: neither the failed fetch nor the Locations
    // that name no place were counted.
    std::string statusDuringSecondFetch;
    whileFetching(rows[1], [&] { statusDuringSecondFetch = ProgressWindow::instance().CopyStatic.Text; });

    const int opensBefore = SimulatedPhones::callCount("AFCFileRefOpen");
    seam::expectMessageBox("6 songs were not added to iTunes:", 1);
    runClone();
    EXPECT_EQ(statusDuringSecondFetch, "Playlist: From The Phone, Copying Song 2 of " + std::to_string(slots.size()));
    EXPECT_EQ(SimulatedPhones::callCount("AFCFileRefOpen") - opensBefore, 3)
        << "the two songs added and the one whose fetch failed; no Location that names no place";
    EXPECT_EQ(playlistSongs(list.name), titles({rows[0], rows[1], rows[0]}));
    ASSERT_EQ(lib::MusicLibrary::shared().tracks().size(), 2u);
    std::set<std::string> expectedFiles;
    for (const lib::Track& t : lib::MusicLibrary::shared().tracks()) {
        EXPECT_EQ(fs::path(t.path).parent_path(), datedFolder());
        expectedFiles.insert(fs::path(t.path).filename().string());
    }
    EXPECT_EQ(filesInDatedFolder(), expectedFiles) << "no part of the failed fetch is left";
    for (int r : {rows[0], rows[1]})
        EXPECT_TRUE(testsupport::readFile(datedFolder() / phoneFile(r).filename()) == testsupport::readFile(phoneFile(r)));
    // Every slot not placed is named once, with its reason, in the one window at the end.
    const std::string report = notAddedReport();
    for (int r : spoilt)
        EXPECT_NE(report.find(notAddedLine(r, copy::kReasonSourceNotValid)), std::string::npos) << report;
    EXPECT_NE(report.find(notAddedLine(failing, itunes::kReasonNotFetched)), std::string::npos) << report;
    EXPECT_EQ(platform::CountFields(report, "\r") - 1, 2 + 6) << report;
}

TEST_F(ClonePhone, APhoneUnpluggedMidRunKeepsTheSongsBeforeAndEndsTheRun)
{
    const std::vector<int> rows = rowsWithKind();
    ASSERT_GE(rows.size(), 5u);
    const DevicePlaylist first{"First", {rows[0], rows[1], rows[2]}};
    const DevicePlaylist second{"Second", {rows[3], rows[4]}};
    showPlaylists({first, second});
    // "Second" is in the library already, with its songs.
    select({2});
    runClone();
    const std::vector<std::string> secondBefore = playlistSongs(second.name);
    ASSERT_EQ(secondBefore, titles(second.rows));
    select({1, 2});
    const std::vector<std::string> kept = titles({rows[0]});
    // Pulled out, with the drawer open, while the second song is fetched. (The list timer, which
    // would show the chosen playlist's songs meanwhile, is stopped: the run is what is watched.)
    window->ListTimer.Mode = 0;
    Module1::playlistWindowIsOpen = true;
    unplugWhileFetching(rows[1]);
    const std::string left = "The device was disconnected before the run was over: 4 of the 5 songs were not added to iTunes.\r";
    seam::expectMessageBox(left, 1);
    runClone();
    EXPECT_TRUE(fetchSeen());
    ASSERT_TRUE(seam::processUntil([] { return !MobileDevice::connected; }, 5000));
    settle();

    EXPECT_EQ(playlistSongs(first.name), kept);
    EXPECT_EQ(playlistSongs(second.name), secondBefore) << "a playlist not yet begun is not emptied";
    EXPECT_EQ(lib::MusicLibrary::shared().tracks().size(), 3u);
    EXPECT_EQ(filesInDatedFolder().size(), 3u) << "nothing of the song in hand, nothing after it";
    EXPECT_EQ(notAddedReport(), left) << "said once, the song in hand among those the device took";
    EXPECT_FALSE(CloneMultiThread::isRunActive());
    EXPECT_FALSE(PlaylistWindow::exists()) << "the run does not bring back the drawer the phone took with it";
}

TEST_F(ClonePhone, TheSongsFetchedAreFlushedToTheDriveAtTheEnd)
{
    const std::vector<int> rows = rowsWithKind();
    showPlaylists({{"Flushed", {rows[0], rows[1]}}});
    select({1});
    const seam::FailingFlushes failing(EIO);
    seam::expectMessageBox(notFlushedMessage(datedFolder().parent_path(), EIO), 1);
    runClone();
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(playlistSongs("Flushed"), titles({rows[0], rows[1]}));
}
