#pragma once

// "Show songs not in iTunes": reads the library file named by SongModule::iTunesXMLLocation into
// the seven library arrays, compares them with the device's songs and lists in ListBox1c the
// songs the library lacks. Start it as any thread; a run that finds another library job or a
// database read under way says so and does nothing.

#include "platform/runtime/Thread.h"

#include <cstdint>
#include <string>

class ParseiTunesXMLThread : public platform::Thread {
public:
    void Event_Run() override;

    // The second half, after the arrays are read: sorting, the comparison walk, the results.
    // The device's song tables are those of generation `tables` (ReadPlaylistsThread): once
    // they are gone (the device left, or another was loaded) the walk ends without a list.
    static void compareWithDevice(uint64_t tables);

private:
    // The first half; false when the run is to end without comparing.
    bool readLibrary(const std::string& text, uint64_t tables);
};
