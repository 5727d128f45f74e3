// Stand-ins for what the copy engine calls in subsystems that are not built yet. Each goes when
// its owner defines the real operation.

#include "copy/NeighbourCalls.h"
#include "copy/NewCopyThread.h"

// The add-to-iTunes run belongs to the iTunes library integration. Until it is built, an Add to
// iTunes run gathers its songs (without the name clean-up) and then adds nothing.
void NewCopyThread::AddToItunesLibraryNew() {}

// The add-to-iTunes run's helpers, of the shape that run will call them in. Nothing calls them
// before it is built; should anything, it finds iTunes answering, no song in the library, and
// no folder made.
void NewCopyThread::iTunesFrozen() {}

bool NewCopyThread::isSongAlreadyIniTunes(int32_t) { return false; }

NewCopyThread::FolderItemRef NewCopyThread::CreateiTunesFolders(const FolderItemRef& folder, int32_t) { return folder; }

// Without the iTunes library integration there is no iTunes Music folder to find, so Add to
// iTunes answers "iTunes Music folder not found".
bool SongModule::findiTunesMusicFolder()
{
    return false;
}
