#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// Folders that act as mounted volumes, so tests can plug and unplug an iPod without a device.
// A registered folder appears in the volume list after the real volumes, in registration order;
// with hideRealMounts only the root volume and the registered folders are listed, so volume
// indexes are the same on every machine.
class SimulatedVolumes {
public:
    // Registers the existing folder at `folderPath` as a mounted volume called `name` (the
    // folder's own name when empty). Registering the same folder again renames it.
    static void mount(const std::string& folderPath, const std::string& name = "");
    // Takes the folder out of the volume list again, as when a device is unplugged.
    static void unmount(const std::string& folderPath);
    static void hideRealMounts(bool hide = true);
    // Reads the mount table from `text` (the /proc/self/mountinfo format) instead of the
    // system's, so tests can list mounts that do not exist here.
    static void setMountInfo(const std::string& text);
    // The free-space query reports `freeBytes` for any item on that registered volume.
    static void setFreeBytes(const std::string& folderPath, double freeBytes);
    // UnmountVol of that registered volume answers `code` and leaves it mounted (0: unmounts).
    static void setUnmountResult(const std::string& folderPath, int32_t code);
    // The mount points UnmountVol was asked to unmount, oldest first, real ones included.
    static std::vector<std::string> unmountRequests();
    // Back to the real machine: nothing registered, real mounts shown, requests forgotten.
    static void reset();
};

// Resets the seam and hides the real mounts for the lifetime of a test.
class SimulatedVolumesScope {
public:
    SimulatedVolumesScope();
    ~SimulatedVolumesScope();
    SimulatedVolumesScope(const SimulatedVolumesScope&) = delete;
    SimulatedVolumesScope& operator=(const SimulatedVolumesScope&) = delete;
};

} // namespace platform::testing
