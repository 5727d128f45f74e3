#pragma once

// Operations of the phone layer that the settings windows call and whose owner's header does
// not declare them yet; src/settings/StandIns.cpp holds the stand-in of the one nobody else has.

#include "platform/files/FolderItemRef.h"

#include <string>

namespace MobileDevice {
// Copies the phone's file at `devicePath` into `localFile`, replacing it.
void getFile(const std::string& devicePath, const platform::FolderItemRef& localFile, bool showProgress);
// Writes the whole local file `source` to `devicePath` on the phone.
void putfile(const platform::FolderItemRef& source, const std::string& devicePath);
}
