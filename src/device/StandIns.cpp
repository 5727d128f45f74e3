// Stand-ins for the device-layer calls that the device reader makes, until the device layer is
// built.

#include "device/NeighbourCalls.h"
#include "shell/MainWindow.h"

// Without the device layer no phone is ever connected, so the reset never asks for a fetch.
void MobileDevice::getDatabase() {}

// Without the device layer nothing reaches a phone.
void MobileDevice::putfile(const platform::FolderItemRef&, const std::string&) {}
