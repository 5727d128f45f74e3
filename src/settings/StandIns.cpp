// Stand-in for the settings windows, until they are built.

#include "settings/SettingsWindow.h"

// An empty modal window: the options are not shown yet.
SettingsWindow::SettingsWindow()
{
    Title = "Settings";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 500;
    Height = 400;
}

SettingsWindow::~SettingsWindow() = default;
