// The POSIX-path call of the plug-in pack, on file items. Paths on this platform are POSIX
// paths already.

#include "platform/files/FolderItem.h"

namespace platform {

std::string FolderItem::UnixpathMBS() const
{
    return POSIXPath();
}

} // namespace platform
