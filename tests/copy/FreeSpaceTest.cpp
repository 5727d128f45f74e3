/*
 * Checks whether a selection of songs fits on the destination's volume. The first test feeds
 * numbers straight to copy::hasRoomFor; the second goes through Module1::isThereEnoughRoom, which
 * recounts the selected rows in the main window and takes the free space from a simulated volume.
 * Module1's total and its switch are global, so the second test sets them before each call and
 * resets the switch at the end.
 */
#include "copy/FreeSpace.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"
#include "platform/testing/SimulatedVolumes.h"

#include "CopyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace copytest;

TEST(FreeSpace, PassesOnlyWhatIsStrictlyBelowTheFreeSpacePlusSeven)
{
    constexpr double kMB = 1048576.0;
    struct Case {
        const char* caseName;
        double selectedMB;
        double freeBytes;
        bool room;
    };
    // Room means selected < free + 7, in megabytes. 100 < 93 + 7 is false and 100 < 93.1 + 7 is
    // true; on a full volume 0 < 7 passes but 7 < 7 does not. A comparison with NaN is false, so
    // unknown free space refuses the copy.
    const Case cases[] = {
        {"limit exactly the selection", 100.0, 93.0 * kMB, false},
        {"a tenth above", 100.0, 93.1 * kMB, true},
        {"nothing selected on a full volume", 0.0, 0.0, true},
        {"seven on a full volume", 7.0, 0.0, false},
        {"undefined free space", 1.0, std::nan(""), false},
        {"large volume", 500000.0, 2e12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(copy::hasRoomFor(c.selectedMB, c.freeBytes), c.room);
    }
}

TEST(FreeSpace, RecountsTheSelectionAndMeasuresTheDestinationsVolume)
{
    platform::testing::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    // The destination lies below the mount point, so its volume has to be found from a path inside
    // it.
    fs::create_directories(scratch / "volume" / "dest");
    platform::testing::SimulatedVolumes::mount((scratch / "volume").string(), "Backup Disk");
    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), 93.0 * 1048576.0);
    const platform::FolderItemRef destination = item(scratch / "volume" / "dest");

    MainWindow& window = mainWindow();
    clearSongLists(window);
    SongRow song;
    song.size = "100.0 MB";
    addSongRow(window.ListBox1b, song);
    showOnlySongList(window, 1);
    window.ListBox1b.Selected(0) = true;

    // A stale count must not decide: the test recounts first.
    Module1::SelectedSongsSize = 0;
    Module1::DisableFreeSpaceCheck = false;
    EXPECT_FALSE(Module1::isThereEnoughRoom(destination));
    // The stale 0 has been replaced by the row's 100.0, which shows that the recount ran before
    // the decision.
    EXPECT_EQ(Module1::SelectedSongsSize, 100.0);

    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), 93.1 * 1048576.0);
    EXPECT_TRUE(Module1::isThereEnoughRoom(destination));

    // Switched off, the test passes at once, without a recount.
    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), 0.0);
    // With no free space and this total the test would refuse if it ran, and a recount would put
    // 100.0 back.
    Module1::SelectedSongsSize = 12345.0;
    Module1::DisableFreeSpaceCheck = true;
    EXPECT_TRUE(Module1::isThereEnoughRoom(destination));
    EXPECT_EQ(Module1::SelectedSongsSize, 12345.0);

    Module1::DisableFreeSpaceCheck = false;
    clearSongLists(window);
    showOnlySongList(window, 0);
}
