#pragma once

// The diagnostic log window "AFC Buffer". Its first reference creates and shows it; a log line is
// appended by setting the field's text to its current text followed by the new text.

#include "platform/ui/EditField.h"
#include "platform/ui/WindowInstance.h"

class BufferWindow : public platform::WindowInstance<BufferWindow> {
public:
    BufferWindow();
    ~BufferWindow() override;

    platform::EditField BufferField;
};
