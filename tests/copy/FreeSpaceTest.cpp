#include "copy/FreeSpace.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"
#include "platform/testing/SimulatedVolumes.h"

#include "CopyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace copytest;

TEST(FreeSpace, PassesOnlyWhatFitsWithTheMarginToSpare)
{
    constexpr double kMB = 1048576.0;
    const double margin = copy::kFreeSpaceMarginBytes;
    struct Case {
        const char* caseName;
        double neededBytes;
        double freeBytes;
        bool room;
    };
    const Case cases[] = {
        {"the songs and the margin fill the volume exactly", 100.0 * kMB, 100.0 * kMB + margin, true},
        {"one byte short", 100.0 * kMB + 1, 100.0 * kMB + margin, false},
        {"songs seven megabytes larger than the free space", 100.0 * kMB, 93.0 * kMB, false},
        {"nothing selected, the margin left", 0.0, margin, true},
        {"nothing selected, less than the margin left", 0.0, margin - 1, false},
        {"undefined free space", 1.0, std::nan(""), false},
        {"large volume", 500000.0 * kMB, 2e12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(copy::hasRoomFor(c.neededBytes, c.freeBytes), c.room);
    }
}

// The need is the songs' exact sizes from the song table, which the rounded Size cells hide: three
// songs each 50,000 bytes above what their cells show need 150,000 bytes more than the cells say.
TEST(FreeSpace, MeasuresTheSelectionByTheSongTablesExactSizes)
{
    platform::testing::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "volume" / "dest");
    platform::testing::SimulatedVolumes::mount((scratch / "volume").string(), "Backup Disk");
    const platform::FolderItemRef destination = item(scratch / "volume" / "dest");

    MainWindow& window = mainWindow();
    clearSongLists(window);
    const int64_t size = 10 * 1048576 + 50000;   // shown as "10.0 MB"
    Module1::aSongs = platform::TextTable();
    Module1::aSongs.Redim(3, 19);
    SongModule::aSongsSize = platform::Array<int64_t>(3);
    for (int r = 1; r <= 3; ++r) {
        SongModule::aSongsSize(r) = size;
        SongRow song;
        song.num = std::to_string(r);
        song.size = "10.0 MB";
        addSongRow(window.ListBox1b, song);
    }
    // The second song twice, as two playlists that share it would list it: one copy, one need.
    SongRow again;
    again.num = "2";
    again.size = "10.0 MB";
    addSongRow(window.ListBox1b, again);
    showOnlySongList(window, 1);
    for (int r = 0; r < 4; ++r)
        window.ListBox1b.Selected(r) = true;
    Module1::DisableFreeSpaceCheck = false;

    const double needed = 3.0 * static_cast<double>(size);
    for (const auto& [freeBytes, room] : {std::pair{needed + copy::kFreeSpaceMarginBytes, true},
                                          std::pair{needed + copy::kFreeSpaceMarginBytes - 1, false}}) {
        SCOPED_TRACE(freeBytes);
        platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), freeBytes);
        EXPECT_EQ(Module1::isThereEnoughRoom(destination), room);
    }

    Module1::aSongs = platform::TextTable();
    SongModule::aSongsSize = {};
    Module1::DisableFreeSpaceCheck = false;
    clearSongLists(window);
    showOnlySongList(window, 0);
}

TEST(FreeSpace, RecountsTheSelectionAndMeasuresTheDestinationsVolume)
{
    platform::testing::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "volume" / "dest");
    platform::testing::SimulatedVolumes::mount((scratch / "volume").string(), "Backup Disk");
    // A row that stands for no song of the table counts its Size cell at the most it can hide.
    const double cellBytes = 100.05 * 1048576.0 + copy::kFreeSpaceMarginBytes;
    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), cellBytes - 1);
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
    EXPECT_EQ(Module1::SelectedSongsSize, 100.0);

    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), cellBytes);
    EXPECT_TRUE(Module1::isThereEnoughRoom(destination));

    // Switched off, the test passes at once, without a recount.
    platform::testing::SimulatedVolumes::setFreeBytes((scratch / "volume").string(), 0.0);
    Module1::SelectedSongsSize = 12345.0;
    Module1::DisableFreeSpaceCheck = true;
    EXPECT_TRUE(Module1::isThereEnoughRoom(destination));
    EXPECT_EQ(Module1::SelectedSongsSize, 12345.0);

    Module1::DisableFreeSpaceCheck = false;
    clearSongLists(window);
    showOnlySongList(window, 0);
}
