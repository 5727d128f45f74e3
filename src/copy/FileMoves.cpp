/*
 * Finds an unused name beside a target and moves a finished file onto that target, reporting
 * failure through nil or false.
 */
#include "copy/FileMoves.h"

#include "shell/Module1.h"

#include "platform/files/FolderItem.h"

#include <filesystem>
#include <system_error>

namespace copy {

FolderItemRef freeSibling(const FolderItemRef& folder, const std::string& name)
{
    if (folder.isNil())
        return nullptr;
    FolderItemRef item = folder->Child(name);
    if (item.isNil())
        return nullptr;
    return Module1::prefixFileName(item);
}

bool moveOver(const FolderItemRef& from, const FolderItemRef& to)
{
    if (from.isNil() || to.isNil() || !from->Exists() || from->Directory())
        return false;
    // Directory() follows links; a link to a folder is left alone as well.
    if (to->Directory())
        return false;
    std::error_code error;
    // The error_code overload reports a refused rename, such as one across volumes, as false
    // instead of throwing.
    std::filesystem::rename(from->POSIXPath(), to->POSIXPath(), error);
    return !error;
}

} // namespace copy
