// Stand-ins for the settings windows, until they are built.

#include "settings/SettingsWindow.h"
#include "settings/iPodiTunesSettingsWindow.h"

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

// An empty sheet: the device's settings are not shown yet.
iPodiTunesSettingsWindow::iPodiTunesSettingsWindow()
{
    Title = "Advanced iPod Settings";
    setKind(platform::WindowKind::Sheet);
    Width = 400;
    Height = 250;
}

iPodiTunesSettingsWindow::~iPodiTunesSettingsWindow() = default;
