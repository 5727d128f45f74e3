// Stand-ins for what the copy engine calls in subsystems that are not built yet. Each goes when
// its owner defines the real operation.

#include "copy/NeighbourCalls.h"
#include "copy/NewCopyThread.h"

// Without the device layer no phone is ever connected (MobileDevice::connected stays False), so
// nothing asks for a phone's file; were it asked, nothing would be fetched and the song would be
// reported as not copied.
void MobileDevice::getFile(const std::string&, const platform::FolderItemRef&, bool) {}
