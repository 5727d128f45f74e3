// The open-with plug-in call.
//
// This platform has no application bundles to hand a file to. The one application the program
// opens files with is its movie player, stored as an item named "QuickTime Player.app"; that item
// is the platform's stand-in for the desktop's own player, so the file goes to the application
// the desktop assigns to its type. Any other item is no application here and opens nothing.

#include "platform/files/FolderItem.h"
#include "platform/core/Text.h"
#include "platform/ui/Launch.h"

namespace platform {

namespace {
const char* const kPlayerStandIn = "QuickTime Player.app";
}

bool FolderItem::OpenWithAppMBS(const FolderItemRef& app, bool inFront)
{
    if (app.isNil() || !app->Exists() || !Exists() || !textEquals(app->Name, kPlayerStandIn))
        return false;
    return openWithDefaultApplication(POSIXPath(), inFront);
}

} // namespace platform
