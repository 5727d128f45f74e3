#pragma once

// The program's settings window. The toolbar's Settings button shows it modally; the
// Preferences menu command shows it without waiting.

#include "platform/ui/WindowInstance.h"

class SettingsWindow : public platform::WindowInstance<SettingsWindow> {
public:
    SettingsWindow();
    ~SettingsWindow() override;
};
