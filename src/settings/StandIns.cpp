// Stand-in for the phone layer's call that the settings windows make, until it is built.

#include "settings/NeighbourCalls.h"

// No device layer is there to reach a phone yet.
void MobileDevice::putfile(const platform::FolderItemRef&, const std::string&) {}
