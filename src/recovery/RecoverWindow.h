#pragma once

// The song-recovery sheet: rebuilds a song list from the music folders of a device whose
// database is damaged. The File menu shows it as a sheet of the main window.

#include "platform/ui/WindowInstance.h"

class RecoverWindow : public platform::WindowInstance<RecoverWindow> {
public:
    RecoverWindow();
    ~RecoverWindow() override;
};
