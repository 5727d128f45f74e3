#pragma once

// Unmounting the device volume that the user chose to eject.

#include "platform/files/FolderItemRef.h"

#include <cstdint>

namespace UnmountVolume {

// Unmounts exactly `volume` (found by its mount, not by its name, so another volume that happens
// to share the name stays mounted). Returns 0 when it is gone, else a non-zero error number to
// show the user; a failure on the way is reported and gives a non-zero number as well.
int32_t FSUnmountVolume(const platform::FolderItemRef& volume);

} // namespace UnmountVolume
