#pragma once

// The library comparison: reads the music library's file, compares its tracks with the loaded
// songs and lists the device songs that the library lacks in the search-results list.

#include "platform/runtime/Thread.h"

class ParseiTunesXMLThread : public platform::Thread {
public:
    void Event_Run() override;
};
