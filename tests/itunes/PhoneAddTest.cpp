// Adding a phone's songs to the music library: each fetched from the simulated phone into the
// day's folder and added with its play data, only when it arrived whole.

#include "itunes/PhoneLibraryTestSupport.h"

#include "copy/NewCopyThread.h"
#include "shell/ProgressWindow.h"

#include "platform/testing/SystemSeams.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

using namespace librarytest;
using platform::testing::SimulatedPhones;
namespace seam = platform::testing;
namespace lib = musiclibrary;

namespace {

class PhoneAdd : public PhoneLibrary {};

std::set<std::string> titlesOf(const std::vector<int>& rows)
{
    std::set<std::string> out;
    for (int r : rows)
        out.insert(std::string(Module1::aSongs(r, Module1::songCol)));
    return out;
}

} // namespace

TEST_F(PhoneAdd, AddsWhatArrivedWholeAndAsksForNoPlaceOffThePhone)
{
    const std::vector<int> rows = rowsWithKind();
    ASSERT_GE(rows.size(), 8u);
    const std::vector<int> spoilt(rows.begin() + 1, rows.begin() + 6);
    const int failing = rows[6];
    std::vector<int> whole = {rows[0]};
    whole.insert(whole.end(), rows.begin() + 7, rows.end());
    spoilLocations(spoilt);
    // The fetch of this song breaks off after its first bytes.
    SimulatedPhones::failRead(mobiledevicetest::kPhone, phonePath(failing), 100, 5);

    const int opensBefore = SimulatedPhones::callCount("AFCFileRefOpen");
    seam::expectMessageBox("6 songs were not added to iTunes:", 1);
    addRows(*window, rows);
    EXPECT_EQ(SimulatedPhones::callCount("AFCFileRefOpen") - opensBefore, static_cast<int>(whole.size()) + 1)
        << "only the songs whose Location names a place on the phone are asked for";
    EXPECT_FALSE(ProgressWindow::exists());
    // Every song not added is named once, with its reason, in the one window at the end.
    const std::string report = notAddedReport();
    for (int r : spoilt)
        EXPECT_NE(report.find(notAddedLine(r, copy::kReasonSourceNotValid)), std::string::npos) << report;
    EXPECT_NE(report.find(notAddedLine(failing, itunes::kReasonNotFetched)), std::string::npos) << report;
    EXPECT_EQ(platform::CountFields(report, "\r") - 1, 2 + 6) << report;

    // Exactly the songs that arrived whole are in the library, each with its play data and its
    // file a byte-for-byte copy of the phone's in the day's folder; no part of the failed fetch
    // is left there.
    lib::MusicLibrary& library = lib::MusicLibrary::shared();
    const std::vector<std::string> names = trackNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), titlesOf(whole));
    ASSERT_EQ(library.tracks().size(), whole.size());
    std::set<std::string> expectedFiles;
    bool sawPlayData = false;
    for (int r : whole) {
        SCOPED_TRACE("row " + std::to_string(r));
        const lib::Track* t = nullptr;
        for (const lib::Track& candidate : library.tracks())
            if (candidate.name == std::string(Module1::aSongs(r, Module1::songCol)))
                t = &candidate;
        ASSERT_NE(t, nullptr);
        const int rating = static_cast<int>(platform::Val(std::string(Module1::aSongs(r, Module1::ratingsCol))) * 20);
        const int plays = static_cast<int>(platform::Val(std::string(Module1::aSongs(r, SongModule::playCountCol))));
        EXPECT_EQ(t->rating, rating);
        EXPECT_EQ(t->playCount, plays);
        EXPECT_EQ(t->playDate.has_value(), !std::string_view(Module1::aSongs(r, SongModule::lastPlayedCol)).empty());
        sawPlayData = sawPlayData || rating > 0 || plays > 0;
        EXPECT_EQ(fs::path(t->path).parent_path(), datedFolder());
        EXPECT_TRUE(testsupport::readFile(t->path) == testsupport::readFile(phoneFile(r)));
        expectedFiles.insert(fs::path(t->path).filename().string());
    }
    EXPECT_TRUE(sawPlayData) << "the fixture gives some songs a rating or plays";
    EXPECT_EQ(filesInDatedFolder(), expectedFiles);
    const lib::Playlist* additions = library.userPlaylist("Additions " + platform::Date().ShortDate());
    ASSERT_NE(additions, nullptr);
    EXPECT_EQ(additions->trackIds.size(), whole.size());
}

TEST_F(PhoneAdd, APhoneUnpluggedMidRunKeepsTheSongsBeforeAndAddsNothingAfter)
{
    const std::vector<int> rows = rowsWithKind();
    ASSERT_GE(rows.size(), 4u);
    const std::set<std::string> before = titlesOf({rows[0], rows[1]});
    // Pulled out while the third song is fetched: the song table goes with the phone, and the
    // run stops before the next song and says once how many songs it could not add.
    unplugWhileFetching(rows[2]);
    const std::string left = "The device was disconnected before the run was over: " +
                             std::to_string(rows.size() - 2) + " of the " + std::to_string(rows.size()) +
                             " songs were not added to iTunes.\r";
    seam::expectMessageBox(left, 1);
    addRows(*window, rows);
    EXPECT_TRUE(fetchSeen());
    settle();

    const std::vector<std::string> names = trackNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), before);
    EXPECT_EQ(filesInDatedFolder().size(), 2u) << "nothing of the song in hand, nothing after it";
    EXPECT_FALSE(ProgressWindow::exists());
    EXPECT_FALSE(NewCopyThread::isRunActive());
    EXPECT_EQ(notAddedReport(), left) << "the song in hand is one of those the device took, not a failure of its own";
}

TEST_F(PhoneAdd, TheSongsFetchedAreFlushedToTheDriveAtTheEnd)
{
    const std::vector<int> rows = rowsWithKind();
    const seam::FailingFlushes failing(EIO);
    seam::expectMessageBox(notFlushedMessage(datedFolder(), EIO), 1);
    addRows(*window, {rows[0], rows[1]});
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_EQ(trackNames().size(), 2u);
}
