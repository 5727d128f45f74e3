#pragma once

// What the recovery and export subsystem offers the rest of the program.

namespace SongModule {

// Exports the first visible song list as a tab-separated text file chosen in a save dialog.
void ExportCurrentList();

} // namespace SongModule
