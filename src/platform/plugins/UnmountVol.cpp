#include "platform/plugins/UnmountVol.h"

#include "platform/core/Text.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/Seams.h"
#include "platform/files/Shell.h"
#include "platform/files/Volumes.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// Unmounting flushes what is still cached for the device, which can take a while after a
// large copy; an unmount that hangs longer than this is given up.
constexpr int kUnmountTimeOutMs = 60000;

std::string nameFromBuffer(const void* buffer)
{
    if (!buffer)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const size_t length = std::min<size_t>(bytes[0], 63);
    return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

int32_t unmountReal(const MountedVolume& volume)
{
    Shell shell;
    shell.TimeOut = kUnmountTimeOutMs;
    // udisks unmounts removable media for the user of the session without special rights.
    // Only a device path is handed over, as one argument of its own.
    const bool recording = static_cast<bool>(seams::shellHook());
    if (volume.source.compare(0, 5, "/dev/") == 0 && (recording || !files::findOnPath("udisksctl").empty())) {
        shell.Execute("udisksctl", {"unmount", "-b", volume.source});
    } else if (recording || !files::findOnPath("umount").empty()) {
        // Mounts that the system table marks as the user's own can be unmounted by path.
        shell.Execute("umount", {volume.mountPoint});
    } else {
        return kNoUnmountService;
    }
    if (shell.ErrorCode() == 0)
        return kUnmountNoError;
    return shell.ErrorCode() == Shell::kCouldNotStart ? kNoUnmountService : kVolumeBusy;
}

} // namespace

int32_t UnmountVol(const void* volumeName, int32_t vRefNum)
{
    const std::vector<MountedVolume> volumes = mountedVolumes();
    const std::string name = nameFromBuffer(volumeName);
    const MountedVolume* chosen = nullptr;
    for (const MountedVolume& volume : volumes) {
        if (vRefNum != 0 ? volume.vRefNum == vRefNum : (!name.empty() && textEquals(volume.name, name))) {
            chosen = &volume;
            break;
        }
    }
    if (!chosen)
        return kNoSuchVolume;
    seams::VolumeSeam& seam = seams::volumeSeam();
    seam.unmountRequests.push_back(chosen->mountPoint);
    // The system's own file system is never given up.
    if (chosen->mountPoint == "/")
        return kVolumeBusy;
    if (chosen->simulated) {
        auto it = std::find_if(seam.volumes.begin(), seam.volumes.end(),
                               [&](const seams::SimulatedVolume& v) { return v.path == chosen->mountPoint; });
        if (it == seam.volumes.end())
            return kNoSuchVolume;
        const int32_t result = it->unmountResult.value_or(kUnmountNoError);
        if (result == kUnmountNoError)
            seam.volumes.erase(it);
        return result;
    }
    return unmountReal(*chosen);
}

} // namespace platform
