// Where one gathered song goes: the folders of the chosen layout under the destination, and the
// file name of the chosen naming rule.

#include "copy/CopyNames.h"
#include "copy/NewCopyThread.h"
#include "copy/SafeName.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"
#include "platform/files/SafeCopy.h"

NewCopyThread::FolderItemRef NewCopyThread::CreateEnclosingFolderStructure(const FolderItemRef& destination,
                                                                           int32_t row)
{
    if (destination.isNil())
        return destination;
    const platform::FolderResult root = platform::openFolder(destination->POSIXPath());
    if (root.outcome != platform::FolderOutcome::Opened)
        return destination;
    // Each level is opened inside the one above without following a link, so nothing is made
    // through a link; a level that is a link or a file comes back as it is, and the caller, who
    // finds no folder there, copies nothing into it.
    std::string failedLevel;
    const platform::FolderResult folder = openSongFolder(root.folder, row, failedLevel);
    return platform::FolderItem::fromPath(folder.outcome == platform::FolderOutcome::Opened ? folder.folder->path()
                                                                                            : failedLevel);
}

std::string NewCopyThread::RenameFiles(const std::string& location, int32_t row)
{
    copy::SongNames names;
    names.artist = aCopyList(row, kArtistColumn);
    names.song = aCopyList(row, kSongColumn);
    names.track = aCopyList(row, kTrackColumn);
    names.idNumber = aCopyList(row, kIdNumberColumn);
    return copy::fileNameForRule(Module1::RenameSongsWhenCopied, location, names);
}
