// Where one gathered song goes: the folders of the chosen layout under the destination, and the
// file name of the chosen naming rule.

#include "copy/CopyNames.h"
#include "copy/NewCopyThread.h"
#include "copy/SafeName.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"

#include <vector>

NewCopyThread::FolderItemRef NewCopyThread::CreateEnclosingFolderStructure(const FolderItemRef& destination,
                                                                           int32_t row)
{
    if (destination.isNil())
        return destination;
    // A destination this run has already checked is not looked up again for every song; should
    // it go away, no folder can be made in it and the song is reported as not copied.
    if (m_foldersInside.count(destination->POSIXPath()) == 0 && !destination->Exists())
        return destination;

    std::vector<int> levels;
    switch (Module1::CopyDestFolderType) {
    case 1:
        levels = {kArtistColumn};
        break;
    case 2:
        levels = {kArtistColumn, kAlbumColumn};
        break;
    case 3:
        levels = {kComposerColumn, kAlbumColumn};
        break;
    case 4:
        levels = {kAlbumColumn};
        break;
    default:
        break;
    }

    FolderItemRef level = destination;
    for (int column : levels) {
        // Tags can hold anything; each level is made one harmless name.
        level = level->Child(SafeName::safeComponent(aCopyList(row, column)));
        if (level.isNil())
            return level;
        if (m_foldersInside.count(level->POSIXPath()) > 0)
            continue;
        if (!level->Exists()) {
            level->CreateAsFolder();
        } else if (checkFolder(destination, level) == FolderCheck::Outside) {
            // A link in the destination that leads elsewhere: nothing is made through it, and
            // the caller, checking the same, copies nothing there.
            return level;
        }
    }
    return level;
}

std::string NewCopyThread::RenameFiles(const std::string& location, int32_t row)
{
    CopyNames::SongNames names;
    names.artist = aCopyList(row, kArtistColumn);
    names.song = aCopyList(row, kSongColumn);
    names.track = aCopyList(row, kTrackColumn);
    names.idNumber = aCopyList(row, kIdNumberColumn);
    return CopyNames::fileNameForRule(Module1::RenameSongsWhenCopied, location, names);
}
