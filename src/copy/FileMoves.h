#pragma once

// The two file-system steps by which the copy engine puts a finished copy in place.

#include "platform/files/FolderItemRef.h"

#include <string>

namespace copy {

using FolderItemRef = platform::FolderItemRef;

// The hidden name under which a file is written before it is moved to its real name.
inline constexpr const char* kPartialName = ".melodrift-partial";

// The item `name` in `folder` when nothing of that name exists there, else the first free
// numbered sibling of it (Module1::prefixFileName). Nil when `folder` is nil or none can be formed.
FolderItemRef freeSibling(const FolderItemRef& folder, const std::string& name);

// Renames the file `from` to the path of `to`, in one step that replaces a file already there,
// so that no moment exists at which neither the old nor the new file is under that name. A folder
// at `to` is never replaced. Both must lie in the same folder (the callers write beside the
// target). Returns false, changing nothing, when the rename is refused.
bool moveOver(const FolderItemRef& from, const FolderItemRef& to);

} // namespace copy
