#pragma once

// Operations of other subsystems that the device reader calls and whose owners' headers do not
// declare them yet. Each declaration moves to its owner's header when that subsystem is built;
// until then src/device/StandIns.cpp holds a stand-in for it.

#include "platform/files/FolderItemRef.h"

#include <string>

namespace MobileDevice {
// Fetches the phone's four database files ("iTunesDB", "iTunesPrefs", "OTGPlaylistInfo",
// "Play Counts") into the temporary folder, replacing older copies; clears databaseReady while
// it runs and sets it when done, whether or not each fetch succeeded.
void getDatabase();
// Writes the whole local file to `devicePath` on the phone; a failure is only logged.
void putfile(const platform::FolderItemRef& local, const std::string& devicePath);
}
