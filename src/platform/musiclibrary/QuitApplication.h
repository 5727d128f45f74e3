#pragma once

// Quitting the music-library application before it can start an automatic update of an attached
// iPod. The application is this platform's stand-in for it: no process of the machine is asked
// or signalled, whatever its name.

namespace platform {

// Asks the music-library application to quit at once; nothing happens when it is not running.
void quitMusicApplication();

// How many times quitMusicApplication was called in this process (for tests).
int musicApplicationQuitRequests();

} // namespace platform
