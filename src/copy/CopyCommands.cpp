// The three commands of the main window that start the copy engine.

#include "browser/PlaylistWindow.h"
#include "copy/CopyMessages.h"
#include "copy/NewCopyThread.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

void MainWindow::CopyAction()
{
    try {
        // One run at a time: two runs would share the progress window, the cancel flag and,
        // worse, could write the same files.
        if (!NewCopyThread::startRun())
            platform::MsgBox(copy::kBusy);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Copy Action");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Copy Action");
    }
}

void MainWindow::BackupAction()
{
    // Refused before anything is selected, so that the running copy's list is left alone.
    if (NewCopyThread::isRunActive()) {
        platform::MsgBox(copy::kBusy);
        return;
    }
    try {
        for (int row = 0; row <= ListBox2.ListCount - 1; ++row) {
            ListBox2.Selected(row) = false;
            platform::Yield();
        }
        if (Module1::playlistWindowIsOpen)
            PlaylistWindow::instance().PlaylistBox.ListIndex = 0;
        ListBox1.Visible = true;
        ListBox2.Visible = true;
        ListBox3.Visible = true;
        ListBox1b.Visible = false;
        ListBox1c.Visible = false;
        ListBox1d.Visible = false;
        // With nothing loaded the artist list has no "All" row to select; the recount then finds
        // no songs and the run says so.
        if (ListBox2.ListCount > 0)
            ListBox2.Selected(0) = true;
        ListBox2.ScrollPosition = 0;
        ListBox3.ScrollPosition = 0;
        for (int row = 0; row <= ListBox1.ListCount - 1; ++row) {
            ListBox1.Selected(row) = true;
            platform::Yield();
        }
        ListBox1.ScrollPosition = 0;
        CountDisplayedSongs();
        if (!NewCopyThread::startRun())
            platform::MsgBox(copy::kBusy);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Backup");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Backup");
    }
}

void MainWindow::AddToiTunesLibrary()
{
    // Refused before the request flag is set: a running copy must not turn into an add run.
    if (NewCopyThread::isRunActive()) {
        platform::MsgBox(copy::kBusy);
        return;
    }
    // Nor may it start while a clone or a comparison works with the library.
    if (itunes::libraryJobBusy()) {
        platform::MsgBox(itunes::kLibraryBusy);
        return;
    }
    if (SongModule::findiTunesMusicFolder()) {
        Module1::needToAddToLibrary = true;
        CopyAction();
    } else {
        platform::MsgBox("iTunes Music folder not found");
    }
}
