#pragma once

// Where the preferences files live and the default locations they may replace.

#include "platform/files/FolderItemRef.h"

#include <string>

namespace shell {

// The folder inside the preferences folder that holds both files.
inline constexpr const char* kPrefsFolderName = "Melodrift";
inline constexpr const char* kPrefsFileName = "Melodrift v4 Prefs";
inline constexpr const char* kOldPrefsFileName = "Melodrift v2 Prefs";

// The column widths of the four song lists after Restore Defaults.
inline constexpr const char* kDefaultColumnWidths =
    "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";

// "QuickTime Player.app" in the Applications folder; nil when that folder cannot be found.
platform::FolderItemRef defaultQuicktimeLocation();
// "iTunes Music Library.xml" in the folder "iTunes" of the user's Music folder; nil when that
// item cannot be formed.
platform::FolderItemRef defaultLibraryLocation();

} // namespace shell
