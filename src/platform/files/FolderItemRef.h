#pragma once

#include "platform/core/Ref.h"

namespace platform {

class FolderItem;

// A file reference as the program holds it: nil when the item could not be formed.
using FolderItemRef = Ref<FolderItem>;

} // namespace platform
