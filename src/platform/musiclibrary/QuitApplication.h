#pragma once

// Quitting the music-library application before it can start an automatic update of an attached
// iPod. The application is this platform's stand-in for it: no process of the machine is asked
// or signalled, whatever its name.

namespace platform::musiclibrary {

// Asks the music-library application to quit at once; nothing happens when it is not running.
void quitApplication();

// How many times quitApplication was called in this process (for tests).
int quitRequests();

} // namespace platform::musiclibrary
