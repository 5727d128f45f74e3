#pragma once

// The applications the desktop assigns to file types, as the freedesktop.org rules give them:
// xdg-mime's answer where xdg-mime is installed, else the desktop's association lists
// (mimeapps.list in the configuration and data folders, then mimeinfo.cache), each naming a
// desktop entry that has to exist in one of the data folders' applications folders.

#include <functional>
#include <string>

namespace platform {

// The desktop entry of the application the desktop opens files of `mimeType` with ("vlc.desktop"),
// empty when it has none.
std::string desktopApplicationFor(const std::string& mimeType);

// True when the desktop has a default application for the videos an iPod holds (MPEG-4 and
// QuickTime movies).
bool desktopHasVideoPlayer();

// The name under which the program looks for its movie player in the Applications folder. On this
// platform the desktop's own video player stands for it: an item of this name in
// SpecialFolder::Applications() exists whenever the desktop has a video player (and the folder
// holds no real item of that name).
inline constexpr const char* kMoviePlayerName = "QuickTime Player.app";

// True for the path of that stand-in item, whether or not the desktop has a player.
bool isMoviePlayerStandIn(const std::string& path);

// Test seam: while set, `lookup` answers desktopApplicationFor in place of the desktop (the test
// main sets one that knows no application, so that no test depends on the machine's players).
// Pass an empty function for the desktop's own answers.
void setDesktopApplicationLookupForTesting(std::function<std::string(const std::string& mimeType)> lookup);

} // namespace platform
