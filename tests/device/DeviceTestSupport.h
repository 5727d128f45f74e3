#pragma once

// Helpers for the device reader's and the song browser's tests: those of DeviceBytes.h, and the
// main window with its timers stopped so that a test drives every tick itself.

#include "DeviceBytes.h"
#include "support/MainWindow.h"

#include "browser/PlaylistWindow.h"
#include "device/ReadPlaylistsThread.h"
#include "help/TroubleshootingWindow.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/runtime/Timer.h"

#include <gtest/gtest.h>

namespace devicetest {

// --- The main window -------------------------------------------------------------------------
using testsupport::quietMainWindow;

// Back to the state of a program that has started and found nothing: no device, empty tables
// and lists, no flags raised.
inline void resetBrowserAndDevice(MainWindow& window)
{
    if (Module1::playlistWindowIsOpen && PlaylistWindow::exists())
        PlaylistWindow::instance().Close();
    Module1::playlistWindowIsOpen = false;
    for (platform::Listbox* list : {&window.ListBox1, &window.ListBox1b, &window.ListBox1c, &window.ListBox1d,
                                    &window.ListBox2, &window.ListBox3})
        list->DeleteAllRows();
    window.ListBox1.Visible = true;
    window.ListBox1b.Visible = false;
    window.ListBox1c.Visible = false;
    window.ListBox1d.Visible = false;
    window.ListBox2.Visible = true;
    window.ListBox3.Visible = true;
    window.VolumePopup.DeleteAllRows();
    window.SearchField.Text = std::string();
    window.ConnectionStatic.Text = std::string("No iPod Found");
    Module1::aSongs = {};
    Module1::aArtist = {};
    Module1::aAlbum = {};
    Module1::aAvailableiPods = {};
    Module1::iPodFound = false;
    Module1::lookingForiPods = false;
    Module1::listThreadActive = false;
    Module1::currentiPod = 0;
    Module1::artistChanged = false;
    Module1::albumChanged = false;
    Module1::playListChanged = false;
    Module1::timeToSearch = false;
    Module1::needToBuildList = false;
    Module1::IsComposerFiltered = false;
    // A playlist read still running belongs to the tables just cleared: as after a real reset,
    // it ends without writing its table, which would otherwise land in the next test's.
    ReadPlaylistsThread::startNewGeneration();
}

} // namespace devicetest
