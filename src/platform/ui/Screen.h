#pragma once

namespace platform {

// The screens of the display, numbered from 0 (screen 0 is the main screen). The available
// area is what windows may use: the screen without the desktop's panels and docks.
struct ScreenArea {
    int AvailableLeft = 0;
    int AvailableTop = 0;
    int AvailableWidth = 0;
    int AvailableHeight = 0;
};

// The number of screens; 0 when no display is there.
int ScreenCount();
// Screen `index`; an empty area outside 0 ... ScreenCount() - 1.
ScreenArea Screen(int index);

} // namespace platform
