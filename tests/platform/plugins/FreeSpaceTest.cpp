/*
 * Checks the free space reported for a folder item, first against statvfs on the real disk and
 * then against a figure set on a simulated volume. Despite the method's name, both tests expect
 * bytes.
 */
#include "platform/files/FolderItem.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/testing/SimulatedVolumes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/statvfs.h>

using namespace platform;
using platform::testing::SimulatedVolumes;
using platform::testing::SimulatedVolumesScope;
using filestest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

TEST(VolumeFreeSize, MeasuresTheVolumeHoldingTheItemInBytes)
{
    ScratchFolder scratch;
    fs::create_directory(scratch / "dest");
    struct statvfs st;
    ASSERT_EQ(statvfs(scratch.path().c_str(), &st), 0);
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
    // make 4,096,000 bytes. Both are converted before multiplying, so the product cannot overflow
    // an integer.
    const double expected = static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize);
    const double measured = FolderItem::fromPath(scratch / "dest")->VolumeFreeSizeMBS();
    EXPECT_TRUE(std::isfinite(measured));
    // Other processes write meanwhile; the same volume measured in bytes agrees to a few MB.
    EXPECT_NEAR(measured, expected, 64.0 * 1024 * 1024);
    // A file that is not there yet is measured where it would go.
    EXPECT_NEAR(FolderItem::fromPath(scratch / "dest/not/yet/there.mp3")->VolumeFreeSizeMBS(), expected,
                64.0 * 1024 * 1024);
}

TEST(VolumeFreeSize, RegisteredVolumeReportsWhatTheTestSets)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "disk/Music");
    SimulatedVolumes::mount(scratch / "disk");
    SimulatedVolumes::setFreeBytes(scratch / "disk", 93.1 * 1024 * 1024);
    // The folder `Music` lies below the mount point, so the figure has to be found through the
    // volume that holds it.
    EXPECT_DOUBLE_EQ(Volume(1)->Child("Music")->VolumeFreeSizeMBS(), 93.1 * 1024 * 1024);
    EXPECT_EQ(Volume(1)->Child("Music")->UnixpathMBS(), scratch / "disk/Music");
}

} // namespace
