/*
 * Checks how volumes are listed, numbered and recognised again, using registered scratch folders,
 * a written-out mount table, and real tmpfs mounts where the machine allows them. Each test opens
 * a SimulatedVolumesScope, under which the root is listed first and registered folders follow in
 * the order they were mounted. Positions passed to Volume() shift when a volume goes away; a
 * MountedVolume kept from mountedVolumes() stands for one mount, and rootIfStillMounted turns it
 * back into a folder only while that mount lasts. Tests that read the mount table call
 * hideRealMounts(false) first.
 */
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/testing/SimulatedVolumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

using namespace platform;
using platform::testing::SimulatedVolumes;
using platform::testing::SimulatedVolumesScope;
using filestest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Position 0 is the root, and a registered folder is listed whether or not it holds iPod_Control,
// as the stick shows. A caller tells the volumes apart by looking for that child.
TEST(Volumes, RegisteredFolderHoldingIPodControlIsListedAfterTheRoot)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "ipod/iPod_Control/iTunes");
    fs::create_directories(scratch / "stick");

    ASSERT_EQ(VolumeCount(), 1);
    EXPECT_EQ(Volume(0)->POSIXPath(), "/");
    EXPECT_FALSE(Volume(0)->Name().empty());

    SimulatedVolumes::mount(scratch / "stick");
    // The second argument gives the volume's name; without it the folder's own name is used, as
    // with stick.
    SimulatedVolumes::mount(scratch / "ipod", "JOHN'S IPOD");
    ASSERT_EQ(VolumeCount(), 3);
    EXPECT_EQ(Volume(1)->Name(), "stick");
    EXPECT_FALSE(Volume(1)->Child("iPod_Control")->Exists());
    FolderItemRef ipod = Volume(2);
    EXPECT_EQ(ipod->Name(), "JOHN'S IPOD");
    EXPECT_TRUE(ipod->Child("iPod_Control")->Exists());
    EXPECT_TRUE(ipod->Child("iPod_Control")->Child("iTunes")->Directory());
    // Positions outside 0 to VolumeCount() - 1 give an empty reference, on either side.
    EXPECT_FALSE(Volume(3));
    EXPECT_FALSE(Volume(-1));

    // Unplugged: the ones after it move up.
    SimulatedVolumes::unmount(scratch / "stick");
    ASSERT_EQ(VolumeCount(), 2);
    EXPECT_EQ(Volume(1)->Name(), "JOHN'S IPOD");
}

// Nine lines go in and four volumes come out: proc, /home and the tmpfs on /media itself are left
// out, the malformed last line is skipped without losing the rest, and two lines share one mount
// point.
TEST(Volumes, RealMountsAreTheUserVisibleOnesOfTheMountTable)
{
    SimulatedVolumesScope volumes;
    SimulatedVolumes::hideRealMounts(false);
    SimulatedVolumes::setMountInfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:25 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "31 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
        "40 22 8:17 / /media/ann/JOHN\\040IPOD rw,nosuid,nodev shared:30 - vfat /dev/sdb1 rw,uid=1000\n"
        "41 22 8:33 / /run/media/ann/STICK rw shared:31 - exfat /dev/sdc1 rw\n"
        "42 22 8:49 / /mnt rw shared:32 - ext4 /dev/sdd1 rw\n"
        "43 22 0:40 / /media rw shared:33 - tmpfs tmpfs rw\n"
        "44 40 8:18 / /media/ann/JOHN\\040IPOD rw shared:34 - vfat /dev/sdb2 rw\n"
        "garbage line\n");
    const std::vector<MountedVolume> list = mountedVolumes();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].mountPoint, "/");
    EXPECT_EQ(list[0].source, "/dev/sda1");
    // The mount table writes a space in a path as the octal escape \040, which has to be decoded
    // before the path or the name can be used.
    EXPECT_EQ(list[1].mountPoint, "/media/ann/JOHN IPOD");
    EXPECT_EQ(list[1].name, "JOHN IPOD");
    // sdb1 and sdb2 are both mounted at this point. The later line supplies the source, but the
    // volume keeps the place of the first, ahead of STICK.
    EXPECT_EQ(list[1].source, "/dev/sdb2"); // the mount on top
    EXPECT_EQ(list[2].name, "STICK");
    EXPECT_EQ(list[3].mountPoint, "/mnt");
    EXPECT_EQ(Volume(1)->Name(), "JOHN IPOD");
    EXPECT_EQ(VolumeCount(), 4);
}

TEST(Volumes, AMountMadeOrTakenAwayShowsAtTheNextLook)
{
    // The mount table read last is kept until the kernel says it changed; a real mount shows
    // whether that word comes.
    SimulatedVolumesScope volumes;
    SimulatedVolumes::hideRealMounts(false);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/mnt/melodrift-volumes-XXXXXX";
    // geteuid is asked first, so without root no folder is made that would need removing.
    if (geteuid() != 0 || !mkdtemp(pattern))
        GTEST_SKIP() << "making a mount needs root and a writable /mnt";
    const std::string point = pattern;
    auto listed = [&] {
        for (const MountedVolume& volume : mountedVolumes())
            if (volume.mountPoint == point)
                return true;
        return false;
    };
    // Reads the table before the mount exists, so a kept copy that was never refreshed would go on
    // answering false below.
    EXPECT_FALSE(listed());
    if (mount("melodrift", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(point.c_str());
        GTEST_SKIP() << "this machine lets no tmpfs be mounted";
    }
    EXPECT_TRUE(listed());
    EXPECT_TRUE(listed());
    // Unmounting comes before the rmdir, which fails on a folder that is still a mount point.
    EXPECT_EQ(umount(point.c_str()), 0);
    EXPECT_FALSE(listed());
    rmdir(point.c_str());
}

// A reference number belongs to the volume and not to its position, and an item on the volume
// answers with the same number.
TEST(Volumes, ReferenceNumbersAreDistinctAndStableAndCoverTheVolumesItems)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    fs::create_directories(scratch / "a/iPod_Control");
    fs::create_directories(scratch / "b");
    SimulatedVolumes::mount(scratch / "a");
    SimulatedVolumes::mount(scratch / "b");
    const int a = Volume(1)->MacVRefNum();
    const int b = Volume(2)->MacVRefNum();
    EXPECT_LT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Volume(0)->MacVRefNum());
    EXPECT_EQ(Volume(1)->Child("iPod_Control")->MacVRefNum(), a);
    SimulatedVolumes::unmount(scratch / "a");
    // b has moved from position 2 to 1 and keeps its number.
    EXPECT_EQ(Volume(1)->MacVRefNum(), b);
    // With a no longer registered, its folder counts as part of the root volume and answers with
    // the root's number.
    EXPECT_EQ(FolderItem::fromPath(scratch / "a/iPod_Control")->MacVRefNum(), Volume(0)->MacVRefNum());
}

} // namespace

namespace {

// listed is taken once and holds the root, stick, ipod and backup at 0 to 3. Its entries are asked
// about after the live list has changed, where a remembered position would lead to the wrong
// volume.
TEST(Volumes, AListedVolumeIsFoundAgainOnlyWhileTheSameMountIsThere)
{
    SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    for (const char* name : {"stick", "ipod", "backup"})
        fs::create_directories(scratch / name);
    SimulatedVolumes::mount(scratch / "stick");
    SimulatedVolumes::mount(scratch / "ipod");
    SimulatedVolumes::mount(scratch / "backup");
    const std::vector<MountedVolume> listed = mountedVolumes();
    ASSERT_EQ(listed.size(), 4u);

    // The stick goes: the iPod's position is now the backup's, but the iPod is still itself.
    SimulatedVolumes::unmount(scratch / "stick");
    EXPECT_EQ(Volume(2)->POSIXPath(), scratch / "backup");
    EXPECT_TRUE(rootIfStillMounted(listed[1]).isNil());
    ASSERT_FALSE(rootIfStillMounted(listed[2]).isNil());
    EXPECT_EQ(rootIfStillMounted(listed[2])->POSIXPath(), scratch / "ipod");
    EXPECT_EQ(rootIfStillMounted(listed[0])->POSIXPath(), "/");

    // Taken away and registered again, it is another mount.
    SimulatedVolumes::unmount(scratch / "ipod");
    SimulatedVolumes::mount(scratch / "ipod");
    // The path is the same as before, so comparing paths would accept the old entry; registering
    // again counts as a new mount. The backup was never touched and is still found.
    EXPECT_TRUE(rootIfStillMounted(listed[2]).isNil());
    EXPECT_FALSE(rootIfStillMounted(listed[3]).isNil());
}

// Both mounts use the same source, folder, type and options, so only the identity of the mount
// itself can tell them apart.
TEST(Volumes, ARealMountIsToldFromTheOneMountedInItsPlace)
{
    SimulatedVolumesScope volumes;
    SimulatedVolumes::hideRealMounts(false);
    char pattern[] = "/mnt/melodrift-volumes-XXXXXX";
    if (geteuid() != 0 || !mkdtemp(pattern))
        GTEST_SKIP() << "making a mount needs root and a writable /mnt";
    const std::string point = pattern;
    if (mount("melodrift", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        rmdir(point.c_str());
        GTEST_SKIP() << "this machine lets no tmpfs be mounted";
    }
    // Returns a copy, so first can still be asked about after its mount has gone from the list.
    auto listedAt = [&]() -> std::optional<MountedVolume> {
        for (const MountedVolume& volume : mountedVolumes())
            if (volume.mountPoint == point)
                return volume;
        return std::nullopt;
    };
    const std::optional<MountedVolume> first = listedAt();
    ASSERT_TRUE(first);
    EXPECT_FALSE(rootIfStillMounted(*first).isNil());
    EXPECT_EQ(umount(point.c_str()), 0);
    EXPECT_TRUE(rootIfStillMounted(*first).isNil());
    ASSERT_EQ(mount("melodrift", point.c_str(), "tmpfs", 0, "size=64k"), 0);
    const std::optional<MountedVolume> second = listedAt();
    ASSERT_TRUE(second);
    // The mount point is in use again, yet first stays refused while second is accepted.
    EXPECT_TRUE(rootIfStillMounted(*first).isNil());
    EXPECT_FALSE(rootIfStillMounted(*second).isNil());
    EXPECT_EQ(umount(point.c_str()), 0);
    rmdir(point.c_str());
}

} // namespace
