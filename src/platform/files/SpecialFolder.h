#pragma once

#include "platform/files/FolderItemRef.h"

namespace platform {

// The folders the program finds by role, laid out as on a Linux desktop (XDG). Each returns
// nil when the folder cannot be formed or is not there.
namespace SpecialFolder {

// $XDG_CONFIG_HOME, or ~/.config; created (mode 0700) when missing.
FolderItemRef Preferences();
// A folder of this program that only this user can enter (mode 0700): "melodrift" in
// $XDG_RUNTIME_DIR, else "melodrift-<uid>" in $TMPDIR or /tmp. Created when missing; a folder
// of that name that belongs to someone else, is a link, or can be entered by others is never
// used (a fresh private folder is made instead).
FolderItemRef Temporary();
// The user's music folder (XDG_MUSIC_DIR of user-dirs.dirs, else ~/Music) when it exists.
FolderItemRef Music();
// The user's desktop folder (XDG_DESKTOP_DIR, else ~/Desktop) when it exists.
FolderItemRef Desktop();
// The folder of installed applications, a setting of the build (MELODRIFT_APPLICATIONS_DIR,
// /usr/share/applications unless set), when it exists.
FolderItemRef Applications();
// The folder that holds the running executable.
FolderItemRef ApplicationFolder();
// The program's resources (its read-me): the folder share/melodrift beside
// ApplicationFolder(), which holds the program in bin/, as installed and in the build folder.
FolderItemRef Resources();
// The running executable: its file in ApplicationFolder() (so the test seam's application
// folder moves it too).
FolderItemRef ExecutableFile();

} // namespace SpecialFolder

// The framework's short form of SpecialFolder::Temporary().
FolderItemRef TemporaryFolder();
// The framework's short form of SpecialFolder::Preferences().
FolderItemRef PreferencesFolder();

} // namespace platform
