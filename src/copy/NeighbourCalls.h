#pragma once

// Operations of other subsystems that the copy engine calls and whose owners' headers do not
// declare them yet. Each declaration moves to its owner's header when that subsystem is built;
// until then src/copy/StandIns.cpp holds a stand-in for it.

#include "platform/files/FolderItemRef.h"

#include <string>

namespace SongModule {
// Makes the iTunes Music folder known (asking the user where it is when it cannot be found);
// True when it exists.
bool findiTunesMusicFolder();
}
