#pragma once

// The playlist drawer of the main window: a list of the device's playlists after a first row
// "Browse (All Songs)", and the two buttons that clone playlists into the music library.
// Closing it ends the instance; the next instance() is a fresh drawer at its design layout.
// Whoever closes it also sets Module1::playlistWindowIsOpen to False, and code outside the
// drawer tests that flag before touching it, since instance() would create a drawer.
//
// Row r (from 1) of PlaylistBox stands for column r - 1 of Module1::aPlaylists; the drawer only
// raises flags, the list controller builds the matching song view on its next tick.

#include "platform/ui/Listbox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

namespace platform {
class Graphics;
}

class PlaylistWindow : public platform::WindowInstance<PlaylistWindow> {
public:
    PlaylistWindow();
    ~PlaylistWindow() override;

    // The controls, in creation (and tab) order.
    platform::StaticText StaticText1;   // "Number of Playlists: n"
    platform::Listbox PlaylistBox;
    platform::StaticText StaticText2;   // "Playlists:"
    platform::PushButton CloneButton;   // "Clone", disabled at design; the list controller enables it
    platform::PushButton CloneAllButton;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void PlaylistBox_Change();
    bool PlaylistBox_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    void CloneButton_Action();
    void CloneAllButton_Action();
    void AddMenuHandlers();
};
