// The open-with plug-in call.
//
// This platform has no application bundles to hand a file to. The one application the program
// opens files with is its movie player, an item named "QuickTime Player.app"; that item stands for
// the desktop's own player (the Applications folder holds it whenever the desktop has a video
// player, platform/files/DesktopApplications.h), so the file goes to the application the desktop
// assigns to its type. Any other item is no application here and opens nothing.

#include "platform/files/DesktopApplications.h"
#include "platform/files/FolderItem.h"
#include "platform/core/Text.h"
#include "platform/ui/Launch.h"

namespace platform {

bool FolderItem::OpenWithAppMBS(const FolderItemRef& app, bool inFront)
{
    if (app.isNil() || !app->Exists() || !Exists() || !textEquals(app->Name, kMoviePlayerName))
        return false;
    return openWithDefaultApplication(POSIXPath(), inFront);
}

} // namespace platform
