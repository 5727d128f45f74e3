// Song recovery through its sheet and thread, on a simulated iPod volume, and the recovered rows
// as the copy engine would find their files.

#include "copy/CopyTestSupport.h"

#include "device/SongModule.h"
#include "mobiledevice/MobileDevice.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "recovery/RecoverThread.h"
#include "recovery/RecoverWindow.h"
#include "shell/ProgressWindow.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace seam = platform::testing;
using copytest::writeFile;

// Runs the recovery against the program's main window and the static state in Module1 and
// MobileDevice. Both outlast a test, so SetUp and TearDown put them back to known values.
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &copytest::mainWindow();
        copytest::clearSongLists(*window);
        Module1::CancelList = false;
        MobileDevice::connected = false;
        ipod = scratch.path() / "IPOD";
        fs::create_directories(ipod / "iPod_Control" / "Music");
        seam::SimulatedVolumes::mount(ipod.string(), "IPOD");
        // The volume has to be mounted before the list is taken. The index then picks the last
        // volume, which relies on the one just mounted being at the end.
        Module1::searchedVolumes = platform::mountedVolumes();
        Module1::currentiPod = platform::VolumeCount() - 1;
        Module1::iPodFound = true;
    }
    void TearDown() override
    {
        Module1::iPodFound = false;
        Module1::CancelList = false;
        MobileDevice::connected = false;
        // A test that failed half way may leave the sheet or the progress window open. exists() is
        // asked first because instance() would otherwise create the window just to close it.
        if (RecoverWindow::exists())
            RecoverWindow::instance().Close();
        if (ProgressWindow::exists())
            ProgressWindow::instance().Close();
        // A recovery run hides these lists, and later tests use the same main window.
        window->ListBox2.Visible = true;
        window->ListBox3.Visible = true;
        // A message box that was expected but did not appear fails the test here, so the tests
        // themselves need no check for it.
        EXPECT_TRUE(seam::pendingExpectations().empty());
        seam::processEventsFor(20);
    }

    fs::path music() const { return ipod / "iPod_Control" / "Music"; }

    // Runs the recovery thread to its end.
    void recover()
    {
        auto thread = std::make_shared<RecoverThread>();
        thread->Run();
        // The thread needs the event loop to get on, so the wait pumps events. A failed ASSERT
        // leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(seam::processUntil([&] { return thread->State() == platform::Thread::NotRunning; }, 10000));
        EXPECT_FALSE(ProgressWindow::exists());
    }

    // Reads the cells in row order, so comparing the result checks the order and number of rows as
    // well as their text.
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> cells;
        for (int r = 0; r < window->ListBox1.ListCount; ++r)
            cells.push_back(window->ListBox1.Cell(r, c));
        return cells;
    }

    // Members are destroyed in reverse order: the script first, then the scratch folder, and the
    // simulated volumes last.
    seam::SimulatedVolumesScope volumes;
    copytest::ScratchFolder scratch;
    fs::path ipod;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

// Only a capital F followed by nothing but digits counts, which drops F, Fx, f03, F01a and G01.
// Sorting is by number, so F2 comes before F10. F01 and F1 are both 1, and F01 comes first
// although the input has them the other way round.
TEST(RecoverThreadNames, MusicFoldersAreFAndDigitsInNumberOrder)
{
    const std::vector<std::string> names = {"F10", "F2", "Fx", "F", "G01", "F00", "F100", "f03", "F01a", "F1", "F01"};
    EXPECT_EQ(RecoverThread::musicFolderNames(names),
              (std::vector<std::string>{"F00", "F01", "F1", "F2", "F10", "F100"}));
}

TEST_F(RecoveryTest, ListsEveryMusicFolderEvenPastAMissingOne)
{
    // F02 is missing and the Music folder holds only four items, so a walk bounded by the item
    // count would never reach F03 or F11.
    for (const char* f : {"F00/a.mp3", "F00/b.m4a", "F01/c.mp3", "F03/d.mp3", "F11/e.mp3"})
        writeFile(music() / f, "song");
    // Leftovers from an earlier view: the run has to empty this list and switch from ListBox1b
    // back to ListBox1.
    window->ListBox2.AddRow("old artist");
    window->ListBox1b.Visible = true;

    recover();

    // Numbering runs on across the folders and does not restart in each.
    EXPECT_EQ(column(Module1::numCol), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(Module1::songCol), (std::vector<std::string>{"a.mp3", "b.m4a", "c.mp3", "d.mp3", "e.mp3"}));
    // Artist and album both hold the folder name, while the genre column stays empty for all five
    // rows.
    EXPECT_EQ(column(Module1::artCol), (std::vector<std::string>{"F00", "F00", "F01", "F03", "F11"}));
    EXPECT_EQ(column(Module1::albCol), column(Module1::artCol));
    EXPECT_EQ(column(Module1::fldCol)[3], ":iPod_Control:Music:F03:d.mp3");
    EXPECT_EQ(column(Module1::genCol), std::vector<std::string>(5));

    // The copy engine finds each recovered file from its Location.
    for (const std::string& location : column(Module1::fldCol)) {
        // A Location starts at the iPod's root and names no volume, so it has to be resolved
        // before the file can be looked up. The nil check is an ASSERT because the next line
        // dereferences the result.
        platform::FolderItemRef file = SongModule::convertiPodPath(location);
        ASSERT_FALSE(file.isNil()) << location;
        EXPECT_TRUE(file->Exists()) << location;
    }

    EXPECT_TRUE(window->ListBox1.Visible.get());
    EXPECT_FALSE(window->ListBox1b.Visible.get());
    EXPECT_FALSE(window->ListBox2.Visible.get());
    EXPECT_EQ(window->ListBox2.ListCount.get(), 0);
    EXPECT_EQ(Module1::aSongs.rowCount(), 0);
    EXPECT_FALSE(Module1::CancelList);
}

// One link is a folder whose name, F01, passes the name rule, and the other is a file inside a
// real music folder. Neither may give a row, nor may anything they lead to.
TEST_F(RecoveryTest, FollowsNoSymbolicLink)
{
    const fs::path outside = scratch.path() / "private";
    writeFile(outside / "secret.txt", "not a song");
    writeFile(music() / "F00" / "a.mp3", "song");
    fs::create_directory_symlink(outside, music() / "F01");
    fs::create_symlink(outside / "secret.txt", music() / "F00" / "link.mp3");

    recover();

    EXPECT_EQ(column(Module1::songCol), (std::vector<std::string>{"a.mp3"}));
}

TEST_F(RecoveryTest, OddNamesAndNestedFoldersBecomeRowsAsText)
{
    writeFile(music() / "F00" / "Sub" / "inner.mp3", "song");
    // Markup, a backslash and quotes must reach the cell unchanged. The expected order follows the
    // bytes: < is 0x3C, S is 0x53 and the accented name begins with 0xC3.
    writeFile(music() / "F00" / "<b>bold<\\b> \"q\".mp3", "song");
    writeFile(music() / "F00" / "\xC3\xA9t\xC3\xA9.mp3", "song");

    recover();

    // A folder inside a music folder is listed like a file; nothing below it is walked.
    EXPECT_EQ(column(Module1::songCol),
              (std::vector<std::string>{"<b>bold<\\b> \"q\".mp3", "Sub", "\xC3\xA9t\xC3\xA9.mp3"}));
}

TEST_F(RecoveryTest, NoIpodEmptiesTheListsAndSaysSo)
{
    Module1::iPodFound = false;
    // An old row, to show that the list is emptied even when there is nothing to recover from.
    copytest::addSongRow(window->ListBox1, {"1", "Old", "A", "B", ":x"});
    seam::expectMessageBox("There is no iPod connected.", 1);

    recover();

    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
}

TEST_F(RecoveryTest, MissingMusicFolderEndsWithAnEmptyList)
{
    // The iPod still counts as found here, so the run gets past that check and meets the missing
    // folder itself. No message box is expected.
    fs::remove_all(ipod / "iPod_Control");
    recover();
    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
    EXPECT_FALSE(Module1::CancelList);
}

// The flag is raised before the thread starts, so not even the first file is listed. The run
// clears it on its way out; left set, it would stop the next listing too.
TEST_F(RecoveryTest, PendingCancelStopsTheListingAndIsCleared)
{
    writeFile(music() / "F00" / "a.mp3", "song");
    Module1::CancelList = true;
    recover();
    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
    EXPECT_FALSE(Module1::CancelList);
}

// 3 folders of 200 files make 600 rows, enough for the cancel to arrive while the listing is under
// way. The exact stopping point depends on timing, so the checks give a range.
TEST_F(RecoveryTest, CancelDuringTheListingKeepsTheRowsSoFar)
{
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 200; ++i)
            writeFile(music() / ("F0" + std::to_string(f)) / ("s" + std::to_string(i) + ".mp3"), "x");
    auto thread = std::make_shared<RecoverThread>();
    thread->Run();
    ASSERT_TRUE(seam::processUntil([this] { return window->ListBox1.ListCount >= 10; }, 10000));
    ProgressWindow::instance().CancelButton_Action();
    ASSERT_TRUE(seam::processUntil([&] { return thread->State() == platform::Thread::NotRunning; }, 10000));
    EXPECT_FALSE(ProgressWindow::exists());

    const int rows = window->ListBox1.ListCount;
    EXPECT_GE(rows, 10);
    EXPECT_LT(rows, 600);
    // The last row carries its own count, for example 10 in the row with index 9, so the cancel
    // left no gap and no half-filled row.
    EXPECT_EQ(window->ListBox1.Cell(rows - 1, Module1::numCol), std::to_string(rows));
    EXPECT_FALSE(Module1::CancelList);
}

TEST_F(RecoveryTest, SheetRefusesAPhone)
{
    MobileDevice::connected = true;
    seam::expectMessageBox("Feature not compatible with the iPhone or iPod touch.", 1);
    // Creating the sheet is enough to bring up the message; the sheet then closes by itself,
    // without a button being pressed.
    RecoverWindow::instance();
    seam::processEventsFor(20);
    EXPECT_FALSE(RecoverWindow::exists());
}

TEST_F(RecoveryTest, SheetOkStartsTheRunAndCloses)
{
    writeFile(music() / "F00" / "a.mp3", "song");
    RecoverWindow::instance().OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_FALSE(RecoverWindow::exists());
    // The sheet started the thread, so the test has no handle on it to ask for its state. The row
    // shows that the listing worked, and the missing progress window that the run is over.
    ASSERT_TRUE(seam::processUntil([this] { return window->ListBox1.ListCount == 1 && !ProgressWindow::exists(); }, 10000));
    EXPECT_EQ(window->ListBox1.Cell(0, Module1::songCol), "a.mp3");
}

TEST_F(RecoveryTest, SheetDesignAndCancel)
{
    RecoverWindow& sheet = RecoverWindow::instance();
    EXPECT_EQ(sheet.Title.get(), "Untitled");
    EXPECT_EQ(sheet.Width.get(), 594);
    EXPECT_EQ(sheet.Height.get(), 378);
    // Cancel is the default button, not OK, so the sheet's default action does not start a
    // recovery.
    EXPECT_TRUE(sheet.CancelButton.Default.get());
    EXPECT_FALSE(sheet.OKButton.Default.get());
    sheet.CancelButton_Action();
    seam::processEventsFor(20);
    EXPECT_FALSE(RecoverWindow::exists());
    // No progress window means that Cancel closed the sheet without starting a run.
    EXPECT_FALSE(ProgressWindow::exists());
}

} // namespace
