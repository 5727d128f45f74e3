// Stand-ins for what the copy engine calls in subsystems that are not built yet. Each goes when
// its owner defines the real operation.

#include "copy/NeighbourCalls.h"
#include "copy/NewCopyThread.h"

// The add-to-iTunes run belongs to the iTunes library integration. Until it is built, an Add to
// iTunes run gathers its songs (without the name clean-up) and then adds nothing.
void NewCopyThread::AddToItunesLibraryNew() {}

// Without the iTunes library integration there is no iTunes Music folder to find, so Add to
// iTunes answers "iTunes Music folder not found".
bool SongModule::findiTunesMusicFolder()
{
    return false;
}
