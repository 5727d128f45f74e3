#pragma once

#include "platform/files/FolderItemRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The mounted volumes, numbered from 0: volume 0 is the root file system; then the volumes a
// user sees as removable or attached media (mounts under /media, /run/media and /mnt, in the
// order of /proc/self/mountinfo); then the folders that tests register as mounted volumes.
// The list is read anew on each call, so a volume that goes away shifts the ones after it.
int VolumeCount();
// The root folder of volume `index`; nil outside 0 ... VolumeCount() - 1. Its Name() is the
// volume's name (the mount folder's name; for the root file system its label, or "File System").
FolderItemRef Volume(int index);

// One entry of the volume list, for the platform's own use (unmounting, free space).
struct MountedVolume {
    std::string mountPoint;   // absolute path of the volume's root folder
    std::string name;         // the name shown for the volume
    std::string source;       // the mounted device ("/dev/sdb1"), empty for a simulated volume
    std::string fileSystem;   // "vfat", "ext4" ...; empty for a simulated volume
    bool simulated = false;   // registered by a test, not a real mount
    int vRefNum = 0;          // the volume reference number (negative)
    // Which mount this is: the kernel's mount ID and device number, or a simulated volume's
    // registration. A volume mounted later at the same place, even the same device plugged in
    // again, is another mount.
    uint64_t mountId = 0;
    std::string device;       // "major:minor"; empty for a simulated volume
};
std::vector<MountedVolume> mountedVolumes();
// The root folder of `listed` (an entry of an earlier mountedVolumes()) while that same mount is
// still there; nil once it has gone, also when another volume has since been mounted at its
// place or has taken its position in the list. The root file system is always there.
FolderItemRef rootIfStillMounted(const MountedVolume& listed);
// The volume that holds `absolutePath` (the one with the longest mount point above it); the
// root volume when none other does.
MountedVolume volumeHolding(const std::string& absolutePath);

} // namespace platform
