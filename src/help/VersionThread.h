#pragma once

// The thread of one version check: it waits until the download has ended, reads the version
// file, deletes it, and either shows the new-version window (whose closing starts the device
// poll) or starts the device poll itself. Every check makes a new one.

#include "platform/runtime/Thread.h"

class VersionThread : public platform::Thread {
public:
    void Event_Run() override;
};
