#pragma once

// What the music-library integration offers the menu commands.

namespace SongModule {

// True when the stored location names the library file; otherwise asks the user for it (with
// its own messages and dialog) and answers whether a valid one was chosen.
bool findiTunesXML();

} // namespace SongModule
