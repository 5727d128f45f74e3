#pragma once

// The "Advanced iPod Settings" window: the device's update mode and disk use, read from and
// written to its iTunesPrefs. The Help menu shows it as a sheet of the main window.

#include "platform/ui/WindowInstance.h"

class iPodiTunesSettingsWindow : public platform::WindowInstance<iPodiTunesSettingsWindow> {
public:
    iPodiTunesSettingsWindow();
    ~iPodiTunesSettingsWindow() override;
};
