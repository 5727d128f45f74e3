// Song lookup by ID and the path of a Location cell on a mounted volume.

#include "device/SongModule.h"

#include "shell/Module1.h"

#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/testing/SimulatedVolumes.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

// Gives ids[i] row i + 1, so the expected results below are positions in the list counted from 1.
// The table is shared state of Module1, which is why it is emptied before it gets its new size.
void tableWithIDs(const std::vector<std::string>& ids)
{
    Module1::aSongs = {};
    Module1::aSongs.Redim(static_cast<int>(ids.size()), 19);
    for (size_t i = 0; i < ids.size(); ++i)
        Module1::aSongs.setCell(static_cast<int>(i) + 1, 19, ids[i]);
    // Row 0 holds no song, whatever its cell says.
    Module1::aSongs.setCell(0, 19, "99");
}

} // namespace

TEST(SongModule, DecodeSongIDFindsTheFirstRowWithThatID)
{
    // Has to be the same column 19 that tableWithIDs fills.
    Module1::songIDcol = 19;
    tableWithIDs({"52", "7", "52", "abc"});
    // 52 stands in rows 1 and 3, and the lower row wins.
    EXPECT_EQ(SongModule::decodeSongID(int64_t{52}), 1);
    EXPECT_EQ(SongModule::decodeSongID(std::string("7")), 2);
    EXPECT_EQ(SongModule::decodeSongID(int64_t{7}), SongModule::decodeSongID(std::string("7")));
    EXPECT_EQ(SongModule::decodeSongID(int64_t{8}), -1);
    // A text ID is compared with its blanks but without regard to case: " 7" misses "7", while
    // "ABC" finds "abc" in row 4.
    EXPECT_EQ(SongModule::decodeSongID(std::string(" 7")), -1);
    EXPECT_EQ(SongModule::decodeSongID(std::string("ABC")), 4);
    // "99" stands in row 0 alone, so the result is -1 and not 0.
    EXPECT_EQ(SongModule::decodeSongID(int64_t{99}), -1);
    Module1::aSongs = {};
    EXPECT_EQ(SongModule::decodeSongID(int64_t{52}), -1);
    EXPECT_EQ(SongModule::decodeSongID(std::string("")), -1);
}

TEST(SongModule, ConvertiPodPathWalksTheLocationFromTheVolume)
{
    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    const fs::path pod = scratch / "Pod";
    writeFile(pod / "iPod_Control" / "Music" / "F00" / "ABCD.mp3", "x");
    // The folder exists, so a nil for ":..:outside" further down cannot come from a missing
    // target.
    fs::create_directories(scratch / "outside");
    seam::SimulatedVolumes::mount(pod.string(), "Pod");
    // Taken after the mount, so that the list includes Pod, which is then the last volume.
    Module1::searchedVolumes = platform::mountedVolumes();
    const int index = platform::VolumeCount() - 1;

    const auto song = SongModule::convertiPodPath(index, ":iPod_Control:Music:F00:ABCD.mp3");
    ASSERT_FALSE(song.isNil());
    EXPECT_EQ(song->POSIXPath(), (pod / "iPod_Control" / "Music" / "F00" / "ABCD.mp3").string());
    EXPECT_TRUE(song->Exists());

    // A well-formed location gives an item even when no file is there; callers have to ask Exists.
    const auto missing = SongModule::convertiPodPath(index, ":iPod_Control:Music:F01:NONE.mp3");
    ASSERT_FALSE(missing.isNil());
    EXPECT_FALSE(missing->Exists());

    const auto volume = SongModule::convertiPodPath(index, "no colon at all");
    ASSERT_FALSE(volume.isNil());
    EXPECT_EQ(volume->POSIXPath(), pod.string());

    EXPECT_TRUE(SongModule::convertiPodPath(index + 1, ":iPod_Control").isNil());
    EXPECT_TRUE(SongModule::convertiPodPath(-1, ":iPod_Control").isNil());

    // No location leads off the volume, and none names something else than it says.
    for (const char* location : {":..:outside", ":iPod_Control:..:..:outside", ":.:iPod_Control", "::iPod_Control",
                                 ":iPod_Control:", ":iPod_Control:Music/F00:ABCD.mp3", ":/etc:passwd", ":"}) {
        SCOPED_TRACE(location);
        EXPECT_TRUE(SongModule::convertiPodPath(index, location).isNil());
    }

    // The overload without an index takes its volume from Module1::currentiPod.
    Module1::currentiPod = index;
    EXPECT_EQ(SongModule::convertiPodPath(":iPod_Control")->POSIXPath(), (pod / "iPod_Control").string());
}
