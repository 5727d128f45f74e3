// Stand-ins for the parts of the device subsystem that are not built yet (the playlist and
// play-count readers, the manual-mode switch, eject and the temporary-file clean-up) and for the
// one device-layer call that the reset makes. Each goes when its owner builds the real one.

#include "device/NeighbourCalls.h"
#include "shell/MainWindow.h"

void MainWindow::EjectAction() {}
void MainWindow::ReadPlayLists(const platform::FileRange&) {}
void MainWindow::ForceManualMode() {}
void MainWindow::ReadPlayCounts() {}
void MainWindow::DeleteTempFiles() {}

// Without the device layer no phone is ever connected, so the reset never asks for a fetch.
void MobileDevice::getDatabase() {}
