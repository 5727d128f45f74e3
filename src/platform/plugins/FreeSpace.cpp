// The volume free-space query of the plug-in pack, on file items.

#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Seams.h"
#include "platform/files/Volumes.h"

#include <limits>
#include <sys/statvfs.h>

namespace platform {

double FolderItem::VolumeFreeSizeMBS() const
{
    const std::string path = POSIXPath();
    const MountedVolume volume = volumeHolding(path);
    if (volume.simulated)
        for (const seams::SimulatedVolume& simulated : seams::volumeSeam().volumes)
            if (simulated.path == volume.mountPoint && simulated.freeBytes)
                return *simulated.freeBytes;
    // A file that is not there yet is measured where it would go.
    std::string at = path;
    struct statvfs st;
    while (statvfs(at.c_str(), &st) != 0) {
        if (at == "/")
            return std::numeric_limits<double>::quiet_NaN();
        at = files::parentPath(at);
    }
    // The blocks available to an unprivileged user, not those kept back for the superuser.
    return static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize);
}

} // namespace platform
