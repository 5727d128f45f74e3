#pragma once

// Operations of other subsystems that the song list views call and whose owners' headers do not
// declare them yet. Each declaration moves to its owner's header when that subsystem is built;
// its owner defines it.

namespace browser {
// Starts the playlist cloning's thread (CloneMultiThread, created and run with no reference
// kept), which clones the playlists of the drawer's rows selected at that moment.
void startCloneMultiThread();
}
