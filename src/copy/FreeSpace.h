#pragma once

// The room test the copy run applies to the folder the user chose.

namespace copy {

// True when `selectedMegabytes` (the summed Size cells of the selection, in units of 1,048,576
// bytes) is strictly below the volume's free space, in the same unit, plus 7. The sizes compared
// are those the Size cells show, one decimal each, not the files' exact sizes; a volume that
// fills up during the copy anyway is met by the copy run's failure handling. An undefined free
// space (NaN) never passes.
bool hasRoomFor(double selectedMegabytes, double freeBytes);

} // namespace copy
