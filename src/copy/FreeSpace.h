#pragma once

// The room test the copy run applies to the folder the user chose.

#include <cstdint>

class MainWindow;

namespace copy {

// The room a copy keeps free on the destination beyond the songs themselves (the folders, the
// file systems' own rounding up to whole clusters).
inline constexpr double kFreeSpaceMarginBytes = 7.0 * 1048576.0;

// True when `neededBytes` plus the margin fit into `freeBytes`. An undefined free space (NaN)
// never passes.
bool hasRoomFor(double neededBytes, double freeBytes);

// The bytes the selected rows of the visible song list need: each song's size from the song
// table's byte sizes, counted once however often it is selected. A row that stands for no song
// of the table (recovered rows) counts its Size cell, taken at the most its one decimal can hide.
double selectedSongBytes(MainWindow& window);

} // namespace copy
