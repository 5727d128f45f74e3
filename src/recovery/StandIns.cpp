// Stand-ins for the recovery and export subsystem, until it is built: the names and shapes that
// the menu commands call.

#include "recovery/NeighbourCalls.h"
#include "recovery/RecoverWindow.h"

// An empty sheet: the recovery run is not offered yet.
RecoverWindow::RecoverWindow()
{
    Title = "Recover Songs";
    setKind(platform::WindowKind::Sheet);
    Width = 400;
    Height = 200;
}

RecoverWindow::~RecoverWindow() = default;

// Nothing is exported yet.
void SongModule::ExportCurrentList() {}
