#pragma once

// The playlist drawer of the main window: a list of the device's playlists after a first row
// "Browse (All Songs)". Closing it ends the instance; the next instance() is a fresh drawer at its
// design layout. Whoever closes it also sets Module1::playlistWindowIsOpen to False.

#include "platform/ui/Listbox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WindowInstance.h"

class PlaylistWindow : public platform::WindowInstance<PlaylistWindow> {
public:
    PlaylistWindow();
    ~PlaylistWindow() override;

    platform::Listbox PlaylistBox;
    platform::PushButton CloneButton;   // "Clone", disabled at design; the list controller enables it

    void PlaylistBox_Change();
};
