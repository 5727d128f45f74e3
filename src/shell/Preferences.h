#pragma once

// Where the preferences files live, the default locations they may replace, and the song lists'
// column layout that they keep.

#include "platform/files/FolderItemRef.h"

#include <string>

class MainWindow;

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

// The four song lists share one column layout, which the preferences file keeps: `widths` as
// the column widths of each of them.
void setColumnWidths(MainWindow& window, const std::string& widths);
// Column `column` of each song list resizable by the user exactly when `sizeable`, and
// `Module1::columnIsSizeable` saying so.
void setColumnSizeable(MainWindow& window, int column, bool sizeable);
// Every column resizable but the hidden song ID, as a first start and Restore Defaults leave them.
void setDefaultColumnFlags(MainWindow& window);

} // namespace shell
