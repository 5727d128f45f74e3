#pragma once

// The search of the current song view: walks its rows and copies those that contain the search
// text into the search-results list ListBox1c. The list controller starts one per search (after
// setting Module1::SearchThreadIsRunning) and asks a running one to stop through
// Module1::KillSearchNow; the thread clears both flags when it ends.

#include "platform/runtime/Thread.h"

class SearchThread : public platform::Thread {
public:
    void Event_Run() override;
};
