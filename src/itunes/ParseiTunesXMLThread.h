#pragma once

// "Show songs not in iTunes": reads the library file named by SongModule::iTunesXMLLocation into
// the seven library arrays, compares them with the device's songs and lists in ListBox1c the
// songs the library lacks. Start it as any thread; a run that finds another library job or a
// database read under way says so and does nothing.

#include "platform/runtime/Thread.h"

#include <string>

class ParseiTunesXMLThread : public platform::Thread {
public:
    void Event_Run() override;

    // The second half, after the arrays are read: sorting, the comparison walk, the results.
    // Public for the benchmark, which times it on arrays it fills itself.
    static void compareWithDevice();

private:
    // The first half; false when the run is to end without comparing.
    bool readLibrary(const std::string& text);
};
