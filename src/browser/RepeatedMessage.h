#pragma once

// A failure message of work that a timer retries on every tick. Retrying the same work in the
// same state fails the same way, and a message box every 150 ms would leave the user nothing to
// do but dismiss boxes; so the message is shown once, and again only after the work has once
// succeeded or when the state it failed in has changed.

#include "platform/ui/MsgBox.h"

#include <string>

namespace browser {

class RepeatedMessage {
public:
    // `state` describes what the failing work depended on, in any form that differs when that
    // changed.
    void show(const std::string& text, const std::string& state)
    {
        if (m_pending && m_text == text && m_state == state)
            return;
        m_pending = true;
        m_text = text;
        m_state = state;
        platform::MsgBox(text);
    }
    void succeeded() { m_pending = false; }

private:
    bool m_pending = false;
    std::string m_text;
    std::string m_state;
};

} // namespace browser
