#pragma once

// The recovery run: lists every item of the iPod's numbered music folders (iPod_Control/Music/
// F00, F01 ...) as a row of the all-songs list, with the item's name as the song, the folder's
// name as artist and album and its device path as the Location, so that Copy and Add to iTunes
// can take the songs even though the database cannot be read. No tag is read and no row of the
// song table is made. Cancel (the progress window's button) stops the listing.
//
// Only the folders actually there are walked: every folder of Music named "F" and digits, in
// the order of their numbers, so one missing folder does not hide the ones after it. Symbolic
// links are never followed (neither a music folder nor an item that is one is listed), so the
// run stays inside the chosen volume.

#include "platform/runtime/Thread.h"

#include <cstdint>
#include <string>
#include <vector>

class RecoverThread : public platform::Thread {
public:
    // Items counted in the music folders by the first pass.
    int32_t totalSongs = 0;

    void Event_Run() override;

    // The names of `names` that are music folders ("F" followed by digits), ordered by number
    // (then by name, so "F1" and "F01" both come before "F2").
    static std::vector<std::string> musicFolderNames(const std::vector<std::string>& names);

private:
    void runSteps();
    void endRun();
};
