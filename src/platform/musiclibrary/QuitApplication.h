#pragma once

// Quitting the music-library application before it can start an automatic update of an attached
// iPod. The application is the stand-in of this platform (no process of the machine is asked or
// signalled), so quitting ends its session: a later request finds it not running.

namespace platform::musiclibrary {

// Asks the music-library application to quit at once; nothing happens when it is not running.
void quitApplication();

// How many times quitApplication was called in this process (for tests).
int quitRequests();

} // namespace platform::musiclibrary
