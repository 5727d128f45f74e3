/*
 * Checks unmounting by reference number or by name, and the result codes for success, a busy
 * volume and an unknown one. Most tests register scratch folders as simulated volumes and watch
 * the volume list and the recorded requests. The last one feeds in a mount table and checks the
 * commands that would be run, which a recording shell catches. Volume 0 is the root file system,
 * so the volumes under test start at 1 and the counts include the root.
 */
#include "platform/plugins/UnmountVol.h"
#include "platform/files/FolderItem.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/testing/RecordedShell.h"
#include "platform/testing/SimulatedVolumes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace platform;
using platform::testing::RecordedShell;
using platform::testing::RecordedShellScope;
using platform::testing::SimulatedVolumes;
using platform::testing::SimulatedVolumesScope;
using filestest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// The classic 64-byte name buffer: length byte, then at most 63 bytes of the name.
std::string nameBuffer(const std::string& name)
{
    // "IPOD" becomes the byte 4, the four letters and 59 zeros. Names are cut at 63 bytes, since
    // the length byte takes the first of the 64.
    std::string buffer(64, '\0');
    const size_t length = std::min<size_t>(name.size(), 63);
    buffer[0] = static_cast<char>(length);
    std::memcpy(buffer.data() + 1, name.data(), length);
    return buffer;
}

TEST(UnmountVol, UnmountsARegisteredVolumeAndRecordsTheRequest)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "ipod/iPod_Control");
    SimulatedVolumes::mount(scratch / "ipod", "IPOD");
    FolderItemRef ipod = Volume(1);
    // Name and number are read before the call, because afterwards the volume is no longer in the
    // list.
    const std::string buffer = nameBuffer(ipod->Name());
    const int vRefNum = ipod->MacVRefNum();

    EXPECT_EQ(UnmountVol(buffer.data(), vRefNum), kUnmountNoError);
    // Only the root is left.
    EXPECT_EQ(VolumeCount(), 1);
    EXPECT_EQ(SimulatedVolumes::unmountRequests(), std::vector<std::string>{scratch / "ipod"});
    EXPECT_TRUE(fs::exists(scratch / "ipod/iPod_Control")); // nothing on it is touched
    // The number of a volume that is gone names nothing.
    EXPECT_EQ(UnmountVol(buffer.data(), vRefNum), kNoSuchVolume);
}

TEST(UnmountVol, ARefusedUnmountLeavesTheVolumeMounted)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "ipod");
    SimulatedVolumes::mount(scratch / "ipod", "IPOD");
    SimulatedVolumes::setUnmountResult(scratch / "ipod", kVolumeBusy);
    // With a valid reference number the name may be null.
    EXPECT_EQ(UnmountVol(nullptr, Volume(1)->MacVRefNum()), kVolumeBusy);
    EXPECT_EQ(VolumeCount(), 2);
}

TEST(UnmountVol, WithoutAReferenceNumberTheNameChooses)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    SimulatedVolumes::mount(scratch / "a", "STICK");
    SimulatedVolumes::mount(scratch / "b", "IPOD");
    // The number 0 leaves the choice to the name, and "ipod" finds "IPOD" without regard to letter
    // case.
    EXPECT_EQ(UnmountVol(nameBuffer("ipod").data(), 0), kUnmountNoError);
    ASSERT_EQ(VolumeCount(), 2);
    // The other volume is untouched and still has index 1.
    EXPECT_EQ(Volume(1)->Name(), "STICK");
    EXPECT_EQ(UnmountVol(nameBuffer("NOTHERE").data(), 0), kNoSuchVolume);
    EXPECT_EQ(UnmountVol(nullptr, 0), kNoSuchVolume);
    // A number that matches no volume fails in the same way as a missing name.
    EXPECT_EQ(UnmountVol(nullptr, 12345), kNoSuchVolume);
}

TEST(UnmountVol, TheRootFileSystemIsNeverUnmounted)
{
    SimulatedVolumesScope volumes;
    RecordedShellScope recording;
    // Reported as busy, and the empty command list shows that no unmount was even attempted.
    EXPECT_EQ(UnmountVol(nameBuffer(Volume(0)->Name()).data(), Volume(0)->MacVRefNum()), kVolumeBusy);
    EXPECT_TRUE(RecordedShell::commands().empty());
}

TEST(UnmountVol, ARealMountGoesToUdisksAsAnArgumentList)
{
    SimulatedVolumesScope volumes;
    RecordedShellScope recording;
    // Lets entries of the mount table count as volumes; the table itself is then replaced by the
    // text below.
    SimulatedVolumes::hideRealMounts(false);
    // Laid out like Linux mountinfo, where a space in a path is written as the octal escape \040.
    // The second entry has a block device as its source, the third a network share.
    SimulatedVolumes::setMountInfo("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                   "40 22 8:17 / /media/ann/JOHN\\040IPOD rw - vfat /dev/sdb1 rw\n"
                                   "41 22 0:50 / /media/ann/share rw - fuse.sshfs ann@host:/x rw\n");
    ASSERT_EQ(VolumeCount(), 3);
    EXPECT_EQ(UnmountVol(nullptr, Volume(1)->MacVRefNum()), kUnmountNoError);
    ASSERT_EQ(RecordedShell::commands().size(), 1u);
    EXPECT_EQ(RecordedShell::commands()[0].program, "udisksctl");
    // The device comes from the source column of the entry, and each argument is a separate
    // string, so no shell has to split or quote it.
    EXPECT_EQ(RecordedShell::commands()[0].args, (std::vector<std::string>{"unmount", "-b", "/dev/sdb1"}));

    // From here on the recorded command fails with exit code 1, which has to come back as a busy
    // volume. Volume(1) is still listed, because the recorded shell changes nothing in the mount
    // table.
    RecordedShell::script("udisksctl", "Error unmounting /dev/sdb1: target is busy", 1);
    EXPECT_EQ(UnmountVol(nullptr, Volume(1)->MacVRefNum()), kVolumeBusy);

    // Not a block device: unmounted by its mount point, still one argument of its own.
    EXPECT_EQ(UnmountVol(nullptr, Volume(2)->MacVRefNum()), kUnmountNoError);
    EXPECT_EQ(RecordedShell::commands().back().program, "umount");
    EXPECT_EQ(RecordedShell::commands().back().args, std::vector<std::string>{"/media/ann/share"});
    // The refused request is counted along with the two that succeeded.
    EXPECT_EQ(SimulatedVolumes::unmountRequests().size(), 3u);
}

} // namespace
