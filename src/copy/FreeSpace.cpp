#include "copy/FreeSpace.h"

#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"

namespace copy {

bool hasRoomFor(double selectedMegabytes, double freeBytes)
{
    const double limit = freeBytes / 1024.0 / 1024.0 + 7.0;
    // Written so that a NaN on either side answers false.
    return selectedMegabytes < limit;
}

} // namespace copy

namespace Module1 {

bool isThereEnoughRoom(const FolderItemRef& destination)
{
    if (DisableFreeSpaceCheck)
        return true;
    MainWindow::instance().CountDisplayedSongs();
    return copy::hasRoomFor(SelectedSongsSize, destination->VolumeFreeSizeMBS());
}

} // namespace Module1
