#pragma once

// The version check's own pieces. The check itself is MainWindow::CheckVersion, the handlers of
// the main window's socket and VersionThread.

#include "platform/files/FolderItemRef.h"

namespace help {

// How long the check waits for the version file before it goes on as after a failed download
// (so the device poll always starts). Tests shorten it.
extern int downloadTimeLimitMs;

// "melodrift_version.txt" in the temporary folder (it need not exist); nil when the temporary
// folder cannot be had.
platform::FolderItemRef versionFileItem();

// Deletes that file when it exists.
void deleteVersionFile();

} // namespace help
