#pragma once

// The one-shot timer that hands a device notification from the framework's callback to the
// main event loop, where Callback_Trigger acts on it.

#include "platform/runtime/Timer.h"

class MDCallbackTimer : public platform::Timer {
public:
    MDCallbackTimer();
    void Event_Action();
};
