// The song preview: a click on a song plays it in the toolbar's player (or waits there for the
// user to start it), a click on a video offers the Open Movie button, which opens the video in
// the movie player application.

#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <filesystem>
#include <system_error>

namespace {

// True when `item`, with every link on its way followed, is still on volume `volumeIndex`. The
// database names the song's file; a link planted on the device must not make the preview read a
// file of the computer.
bool staysOnVolume(const platform::FolderItemRef& item, int volumeIndex)
{
    const platform::FolderItemRef volume = Module1::searchedVolume(volumeIndex);
    if (volume.isNil())
        return false;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(volume->POSIXPath(), error);
    if (error)
        return false;
    const std::filesystem::path target = std::filesystem::canonical(item->POSIXPath(), error);
    if (error)
        return false;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t)
            return false;
    return true;
}

bool isVideo(const std::string& path)
{
    const std::string e = platform::Right(path, 3);
    return platform::textEquals(e, "mp4") || platform::textEquals(e, "m4v") || platform::textEquals(e, "mov");
}

void preview(MainWindow& window, platform::Listbox& list, int row)
{
    if (!Module1::iPodFound)
        return;
    const std::string location = list.Cell(row, Module1::fldCol);
    const platform::FolderItemRef f = SongModule::convertiPodPath(Module1::currentiPod, location);
    // An empty location names the volume itself, and no location names a folder to play.
    if (f.isNil() || !f->Exists() || f->Directory() || !staysOnVolume(f, Module1::currentiPod))
        return;
    if (isVideo(f->AbsolutePath())) {
        window.OpenMovieButton.Visible = true;
        window.MoviePlayer1.Stop();
        window.MoviePlayer1.Visible = false;
        window.MovieText.Text = list.Cell(row, 1).get();
        Module1::QuicktimeMovieToOpen = f;
        return;
    }
    window.OpenMovieButton.Visible = false;
    window.MoviePlayer1.Visible = true;
    window.MovieText.Text = list.Cell(row, 1).get();
    if (window.MoviePlayer1.Rate == 0) {
        // An idle player only learns the song; the mouse entering it or the space bar loads it.
        window.MoviePlayer1.Movie = nullptr;
        Module1::QuicktimeSongToOpen = f;
    } else {
        window.MoviePlayer1.Stop();
        window.MoviePlayer1.Movie = nullptr;
        window.MoviePlayer1.Movie = f->OpenAsMovie();
        window.MoviePlayer1.Play();
    }
}

bool guardedPreview(MainWindow& window, platform::Listbox& list, int row, const char* nilText, const char* boundsText)
{
    try {
        preview(window, list, row);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(nilText);
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(boundsText);
    }
    return false;
}

} // namespace

bool MainWindow::ListBox1_CellClick(int row, int, int, int)
{
    return guardedPreview(*this, ListBox1, row, "NilObject in Listbox 1 CellClick", "OutOfBounds in Listbox 1 CellClick");
}

bool MainWindow::ListBox1b_CellClick(int row, int, int, int)
{
    return guardedPreview(*this, ListBox1b, row, "NilObject in Listbox 1b CellClick",
                          "OutOfBounds in Listbox 1b CellClick");
}

bool MainWindow::ListBox1c_CellClick(int row, int, int, int)
{
    return guardedPreview(*this, ListBox1c, row, "NilObject in Listbox 1c CellClick",
                          "OutOfBounds in Listbox 1c CellClick");
}

bool MainWindow::ListBox1d_CellClick(int row, int, int, int)
{
    return guardedPreview(*this, ListBox1d, row, "NilObject in Listbox 1d CellClick",
                          "OutOfBounds in Listbox 1d CellClick");
}

void MainWindow::OpenMovie(const platform::FolderItemRef& movieFile)
{
    const std::string cr = platform::Chr(13);
    platform::FolderItemRef& player = Module1::QuicktimeLocation;
    if (player.isNil() || !player->Exists()) {
        platform::MsgBox("Quicktime Player was not found." + cr + cr +
                         "Please select Quicktime player in the following dialog.");
        platform::OpenDialog dialog;
        const platform::FolderItemRef volume = platform::Volume(0);
        dialog.InitialDirectory = volume.isNil() ? platform::FolderItemRef() : volume->Child("Applications");
        dialog.Title = "Where is Quicktime Player?";
        dialog.Filter = "any";
        player = dialog.ShowModal();
    }
    if (!player.isNil() && player->Exists() && !platform::textEquals(player->Name, "QuickTime Player.app")) {
        platform::MsgBox("Error" + cr + cr + "The file '" + player->Name.get() +
                         "' does not appear to be a valid version of Quicktime Player.");
        player = nullptr;
    }
    if (!player.isNil() && player->Exists() && !movieFile.isNil())
        movieFile->OpenWithAppMBS(player, /*inFront=*/true);
}
