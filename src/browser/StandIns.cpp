// Stand-ins for what the song list views call in subsystems that are not built yet. Each goes
// when its owner builds the real one.

#include "browser/NeighbourCalls.h"

// Without the playlist cloning there is no clone run to start. The Clone buttons only get
// here once the iTunes Music folder has been found, which its stand-in never reports.
void browser::startCloneMultiThread() {}
